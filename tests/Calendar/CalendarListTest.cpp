// The calendar list: one row per configured calendar with a store handler, active or inactive by
// the calendar's state, chosen by the window's included and excluded calendars.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Calendar/ItemListCalendar.h"
#include "Application/Items/ItemGroupItem.h"
#include "ListFixture.h"
#include "TestSkin.h"

namespace
{
class CalendarListTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        for (const char* name : {"A", "B", "C"})
        {
            Calendar(name);
            m_Context.m_Config.GetCalendars().Add(name);
        }
        // Named in the settings but without a calendar in the store.
        m_Context.m_Config.GetCalendars().Add("Gone");
        Calendar("B")->SetEnabled(false);
        for (size_t kind = 0; kind < CALENDARLIST_ITEM_LAST; ++kind)
            m_List.SetGroupItem(kind, new CItemGroupItem(&m_Skin, nullptr, kind));
    }

    // "A+" for an active row, "B-" for an inactive one.
    std::vector<std::string> Rows()
    {
        m_List.Create(false);
        std::vector<std::string> rows;
        for (const auto& row : m_List.GetGroupItems())
            rows.push_back(row->GetText().ToStdString() + (row->GetIndex() == CALENDARLIST_ITEM_ACTIVE ? "+" : "-"));
        EXPECT_EQ(m_List.GetGroupItems().size(), m_List.GetTooltipComponents().size());
        return rows;
    }

    CTestSkin m_Skin;
    CItemListCalendar m_List{&m_Skin, nullptr};
};
}   // namespace

TEST_F(CalendarListTest, IncludedAndExcludedCalendarsChooseTheRows)
{
    struct Row
    {
        const char* included;
        const char* excluded;
        std::vector<std::string> rows;
    } rows[] = {
        {"", "", {"A+", "B-", "C+"}},
        {"a;c", "", {"A+", "C+"}},
        {"", "A", {"B-", "C+"}},
        {";;", ";", {"A+", "B-", "C+"}},   // only separators: no list
        {"gone;b", "", {"B-"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.included) + " / " + row.excluded);
        m_Context.m_Config.IncludedCalendars.Set("", "", row.included);
        m_Context.m_Config.ExcludedCalendars.Set("", "", row.excluded);
        EXPECT_EQ(row.rows, Rows());
    }
}

TEST_F(CalendarListTest, DisabledCalendarsNeedTheInactiveTemplate)
{
    m_List.SetGroupItem(CALENDARLIST_ITEM_INACTIVE, nullptr);
    const std::vector<std::string> expected = {"A+", "C+"};
    EXPECT_EQ(expected, Rows());
}

TEST_F(CalendarListTest, ActiveAndInactiveKeysReachTheirSlots)
{
    m_List.GetAppearance().AddAppearanceItem(CALENDARLIST_ITEM_ACTIVE, new AppearanceItem);
    m_List.GetAppearance().AddAppearanceItem(CALENDARLIST_ITEM_INACTIVE, new AppearanceItem);
    m_List.Set("Active.color", "1,2,3");
    m_List.Set("inactive.COLOR", "9,9,9");
    EXPECT_EQ("1,2,3", m_List.Get("active.color"));
    EXPECT_EQ("9,9,9", m_List.Get("INACTIVE.color"));
}
