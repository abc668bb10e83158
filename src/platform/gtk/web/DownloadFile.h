#pragma once

// Where a download's bytes go on the disk: a temporary file of its own in the Downloads folder
// while it runs, then, once all of it has arrived, the first free name of the numbered ones
// (report.csv, report (1).csv, ...). The move never replaces a file: a name that another file
// took, even a moment before, is skipped. So a file that was there is never emptied or
// overwritten, and a download that fails or is cancelled leaves nothing under a final name.
//
// Contract: UI thread; plain system calls on local paths, which return at once on a local disk.

#include <optional>
#include <string>

namespace platform::gtk {

// The folder downloads are saved into: the desktop's download folder (XDG_DOWNLOAD_DIR, made
// when it is missing), else the home folder.
std::string downloadFolder();

class DownloadFile {
public:
    // Makes the temporary file in `folder` for a download to be saved as `safeName`; on
    // failure temporaryPath() is empty and error() says why.
    DownloadFile(std::string folder, std::string safeName);
    // Removes the temporary file if it is still there.
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    const std::string& temporaryPath() const { return m_temporary; }
    const std::string& error() const { return m_error; }
    // Moves the finished file to the first free numbered name and gives that name (without the
    // folder); nothing when it could not be moved, with error() saying why.
    std::optional<std::string> keep();

private:
    std::string m_folder;
    std::string m_name;
    std::string m_temporary;
    std::string m_error;
};

} // namespace platform::gtk
