// The screen copy of the image tools, in a real window.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>

#include "Application/Skins/ImageTools.h"
#include "PixelText.h"
#include "TestMain.h"

TEST(DesktopCopyTest, CopiesWhatTheScreenShows)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "copy", wxPoint(40, 50), wxSize(60, 40),
                              wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    frame->SetBackgroundColour(wxColour(200, 30, 60));
    frame->Show();
    frame->Raise();
    PumpEvents(400);
    const wxRect area(frame->GetScreenPosition() + wxPoint(10, 10), wxSize(8, 6));

    // A busy display may show the window some time after it is mapped: the copy is taken again
    // until its corner shows the window, for at most five seconds.
    wxBitmap copy = CImageTools::CopyDesktop(area);
    for (int waited = 0; waited < 5000 && copy.IsOk() && PixelText::At(copy, 0, 0) != "200,30,60,255"; waited += 100)
    {
        PumpEvents(100);
        copy = CImageTools::CopyDesktop(area);
    }
    ASSERT_TRUE(copy.IsOk());
    EXPECT_EQ(copy.GetSize(), wxSize(8, 6));
    EXPECT_EQ(copy.GetDepth(), 32);
    EXPECT_EQ(PixelText::At(copy, 0, 0), "200,30,60,255");
    EXPECT_EQ(PixelText::At(copy, 7, 5), "200,30,60,255");
    frame->Destroy();
    PumpEvents(50);

    EXPECT_FALSE(CImageTools::CopyDesktop(wxRect(0, 0, 0, 5)).IsOk());
}
