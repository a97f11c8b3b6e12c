// The hotkey field in a real window: the display names of the toolkit's key codes, and keys
// pressed in it that change nothing.
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "Application/Control/HotkeyControl.h"
#include "TestMain.h"

namespace
{
struct KeyCase
{
    int code;
    const char* name;
};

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
    EXPECT_EQ(341, CHotkeyControl::ConvertKeycodeToVK(341));
}

TEST(HotkeyControl, KeysPressedInTheFieldAreSwallowedAndChangeNothing)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hotkey", wxPoint(50, 50), wxSize(200, 60));
    auto* field = new CHotkeyControl(frame, wxID_ANY);
    frame->Show();
    PumpEvents(20);
    HotkeyDefinition defined;
    defined.keyCode = 65;
    defined.function = "Hotkey_Show";
    EXPECT_EQ("", CHotkeyControl::ConvertHotkeyDefinitionToString(&defined));
    for (int code : {65, 13, 393})
    {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
        {
            wxKeyEvent event(type);
            event.m_keyCode = code;
            event.SetEventObject(field);
            // Handled and not skipped: no default handling after ours.
            EXPECT_TRUE(field->GetEventHandler()->ProcessEvent(event)) << code;
        }
    }
    PumpEvents(20);
    EXPECT_EQ("", field->GetValue());
    EXPECT_FALSE(field->IsWinDown());
    EXPECT_EQ(0, field->GetHotkey()->keyCode);
    EXPECT_EQ("", field->GetHotkey()->function);
    // Made by its class name, as a dialog resource would.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("CHotkeyControl"));
    EXPECT_NE(nullptr, dynamic_cast<CHotkeyControl*>(byName.get()));
    frame->Destroy();
    PumpEvents(20);
}
}   // namespace
