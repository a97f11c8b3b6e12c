// CSkinXML: what is built from the definitions that are neither windows nor categories: the
// skin's description, its drawing elements with their image filters, its named colours, its
// variables, themes and languages, and its Lua scripts.
//
// Every attribute passes through GetPropertyValue (variables, then one conditional). Its text
// is then read by kind: a number is evaluated and read as its leading integer, a whole number
// is read so without evaluation, a real as its leading decimal number, a real expression by
// the floating-point evaluator; an attribute applied "when present" is left at the element's
// own default when it is empty after substitution.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <lua.hpp>
#include <wx/filesys.h>

#include "Application/Core/HtmlEscape.h"
#include "Application/Core/Log.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/ScriptState.h"
#include "Application/Model/Util.h"
#include "Application/Skins/VariableArray.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Skins/ElementGradient.h"
#include "Application/Skins/ElementSolid.h"
#include "Application/Skins/SkinContext.h"

namespace
{
// The decimal number at the start of the text, else the fallback.
double LeadingReal(const wxString& text, double fallback)
{
    const std::string bytes(text.utf8_str());
    char* end = nullptr;
    const double value = std::strtod(bytes.c_str(), &end);
    return end == bytes.c_str() ? fallback : value;
}

// The text of the first child of the node (a text node's content); empty without one.
wxString FirstChildText(const wxXmlNode* pNode)
{
    const wxXmlNode* child = pNode ? pNode->GetChildren() : nullptr;
    return child ? child->GetContent() : wxString();
}

int FontFamily(const wxString& word)
{
    static const char* const names[] = {"DECORATIVE", "ROMAN", "SCRIPT", "SWISS", "MODERN", "TELETYPE"};
    for (int i = 0; i < 6; ++i)
        if (word.IsSameAs(names[i], false))
            return 71 + i;
    return 70;
}

// The hue, saturation, value, brightness and contrast of a bitmap's filter or of a colour, each
// a real expression applied when present.
template <class T> void ReadAdjustments(CSkinXML& skin, wxXmlNode* pNode, T& target)
{
    struct Adjustment
    {
        const char* name;
        void (T::*set)(double);
    };
    static const Adjustment adjustments[] = {
        {"hue", &T::SetHue},
        {"saturation", &T::SetSaturation},
        {"value", &T::SetValue},
        {"brightness", &T::SetBrightness},
        {"contrast", &T::SetContrast},
    };
    for (const Adjustment& adjustment : adjustments)
    {
        const wxString text = skin.GetPropertyValue(pNode, adjustment.name);
        if (!text.empty())
            (target.*adjustment.set)(CMathParser::EvaluateDouble(text));
    }
}

int FontScale(const wxString& strSkinName)
{
    if (const CConfig* config = CSkinContext::Get().GetConfig())
        return config->FontScale.Get(strSkinName, "");
    return 100;
}
}   // namespace

SkinInfo* CSkinXML::GetSkinInfo()
{
    auto info = std::make_unique<SkinInfo>();
    if (wxXmlNode* node = GetNode(m_SkinRoot, "info"))
    {
        info->version = FirstChildText(GetNode(node, "version"));
        info->author = FirstChildText(GetNode(node, "author"));
        info->email = FirstChildText(GetNode(node, "email"));
        info->homepage = FirstChildText(GetNode(node, "homepage"));
        info->comment = FixString(FirstChildText(GetNode(node, "comment")));
        if (wxXmlNode* history = GetNode(node, "history"))
            for (wxXmlNode* entry = history->GetChildren(); entry; entry = entry->GetNext())
            {
                if (entry->GetType() != wxXML_ELEMENT_NODE || entry->GetName() != "version" || !entry->GetChildren())
                    continue;
                // The skin's texts are escaped: the description page shows them, never runs them.
                info->history += "<li><b>" + EscapeHtml(entry->GetAttribute("value")) + "</b> - " +
                                 FixString(EscapeHtml(FirstChildText(entry))) + "</li>";
            }
        const wxString screenshot = FirstChildText(GetNode(node, "screenshot"));
        if (!screenshot.empty())
        {
            info->screenshot = GetFullPath(screenshot);
            info->screenshot.Replace("\\", "/");
        }
    }
    for (const auto& window : m_Windows)
        info->windows.Add(window.first);
    info->windows.Sort();
    for (const wxString& id : m_WindowOrder)
        if (GetPropertyValue(m_Windows[id], "default", "0", true) == "1")
            info->defaultWindows.Add(id);
    info->installedAddons = ReadAddons(true);
    info->trayIconElements = ReadTrayIconElements();
    CopyVariableMap(m_Variables, info->variables);
    info->support = SKIN_SUPPORT_XML | SKIN_SUPPORT_TRAYICON;
    if (m_Tooltip)
        info->support |= SKIN_SUPPORT_TOOLTIP;
    if (m_Alarm)
        info->support |= SKIN_SUPPORT_ALARM;
    if (m_Today)
        info->support |= SKIN_SUPPORT_TODAY;
    return info.release();
}

bool CSkinXML::ReadElements()
{
    for (wxXmlNode* node : m_ElementNodes)
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString id = GetPropertyValue(node, "id");
        const wxString kind = node->GetName().Lower();
        CElement* element = nullptr;
        if (kind == "bitmap" || kind == "bitmapfont")
        {
            CElementBitmap* bitmap;
            CElementBitmapFont* font = nullptr;
            if (kind == "bitmap")
                bitmap = new CElementBitmap(id);
            else
                bitmap = font = new CElementBitmapFont(id);
            element = bitmap;
            const wxString file = GetPropertyValue(node, "file");
            bitmap->SetFile(file.empty() ? wxString() : GetFullPath(file));
            if (!m_Zipped)
                bitmap->SetFolder(SkinFolder());
            const wxString frames = GetPropertyValue(node, "frames");
            if (!frames.empty())
                bitmap->SetFrames(std::max(1, ReadInt(frames, 1)));
            if (font)
            {
                font->SetSeparation(ReadInt(GetPropertyValue(node, "separation", "0", true), 10));
                const wxString alphabet = GetPropertyValue(node, "alphabet");
                if (!alphabet.empty())
                    font->SetAlphabet(alphabet);
            }
            else
            {
                if (GetPropertyValue(node, "ignorefirstframe", "0") == "1")
                    bitmap->IgnoreFirstFrame();
                const wxString rotate = GetPropertyValue(node, "rotate");
                if (!rotate.empty())
                    bitmap->SetRotate(LeadingReal(rotate, 1));
            }
            ReadImageFilter(bitmap, node);
        }
        else if (kind == "font")
        {
            const int size = ReadInt(GetPropertyValue(node, "size", "10", true), 10);
            const wxString family = GetPropertyValue(node, "family", "DEFAULT");
            const wxString style = GetPropertyValue(node, "style", "NORMAL");
            const wxString weight = GetPropertyValue(node, "weight", "NORMAL");
            const wxString line = GetPropertyValue(node, "line", "NOLINE");
            const int uppercase = ReadInt(GetPropertyValue(node, "uppercase", "0", true), 0);
            const wxString face = GetPropertyValue(node, "facename");

            auto font = new CElementFont(id);
            element = font;
            font->SetSize(static_cast<int>(static_cast<long long>(FontScale(m_SkinName)) * size / 100));
            font->SetFamily(FontFamily(family));
            font->SetStyle(style.IsSameAs("SLANT", false) ? 94 : style.IsSameAs("ITALIC", false) ? 93 : 90);
            font->SetWeight(weight.IsSameAs("LIGHT", false) ? 300 : weight.IsSameAs("BOLD", false) ? 700 : 400);
            font->SetUnderlined(line.IsSameAs("UNDERLINE", false));
            font->SetFace(face);
            // A number outside the five cases changes no case.
            font->SetUpperCase(uppercase >= CElementFont::NONE && uppercase <= CElementFont::TITLECASE
                                   ? static_cast<CElementFont::eUppercase>(uppercase)
                                   : CElementFont::NONE);
            if (line.IsSameAs("STRIKETHROUGH", false))
                font->SetStrikeThrough();
        }
        else if (kind == "solid")
        {
            auto solid = new CElementSolid(id);
            element = solid;
            solid->SetColor(CUtil::ParseInts(GetPropertyValue(node, "color", "255,255,255,255")));
        }
        else if (kind == "gradient")
        {
            auto gradient = new CElementGradient(id);
            element = gradient;
            gradient->SetColor1(CUtil::ParseInts(GetPropertyValue(node, "color1", "0,0,0,255")));
            gradient->SetColor2(CUtil::ParseInts(GetPropertyValue(node, "color2", "255,255,255,255")));
            gradient->SetDirection(GetPropertyValue(node, "direction", "HORIZONTAL"));
        }
        if (element)
            (void)AddElement(element, false);   // the first definition of an id stays
    }
    (void)CSkin::ReadElements();
    return true;
}

void CSkinXML::ReadImageFilter(CElementBitmap* pBitmap, wxXmlNode* pElement)
{
    const wxString opacity = GetPropertyValue(pElement, "opacity", "100", true);
    const int unset = INT_MIN;
    const int value = ReadInt(opacity, unset);
    if (value != unset)
        pBitmap->SetOpacity(value);
    ReadAdjustments(*this, pElement, *pBitmap);
}

bool CSkinXML::ReadColors()
{
    for (wxXmlNode* node : m_ColorNodes)
    {
        if (!node || node->GetType() != wxXML_ELEMENT_NODE || !node->GetName().IsSameAs("color", false))
            continue;
        auto color = std::make_unique<CColor>(GetPropertyValue(node, "id"));
        // Without rgba the colour stays at the starting colour of a colour variable, opaque
        // black, which is set here so that the variable hands out a valid colour.
        const wxString rgba = GetPropertyValue(node, "rgba");
        color->SetColor(rgba.empty() ? wxColour(0, 0, 0, 255) : CUtil::ParseColor(rgba));
        ReadAdjustments(*this, node, *color);
        (void)AddColor(color.release());   // a later definition of an id replaces the earlier
    }
    return true;
}

void CSkinXML::ReadVariables(wxXmlNode* pVariablesNode)
{
    for (wxXmlNode* node = pVariablesNode->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() == wxXML_COMMENT_NODE)
            continue;
        const wxString name = GetPropertyValue(node, "name");
        if (!name.empty() && !IsPlainVariableName(name))
        {
            CLog::ErrorArgs("Variable \"%s\" cannot be created because its name contains an illegal character.",
                            name);
            continue;
        }
        const wxString defaultValue = GetPropertyValue(node, "default");
        const wxString window = GetPropertyValue(node, "window");
        const wxString values = GetPropertyValue(node, "values");
        const wxString description = GetPropertyValue(node, "description");
        const int hidden = ReadInt(GetPropertyValue(node, "hidden", "0", true), 0);
        const wxString type = GetPropertyValue(node, "type");
        wxString stored;
        if (CConfig* config = CSkinContext::Get().GetConfig())
            stored = config->ReadVariable(m_SkinName, window, name);
        CLog::DebugArgs("Variable: %s: %s (Set to %s)", name, defaultValue, stored.empty() ? wxString("N/A") : stored);
        if (!name.empty())
            CreateVariableValue(window, name, defaultValue, description, values, type, hidden != 0);
    }
}

void CSkinXML::ReadThemes(wxXmlNode* /*pThemesNode*/)
{
    // A themes section is accepted and changes nothing: themes leave the variables alone, and
    // nothing inside one is read as a definition.
}

void CSkinXML::ReadLanguages(wxXmlNode* pLanguagesNode)
{
    for (wxXmlNode* node = pLanguagesNode->GetChildren(); node; node = node->GetNext())
    {
        const wxString name = GetPropertyValue(node, "name");
        if (!name.empty())
            m_LanguageNames.Add(name);
    }
}

wxArrayString* CSkinXML::GetLanguages()
{
    return &m_LanguageNames;
}

void CSkinXML::LoadScripts(lua_State* luaState)
{
    if (!luaState)
        return;
    for (wxXmlNode* node : m_ScriptNodes)
    {
        const wxString name = GetPropertyValue(node, "file");
        if (name.empty())
            continue;
        std::unique_ptr<wxFSFile> file(OpenFile(name));
        wxInputStream* stream = file ? file->GetStream() : nullptr;
        if (!stream)
        {
            CLog::ErrorArgs("Unable to open file \"%s\"", name);
            continue;
        }
        std::string text;
        char chunk[16384];
        while (!stream->Eof())
        {
            stream->Read(chunk, sizeof chunk);
            if (stream->LastRead() == 0)
                break;
            text.append(chunk, stream->LastRead());
        }
        file.reset();

        const std::string chunkName(name.mb_str());
        // Stack effect: none. Text chunks only: a precompiled chunk in a package could break
        // the interpreter.
        if (luaL_loadbufferx(luaState, text.data(), text.size(), chunkName.c_str(), "t") != LUA_OK)
        {
            CLog::ErrorArgs("Unable to load script \"%s\"\n%s", name, CScriptState::ErrorText(luaState, wxString()));
            lua_pop(luaState, 1);
            continue;
        }
        if (CScriptState::ProtectedCall(luaState, 0, 0) != LUA_OK)
        {
            CLog::ErrorArgs("Unable to parse script \"%s\": %s", name, CScriptState::ErrorText(luaState, wxString()));
            lua_pop(luaState, 1);
        }
    }
}
