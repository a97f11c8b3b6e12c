#pragma once
// Items in tests: a window context that records the actions queued to the control window and
// those run at once, a skin whose bitmap elements come from pictures made in the test, and a
// text element of fixed metrics (every character 6 pixels wide, lines 10 high) that records
// what it draws.
#include <memory>
#include <vector>

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "Application/Items/Item.h"
#include "Application/Model/Action.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Appearance.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"
#include "TestSkin.h"
#include "Application/Windows/WindowContext.h"

class CItemTestContext : public CWindowContext
{
public:
    CItemTestContext() { CWindowContext::Install(this); }
    ~CItemTestContext() override { CWindowContext::Install(nullptr); }

    CConfig* GetConfig() override { return &m_Config; }
    void ExecuteAction(const Action* pAction) override
    {
        m_Run.push_back(Describe(pAction));
        m_Order.push_back("run " + Describe(pAction));
    }
    void QueueAction(Action* pAction) override
    {
        m_Queued.push_back(Describe(pAction));
        m_Order.push_back("queued " + Describe(pAction));
        delete pAction;
    }
    wxDateTime GetDisplayMonth() override { return m_Month; }

    // "function(p1,p2)" with the parameters as they would be passed.
    static wxString Describe(const Action* pAction)
    {
        if (!pAction)
            return "(none)";
        return pAction->function + "(" + wxJoin(pAction->parameters, ',') + ")";
    }

    CConfig m_Config{false};
    std::vector<wxString> m_Run;      // hold actions, run by the window's timer
    std::vector<wxString> m_Queued;   // clicks, posted to the control window
    std::vector<wxString> m_Order;    // both, in the order they happened
    wxDateTime m_Month;
};

class CItemTestSkin : public CTestSkin
{
public:
    CItemTestSkin() : CTestSkin("TestSkin") {}

    // A bitmap element whose frame 0 is the picture; further frames may be added.
    CElementBitmap* AddBitmap(const wxString& id, const wxImage& picture)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxImage image = picture;
        if (!image.HasAlpha())
            image.InitAlpha();
        wxMemoryOutputStream out;
        image.SaveFile(out, wxBITMAP_TYPE_PNG);
        wxMemoryBuffer bytes;
        bytes.AppendData(out.GetOutputStreamBuffer()->GetBufferStart(), out.GetSize());
        if (!CreateElement(bytes, id + ".png", id))
            return nullptr;
        return dynamic_cast<CElementBitmap*>(GetElement(id));
    }
    static wxImage Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b)
    {
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), r, g, b);
        image.InitAlpha();
        return image;
    }
};

class CTestFont : public IElementTextable
{
public:
    static constexpr int c_CharWidth = 6;
    static constexpr int c_Height = 10;

    wxSize CalculateTextSize(const wxString& text, const AppearanceItem*) override
    {
        return wxSize(int(text.length()) * c_CharWidth, c_Height);
    }
    int GetHeight() override { return c_Height; }
    wxRect DrawText(CSkin*, wxString text, wxBitmap&, const wxRect& targetArea, const AppearanceItem* pAppearance,
                    eLinkState state, bool) override
    {
        m_Drawn.push_back({text, targetArea, pAppearance ? pAppearance->align : ALIGN_TOP_LEFT, state});
        return wxRect(targetArea.GetTopLeft(), CalculateTextSize(text, pAppearance));
    }

    struct Drawn
    {
        wxString text;
        wxRect area;
        eAlign align;
        eLinkState state;
    };
    std::vector<Drawn> m_Drawn;
};

// The smallest item: it draws nothing and answers its rectangle.
class CTestItem : public CItem
{
public:
    explicit CTestItem(CSkin* pSkin = nullptr, CWindowContainer* pWindow = nullptr) : CItem(pSkin, pWindow) {}
    explicit CTestItem(const CTestItem* pSource) : CItem(pSource) {}
    CItem* Duplicate() override { return new CTestItem(this); }
    wxRect Draw(wxBitmap&) override { return m_ItemRect; }
};
