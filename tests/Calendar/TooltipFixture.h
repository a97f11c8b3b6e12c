#pragma once
// The tooltip window in tests: a context that hands out the test's settings and tooltip window,
// a tooltip window whose pointer, keys and display come from the test, and a skin whose
// background element has one coloured frame per placement.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include "Application/Calendar/WindowTooltip.h"
#include "Application/Items/ItemImage.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Windows/WindowContext.h"
#include "ShellCommand.h"
#include "TestMain.h"
#include "TestSkin.h"

class CTooltipTestContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return &m_Config; }
    CTooltipControl* GetTooltip() override { return m_Tooltip; }

    CConfig m_Config{false};
    CTooltipControl* m_Tooltip = nullptr;
};

// The toolkit's state queries replaced by the test's values; the display is the real one
// unless the test gives its own.
class CTestTooltip : public CWindowTooltip
{
public:
    explicit CTestTooltip(CSkin* pSkin) : CWindowTooltip(pSkin) {}

    using CWindowTooltip::OnShowTimer;
    using CWindowTooltip::OnTrackTimer;
    using CWindowTooltip::ShowTooltip;

    bool ModifierDown(bool bWithButton) const override { return m_Keys || (bWithButton && m_Button); }
    wxPoint PointerPosition() const override { return m_Pointer; }
    bool PointerOver(CWindowBase* pWindow) const override { return pWindow && pWindow->GetRect().Contains(m_Pointer); }
    bool DisplayRect(const wxPoint& point, wxRect& rect) const override
    {
        if (!m_OwnDisplay)
            return CWindowTooltip::DisplayRect(point, rect);
        rect = m_Display;
        return m_Display.Contains(point);
    }

    bool m_Keys = false;
    bool m_Button = false;
    wxPoint m_Pointer{0, 0};
    bool m_OwnDisplay = false;
    wxRect m_Display;
};

class CTooltipTestSkin : public CTestSkin
{
public:
    CTooltipTestSkin() : CTestSkin("TipSkin") {}

    // The colours of the background's frames 1 to 4 (opaque).
    static wxColour FrameColour(int frame)
    {
        static const wxColour colours[] = {wxColour(200, 40, 40), wxColour(40, 200, 40), wxColour(40, 40, 200),
                                           wxColour(220, 200, 30)};
        return colours[(frame - 1) % 4];
    }

    // "background": a strip whose frame n (1 to 4) is filled with FrameColour(n).
    void AddBackground(int width, int height)
    {
        auto element = std::make_unique<CElementBitmap>("background");
        for (int frame = 1; frame <= 4; ++frame)
        {
            wxImage image(width, height);
            const wxColour c = FrameColour(frame);
            image.SetRGB(wxRect(0, 0, width, height), c.Red(), c.Green(), c.Blue());
            image.InitAlpha();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.SetAlpha(x, y, 255);
            element->SetBitmap(new wxBitmap(image, 32), frame);
        }
        AddElement(element.release(), true);
    }
};

// A picture of the whole screen; invalid when it cannot be taken. It is kept as name (".png"
// added) in the folder TOSKAVELIN_KEEP_SCREENSHOTS names, else in a temporary file.
inline wxImage ScreenPicture(const wxString& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const char* keep = std::getenv("TOSKAVELIN_KEEP_SCREENSHOTS");
    const wxString file = keep && *keep ? wxString(keep) + "/" + name + ".png"
                                        : wxFileName::CreateTempFileName("tooltip") + ".png";
    wxRemoveFile(file);
    const CShellRun run = RunShell("import -window root " + file.ToStdString(), 30);
    if (!run.Succeeded())
        ADD_FAILURE() << run.Failure();
    wxImage shot;
    if (!run.Succeeded() || !shot.LoadFile(file, wxBITMAP_TYPE_PNG))
        return wxImage();
    return shot;
}
