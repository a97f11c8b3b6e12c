// The editor's attachment row: adding a file, opening or saving a copy of the one the item has,
// removing it, and the thumbnail an attached picture is stored with.
//
// An attachment read from a calendar is that calendar's stored copy, fetched through its
// source (SaveAttachment), never by the path the item names. Opening copies it into a private
// folder (CAttachmentFile) and hands that copy to the desktop's opener.
#include <wx/base64.h>
#include <wx/filedlg.h>
#include <wx/mstream.h>
#include <wx/sizer.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Editors/AttachmentFile.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

std::function<int(wxMenu& menu)> CDialogComponent::c_ChooseFromMenu;

namespace
{
enum
{
    ATTACHMENT_OPEN = 1,
    ATTACHMENT_SAVE = 2,
};

// Lays the row out again: the sizer that holds the label's parent.
void LayOutRow(wxWindow* pLabel)
{
    wxWindow* parent = pLabel ? pLabel->GetParent() : nullptr;
    if (parent && parent->GetContainingSizer())
        parent->GetContainingSizer()->Layout();
    else if (parent)
        parent->Layout();
}
}   // namespace

void CDialogComponent::OnAddAttachment(wxCommandEvent&)
{
    CAppContext& app = CAppContext::Get();
    const wxString stored = m_AttachmentFilename.GetFullPath();
    const bool fetching = !stored.empty();
    CCalendarHandler* handler = nullptr;
    wxString target;
    if (fetching)
    {
        // Added but not stored yet: there is nothing a calendar could fetch.
        if (m_AttachmentAdd && !m_AttachmentAdd->IsEnabled())
            return;
        target = CAttachmentFile::PlainName(m_AttachmentFilename.GetFullName());
        CCalendarManager* store = app.GetCalendarManager();
        const wxArrayString calendars = CUtil::ParseStrings(GetSelectedCalendars(), ";", false);
        handler = store && !calendars.empty() ? store->FindHandler(calendars[0]) : nullptr;
        if (handler == nullptr)
        {
            CDialogMessage::Warning(this, _("Operation failed."),
                                    _("There is no calendar selected which can fetch the attachment."));
            return;
        }
        CContextMenu menu;
        CContextMenu::AppendMenuItem(&menu, ATTACHMENT_OPEN, _("Open"), "application.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(&menu, ATTACHMENT_SAVE, _("Save"), "disk.png", wxString(), false, nullptr);
        const int chosen = c_ChooseFromMenu ? c_ChooseFromMenu(menu) : GetPopupMenuSelectionFromUser(menu);
        if (chosen == ATTACHMENT_OPEN)
        {
            OpenAttachment(*handler, stored, target);
            return;
        }
        if (chosen != ATTACHMENT_SAVE)
            return;
    }

    CConfig* config = app.GetConfig();
    const wxString folder = config ? config->GetDefaultPath("Attachment") : wxString();
    const wxString path =
        app.ChooseFile(fetching ? _("Save to a file") : _("Choose a file"), folder, target, _("All files (*.*)|*.*"),
                       fetching ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (!path.empty())
    {
        if (fetching)
        {
            if (!handler->SaveAttachment(stored, path))
                CDialogMessage::Warning(this, _("Operation failed."), _("Failed to save the attachment."));
        }
        else
        {
            m_AttachmentFilename = wxFileName(path);
            // The calendars copy only the files the user picked (or their own copies).
            CiCalendarHandler::MarkPickedAttachment(path);
            SetAttachmentLabel(m_AttachmentFilename.GetFullName());
            if (m_AttachmentAdd)
                m_AttachmentAdd->Disable();
            m_Modified |= MODIFIED_FIELDS;
        }
        if (config)
            config->SetDefaultPath("Attachment", wxFileName(path).GetPath());
    }
    UpdateControls();
    LayOutRow(m_AttachmentLabel);
}

void CDialogComponent::SetAttachmentLabel(const wxString& strLabel)
{
    if (m_AttachmentAdd == nullptr)
        return;
    m_AttachmentAdd->SetLabel(strLabel);
    m_AttachmentAdd->Update();   // the link measures its new label
    // The link was made at the size of its first label: it takes that of the new one.
    m_AttachmentAdd->SetInitialSize(m_AttachmentAdd->GetBestSize());
}

void CDialogComponent::OpenAttachment(CCalendarHandler& handler, const wxString& strStored, const wxString& strName)
{
    // The calendar writes its copy into a folder only we can reach; the file that is opened is
    // then created there anew, so nothing placed beforehand can stand in for it.
    const wxString folder = CAttachmentFile::MakePrivateFolder();
    const wxString incoming = folder + "/.incoming";
    const wxString copy = folder + "/" + strName;
    const bool fetched = !folder.empty() && handler.SaveAttachment(strStored, incoming);
    const bool copied = fetched && CAttachmentFile::CopyExclusive(incoming, copy);
    if (fetched)
        (void)wxRemoveFile(incoming);
    if (!copied)
    {
        CDialogMessage::Warning(this, _("Operation failed."), _("Failed to read the attachment."));
        return;
    }
    if (!CUtil::OpenWithDesktop(copy))
        CLog::WarningArgs("Unable to start xdg-open for %s", copy);
}

void CDialogComponent::OnRemoveAttachment(wxCommandEvent&)
{
    m_AttachmentFilename.Clear();
    SetAttachmentLabel(_("Add..."));
    if (m_AttachmentAdd)
        m_AttachmentAdd->Enable();
    UpdateControls();
    LayOutRow(m_AttachmentLabel);
}

wxString CDialogComponent::LoadScaleAndEncode(const wxString& strFileName)
{
    wxImage picture;
    const CAttachmentFile::eImage loaded = CAttachmentFile::LoadPicture(strFileName, picture);
    if (loaded == CAttachmentFile::IMAGE_NONE)
        return wxString();
    const CConfig* config = CAppContext::Get().GetConfig();
    const int side = CAttachmentFile::ThumbnailSide(config ? config->ThumbnailSize.Get(wxString(), wxString()) : 2);
    if (side == 0)
        return wxString();
    wxImage thumbnail;
    if (loaded == CAttachmentFile::IMAGE_BROKEN)
        thumbnail = CAttachmentFile::Placeholder(side);
    else
    {
        const wxSize size = CAttachmentFile::ThumbnailSizeOf(picture.GetSize(), side);
        thumbnail = picture.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream png;
    if (!thumbnail.IsOk() || !thumbnail.SaveFile(png, wxBITMAP_TYPE_PNG) || png.GetLength() <= 0)
    {
        CLog::WarningArgs("Creating thumbnail for %s failed", strFileName);
        return wxString();
    }
    const wxStreamBuffer* buffer = png.GetOutputStreamBuffer();
    const wxString text = wxBase64Encode(buffer->GetBufferStart(), static_cast<size_t>(png.GetLength()));
    if (text.empty())
        CLog::WarningArgs("Base64 encode failed for %s", strFileName);
    return text;
}
