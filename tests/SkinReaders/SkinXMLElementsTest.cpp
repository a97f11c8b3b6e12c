// What the XML skin reader builds besides windows and categories: the skin's description, its
// elements and their filters, colours, variables, languages and scripts. No display.
#include <memory>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "Application/Model/ScriptState.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementFont.h"
#include "SkinXMLFixture.h"
#include "tests/Settings/ConfigFixture.h"

namespace
{
// Writes small XML skins into a temporary folder, reads them with CSkinXML and compares what comes
// out, as strings, numbers or log messages, with what each definition should give. The skin is
// loaded first, and elements, colours or scripts are read from it afterwards. Tests that need user
// settings use the second fixture, whose context holds a plain pointer to a CConfig living in the
// test body. That pointer is set before the skin is loaded and cleared again before the CConfig
// goes out of scope.
class SkinXMLElementsTest : public SkinXMLTest
{
protected:
    // Loads the skin of the body and reads its elements and colours.
    std::unique_ptr<CSkinXML> Load(const std::string& body)
    {
        Write("skin.xml", Skin(body));
        auto skin = FolderSkin();
        // These are EXPECTs because a gtest ASSERT returns without a value and cannot be used in a
        // function that returns the skin. A failed step is reported, and the test still gets the
        // skin back.
        EXPECT_TRUE(skin->LoadSkin(false));
        EXPECT_TRUE(skin->ReadElements());
        EXPECT_TRUE(skin->ReadColors());
        return skin;
    }
};

class SkinXMLSettingsTest : public ConfigFileTest
{
protected:
    // The base's SetUp is not called from here, so set-up work added to the base would not run for
    // these tests unless this override calls it.
    void SetUp() override { PixelText::RegisterArchiveAndPngHandlers(); }
    CTempDir m_Skin;
    CTestSkinContext m_Context;
};
}   // namespace

TEST_F(SkinXMLElementsTest, ElementAttributesByKind)
{
    // The ids carry the case: bad frame counts, tags and values in mixed case, arithmetic in
    // attributes, and elements with nothing but an id, which show the defaults. The misspelt kinds
    // and values must not make ReadElements fail, since Load expects it to return true.
    auto skin = Load(
        "<elements>"
        "<bitmap id=\"zero\" frames=\"0\"/><bitmap id=\"minus\" frames=\"-3\"/><bitmap id=\"abc\" frames=\"abc\"/>"
        "<Bitmap id=\"three\" frames=\"3\" ignorefirstframe=\"true\" rotate=\"abc\" opacity=\"50\" hue=\"1/4\"/>"
        "<bitmap id=\"plain\"/><image id=\"image\"/>"
        "<bitmapfont id=\"bfx\" separation=\"x\" alphabet=\"abc\"/><bitmapfont id=\"bf\"/>"
        "<bitmapfont id=\"bf2\" separation=\"1+1\"/>"
        "<font id=\"f\"/><font id=\"swiss\" family=\"swiss\" style=\"oblique\" weight=\"bold\" line=\"underline\"/>"
        "<font id=\"strike\" style=\"italic\" line=\"StrikeThrough\" uppercase=\"3\" facename=\"DejaVu Sans\"/>"
        "<font id=\"odd\" uppercase=\"9\"/>"
        "<solid id=\"red\" color=\"255,0,0\"/><gradient id=\"g\"/>"
        "<gradient id=\"v\" color1=\"1,2,3\" direction=\"VERTICAL\"/>"
        "</elements>");
    struct Row
    {
        const char* id;
        const char* field;
        const char* expected;
    };
    // Bad values and absent ones can differ: separation "x" gives 10, but without the attribute it
    // is 0, and "1+1" gives 2. Frame counts of 0, -3 and "abc" all become 1. An uppercase of 3 is
    // kept while 9 falls back to 0, and style "oblique" reads 90 like a font without a style,
    // whereas "italic" reads 93. Colours given as three numbers get an alpha of 255.
    const Row rows[] = {
        {"zero", "frames", "1"},        {"minus", "frames", "1"},        {"abc", "frames", "1"},
        {"three", "frames", "3"},       {"three", "rotate", "1.000000"}, {"three", "opacity", "50"},
        {"three", "hue", "0.250000"},   {"plain", "rotate", "0.000000"}, {"plain", "opacity", "100"},
        {"plain", "file", ""},          {"bfx", "separation", "10"},     {"bf", "separation", "0"},
        {"bf2", "separation", "2"},     {"bfx", "alphabet", "abc"},      {"f", "size", "10"},
        {"f", "family", "70"},          {"f", "style", "90"},            {"f", "weight", "400"},
        {"f", "underlined", "0"},       {"f", "uppercase", "0"},         {"f", "face", ""},
        {"swiss", "family", "74"},      {"swiss", "style", "90"},        {"swiss", "weight", "700"},
        {"swiss", "underlined", "1"},   {"strike", "style", "93"},       {"strike", "underlined", "0"},
        {"strike", "uppercase", "3"},   {"strike", "face", "DejaVu Sans"}, {"odd", "uppercase", "0"},
        {"red", "color", "255,0,0,255"}, {"g", "color1", "0,0,0,255"},  {"g", "color2", "255,255,255,255"},
        {"g", "direction", "HORIZONTAL"}, {"v", "color1", "1,2,3,255"}, {"v", "direction", "VERTICAL"},
    };
    for (const Row& row : rows)
    {
        CElement* element = skin->GetElement(row.id);
        // Stops at an id that was not read, because the next line dereferences the element.
        ASSERT_TRUE(element) << row.id;
        EXPECT_EQ(element->Get(row.field), row.expected) << row.id << "." << row.field;
    }
    // The tag "image" is no element kind, so it leaves no element behind and the reading goes on
    // with the tags after it.
    EXPECT_FALSE(skin->CheckElement("image"));
    // The string fields do not show a strike-through: "strike" reads "0" for "underlined" in the
    // table above. The flag is therefore asked from the font class itself.
    auto* strike = dynamic_cast<CElementFont*>(skin->GetElement("strike"));
    ASSERT_TRUE(strike);
    EXPECT_TRUE(strike->IsStrikeThrough());
    // The built-in elements come after the skin's own.
    EXPECT_TRUE(skin->CheckElement("internal.font.small"));
}

TEST_F(SkinXMLElementsTest, TheFirstElementAndTheLastColourOfAnIdWin)
{
    // Both files define "bg" and "text" with different values, so the results tell which file won.
    // The colour "black" has no rgba, to show the default.
    Write("skin.xml", Skin("<elements><bitmap id=\"bg\" frames=\"2\"/></elements>"
                           "<colors><color id=\"text\" rgba=\"1,2,3\"/><color id=\"black\"/></colors>"));
    Write("addon.xml", Skin("<elements><bitmap id=\"bg\" frames=\"5\"/></elements>"
                            "<colors><color id=\"text\" rgba=\"4,5,6,7\" brightness=\"0\"/><paint id=\"no\"/></colors>"));
    auto skin = FolderSkin();
    // Capturing starts before LoadSkin, so messages from the loading and from both reading steps
    // are in the log that is checked below.
    CLogCapture log;
    ASSERT_TRUE(skin->LoadSkin(false));
    ASSERT_TRUE(skin->ReadElements());
    ASSERT_TRUE(skin->ReadColors());
    log.Flush();
    // The frames stay at 2 from skin.xml, not 5 from addon.xml. The duplicate is logged but does
    // not make ReadElements fail.
    EXPECT_EQ(skin->GetElement("bg")->Get("frames"), "2");
    EXPECT_TRUE(log.Contains("The element already exists \"bg\".")) << log.All();
    EXPECT_EQ(skin->GetColor("text"), wxColour(4, 5, 6, 7));
    EXPECT_TRUE(skin->HasColor("black"));
    // A colour without rgba still exists and is opaque black. A tag other than "color" inside the
    // colours, like the paint above, defines nothing.
    EXPECT_EQ(skin->GetColor("black"), wxColour(0, 0, 0, 255));
    EXPECT_FALSE(skin->HasColor("no"));
}

TEST_F(SkinXMLSettingsTest, FontSizesFollowTheFontScale)
{
    struct Row
    {
        int scale;
        const char* size;
        const char* expected;
    };
    // 12 at 150 % is 18, and 9 at 125 % is 11.25, stored as the whole number 11. "2*6" is
    // calculated to 12 first. "x" is no number and gives 10, the same size a font without the
    // attribute has.
    const Row rows[] = {{150, "12", "18"}, {125, "9", "11"}, {100, "2*6", "12"}, {100, "x", "10"}};
    for (const Row& row : rows)
    {
        Open("");
        CConfig config(false);
        config.FontScale.Set("", "", row.scale);
        // The settings have to be in the context before the skin is read, since the size stored in
        // the element already includes the scale.
        m_Context.m_Config = &config;
        CTempDir dir;
        CTempDir::WriteFile(dir.File("skin.xml"),
                            "<skin version=\"1\"><elements><font id=\"f\" size=\"" + std::string(row.size) +
                                "\"/></elements></skin>");
        CSkinXML skin(dir.File("skin.xml"), "Glass", false);
        ASSERT_TRUE(skin.LoadSkin(false));
        ASSERT_TRUE(skin.ReadElements());
        EXPECT_EQ(skin.GetElement("f")->Get("size"), row.expected) << row.scale << " " << row.size;
        m_Context.m_Config = nullptr;
    }
}

TEST_F(SkinXMLSettingsTest, VariablesAreDeclaredWithTheUsersStoredValue)
{
    // The section is made of the skin's name, which is the second constructor argument below, and
    // the variable's window. With another name or window the stored 300 would not be found.
    Open("[Variables/Glass/Calendar]\nWidth=300\n");
    CConfig config(false);
    m_Context.m_Config = &config;
    // The children of the variables node declare variables whatever their tag, as "anything"
    // shows, and the XML comment between them is passed over. In the window id, %Hidden% is
    // replaced by the default 4, which gives "W4".
    CTempDir::WriteFile(m_Skin.File("skin.xml"),
                        "<skin version=\"1\"><variables><!-- a note -->"
                        "<variable name=\"Width\" default=\"200\" window=\"Calendar\" values=\"100;200\" "
                        "description=\"The width\" type=\"integer\"/>"
                        "<anything name=\"Hidden\" default=\"4\" hidden=\"1\"/>"
                        "<variable name=\"\" default=\"9\"/><variable name=\"a/b\" default=\"1\"/>"
                        "</variables><window id=\"W%Hidden%\"/></skin>");
    CSkinXML skin(m_Skin.File("skin.xml"), "Glass", false);
    CLogCapture log;
    ASSERT_TRUE(skin.LoadSkin(false));
    log.Flush();
    EXPECT_TRUE(log.Contains("Variable: Width: 200 (Set to 300)")) << log.All();
    EXPECT_TRUE(log.Contains("Variable: Hidden: 4 (Set to N/A)")) << log.All();
    EXPECT_TRUE(log.Contains("Variable: : 9 (Set to N/A)")) << log.All();
    // A name with a slash is refused with a message, and loading still succeeds. The empty name
    // above is logged like a variable but does not appear in the skin information checked at the
    // end.
    EXPECT_TRUE(log.Contains("Variable \"a/b\" cannot be created because its name contains an illegal character."))
        << log.All();
    // The stored value replaces the default of 200, even though 300 is not among the values the
    // skin offers.
    EXPECT_EQ(skin.GetVariableValue("Calendar", "Width"), "300");
    EXPECT_EQ(skin.GetVariableValues("Calendar", "Width"), "100;200");
    EXPECT_EQ(skin.GetVariableDescriptions("Calendar", "Width"), "The width");
    // Declared variables take part in everything read after them, window ids included.
    EXPECT_EQ(skin.GetWindowNodes().count("W4"), 1u);
    // The caller owns the returned information, hence the unique_ptr.
    std::unique_ptr<SkinInfo> info(skin.GetSkinInfo());
    // Variables without a window attribute are kept under an empty window name. The check comes
    // first because at() throws when the key is absent.
    ASSERT_EQ(info->variables.count(""), 1u);
    EXPECT_TRUE(info->variables.at("").at("Hidden").hidden);
    EXPECT_EQ(info->variables.at("Calendar").at("Width").type, "integer");
    EXPECT_EQ(info->variables.at("").count(""), 0u);
    m_Context.m_Config = nullptr;
}

TEST_F(SkinXMLTest, TheSkinInformation)
{
    // The doubled backslash puts a backslash and an "n" into the XML, which the information turns
    // into a line break tag. The XML parser turns the escaped angle brackets of the history into
    // real ones, so they have to be escaped again for the page. The history entries "x" and
    // "empty" are left out of the result.
    Write("skin.xml", Skin("<info><Version>2.1</Version><author>Ann</author><email>a@b.c</email>"
                           "<homepage>https://example.com</homepage><comment>One\\nTwo</comment>"
                           "<screenshot>images\\shot.png</screenshot>"
                           "<history><version value=\"1.1\">Fixed\\nthings</version><Version value=\"x\">no</Version>"
                           "<version value=\"1.0\">First &lt;i&gt;</version><version value=\"empty\"/></history></info>"
                           "<window id=\"Today\" default=\"1\"/><window id=\"Calendar\" default=\"0+1\"/>"
                           "<window id=\"List\"/><tooltip/><alarm/>"
                           "<trayicon element=\"tray\"/><trayicon/>"
                           "<languages><language name=\"English\"/><language name=\"\"/></languages>"
                           "<languages><language name=\"English\"/></languages>"
                           "<themes><window id=\"Themed\"/></themes>"));
    // The author from this file must not replace "Ann" from skin.xml.
    Write("addon.xml", Skin("<info><author>Someone else</author></info>"));
    // The file is empty, so its name alone is enough for it to be listed among the installed
    // addons.
    Write("blue.qxskin-addon", "");
    auto skin = FolderSkin();
    ASSERT_TRUE(skin->LoadSkin(true));
    std::unique_ptr<SkinInfo> info(skin->GetSkinInfo());
    EXPECT_EQ(info->version, "2.1");
    EXPECT_EQ(info->author, "Ann");
    EXPECT_EQ(info->email, "a@b.c");
    EXPECT_EQ(info->homepage, "https://example.com");
    EXPECT_EQ(info->comment, "One<br>Two");
    // The skin's texts stay text on the description page.
    EXPECT_EQ(info->history, "<li><b>1.1</b> - Fixed<br>things</li><li><b>1.0</b> - First &lt;i&gt;</li>");
    EXPECT_TRUE(info->screenshot.StartsWith("file:")) << info->screenshot;
    EXPECT_TRUE(info->screenshot.EndsWith("/images/shot.png")) << info->screenshot;
    // Windows come in alphabetical order, but the default windows keep the order of the document.
    // "0+1" is calculated, so Calendar counts as a default one, and the window inside the themes
    // is not listed.
    EXPECT_EQ(wxJoin(info->windows, ','), "Calendar,List,Today");
    EXPECT_EQ(wxJoin(info->defaultWindows, ','), "Today,Calendar");
    EXPECT_EQ(wxJoin(info->installedAddons, ','), "blue.qxskin-addon");
    // The trayicon without an element adds an empty entry, which is why the joined text ends in a
    // comma.
    EXPECT_EQ(wxJoin(info->trayIconElements, ','), "tray,");
    // A tooltip and an alarm but no today window.
    EXPECT_EQ(info->support, 29);
    ASSERT_TRUE(skin->GetLanguages());
    // The same language from two lists is kept twice, while the empty name is dropped.
    EXPECT_EQ(wxJoin(*skin->GetLanguages(), ','), "English,English");
}

TEST_F(SkinXMLTest, ScriptsRunInOrderAndAFailingOneIsSkipped)
{
    // The scripts that work append their letter to one global, so its final value records which
    // ones ran and in which order. The failing ones stand between them to show that the rest still
    // runs.
    Write("skin.xml", Skin("<scripts><script file=\"a.lua\"/><script file=\"broken.lua\"/>"
                           "<script file=\"missing.lua\"/><script/><script file=\"raises.lua\"/>"
                           "<script file=\"compiled.lua\"/><script file=\"latin.lua\"/><script file=\"b.lua\"/></scripts>"));
    Write("a.lua", "order = 'a'");
    Write("broken.lua", "function (");
    // The "r" is added before the error and stays, as nothing is rolled back. The assignment after
    // the error is never reached.
    Write("raises.lua", "order = order .. 'r'; error('stop here'); order = 'never'");
    Write("b.lua", "order = order .. 'b'");
    Write("latin.lua", "error('caf\xE9 ' .. 'ferm\xE9')");   // the package's bytes, not UTF-8
    // The explicit length of 6 keeps the zero byte, at which a plain C string would end. The
    // leading escape byte is what marks a chunk as binary for Lua.
    Write("compiled.lua", std::string("\x1bLua\x54\x00", 6) + "order = 'compiled'");   // no precompiled chunks
    auto skin = FolderSkin();
    ASSERT_TRUE(skin->LoadSkin(false));
    CScriptState state;
    ASSERT_TRUE(state.Get());
    CLogCapture log;
    skin->LoadScripts(state.Get());
    log.Flush();
    // Code that does not compile is logged as "Unable to load" with nothing after the name. An
    // error raised while running is logged as "Unable to parse" followed by Lua's message.
    EXPECT_TRUE(log.Contains("Unable to load script \"broken.lua\"\n")) << log.All();
    EXPECT_TRUE(log.Contains("Unable to open file \"missing.lua\"")) << log.All();
    EXPECT_TRUE(log.Contains("Unable to parse script \"raises.lua\": ")) << log.All();
    EXPECT_TRUE(log.Contains("stop here")) << log.All();
    EXPECT_TRUE(log.Contains("Unable to parse script \"latin.lua\": ")) << log.All();
    // The single bytes of the script's message must arrive as proper accented letters in the log,
    // not be lost because they are invalid UTF-8.
    EXPECT_TRUE(log.Contains(wxString::FromUTF8("caf\xC3\xA9 ferm\xC3\xA9"))) << log.All();
    EXPECT_TRUE(log.Contains("Unable to load script \"compiled.lua\"\n")) << log.All();
    lua_State* L = state.Get();
    // Loading must leave the Lua stack as it found it, also after the scripts that failed.
    EXPECT_EQ(lua_gettop(L), 0);
    lua_getglobal(L, "order");
    // "a" from a.lua, "r" from raises.lua before its error, and "b" from b.lua.
    EXPECT_STREQ(lua_tostring(L, -1), "arb");
    lua_pop(L, 1);
}
