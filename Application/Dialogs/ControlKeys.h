#pragma once

#include <wx/event.h>
#include <wx/window.h>

// The keys of the controls we draw ourselves, as a native button takes them: Space and Enter
// press the control, Tab and Shift+Tab move the focus on. Returns false for any other key, which
// the caller skips to its parent.
template <typename Press>
bool HandleControlKey(wxWindow* pControl, const wxKeyEvent& event, Press press)
{
    switch (event.GetKeyCode())
    {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: press(); return true;
    case WXK_TAB:
        pControl->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return true;
    default: return false;
    }
}
