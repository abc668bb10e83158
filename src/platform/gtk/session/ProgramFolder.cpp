/*
 * Finds the executable's folder anew on each call; the error_code overload turns a failed link
 * read into the fallback.
 */
#include "platform/gtk/session/ProgramFolder.h"

#include <filesystem>

namespace platform::gtk {

std::string programFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path().string() : exe.parent_path().string();
}

} // namespace platform::gtk
