// The file operations on POSIX calls, for the Linux platforms (GTK and the simulated one).

#include "platform/common/LocalFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::common::files {

namespace {

// Writes all of bytes to fd, going on after a short write or an interrupted call.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing while bytes remain counts as a failure; trying again might
        // loop for ever.
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::optional<std::string> read(const std::string& path) {
    // O_CLOEXEC keeps the descriptor from leaking into a program this process starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            // What was read so far is dropped, so a caller never takes part of a file for the
            // whole.
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

std::optional<std::uint64_t> size(const std::string& path) {
    struct stat status {};
    // Folders and devices have no size here and give nullopt, as does a missing file.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

bool append(const std::string& path, std::string_view bytes) {
    // O_APPEND moves every write to the current end of the file, even if another process has made
    // it longer meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, bytes);
    // The close comes first in the expression, so the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && written;
}

bool replace(const std::string& path, std::string_view bytes) {
    // Beside the target, hence normally on the same file system, which rename() needs.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, bytes);
    // The order matters: the rename is reached only once every byte is written and the close has
    // succeeded. Until then the file at `path` is untouched, and a failure removes just the
    // temporary one.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove(const std::string& path) {
    // A file that was not there counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool makeFolders(const std::string& folder) {
    if (folder.empty()) {
        return true;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    const std::string parent = folderOf(folder);
    // Parents are made first, from the top down: for "/a/b/c" with only "/a" present, "/a/b" is
    // made before "/a/b/c". Comparing with the folder itself ends the recursion at the root.
    if (!parent.empty() && parent != folder && !makeFolders(parent)) {
        return false;
    }
    // EEXIST covers a folder that appeared after the check above, and a trailing slash: for "a/b/"
    // the parent step has already made "a/b".
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    // "a//b" names the folder "a"; "/b" the root.
    while (slash > 0 && path[slash - 1] == '/') {
        --slash;
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace platform::common::files
