#include "platform/gtk/web/DownloadFile.h"

#include "platform/common/DownloadName.h"
#include "platform/gtk/GObjectPtr.h"

#include <cerrno>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

namespace platform::gtk {

namespace {

// How many numbered names are tried before a download gives up: far more than a folder
// holds copies of one file.
constexpr unsigned kMostNumbers = 10000;
// The temporary file's mode before the umask, as for any file a program saves.
constexpr int kFileMode = 0666;

// Moves `from` to `to` unless `to` exists, atomically: renameat2's RENAME_NOREPLACE where the
// file system has it, else a hard link and the removal of the old name, which fails in the
// same way on a name that exists. Gives errno's value, 0 on success.
int moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    g_unlink(from.c_str());
    return 0;
}

} // namespace

std::string downloadFolder() {
    const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder && *folder && g_mkdir_with_parents(folder, 0755) == 0) {
        return folder;
    }
    return g_get_home_dir();
}

DownloadFile::DownloadFile(std::string folder, std::string safeName)
    : m_folder(std::move(folder)), m_name(std::move(safeName)) {
    // Hidden, so that the agent does not take a file on its way for one that has arrived; the
    // random part keeps two downloads at once apart.
    std::string path = m_folder + "/.orvanekf-download-XXXXXX";
    const int fd = g_mkstemp_full(path.data(), O_RDWR | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        m_error = g_strerror(errno);
        return;
    }
    close(fd);
    m_temporary = path;
}

DownloadFile::~DownloadFile() {
    if (!m_temporary.empty()) {
        g_unlink(m_temporary.c_str());
    }
}

std::optional<std::string> DownloadFile::keep() {
    if (m_temporary.empty()) {
        return std::nullopt;
    }
    for (unsigned n = 0; n < kMostNumbers; ++n) {
        const std::string name = platform::common::numberedDownloadName(m_name, n);
        const int error = moveWithoutReplacing(m_temporary, m_folder + "/" + name);
        if (error == 0) {
            m_temporary.clear();
            return name;
        }
        if (error != EEXIST) {
            m_error = g_strerror(error);
            return std::nullopt;
        }
    }
    m_error = g_strerror(EEXIST);
    return std::nullopt;
}

} // namespace platform::gtk
