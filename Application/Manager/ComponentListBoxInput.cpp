// The manager's item list and the pointer and keys, beyond the toolkit's own selection: a click
// on a row's status, priority or alarm mark opens a menu of filter shortcuts (and, where they
// apply, resets); a click on a category label filters the list by that category; the cursor
// is a hand over the parts that react; after the pointer has rested for a second the list's
// tooltip names what lies under it; Delete, Return and Ctrl+A act on the selection. The list
// never changes items itself: it queues command events of the program's custom type to itself,
// which travel up to the manager window.
//
// Which part of a row a point lies in comes from the row's column edges (CalculateItemWidths):
// a point is in column k when the edge of column k - 1 < x < the edge of column k, so a column
// of width 0 and a point on an edge are never hit.
#include <wx/menu.h>
#include <wx/tooltip.h>

#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"   // wxEVT_CUSTOM_EVENT
#include "Application/Core/Clock.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Model/Util.h"

namespace
{
constexpr int c_ResetSnooze = 1137;
constexpr int c_ResetDismiss = 1138;
constexpr int c_DismissNext = 1458;
constexpr int c_ResetCompleted = 1249;

bool IsDismissed(const ListBoxComponent* row)
{
    return row->dtDismiss.IsValid();
}

bool IsSnoozed(const ListBoxComponent* row)
{
    return row->dtSnooze.IsValid() && row->dtSnooze > CClock::Now();
}

// The column of the row's edges that x lies in: ITEM_WIDTH_TEXT for 0 < x < the text column's
// edge, ITEM_WIDTH_LAST for none.
int ColumnAt(const wxArrayInt& edges, int x)
{
    if (x > 0 && x < edges[ITEM_WIDTH_TEXT])
        return ITEM_WIDTH_TEXT;
    for (int k = ITEM_WIDTH_STATUS; k < ITEM_WIDTH_LAST; ++k)
        if (edges[k - 1] < x && x < edges[k])
            return k;
    return ITEM_WIDTH_LAST;
}

wxString DateAndTime(const wxDateTime& time)
{
    return CUtil::FormatDate(time, false) + " " + CUtil::FormatTime(time);
}

struct MenuEntry
{
    int id;
    const char* label;   // untranslated
};

// Appends the entries, each with the icon.
template <size_t N>
void Append(wxMenu* menu, const MenuEntry (&entries)[N], const char* icon)
{
    for (const MenuEntry& entry : entries)
        CContextMenu::AppendMenuItem(menu, entry.id, wxGetTranslation(entry.label), icon, wxString(), false, nullptr);
}

const MenuEntry c_StatusFilters[] = {
    {1243, wxTRANSLATE("Show only needs action")}, {1241, wxTRANSLATE("Show only in progress")},
    {1242, wxTRANSLATE("Show only completed")},    {1244, wxTRANSLATE("Show only cancelled")},
    {1247, wxTRANSLATE("Hide needs action")},      {1245, wxTRANSLATE("Hide in progress")},
    {1246, wxTRANSLATE("Hide completed")},         {1248, wxTRANSLATE("Hide cancelled")},
};
const MenuEntry c_PriorityFilters[] = {
    {1350, wxTRANSLATE("Show only no priority")},  {1351, wxTRANSLATE("Show only high priority")},
    {1352, wxTRANSLATE("Show only normal priority")}, {1353, wxTRANSLATE("Show only low priority")},
    {1354, wxTRANSLATE("Hide no priority")},       {1355, wxTRANSLATE("Hide high priority")},
    {1356, wxTRANSLATE("Hide normal priority")},   {1357, wxTRANSLATE("Hide low priority")},
};
const MenuEntry c_AlarmFilters[] = {
    {1131, wxTRANSLATE("Show only alarms")},    {1139, wxTRANSLATE("Show only active")},
    {1132, wxTRANSLATE("Show only snoozed")},   {1133, wxTRANSLATE("Show only dismissed")},
    {1134, wxTRANSLATE("Hide alarms")},         {1140, wxTRANSLATE("Hide active")},
    {1135, wxTRANSLATE("Hide snoozed")},        {1136, wxTRANSLATE("Hide dismissed")},
};

void Append(wxMenu* menu, int id, const wxString& label, const char* icon)
{
    CContextMenu::AppendMenuItem(menu, id, label, icon, wxString(), false, nullptr);
}

// The filter text a menu command puts into the search box; empty for an id not listed.
wxString FilterText(int id)
{
    static const struct
    {
        int id;
        const char* key;
        const char* word;
    } c_Filters[] = {
        {1131, "alarm:", "All"},          {1139, "alarm:", "Active"},
        {1132, "alarm:", "Snoozed"},      {1133, "alarm:", "Dismissed"},
        {1134, "alarm:!", "All"},         {1140, "alarm:!", "Active"},
        {1135, "alarm:!", "Snoozed"},     {1136, "alarm:!", "Dismissed"},
        {1241, "status:", "In Progress"}, {1242, "status:", "Completed"},
        {1243, "status:", "Needs Action"}, {1244, "status:", "Cancelled"},
        {1245, "status:!", "In Progress"}, {1246, "status:!", "Completed"},
        {1247, "status:!", "Needs Action"}, {1248, "status:!", "Cancelled"},
        {1350, "priority:", "None"},      {1351, "priority:", "High"},
        {1352, "priority:", "Normal"},    {1353, "priority:", "Low"},
        {1354, "priority:!", "None"},     {1355, "priority:!", "High"},
        {1356, "priority:!", "Normal"},   {1357, "priority:!", "Low"},
    };
    for (const auto& filter : c_Filters)
        if (filter.id == id)
        {
            wxString text = wxString(filter.key) + wxGetTranslation(filter.word);
            text.Replace(" ", "_");
            return text;
        }
    return wxString();
}
}   // namespace

size_t CComponentListBox::GetRowAt(wxPoint pos) const
{
    const size_t n = GetIndexFromPos(pos);
    return pos.y >= 0 && n < m_FilteredItems.size() ? n : static_cast<size_t>(-1);
}

wxMenu* CComponentListBox::CreateMarkMenu(size_t n, int column) const
{
    const ListBoxComponent* row = GetShownRow(n);
    if (!row)
        return nullptr;
    auto* menu = new CContextMenu();
    switch (column)
    {
    case ITEM_WIDTH_STATUS:
        Append(menu, c_StatusFilters, "zoom.png");
        if (row->completed.IsValid())
        {
            menu->AppendSeparator();
            Append(menu, c_ResetCompleted, _("Reset completed time"), "cross.png");
        }
        break;
    case ITEM_WIDTH_PRIORITY:
        Append(menu, c_PriorityFilters, "zoom.png");
        break;
    case ITEM_WIDTH_ALARM:
    {
        Append(menu, c_AlarmFilters, "zoom.png");
        const bool dismissed = IsDismissed(row), snoozed = IsSnoozed(row);
        if (dismissed || snoozed)
            menu->AppendSeparator();
        if (dismissed)
            Append(menu, c_ResetDismiss, _("Reset dismiss time"), "cross.png");
        if (snoozed)
            Append(menu, c_ResetSnooze, _("Reset snooze time"), "cross.png");
        const std::vector<wxDateTime> times = row->GetAlarmTimes();
        if (!times.empty() && times[0].IsValid() && (!dismissed || row->dtDismiss < times[0]))
        {
            if (!dismissed && !snoozed)
                menu->AppendSeparator();
            Append(menu, c_DismissNext, _("Dismiss next alarm"), "accept.png");
        }
        break;
    }
    default:
        delete menu;
        return nullptr;
    }
    return menu;
}

void CComponentListBox::OnMouseDown(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    const size_t n = GetRowAt(pos);
    bool opened = false;
    if (n != static_cast<size_t>(-1))
    {
        m_SelectedItem = n;
        wxArrayInt labels;
        const wxArrayInt edges = CalculateItemWidths(n, true, &labels);
        const int column = ColumnAt(edges, pos.x);
        if (column == ITEM_WIDTH_CATEGORIES)
        {
            const wxArrayString names = m_FilteredItems[n]->GetCategories(true);
            for (size_t i = 0; i < labels.size() && i < names.size(); ++i)
                if (pos.x < edges[ITEM_WIDTH_RECURRENCE] + labels[i])
                {
                    QueueCommand(2014, "category:" + names[i]);
                    break;
                }
        }
        else if (wxMenu* menu = CreateMarkMenu(n, column))
        {
            opened = true;
            PopupMenu(menu, edges[column - 1], GetTopCoordinateFromPos(pos) + 30);
            delete menu;
        }
    }
    // The toolkit's own handling of a left click ends every click, a right one too: it selects
    // the row and takes the focus. A right click that opened no menu goes on to the window's
    // context menu.
    if (event.LeftDown())
    {
        event.Skip();
        return;
    }
    wxVListBox::OnLeftDown(event);
    if (!opened)
        event.Skip();
}

void CComponentListBox::OnMouseOver(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    if (pos != m_OldPos)
        m_Timer.StartOnce(1000);
    m_OldPos = pos;
    event.Skip();
    const size_t n = GetRowAt(pos);
    if (n == static_cast<size_t>(-1))
    {
        SetCursor(wxCursor(wxCURSOR_ARROW));
        return;
    }
    const int column = ColumnAt(CalculateItemWidths(n, true), pos.x);
    const ListBoxComponent* row = m_FilteredItems[n];
    if (column == ITEM_WIDTH_CATEGORIES || column == ITEM_WIDTH_STATUS || column == ITEM_WIDTH_PRIORITY)
        SetCursor(wxCursor(wxCURSOR_HAND));
    else if (column == ITEM_WIDTH_ALARM)
    {
        if (IsDismissed(row) || IsSnoozed(row))
            SetCursor(wxCursor(wxCURSOR_HAND));
    }
    else
        SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CComponentListBox::OnMouseLeave(wxMouseEvent& event)
{
    m_Timer.Stop();
    event.Skip();
}

wxString CComponentListBox::GetTooltipText(wxPoint pos) const
{
    const size_t n = GetRowAt(pos);
    if (n == static_cast<size_t>(-1))
        return wxString();
    const ListBoxComponent* row = m_FilteredItems[n];
    wxString text;
    switch (ColumnAt(CalculateItemWidths(n, true), pos.x))
    {
    case ITEM_WIDTH_TEXT:
        text = row->GetSummary();
        if (*row->location)
            text += " (" + row->GetLocation() + ")";
        text += "\n" + FormatDateString(row);
        break;
    case ITEM_WIDTH_ALARM:
    {
        const wxArrayString alarms = row->GetAlarmTexts();
        const std::vector<wxDateTime> times = row->GetAlarmTimes();
        for (size_t i = 0; i < alarms.size(); ++i)
        {
            if (!text.empty())
                text += "\n";
            text += _("Duration:") + " " + alarms[i];
            if (i < times.size() && times[i].IsValid())
                text += "\n" + _("Next alarm:") + " " + DateAndTime(times[i]);
        }
        if (IsDismissed(row))
            text += "\n" + _("Dismissed:") + " " + DateAndTime(row->dtDismiss);
        if (IsSnoozed(row))
            text += "\n" + _("Snoozed until:") + " " + DateAndTime(row->dtSnooze);
        break;
    }
    case ITEM_WIDTH_URL:
        text = row->GetUrl();
        break;
    case ITEM_WIDTH_ATTACHMENT:
        text = wxString::FromUTF8(row->attachment);
        break;
    case ITEM_WIDTH_STATUS:
        text = GetStatusText(row, false);
        break;
    case ITEM_WIDTH_PRIORITY:
        text = GetPriorityText(row, false);
        break;
    default:
        break;
    }
    return text;
}

void CComponentListBox::OnTimer(wxTimerEvent&)
{
    if (m_TooltipPtr)
        return;
    const wxString text = GetTooltipText(m_OldPos);
    if (text.empty())
        UnsetToolTip();
    else
        SetToolTip(text);
}

void CComponentListBox::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == c_ResetSnooze || id == c_ResetDismiss || id == c_DismissNext || id == c_ResetCompleted)
    {
        // The rows may have been built again while the menu was open.
        if (m_SelectedItem < m_FilteredItems.size())
            QueueCommand(id == c_ResetCompleted ? 2018 : 2017, m_FilteredItems[m_SelectedItem]->GetGuid(), id);
        return;
    }
    QueueCommand(2014, FilterText(id));
}

void CComponentListBox::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case 'A':
        if (event.GetModifiers() == wxMOD_CONTROL && HasMultipleSelection())
        {
            SelectAll();
            SendSelectedEvent();
        }
        break;
    case WXK_RETURN:
        QueueCommand(104);
        break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        QueueCommand(103);
        break;
    default:
        break;
    }
    event.Skip();
}

void CComponentListBox::QueueCommand(int id, const wxString& text, int number)
{
    // Queued on the list, the command travels up to the manager window.
    auto* command = new wxCommandEvent(wxEVT_CUSTOM_EVENT, id);
    command->SetEventObject(this);
    command->SetString(text);
    command->SetInt(number);
    wxQueueEvent(this, command);
}
