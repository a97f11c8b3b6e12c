// The screen copy of the image tools, in a real window.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>

#include "Application/Skins/ImageTools.h"
#include "PixelText.h"
#include "TestMain.h"

TEST(DesktopCopyTest, CopiesWhatTheScreenShows)
{
    const char* const red = "200,30,60,255";   // the window's background as a copied pixel
    const wxPoint place(40, 50);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "copy", place, wxSize(60, 40), wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    frame->SetBackgroundColour(wxColour(200, 30, 60));
    frame->Show();
    frame->Raise();
    PumpEvents(400);

    // The area is taken from the place the window was given: under a window manager the frame
    // may report 0,0 as its screen position for a long while after it is shown there. A busy
    // display may also show the window late, so the copy is taken again until its corner shows
    // the window, for at most five seconds.
    const wxRect area(place + wxPoint(10, 10), wxSize(8, 6));
    wxBitmap copy = CImageTools::CopyDesktop(area);
    for (int waited = 0; waited < 5000 && copy.IsOk() && PixelText::At(copy, 0, 0) != red; waited += 100)
    {
        PumpEvents(100);
        copy = CImageTools::CopyDesktop(area);
    }
    ASSERT_TRUE(copy.IsOk());
    EXPECT_EQ(copy.GetSize(), wxSize(8, 6));
    EXPECT_EQ(copy.GetDepth(), 32);
    EXPECT_EQ(PixelText::At(copy, 0, 0), red);
    EXPECT_EQ(PixelText::At(copy, 7, 5), red);
    frame->Destroy();
    PumpEvents(50);

    EXPECT_FALSE(CImageTools::CopyDesktop(wxRect(0, 0, 0, 5)).IsOk());
}
