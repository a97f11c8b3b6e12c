/*
 * Checks the built-in table of calendar types and the capability flags that calendars and items
 * draw from it. The fixture rescans a fresh CPluginManager before each of its tests, which then
 * compare table entries, look types up by name and create handlers through constructors registered
 * under a type name. The last test needs no manager instance: it builds handlers directly and asks
 * CUtil for their flags, first per calendar and then per item, where the flags of the item's
 * enabled calendars are combined.
 */
#include <gtest/gtest.h>

#include <libical/ical.h>

#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "LogCapture.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"

namespace
{
// A constructor in the form RegisterHandlerConstructor takes. The new handler travels as a raw
// pointer, so whoever calls CreateCalendarHandler must delete it; the tests wrap it in a
// unique_ptr.
CCalendarHandler* MakeBaseHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCalendarHandler(config, name, plugin);
}

class PluginManagerTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a table
    // that was not filled.
    void SetUp() override { ASSERT_TRUE(m_Table.RescanPlugins()); }
    CPluginManager m_Table;
};
}   // namespace

TEST_F(PluginManagerTest, TableListsTheTenTypesInOrder)
{
    struct Row
    {
        const char* name;
        const char* label;
        // The parts packed into an entry's version number: major in the top four bits, minor in
        // bits 16 to 23, build in the low 16. Version 1.15.188 is 0x100F00BC.
        int major, minor, build;
        int eventFlags, taskFlags;
    };
    // Compared with the table by index, so the rows must stand in the table's own order.
    const Row rows[] = {
        {"iCalendar Format", "iCalendar Format", 1, 15, 188, 0x900042F, 0x900244F},
        {"Google Tasks", "Google Tasks", 1, 4, 188, 0, 0x6F3F943},
        {"Google Calendar (v3)", "Google Calendar (v3)", 1, 5, 188, 0x5000423, 0},
        {"Network Shared Calendar", "Network Shared Calendar", 1, 13, 188, 0x1000423, 0x1002443},
        {"Remember The Milk", "Remember The Milk", 1, 7, 188, 0, 0x6A0243},
        {"Comma Separated Values", "Comma Separated Values", 1, 3, 188, 0x8C, 0x8C},
        {"Toodledo", "Toodledo", 1, 6, 188, 0, 0x5EAE243},
        {"CalDAV Calendar", "CalDAV Calendar", 1, 8, 188, 0x1000423, 0x1002443},
        {"Office365", "Office365 Calendar", 1, 5, 188, 0x4080023, 0},
        {"Microsoft To Do", "Microsoft To Do", 1, 0, 188, 0, 0x6EB2243},
    };
    ASSERT_TRUE(m_Table.RescanPlugins());   // a second rescan does not add entries
    const CPluginArray& table = m_Table.GetAllPlugins();
    // Fatal on a mismatch, because the loop below indexes rows by the table's size.
    ASSERT_EQ(table.size(), std::size(rows));
    for (size_t i = 0; i < table.size(); ++i)
    {
        const PluginDescription& entry = *table[i];
        const Row& row = rows[i];
        EXPECT_EQ(entry.name, row.name);
        EXPECT_EQ(entry.displayName.empty() ? entry.name : entry.displayName, row.label);
        EXPECT_EQ(entry.version >> 28 & 0xF, row.major) << row.name;
        EXPECT_EQ(entry.version >> 16 & 0xFF, row.minor) << row.name;
        EXPECT_EQ(entry.version & 0xFFFF, row.build) << row.name;
        EXPECT_EQ(entry.eventSupportFlags, row.eventFlags) << row.name;
        EXPECT_EQ(entry.taskSupportFlags, row.taskFlags) << row.name;
        EXPECT_FALSE(entry.author.empty());
        EXPECT_TRUE(entry.path.GetFullPath().empty());
        // Compares addresses: the lookup must give the table's own entry, not an equal copy.
        EXPECT_EQ(m_Table.FindPlugin(row.name), &entry);
        EXPECT_EQ(CPluginManager::GetBuiltInEventSupportFlags(row.name), row.eventFlags);
        EXPECT_EQ(CPluginManager::GetBuiltInTaskSupportFlags(row.name), row.taskFlags);
        // Only "Comma Separated Values" cannot be added as a calendar.
        EXPECT_EQ(((entry.eventSupportFlags | entry.taskSupportFlags) & SUPPORT_READ) != 0,
                  wxString(row.name) != "Comma Separated Values");
    }
    m_Table.Clear();
    EXPECT_TRUE(m_Table.GetAllPlugins().empty());
}

TEST_F(PluginManagerTest, NamesAreExact)
{
    // Zero is the answer both for a known type without event support and for an unknown name; the
    // task flags on the next lines tell the two apart.
    EXPECT_EQ(m_Table.GetPluginEventSupportFlags("Google Tasks"), 0);
    EXPECT_EQ(m_Table.GetPluginTaskSupportFlags("Google Tasks"), 0x6F3F943);
    EXPECT_EQ(m_Table.GetPluginTaskSupportFlags("google tasks"), 0);
    EXPECT_EQ(m_Table.GetPluginEventSupportFlags("google tasks"), 0);
    EXPECT_EQ(m_Table.FindPlugin("google tasks"), nullptr);
    EXPECT_EQ(CPluginManager::GetBuiltInTaskSupportFlags("google tasks"), 0);

    // Registered under the exact spelling, so the null result below comes from the case of the
    // name and not from a lacking constructor.
    m_Table.RegisterHandlerConstructor("Google Tasks", MakeBaseHandler);
    CLogCapture capture;
    EXPECT_EQ(m_Table.CreateCalendarHandler("google tasks", "Chores"), nullptr);
    EXPECT_EQ(capture.Count("Chores"), 0);   // an unknown type is not a missing handler
}

TEST_F(PluginManagerTest, CreatingHandlers)
{
    {
        // The type is in the table but has no constructor registered yet, which gives null and a
        // warning that names the type.
        CLogCapture capture;
        EXPECT_EQ(m_Table.CreateCalendarHandler("CalDAV Calendar", "Server"), nullptr);
        EXPECT_TRUE(capture.Contains("WARNING: The calendar type \"CalDAV Calendar\" is not built yet"));
    }
    m_Table.RegisterHandlerConstructor("iCalendar Format", MakeBaseHandler);
    std::unique_ptr<CCalendarHandler> handler(m_Table.CreateCalendarHandler("iCalendar Format", "Home"));
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->GetName(), "Home");
    EXPECT_EQ(handler->GetPlugin(), "iCalendar Format");
    EXPECT_NE(handler->GetConfig(), nullptr);   // the global configuration, created on demand

    // The constructors outlive a rescan; taking one away makes the type unbuilt again.
    ASSERT_TRUE(m_Table.RescanPlugins());
    std::unique_ptr<CCalendarHandler> again(m_Table.CreateCalendarHandler("iCalendar Format", "Work"));
    EXPECT_TRUE(again);
    m_Table.RegisterHandlerConstructor("iCalendar Format", nullptr);
    CLogCapture capture;
    EXPECT_EQ(m_Table.CreateCalendarHandler("iCalendar Format", "Work"), nullptr);
}

TEST(CapabilityFlags, PerCalendarAndPerItem)
{
    // The handlers get by without a configuration here; the plugin name decides their flags.
    CCalendarHandler local(nullptr, "Home", "iCalendar Format");
    CCalendarHandler office(nullptr, "Office", "Office365");
    CCalendarHandler csv(nullptr, "Export", "Comma Separated Values");

    EXPECT_EQ(CUtil::GetHandlerEventFlags(nullptr), 0);
    EXPECT_EQ(CUtil::GetHandlerEventFlags(&local), 0x900042F);
    EXPECT_EQ(CUtil::GetHandlerFlags(&local, true), 0x900244F);
    // Read-only takes the 0x2 bit out of both sets: the low byte 0x2F becomes 0x2D for events, and
    // 0x4F becomes 0x4D for tasks.
    local.SetReadOnly(true);
    EXPECT_EQ(CUtil::GetHandlerEventFlags(&local), 0x900042D);
    EXPECT_EQ(CUtil::GetHandlerTaskFlags(&local), 0x900244D);
    // Undone because the rows below expect the full flags of this calendar.
    local.SetReadOnly(false);
    EXPECT_EQ(CUtil::GetHandlerEventFlags(&csv) & SUPPORT_WRITE, 0);
    EXPECT_NE(CUtil::GetHandlerEventFlags(&csv) & SUPPORT_EXPORT_RANGE, 0);

    CalendarComponent event;
    event.component = icalcomponent_new_vevent();
    CalendarComponent task;
    task.component = icalcomponent_new_vtodo();
    event.handlers = {&local, &office};
    task.handlers = {&local, &office};

    struct Row
    {
        bool localEnabled, officeEnabled;
        int eventFlags, taskFlags;
    };
    // An item can do what all its enabled calendars can, so their flags are ANDed and disabled
    // calendars are left out. With none enabled the result is 0, not an AND that starts with all
    // bits set.
    const Row rows[] = {
        {true, true, 0x900042F & 0x4080023, 0x900244F & 0},
        {true, false, 0x900042F, 0x900244F},
        {false, true, 0x4080023, 0},
        {false, false, 0, 0},
    };
    for (const Row& row : rows)
    {
        local.SetEnabled(row.localEnabled);
        office.SetEnabled(row.officeEnabled);
        EXPECT_EQ(CUtil::GetHandlerFlags(&event), row.eventFlags) << row.localEnabled << row.officeEnabled;
        EXPECT_EQ(CUtil::GetHandlerFlags(&task), row.taskFlags) << row.localEnabled << row.officeEnabled;
    }
    EXPECT_EQ(0x900042F & 0x4080023, 0x23);

    CalendarComponent orphan;
    orphan.component = icalcomponent_new_vevent();
    // A null handler in the list is tolerated and adds no abilities.
    orphan.handlers = {nullptr};
    EXPECT_EQ(CUtil::GetHandlerFlags(&orphan), 0);
    // The cast picks the overload for items; the function also takes a calendar handler.
    EXPECT_EQ(CUtil::GetHandlerFlags(static_cast<const CalendarComponent*>(nullptr)), 0);

    icalcomponent_free(event.component);
    icalcomponent_free(task.component);
    icalcomponent_free(orphan.component);
}
