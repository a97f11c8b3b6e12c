#include "Application/Items/ItemAppearanceKeys.h"

#include "Application/Model/Util.h"
#include "Application/Skins/Appearance.h"

namespace
{
// A decimal integer at the start of the text (blanks first); 0 without one.
int LeadingInt(const wxString& text)
{
    wxString number = text;
    number.Trim(false).Trim(true);
    size_t end = 0;
    if (end < number.length() && (number[end] == '-' || number[end] == '+'))
        ++end;
    while (end < number.length() && number[end] >= '0' && number[end] <= '9')
        ++end;
    long value = 0;
    if (!number.Left(end).ToLong(&value))
        return 0;
    return int(value);
}
}   // namespace

bool CItemAppearanceKeys::Set(AppearanceItem& appearance, const wxString& key, const wxString& value)
{
    if (key == "element")
        appearance.element = value;
    else if (key == "color")
        appearance.color = value;
    else if (key == "align")
        appearance.align = CUtil::ParseAlign(value);
    else if (key == "effect")
        appearance.effect = CUtil::ParseEffect(value);
    else if (key == "effectcolor")
        appearance.effectColor = value;
    else if (key == "effectblur")
        appearance.effectBlur = LeadingInt(value);
    else if (key == "effectoffset")
    {
        // "x,y"; a missing number is 0.
        const int comma = value.Find(',');
        appearance.effectOffset.x = LeadingInt(comma == wxNOT_FOUND ? value : value.Left(size_t(comma)));
        appearance.effectOffset.y = comma == wxNOT_FOUND ? 0 : LeadingInt(value.Mid(size_t(comma) + 1));
    }
    else
        return false;
    return true;
}

bool CItemAppearanceKeys::Get(const AppearanceItem& appearance, const wxString& key, wxString& result)
{
    if (key == "element")
        result = appearance.element;
    else if (key == "color")
        result = appearance.color;
    else if (key == "align")
        result = CUtil::CreateAlign(appearance.align);
    else if (key == "effect")
        result = CUtil::CreateEffect(appearance.effect);
    else if (key == "effectcolor")
        result = appearance.effectColor;
    else if (key == "effectblur")
        result = wxString::Format("%i", appearance.effectBlur);
    else if (key == "effectoffset")
        result = wxString::Format("%i,%i", appearance.effectOffset.x, appearance.effectOffset.y);
    else
        return false;
    return true;
}
