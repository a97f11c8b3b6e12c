// CSkinIni: the numbered sections (clocks and dates, free pictures, clickable pictures) that
// place one item in the window their Window key names, and the profile sections that style the
// events of one category in every window of the skin.
#include <atomic>
#include <climits>
#include <memory>

#include <wx/fileconf.h>

#include "Application/Core/Log.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemTime.h"
#include "Application/Model/Action.h"
#include "Application/SkinReaders/SkinIni.h"
#include "Application/Skins/ElementBitmap.h"

namespace
{
// Every time element of the running program gets an id of its own.
std::atomic<int> c_TimeCounter{0};
}   // namespace

// The keys are all read before the item is built, so a switched-off section returns without
// creating an item or using up a clock id. The item belongs to the local pointer until the last
// step hands it to its window's list.
void CSkinIni::ParseTime(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "Enable", 1))
        return;
    const long window = ReadNumber(fcIniFile, "Window", 0, LONG_MIN, LONG_MAX);
    const long x = ReadNumber(fcIniFile, "X", 0);
    const long y = ReadNumber(fcIniFile, "Y", 0);
    const bool bitmap = IsBitmap(fcIniFile, "Rasterizer");
    const wxString picture = ReadText(fcIniFile, "BitmapName");
    const eAlign align = ConvertAlign(ReadNumber(fcIniFile, "Align", 0, LONG_MIN, LONG_MAX));
    const long frames = ReadNumber(fcIniFile, "NumOfComponents", 10, LONG_MIN, c_MaxFrames);
    const wxString font = ReadText(fcIniFile, "Font");
    const wxString color = ReadColor(fcIniFile, "FontColor");
    const wxString format = ReadText(fcIniFile, "Format");

    auto item = std::make_unique<CItemTime>(this, nullptr);
    item->SetID(fcIniFile.GetPath());
    PlaceBySign(item.get(), x, y);
    // The counter gives ini.time.0, then ini.time.1, and is not reset in this file. Two clocks
    // with different fonts therefore never overwrite each other's element, even when the skin is
    // read again in the same run.
    const wxString element = wxString::Format("ini.time.%i", c_TimeCounter++);
    if (bitmap)
        (void)LoadImage(picture, frames, 0, element);
    else
        (void)LoadFont(font, element);
    // The element id is set whether or not the picture or font could be loaded, since the loaders'
    // results are dropped.
    item->SetElement(element);
    item->SetFontColor(color);
    item->SetAlign(align);
    item->SetFormat(format);
    // WindowItems may return null here. The item was then not moved and is destroyed on return.
    if (CItemArray* items = WindowItems(window, true))
        items->push_back(std::move(item));
}

// The element id is the picture's own name, so sections that use the same picture share one id,
// unlike the numbered ids of ParseTime.
void CSkinIni::ParseImage(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "Enable", 1))
        return;
    const long window = ReadNumber(fcIniFile, "Window", 0, LONG_MIN, LONG_MAX);
    long x = ReadNumber(fcIniFile, "X", 0);
    long y = ReadNumber(fcIniFile, "Y", 0);
    const wxString picture = ReadText(fcIniFile, "BitmapName");

    auto item = std::make_unique<CItemImage>(this, nullptr);
    (void)LoadImage(picture, 1, 0, picture);
    item->SetElement(picture);
    if (!picture.empty() && CheckElement(picture))
    {
        // The picture is read now: X and Y name its centre.
        auto* element = dynamic_cast<CElementBitmap*>(GetElement(picture));
        const wxBitmap* frame = element && element->HasBitmap(0) ? element->GetBitmap(0) : nullptr;
        if (frame && frame->IsOk())
        {
            // The shift must come before PlaceBySign, which receives the corner and not the
            // centre. For a picture 101 wide and X 200, 101 / 2 is 50 and x becomes 150. If the
            // picture could not be read, X and Y are passed on unchanged.
            x -= frame->GetWidth() / 2;
            y -= frame->GetHeight() / 2;
        }
    }
    PlaceBySign(item.get(), x, y);
    WindowItems(window, false)->push_back(std::move(item));
}

void CSkinIni::ParseButton(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "Enable", 1))
        return;
    const long window = ReadNumber(fcIniFile, "Window", 0, LONG_MIN, LONG_MAX);
    const long x = ReadNumber(fcIniFile, "X", 0);
    const long y = ReadNumber(fcIniFile, "Y", 0);
    const wxString picture = ReadText(fcIniFile, "BitmapName");
    const wxString command = ReadText(fcIniFile, "Command");

    auto button = std::make_unique<CItemButton>(this, nullptr);
    button->SetID(fcIniFile.GetPath());
    // A command that yields no action leaves the button without a left click, but it is still
    // placed and shows its picture.
    if (Action* action = CreateAction(command))
        button->SetLeftAction(action);
    PlaceBySign(button.get(), x, y);
    (void)LoadImage(picture, 3, 0, picture);
    button->SetElement(picture);
    WindowItems(window, false)->push_back(std::move(button));
}

// Each key that is set adds its own appearance under the category's name, up to five in all: icon,
// tooltip, day marker, event list and task list. Alignments, paddings and frame settings come from
// members filled elsewhere, so the reading order of the sections matters.
void CSkinIni::ParseProfile(wxFileConfig& fcIniFile)
{
    const wxString name = ReadText(fcIniFile, "Name");
    const int priority = static_cast<int>(ReadNumber(fcIniFile, "Priority", 0, INT_MIN, INT_MAX));
    const wxString icon = ReadText(fcIniFile, "EventIconName");
    const wxString marker = ReadText(fcIniFile, "EventBitmapName");
    const long drawAlways = ReadNumber(fcIniFile, "EventDrawAlways", 0, LONG_MIN, LONG_MAX);
    // The two colours are read as plain text so that a missing key stays empty and adds no
    // appearance. Only a set value goes through ParseColorString.
    const wxString tooltipColor = ReadText(fcIniFile, "ToolTipFontColor");
    const wxString listColor = ReadText(fcIniFile, "EventListFontColor");
    (void)ReadText(fcIniFile, "EventFontColor");   // read; the event marker is a picture

    (void)LoadImage(marker, m_EventFrames, m_EventSeparation, marker);
    (void)LoadImage(icon, 1, 0, icon);
    // A profile read before the list sections finds no padding yet: it then has none.
    auto padded = [](wxArrayInt padding) {
        // An empty array becomes 0, 0, 0, 0, while one that already has four values is unchanged.
        padding.resize(4, 0);
        return padding;
    };

    if (!icon.empty())
    {
        AppearanceItem* appearance = MakeAppearance(icon, AppearanceItem().color, ALIGN_TOP_LEFT, priority);
        appearance->showAlways = 1;
        // Each icon gets the next layer, so icons from several profiles never share one.
        appearance->layer = m_IconLayer++;
        m_CategoryAppearances.AddAppearanceItem(name, appearance);
    }
    if (!tooltipColor.empty())
    {
        AppearanceItem* appearance =
            MakeAppearance("ini.eventlist.item.font", ParseColorString(tooltipColor), ALIGN_TOP_LEFT, priority);
        appearance->target = TARGET_TOOLTIP;
        m_CategoryAppearances.AddAppearanceItem(name, appearance);
    }
    if (!marker.empty())
    {
        AppearanceItem* appearance = MakeAppearance(marker, AppearanceItem().color, ConvertAlign(m_EventAlign), priority);
        appearance->target = TARGET_CALENDAR_DAY;
        // EventDrawAlways is tested first: with it set the layer is 6 even if m_IgnoreEvent is set
        // too. Otherwise an ignored event goes to layer 0 and an ordinary one to 5.
        appearance->layer = drawAlways != 0 ? 6 : m_IgnoreEvent != 0 ? 0 : 5;
        m_CategoryAppearances.AddAppearanceItem(name, appearance);
    }
    if (!listColor.empty())
    {
        const wxString color = ParseColorString(listColor);
        AppearanceItem* events = MakeAppearance("ini.eventlist.item.font", color, m_EventListAlign, priority);
        events->target = TARGET_EVENT_LIST;
        events->padding = padded(m_EventListPadding);
        m_CategoryAppearances.AddAppearanceItem(name, events);
        // Tasks need a second appearance because target and padding differ. Font, colour and
        // alignment are those of the event list.
        AppearanceItem* tasks = MakeAppearance("ini.eventlist.item.font", color, m_EventListAlign, priority);
        tasks->target = TARGET_TODO_LIST;
        tasks->padding = padded(m_TodoListPadding);
        m_CategoryAppearances.AddAppearanceItem(name, tasks);
    }
}
