#include "Application/Dialogs/DialogMessage.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"

std::function<int(const wxString& title, const wxString& message)> CDialogMessage::c_TestAnswer;

int CDialogMessage::Question(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage, bool addToAll)
{
    if (addToAll)
        CLog::Debug("CDialogMessage::Question: the \"to all\" buttons are not built yet");
    if (c_TestAnswer)
        return c_TestAnswer(strTitle, strMessage);
    if (CAppContext::SkipBox(strTitle))
        return MESSAGE_BUTTON_NO;   // what closing the box answers
    wxMessageDialog dialog(pParent, strMessage, strTitle, wxYES_NO | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES ? MESSAGE_BUTTON_YES : MESSAGE_BUTTON_NO;
}

int CDialogMessage::Show(wxWindow* pParent, const wxString& strCaption, const wxString& strTitle,
                         const wxString& strMessage, eKind kind, const std::vector<std::pair<int, wxString>>& buttons)
{
    const int fallback = buttons.empty() ? MESSAGE_BUTTON_OK : buttons.back().first;
    if (c_TestAnswer)
        return c_TestAnswer(strTitle, strMessage);
    if (CAppContext::SkipBox(strTitle))
        return fallback;

    wxDialog dialog(pParent, wxID_ANY, strCaption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    auto top = new wxBoxSizer(wxVERTICAL);
    auto body = new wxBoxSizer(wxHORIZONTAL);
    const wxArtID icons[] = {wxART_INFORMATION, wxART_QUESTION, wxART_WARNING, wxART_ERROR};
    body->Add(new wxStaticBitmap(&dialog, wxID_ANY, wxArtProvider::GetBitmap(icons[kind], wxART_MESSAGE_BOX)), 0,
              wxALL, 12);
    auto texts = new wxBoxSizer(wxVERTICAL);
    if (!strTitle.empty())
    {
        auto title = new wxStaticText(&dialog, wxID_ANY, strTitle);
        title->SetFont(title->GetFont().Bold());
        texts->Add(title, 0, wxBOTTOM, 8);
    }
    auto message = new wxStaticText(&dialog, wxID_ANY, strMessage);
    message->Wrap(420);
    texts->Add(message);
    body->Add(texts, 1, wxTOP | wxRIGHT | wxBOTTOM, 12);
    top->Add(body, 1, wxEXPAND);
    auto row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    for (const auto& button : buttons)
    {
        auto control = new wxButton(&dialog, button.first, button.second);
        control->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent& event) { dialog.EndModal(event.GetId()); });
        row->Add(control, 0, wxLEFT, 8);
    }
    top->Add(row, 0, wxEXPAND | wxALL, 12);
    dialog.SetEscapeId(fallback);
    dialog.SetSizerAndFit(top);
    dialog.CentreOnScreen();
    const int answer = dialog.ShowModal();
    for (const auto& button : buttons)
        if (button.first == answer)
            return answer;
    return fallback;
}
