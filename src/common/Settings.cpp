/*
 * Reads and writes values in profile files and decides which place gives the help desk's address.
 * Paths and written text are converted with toAnsi for the system's profile functions, and values
 * read come back through fromAnsi. ChooseServerSetting asks the policies first and then
 * ReadServerSetting, which looks for the lock in the shared file before it settles which files to
 * read. Nothing is cached, so each call reads the files again.
 */
#include "Settings.h"

#include "Policies.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "toolkit/Text.h"

#include <array>
#include <vector>

namespace common {

namespace {

constexpr toolkit::DWORD kBufferSize = 255;
// Room for an address longer than the longest one allowed, so that a longer one is seen to be too
// long instead of being cut to a length that would pass.
constexpr toolkit::DWORD kAddressBufferSize = 4096;

float readEdge(const std::string& key, const std::string& ansiPath) {
    toolkit::System& sys = toolkit::system();
    std::array<char, kBufferSize> buffer{};
    sys.GetPrivateProfileStringA("Position", key.c_str(), "0", buffer.data(), kBufferSize,
                                 ansiPath.c_str());
    // The text up to the first NUL; anything that is not a number counts as 0.
    const std::string value = sys.fromAnsi(buffer.data());
    return toolkit::text::toSingle(value).value_or(0.0f);
}

// Trimming makes a value of blanks empty, which the address search passes over, and lets a 1 with
// spaces around it still count as the lock.
std::string readServerValue(const char* key, const std::string& path) {
    toolkit::System& sys = toolkit::system();
    std::vector<char> buffer(kAddressBufferSize, '\0');
    sys.GetPrivateProfileStringA(kServerSection, key, "", buffer.data(), kAddressBufferSize,
                                 sys.toAnsi(path).c_str());
    return toolkit::text::trim(sys.fromAnsi(buffer.data()));
}

// Only the exact text 1 locks; "01" or "yes" does not. The path is tested first, so no profile is
// read when there is no shared file.
bool locks(const std::string& sharedFile) {
    return !sharedFile.empty() && readServerValue(kLockKey, sharedFile) == "1";
}

} // namespace

void WriteIni(const std::string& section, const std::string& key, const std::string& value,
              const std::string& path) {
    toolkit::System& sys = toolkit::system();
    sys.WritePrivateProfileStringA(sys.toAnsi(section).c_str(), sys.toAnsi(key).c_str(),
                                   sys.toAnsi(value).c_str(), sys.toAnsi(path).c_str());
}

void SavePosition(toolkit::Form& window, const std::string& path) {
    // In any other state nothing is written, and the position stored earlier stays in the file.
    if (window.windowState() != 0) {
        return;
    }
    WriteIni("Position", "Left", toolkit::text::fromSingle(window.left()), path);
    WriteIni("Position", "Top", toolkit::text::fromSingle(window.top()), path);
}

Position ReadPosition(const std::string& path) {
    const std::string ansiPath = toolkit::system().toAnsi(path);
    Position position;
    position.left = readEdge("Left", ansiPath);
    position.top = readEdge("Top", ansiPath);
    return position;
}

ServerSetting ReadServerSetting(const std::string& userFile, const std::string& sharedFile) {
    // A locked shared file stands alone: the user's file is left out, not merely put second.
    const std::vector<std::string> files = locks(sharedFile)
                                               ? std::vector<std::string>{sharedFile}
                                               : std::vector<std::string>{userFile, sharedFile};
    for (const std::string& file : files) {
        if (file.empty()) {
            continue;
        }
        std::string value = readServerValue(kAddressKey, file);
        if (!value.empty()) {
            // The path alone tells the source, whether the list holds one file or two; if both
            // paths are the same text, the shared file is named.
            const AddressSource source =
                file == sharedFile ? AddressSource::SharedFile : AddressSource::AgentFile;
            return {std::move(value), file, source};
        }
    }
    // The defaults stand for no address, with BuiltIn as the source. A locked shared file without
    // an address ends here even when the user's file names one.
    return {};
}

ServerSetting ChooseServerSetting(const Policies& policies, const std::string& userFile,
                                  const std::string& sharedFile) {
    // A policy returns before a file is read, so the lock plays no part then.
    if (const PolicyValue* policy = policies.find(kPolicyAddress)) {
        return {policy->text, policy->place, AddressSource::Policy};
    }
    return ReadServerSetting(userFile, sharedFile);
}

const char* addressSourceName(AddressSource source) {
    switch (source) {
    case AddressSource::Policy:
        return "policy";
    case AddressSource::SharedFile:
        return "shared file";
    case AddressSource::AgentFile:
        return "agent's file";
    case AddressSource::BuiltIn:
        break;
    }
    return "built in";
}

} // namespace common
