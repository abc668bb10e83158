#include "AgentSettings.h"

#include "Handles.h"
#include "ModulePath.h"
#include "WideText.h"
#include "platform/common/ProfileFile.h"

#include <shlobj.h>

namespace platform::win32 {

namespace {

constexpr wchar_t kAgentFolder[] = L"Orvanekf";
constexpr wchar_t kFileName[] = L"Orvanekf.ini";

// The agent's roaming application data folder, "" when the shell cannot say.
std::wstring roamingAppData() {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
    std::wstring folder = SUCCEEDED(result) && path ? std::wstring(path) : std::wstring();
    // The shell allocates the path even when the call fails.
    CoTaskMemFree(path);
    return folder;
}

std::wstring folderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::string ansi(const std::string& utf8) {
    return toCodePage(toWide(utf8), CP_ACP);
}

} // namespace

AgentSettings AgentSettings::forThisProcess() {
    const std::wstring appFolder = folderOf(executablePath());
    const std::string besideFile = fromWide(appFolder + L"\\" + kFileName);
    if (folderTakesFiles(appFolder)) {
        return AgentSettings(besideFile, {});
    }
    const std::wstring appData = roamingAppData();
    // Without an application data folder the agent has nowhere else: the file beside the
    // client stays the only one, read as before.
    if (appData.empty()) {
        return AgentSettings(besideFile, {});
    }
    return AgentSettings(besideFile, fromWide(appData + L"\\" + kAgentFolder + L"\\" + kFileName));
}

AgentSettings::AgentSettings(std::string sharedFile, std::string agentFile)
    : m_sharedFile(std::move(sharedFile)), m_agentFile(std::move(agentFile)) {}

std::string AgentSettings::sharedFile() const {
    return m_agentFile.empty() ? std::string() : m_sharedFile;
}

std::string AgentSettings::agentFile(const std::string& named) const {
    return m_agentFile.empty() || named != m_sharedFile ? named : m_agentFile;
}

void AgentSettings::prepareWrite(const char* ansiPath) const {
    if (m_agentFile.empty() || !ansiPath || ansi(m_agentFile) != ansiPath) {
        return;
    }
    const std::wstring file = toWide(m_agentFile);
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    // A folder that cannot be made fails the write that follows, which is what the client is
    // told; nothing else needs reporting.
    CreateDirectoryW(folderOf(file).c_str(), nullptr);
    platform::common::profile::copyWithout(m_sharedFile, m_agentFile, {"Server", "Alerts"});
}

bool AgentSettings::folderTakesFiles(const std::wstring& folder) {
    // A file of this process's own, gone again when its handle closes. (GetTempFileNameW would
    // do, but Wine's reports success for a folder it could not create the file in.)
    const std::wstring probe =
        folder + L"\\Orvanekf-" + std::to_wstring(GetCurrentProcessId()) + L".probe";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT;
    }
    const UniqueHandle closed(file);
    return true;
}

} // namespace platform::win32
