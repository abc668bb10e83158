// The name a download is saved under, from the server's suggestion: folder parts, hidden names,
// control characters and overlong names, and the numbered names tried when a name is taken.

#include "platform/common/DownloadName.h"

#include <gtest/gtest.h>
#include <string>

namespace platform::common::test {
namespace {

struct NameCase {
    std::string suggested;
    std::string saved;
};

TEST(DownloadName, TheSuggestionIsMadeSafe) {
    // 67 three-byte characters are 201 bytes: the cut falls inside the last of them.
    std::string han;
    for (int i = 0; i < 67; ++i) {
        han += "报";
    }
    const NameCase cases[] = {
        {"report.csv", "report.csv"},
        {"订单 3 月.xlsx", "订单 3 月.xlsx"},
        {"../../.ssh/authorized_keys", "authorized_keys"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\agent\\Desktop\\run.bat", "run.bat"},
        {"a/b\\c/..", kDefaultDownloadName},
        {".bashrc", "bashrc"},
        {"...hidden.txt", "hidden.txt"},
        {".", kDefaultDownloadName},
        {"", kDefaultDownloadName},
        {"   ", kDefaultDownloadName},
        {"re\tport\r\n.csv", "report.csv"},
        {std::string("nul\0byte.txt", 12), "nulbyte.txt"},
        {"\x1b[31mred\x7f.txt", "[31mred.txt"},
        {"c1\xc2\x85\xc2\x9b.txt", "c1.txt"},   // NEL and CSI as UTF-8
        {"\x01.profile", "profile"},            // a control character hiding the dot
        {"bad\xff.txt", "bad\xef\xbf\xbd.txt"}, // a malformed byte is U+FFFD
        {std::string(250, 'a') + ".csv", std::string(196, 'a') + ".csv"},
        {std::string(250, 'a'), std::string(200, 'a')},
        {han + ".pdf", han.substr(0, 195) + ".pdf"},
        {han, han.substr(0, 198)},
        // A dot far from the end is no extension: the name is cut like one without.
        {"Mr. Li " + std::string(250, 'b'), "Mr. Li " + std::string(193, 'b')},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.suggested);
        const std::string saved = safeDownloadName(c.suggested);
        EXPECT_EQ(saved, c.saved);
        EXPECT_LE(saved.size(), kLongestDownloadName);
    }
}

TEST(DownloadName, ATakenNameIsNumberedBeforeItsExtensionAndStaysShortEnough) {
    const std::string longName = std::string(196, 'a') + ".csv";
    const struct {
        std::string name;
        unsigned n;
        std::string tried;
    } cases[] = {
        {"report.csv", 0, "report.csv"},
        {"report.csv", 1, "report (1).csv"},
        {"report.csv", 12, "report (12).csv"},
        {"README", 2, "README (2)"},
        {"archive.tar.gz", 1, "archive.tar (1).gz"},
        {longName, 1, std::string(192, 'a') + " (1).csv"},
        {std::string(200, 'x'), 100, std::string(194, 'x') + " (100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " #" + std::to_string(c.n));
        const std::string tried = numberedDownloadName(c.name, c.n);
        EXPECT_EQ(tried, c.tried);
        EXPECT_LE(tried.size(), kLongestDownloadName);
    }
}

} // namespace
} // namespace platform::common::test
