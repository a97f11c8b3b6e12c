// CSkinXML, the document level: where a skin file is found (a folder or a zip archive, with an
// optional root folder inside the archive), the walk over "skin.xml", its includes and add-ons
// that sorts the top-level definitions into collections, and the reading of attribute values
// (variables, one conditional, integer arithmetic).
//
// How the walk works: every top-level file ("skin.xml", then each add-on) is parsed whole and
// walked depth first from its root. An include element gets a copy of the included file's root
// as its only child and the walk goes on into it, so includes nest. The files being walked form
// a chain; a file already in the chain, or a chain deeper than c_MaxIncludeDepth, is an error
// of the file, so an include cycle ends instead of growing for ever. After its walk, the root
// of the file moves under the "Root" element of m_XmlDoc, which keeps every tree alive for the
// collections that point into it.
#include "Application/SkinReaders/SkinXML.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Core/Log.h"
#include "Application/Core/SafeFile.h"
#include "Application/Core/ZipReader.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/Util.h"

namespace
{
// Nested includes and nested elements beyond these counts are refused: no real skin comes near
// them, and a hostile one must not exhaust the stack.
constexpr int c_MaxIncludeDepth = 16;
constexpr int c_MaxElementDepth = 256;
constexpr size_t c_MaxIncludes = 4096;   // includes expanded per top-level file
// A skin file (a document or a script) larger than this is refused: the largest real skin.xml
// is a few hundred kB, and a document's tree takes many times its size.
constexpr uint64_t c_MaxSkinFile = 8 * 1024 * 1024;
// Elements nested deeper, or with more attributes, than this are refused before the document
// is parsed: the toolkit's tree frees nested elements by recursion and appends attributes one
// walk of the list at a time.
constexpr int c_MaxXmlDepth = 10000;
constexpr int c_MaxAttributes = 1024;
// All the documents of one skin together ("skin.xml", its includes and add-ons): a real skin
// has a few thousand elements in well under a MiB, and every element of the tree costs a few
// hundred bytes.
constexpr uint64_t c_MaxSkinDocuments = 16 * 1024 * 1024;
constexpr size_t c_MaxSkinElements = 100000;

bool NameIs(const wxXmlNode* pNode, const char* name)
{
    return pNode && pNode->GetType() == wxXML_ELEMENT_NODE && pNode->GetName().IsSameAs(name, false);
}

// The percent-encoded location of a local file or folder ("file:///..."); a blank or "#" in the
// path cannot break the location up.
wxString LocalLocation(const wxString& strPath)
{
    return wxFileSystem::FileNameToURL(wxFileName(strPath));
}

// A skin file's name as the include chain compares it: "/" between folders, without "." steps
// or empty steps, in lower case (an archive or a case-blind folder may take either case).
wxString NormalName(const wxString& strFile)
{
    wxString normal = strFile;
    normal.Replace("\\", "/");
    wxString result;
    for (const wxString& part : wxSplit(normal, '/', 0))
    {
        if (part.empty() || part == ".")
            continue;
        if (!result.empty())
            result += "/";
        result += part;
    }
    return result.Lower();
}

// A memory stream over bytes it owns: what OpenFile read, handed to its caller.
struct CBytesHolder
{
    std::string m_Bytes;
};
class COwnedBytesStream : private CBytesHolder, public wxMemoryInputStream
{
public:
    explicit COwnedBytesStream(std::string bytes)
        : CBytesHolder{std::move(bytes)}, wxMemoryInputStream(m_Bytes.data(), m_Bytes.size())
    {
    }
};

// Why the document's shape is refused before it is parsed: a document type (a skin has no use
// for one, and its entities could multiply the text), elements nested deeper than
// c_MaxXmlDepth or with more than c_MaxAttributes attributes; empty when none of these. A rough
// scan of the tags: the parser itself judges whether the document is well-formed.
wxString WhyShapeRefused(const std::string& text, size_t& elements)
{
    int depth = 0;
    const size_t size = text.size();
    for (size_t at = text.find('<'); at != std::string::npos && at + 1 < size; at = text.find('<', at + 1))
    {
        const char next = text[at + 1];
        if (text.compare(at, 4, "<!--") == 0)
        {
            at = text.find("-->", at + 4);
            if (at == std::string::npos)
                break;
            continue;
        }
        if (text.compare(at, 9, "<![CDATA[") == 0)
        {
            at = text.find("]]>", at + 9);
            if (at == std::string::npos)
                break;
            continue;
        }
        if (next == '!')
            return "it declares a document type";
        if (next == '?')
            continue;
        if (next == '/')
        {
            --depth;
            continue;
        }
        // A start tag: its attributes are the "=" outside quoted values.
        int attributes = 0;
        char quote = 0;
        size_t end = at + 1;
        for (; end < size; ++end)
        {
            const char c = text[end];
            if (quote)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '=')
                ++attributes;
            else if (c == '>')
                break;
        }
        if (attributes > c_MaxAttributes)
            return wxString::Format("an element has more than %i attributes", c_MaxAttributes);
        if (++elements > c_MaxSkinElements)
            return wxString::Format("the skin's documents hold more than %zu elements", c_MaxSkinElements);
        if (end >= size)
            break;
        if (text[end - 1] != '/' && ++depth > c_MaxXmlDepth)
            return wxString::Format("its elements nest deeper than %i levels", c_MaxXmlDepth);
        at = end;
    }
    return wxString();
}

// Parses a whole XML document from the file; the toolkit's own log lines are kept quiet, the
// caller reports the failure. A document of a refused shape (logged) is not parsed, nor one
// that takes the skin's documents beyond c_MaxSkinDocuments bytes; `bytes` and `elements`
// count what the skin's documents hold so far.
bool ParseDocument(wxFSFile& file, wxXmlDocument& doc, uint64_t& bytes, size_t& elements)
{
    wxInputStream* stream = file.GetStream();
    if (!stream)
        return false;
    std::string text;
    char chunk[16384];
    while (text.size() <= c_MaxSkinFile && stream->Read(chunk, sizeof chunk).LastRead() > 0)
        text.append(chunk, stream->LastRead());
    bytes += text.size();
    const wxString why = bytes > c_MaxSkinDocuments
                             ? wxString::Format("the skin's documents are larger than %i MiB together",
                                                static_cast<int>(c_MaxSkinDocuments >> 20))
                             : WhyShapeRefused(text, elements);
    if (!why.empty())
    {
        CLog::ErrorArgs("The skin file %s is refused: %s.", file.GetLocation(), why);
        return false;
    }
    wxMemoryInputStream memory(text.data(), text.size());
    wxLogNull quiet;
    return doc.Load(memory) && doc.GetRoot();
}
}   // namespace

CSkinXML::CSkinXML(const wxString& strSkinPath, const wxString& strSkinName, bool bZipped)
    : CSkin(strSkinName), m_SkinPath(strSkinPath), m_Zipped(bZipped)
{
}

CSkinXML::~CSkinXML() = default;

bool CSkinXML::IsSafeFileName(const wxString& strFile, bool bInArchive)
{
    if (strFile.StartsWith("/") || strFile.StartsWith("\\"))
        return false;
    if (strFile.length() >= 2 && strFile[1] == ':')   // a drive letter
        return false;
    if (bInArchive && strFile.Contains("#"))
        return false;
    wxString normal = strFile;
    normal.Replace("\\", "/");
    for (const wxString& part : wxSplit(normal, '/', 0))
        if (part == "..")
            return false;
    return true;
}

wxString CSkinXML::SkinFolder() const
{
    return m_SkinPath.GetPath(wxPATH_GET_VOLUME);
}

wxString CSkinXML::GetFullPath(const wxString& strFile) const
{
    if (!IsSafeFileName(strFile, m_Zipped))
    {
        CLog::ErrorArgs("The file name \"%s\" is refused: a skin names its files inside its own folder.", strFile);
        return wxString();
    }
    if (m_Zipped)
        return LocalLocation(m_SkinPath.GetFullPath()) + "#zip:/" + m_ZipRootPath + strFile;
    wxString name = strFile;
    name.Replace("\\", "/");
    return LocalLocation(SkinFolder() + "/" + name);
}

CZipReader* CSkinXML::Archive()
{
    if (!m_Zipped || m_ZipBroken)
        return nullptr;
    if (!m_Zip)
    {
        m_Zip = std::make_unique<CZipReader>(CZipReader::c_PackageLimits);
        const int twice = m_Zip->Open(m_SkinPath.GetFullPath()) ? m_Zip->FirstRefused() : -1;
        wxString why = m_Zip->GetError();
        if (twice >= 0 && m_Zip->GetEntries()[twice].refusal == "a name that occurs twice")
            why = "it holds the entry " + m_Zip->GetEntries()[twice].name + " twice";
        else if (twice < 0 && why.empty())
            return m_Zip.get();
        if (!why.empty())
        {
            CLog::ErrorArgs("The skin archive %s is refused: %s.", m_SkinPath.GetFullPath(), why);
            m_ZipBroken = true;
            m_Zip.reset();
            return nullptr;
        }
    }
    return m_Zip.get();
}

bool CSkinXML::ListArchive(wxArrayString& names)
{
    CZipReader* zip = Archive();
    if (!zip)
        return false;
    for (const CZipReader::Entry& entry : zip->GetEntries())
    {
        wxString name = entry.name;
        name.Replace("\\", "/");
        names.Add(name);
    }
    return true;
}

bool CSkinXML::ReadSkinFile(const wxString& strFile, std::string& bytes)
{
    if (!IsSafeFileName(strFile, m_Zipped))
    {
        CLog::ErrorArgs("The file name \"%s\" is refused: a skin names its files inside its own folder.", strFile);
        return false;
    }
    wxString name = strFile;
    name.Replace("\\", "/");
    if (!m_Zipped)
    {
        const wxString path = SkinFolder() + "/" + name;
        if (wxFileName::FileExists(path) && !CSafeFile::LiesWithin(path, SkinFolder()))
        {
            CLog::ErrorArgs("The skin file %s is refused: it lies outside the skin's folder %s.", strFile, SkinFolder());
            return false;
        }
        wxLogNull quiet;
        wxFFile file(path, "rb");
        if (!file.IsOpened())
            return false;
        const wxFileOffset length = file.Length();
        if (length < 0 || static_cast<uint64_t>(length) > c_MaxSkinFile)
        {
            CLog::ErrorArgs("The skin file %s of %s is refused: it is larger than %i MiB.", strFile,
                            m_SkinPath.GetFullPath(), static_cast<int>(c_MaxSkinFile >> 20));
            return false;
        }
        bytes.resize(static_cast<size_t>(length));
        return file.Read(&bytes[0], bytes.size()) == bytes.size();
    }
    CZipReader* zip = Archive();
    if (!zip)
        return false;
    int index = zip->Find(m_ZipRootPath + name);
    // A zipped skin may keep its files below one top folder: the archive's first entry.
    if (index < 0 && strFile == "skin.xml" && m_ZipRootPath.empty() && !m_ZipRootChecked && !zip->GetEntries().empty())
    {
        m_ZipRootChecked = true;
        const wxString first = zip->GetEntries()[0].name;
        if (!IsSafeFileName(first, true))
        {
            CLog::ErrorArgs("The archive entry \"%s\" is refused: entries are plain relative paths.", first);
            return false;
        }
        m_ZipRootPath = first;
        CLog::DebugArgs("The skin's files lie below \"%s\" in the archive.", m_ZipRootPath);
        index = zip->Find(m_ZipRootPath + name);
    }
    if (index < 0)
        return false;
    const CZipReader::Entry& entry = zip->GetEntries()[index];
    if (!entry.refusal.empty() || !zip->ReadAll(index, bytes, c_MaxSkinFile))
    {
        CLog::ErrorArgs("The skin file %s of %s is refused: %s.", strFile, m_SkinPath.GetFullPath(),
                        entry.refusal.empty() ? zip->GetError() : "it is " + entry.refusal);
        return false;
    }
    return true;
}

wxFSFile* CSkinXML::OpenFile(const wxString& strFile)
{
    std::string bytes;
    if (!ReadSkinFile(strFile, bytes))
        return nullptr;
    return new wxFSFile(new COwnedBytesStream(std::move(bytes)), GetFullPath(strFile), wxEmptyString, wxEmptyString,
                        wxDateTime());
}

wxArrayString CSkinXML::ReadAddons(bool bForInfo)
{
    const wxString ending = bForInfo ? ".qxskin-addon" : "addon.xml";
    wxArrayString result;
    if (m_Zipped)
    {
        wxArrayString names;
        if (!ListArchive(names))
            return result;
        for (const wxString& name : names)
        {
            if (!name.EndsWith(ending))
                continue;
            if (!IsSafeFileName(name, true))
            {
                CLog::WarningArgs("The archive entry \"%s\" is refused: entries are plain relative paths.", name);
                continue;
            }
            // The names are opened below the root folder: an entry outside it is none of
            // this skin's, one inside it is named from there.
            if (!name.StartsWith(m_ZipRootPath))
                continue;
            result.Add(name.Mid(m_ZipRootPath.length()));
        }
        return result;
    }
    wxLogNull quiet;
    wxDir dir(SkinFolder());
    if (!dir.IsOpened())
        return result;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        if (name.EndsWith(ending))
            result.Add(name);
    return result;
}

bool CSkinXML::LoadSkin(bool bForSkinInfo)
{
    CLog::MessageArgs("Reading skin %s", m_SkinPath.GetFullPath());
    if (!LoadSkin(bForSkinInfo, "skin.xml"))
        return false;
    bool ok = true;
    for (const wxString& addon : ReadAddons(false))
        if (!LoadSkin(false, addon))
            ok = false;
    return ok;
}

bool CSkinXML::LoadSkin(bool /*bForSkinInfo*/, const wxString& strFilename)
{
    std::unique_ptr<wxFSFile> file(OpenFile(strFilename));
    if (!file)
    {
        CLog::ErrorArgs("Unable to open %s from file: %s", strFilename, m_SkinPath.GetFullPath());
        return false;
    }
    wxXmlDocument doc;
    if (!ParseDocument(*file, doc, m_DocumentBytes, m_DocumentElements))
    {
        CLog::ErrorArgs("Unable to read the file: %s", strFilename);
        return false;
    }
    file.reset();

    bool bError = false;
    m_IncludeChain.assign(1, NormalName(strFilename));
    m_IncludeCount = 0;
    LoadSkin(doc.GetRoot(), bError);
    m_IncludeChain.clear();

    // The collections may point into the tree already, so it is kept whatever the walk found.
    wxXmlNode* root = doc.DetachRoot();
    if (!m_XmlDoc.GetRoot())
        m_XmlDoc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "Root"));
    if (root)
        m_XmlDoc.GetRoot()->AddChild(root);
    if (bError)
        return false;
    if (!root)
    {
        CLog::Warning("The xml-file doesn't have any nodes.");
        return false;
    }
    if (!NameIs(root, "skin"))
    {
        CLog::Warning("Unable to find \"skin\"-node from the xml-file.");
        return false;
    }
    if (!m_SkinRoot)
        m_SkinRoot = root;
    if (CUtil::ToDouble(GetPropertyValue(root, "version", "0.0", false)) < 1)
        CLog::Warning("The skin-node doesn't have the version (or it's incorrect).");
    ReadCategories(true);
    return true;
}

void CSkinXML::LoadSkin(wxXmlNode* pNode, bool& bError)
{
    Walk(pNode, bError, 0);
}

void CSkinXML::ReadInclude(wxXmlNode* pInclude, bool& bError, int depth)
{
    const wxString strFile = GetPropertyValue(pInclude, "file", wxString(), false);
    const wxString normal = NormalName(strFile);
    if (std::find(m_IncludeChain.begin(), m_IncludeChain.end(), normal) != m_IncludeChain.end())
    {
        CLog::ErrorArgs("The file \"%s\" includes itself.", strFile);
        bError = true;
        return;
    }
    if (m_IncludeChain.size() > size_t(c_MaxIncludeDepth))
    {
        CLog::ErrorArgs("The includes nest too deep at the file \"%s\".", strFile);
        bError = true;
        return;
    }
    std::unique_ptr<wxFSFile> file(OpenFile(strFile));
    if (!file)
    {
        CLog::ErrorArgs("Failed to load the file \"%s\".", strFile);
        bError = true;
        return;
    }
    CLog::DebugArgs("Reading file %s", strFile);
    wxXmlDocument doc;
    if (!ParseDocument(*file, doc, m_DocumentBytes, m_DocumentElements))
    {
        CLog::ErrorArgs("Failed to parse the file \"%s\".", strFile);
        bError = true;
        return;
    }
    while (wxXmlNode* child = pInclude->GetChildren())
    {
        pInclude->RemoveChild(child);
        delete child;
    }
    pInclude->AddChild(doc.DetachRoot());   // the included root, moved rather than copied

    m_IncludeChain.push_back(normal);
    Walk(pInclude->GetChildren(), bError, depth + 1);
    m_IncludeChain.pop_back();
}

void CSkinXML::Walk(wxXmlNode* pNode, bool& bError, int depth)
{
    if (depth > c_MaxElementDepth)
    {
        CLog::Error("The elements of the skin nest too deep.");
        bError = true;
        return;
    }
    for (; pNode && !bError; pNode = pNode->GetNext())
    {
        if (pNode->GetType() != wxXML_ELEMENT_NODE)
            continue;   // text and comments hold no definitions
        const wxString name = pNode->GetName().Lower();
        auto collect = [pNode](CXmlNodeList& list) {
            for (wxXmlNode* child = pNode->GetChildren(); child; child = child->GetNext())
                list.push_back(child);
        };
        if (name == "include")
        {
            if (++m_IncludeCount > c_MaxIncludes)
            {
                CLog::Error("The skin includes too many files.");
                bError = true;
                return;
            }
            ReadInclude(pNode, bError, depth);
        }
        else if (name == "elements")
            collect(m_ElementNodes);
        else if (name == "colors")
            collect(m_ColorNodes);
        else if (name == "scripts")
            collect(m_ScriptNodes);
        else if (name == "categories")
            collect(m_CategoryNodes);
        else if (name == "tooltip")
            m_Tooltip = pNode;
        else if (name == "alarm")
            m_Alarm = pNode;
        else if (name == "trayicon")
            m_TrayIcons.push_back(pNode);
        else if (name == "todaywindow" || name == "today")
            m_Today = pNode;
        else if (name == "window")
        {
            const wxString id = GetPropertyValue(pNode, "id", wxString(), false);
            if (id.Contains("/"))
            {
                CLog::ErrorArgs("Window \"%s\" contains an illegal character.", id);
                bError = true;
            }
            else if (id.empty())
            {
                CLog::Error("Window doesn't have any id.");
                bError = true;
            }
            else if (m_Windows.count(id))
            {
                CLog::ErrorArgs("Window with id \"%s\" already exists.", id);
                bError = true;
            }
            else
            {
                m_Windows[id] = pNode;
                m_WindowOrder.push_back(id);
            }
        }
        else if (name == "variables")
            ReadVariables(pNode);
        else if (name == "themes")
            ReadThemes(pNode);
        else if (name == "languages")
            ReadLanguages(pNode);
        else
            Walk(pNode->GetChildren(), bError, depth + 1);
    }
}

wxString CSkinXML::GetPropertyValue(wxXmlNode* pNode, const wxString& strName, const wxString& strDefault,
                                    bool bEvaluate)
{
    wxString value = strDefault;
    if (pNode)
        (void)pNode->GetAttribute(strName, &value);
    value = CheckForConditional(ReplaceVariables(value, m_CurrentWindow));
    if (bEvaluate && value.length() > 1)
        value = wxString::Format("%i", CMathParser::Evaluate(value));
    return value;
}

wxArrayInt CSkinXML::GetPropertyValueArray(wxXmlNode* pNode, const wxString& strName, const wxString& strDefault)
{
    wxString text = strDefault;
    if (pNode)
        (void)pNode->GetAttribute(strName, &text);
    wxArrayInt values;
    for (const wxString& piece : CUtil::ParseStrings(text, ",", false))
        values.Add(CMathParser::Evaluate(CheckForConditional(ReplaceVariables(piece, m_CurrentWindow))));
    return values;
}

wxXmlNode* CSkinXML::GetNode(wxXmlNode* pParent, const wxString& strName)
{
    if (!pParent)
        return nullptr;
    for (wxXmlNode* child = pParent->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName().IsSameAs(strName, false))
            return child;
    return nullptr;
}

int CSkinXML::ReadInt(const wxString& text, int fallback)
{
    const std::string bytes(text.utf8_str());
    const char* start = bytes.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end == start)
        return fallback;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

wxString CSkinXML::FixString(wxString str)
{
    str.Replace("\\n", "<br>");
    return str;
}
