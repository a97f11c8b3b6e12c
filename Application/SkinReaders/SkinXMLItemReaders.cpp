// CSkinXML: the attributes every item shares (id, rectangle, anchors, visibility, stacking
// order, extra area) and the readers of the image, time and text items, which the item walk,
// the window builders and the calendar and list readers share.
//
// The rectangle is given either by a position and a size (x, y, w, h and one origin) or by two
// corners (x1, y1, x2, y2, each with its origin); a non-empty x1 chooses the corner form. The
// coordinates stay texts, since the item evaluates them as expressions at every layout; their
// raw copies, as written in the file, let it substitute them afresh when variables change.
#include <memory>

#include "Application/Core/Log.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemText.h"
#include "Application/Items/ItemTime.h"
#include "Application/SkinReaders/SkinXML.h"

// Returns the attribute as written, with no variables put in. GetAttribute leaves value untouched
// when the attribute is missing, so def survives; a null node gives def too.
wxString CSkinXML::RawValue(wxXmlNode* node, const wxString& name, const wxString& def)
{
    wxString value = def;
    if (node)
        (void)node->GetAttribute(name, &value);
    return value;
}

// ParseTime, ParseText and ParseImage call this before reading their own attributes. The id is set
// first because later messages name the item by it.
void CSkinXML::ParseCommonProperties(wxXmlNode* element, CItem* item)
{
    item->SetID(GetPropertyValue(element, "id"));
    // The form is chosen after substitution, so an x1 holding a variable that is empty selects the
    // position form.
    const wxString x1 = GetPropertyValue(element, "x1");
    if (x1.empty())
    {
        // The position form stores x and y in the first corner's fields and leaves the second
        // corner unset. A missing w or h stays empty rather than becoming "0".
        item->SetX1Raw(RawValue(element, "x", "0"));
        item->SetY1Raw(RawValue(element, "y", "0"));
        item->SetWRaw(RawValue(element, "w", ""));
        item->SetHRaw(RawValue(element, "h", ""));
        item->SetX1(GetPropertyValue(element, "x", "0"));
        item->SetY1(GetPropertyValue(element, "y", "0"));
        item->SetW(GetPropertyValue(element, "w"));
        item->SetH(GetPropertyValue(element, "h"));
        const eAlign origin = CUtil::ParseAlign(GetPropertyValue(element, "origin", "TOP-LEFT"));
        // A position has a single origin, so both corners get the same one; the corner form reads
        // one for each.
        item->SetOrigin1(origin);
        item->SetOrigin2(origin);
    }
    else
    {
        item->SetX1Raw(RawValue(element, "x1", ""));
        item->SetY1Raw(RawValue(element, "y1", ""));
        item->SetX2Raw(RawValue(element, "x2", ""));
        item->SetY2Raw(RawValue(element, "y2", ""));
        const wxString y1 = GetPropertyValue(element, "y1");
        const wxString x2 = GetPropertyValue(element, "x2");
        const wxString y2 = GetPropertyValue(element, "y2");
        item->SetX1(x1);
        item->SetY1(y1);
        item->SetX2(x2);
        item->SetY2(y2);
        item->SetOrigin1(CUtil::ParseAlign(GetPropertyValue(element, "origin1", "TOP-LEFT")));
        item->SetOrigin2(CUtil::ParseAlign(GetPropertyValue(element, "origin2", "TOP-LEFT")));
    }
    // Any number but zero shows the item, unlike the image switches, which need exactly 1.
    item->SetVisible(ReadNumber(element, "visible", "1", 1) != 0);
    item->SetZOrder(ReadNumber(element, "zorder", "0", 0));
    const wxArrayInt extra = GetPropertyValueArray(element, "extraarea", "0,0,0,0");
    // A list that does not have four values is not applied, so the item keeps the extra area it
    // was created with. Appearances differ here: their lists are padded with zeros.
    if (HasFourValues(extra, "Unable to parse the extraarea for the item \"%s\".", item->GetID()))
        item->SetExtraArea(extra);
}

// Fills the item completely even when it returns false; the result tells the caller whether the
// item has an element to draw with. ReadChildItems drops a refused item.
bool CSkinXML::ParseTime(CWindowContainer* /*window*/, wxXmlNode* element, CItemTime* item)
{
    ParseCommonProperties(element, item);
    const wxString strElement = GetPropertyValue(element, "element");
    const wxString color = GetPropertyValue(element, "color", "255,255,255,255");
    const eAlign align = CUtil::ParseAlign(GetPropertyValue(element, "align", "BOTTOM-RIGHT"));
    const wxString format = GetPropertyValue(element, "format", "%X");
    // The default is the translated word for "Local", so its text depends on the language in use.
    const wxString zone = GetPropertyValue(element, "timezone", _("Local"));
    // A missing dst counts as 1 and turns this on, while a text that gives no number falls back to
    // 0 and turns it off. The antialias switch works the same way.
    const bool dst = ReadNumber(element, "dst", "1", 0) != 0;
    const int remainder = ReadNumber(element, "remainder", "60", 60);
    const int cx = ReadNumber(element, "cx", "0", 0);
    const int cy = ReadNumber(element, "cy", "0", 0);
    const bool antialias = ReadNumber(element, "antialias", "1", 0) != 0;
    const wxString showMonth = GetPropertyValue(element, "showmonth");
    item->SetElement(strElement);
    item->SetAlign(align);
    item->SetFormat(format);
    item->SetTimeZone(zone, dst);
    item->SetRemainder(remainder);
    item->SetCoR(wxPoint(cx, cy));
    item->SetAntialias(antialias);
    item->SetFontColor(color);
    item->SetShowMonth(showMonth);
    // The empty id means that no category values are put in. The effect is written straight into
    // the item's own appearance.
    ParseFontEffect(element, item->GetAppearance(), wxString());
    if (strElement.empty())
    {
        CLog::WarningArgs("The time with id \"%s\" doesn't have an element.", item->GetID());
        return false;
    }
    return true;
}

// Follows the same contract as ParseTime: all attributes are applied first, and false reports a
// missing element.
bool CSkinXML::ParseText(CWindowContainer* /*window*/, wxXmlNode* element, CItemText* item)
{
    ParseCommonProperties(element, item);
    const wxString strElement = GetPropertyValue(element, "element");
    const wxString color = GetPropertyValue(element, "color", "255,255,255,255");
    // This default is a neutral grey, while ParseAppearance uses 200,200,255,255 for links, so the
    // two are not interchangeable.
    const wxString linkColor = GetPropertyValue(element, "linkcolor", "200,200,200,255");
    const eAlign align = CUtil::ParseAlign(GetPropertyValue(element, "align", "BOTTOM-RIGHT"));
    const wxString text = GetPropertyValue(element, "text");
    const int lines = ReadNumber(element, "lines", "0", 0);
    item->SetLines(lines);
    item->SetText(text);
    item->SetElement(strElement);
    item->SetAlign(align);
    item->SetFontColor(color);
    item->SetLinkColor(linkColor);
    ParseFontEffect(element, item->GetAppearance(), wxString());
    if (strElement.empty())
    {
        CLog::WarningArgs("The text with id \"%s\" doesn't have an element.", item->GetID());
        return false;
    }
    return true;
}

bool CSkinXML::ParseImage(CWindowContainer* /*window*/, wxXmlNode* element, CItemImage* item)
{
    ParseCommonProperties(element, item);
    const wxString strElement = GetPropertyValue(element, "element");
    const eScaling scaling = CUtil::ParseScaling(GetPropertyValue(element, "scaling", "STRETCH"));
    // A missing frame gives 0, a text without a number gives 1.
    const int frame = ReadNumber(element, "frame", "0", 1);
    const wxArrayInt margins = GetPropertyValueArray(element, "margins", "0,0,0,0");
    const wxString tooltip = GetPropertyValue(element, "tooltip");
    // Only exactly 1 turns these on.
    const bool minSize = ReadNumber(element, "minsizefromimage", "1", 1) == 1;
    // Missing leaves this off, but a text that gives no number falls back to 1 and turns it on.
    const bool maxSize = ReadNumber(element, "maxsizefromimage", "0", 1) == 1;
    const eAlign align = CUtil::ParseAlign(GetPropertyValue(element, "align", "TOP-LEFT"));
    const int threshold = ReadNumber(element, "alphathreshold", "0", 0, false);
    item->SetMinSizeFromImage(minSize);
    item->SetMaxSizeFromImage(maxSize);
    item->SetElement(strElement);
    item->SetFrame(frame);
    item->SetScaling(scaling);
    item->SetTooltip(tooltip);
    item->SetAlign(align);
    item->SetAlphaThreshold(threshold);
    if (HasFourValues(margins, "Unable to parse the margins for the item \"%s\".", item->GetID()))
        item->SetMargins(margins);
    // A button may do without an element, a plain image may not. The dynamic_cast tells them
    // apart, because a button reaches this reader as a CItemImage. Unlike the time and text
    // readers, this one logs nothing.
    return !strElement.empty() || dynamic_cast<CItemButton*>(item) != nullptr;
}

// The caller takes over the returned row; the unique_ptr holds it while the children are parsed.
// The slot must not be negative, since the cast to size_t would turn -1 into a huge number. Of the
// row's own attributes just the id is read here, with no rectangle or stacking order.
CItemGroupItem* CSkinXML::ParseItemGroupItem(CWindowContainer* window, wxXmlNode* element, int slot)
{
    auto row = std::make_unique<CItemGroupItem>(this, window, static_cast<size_t>(slot));
    row->SetID(GetPropertyValue(element, "id"));
    // The walk passes over the children that belong to other readers (appearances, the rows
    // of task states, separators).
    ParseItems(window, row.get(), element->GetChildren(), nullptr);
    return row.release();
}

// Collects items from each sibling named tag, not just the first, in document order: two such
// nodes with two and one accepted items give an array of three. Names are compared without regard
// to case, and a null first gives an empty array.
CItemArray CSkinXML::ReadChildItems(CWindowContainer* window, wxXmlNode* first, const wxString& tag)
{
    CItemArray items;
    for (wxXmlNode* node = first; node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || !node->GetName().IsSameAs(tag, false))
            continue;
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE)
                continue;
            const wxString name = child->GetName();
            // Children other than image, time and text are passed over silently. An item its
            // reader refuses is freed at the end of its branch; an accepted one is moved into the
            // array, which then owns it.
            if (name.IsSameAs("image", false))
            {
                auto item = std::make_unique<CItemImage>(this, window);
                if (ParseImage(window, child, item.get()))
                    items.push_back(std::move(item));
            }
            else if (name.IsSameAs("time", false))
            {
                auto item = std::make_unique<CItemTime>(this, window);
                if (ParseTime(window, child, item.get()))
                    items.push_back(std::move(item));
            }
            else if (name.IsSameAs("text", false))
            {
                auto item = std::make_unique<CItemText>(this, window);
                if (ParseText(window, child, item.get()))
                    items.push_back(std::move(item));
            }
        }
    }
    return items;
}
