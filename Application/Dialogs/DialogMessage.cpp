/*
 * Shows message boxes, modal and modeless, and supplies an answer when no box can or need be
 * shown. The static functions first ask NoBoxAnswer, which tries a remembered answer, then the
 * test hook, then the check for a display; only when it gives wxID_NONE do they build a box, add
 * buttons and messages, and run ShowModal. Keys, buttons and the close box end in Finish, apart
 * from OK and Cancel clicks, which the toolkit handles. ShowAsync instead keeps one modeless box
 * and adds rows to it while it is visible. The instance counters give windows the names by which
 * DestroyWindows finds them again. Ticked answers are kept in the settings under one group.
 */
#include "Application/Dialogs/DialogMessage.h"

#include <algorithm>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowContext.h"

// While set, it answers in place of a box, but a remembered answer still goes first. If it returns
// wxID_NONE, the callers go on to a real box.
std::function<int(const wxString& title, const wxString& message)> CDialogMessage::c_TestAnswer;
int CDialogMessage::c_Instances = 0;
// The highest number of boxes alive at once since the last DestroyWindows, and so the upper end of
// the window names that it has to look for.
int CDialogMessage::c_MaxInstance = 0;
// When false, ending a box does not save its position; the placing in ShowModal does not look at
// it.
bool CDialogMessage::c_RememberPositions = true;

wxBEGIN_EVENT_TABLE(CDialogMessage, wxDialog)
    EVT_CHAR_HOOK(CDialogMessage::OnCharHook)
    EVT_CLOSE(CDialogMessage::OnClose)
wxEND_EVENT_TABLE()

namespace
{
// The leading slash makes the path absolute, so the current path of the settings object does not
// matter; the trailing one lets an entry name be appended directly.
const char* const c_DontAskGroup = "/DontAskAgain/";
const int c_MaxHeight = 600;   // a box this high takes no further message

// The key as a settings entry name: no group separators in it.
wxString EntryOf(const wxString& key)
{
    // A key "list/delete" gives "/DontAskAgain/list_delete". A separator left in would open a
    // subgroup. Keys have to differ in more than separators: "a/b" and "a_b" share one entry.
    wxString entry = key;
    entry.Replace("/", "_");
    entry.Replace("\\", "_");
    return c_DontAskGroup + entry;
}

// The text without spaces and line feeds, in lower case: what makes two messages the same.
wxString Squeezed(const wxString& text)
{
    // Needed because a row holds its text as WrapText returned it, with line breaks that the
    // incoming message lacks. "Disk full\nRetry" and "disk full retry" both become
    // "diskfullretry". Tabs are kept and still make a difference.
    wxString result;
    for (wxUniChar c : text)
        if (c != ' ' && c != '\n' && c != '\r')
            result += c;
    return result.Lower();
}

// Writes the settings out at once, so that an answer does not wait for a later flush. Get(false)
// returns the existing settings object or null and creates none, so without settings nothing
// happens.
void SaveRememberedAnswers()
{
    if (CConfig* config = CAppContext::Get().GetConfig())
        (void)config->Flush();
    else if (wxConfigBase* file = wxConfigBase::Get(false))
        (void)file->Flush();
}

// The weak reference turns null by itself when the window is destroyed, so ShowAsync can test it
// at any time.
wxWeakRef<CDialogMessage> c_AsyncBox;   // the control window's modeless box
}   // namespace

CDialogMessage::CDialogMessage(wxWindow* pParent, wxWindowID id, const wxString& strTitle, const wxPoint& pos,
                               const wxSize& size, long style)
    // Without a parent the box belongs to no other window (the toolkit would make it the hidden
    // control window's, and the window manager would place it there).
    : wxDialog(pParent, id, strTitle, pos, size, style | wxSTAY_ON_TOP | (pParent ? 0 : wxDIALOG_NO_PARENT),
               wxString::Format("MessageDialog%i", c_Instances))
{
    // The name above was formed with the count before this step: with two boxes alive, the third
    // is "MessageDialog2" and the maximum becomes 3. DestroyWindows relies on names running from 0
    // to the maximum less one.
    ++c_Instances;
    if (c_MaxInstance < c_Instances)
        c_MaxInstance = c_Instances;

    // The main sizer holds the message panel at index 0 and the button row at index 1;
    // SetDontAskAgain inserts its check box by these positions. The buttons are children of the
    // dialog, the message rows children of the panel.
    auto* main = new wxBoxSizer(wxVERTICAL);
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_ContentSizer = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(m_ContentSizer);
    main->Add(m_Panel, 1, wxEXPAND | wxALL, 5);
    m_ButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    main->Add(m_ButtonSizer, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(main);
    SetEscapeId(m_DefaultAnswer);
}

CDialogMessage::~CDialogMessage()
{
    --c_Instances;
}

// The order of calls matters: the first button added takes the focus and becomes the one Enter
// presses, and m_Buttons keeps that order for ShowModal and for the letter keys.
void CDialogMessage::AddButton(int id, const wxString& strLabel, bool bEnabled)
{
    auto* button = new wxButton(this, id, strLabel);
    button->Enable(bEnabled);
    button->Bind(wxEVT_BUTTON, &CDialogMessage::OnButton, this);
    m_ButtonSizer->Add(button, 0, wxALL, 5);
    if (m_Buttons.empty())
    {
        button->SetFocus();
        button->SetDefault();
    }
    m_Buttons.push_back(button);
    Layout();
    Fit();
}

// Adds a row of icon, bold title and wrapped text, then refits the window. A message whose text is
// already there adds no row and leaves the icon and the caption as they were.
void CDialogMessage::AddMessage(int kind, const wxString& strTitle, const wxString& strMessage)
{
    // Measured before the row is added, so one long message may still carry the box beyond the
    // limit; the next one is then dropped whole, without becoming the last title and message.
    if (GetSize().y > c_MaxHeight)
        return;
    // ShowModal passes these to NoBoxAnswer, for the test hook and for the log.
    m_LastTitle = strTitle;
    m_LastMessage = strMessage;

    // A repeated message renews the title of its row.
    const wxString squeezed = Squeezed(strMessage);
    bool repeated = false;
    for (wxSizerItem* row : m_ContentSizer->GetChildren())
    {
        // Relies on the row built at the end of this method: item 1 of a row is the column, whose
        // items 0 and 1 are the title and the message. Change both places together.
        wxSizer* rowSizer = row->GetSizer();
        wxSizerItem* columnItem = rowSizer ? rowSizer->GetItem(1) : nullptr;
        wxSizer* column = columnItem ? columnItem->GetSizer() : nullptr;
        if (!column || column->GetItemCount() < 2)
            continue;
        auto* title = dynamic_cast<wxStaticText*>(column->GetItem(size_t(0))->GetWindow());
        auto* message = dynamic_cast<wxStaticText*>(column->GetItem(1)->GetWindow());
        if (title && message && Squeezed(message->GetLabel()) == squeezed)
        {
            title->SetLabel(strTitle);
            repeated = true;
        }
    }
    if (repeated)
        return;

    wxString icon, word;
    switch (kind)
    {
    case MESSAGE_KIND_WARNING: icon = "icon-warning.png"; word = _("Warning"); break;
    case MESSAGE_KIND_ERROR: icon = "icon-error.png"; word = _("Error"); break;
    case MESSAGE_KIND_QUESTION: icon = "icon-question.png"; word = _("Question"); break;
    case MESSAGE_KIND_INFORMATION: icon = "icon-information.png"; word = _("Information"); break;
    default: break;
    }
    // Each new row sets the caption anew, so a caller with a caption of its own has to set it
    // after AddMessage, as Show does.
    SetTitle(CWindowContext::TitleOf(word));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap bitmap;
    if (!icon.empty())
        bitmap = CImageTools::LoadBitmapFromResources(icon, true, false);
    row->Add(new wxStaticBitmap(m_Panel, wxID_ANY, bitmap), 0, wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(m_Panel, wxID_ANY, strTitle);
    wxFont bold = title->GetFont();
    bold.SetNumericWeight(700);
    title->SetFont(bold);
    column->Add(title, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(new wxStaticText(m_Panel, wxID_ANY, CUtil::WrapText(strMessage, 100)), 0,
                wxLEFT | wxRIGHT | wxBOTTOM, 5);
    row->Add(column, 1, wxEXPAND);
    m_ContentSizer->Add(row, 0, wxEXPAND);

    m_Panel->Layout();
    // The panel first takes the size of its rows; only then can the dialog be fitted around the
    // panel.
    m_ContentSizer->Fit(m_Panel);
    Layout();
    Fit();
}

// The key is taken over even when the check box exists already, since ShowModal reads it both
// before and after showing. An empty key creates no check box.
void CDialogMessage::SetDontAskAgain(const wxString& strKey)
{
    m_DontAskKey = strKey;
    if (m_DontAsk || strKey.empty())
        return;
    // Under the messages, before the buttons; Tab reaches it after the buttons, Space ticks it.
    m_DontAsk = new wxCheckBox(this, wxID_ANY, _("Don't ask again"));
    GetSizer()->Insert(1, m_DontAsk, 0, wxLEFT | wxRIGHT, 15);
    Layout();
    Fit();
}

// Escape, the close box and NoBoxAnswer in ShowModal use this id. The toolkit's escape id is kept
// equal to it, as the constructor does.
void CDialogMessage::SetDefaultAnswer(int id)
{
    m_DefaultAnswer = id;
    SetEscapeId(id);
}

bool CDialogMessage::HasButton(int id) const
{
    for (const wxWindow* button : m_Buttons)
        if (button->GetId() == id)
            return true;
    return false;
}

// Returns wxID_NONE when a box can be shown; otherwise logs the message, so that it is not lost,
// and returns the default. As wxID_NONE means "no answer", it cannot serve as the id of a button.
int CDialogMessage::AnswerUnshown(const wxString& strTitle, const wxString& strMessage, int defaultAnswer)
{
    wxString reason;
    // The tests run from left to right: the application object must exist before it is asked
    // whether it has a GUI.
    if (!wxTheApp || !wxTheApp->IsGUI() || !gdk_display_get_default())
        reason = "there is no display";
    else if (CAppContext::IsQuitting())
        reason = "the program is quitting";
    else
        return wxID_NONE;
    CLog::WarningArgs("A message box cannot be shown (%s): \"%s\" %s; it answers %i", reason, strTitle, strMessage,
                      defaultAnswer);
    return defaultAnswer;
}

// The order decides: a remembered answer beats the test hook, and both beat the check for a
// display, so either also works without one.
int CDialogMessage::NoBoxAnswer(const wxString& strTitle, const wxString& strMessage, const wxString& strKey,
                                int defaultAnswer)
{
    const int remembered = GetRememberedAnswer(strKey);
    if (remembered != wxID_NONE)
    {
        CLog::DebugArgs("The box \"%s\" is not asked again: it answers %i", strTitle, remembered);
        return remembered;
    }
    if (c_TestAnswer)
        return c_TestAnswer(strTitle, strMessage);
    return AnswerUnshown(strTitle, strMessage, defaultAnswer);
}

// Reads the caption as it stands, so the title has to be set before. A caption 300 pixels wide at
// a scale of 1.5 asks for 300 + 150 = 450.
int CDialogMessage::CaptionWidth() const
{
    // The caption in bold, as title bars show it, and room for the title bar's icon and its
    // three buttons.
    wxClientDC dc(const_cast<CDialogMessage*>(this));
    dc.SetFont(GetFont().Bold());
    return dc.GetTextExtent(GetTitle()).x + static_cast<int>(100 * CUtil::GetDPIScale());
}

// Asks NoBoxAnswer although the static functions did so before building the box, because a box put
// together without them arrives here unchecked.
int CDialogMessage::ShowModal()
{
    const int early = NoBoxAnswer(m_LastTitle, m_LastMessage, m_DontAskKey, m_DefaultAnswer);
    if (early != wxID_NONE)
        return early;

    // The box grows a little beyond its contents, and that is its smallest size; it is never
    // so narrow that the window manager has to shorten its caption.
    wxSize size = GetSize() + wxSize(10, 30);
    size.x = std::max(size.x, CaptionWidth());
    SetSize(size);
    SetMinSize(size);
    // Placement: on its parent, where the control window's boxes were left, or on the screen.
    wxWindow* parent = GetParent();
    // The test for null comes first so that a box without a parent does not match a control window
    // that is null.
    if (parent && parent == static_cast<wxWindow*>(CWindowContext::Get().GetControlWindow()))
        CUtil::PlaceDialog(this, "Dialog", "MessageBox", 0, wxSize(0, 0), true);
    else if (parent && parent->IsShown())
        CentreOnParent();
    else
    {
        // Asked of GTK itself: the window manager places a new window without a parent by its
        // own rule unless the window says it wants the centre.
        CentreOnScreen();
        gtk_window_set_position(GTK_WINDOW(GetHandle()), GTK_WIN_POS_CENTER_ALWAYS);
    }
    if (!m_Buttons.empty())
        m_Buttons.front()->SetFocus();
    // Cleared for each showing, so that a button pressed in an earlier one does not count for this
    // one.
    m_EndedByButton = false;
    const int answer = wxDialog::ShowModal();
    // An answer is kept only when a button gave it and the box has that button. Escape, the close
    // box and DestroyWindows leave m_EndedByButton false, so a ticked check box is then ignored
    // and the question is asked again.
    if (m_DontAsk && m_DontAsk->IsChecked() && m_EndedByButton && HasButton(answer))
    {
        if (wxConfigBase* file = wxConfigBase::Get(false))
        {
            (void)file->Write(EntryOf(m_DontAskKey), static_cast<long>(answer));
            SaveRememberedAnswers();
            CLog::DebugArgs("The answer %i to \"%s\" is remembered", answer, m_DontAskKey);
        }
        else
            CLog::Warning("There are no settings to remember the answer in");
    }
    return answer;
}

// Ends a box in either mode. m_EndedByButton is set first because ShowModal reads it once the
// modal loop has ended.
void CDialogMessage::Finish(int id, bool byButton)
{
    m_EndedByButton = byButton;
    if (IsModal())
        EndModal(id);
    else
    {
        // A modeless box is only hidden here; ShowAsync destroys the hidden window when it next
        // needs a box.
        SetReturnCode(id);
        Hide();
    }
}

void CDialogMessage::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == wxID_OK || id == wxID_CANCEL)
    {
        // OK and Cancel close through the toolkit's own dialog handling, without the position.
        m_EndedByButton = true;
        event.Skip();
        return;
    }
    // Stored under the same names that ShowModal gives to PlaceDialog, and before Finish, while
    // the window is still on screen.
    if (c_RememberPositions)
        CUtil::SaveWindowPosition("Dialog", "MessageBox", this);
    Finish(id, true);
}

// The hook sees a key before the focused control does. Escape gives the default answer; a plain or
// shifted letter presses the enabled button whose label marks it with "&". Other keys are passed
// on, so Tab, Space and Enter keep working.
void CDialogMessage::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE)
    {
        Finish(m_DefaultAnswer, false);
        return;
    }
    if (!event.HasAnyModifiers() || event.GetModifiers() == wxMOD_SHIFT)
    {
        for (wxWindow* button : m_Buttons)
        {
            // Key codes of letters are upper case, hence Upper: "&Yes" becomes "&YES", the "&" is
            // at 0 and the character after it, "Y", is compared with the key. A label without "&",
            // or with it at the very end, matches no key.
            const wxString label = button->GetLabel().Upper();
            const int amp = label.Find('&');
            if (amp == wxNOT_FOUND || size_t(amp) + 1 >= label.length() || !button->IsEnabled())
                continue;
            if (static_cast<int>(label[amp + 1].GetValue()) == key)
            {
                // As the button handler ends a box, whichever button it is.
                if (c_RememberPositions)
                    CUtil::SaveWindowPosition("Dialog", "MessageBox", this);
                Finish(button->GetId(), true);
                return;
            }
        }
    }
    event.Skip();
}

// The event is not skipped, so the toolkit's own close handling does not run; the box ends as it
// does on Escape.
void CDialogMessage::OnClose(wxCloseEvent&)
{
    Finish(m_DefaultAnswer, false);
}

// ---- Static boxes ------------------------------------------------------------------------

CDialogMessage* CDialogMessage::Create(wxWindow* pParent, long style, const wxString& strText)
{
    // The text up to the first line feed is the title and the rest the message: "Disk full\nDelete
    // files" gives "Disk full" and "Delete files". Without a line feed the whole text is the
    // title.
    wxString title = strText, message;
    const int feed = strText.Find('\n');
    if (feed != wxNOT_FOUND)
    {
        title = strText.Left(feed);
        message = strText.Mid(feed + 1);
    }
    // Created on the heap for modeless use, unlike the modal boxes below, which live on the stack.
    // Whoever calls Create has to see to its end, as ShowAsync does with Destroy.
    auto* box = new CDialogMessage(pParent, wxID_ANY, wxString());
    if (style & wxYES)
        box->AddButton(MESSAGE_BUTTON_YES, _("&Yes"));
    if (style & wxNO)
        box->AddButton(MESSAGE_BUTTON_NO, _("&No"));
    if (style & wxOK)
        box->AddButton(MESSAGE_BUTTON_OK, _("&OK"));
    if (style & wxCANCEL)
        box->AddButton(MESSAGE_BUTTON_CANCEL, _("&Cancel"));
    box->AddMessage(static_cast<int>(style & 0xC0F00), title, message);
    return box;
}

void CDialogMessage::Warning(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    // Nothing is returned here, so the answer only tells whether a box is still needed; the
    // default id ends up in the log line.
    if (NoBoxAnswer(strTitle, strMessage, wxString(), MESSAGE_BUTTON_NO) != wxID_NONE)
        return;
    CDialogMessage box(pParent, wxID_ANY, wxString());
    box.AddButton(MESSAGE_BUTTON_OK, _("&OK"));
    box.AddMessage(MESSAGE_KIND_WARNING, strTitle, strMessage);
    (void)box.ShowModal();
}

void CDialogMessage::Error(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    if (NoBoxAnswer(strTitle, strMessage, wxString(), MESSAGE_BUTTON_NO) != wxID_NONE)
        return;
    CDialogMessage box(pParent, wxID_ANY, wxString());
    box.AddButton(MESSAGE_BUTTON_OK, _("&OK"));
    box.AddMessage(MESSAGE_KIND_ERROR, strTitle, strMessage);
    (void)box.ShowModal();
}

void CDialogMessage::Information(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    if (NoBoxAnswer(strTitle, strMessage, wxString(), MESSAGE_BUTTON_NO) != wxID_NONE)
        return;
    CDialogMessage box(pParent, wxID_ANY, wxString());
    box.AddButton(MESSAGE_BUTTON_OK, _("&OK"));
    box.AddMessage(MESSAGE_KIND_INFORMATION, strTitle, strMessage);
    (void)box.ShowModal();
}

int CDialogMessage::Information2(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    // When no box can be shown the answer is MESSAGE_BUTTON_NO, so a caller that needs consent has
    // to compare with the OK id.
    const int early = NoBoxAnswer(strTitle, strMessage, wxString(), MESSAGE_BUTTON_NO);
    if (early != wxID_NONE)
        return early;
    CDialogMessage box(pParent, wxID_ANY, wxString());
    box.AddButton(MESSAGE_BUTTON_OK, _("&OK"));
    box.AddButton(MESSAGE_BUTTON_CANCEL, _("&Cancel"));
    box.AddMessage(MESSAGE_KIND_INFORMATION, strTitle, strMessage);
    return box.ShowModal();
}

int CDialogMessage::Question(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage, bool addToAll,
                             const wxString& strDontAskKey)
{
    // Asked before the box is built, since building a window needs a display. Without one the
    // answer is No.
    const int answer = NoBoxAnswer(strTitle, strMessage, strDontAskKey, MESSAGE_BUTTON_NO);
    if (answer != wxID_NONE)
        return answer;
    CDialogMessage box(pParent, wxID_ANY, wxString());
    // No "&" in these labels: a question is never answered by a stray letter.
    box.AddButton(MESSAGE_BUTTON_YES, _("Yes"));
    if (addToAll)
        box.AddButton(MESSAGE_BUTTON_YES_TO_ALL, _("Yes to All"));
    // Added after the Yes buttons, so Yes holds the focus when the box opens. The "to All" ids are
    // returned as they are; applying them to further questions is left to the caller.
    box.AddButton(MESSAGE_BUTTON_NO, _("No"));
    if (addToAll)
        box.AddButton(MESSAGE_BUTTON_NO_TO_ALL, _("No to All"));
    box.AddMessage(MESSAGE_KIND_QUESTION, strTitle, strMessage);
    box.SetDontAskAgain(strDontAskKey);
    return box.ShowModal();
}

int CDialogMessage::KindOf(eKind kind)
{
    switch (kind)
    {
    case KIND_QUESTION: return MESSAGE_KIND_QUESTION;
    case KIND_WARNING: return MESSAGE_KIND_WARNING;
    case KIND_ERROR: return MESSAGE_KIND_ERROR;
    case KIND_INFORMATION: break;
    }
    return MESSAGE_KIND_INFORMATION;
}

int CDialogMessage::Show(wxWindow* pParent, const wxString& strCaption, const wxString& strTitle,
                         const wxString& strMessage, eKind kind, const std::vector<std::pair<int, wxString>>& buttons,
                         const wxString& strDontAskKey)
{
    // The last button stands for dismissal: with the buttons Yes and No, in that order, Escape and
    // an unshown box both give No.
    const int fallback = buttons.empty() ? MESSAGE_BUTTON_OK : buttons.back().first;
    const int early = NoBoxAnswer(strTitle, strMessage, strDontAskKey, fallback);
    if (early != wxID_NONE)
        return early;
    CDialogMessage box(pParent, wxID_ANY, wxString());
    for (const auto& button : buttons)
        box.AddButton(button.first, button.second);
    box.AddMessage(KindOf(kind), strTitle, strMessage);
    if (!strCaption.empty())
        box.SetTitle(strCaption);
    box.SetDefaultAnswer(fallback);
    box.SetDontAskAgain(strDontAskKey);
    const int answer = box.ShowModal();
    // Holds the result to the buttons offered. DestroyWindows, for example, ends a box with Cancel
    // even when it has no such button; the caller then gets the fallback.
    for (const auto& button : buttons)
        if (button.first == answer)
            return answer;
    return fallback;
}

void CDialogMessage::ShowAsync(const wxString& strText, long style)
{
    // A test sees every message, as a person would in the box's rows.
    if (c_TestAnswer)
    {
        (void)c_TestAnswer(strText.BeforeFirst('\n'), strText.AfterFirst('\n'));
        return;
    }
    // A visible box takes the text as a further message and keeps its first buttons: of the style,
    // only the kind is used then. A hidden one has been answered and is replaced.
    CDialogMessage* box = c_AsyncBox.get();
    if (box && box->IsShown())
    {
        wxString title = strText, message;
        const int feed = strText.Find('\n');
        if (feed != wxNOT_FOUND)
        {
            title = strText.Left(feed);
            message = strText.Mid(feed + 1);
        }
        box->AddMessage(static_cast<int>(style & 0xC0F00), title, message);
        return;
    }
    if (box)
        box->Destroy();
    if (AnswerUnshown(strText.BeforeFirst('\n'), strText.AfterFirst('\n'), MESSAGE_BUTTON_NO) != wxID_NONE)
        return;   // logged
    box = Create(nullptr, style, strText);
    c_AsyncBox = box;
    // FitRealized needs a realized window to measure the texts as they will be drawn, and runs
    // before Show so that the box appears in its final size.
    gtk_widget_realize(box->GetHandle());
    box->FitRealized();
    // Qualified because this class's own Show, with its other parameters, hides the inherited one.
    box->wxDialog::Show();
    box->CentreOnScreen();
    box->Raise();
}

void CDialogMessage::FitRealized()
{
    // The texts were measured before the window was realized, smaller than they are drawn: a
    // long message would lose its last lines.
    for (wxWindow* child : m_Panel->GetChildren())
    {
        // Both the cached best size and the minimum size taken from the early measurement have to
        // go, or the sizers would lay out with the old figures again.
        child->InvalidateBestSize();
        child->SetMinSize(wxDefaultSize);
    }
    // The sizes are renewed from the inside out: the rows, then the panel, then the dialog around
    // it.
    m_Panel->InvalidateBestSize();
    InvalidateBestSize();
    m_Panel->Layout();
    m_ContentSizer->Fit(m_Panel);
    Layout();
    Fit();
}

void CDialogMessage::DestroyWindows()
{
    // Runs over the names up to the highest count reached; a box that has gone since is simply not
    // found. With a maximum of 3 it looks for MessageDialog0 to MessageDialog2.
    for (int n = 0; n < c_MaxInstance; ++n)
    {
        auto* box = dynamic_cast<CDialogMessage*>(wxWindow::FindWindowByName(wxString::Format("MessageDialog%i", n)));
        if (!box)
            continue;
        // A modal box may be a local variable of a function still waiting in ShowModal, so it must
        // not be destroyed here: ending its loop lets that function return and clean up.
        if (box->IsModal())
            box->EndModal(MESSAGE_BUTTON_CANCEL);
        else
            box->Destroy();
    }
    // The constructor raises it again from the number of boxes alive.
    c_MaxInstance = 0;
}

// ---- "Don't ask again" -------------------------------------------------------------------

int CDialogMessage::GetRememberedAnswer(const wxString& strKey)
{
    // No settings, an empty key and a missing entry all give wxID_NONE, which tells NoBoxAnswer to
    // go on to the next source.
    wxConfigBase* file = wxConfigBase::Get(false);
    long answer = wxID_NONE;
    if (!file || strKey.empty() || !file->Read(EntryOf(strKey), &answer))
        return wxID_NONE;
    return static_cast<int>(answer);
}

void CDialogMessage::ForgetAnswer(const wxString& strKey)
{
    wxConfigBase* file = wxConfigBase::Get(false);
    // Returns early when there is nothing to delete, which also spares writing the settings out.
    if (!file || strKey.empty() || !file->HasEntry(EntryOf(strKey)))
        return;
    (void)file->DeleteEntry(EntryOf(strKey), true);
    SaveRememberedAnswers();
}

void CDialogMessage::ForgetAllAnswers()
{
    // Removes the whole group at once, so keys need not be known; other settings are not touched.
    wxConfigBase* file = wxConfigBase::Get(false);
    if (!file || !file->HasGroup(c_DontAskGroup))
        return;
    (void)file->DeleteGroup(c_DontAskGroup);
    SaveRememberedAnswers();
}
