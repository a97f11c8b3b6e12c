#pragma once
// CTrayIcon: the icon in the desktop's status area. It shows a frame of a skin bitmap chosen by
// today's day of the month or week number, with a sync overlay (animated while a calendar
// synchronises) or an offline overlay in its lower-left corner; its tooltip is a date text and
// one line per synchronising or offline calendar. Clicks run the actions of the skin's window
// "TrayIcon"; the right button opens the main menu. GUI thread only.
//
// TrayIconImage.cpp holds what the skins reach (Initialize, the element, the overlays and the
// composed image), TrayIcon.cpp the tray itself, its texts, its status and its events.

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/icon.h>
#include <wx/string.h>
#include <wx/taskbar.h>
#include <wx/timer.h>

#include "Application/Settings/Config.h"

class CSkin;

class CTrayIcon : public wxTaskBarIcon
{
public:
    // The icon's sync animation timer.
    static constexpr int c_SyncTimerId = 307;
    // Bits of a calendar's status: 0 in step, 1 offline, 2 synchronising.
    static constexpr int c_StatusOffline = 1;
    static constexpr int c_StatusSync = 2;
    // A skin's strip holds a page per day of the month; week numbers go on to 53.
    static constexpr int c_DaysInStrip = 31;

    explicit CTrayIcon(bool useDockIcon);
    ~CTrayIcon() override;

    // Records the sync state of a calendar and shows the icon again with its overlays.
    void SetStatus(int status, const wxString& calendar);
    // Shows the icon with today's frame (bForceRemove has no effect: the icon is replaced in place).
    void UpdateIcon(bool bForceRemove);
    // Shows or hides the icon with the frame.
    void UpdateIcon(int frame, bool bForceRemove);
    bool RemoveIcon() override;
    // The icon's place on the screen, (-1, -1) when unknown. The desktop's status area never
    // tells an application where it put the icon here, so there is no place to report.
    wxPoint GetIconPos() const { return wxPoint(-1, -1); }

    // Remembers the skin whose elements the icon draws (lent; the skin outlives its use here,
    // since every load of the skins initialises the icon again) and loads the overlays again.
    // The element stays as it was.
    void Initialize(CSkin* skin);
    // The id of the bitmap element of the current tray skin that the icon draws. It is kept
    // from one skin load to the next until it is set again.
    void SetElement(const wxString& element) { m_Element = element; }
    const wxString& GetElement() const { return m_Element; }
    CSkin* GetSkin() const { return m_Skin; }

    // The tooltip text and the composed image of the icon as it is now.
    wxString GetIconText() const;
    wxBitmap CreateTrayImage() const;

    // ---- State, for the control window and tests ---------------------------------------------
    int GetFrame() const { return m_Frame; }
    bool IsSyncing() const { return m_bSync; }
    bool IsOffline() const { return m_bOffline; }
    bool IsSyncTimerRunning() const { return m_SyncTimer.IsRunning(); }
    // Whether the icon is in the tray now.
    bool IsShown() const { return IsIconInstalled(); }
    void SetOverlays(const wxBitmap& sync, const wxBitmap& offline)
    {
        m_SyncImage = sync;
        m_OfflineImage = offline;
    }

    // ---- The pieces, without the settings or the clock -----------------------------------------
    // The frame of the date: with content 1 the ISO week number of the most recent first day of
    // the week (firstWeekday 0 Sunday to 6 Saturday) after weekDelta weeks are added; otherwise
    // the day of the month.
    static int FrameOfDate(const wxDateTime& date, int content, int firstWeekday, int weekDelta);
    // The tooltip: the format (the product word exactly: the word and the version; else a date
    // format applied to now), then a line per calendar that synchronises or is offline.
    static wxString IconText(const wxString& format, const wxDateTime& now, const CIndexMap& statuses);
    // The frame composed on a transparent picture of its size with the sync band (one of the
    // four stacked in syncImage) or, without sync, the offline image in the lower-left corner.
    // Invalid for an invalid frame; an invalid overlay is left out.
    // A number drawn in light bold digits with a dark rim, centred on a transparent picture of
    // the size: the page of a week number the skin's strip lacks. Invalid for an empty size.
    static wxBitmap NumberPicture(int number, const wxSize& size);
    static wxBitmap ComposeImage(const wxBitmap& frame, bool sync, const wxBitmap& syncImage, int syncFrame,
                                 bool offline, const wxBitmap& offlineImage);

private:
    void RunAction(const wxString& variable, const wxString& olderVariable = wxString());
    wxString ReadAction(const wxString& variable) const;
    wxMenu* CreatePopupMenu() override;

    void OnMouseMove(wxTaskBarIconEvent& event);
    void OnLeftDown(wxTaskBarIconEvent& event);
    void OnRightDown(wxTaskBarIconEvent& event);
    void OnLeftDblClick(wxTaskBarIconEvent& event);
    void OnRightDblClick(wxTaskBarIconEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    CSkin* m_Skin = nullptr;   // not owned
    wxString m_Element;
    wxIcon m_CurrentIcon;
    int m_Frame = 0;
    CIndexMap m_StatusMap;
    bool m_bOffline = false;
    bool m_bSync = false;
    wxBitmap m_OfflineImage;
    wxBitmap m_SyncImage;      // four frames stacked vertically
    wxTimer m_SyncTimer;
    int m_SyncFrame = 0;
    wxMilliClock_t m_StartupTime = 0;
    bool m_UseDockIcon = false;
    bool m_NoTrayLogged = false;

    wxDECLARE_EVENT_TABLE();
};
