/*
 * Decides which context the calendar items talk to and supplies the behaviour a derived context
 * inherits where it overrides nothing. Two static pointers, one for tests and one for the
 * application, are tried in that order before a built-in fallback. The tooltip methods do real
 * work even here, by passing the request to the tooltip control that CWindowContext knows. The
 * others log the call, return a neutral value or do nothing.
 */
#include "Application/Calendar/CalendarContext.h"

#include "Application/Core/Log.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Windows/WindowContext.h"

// Neither pointer owns its context. Whoever registers one has to replace it, or set null, before
// the object is destroyed.
std::atomic<CCalendarContext*> CCalendarContext::c_Installed{nullptr};
std::atomic<CCalendarContext*> CCalendarContext::c_Application{nullptr};

CCalendarContext::CCalendarContext() = default;
CCalendarContext::~CCalendarContext() = default;

CCalendarContext& CCalendarContext::Get()
{
    // Built at the first call and kept, so Get has a valid reference to return even before a
    // context is registered.
    static CCalendarContext none;
    if (CCalendarContext* installed = c_Installed.load())
        return *installed;
    if (CCalendarContext* application = c_Application.load())
        return *application;
    return none;
}

void CCalendarContext::Install(CCalendarContext* context)
{
    c_Installed.store(context);
}

void CCalendarContext::SetApplication(CCalendarContext* context)
{
    c_Application.store(context);
}

CCalendarManager* CCalendarContext::GetCalendarManager()
{
    // CItemCalendar takes null as "no store": its change count is then 0 and it plans no gathering
    // ahead.
    return nullptr;
}

void CCalendarContext::SetDisplayMonth(const wxDateTime&)
{
    CLog::Debug("CCalendarContext::SetDisplayMonth(): the application object is not built yet");
}

void CCalendarContext::SetMenuComponentIds(const wxArrayString&)
{
    CLog::Debug("CCalendarContext::SetMenuComponentIds(): the control window's menus are not built yet");
}

void CCalendarContext::SetMenuComponentTriggerWindow(const wxString&)
{
    CLog::Debug("CCalendarContext::SetMenuComponentTriggerWindow(): the control window's menus are not built yet");
}

void CCalendarContext::SetMenuDate(const wxDateTime&)
{
    CLog::Debug("CCalendarContext::SetMenuDate(): the control window's menus are not built yet");
}

void CCalendarContext::SetMenuTodoVariant(eTodoListSorting, const wxDateTime&)
{
    CLog::Debug("CCalendarContext::SetMenuTodoVariant(): the control window's menus are not built yet");
}

void CCalendarContext::SetMenuTodoGroup(eTodoListSorting sorting, const wxVariant& group)
{
    // A date travels as the date; the other group values reach only a context that knows them.
    const bool isDate = !group.IsNull() && group.GetType() == "datetime";
    // A null group is a normal case and passes silently; a group such as a category name is
    // logged, since only its absence can be handed on.
    if (!group.IsNull() && !isDate)
        CLog::DebugArgs("CCalendarContext::SetMenuTodoGroup(): the group value \"%s\" is not handed on",
                        group.MakeString());
    // The call is virtual, so a context that overrides only SetMenuTodoVariant still receives the
    // dates given here. Without a date it gets a default-constructed wxDateTime, which is invalid
    // and must be tested with IsValid before use.
    SetMenuTodoVariant(sorting, isDate ? group.GetDateTime() : wxDateTime());
}

bool CCalendarContext::AreSubtasksCollapsed(const wxString&)
{
    return false;
}

void CCalendarContext::OpenEventDialog(const wxString&, const wxDateTime&, bool, const wxString&)
{
    CLog::Debug("CCalendarContext::OpenEventDialog(): the event editor is not built yet");
}

void CCalendarContext::OpenTodoDialog(const wxString&, eTodoListSorting, const wxString&, const wxString&,
                                      const wxString&)
{
    CLog::Debug("CCalendarContext::OpenTodoDialog(): the task editor is not built yet");
}

bool CCalendarContext::HasTooltipWindow()
{
    return CWindowContext::Get().GetTooltip() != nullptr;
}

TooltipClient* CCalendarContext::CreateTooltip(const CComponentArray& components, CWindowContainer* pWindow,
                                               const wxRect& rect, const wxDateTime& date)
{
    CTooltipControl* tooltip = CWindowContext::Get().GetTooltip();
    // Null is a regular answer that callers have to expect.
    if (!tooltip)
        return nullptr;
    // The control works on a copy of the list, so that it cannot alter the caller's const one.
    CComponentArray copy = components;
    return tooltip->CreateTooltip(copy, pWindow, rect, date);
}

// Suppressions are counted, so each call needs one matching EnableTooltip. CItemCalendar's
// destructor makes up for a drag that did not get to its end.
void CCalendarContext::DisableTooltip()
{
    if (CTooltipControl* tooltip = CWindowContext::Get().GetTooltip())
        tooltip->DisableTooltip();
}

void CCalendarContext::EnableTooltip()
{
    if (CTooltipControl* tooltip = CWindowContext::Get().GetTooltip())
        tooltip->EnableTooltip(false);
}

void CCalendarContext::SetEditorsCalendarItem(CItem*)
{
    CLog::Debug("CCalendarContext::SetEditorsCalendarItem(): the event and task editors are not built yet");
}

// Nothing was remembered by the base setter, so there is nothing to forget. It stays silent
// because the destructor of each calendar calls it.
void CCalendarContext::ForgetEditorsCalendarItem(CItem*)
{
}
