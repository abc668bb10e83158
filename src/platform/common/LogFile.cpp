#include "platform/common/LogFile.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace platform::common {

namespace {

std::string twoDigits(int n) {
    return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text as one line of at most kMaxTextBytes, cut before a character, never inside one.
std::string oneLine(std::string_view text) {
    if (text.size() > LogFile::kMaxTextBytes) {
        std::size_t end = LogFile::kMaxTextBytes;
        while (end > 0 && continuationByte(text[end])) {
            --end;
        }
        text = text.substr(0, end);
    }
    std::string line(text);
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return line;
}

} // namespace

std::string stampOf(const LocalTime& time) {
    const int offset = std::abs(time.offsetMinutes);
    std::string year = std::to_string(time.year);
    year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
    return year + "-" + twoDigits(time.month) + "-" + twoDigits(time.day) + " " +
           twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second) +
           " " + (time.offsetMinutes < 0 ? "-" : "+") + twoDigits(offset / 60) + ":" +
           twoDigits(offset % 60);
}

LogFile::LogFile(std::filesystem::path path) : m_path(std::move(path)) {}

std::filesystem::path LogFile::oldPath() const {
    std::filesystem::path old = m_path;
    old += ".1";
    return old;
}

bool LogFile::makeRoom(std::uintmax_t bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_path, error);
    if (error || size + bytes <= kMaxBytes) {
        // A file that is not there yet has all the room there is.
        return true;
    }
    // The older old file goes first: renaming over a file is refused on Windows.
    std::filesystem::remove(oldPath(), error);
    std::filesystem::rename(m_path, oldPath(), error);
    return !error;
}

bool LogFile::write(const LocalTime& time, std::string_view utf8) {
    const std::string line = stampOf(time) + " " + oneLine(utf8) + "\n";
    std::error_code error;
    std::filesystem::create_directories(m_path.parent_path(), error);
    if (!makeRoom(line.size())) {
        return false;
    }
    std::ofstream out(m_path, std::ios::binary | std::ios::app);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.close();
    return !out.fail();
}

} // namespace platform::common
