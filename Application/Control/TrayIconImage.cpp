// The tray icon's side that the skins reach: the skin, the element, the overlays and the
// composed image. Kept apart from the tray itself so that the skin readers link without the
// control window.
#include <algorithm>
#include <memory>

#include <wx/filesys.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include "Application/Control/TrayIcon.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/SkinReaders/TrayIconTarget.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Skins/SkinContext.h"

namespace
{
// An overlay of the resource archive as a premultiplied 32-bit bitmap; false when the entry
// cannot be opened or decoded, and then the bitmap is left as it was.
bool LoadOverlay(const wxString& entry, wxBitmap& bitmap)
{
    const wxString archive = CSkinContext::Get().GetPath(PATH_RESOURCES) + "resources.zrc";
    const wxString location = "file:" + CUtil::EncodePath(archive) + "#zip:/res/" + entry;
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location, wxFS_READ));
    wxImage image;
    if (!file || !file->GetStream() ||
        !CImageTools::DecodePicture(*file->GetStream(), wxBITMAP_TYPE_PNG, location, image) || !image.IsOk())
        return false;
    if (!image.HasAlpha())
        image.InitAlpha();
    wxBitmap loaded(image, 32);
    if (!loaded.IsOk())
        return false;
    CImageTools::PreMultiplyAlpha(loaded);
    bitmap = loaded;
    return true;
}
}   // namespace

void CTrayIcon::Initialize(CSkin* skin)
{
    m_Skin = skin;
    if (!skin)
        return;
    // A missing overlay is left out without a word: the archive is the installation's.
    (void)LoadOverlay("sync.png", m_SyncImage);
    (void)LoadOverlay("offline.png", m_OfflineImage);
}

wxBitmap CTrayIcon::CreateTrayImage() const
{
    if (!m_Skin)
        return wxBitmap();
    auto* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_Element));
    if (!element)
        return wxBitmap();
    // A skin draws a page per day of the month: a week number past 31 has no page of its own
    // and is drawn as a number of the first page's size.
    if (m_Frame > c_DaysInStrip && !element->HasBitmap(m_Frame) && element->HasBitmap(1))
        return ComposeImage(NumberPicture(m_Frame, element->GetBitmap(1)->GetSize()), m_bSync, m_SyncImage,
                            m_SyncFrame, m_bOffline, m_OfflineImage);
    const wxBitmap* frame = element->GetBitmap(m_Frame);
    if (!frame)
        return wxBitmap();
    return ComposeImage(*frame, m_bSync, m_SyncImage, m_SyncFrame, m_bOffline, m_OfflineImage);
}

wxBitmap CTrayIcon::NumberPicture(int number, const wxSize& size)
{
    if (size.x <= 0 || size.y <= 0)
        return wxBitmap();
    wxImage picture(size.x, size.y);
    picture.InitAlpha();
    std::fill_n(picture.GetAlpha(), static_cast<size_t>(size.x) * size.y, static_cast<unsigned char>(0));
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsRenderer::GetDefaultRenderer()->CreateContextFromImage(picture));
        if (!gc)
            return wxBitmap();
        const wxString text = wxString::Format("%i", number);
        auto face = [](int pixels) {
            return wxFont(wxFontInfo(wxSize(0, pixels)).Family(wxFONTFAMILY_SWISS).FaceName("DejaVu Sans").Bold());
        };
        // The largest bold face whose digits fit with a rim to spare on each side.
        int pixels = std::max(4, size.y * 4 / 5);
        double width = 0, height = 0;
        for (; pixels > 4; --pixels)
        {
            gc->SetFont(face(pixels), *wxBLACK);
            gc->GetTextExtent(text, &width, &height);
            if (width <= size.x - 2 && height <= size.y)
                break;
        }
        gc->SetFont(face(pixels), *wxBLACK);
        gc->GetTextExtent(text, &width, &height);
        const double x = (size.x - width) / 2;
        const double y = (size.y - height) / 2;
        // A dark rim around light digits reads on light and dark panels alike.
        gc->SetFont(face(pixels), wxColour(28, 31, 36));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    gc->DrawText(text, x + dx, y + dy);
        gc->SetFont(face(pixels), wxColour(247, 248, 250));
        gc->DrawText(text, x, y);
    }   // the context writes the picture back when it ends
    wxBitmap bitmap(picture, 32);
    if (!bitmap.IsOk())
        return wxBitmap();
    CImageTools::PreMultiplyAlpha(bitmap);
    return bitmap;
}

wxBitmap CTrayIcon::ComposeImage(const wxBitmap& frame, bool sync, const wxBitmap& syncImage, int syncFrame,
                                 bool offline, const wxBitmap& offlineImage)
{
    if (!frame.IsOk())
        return wxBitmap();
    const int w = frame.GetWidth();
    const int h = frame.GetHeight();
    wxBitmap image = CImageTools::CreateBitmap(w, h, 0);
    if (!image.IsOk())
        return wxBitmap();
    CImageTools::AlphaBlit(frame, wxRect(0, 0, w, h), image, wxRect(0, 0, w, h), 0);
    if (sync && syncImage.IsOk())
    {
        const int sw = syncImage.GetWidth();
        const int sh = syncImage.GetHeight() / 4;
        if (sh > 0)
            CImageTools::AlphaBlit(syncImage, wxRect(0, sh * (syncFrame % 4), sw, sh), image,
                                   wxRect(0, h - sh, sw, sh), 0);
    }
    else if (offline && offlineImage.IsOk())
    {
        const int ow = offlineImage.GetWidth();
        const int oh = offlineImage.GetHeight();
        CImageTools::AlphaBlit(offlineImage, wxRect(0, 0, ow, oh), image, wxRect(0, h - oh, ow, oh), 0);
    }
    return image;
}

void TrayIconTarget::Initialize(CTrayIcon& trayIcon, CSkin* skin)
{
    trayIcon.Initialize(skin);
}

void TrayIconTarget::SetElement(CTrayIcon& trayIcon, const wxString& element)
{
    trayIcon.SetElement(element);
}

wxString TrayIconTarget::GetElement(const CTrayIcon& trayIcon)
{
    return trayIcon.GetElement();
}
