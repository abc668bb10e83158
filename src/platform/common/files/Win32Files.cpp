// The file operations on the Windows calls, with every path turned from UTF-8 into the system's
// wide text.

#include "platform/common/LocalFiles.h"

#include <windows.h>

namespace platform::common::files {

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                            length);
    }
    return text;
}

// Closes the file handle it holds when it goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (valid()) {
            CloseHandle(m_handle);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // Closes it now, for a caller that must know whether the close succeeded.
    bool close() {
        const bool closed = valid() && CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

FileHandle open(const std::string& path, DWORD access, DWORD disposition) {
    // Others may read, write and delete the file meanwhile: a support tool that moves the log
    // away must never meet a file this process keeps locked.
    return FileHandle(CreateFileW(wide(path).c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk =
            bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

std::optional<std::string> read(const std::string& path) {
    FileHandle file = open(path, GENERIC_READ, OPEN_EXISTING);
    if (!file.valid()) {
        return std::nullopt;
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, got);
    }
}

std::optional<std::uint64_t> size(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool append(const std::string& path, std::string_view bytes) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file, even
    // one that another writer made longer meanwhile.
    FileHandle file = open(path, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (!file.valid()) {
        return false;
    }
    const bool written = writeAll(file.get(), bytes);
    return file.close() && written;
}

bool replace(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    FileHandle file = open(temporary, GENERIC_WRITE, CREATE_ALWAYS);
    if (!file.valid()) {
        return false;
    }
    const bool written = writeAll(file.get(), bytes);
    if (!file.close() || !written || !rename(temporary, path)) {
        DeleteFileW(wide(temporary).c_str());
        return false;
    }
    return true;
}

bool rename(const std::string& from, const std::string& to) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove(const std::string& path) {
    return DeleteFileW(wide(path).c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND ||
           GetLastError() == ERROR_PATH_NOT_FOUND;
}

bool makeFolders(const std::string& folder) {
    if (folder.empty()) {
        return true;
    }
    const std::wstring name = wide(folder);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    const std::string parent = folderOf(folder);
    // A drive ("C:") or a share's root is there or not; it is never made.
    if (!parent.empty() && parent != folder && parent.back() != ':' && !makeFolders(parent)) {
        return false;
    }
    return CreateDirectoryW(name.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace platform::common::files
