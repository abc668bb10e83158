// The support log's file as both real platforms write it: the stamp, one line per event, the
// turnover at its size limit, and a place that cannot be written.

#include "platform/common/LogFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform::common::test {
namespace {

namespace fs = std::filesystem;

const LocalTime kMorning{2026, 12, 21, 10, 2, 17, 8 * 60};

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Folder {
public:
    Folder() : m_path(fs::temp_directory_path() / ("orvanekf-log-" + std::to_string(::getpid()))) {
        fs::remove_all(m_path);
    }
    ~Folder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(LogFileStamp, IsTheLocalTimeWithItsOffset) {
    struct Row {
        LocalTime time;
        const char* stamp;
    };
    const std::vector<Row> rows{
        {kMorning, "2026-12-21 10:02:17 +08:00"},
        {{2027, 1, 3, 0, 0, 0, 0}, "2027-01-03 00:00:00 +00:00"},
        {{2027, 7, 9, 23, 59, 59, -(3 * 60 + 30)}, "2027-07-09 23:59:59 -03:30"},
        {{2027, 3, 30, 1, 5, 9, 5 * 60 + 45}, "2027-03-30 01:05:09 +05:45"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stamp);
        EXPECT_EQ(stampOf(row.time), row.stamp);
    }
}

TEST(LogFile, MakesItsFolderAndAddsOneLineAnEvent) {
    Folder folder;
    LogFile log(folder.path() / "state" / "orvanekf" / "orvanekf.log");
    ASSERT_TRUE(log.write(kMorning, "on duty (answered 200)"));
    // A text with line breaks in it is still one line: nothing in it can pass for another event.
    ASSERT_TRUE(log.write(kMorning, "a\r\nfaked 2026-12-21 10:02:18 +08:00 on duty\tx"));
    EXPECT_EQ(contentOf(log.path()),
              "2026-12-21 10:02:17 +08:00 on duty (answered 200)\n"
              "2026-12-21 10:02:17 +08:00 a  faked 2026-12-21 10:02:18 +08:00 on duty x\n");
}

TEST(LogFile, CutsALongTextAtAWholeCharacter) {
    Folder folder;
    LogFile log(folder.path() / "orvanekf.log");
    // Three-byte characters, so that the limit falls inside one.
    std::string text;
    while (text.size() <= LogFile::kMaxTextBytes) {
        text += "页";
    }
    ASSERT_TRUE(log.write(kMorning, text));
    const std::string line = contentOf(log.path());
    const std::size_t kept = line.size() - stampOf(kMorning).size() - 2;
    EXPECT_LE(kept, LogFile::kMaxTextBytes);
    EXPECT_EQ(kept % 3, 0u);
    EXPECT_EQ(line.substr(line.size() - 4), "页\n");
}

TEST(LogFile, TurnsOverAtItsLimitKeepingOneOldFile) {
    Folder folder;
    LogFile log(folder.path() / "orvanekf.log");
    const std::string text(200, 'x');
    const std::size_t lineBytes = stampOf(kMorning).size() + 1 + text.size() + 1;
    const std::size_t linesPerFile = LogFile::kMaxBytes / lineBytes;

    for (std::size_t i = 0; i < linesPerFile; ++i) {
        ASSERT_TRUE(log.write(kMorning, text));
    }
    EXPECT_EQ(fs::file_size(log.path()), linesPerFile * lineBytes);
    EXPECT_FALSE(fs::exists(log.oldPath()));

    // The line that does not fit begins a new file; the full one becomes the old one.
    ASSERT_TRUE(log.write(kMorning, "first of the new file"));
    EXPECT_EQ(fs::file_size(log.oldPath()), linesPerFile * lineBytes);
    EXPECT_EQ(contentOf(log.path()), stampOf(kMorning) + " first of the new file\n");

    // At the next turnover the old file is replaced: one old file, never two.
    for (std::size_t i = 0; i < linesPerFile; ++i) {
        ASSERT_TRUE(log.write(kMorning, text));
        ASSERT_LE(fs::file_size(log.path()), LogFile::kMaxBytes);
    }
    EXPECT_EQ(contentOf(log.oldPath()).rfind(stampOf(kMorning) + " first of the new file\n", 0),
              0u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) {
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

TEST(LogFile, APlaceThatCannotBeWrittenCostsOnlyTheLine) {
    Folder folder;
    fs::create_directories(folder.path());
    // A file where the log's folder should be: no folder can be made there, whoever runs the
    // test (a read-only folder would not stop the superuser).
    const fs::path blocked = folder.path() / "state";
    std::ofstream(blocked) << "not a folder";
    LogFile log(blocked / "orvanekf" / "orvanekf.log");
    EXPECT_FALSE(log.write(kMorning, "lost"));
    EXPECT_FALSE(fs::exists(log.path()));

    // Once the place can be written, the next line is.
    fs::remove(blocked);
    EXPECT_TRUE(log.write(kMorning, "written"));
    EXPECT_EQ(contentOf(log.path()), stampOf(kMorning) + " written\n");
}

TEST(LogFile, AFullDiskCostsOnlyTheLine) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    LogFile log("/dev/full");
    EXPECT_FALSE(log.write(kMorning, "lost"));
}

} // namespace
} // namespace platform::common::test
