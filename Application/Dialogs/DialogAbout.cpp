/*
 * Builds the about box's HTML page as one string and swaps it in for a placeholder of the loaded
 * layout. The update check's state is a single pointer: while it is set a check runs, a further
 * press is ignored, and only a result carrying that same pointer is accepted. OnUpdate sets it;
 * the result handler, Finish and the destructor call End on the check and clear it, so no check
 * gets End twice.
 */
#include "Application/Dialogs/DialogAbout.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/DownloadResult.h"
#include "Application/Core/Log.h"
#include "Application/Core/UpdateCheck.h"
#include "Application/Dialogs/HtmlWindow.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Model/Util.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

const char* const CDialogAbout::c_DocRoot = "/usr/share/doc";

namespace
{
// The layout must give its controls these numbers: FindWindow and the event table reach them by
// number alone.
constexpr int ID_PAGE = 1000;
constexpr int ID_UPDATE = 1001;
constexpr int ID_OK = 5100;

// The libraries the program links and the Debian package that carries each one's copyright file.
struct Library
{
    const char* name;
    // Also the folder's name under the documentation root, so a package carried under another name
    // shows as not installed.
    const char* package;
};
const Library c_Libraries[] = {
    {"wxWidgets", "libwxgtk3.2-1"}, {"libical", "libical3"},       {"libcurl", "libcurl4"},
    {"Lua", "liblua5.4-0"},         {"CivetWeb", "libcivetweb1"},  {"OSSP uuid", "libossp-uuid16"},
    {"zlib", "zlib1g"},             {"libpng", "libpng16-16"},     {"OpenSSL", "libssl3"},
    {"cairo", "libcairo2"},         {"libcanberra", "libcanberra0"},
};

// The credit lines, in this order.
const char* const c_Credits[] = {
    "Toskavelin by The Toskavelin developers",
    "Lua by Lua.org, PUC-Rio",
    "wxPropertyGrid by Jaakko Salli",
    "zlib by Jean-loup Gailly and Mark Adler",
    "libpng by The PNG Reference Library Authors",
    "OpenSSL by The OpenSSL Project Authors",
    "libcurl by Daniel Stenberg and many contributors",
    "libical by The libical developers",
    "civetweb by The CivetWeb developers",
    "uuid by The OSSP Project",
    "JPEG support by The Independent JPEG Group",
};

// A link whose address is also its text.
wxString Link(const wxString& url)
{
    // The address stands both in the attribute and in the text, so the one escaped form serves
    // both and a quote or "&" in it cannot break the tag.
    const wxString escaped = CHtmlWindow::Escape(url);
    return "<a href=\"" + escaped + "\">" + escaped + "</a>";
}
}   // namespace

wxBEGIN_EVENT_TABLE(CDialogAbout, wxDialog)
    EVT_BUTTON(ID_UPDATE, CDialogAbout::OnUpdate)
    EVT_COMMAND(CUSTOM_EVENT_VERSION_DOWNLOADED, wxEVT_CUSTOM_EVENT, CDialogAbout::OnVersionDownloaded)
    EVT_BUTTON(ID_OK, CDialogAbout::OnOK)
    EVT_CLOSE(CDialogAbout::OnClose)
wxEND_EVENT_TABLE()

CDialogAbout::CDialogAbout()
{
    // Without the layout the box stays an empty, closable frame: the early return skips the page
    // and the remembered place. The name passed to Create still lets Open find it.
    if (!CLayoutResources::With("about")->LoadDialog(this, nullptr, "About"))
    {
        CLog::Error("The layout of the about box could not be loaded");
        Create(nullptr, wxID_ANY, _("About"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "About");
        return;
    }
    SetName("About");
    const double scale = CUtil::GetDPIScale();
    if (wxWindow* placeholder = FindWindow(ID_PAGE); placeholder && placeholder->GetContainingSizer())
    {
        // The sizer is fetched before the placeholder goes, because afterwards nothing here leads
        // to it. The page takes over the placeholder's id and, with proportion 1, all the spare
        // height.
        wxSizer* sizer = placeholder->GetContainingSizer();
        sizer->Detach(placeholder);
        placeholder->Destroy();
        auto* page = new CHtmlWindow(this, ID_PAGE, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "HtmlWindow");
        sizer->Insert(0, page, 1, wxEXPAND | wxALL, static_cast<int>(5 * scale));
        page->SetPage(BuildPage(CWindowBase::IsDarkMode(), c_DocRoot));
    }
    else
        CLog::Error("The about box's layout has no place for its page");
    // The default size also without settings to remember a place in (the page has no size of its own).
    SetSize(static_cast<int>(500 * scale), static_cast<int>(500 * scale));
    CUtil::PlaceDialog(this, "Dialog", "About", 0, wxSize(500, 500), false);
    SetTitle(CWindowContext::TitleOf(_("About")));
}

CDialogAbout::~CDialogAbout()
{
    // Covers a box destroyed without passing through Finish; after Finish the pointer is already
    // null and nothing happens here.
    if (m_VersionCheckThread)
        m_VersionCheckThread->End();   // posts nothing from now on
    m_VersionCheckThread = nullptr;
}

CDialogAbout* CDialogAbout::Open()
{
    auto* about = wxDynamicCast(wxWindow::FindWindowByName("About"), CDialogAbout);
    if (!about)
        about = new CDialogAbout();
    about->Show();
    about->Raise();
    about->SetFocus();
    return about;
}

wxString CDialogAbout::BuildPage(bool bDark, const wxString& strDocRoot)
{
    // The dark page has to set text and link colours along with its background; the light one sets
    // the background and leaves both at the HTML window's defaults.
    wxString page = bDark ? "<html><body bgcolor=\"#222222\" text=\"#FFFFFF\" link=\"#8888FF\"><center>"
                          : "<html><body bgcolor=\"#FFFFFF\"><center>";
    page += "<table cellpadding=\"20\" cellspacing=\"0\"><tr><td>";
    page += "<b><font size=\"+3\">Toskavelin</font></b><br>";
    page += _("Version") + wxString::Format(" %i.%i", CUpdateCheck::c_Major, CUpdateCheck::c_Minor);
    // A zero revision is left out: 2, 5 and 0 read "2.5", while 2, 5 and 3 read "2.5.3".
    if (CUpdateCheck::c_Revision != 0)
        page += wxString::Format(".%i", CUpdateCheck::c_Revision);
    page += wxString::Format(" <font size=-1>(b%i)</font>", CUpdateCheck::c_Build);
    page += CUtil::Is64Bit() ? " 64 bit" : " 32 bit";
    // __DATE__ is the day this source file was compiled, so rebuilding other sources alone does
    // not move it.
    page += "<br><font size=-1>" + _("Built on") + wxString::Format(" %s", __DATE__) + "</font>";
    page += "</td></tr></table>";
    page += "<b>" + _("Developed by") + "</b><br>The Toskavelin developers<p>";
    page += "<b>" + _("Links") + "</b><br>";
    page += _("Home") + ": " + Link("https://toskavelin.org/") + "<br>";
    page += _("FAQ") + ": " + Link("https://toskavelin.org/faq") + "<br>";
    page += _("Forum") + ": " + Link("https://toskavelin.org/forum") + "<br><p>";
    page += "<b>" + _("Copyrights") + "</b><br>";
    for (const char* credit : c_Credits)
        page += wxString(credit) + "<br>";
    page += "<p>";
    page += "Built with <a href=\"https://www.wxwidgets.org/\">wxWidgets</a>";
    page += "</center>";
    // Added after the centred block is closed, so that the licence texts stay aligned to the left.
    page += LicenceTexts(strDocRoot);
    page += "</body></html>";
    return page;
}

wxString CDialogAbout::LicenceTexts(const wxString& strDocRoot)
{
    wxString page;
    for (const Library& library : c_Libraries)
    {
        const wxString path = strDocRoot + "/" + library.package + "/copyright";
        page += "<hr><b>" + CHtmlWindow::Escape(library.name) + "</b><br>";
        wxString text;
        wxFFile file;
        {
            wxLogNull quiet;   // a missing file is said on the page
            // The result of reading is ignored on purpose: a failed open, a failed read and an
            // empty file all leave the text empty, which the test below handles alike. The braces
            // limit the silenced logging to this reading.
            if (file.Open(path, "rb"))
                (void)file.ReadAll(&text, wxConvAuto());
        }
        if (text.empty())
        {
            CLog::DebugArgs("The licence text %s is not installed", path);
            page += "<i>" + CHtmlWindow::Escape(wxString::Format(_("The licence text is in %s, which is not installed."), path)) +
                    "</i>";
            continue;
        }
        // The pre element keeps the file's own line breaks, and escaping keeps a "<" in the text
        // from starting a tag.
        page += "<pre>" + CHtmlWindow::Escape(text) + "</pre>";
    }
    return page;
}

void CDialogAbout::OnUpdate(wxCommandEvent&)
{
    wxWindow* button = FindWindow(ID_UPDATE);
    if (m_VersionCheckThread)
        return;
    m_VersionCheckThread = CControlWindow::StartUpdateCheckThread(this, true);
    if (!m_VersionCheckThread)
    {
        // No check could start (no https server): said at once, and the button stays usable.
        CAppContext::Get().ShowInformation(this, _("Update check"),
                                           CUpdateCheck::ResultText(UPDATE_RESULT_FAILED, wxString()));
        return;
    }
    if (button)
    {
        button->SetLabel(_("Please wait..."));
        button->Disable();
    }
}

void CDialogAbout::OnVersionDownloaded(wxCommandEvent& event)
{
    // The pointer is only compared until it proves to be the current check, so a late event of a
    // check already ended is dropped without touching its object.
    auto* result = static_cast<CDownloadResult*>(event.GetClientData());
    if (!m_VersionCheckThread || result != m_VersionCheckThread)
        return;
    // Cleared before the versions are compared, so IsChecking is already false by then and a
    // Finish in the meantime would not call End as well. End itself waits until the text has been
    // read from the result.
    m_VersionCheckThread = nullptr;
    (void)CControlWindow::CompareToskavelinVersion(event.GetInt(), result->GetResult(), this, true);
    result->End();
    if (wxWindow* button = FindWindow(ID_UPDATE))
    {
        button->SetLabel(_("Check for update"));
        button->Enable();
    }
}

void CDialogAbout::Finish()
{
    // The position is saved while the window still exists. Destroy deletes a top-level window only
    // at idle time, so the handler that called this can still return normally.
    CUtil::SaveWindowPosition("Dialog", "About", this);
    if (m_VersionCheckThread)
        m_VersionCheckThread->End();
    m_VersionCheckThread = nullptr;
    Destroy();
}

void CDialogAbout::OnOK(wxCommandEvent&)
{
    Finish();
}

void CDialogAbout::OnClose(wxCloseEvent&)
{
    Finish();
}
