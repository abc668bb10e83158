// The picture box and the system's OLE picture loader.

#include "toolkit/PictureBox.h"

#include "Win32Fixture.h"
#include "toolkit/Error.h"
#include "toolkit/Form.h"

#include <fstream>

namespace platform::win32::test {
namespace {

class PictureForm : public toolkit::Form {
public:
    PictureForm() : toolkit::Form({"Pictures", 3000, 2000, toolkit::IconId::Normal}) {}
    toolkit::PictureBox picture{*this, 2160, 6650, 495, 375};
};

using PictureBoxTest = Win32Fixture;

TEST_F(PictureBoxTest, AJpegLoadsAndAFileThatIsNoPictureKeepsTheOldOne) {
    PictureForm form;
    EXPECT_FALSE(form.picture.hasPicture());
    form.picture.loadPicture(copyAsset("exit.jpg"));
    EXPECT_TRUE(form.picture.hasPicture());

    const std::string text = pathOf("exit.jpg.txt");
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // before the picture box opens it.
    std::ofstream(toWide(text).c_str()) << "not a picture at all";
    EXPECT_THROW(form.picture.loadPicture(text), toolkit::Error);
    // The JPEG loaded first must still be there: a failed load may not clear the box.
    EXPECT_TRUE(form.picture.hasPicture());
}

TEST_F(PictureBoxTest, MissingAndEmptyFilesAreErrors) {
    PictureForm form;
    EXPECT_THROW(form.picture.loadPicture(pathOf("missing.jpg")), toolkit::Error);
    const std::string empty = pathOf("empty.jpg");
    // Opening the stream is enough to create the file, which stays at zero bytes.
    std::ofstream(toWide(empty).c_str()).flush();
    EXPECT_THROW(form.picture.loadPicture(empty), toolkit::Error);
    // Neither failure may leave the box claiming a picture it never had.
    EXPECT_FALSE(form.picture.hasPicture());
}

} // namespace
} // namespace platform::win32::test
