// CSkinIni: the event list, task list, tooltip and message box sections. Each list window is
// covered by a background picture stretched with its margins kept, holds its list inset by the
// text margins, and gets a row template and a text appearance for each kind of row; the two
// list windows get an invisible title strip above the list whose double click opens the
// event or task dialog. The task list takes the event list's day-header style, whichever of
// the two sections is read first.
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

#include <wx/fileconf.h>

#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Calendar/ItemListTooltip.h"
#include "Application/Calendar/TodoListBuilder.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Model/Action.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinIni.h"
#include "Application/Skins/ElementBitmap.h"

namespace
{
// Items take their coordinates as text, so -15 is passed on as "-15".
wxString Decimal(long value)
{
    return wxString::Format("%li", value);
}

// The order left, top, right, bottom is the one PlaceList and the background margins use too.
wxArrayInt Padding(long left, long top, long right, long bottom)
{
    wxArrayInt padding;
    for (long value : {left, top, right, bottom})
        padding.Add(static_cast<int>(value));
    return padding;
}

// A list kept the margins (left, top, right, bottom) from the window's edges, its text offset
// further left.
void PlaceList(CItem* list, const wxArrayInt& margins, long textOffset)
{
    // Needs four margins. With margins 30, 40, 10, 20 and a text offset of 12 the corners are
    // "18", "40" and "-10", "-20"; the far corner is negative because it counts from the window's
    // bottom right. The callers add the same 12 as left padding to their rows, so the text still
    // starts at 18 + 12 = 30.
    list->SetX1(Decimal(margins[0] - textOffset));
    list->SetY1(Decimal(margins[1]));
    list->SetX2(Decimal(-margins[2]));
    list->SetY2(Decimal(-margins[3]));
    list->SetOrigin1(ALIGN_TOP_LEFT);
    list->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    list->SetID("list");
}

// The background image item of a list window, stretched with its margins kept.
std::unique_ptr<CItemImage> Background(CSkin* skin, const wxString& element, const wxArrayInt& margins)
{
    // The caller receives ownership and decides where in the window's items the background goes.
    // The element may be loaded from a file or made from a colour; only its id matters here.
    auto image = std::make_unique<CItemImage>(skin, nullptr);
    CSkinIni::CoverWindow(image.get());
    image->SetID("background");
    image->SetScaling(SCALING_STRETCH);
    image->SetMargins(margins);
    image->SetElement(element);
    return image;
}

// The picture at the start of a row, from the offset (x, y) to the row's far corner.
CItemImage* RowPicture(CSkin* skin, const wxArrayInt& offset, eAlign align, const char* id, const char* element)
{
    auto* image = new CItemImage(skin, nullptr);
    // A negative offset is cut to 0, because the list itself has then been moved left by that
    // amount. An offset of -12 gives X1 "0" with the text padded by 12, while an offset of 5 gives
    // X1 "5" and no text padding.
    image->SetX1(Decimal(std::max(0, offset[0])));
    image->SetY1(Decimal(std::max(0, offset[1])));
    image->SetOrigin1(ALIGN_TOP_LEFT);
    image->SetX2("0");
    image->SetY2("0");
    image->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    image->SetAlign(align);
    image->SetScaling(SCALING_NONE);
    image->SetID(id);
    image->SetElement(element);
    return image;
}

// The invisible strip above the list whose double click runs the function.
std::unique_ptr<CItemButton> TitleButton(CSkin* skin, long topMargin, const char* function)
{
    // The strip has no element to draw. It ends at the top margin, which is also where PlaceList
    // starts the list, so the two do not overlap.
    auto button = std::make_unique<CItemButton>(skin, nullptr);
    button->SetX1("0");
    button->SetY1("0");
    button->SetX2("0");
    button->SetY2(Decimal(topMargin));
    button->SetOrigin1(ALIGN_TOP_LEFT);
    // The second corner counts from the top right: X2 "0" is the right edge and Y2 is the strip's
    // height.
    button->SetOrigin2(ALIGN_TOP_RIGHT);
    button->SetID("top.button");
    auto* action = new Action;
    action->function = function;
    button->SetLeftDblClkAction(action);
    return button;
}
}   // namespace

namespace
{
// The keys and ids in which the event list and the task list differ.
struct ListKeys
{
    // The fields are filled by position and share one type, so a new or moved field must be
    // changed in both tables alike; the compiler would not notice a swap.
    const char* picture;
    const char* margins;
    const char* width;
    const char* offset;
    const char* textMargins;
    const char* font;
    const char* color;
    const char* separation;
    const char* rowAlign;
    const char* rowPicture;
    // From here on the fields are element and item ids chosen by the program, not keys of the ini
    // file.
    const char* backgroundId;
    const char* fontId;
    const char* rowPictureId;
    const char* rowPictureItemId;
};

const ListKeys c_EventKeys = {"EventListBitmapName",
                              "EventListBitmapMargins",
                              "EventListW",
                              "EventListHeaderItemOffset",
                              "EventListTextMargins",
                              "EventListFont",
                              "EventListFontColor",
                              "EventListSeparation",
                              "EventListHeaderItemAlign",
                              "EventListHeaderItemBitmapName",
                              "ini.eventlist.background",
                              "ini.eventlist.item.font",
                              "ini.eventlist.header.image",
                              "header.image"};

// Same field order as c_EventKeys. The element ids differ from the event list's, so loading one
// list's picture or font does not replace the other's.
const ListKeys c_TodoKeys = {"TodoBitmapName",     "TodoBitmapMargins", "TodoW",          "TodoItemOffset",
                             "TodoTextMargins",    "TodoFont",          "TodoFontColor",  "TodoSeparation",
                             "TodoItemAlign",      "TodoItemBitmapName", "ini.todo.background",
                             "ini.todo.item.font", "ini.todo.image",    "item.image"};
}   // namespace

// What the two list readers share up to the rows: the background, the width, the text offset
// and the placed list. The text offset is returned.
static long ReadListFrame(CSkinIni& skin, wxFileConfig& config, const ListKeys& keys, long& width, CItemArray& items,
                          CItem* list, const std::function<wxArrayInt(const char*, size_t)>& ints,
                          const std::function<long(const char*, long)>& number)
{
    // The width is passed by reference and can only grow here: it becomes the largest of its old
    // value, the left and right margins together, the picture's width and the width key. The list
    // is placed but not stored; the caller adds it after its rows are set up.
    const wxString picture = config.Read(keys.picture, wxString());
    if (skin.LoadImage(picture, 1, 0, keys.backgroundId))
    {
        const wxArrayInt margins = ints(keys.margins, 4);
        // Left and right margins of 20 and 30 ask for a width of at least 50, so the parts that
        // are not stretched fit side by side.
        width = std::max(width, static_cast<long>(margins[0] + margins[2]));
        auto* element = dynamic_cast<CElementBitmap*>(skin.CheckElement(keys.backgroundId)
                                                          ? skin.GetElement(keys.backgroundId)
                                                          : nullptr);
        // The picture is read now, for its width.
        const wxBitmap* frame = element && element->HasBitmap(0) ? element->GetBitmap(0) : nullptr;
        if (frame && frame->IsOk())
            width = std::max(width, static_cast<long>(frame->GetWidth()));
        // Inserted at the front, so that the background precedes the list and the title button
        // whatever the items already hold.
        items.insert(items.begin(), Background(&skin, keys.backgroundId, margins));
    }
    // The key can widen the window but not make it narrower than the picture: with a picture 200
    // wide, a key of 180 still gives 200. A missing key reads as -1 and changes nothing.
    width = std::max(width, number(keys.width, -1));
    const wxArrayInt offset = ints(keys.offset, 2);
    long textOffset = 0;
    // Only a picture that sticks out to the left moves the list: an offset of -12 gives a text
    // offset of 12, and zero or more gives 0.
    if (offset[0] < 0)
        textOffset = -offset[0];
    PlaceList(list, ints(keys.textMargins, 4), textOffset);
    return textOffset;
}

// Besides its own window this fills members that others read later: the alignment and padding for
// ParseProfile, and the day-header style for SetTodoHeader. Reading it before the profiles lets
// category text line up with ordinary rows.
void CSkinIni::ParseEventList(wxFileConfig& fcIniFile)
{
    // The helpers hold references to this call's config and must not be kept after it returns.
    auto ints = [&](const char* key, size_t count) { return ReadInts(fcIniFile, key, count); };
    auto number = [&](const char* key, long def) { return ReadNumber(fcIniFile, key, def); };
    const ListKeys& keys = c_EventKeys;
    auto list = std::make_unique<CItemListEvent>(this, nullptr);
    const long textOffset = ReadListFrame(*this, fcIniFile, keys, m_EventListWidth, m_EventListItems, list.get(), ints,
                                          number);
    // Read again because ReadListFrame returns only the text offset, while RowPicture needs both
    // signed numbers.
    const wxArrayInt offset = ints(keys.offset, 2);
    const wxArrayInt textMargins = ints(keys.textMargins, 4);

    // Event rows.
    m_EventListFont = ReadText(fcIniFile, keys.font);
    m_EventListAlign = ALIGN_TOP_LEFT;
    (void)LoadFont(m_EventListFont, keys.fontId);
    AppearanceItem* row = MakeAppearance(keys.fontId, ReadColor(fcIniFile, keys.color), ALIGN_TOP_LEFT, 0);
    // The text offset goes back in as left padding, making up for the list's move to the left. The
    // separation is bottom padding, and a missing key gives -1, which draws the rows slightly
    // together.
    row->padding = Padding(textOffset, 0, 0, number(keys.separation, -1));
    m_EventListPadding = row->padding;
    list->GetAppearance().AddAppearanceItem(EVENTLIST_ITEM_ITEM, row);
    auto* rowTemplate = new CItemGroupItem(this, nullptr, EVENTLIST_ITEM_ITEM);

    // Day headers.
    (void)LoadFont(ReadText(fcIniFile, "EventListHeaderFont"), "ini.eventlist.header.font");
    AppearanceItem* header = MakeAppearance("ini.eventlist.header.font", ReadColor(fcIniFile, "EventListHeaderFontColor"),
                                            ALIGN_TOP_LEFT, 0);
    // For day headers the separation is top padding, so the gap lies between a header and the rows
    // of the day before.
    header->padding = Padding(textOffset, number("EventListHeaderSeparation", -1), 0, 0);
    list->GetAppearance().AddAppearanceItem(EVENTLIST_ITEM_HEADER, header);
    auto* headerTemplate = new CItemGroupItem(this, nullptr, EVENTLIST_ITEM_HEADER);

    // The picture at the start of day headers.
    const eAlign pictureAlign = ConvertAlign(ReadNumber(fcIniFile, keys.rowAlign, 0, LONG_MIN, LONG_MAX));
    const wxString picture = ReadText(fcIniFile, keys.rowPicture);
    // Without a usable picture the header template stays empty and the header shows its text
    // alone.
    if (LoadImage(picture, 1, 0, keys.rowPictureId))
        headerTemplate->AddItem(RowPicture(this, offset, pictureAlign, keys.rowPictureItemId, keys.rowPictureId));

    list->SetGroupItem(EVENTLIST_ITEM_ITEM, rowTemplate);
    list->SetGroupItem(EVENTLIST_ITEM_HEADER, headerTemplate);
    // These are plain pointers. They serve SetTodoHeader only as long as the event list lives and
    // keeps the header and its template.
    m_EventHeaderAppearance = header;
    m_EventHeaderGroup = headerTemplate;
    // Covers the case that the task section came first. If it comes later, ParseTodo makes the
    // call itself, so with one section of each kind the style is copied once in either order.
    if (m_TodoItem)
        SetTodoHeader(m_TodoItem);
    // The items end up as background, list, title button. The list is moved in only now because
    // the steps above still use the local pointer.
    m_EventListItems.push_back(std::move(list));
    m_EventListItems.push_back(TitleButton(this, textMargins[1], "Global_ShowEventDialog"));
}

// Works like ParseEventList, except that the row picture belongs to each task row, and the header
// style is borrowed and not read from this section.
void CSkinIni::ParseTodo(wxFileConfig& fcIniFile)
{
    auto ints = [&](const char* key, size_t count) { return ReadInts(fcIniFile, key, count); };
    auto number = [&](const char* key, long def) { return ReadNumber(fcIniFile, key, def); };
    const ListKeys& keys = c_TodoKeys;
    auto list = std::make_unique<CItemListTodo>(this, nullptr);
    // The plain pointer stays valid after the list is moved into m_TodoListItems, as only the
    // owner changes and not the object.
    m_TodoItem = list.get();
    const long textOffset =
        ReadListFrame(*this, fcIniFile, keys, m_TodoListWidth, m_TodoListItems, list.get(), ints, number);
    const wxArrayInt offset = ints(keys.offset, 2);
    const wxArrayInt textMargins = ints(keys.textMargins, 4);

    (void)LoadFont(ReadText(fcIniFile, keys.font), keys.fontId);
    AppearanceItem* row = MakeAppearance(keys.fontId, ReadColor(fcIniFile, keys.color), ALIGN_TOP_LEFT, 0);
    row->padding = Padding(textOffset, 0, 0, number(keys.separation, -1));
    m_TodoListPadding = row->padding;
    list->GetAppearance().AddAppearanceItem(TODOLIST_ITEM_ITEM, row);
    auto* rowTemplate = new CItemGroupItem(this, nullptr, TODOLIST_ITEM_ITEM);

    const eAlign pictureAlign = ConvertAlign(ReadNumber(fcIniFile, keys.rowAlign, 0, LONG_MIN, LONG_MAX));
    if (LoadImage(ReadText(fcIniFile, keys.rowPicture), 1, 0, keys.rowPictureId))
        rowTemplate->AddItem(RowPicture(this, offset, pictureAlign, keys.rowPictureItemId, keys.rowPictureId));
    list->SetGroupItem(TODOLIST_ITEM_ITEM, rowTemplate);
    if (m_EventHeaderAppearance)
        SetTodoHeader(list.get());
    m_TodoListItems.push_back(std::move(list));
    m_TodoListItems.push_back(TitleButton(this, textMargins[1], "Global_ShowTodoDialog"));
}

void CSkinIni::SetTodoHeader(CItemListTodo* pItem)
{
    // Both header pointers are needed, so a call before the event list has been read does nothing.
    if (!pItem || !m_EventHeaderAppearance || !m_EventHeaderGroup)
        return;
    // The task list gets an appearance of its own, carrying over the element, colour and
    // alignment. The event header's padding, which belongs to that list's text offset, is not
    // passed on.
    AppearanceItem* header = MakeAppearance(m_EventHeaderAppearance->element, m_EventHeaderAppearance->color,
                                            m_EventHeaderAppearance->align, 0);
    pItem->GetAppearance().AddAppearanceItem(TODOLIST_ITEM_HEADER, header);
    // The template is duplicated, picture included, so that each list has its own and neither
    // depends on the other's lifetime. The cast relies on Duplicate returning the same type as the
    // item it copies.
    pItem->SetGroupItem(TODOLIST_ITEM_HEADER, static_cast<CItemGroupItem*>(m_EventHeaderGroup->Duplicate()));
}

void CSkinIni::ParseTooltip(wxFileConfig& fcIniFile)
{
    const wxString font = ReadText(fcIniFile, "ToolTipFont");
    const wxString color = ReadColor(fcIniFile, "ToolTipFontColor");
    // The tooltip has no picture file: its background is made from a colour under the id that the
    // background item then uses.
    CreateTooltipBackground("ini.tooltip", ParseColor(ReadText(fcIniFile, "ToolTipBGColor")));
    auto background = Background(this, "ini.tooltip", Padding(25, 10, 10, 20));
    m_TooltipItems.push_back(std::move(background));

    // With no font of its own the tooltip refers to the event list's font element by id, so that
    // element has to exist by the time the tooltip is drawn.
    wxString fontId = "ini.eventlist.item.font";
    if (!font.empty())
    {
        fontId = "ini.tooltip.font";
        (void)LoadFont(font, fontId);
    }
    auto list = std::make_unique<CItemListTooltip>(this, nullptr);
    // The list is inset by 5 at the left, top and right and by 15 at the bottom, inside a
    // background whose stretch margins are 25, 10, 10 and 20.
    list->SetX1("5");
    list->SetY1("5");
    list->SetX2("-5");
    list->SetY2("-15");
    list->SetOrigin1(ALIGN_TOP_LEFT);
    list->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    list->SetID("list");
    // A priority of -1000 lies far below the 0 a profile has by default, so this plain style does
    // not tie with a category's tooltip colour.
    AppearanceItem* text = MakeAppearance(fontId, color, ALIGN_TOP_LEFT, -1000);
    text->padding = Padding(0, 0, 0, 5);
    list->GetAppearance().AddAppearanceItem(TOOLTIPLIST_ITEM_TEXT, text);
    list->SetGroupItem(TOOLTIPLIST_ITEM_TEXT, new CItemGroupItem(this, nullptr, TOOLTIPLIST_ITEM_TEXT));
    list->GetAppearance().AddAppearanceItem(TOOLTIPLIST_ITEM_HEADER, MakeAppearance(fontId, color, ALIGN_TOP_LEFT, -1000));
    list->SetGroupItem(TOOLTIPLIST_ITEM_HEADER, new CItemGroupItem(this, nullptr, TOOLTIPLIST_ITEM_HEADER));
    m_TooltipItems.push_back(std::move(list));
}

// Builds the window in the order background, list, dismiss button. The button covers the whole
// window, so a left click is not limited to a small area.
void CSkinIni::ParseMessageBox(wxFileConfig& fcIniFile)
{
    (void)LoadImage(ReadText(fcIniFile, "MessageBoxBitmapName"), 1, 0, "ini.alarm");
    m_AlarmItems.insert(m_AlarmItems.begin(),
                        Background(this, "ini.alarm", ReadInts(fcIniFile, "MessageBoxBitmapMargins", 4)));
    (void)LoadFont(ReadText(fcIniFile, "MessageBoxFont"), "ini.alarm.font");

    auto list = std::make_unique<CItemListAlarm>(this, nullptr);
    // The width limit comes from the program's settings and not from the skin.
    list->SetMaxWidth(ReadSettings().MaxAlarmWidth);
    // Message rows have no picture at their start, so the text offset is 0 and the list begins
    // exactly at its left margin.
    PlaceList(list.get(), ReadInts(fcIniFile, "MessageBoxTextMargins", 4), 0);
    AppearanceItem* row = MakeAppearance("ini.alarm.font", ReadColor(fcIniFile, "MessageBoxFontColor"), ALIGN_TOP_LEFT,
                                         -1000);
    row->padding = Padding(0, 0, 0, ReadNumber(fcIniFile, "MessageBoxSeparation", 0));
    list->GetAppearance().AddAppearanceItem(ALARMLIST_ITEM_ITEM, row);
    list->SetGroupItem(ALARMLIST_ITEM_ITEM, new CItemGroupItem(this, nullptr, ALARMLIST_ITEM_ITEM));
    m_AlarmItems.push_back(std::move(list));

    // Unlike the title strips, this button has an element: a transparent picture, tiled over the
    // window so that the message stays visible beneath it.
    auto* element = new CElementBitmap("ini.alarm.button");
    element->SetFile(ResourceLocation("transparent.png"));
    (void)AddElement(element, false);
    auto button = std::make_unique<CItemButton>(this, nullptr);
    CSkinIni::CoverWindow(button.get());
    button->SetID("dismiss");
    button->SetScaling(SCALING_TILE);
    button->SetElement("ini.alarm.button");
    auto* action = new Action;
    action->function = "Global_DismissAll";
    button->SetLeftAction(action);
    m_AlarmItems.push_back(std::move(button));
}
