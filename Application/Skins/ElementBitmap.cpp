/*
 * Turns an image file into bitmaps ready for drawing, at the first request for a frame. ReadImage
 * finds and decodes the file, Load filters, premultiplies, cuts and turns it, and GetBitmap lends
 * out the stored results. The store and the failure flag together tell the state: an empty store
 * with the flag clear means that loading is still to be tried. ClearBitmaps resets both, which is
 * how a field changed through Set takes effect at the next request.
 */
#include "Application/Skins/ElementBitmap.h"

#include <cmath>

#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "Application/Core/Log.h"
#include "Application/Core/SafeFile.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/SkinContext.h"

namespace
{
// The language that replaces "%L" in locations: the chosen skin language, else the
// application's, in English.
wxString SkinLanguage()
{
    CSkinContext& context = CSkinContext::Get();
    if (const CConfig* config = context.GetConfig())
    {
        if (!config->SkinLanguage.GetValue().empty())
            return config->SkinLanguage.GetValue();
    }
    const wxLocale* locale = context.GetLocale();
    // Without a locale the result is empty, and ReadImage then goes straight to the English
    // picture.
    if (!locale)
        return wxString();
    const wxString canonical = locale->GetCanonicalName();
    // These two codes get fixed names before the general lookup, so their file names do not depend
    // on how the toolkit words its descriptions.
    if (canonical == "zh_TW")
        return "Chinese (Traditional)";
    if (canonical == "zh_CN")
        return "Chinese (Simplified)";
    if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(locale->GetLanguage()))
    {
        if (!info->Description.empty())
            return info->Description;
    }
    return locale->GetLocale();
}

// "%25L" is the placeholder with its percent sign escaped as in a URL. The location is taken by
// value, so the caller keeps its pattern for another try: "img_%L.png" with "German" gives
// "img_German.png".
wxString WithLanguage(wxString location, const wxString& language)
{
    location.Replace("%L", language);
    location.Replace("%25L", language);
    return location;
}

// The file at the location, or none.
std::unique_ptr<wxFSFile> Open(wxFileSystem& fileSystem, const wxString& location)
{
    return std::unique_ptr<wxFSFile>(fileSystem.OpenFile(location, wxFS_READ));
}
}   // namespace

CElementBitmap::CElementBitmap(const wxString& strID) : CElement(strID)
{
}

CElementBitmap::~CElementBitmap() = default;

void CElementBitmap::ClearBitmaps()
{
    m_Bitmaps.clear();
    m_LoadFailed = false;
}

// Tries the full language name, then its first word, then English. The resolved location replaces
// the pattern in m_File, so a later reload keeps that language until the file is set anew.
bool CElementBitmap::ReadImage(wxImage& image)
{
    if (m_File.empty())
    {
        CLog::Error("Bitmap is missing a filename.");
        return false;
    }
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file;
    if (m_File.Contains("%L") || m_File.Contains("%25L"))
    {
        const wxString language = SkinLanguage();
        if (!language.empty())
        {
            wxString location = WithLanguage(m_File, language);
            file = Open(fileSystem, location);
            // A name of several words gets a second chance with the first alone: after "Chinese
            // (Traditional)" comes "Chinese".
            const wxArrayString words = CUtil::ParseStrings(language, " ", false);
            if (!file && !words.empty())
            {
                location = WithLanguage(m_File, words[0]);
                file = Open(fileSystem, location);
            }
            // The pattern is overwritten only once a file has opened; until then the next try
            // still needs it.
            if (file)
                m_File = location;
        }
        if (!file)
            m_File = WithLanguage(m_File, "English");
    }
    // Opens plain locations and the English fallback; a file already found above is kept.
    if (!file)
        file = Open(fileSystem, m_File);
    if (!file || !file->GetStream())
    {
        CLog::ErrorArgs("Unable to open file: %s", m_File);
        return false;
    }
    // A folder skin's picture reached through a link to outside the skin is not read.
    if (!m_Folder.empty() && m_File.StartsWith("file:") && !m_File.Contains("#") &&
        !CSafeFile::LiesWithin(wxFileSystem::URLToFileName(m_File).GetFullPath(), m_Folder))
    {
        CLog::ErrorArgs("The picture %s is refused: it lies outside the skin's folder %s.", m_File, m_Folder);
        return false;
    }
    if (!CImageTools::DecodePicture(*file->GetStream(), CUtil::GetBitmapType(m_File), m_File, image))
    {
        CLog::ErrorArgs("Unable to create bitmap: %s", m_File);
        return false;
    }
    return true;
}

// The order of the steps matters: opacity and colour filter work on the plain image,
// premultiplication follows once for the whole strip, and only then are frames cut and turned.
bool CElementBitmap::Load()
{
    wxImage image;
    if (!ReadImage(image))
        return false;

    // Adds the alpha channel that the opacity step scales: opaque, except where the image's mask
    // makes it transparent. The toolkit forbids this call on an image that already has alpha.
    if (!image.HasAlpha())
        image.InitAlpha();
    if (m_Opacity != 100)
        CImageTools::MultiplyAlpha(m_Opacity / 100.0, image);
    // Must come before premultiplication, which scales the colours by alpha and would distort the
    // filter's result.
    CImageTools::ChangeImage(image, m_Hue, m_Saturation, m_Value, m_Brightness, m_Contrast);
    auto strip = std::make_unique<wxBitmap>(image, 32);
    if (!strip->IsOk())
    {
        CLog::ErrorArgs("Unable to create bitmap: %s", m_File);
        return false;
    }
    CImageTools::PreMultiplyAlpha(*strip);

    // Zero and negative counts also mean one picture; ignoring the first frame has no effect here.
    if (m_Frames < 2)
    {
        m_Bitmaps.push_back(Rotate(std::move(strip)));
        return true;
    }
    const int width = strip->GetWidth();
    const int height = strip->GetHeight();
    const bool horizontal = width > height;
    int frameWidth = width;
    int frameHeight = height;
    if (horizontal)
    {
        // A remainder is logged but loading goes on: a strip 100 wide with 3 frames gives frames
        // 33 wide, and the last pixel column is unused.
        frameWidth = width / m_Frames;
        if (frameWidth * m_Frames != width)
            CLog::ErrorArgs("Bitmap \"%s\" has illegal width (%i). Unable to divide it to %i frames.", m_File, width,
                            m_Frames);
    }
    else
    {
        frameHeight = height / m_Frames;
        if (frameHeight * m_Frames != height)
            CLog::ErrorArgs("Bitmap \"%s\" has illegal height (%i). Unable to divide it to %i frames.", m_File,
                            height, m_Frames);
    }
    m_Bitmaps.emplace_back();   // entry 0 of a strip is empty
    // More frames than the strip has pixels (reported above) gives no frame at all.
    const int frames = frameWidth > 0 && frameHeight > 0 ? m_Frames : 0;
    // With 4 frames, entries 1 to 4 hold strip frames 0 to 3; with the first ignored, entries 1 to
    // 3 hold strip frames 1 to 3.
    for (int k = m_IgnoreFirstFrame ? 1 : 0; k < frames; ++k)
    {
        const wxRect rect(horizontal ? k * frameWidth : 0, horizontal ? 0 : k * frameHeight, frameWidth, frameHeight);
        m_Bitmaps.push_back(Rotate(std::make_unique<wxBitmap>(strip->GetSubBitmap(rect))));
    }
    return true;
}

// The new bitmap is the box that encloses the turned picture, hence the absolute sine and cosine:
// 100 x 20 turned by 90 degrees becomes 20 x 100. When that bitmap cannot be made, the picture
// comes back unturned.
std::unique_ptr<wxBitmap> CElementBitmap::Rotate(std::unique_ptr<wxBitmap> pBitmap) const
{
    if (m_Rotate == 0 || !pBitmap || !pBitmap->IsOk())
        return pBitmap;
    const double angle = 3.14159265 * m_Rotate / 180;
    const int width = pBitmap->GetWidth();
    const int height = pBitmap->GetHeight();
    const double c = std::fabs(std::cos(angle));
    const double s = std::fabs(std::sin(angle));
    const int newWidth = static_cast<int>(width * c + height * s);
    const int newHeight = static_cast<int>(width * s + height * c);
    auto rotated = std::make_unique<wxBitmap>(CImageTools::CreateBitmap(newWidth, newHeight, 0));
    if (!rotated->IsOk())
        return pBitmap;
    // Maps the centre of the old bitmap onto the centre of the new one, so the picture stays
    // centred in its larger or smaller box.
    CImageTools::RotateBlit(angle, *pBitmap, wxPoint(width / 2, height / 2), *rotated,
                            wxPoint(newWidth / 2, newHeight / 2), 4);
    return rotated;
}

wxBitmap* CElementBitmap::GetBitmap(int frame)
{
    bool failedNow = false;
    // A successful load leaves at least one entry, even for a strip without usable frames, so an
    // empty store never stands for a finished load. The flag keeps a broken file from being read
    // again at every draw.
    if (m_Bitmaps.empty() && !m_LoadFailed)
    {
        if (!Load())
        {
            m_Bitmaps.clear();
            m_LoadFailed = failedNow = true;
        }
    }
    if (frame < 0 || frame >= static_cast<int>(m_Bitmaps.size()))
    {
        // A picture that did not load was reported when it failed, not on every draw.
        if (!m_LoadFailed || failedNow)
            CLog::ErrorArgs("Bitmap (%s) with frame %i couldn't be found.", m_ID, frame);
        return nullptr;
    }
    return m_Bitmaps[static_cast<size_t>(frame)].get();
}

bool CElementBitmap::HasBitmap(int frame)
{
    // Asking for entry 0 is enough to load the store; in a strip that entry exists but is empty,
    // so nothing is logged for it.
    if (m_Bitmaps.empty())
        GetBitmap(0);
    return frame >= 0 && frame < static_cast<int>(m_Bitmaps.size()) && m_Bitmaps[static_cast<size_t>(frame)];
}

void CElementBitmap::SetBitmap(wxBitmap* pBitmap, int frame)
{
    // Ownership is taken before the check, so a bitmap given with a negative frame is deleted and
    // not leaked.
    std::unique_ptr<wxBitmap> owned(pBitmap);
    if (frame < 0)
        return;
    // Skipped entries stay empty: frame 3 put into an empty store makes four entries, of which 0
    // to 2 hold nothing.
    if (static_cast<size_t>(frame) >= m_Bitmaps.size())
        m_Bitmaps.resize(static_cast<size_t>(frame) + 1);
    m_Bitmaps[static_cast<size_t>(frame)] = std::move(owned);
}

void CElementBitmap::Set(const wxString& strField, const wxString& strValue)
{
    const wxString field = strField.Lower();
    if (field == "file")
        m_File = strValue;
    else if (field == "opacity")
        m_Opacity = ReadInt(strValue);
    else if (field == "hue")
        m_Hue = CUtil::ToDouble(strValue);
    else if (field == "saturation")
        m_Saturation = CUtil::ToDouble(strValue);
    else if (field == "value")
        m_Value = CUtil::ToDouble(strValue);
    else if (field == "brightness")
        m_Brightness = CUtil::ToDouble(strValue);
    else if (field == "contrast")
        m_Contrast = CUtil::ToDouble(strValue);
    else if (field == "frames")
        m_Frames = ReadInt(strValue);
    else if (field == "rotate")
        m_Rotate = CUtil::ToDouble(strValue);
    else
    {
        // The base gets the name as it was written, for its message, and the return keeps the
        // loaded bitmaps.
        CElement::Set(strField, strValue);
        return;
    }
    // Also deletes bitmaps given through SetBitmap and ends the life of pointers lent by
    // GetBitmap; the next request reads the file.
    ClearBitmaps();
}

// After a load, "file" gives the location with its language filled in, not the pattern that was
// set.
wxString CElementBitmap::Get(const wxString& strField)
{
    const wxString field = strField.Lower();
    if (field == "file")
        return m_File;
    if (field == "opacity")
        return wxString::Format("%i", m_Opacity);
    if (field == "hue")
        return wxString::Format("%f", m_Hue);
    if (field == "saturation")
        return wxString::Format("%f", m_Saturation);
    if (field == "value")
        return wxString::Format("%f", m_Value);
    if (field == "brightness")
        return wxString::Format("%f", m_Brightness);
    if (field == "contrast")
        return wxString::Format("%f", m_Contrast);
    if (field == "frames")
        return wxString::Format("%i", m_Frames);
    if (field == "rotate")
        return wxString::Format("%f", m_Rotate);
    return CElement::Get(strField);
}
