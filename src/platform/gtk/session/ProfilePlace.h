#pragma once

// Where the profile functions keep a settings file whose folder takes no files.
//
// Installed under /opt, the client's folder belongs to root, and an agent could never save the
// window's position beside the client. Windows meets the same case for old programs installed
// into protected folders with a per-user copy of the file (the virtual store), and this platform
// does it the same way: when the named file's folder is not writable, the file is read from the
// user's own copy under $XDG_CONFIG_HOME/Orvanekf/ once that copy exists, and written there. The
// first write starts the copy from the shared file, so that whatever else an administrator put
// in it is kept. A file in a writable folder (a portable copy, the build folder) stays where the
// client names it, whatever copies the user has from an installed client.
//
// The machine's own settings file, /etc/orvanekf/Orvanekf.ini, belongs to the administrator and
// holds what every user shares (the help desk's address); it is always read where it is, never
// from a user's copy, and the client never writes it.

#include <filesystem>
#include <functional>
#include <string>

namespace platform::gtk {

class ProfilePlace {
public:
    using FolderTest = std::function<bool(const std::filesystem::path& folder)>;

    static constexpr const char* kSharedFile = "/etc/orvanekf/Orvanekf.ini";

    // The place for the user who runs this process, with the system's answer about folders.
    static ProfilePlace forThisUser();

    ProfilePlace(std::filesystem::path userFolder, FolderTest folderTakesFiles);

    // The file to read for the one the client names.
    std::string toRead(const std::string& path) const;
    // The file to write for the one the client names. For a file kept per user this creates the
    // user's folder, and the user's copy from the shared file when there is none yet.
    std::string toWrite(const std::string& path) const;

    // $XDG_CONFIG_HOME/Orvanekf, or ~/.config/Orvanekf when the variable is unset, empty or not
    // an absolute path (relative ones are to be ignored, the XDG base directory rules say).
    static std::filesystem::path userFolderFrom(const char* configHome, const char* home);
    // Whether new files can be made in a folder. Only a refusal (permission, a read-only file
    // system) says no: a folder that is missing fails the write itself, as it always did.
    static bool folderTakesFiles(const std::filesystem::path& folder);

private:
    bool keptPerUser(const std::filesystem::path& file) const;
    std::filesystem::path userCopy(const std::filesystem::path& file) const;

    std::filesystem::path m_userFolder;
    FolderTest m_folderTakesFiles;
};

} // namespace platform::gtk
