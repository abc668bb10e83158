#pragma once

// The agent's support log as a file: one line per event, each stamped with the local time and
// its offset from UTC, for whoever supports the agent to read. Both real platforms keep it with
// this writer; each gives it the file's place and the local time of the moment.
//
// - The file never grows past kMaxBytes: a line that would take it past that first turns the
//   file into the old one (the path + ".1", replacing an older old one) and begins a new file.
// - A line is one line: a line break or other control character in the text becomes a space,
//   and a text longer than kMaxTextBytes is cut at a whole character.
// - A log that cannot be written (a full disk, a folder that cannot be made or written) costs
//   that line and nothing else: write() reports it and throws nothing, and the next line tries
//   again, so the log goes on once the disk has room.
// - The file is opened for each line and closed after it, so that a second writer (another
//   copy of the client, a support tool that moved the file away) never meets a stale handle.
//
// Contract: one thread; the caller owns the writer.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::common {

// A moment of the local clock, with the offset of the local time from UTC in minutes (east of
// Greenwich positive).
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int offsetMinutes = 0;
};

// "2026-12-21 10:02:17 +08:00".
std::string stampOf(const LocalTime& time);

class LogFile {
public:
    static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;
    static constexpr std::size_t kMaxTextBytes = 4096;

    // path: the platform's own text for it (LocalFiles.h). The folders on the way to the file
    // are made with its first line when they are missing.
    explicit LogFile(std::string path);

    // Appends "stamp text" and a line break; false when the line could not be written.
    bool write(const LocalTime& time, std::string_view utf8);

    const std::string& path() const { return m_path; }
    // The old file that the turnover leaves.
    std::string oldPath() const { return m_path + ".1"; }

private:
    // Makes room for `bytes` more; false when the file is too full and cannot be turned over.
    bool makeRoom(std::uintmax_t bytes);

    std::string m_path;
};

} // namespace platform::common
