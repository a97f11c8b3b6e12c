// CSkinXML: the categories section (how the events and tasks of each category look, and the
// template from which the look of every custom category is built) and the appearance elements
// that the window and item readers share.
//
// A template declares settings; its attribute values name them between two "#" characters, and
// for each custom category of the skin those names are replaced by the category's values
// (the user's, else the template's defaults). An element named by such a value that the skin
// lacks is made as a bitmap element from the skin's folder (or the archive), else from the
// folder of the setting CustomCategoryIconPath. "[None]" stands for no picture and removes the
// category's calendar day appearance.
#include <memory>

#include <wx/filename.h>
#include <wx/filesys.h>

#include "Application/Core/Log.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/SkinContext.h"

namespace
{
// The integers of a comma-separated text, padded with zeros or cut to the count.
wxArrayInt IntList(const wxString& text, size_t count)
{
    wxArrayInt values = CUtil::ParseInts(text);
    // Callers index the result or store it as a fixed-size list, so the length must be exact. With
    // a count of 4, "5,6" becomes 5,6,0,0; with a count of 2, "1,2,3" becomes 1,2.
    while (values.size() < count)
        values.Add(0);
    while (values.size() > count)
        values.RemoveAt(values.size() - 1);
    return values;
}

bool IsCalendarTarget(const AppearanceItem* item)
{
    return item->target == TARGET_CALENDAR_DAY;
}
}   // namespace

// The text is fetched unevaluated, since a "#name#" is not a number yet; then the category's
// values are put in, and the arithmetic comes last. With an empty strID nothing is replaced, which
// lets fixed categories and the time and text items share this path.
wxString CSkinXML::GetCategoryPropertyValue(wxXmlNode* node, const wxString& name, const wxString& strDefault,
                                            bool bEvaluate, const wxString& strID)
{
    wxString value = GetPropertyValue(node, name, strDefault, false);
    if (!strID.empty())
    {
        CCategoryManager* manager = CSkinContext::Get().GetCategoryManager();
        // Splitting at "#" leaves a name between two marks as an inner piece, so the loop passes
        // over the first and the last piece. "a#Icon#.png" gives three pieces and one lookup, of
        // "Icon". "#zip:a.png" has a single mark and no inner piece, so it stays as it is.
        const wxArrayString pieces = CUtil::ParseStrings(value, "#", true);
        for (size_t i = 1; i + 1 < pieces.size(); ++i)
        {
            const wxString setting = pieces[i];
            // Without a manager the name and its marks are replaced by nothing.
            const wxString replacement = manager ? manager->GetValue(m_SkinName, strID, setting) : wxString();
            value.Replace("#" + setting + "#", replacement);
        }
    }
    // An empty text has to stay empty so that the caller's fallback can apply. A single character
    // is passed on unevaluated, while "2+3" becomes "5".
    if (bEvaluate && value.length() > 1)
        value = wxString::Format("%i", CMathParser::Evaluate(value));
    return value;
}

void CSkinXML::ParseFontEffect(wxXmlNode* node, AppearanceItem* appearance, const wxString& strID)
{
    appearance->effect = CUtil::ParseEffect(GetCategoryPropertyValue(node, "effect", "NORMAL", false, strID));
    appearance->effectColor = GetCategoryPropertyValue(node, "effectcolor", "0,0,0,255", false, strID);
    const wxString offset = GetCategoryPropertyValue(node, "effectoffset", wxString(), false, strID);
    if (offset.empty())
    {
        // A shadow at (0,0) would lie exactly behind its text, so it defaults to (1,1) and other
        // effects to (0,0). The effect therefore has to be parsed before the offset.
        const int shift = appearance->effect == EFFECT_SHADOW ? 1 : 0;
        appearance->effectOffset = wxPoint(shift, shift);
    }
    else
    {
        // A single number sets x alone: "3" gives (3,0).
        const wxArrayInt xy = IntList(offset, 2);
        appearance->effectOffset = wxPoint(xy[0], xy[1]);
    }
    appearance->effectBlur = ReadInt(GetCategoryPropertyValue(node, "effectblur", "0", false, strID), 0);
}

// Returns one item for each accepted appearance child, in document order, as raw pointers that the
// receiver of the array takes over. A null node gives an empty array.
CAppearanceItemArray CSkinXML::ParseAppearance(wxXmlNode* node, wxString strID, const wxString& strDefaultWindow,
                                               bool bIgnoreElementMissing)
{
    CAppearanceItemArray result;
    if (!node)
        return result;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || !child->GetName().IsSameAs("appearance", false))
            continue;
        auto item = std::make_unique<AppearanceItem>();
        // The two defaults serve different cases: def stands in for a missing attribute, fallback
        // for a text that yields no number. A missing priority gives -1000, but priority="#p#"
        // with an empty category value for p gives 1.
        auto number = [&](const char* name, const char* def, int fallback) {
            return ReadInt(GetCategoryPropertyValue(child, name, def, true, strID), fallback);
        };
        auto text = [&](const char* name, const wxString& def) {
            return GetCategoryPropertyValue(child, name, def, false, strID);
        };
        item->target = number("target", "-1", -1);
        item->window = text("window", strDefaultWindow);
        item->priority = number("priority", "-1000", 1);
        item->visible = number("visible", "1", 1);
        item->showAlways = number("showalways", "0", 1);
        item->ignoreDefault = number("ignoredefault", "0", 1);
        item->element = text("element", wxString());
        item->align = CUtil::ParseAlign(text("align", "CENTER"));
        item->color = text("color", "255,255,255,255");
        item->linkColor = text("linkcolor", "200,200,255,255");
        item->padding = IntList(text("padding", "0,0,0,0"), 4);
        item->layer = number("layer", "0", 1);
        item->offset = IntList(text("offset", "0,0"), 2);
        item->indent = number("indent", "0", 0);
        item->scaling = CUtil::ParseScaling(text("scaling", "NONE"));
        item->margins = IntList(text("margins", "0,0,0,0"), 4);
        ParseFontEffect(child, item.get(), strID);
        // ReadCategories passes true for a template, whose appearances may lack an element, and
        // false for a fixed category. A skipped item is freed by its unique_ptr.
        if (item->element.empty() && !bIgnoreElementMissing)
        {
            CLog::WarningArgs("The appearance node for \"%s\" (%s) doesn't have any element.", node->GetName(), strID);
            continue;
        }
        result.push_back(item.release());
    }
    return result;
}

// Runs in two modes. With bJustSettings it registers the template's settings and builds no
// appearances; otherwise it does both, settings first, because the appearances look up their
// values through the manager.
void CSkinXML::ReadCategories(bool bJustSettings)
{
    CCategoryManager* manager = CSkinContext::Get().GetCategoryManager();
    for (wxXmlNode* node : m_CategoryNodes)
    {
        if (!node || node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (node->GetName().IsSameAs("category", false))
        {
            if (bJustSettings)
                continue;
            const wxString id = GetPropertyValue(node, "id");
            const CAppearanceItemArray items = ParseAppearance(node, wxString(), wxString(), false);
            if (!items.empty())
                m_CategoryAppearances.AddAppearanceItems(id, items);
            continue;
        }
        if (!node->GetName().IsSameAs("template", false))
            continue;
        if (!manager)
        {
            CLog::Debug("No category manager: the category template is not read.");
            continue;
        }
        // Cleared first, so that a repeated read does not add to the settings of an earlier one.
        manager->ClearCategorySettings(m_SkinName);
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE || !child->GetName().IsSameAs("setting", false))
                continue;
            auto setting = std::make_unique<CustomCategorySetting>();
            setting->strName = GetPropertyValue(child, "name");
            // Values refer to a setting by its name, so one without a name could not be used and
            // is dropped.
            if (setting->strName.empty())
                continue;
            setting->strType = GetPropertyValue(child, "type", "text");
            setting->strDefault = GetPropertyValue(child, "default");
            setting->strValues = GetPropertyValue(child, "values");
            setting->strDescription = GetPropertyValue(child, "description");
            setting->strPath = GetPropertyValue(child, "path");
            CUtil::AddPathSeparator(setting->strPath);
            manager->AddCategorySetting(m_SkinName, std::move(setting));
        }
        if (bJustSettings)
            continue;
        // A copy: reading the values may not change the manager's list under the walk.
        const wxArrayString categories = manager->GetCustomCategories(m_SkinName);
        for (const wxString& category : categories)
        {
            CAppearanceItemArray items = ParseAppearance(node, category, wxString(), true);
            if (items.empty())
                continue;
            // These point into items and own nothing. Each holds the latest calendar day item of
            // its kind that the walk has passed: icon one with showAlways equal to 1, day one with
            // another value.
            AppearanceItem* icon = nullptr;
            AppearanceItem* day = nullptr;
            for (size_t i = 0; i < items.size(); ++i)
            {
                AppearanceItem* item = items[i];
                if (IsCalendarTarget(item))
                {
                    if (item->showAlways == 1)
                        icon = item;
                    else
                        day = item;
                }
                // Worked out before the removal below, which may delete this very item; item must
                // not be read after that.
                const bool none = item->element.StartsWith("[None]");
                if (!item->element.empty() && !none && !CheckElement(item->element))
                    MakeCategoryElement(item->element);
                if (day && none)
                {
                    if (icon)
                        icon->ignoreDefault = 1;
                    for (size_t j = 0; j < items.size(); ++j)
                        if (items[j] == day)
                        {
                            // Erasing takes out the pointer but does not free the item, which is
                            // deleted after the loop.
                            items.erase(items.begin() + long(j));
                            // With i = 2 and day at 1, the old item 3 moves to 2; i drops to 1 and
                            // the loop's increment brings it back to 2, so no item is skipped. At
                            // i = 0 the unsigned index wraps round and the increment returns it to
                            // 0.
                            if (j <= i)
                                --i;   // the walk goes on behind the removed one
                            break;
                        }
                    delete day;
                    // Reset so that a further "[None]" item in the same list does not delete it a
                    // second time.
                    day = nullptr;
                }
            }
            // The list can be empty by now, since the check above ran before the removal; the
            // category is overwritten all the same.
            m_CategoryAppearances.OverwriteAppearanceItems(category, items);
        }
    }
}

// The element's id is the value itself, exactly as the appearance names it, so the appearance
// finds it without being changed.
void CSkinXML::MakeCategoryElement(const wxString& strElement)
{
    wxString location;
    wxString folder;   // that the picture must really lie in: the skin's, for a file of it
    if (strElement.StartsWith("#zip:", &location))
    {
        // Leading slashes are dropped for the name check: "#zip:/icons/a.png" is checked as
        // "icons/a.png". The URL below is built from the full strElement, because its "#zip:" part
        // tells wxFileSystem to look inside the archive.
        while (location.StartsWith("/"))
            location.Remove(0, 1);
        if (!IsSafeFileName(location, true))
        {
            CLog::ErrorArgs("The file name \"%s\" is refused: a skin names its files inside its own folder.",
                            strElement);
            return;
        }
        location = wxFileSystem::FileNameToURL(m_SkinPath) + strElement;
    }
    else
    {
        // Checked before a folder is put in front, so the rule covers the icon path as well as the
        // skin's folder.
        if (!IsSafeFileName(strElement, false))
        {
            CLog::ErrorArgs("The file name \"%s\" is refused: a skin names its files inside its own folder.",
                            strElement);
            return;
        }
        wxString path = SkinFolder() + "/" + strElement;
        // The skin's own file wins over one of the same name in the icon path. A picture from the
        // icon path leaves folder empty, since it lies outside the skin's folder.
        if (!wxFileName::FileExists(path))
        {
            wxString icons;
            if (const CConfig* config = CSkinContext::Get().GetConfig())
                icons = config->CustomCategoryIconPath.GetValue();
            CUtil::AddPathSeparator(icons);
            path = icons + strElement;
        }
        else if (!m_Zipped)
            folder = SkinFolder();
        location = wxFileSystem::FileNameToURL(wxFileName(path));
    }
    auto element = new CElementBitmap(strElement);
    element->SetFile(location);
    element->SetFolder(folder);
    (void)AddElement(element, false);
}
