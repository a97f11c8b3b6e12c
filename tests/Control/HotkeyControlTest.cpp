// The hotkey field in a real window: the display names of the toolkit's key codes and of
// definitions, and the keys pressed in it, which define its combination.
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "Application/Control/HotkeyControl.h"
#include "TestMain.h"

namespace
{
// Key codes and definitions are turned into display text, and hand-made key events are sent to a
// hotkey field to see which of them change its combination. The conversion tests call static
// functions and need no window. The last test keeps one field through a sequence of presses, so
// each expectation includes what the earlier presses left behind.
struct KeyCase
{
    int code;
    const char* name;
};

// The empty names sit mostly just outside the named ranges: 64 and 91 around the capitals 65 to
// 90, 339 before F1 at 340, 334 after 333, 368 after 367 and 393 after 392. Keypad digits share
// the names of the ordinary ones, so 324 shows "0" like 48.
const KeyCase kKeys[] = {
    {65, "A"},        {90, "Z"},          {97, "a"},          {122, "z"},      {48, "0"},        {57, "9"},
    {340, "F1"},      {341, "F2"},        {363, "F24"},       {8, "Back"},     {9, "Tab"},       {13, "Return"},
    {27, "Esc"},      {32, "Space"},      {127, "Delete"},    {312, "End"},    {313, "Home"},    {314, "Left"},
    {315, "Up"},      {316, "Right"},     {317, "Down"},      {322, "Insert"}, {324, "0"},       {326, "2"},
    {333, "9"},       {364, "NumLock"},   {365, "ScrollLock"}, {366, "Page Up"}, {367, "Page Down"}, {387, "*"},
    {388, "+"},       {389, "."},         {390, "-"},         {391, ","},      {392, "/"},
    {0, ""},          {306, ""},          {64, ""},           {91, ""},        {334, ""},        {339, ""},
    {368, ""},        {393, ""},          {1000, ""},
};

TEST(HotkeyControl, KeyCodesHaveTheirDisplayNames)
{
    for (const KeyCase& key : kKeys)
        EXPECT_EQ(key.name, CHotkeyControl::ConvertKeycode(key.code)) << key.code;
    // The conversion hands this code back unchanged.
    EXPECT_EQ(341, CHotkeyControl::ConvertKeycodeToVK(341));
}

// Modifiers are bits in one mask, so the text has its own fixed order, Ctrl, Alt, Shift, Win,
// whatever order they are combined in here.
TEST(HotkeyControl, ADefinitionShowsItsModifiersAndItsKey)
{
    struct Case
    {
        int code, modifiers;
        const char* text;
    } cases[] = {
        {'K', wxMOD_CONTROL | wxMOD_ALT, "Ctrl+Alt+K"},
        {WXK_F2, wxMOD_SHIFT, "Shift+F2"},
        {'E', wxMOD_META, "Win+E"},
        {WXK_PAGEUP, wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_META, "Ctrl+Alt+Shift+Win+Page Up"},
        {'7', 0, "7"},
        {WXK_SHIFT, wxMOD_SHIFT, ""},   // a key without a name has no text
        {0, wxMOD_CONTROL, ""},
    };
    for (const Case& c : cases)
    {
        HotkeyDefinition hotkey;
        hotkey.keyCode = c.code;
        hotkey.modifiers = c.modifiers;
        EXPECT_EQ(c.text, CHotkeyControl::ConvertHotkeyDefinitionToString(&hotkey)) << c.code;
    }
    // A null definition gives empty text, like a key without a name.
    EXPECT_EQ("", CHotkeyControl::ConvertHotkeyDefinitionToString(nullptr));
}

TEST(HotkeyControl, KeysPressedInTheFieldAreSwallowedAndANamedOneBecomesItsCombination)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hotkey", wxPoint(50, 50), wxSize(200, 60));
    auto* field = new CHotkeyControl(frame, wxID_ANY);
    frame->Show();
    PumpEvents(20);
    // The rows run in order on the same field. A modifier alone, a key release or an unnamed key
    // keeps the last combination, so these rows repeat the text of the row before them.
    struct Press
    {
        wxEventType type;
        int code;
        bool control, alt, shift;
        const char* text;   // the field's text afterwards
        int keyCode, modifiers;
        // The event's modifier flags set below do not include the Windows key, so the field
        // remembers it between events: pressed before F5 it gives "Shift+Win+F5", and after its
        // release 'a' comes without it.
        bool winDown;
    } presses[] = {
        {wxEVT_KEY_DOWN, WXK_CONTROL, true, false, false, "", 0, 0, false},   // a modifier alone
        {wxEVT_KEY_DOWN, 'K', true, true, false, "Ctrl+Alt+K", 'K', wxMOD_CONTROL | wxMOD_ALT, false},
        {wxEVT_KEY_UP, 'K', true, true, false, "Ctrl+Alt+K", 'K', wxMOD_CONTROL | wxMOD_ALT, false},
        {wxEVT_KEY_DOWN, WXK_SHIFT, false, false, true, "Ctrl+Alt+K", 'K', wxMOD_CONTROL | wxMOD_ALT, false},
        {wxEVT_KEY_DOWN, WXK_WINDOWS_LEFT, false, false, false, "Ctrl+Alt+K", 'K', wxMOD_CONTROL | wxMOD_ALT, true},
        {wxEVT_KEY_DOWN, WXK_F5, false, false, true, "Shift+Win+F5", WXK_F5, wxMOD_SHIFT | wxMOD_META, true},
        {wxEVT_KEY_UP, WXK_WINDOWS_LEFT, false, false, false, "Shift+Win+F5", WXK_F5, wxMOD_SHIFT | wxMOD_META, false},
        {wxEVT_KEY_DOWN, 'a', false, false, false, "a", 'a', 0, false},
        {wxEVT_KEY_DOWN, WXK_MENU, false, false, false, "a", 'a', 0, false},   // no name: kept
    };
    for (const Press& press : presses)
    {
        // The event is built by hand and processed directly, so the result does not depend on
        // keyboard focus or layout.
        wxKeyEvent event(press.type);
        event.m_keyCode = press.code;
        event.SetControlDown(press.control);
        event.SetAltDown(press.alt);
        event.SetShiftDown(press.shift);
        event.SetEventObject(field);
        // Handled and not skipped: no default handling after ours.
        EXPECT_TRUE(field->GetEventHandler()->ProcessEvent(event)) << press.code;
        PumpEvents(5);
        EXPECT_EQ(press.text, field->GetValue()) << press.code;
        EXPECT_EQ(press.keyCode, field->GetHotkey()->keyCode) << press.code;
        EXPECT_EQ(press.modifiers, field->GetHotkey()->modifiers) << press.code;
        EXPECT_EQ(press.winDown, field->IsWinDown()) << press.code;
    }
    // A definition of the settings shows as its combination and keeps its function.
    HotkeyDefinition stored;
    stored.keyCode = WXK_HOME;
    stored.modifiers = wxMOD_ALT;
    stored.function = "Hotkey_Show";
    // Loading a definition replaces the whole hotkey, while the key press that follows replaces
    // only key and modifiers: Alt+Home becomes Ctrl+J and the function remains.
    field->SetHotkey(stored);
    EXPECT_EQ("Alt+Home", field->GetValue());
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = 'J';
    press.SetControlDown(true);
    field->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ("Hotkey_Show", field->GetHotkey()->function);
    EXPECT_EQ("Ctrl+J", field->GetValue());
    // Made by its class name, as a dialog resource would.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("CHotkeyControl"));
    // The cast gives null both when no object was made and when it is of another class, so either
    // case fails the check.
    EXPECT_NE(nullptr, dynamic_cast<CHotkeyControl*>(byName.get()));
    // Destroy on a top-level window defers the deletion, so events run once more to let the frame
    // and its field go.
    frame->Destroy();
    PumpEvents(20);
}
}   // namespace
