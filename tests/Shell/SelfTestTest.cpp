// The image self-test "-test": the program ends with status 0 without a display, with or
// without its test picture, and leaves no file behind.
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "ShellCommand.h"
#include "TempDir.h"

namespace
{
size_t FilesBelow(const wxString& folder)
{
    wxArrayString files;
    return wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
}
}   // namespace

TEST(SelfTestTest, RunsWithoutADisplayAndWritesNothing)
{
    wxImage::AddHandler(new wxPNGHandler);
    for (const bool withPicture : {false, true})
    {
        CTempDir home;
        CTempDir place;   // the program runs in place/run, its picture is place/Testers
        ASSERT_TRUE(wxFileName::Mkdir(place.File("run")));
        if (withPicture)
        {
            ASSERT_TRUE(wxFileName::Mkdir(place.File("Testers")));
            wxImage gradient(4, 2);
            gradient.InitAlpha();
            for (int x = 0; x < 4; ++x)
                gradient.SetAlpha(x, 1, static_cast<unsigned char>(x * 80));
            ASSERT_TRUE(gradient.SaveFile(place.File("Testers/gradient.png"), wxBITMAP_TYPE_PNG));
        }
        const size_t before = FilesBelow(place.Path());
        const wxString command = "cd '" + place.File("run") + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" +
                                 home.Path() + "' '" TOSKAVELIN_BIN_DIR "/toskavelin' -test >/dev/null 2>&1";
        EXPECT_TRUE(ShellSucceeds(command.ToStdString(), 60)) << (withPicture ? "with" : "without") << " the picture";
        EXPECT_EQ(FilesBelow(home.Path()), 0u);
        EXPECT_EQ(FilesBelow(place.Path()), before);
    }
}
