#include "platform/gtk/session/ProfilePlace.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace platform::gtk {

namespace {

constexpr const char* kAppFolder = "Orvanekf";

// The user's home: $HOME as the XDG rules want it, else the password database's entry.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    std::array<char, 4096> text{};
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, text.data(), text.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

} // namespace

ProfilePlace ProfilePlace::forThisUser() {
    return ProfilePlace(userFolderFrom(std::getenv("XDG_CONFIG_HOME"), homeFolder().c_str()),
                        folderTakesFiles);
}

ProfilePlace::ProfilePlace(std::filesystem::path userFolder, FolderTest folderTakesFiles)
    : m_userFolder(std::move(userFolder)), m_folderTakesFiles(std::move(folderTakesFiles)) {}

std::filesystem::path ProfilePlace::userFolderFrom(const char* configHome, const char* home) {
    if (configHome && *configHome == '/') {
        return std::filesystem::path(configHome) / kAppFolder;
    }
    return std::filesystem::path(home ? home : "/") / ".config" / kAppFolder;
}

bool ProfilePlace::folderTakesFiles(const std::filesystem::path& folder) {
    const std::string name = folder.empty() ? "." : folder.string();
    if (access(name.c_str(), W_OK) == 0) {
        return true;
    }
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

bool ProfilePlace::keptPerUser(const std::filesystem::path& file) const {
    return !m_folderTakesFiles(file.parent_path());
}

std::filesystem::path ProfilePlace::userCopy(const std::filesystem::path& file) const {
    return m_userFolder / file.filename();
}

std::string ProfilePlace::toRead(const std::string& path) const {
    const std::filesystem::path file(path);
    if (path == kSharedFile || !keptPerUser(file)) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path copy = userCopy(file);
    // Until the user has a copy of their own, the shared file is the one that holds the
    // settings, as an administrator may have put defaults there.
    return std::filesystem::exists(copy, error) ? copy.string() : path;
}

std::string ProfilePlace::toWrite(const std::string& path) const {
    const std::filesystem::path file(path);
    if (!keptPerUser(file)) {
        return path;
    }
    const std::filesystem::path copy = userCopy(file);
    // A failure here shows as a failed write of the user's copy, which is what the client is
    // told; nothing else needs reporting.
    std::error_code error;
    std::filesystem::create_directories(m_userFolder, error);
    if (!std::filesystem::exists(copy, error) && std::filesystem::exists(file, error)) {
        std::filesystem::copy_file(file, copy, error);
    }
    return copy.string();
}

} // namespace platform::gtk
