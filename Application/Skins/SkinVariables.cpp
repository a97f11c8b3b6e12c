// CSkin's variables and the substitution of attribute values: "%name%" with a variable's value,
// "#SCALE#" with the scale of fonts, and one "condition ? first : second".
//
// A window opened more than once has copies whose ids carry ".n" after the window's id: a
// definition is always found under the window's own id, while the user's value is stored under
// the copy's full id, so every copy keeps values of its own.
#include <algorithm>
#include <climits>
#include <cmath>

#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Application/Model/DefaultFormat.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Skin.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Skins/VariableArray.h"

// The FontScale percentage (1 when 0 or less) times the display's scale.
double CSkin::SizeScale()
{
    CSkinContext& context = CSkinContext::Get();
    double scale = 1.0;
    if (const CConfig* config = context.GetConfig())
    {
        const int percent = config->FontScale.Get("", "");
        if (percent > 0)
            scale = percent / 100.0;
    }
    return scale * context.GetDPIScale();
}

int CSkin::ScaledWidth(int pixels)
{
    if (pixels <= 0)
        return pixels;
    const double scaled = std::round(pixels * SizeScale());
    if (std::isnan(scaled))
        return pixels;
    // A width stays a width however small or large the scale: at least one pixel, at most the
    // largest an int holds.
    return static_cast<int>(std::clamp(scaled, 1.0, static_cast<double>(INT_MAX)));
}

void CSkin::CreateVariableValue(const wxString& strID, const wxString& strVariable, const wxString& strValue,
                                const wxString& strDescription, const wxString& strValues, const wxString& strType,
                                bool bHidden)
{
    // The name becomes a key of the settings file: one that could reach another group (or, from
    // a skin's script, another skin's) is never declared, so it is never stored either.
    if (!IsPlainVariableName(strVariable))
    {
        CLog::ErrorArgs("Variable \"%s\" cannot be created because its name contains an illegal character.",
                        strVariable);
        return;
    }
    Variable variable;
    variable.hidden = bHidden;
    variable.name = strVariable;
    variable.defaultValue = strValue;
    variable.value = strValue;
    variable.values = strValues;
    variable.description = strDescription;
    variable.type = strType;
    m_Variables[strID][strVariable] = variable;
}

const Variable* CSkin::FindDefinition(const wxString& strID, const wxString& strVariable) const
{
    wxString window;
    CUtil::SplitWindowID(strID, window, nullptr);
    const auto variables = m_Variables.find(window);
    if (variables == m_Variables.end())
        return nullptr;
    const auto it = variables->second.find(strVariable);
    return it == variables->second.end() ? nullptr : &it->second;
}

bool CSkin::SetVariableValue(const wxString& strID, const wxString& strVariable, const wxString& strValue)
{
    // The id exactly as given: a copy's id declares nothing.
    const auto variables = m_Variables.find(strID);
    if (variables == m_Variables.end())
        return false;
    const auto it = variables->second.find(strVariable);
    if (it == variables->second.end())
        return false;
    Variable& variable = it->second;
    CLog::DebugArgs("Changed %s from %s to %s.", strVariable, variable.value, strValue);
    variable.value = strValue;
    if (CConfig* config = CSkinContext::Get().GetConfig())
        config->WriteVariable(m_SkinName, strID, strVariable, strValue);
    else
        CLog::DebugArgs("No settings: the variable %s is kept in memory only.", strVariable);
    return true;
}

wxString CSkin::GetVariableValue(const wxString& strID, const wxString& strVariable)
{
    const Variable* variable = FindDefinition(strID, strVariable);
    if (!variable)
        return wxString();
    CConfig* config = CSkinContext::Get().GetConfig();
    wxString value;
    if (config)
        value = config->ReadVariable(m_SkinName, strID, strVariable);
    if (value.empty())
        value = variable->value;

    if (variable->type == L"boolean")
    {
        if (value == L"false")
            value = L"0";
        else if (value == L"true")
            value = L"1";
    }
    else if (variable->type == L"timeformat" && value.empty())
    {
        value = config ? config->TimeFormat.GetValue() : wxString();
        if (CDefaultFormat::Is(value))
            value = L"%#H:%M";
    }
    else if (variable->type == L"dateformat" && value.empty())
    {
        value = config ? config->DateFormat.GetValue() : wxString();
        if (CDefaultFormat::Is(value))
            value = L"%#d.%#m.";
    }
    return value;
}

wxString CSkin::GetVariableValues(const wxString& strID, const wxString& strVariable)
{
    const Variable* variable = FindDefinition(strID, strVariable);
    return variable ? variable->values : wxString();
}

wxString CSkin::GetVariableDescriptions(const wxString& strID, const wxString& strVariable)
{
    const Variable* variable = FindDefinition(strID, strVariable);
    return variable ? variable->description : wxString();
}

wxArrayString CSkin::GetAllVariables(const wxString& strID)
{
    wxArrayString names;
    const auto variables = m_Variables.find(strID);
    if (variables != m_Variables.end())
        for (const auto& entry : variables->second)
            names.Add(entry.first);
    return names;
}

void CSkin::SetThemeVariableValue(const wxString&, const wxString&, const wxString&)
{
    // A theme changes the look only: the user's variables keep their values.
}

// Its literals are wide: a narrow one is converted through the locale at each use, and every
// attribute of a skin passes through here.
wxString CSkin::ReplaceVariables(const wxString& strOldValue, const wxString& strCurrentWindow)
{
    // The pieces between the percent signs, empty ones kept: p0 % p1 % ... % pk.
    std::vector<wxString> pieces(1);
    for (const wxUniChar ch : strOldValue)
    {
        if (ch == '%')
            pieces.emplace_back();
        else
            pieces.back() += ch;
    }
    const size_t k = pieces.size() - 1;

    wxString result;
    if (k < 2)
        result = strOldValue;
    else
    {
        result = pieces[0];
        size_t i = 1;
        // Each piece with a percent sign on both sides is a candidate name.
        while (i < k)
        {
            wxString value = GetVariableValue(strCurrentWindow, pieces[i]);
            if (value.empty())
                value = GetVariableValue(wxString(), pieces[i]);
            if (value.empty())
            {
                // No variable: its closing percent sign may open the next name.
                result += L"%" + pieces[i];
                ++i;
                continue;
            }
            if (value == L"true")
                value = L"1";
            else if (value == L"false")
                value = L"0";
            result += value + pieces[i + 1];
            i += 2;
        }
        if (i == k)
            result += L"%" + pieces[k];
    }

    if (result.find(L'#') != wxString::npos)
        result.Replace(L"#SCALE#", CUtil::FromDouble(SizeScale()));
    return result;
}

wxString CSkin::CheckForConditional(const wxString& strValue)
{
    const size_t question = strValue.find('?');
    const size_t colon = strValue.find(':');
    if (question == wxString::npos || colon == wxString::npos || colon < question)
        return strValue;
    wxString condition = strValue.Left(question);
    wxString first = strValue.Mid(question + 1, colon - question - 1);
    wxString second = strValue.Mid(colon + 1);
    condition.Trim(true).Trim(false);
    const bool chosen = CMathParser::Evaluate(condition) != 0;
    wxString& result = chosen ? first : second;
    return result.Trim(true).Trim(false);
}

wxString CSkin::RecalculateValue(const wxString& strValue, const wxString& strCurrentWindow)
{
    const wxString value = ReplaceVariables(strValue, strCurrentWindow);
    if (value.length() > 1)
        return wxString::Format("%i", CMathParser::Evaluate(value));
    return value;
}

void CSkin::CopyVariableMap(const CVariableMapMap& src, CVariableMapMap& dest)
{
    for (const auto& window : src)
        for (const auto& variable : window.second)
            dest[window.first][variable.first] = variable.second;
}

void CSkin::DeleteVariableMap(CVariableMapMap& map)
{
    map.clear();
}

int SortVariables(Variable** a, Variable** b)
{
    return ((*a)->skin + (*a)->name).CmpNoCase((*b)->skin + (*b)->name);
}

bool IsPlainVariableName(const wxString& strName)
{
    if (strName.empty() || strName.Contains("..") || strName.Contains("/") || strName.Contains("\\"))
        return false;
    for (wxUniChar ch : strName)
    {
        const wxUint32 code = ch.GetValue();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            return false;
    }
    return true;
}
