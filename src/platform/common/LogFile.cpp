/*
 * Builds each event into one stamped line and appends it to a file of bounded size. The line is
 * finished first, because makeRoom needs its final length to decide on the turnover. Only the path
 * is kept between calls, so the size is asked anew each time.
 */
#include "platform/common/LogFile.h"

#include "platform/common/LocalFiles.h"

#include <cstdlib>
#include <optional>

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
        // text[end] is the first byte dropped: a three-byte character starting at 4095 has a
        // continuation byte at 4096, so end steps back to 4095.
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
    // The sign is written separately, as twoDigits needs a non-negative number: -210 gives "-",
    // 210 / 60 = 03 and 210 % 60 = 30.
    const int offset = std::abs(time.offsetMinutes);
    std::string year = std::to_string(time.year);
    year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
    return year + "-" + twoDigits(time.month) + "-" + twoDigits(time.day) + " " +
           twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second) +
           " " + (time.offsetMinutes < 0 ? "-" : "+") + twoDigits(offset / 60) + ":" +
           twoDigits(offset % 60);
}

LogFile::LogFile(std::string path) : m_path(std::move(path)) {}

bool LogFile::makeRoom(std::uintmax_t bytes) {
    const std::optional<std::uint64_t> size = files::size(m_path);
    if (!size || *size + bytes <= kMaxBytes) {
        // A file that is not there yet has all the room there is.
        return true;
    }
    return files::rename(m_path, oldPath());
}

bool LogFile::write(const LocalTime& time, std::string_view utf8) {
    const std::string line = stampOf(time) + " " + oneLine(utf8) + "\n";
    files::makeFolders(files::folderOf(m_path));
    // A failed turnover skips the append, which keeps the file within kMaxBytes.
    return makeRoom(line.size()) && files::append(m_path, line);
}

} // namespace platform::common
