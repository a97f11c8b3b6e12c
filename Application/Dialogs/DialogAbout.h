#pragma once
// CDialogAbout: the about box, a modeless top-level window named "About" without a parent. It
// shows one HTML page (the version, the developer, the links and the credits, then the licence
// texts of the libraries the program links, read from the system's package documentation and
// written into the page as plain text) with a button that checks for a newer version on demand
// and OK. Nothing on the page is fetched from the network and its links open only on the web
// (CHtmlWindow). GUI thread only; the version text is downloaded on a thread of its own whose
// result (event 2008) is judged by the control window's update check.
#include <wx/dialog.h>

class CDownloadResult;

class CDialogAbout : public wxDialog
{
public:
    CDialogAbout();
    ~CDialogAbout() override;

    // The about box: raised when it is open, otherwise created; in both cases shown and focused.
    static CDialogAbout* Open();

    // The page (dark or light), with the licence texts read from the folders under strDocRoot.
    static wxString BuildPage(bool bDark, const wxString& strDocRoot);
    // The licence part: for every library the program links its name and the copyright file
    // of its package under strDocRoot, escaped; a package whose file is missing or unreadable
    // is named with where its licence text should be.
    static wxString LicenceTexts(const wxString& strDocRoot);

    static const char* const c_DocRoot;   // the system's package documentation

    bool IsChecking() const { return m_VersionCheckThread != nullptr; }

private:
    void OnUpdate(wxCommandEvent& event);
    void OnVersionDownloaded(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void Finish();

    CDownloadResult* m_VersionCheckThread = nullptr;

    wxDECLARE_EVENT_TABLE();
};
