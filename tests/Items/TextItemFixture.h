#pragma once
// Text-drawing items in tests: a skin text element of fixed metrics (every character 6 pixels
// wide, lines 10 high) that records what it draws, a context that remembers the month the
// items set, and a laid-out window.
#include <gtest/gtest.h>

#include "ItemFixture.h"
#include "Application/Skins/Element.h"
#include "Application/Windows/WindowContainer.h"

class CTestFontElement : public CElement, public CTestFont
{
public:
    explicit CTestFontElement(const wxString& id) : CElement(id) {}
};

class CMonthContext : public CItemTestContext
{
public:
    void SetDisplayMonth(const wxDateTime& month) override
    {
        m_Month = month;
        ++m_MonthChanges;
    }
    int m_MonthChanges = 0;
};

class TextItemTest : public ::testing::Test
{
protected:
    TextItemTest()
    {
        m_Font = new CTestFontElement("font");
        m_Skin.AddElement(m_Font, true);
        m_Context.m_Month = wxDateTime(1, wxDateTime::May, 2026);
        m_Window.SetDefaultWindowSize(wxSize(300, 200));
    }

    // Lays the window out and draws every item; what the font drew is in m_Font->m_Drawn.
    wxBitmap Layout()
    {
        m_Font->m_Drawn.clear();
        EXPECT_TRUE(m_Window.Initialize(false));
        return m_Window.DrawItems();
    }
    // The texts the font drew in the last drawing.
    std::vector<wxString> DrawnTexts() const
    {
        std::vector<wxString> texts;
        for (const CTestFont::Drawn& drawn : m_Font->m_Drawn)
            texts.push_back(drawn.text);
        return texts;
    }

    CMonthContext m_Context;
    CItemTestSkin m_Skin;
    CTestFontElement* m_Font;   // owned by the skin
    CWindowContainer m_Window{"Main", &m_Skin};
};

inline wxMouseEvent MouseEventAt(wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    return event;
}
