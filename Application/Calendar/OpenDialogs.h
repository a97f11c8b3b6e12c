#pragma once
// COpenDialogs: tells whether any dialog or frame of the program (a wx top-level window: the
// editors, the options, the manager, message boxes) is on the screen, and calls back when that
// changes. It watches the show events of all top-level windows as a filter of every event the
// program handles, from its construction to its destruction.
//
// GUI thread only.

#include <functional>

#include <wx/event.h>
#include <wx/eventfilter.h>

class wxWindow;

class COpenDialogs : public wxEventFilter
{
public:
    // changed(bAnyOpen, pShown): pShown is the window whose showing opened the first one, else
    // null.
    explicit COpenDialogs(std::function<void(bool bAnyOpen, wxWindow* pShown)> changed);
    ~COpenDialogs() override;
    COpenDialogs(const COpenDialogs&) = delete;
    COpenDialogs& operator=(const COpenDialogs&) = delete;

    bool AnyOpen() const { return m_AnyOpen; }
    int FilterEvent(wxEvent& event) override;

    // Whether a top-level window other than pLeaving is shown and not being deleted.
    static bool AnyShown(const wxWindow* pLeaving);

private:
    std::function<void(bool, wxWindow*)> m_Changed;
    bool m_AnyOpen = false;
};
