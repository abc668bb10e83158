// The shared writers' file operations on Windows: paths in UTF-8 reach folders whose names the
// ANSI code page cannot spell, a replaced file is whole or as it was, and the support log turns
// over in such a folder.

#include "platform/common/LocalFiles.h"

#include "Win32Fixture.h"
#include "platform/common/LogFile.h"

namespace platform::win32::test {
namespace {

namespace files = platform::common::files;
using LocalFilesTest = Win32Fixture;

TEST_F(LocalFilesTest, WorkInAFolderOutsideTheAnsiCodePage) {
    // Chinese and Cyrillic together fit no single ANSI code page.
    const std::string root = fromWide((folder / L"\u5ba2\u670d \u0416").wstring());
    const std::string file = root + "\\a\\b\\settings.ini";
    ASSERT_TRUE(files::makeFolders(files::folderOf(file)));
    ASSERT_TRUE(files::makeFolders(files::folderOf(file))) << "a folder that is there is fine";

    EXPECT_FALSE(files::read(file)) << "nothing there yet";
    EXPECT_FALSE(files::size(file));
    ASSERT_TRUE(files::append(file, "one\r\n"));
    ASSERT_TRUE(files::append(file, "two\r\n"));
    EXPECT_EQ(files::read(file), "one\r\ntwo\r\n");
    EXPECT_EQ(files::size(file), 10u);

    ASSERT_TRUE(files::replace(file, "[Position]\r\nLeft=15\r\n"));
    EXPECT_EQ(files::read(file), "[Position]\r\nLeft=15\r\n");
    EXPECT_FALSE(files::size(file + ".tmp")) << "the temporary file is gone";

    const std::string other = root + "\\other.ini";
    ASSERT_TRUE(files::append(other, "old"));
    ASSERT_TRUE(files::rename(file, other)) << "a rename replaces the file at its end";
    EXPECT_EQ(files::read(other), "[Position]\r\nLeft=15\r\n");
    EXPECT_TRUE(files::remove(file)) << "a file that is gone already";
    EXPECT_TRUE(files::remove(other));
    EXPECT_FALSE(files::read(other));

    // A replace that cannot write leaves the file as it was.
    ASSERT_TRUE(files::append(other, "kept"));
    ASSERT_TRUE(files::makeFolders(other + ".tmp"));
    EXPECT_FALSE(files::replace(other, "lost"));
    EXPECT_EQ(files::read(other), "kept");
}

TEST_F(LocalFilesTest, TheSupportLogTurnsOverInSuchAFolder) {
    const std::string path = fromWide((folder / L"\u5ba2\u670d" / L"Orvanekf.log").wstring());
    platform::common::LogFile log(path);
    const platform::common::LocalTime now{2027, 1, 4, 9, 30, 0, 60};
    const std::string text(platform::common::LogFile::kMaxTextBytes, 'x');
    std::size_t lines = 0;
    while (!files::size(log.oldPath())) {
        ASSERT_TRUE(log.write(now, text));
        ASSERT_LT(++lines, 1000u);
    }
    EXPECT_LE(*files::size(log.oldPath()), platform::common::LogFile::kMaxBytes);
    // The line that did not fit begins the new file.
    const std::string stamp = "2027-01-04 09:30:00 +01:00 ";
    EXPECT_EQ(files::read(path), stamp + text + "\n");
}

} // namespace
} // namespace platform::win32::test
