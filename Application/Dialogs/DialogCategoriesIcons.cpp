// CDialogCategories: the scan for the pictures that image settings offer. Each image setting
// names a folder of the skin (or of its archive) and a file-name pattern; the folder of the
// setting CustomCategoryIconPath adds pictures for every image setting and is scanned last, so
// its pictures replace the skin's of the same file name. Within an archive the first entry of
// a name wins, within folders the last one.
//
// What a skin names is held to the skin: a folder with "..", an absolute folder, an archive
// entry that is no plain relative name, and a folder or picture that a link leads out of the
// skin's folder are refused with a log line. Archive entries are read through our own zip
// reader, under the limits of packages.
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/regex.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Core/SafeFile.h"
#include "Application/Core/ZipReader.h"
#include "Application/Dialogs/DialogCategories.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"

const wxString CDialogCategories::c_DefaultPattern = ".*(\\.png|\\.jpg|\\.jpeg|\\.bmp)";

namespace
{
constexpr int c_Thumb = 24;
constexpr uint64_t c_MaxPicture = 4 * 1024 * 1024;   // bytes of one archive entry read as a picture

// The picture in the bytes, its kind taken from the name; false when it is none.
bool ReadImage(wxInputStream& in, const wxString& name, wxImage& image)
{
    wxLogNull quiet;   // a file that is no picture is skipped, not reported in a box
    return image.LoadFile(in, CUtil::GetBitmapType(name)) && image.IsOk();
}

void RefuseFolder(const wxString& path, const wxString& setting)
{
    CLog::ErrorArgs("The image folder \"%s\" of the category setting \"%s\" is refused: a skin keeps its images "
                    "inside its own folder.",
                    path, setting);
}
}   // namespace

bool CDialogCategories::IsSkinFolder(const wxString& strPath)
{
    wxString path = strPath;
    path.Replace("\\", "/");
    if (path.StartsWith("/") || (path.length() >= 2 && path[1] == ':') || path.Contains("#"))
        return false;
    for (const wxString& part : wxSplit(path, '/', 0))
        if (part == "..")
            return false;
    return true;
}

void CDialogCategories::ScanSkinIcons()
{
    CSkinManager* skins = CAppContext::Get().GetSkinManager();
    CCategoryManager* categories = CAppContext::Get().GetCategoryManager();
    if (skins && categories)
    {
        const wxFileName fnSkin(skins->GetSkinPath(m_strSkinName));
        for (const auto& setting : categories->GetAllCategorySettings(m_strSkinName))
        {
            if (setting->strType != "image")
                continue;
            const wxString pattern = setting->strValues.empty() ? c_DefaultPattern : setting->strValues;
            wxRegEx re;
            {
                wxLogNull quiet;   // said below, once
                (void)re.Compile(pattern, wxRE_ADVANCED | wxRE_ICASE);
            }
            if (!re.IsValid())
            {
                CLog::WarningArgs("The image pattern \"%s\" of the category setting \"%s\" is no regular expression.",
                                  pattern, setting->strName);
                continue;
            }
            wxString path = setting->strPath;
            if (fnSkin.GetExt() == "qxskin")
                ScanZip(fnSkin, re, path, setting->strName);
            else
            {
                path.Replace("\\", "/");
                ScanFolder(fnSkin, re, path, setting->strName);
            }
        }
    }
    const CConfig* config = CAppContext::Get().GetConfig();
    wxString icons = config ? config->CustomCategoryIconPath.GetValue() : wxString();
    if (!icons.empty())
    {
        CUtil::AddPathSeparator(icons);
        wxRegEx re(c_DefaultPattern, wxRE_ADVANCED | wxRE_ICASE);
        ScanFolder(wxFileName(icons), re, wxString(), wxString());
    }
}

void CDialogCategories::ScanZip(wxFileName fnSkin, const wxRegEx& re, const wxString& strPath, const wxString& strSetting)
{
    wxString prefix = strPath;
    prefix.Replace("\\", "/");
    CLog::DebugArgs("Scanning skin for images: %s", fnSkin.GetFullPath());
    if (!IsSkinFolder(prefix))
    {
        RefuseFolder(strPath, strSetting);
        return;
    }
    CZipReader zip(CZipReader::c_PackageLimits);
    if (!zip.Open(fnSkin.GetFullPath()))
    {
        CLog::WarningArgs("Unable to open the file: %s (%s)", fnSkin.GetFullPath(), zip.GetError());
        return;
    }
    const std::vector<CZipReader::Entry>& entries = zip.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const CZipReader::Entry& entry = entries[i];
        wxString name = entry.name;
        name.Replace("\\", "/");
        if (entry.folder || !name.StartsWith(prefix) || !re.Matches(name))
            continue;
        if (!entry.refusal.empty() || entry.link || !IsSkinFolder(name))
        {
            CLog::ErrorArgs("The picture \"%s\" of the skin %s is refused: %s", name, fnSkin.GetFullPath(),
                            entry.refusal.empty() ? wxString("it is no plain name inside the archive") : entry.refusal);
            continue;
        }
        CLog::DebugArgs("Included %s", name);
        const wxString fileName = wxFileName(name, wxPATH_UNIX).GetFullName();
        if (m_mapImages.count(fileName))
            continue;   // within an archive the first of a name wins
        std::string bytes;
        wxImage image;
        if (!zip.ReadAll(i, bytes, c_MaxPicture))
        {
            CLog::WarningArgs("Unable to open the file: %s", fnSkin.GetFullPath() + "#zip:/" + name);
            continue;
        }
        wxMemoryInputStream in(bytes.data(), bytes.size());
        if (!ReadImage(in, name, image))
            continue;
        std::unique_ptr<CategoryImage> picture = CreateCategoryImage(image);
        picture->strFilePath = "#zip:/" + name;
        picture->strSetting = strSetting;
        m_mapImages[fileName] = std::move(picture);
    }
}

void CDialogCategories::ScanFolder(wxFileName fnSkin, const wxRegEx& re, const wxString& strPath,
                                   const wxString& strSetting)
{
    const wxString skinFolder = fnSkin.GetPath();
    if (!IsSkinFolder(strPath))
    {
        RefuseFolder(strPath, strSetting);
        return;
    }
    const wxString folder = wxFileName(skinFolder + "/" + strPath).GetPath();
    if (folder != skinFolder && !CSafeFile::LiesWithin(folder, skinFolder))
    {
        if (wxFileName::DirExists(folder))
            RefuseFolder(strPath, strSetting);
        return;
    }
    wxDir dir;
    {
        wxLogNull quiet;   // a missing folder offers nothing
        if (!wxDir::Exists(folder) || !dir.Open(folder))
            return;
    }
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
    {
        if (!re.Matches(name))
            continue;
        const wxString path = folder + "/" + name;
        if (!CSafeFile::LiesWithin(path, skinFolder))
        {
            CLog::ErrorArgs("The picture %s is refused: it lies outside the skin's folder %s.", path, skinFolder);
            continue;
        }
        wxImage image;
        {
            wxLogNull quiet;
            if (!image.LoadFile(path, CUtil::GetBitmapType(name)) || !image.IsOk())
                continue;
        }
        std::unique_ptr<CategoryImage> picture = CreateCategoryImage(image);
        picture->strFilePath = strPath + name;
        picture->strSetting = strSetting;
        m_mapImages[name] = std::move(picture);   // within folders the last of a name wins
    }
}

std::unique_ptr<CategoryImage> CDialogCategories::CreateCategoryImage(const wxImage& image)
{
    int width = image.GetWidth(), height = image.GetHeight();
    if (width > c_Thumb || height > c_Thumb)
    {
        const double factor = height < width ? double(c_Thumb) / width : double(c_Thumb) / height;
        width = static_cast<int>(width * factor);
        height = static_cast<int>(height * factor);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    wxImage scaled = image.Scale(width, height, wxIMAGE_QUALITY_HIGH);
    if (!scaled.HasAlpha())
        scaled.InitAlpha();
    wxImage square(c_Thumb, c_Thumb);
    square.InitAlpha();
    memset(square.GetAlpha(), 0, c_Thumb * c_Thumb);
    square.Paste(scaled, (c_Thumb - width) / 2, (c_Thumb - height) / 2);
    auto picture = std::make_unique<CategoryImage>();
    picture->bitmap = wxBitmap(square);
    return picture;
}
