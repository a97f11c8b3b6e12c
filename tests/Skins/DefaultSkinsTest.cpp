// Our two default skins, Vevavo4 and Zorerararid, checked as data, without a display and
// without the skin reader: every skin.xml parses, names only files that exist, uses only the
// elements, colours and variables it defines, and names only script functions that the common
// scripts (or its own) define; the scripts load; the picture generator draws exactly the
// committed pictures.
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/xml/xml.h>

#include "Application/Skins/ElementBitmap.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "TestSkin.h"
#include "tests/Settings/ConfigFixture.h"

namespace
{
// Both the parameterised tests and the loops of the scale and picture tests run over this list, so
// a skin added here is held to every per-skin check. The family test names its two skins itself.
const char* const c_SkinNames[] = {"Vevavo4", "Zorerararid"};

// The path comes from the source tree fixed at compile time, so the tests read the files as they
// stand there, whatever the working directory.
wxString SkinsFolder()
{
    return wxString(TOSKAVELIN_SOURCE_DIR) + "/resources/skins";
}

wxString CommonScriptsFolder()
{
    return wxString(TOSKAVELIN_SOURCE_DIR) + "/resources/scripts";
}

// The choices of a value that holds a conditional ("condition ? first : second"), or the value.
std::vector<wxString> Choices(const wxString& value)
{
    // The condition itself is dropped and only the two outcomes are returned, the one for a true
    // condition first. "c ? a.png : b.png" has its '?' at 2 and its ':' at 10, so the first choice
    // is the 7 characters from 3 on, trimmed to "a.png", and the second is "b.png". A value with
    // no '?', no ':' or a ':' ahead of the '?' comes back whole, as a list of one.
    const size_t question = value.find('?');
    const size_t colon = value.find(':');
    if (question == wxString::npos || colon == wxString::npos || colon < question)
        return {value};
    wxString first = value.Mid(question + 1, colon - question - 1);
    wxString second = value.Mid(colon + 1);
    return {first.Trim(true).Trim(false), second.Trim(true).Trim(false)};
}

bool IsNumericColour(const wxString& value)
{
    // Three or four comma-separated numbers of one to three digits match, with blanks allowed
    // around them: "255, 0, 0" and "0,0,0,128" do, "255,0" and a colour's id do not. The
    // expression is static because building a regex costs far more than matching with it.
    static const std::regex numbers(R"(^\s*\d{1,3}(\s*,\s*\d{1,3}){2,3}\s*$)");
    return std::regex_match(std::string(value.utf8_str()), numbers);
}

std::string ReadText(const wxString& path)
{
    return CTempDir::ReadFile(path);
}

// One skin's document as the reader's walk sees it: includes expanded, definitions collected.
class CSkinDocument
{
public:
    // A document that fails to load leaves Root() null and the reason in Errors(); nothing is
    // thrown here, so a test has to check Root() before it uses the nodes. The walk starts at the
    // root's children, so the root's own name is left for a test to judge.
    explicit CSkinDocument(const wxString& name) : m_Folder(SkinsFolder() + "/" + name)
    {
        m_Root = Parse("skin.xml");
        if (m_Root)
            Walk(m_Root->GetChildren());
    }

    // This pointer and the node pointers in the public members below belong to the loaded XML
    // documents held by this object, so none of them may be used after it is gone.
    wxXmlNode* Root() const { return m_Root; }
    const wxString& Folder() const { return m_Folder; }
    const std::vector<std::string>& Errors() const { return m_Errors; }

    // Keyed by id with the first definition kept; a second one of the same id goes to Errors().
    // Look an id up with count() before using operator[], which would insert a null node for an
    // unknown id.
    std::map<wxString, wxXmlNode*> elements;
    std::set<wxString> colors;
    std::map<wxString, wxXmlNode*> variables;
    std::map<wxString, wxXmlNode*> windows;
    std::vector<wxXmlNode*> categories;
    std::vector<wxXmlNode*> scripts;
    std::vector<wxXmlNode*> trayIcons;
    wxXmlNode* tooltip = nullptr;
    wxXmlNode* alarm = nullptr;
    wxXmlNode* today = nullptr;

    // Every definition whose content is drawn: windows, tooltip, alarm, today window, tray
    // icons and the categories.
    std::vector<wxXmlNode*> DrawnDefinitions() const
    {
        // Windows come first, in the order of their ids, then those of the three single
        // definitions that were found, then tray icons and categories. A missing tooltip, alarm or
        // today window is left out, so callers get no null from these three.
        std::vector<wxXmlNode*> result;
        for (const auto& window : windows)
            result.push_back(window.second);
        for (wxXmlNode* node : {tooltip, alarm, today})
            if (node)
                result.push_back(node);
        result.insert(result.end(), trayIcons.begin(), trayIcons.end());
        result.insert(result.end(), categories.begin(), categories.end());
        return result;
    }

    // Calls `visit` for a node and every element below it.
    template <typename Visit>
    static void ForEachElement(wxXmlNode* node, Visit&& visit)
    {
        // Text and comment nodes end the descent here, and so does null, so callers may pass the
        // result of a failed lookup. A parent is visited before its children. The visitor cannot
        // stop the walk: a return in it, including the one hidden in an ASSERT macro, ends that
        // single visit and the children are still walked.
        if (!node || node->GetType() != wxXML_ELEMENT_NODE)
            return;
        visit(node);
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            ForEachElement(child, visit);
    }
    // The first element of that name below a node (lists stand in scrolling groups); null none.
    static wxXmlNode* FindElement(wxXmlNode* node, const wxString& name)
    {
        // The node itself is not a candidate, only what lies below it. Matches come in document
        // order, depth first; as the inner walk cannot be cut short, the test of `found` in the
        // lambda keeps a later match in the same subtree from replacing the first.
        wxXmlNode* found = nullptr;
        for (wxXmlNode* child = node ? node->GetChildren() : nullptr; child && !found; child = child->GetNext())
            ForEachElement(child, [&](wxXmlNode* element) {
                if (!found && element->GetName() == name)
                    found = element;
            });
        return found;
    }

private:
    wxXmlNode* Parse(const wxString& file)
    {
        // Names are taken relative to the skin's folder, and that holds for an include inside an
        // included file too, not relative to the file that names it.
        const wxString path = m_Folder + "/" + file;
        if (!wxFileName::FileExists(path))
        {
            m_Errors.push_back("missing file " + std::string(file.utf8_str()));
            return nullptr;
        }
        auto document = std::make_unique<wxXmlDocument>();
        if (!document->Load(path) || !document->GetRoot())
        {
            m_Errors.push_back("unreadable XML " + std::string(file.utf8_str()));
            return nullptr;
        }
        wxXmlNode* root = document->GetRoot();
        // The document owns the root that is returned, so it must be kept for as long as this
        // object. Growing the vector moves the smart pointers, not the documents, so nodes handed
        // out earlier stay valid.
        m_Documents.push_back(std::move(document));
        return root;
    }

    // The walk over a run of siblings: keywords are definitions, anything else is a wrapper.
    void Walk(wxXmlNode* node)
    {
        // Keywords are compared in lower case and may stand at any depth below wrappers. The
        // inside of a definition such as a window is not walked here; its node is recorded and the
        // tests go through it later with ForEachElement.
        for (; node; node = node->GetNext())
        {
            if (node->GetType() != wxXML_ELEMENT_NODE)
                continue;
            const wxString name = node->GetName().Lower();
            if (name == "include")
            {
                if (wxXmlNode* root = Parse(node->GetAttribute("file")))
                {
                    // The included root is walked like any element: a keyword or a wrapper.
                    wxXmlNode* next = root->GetNext();
                    // Walk follows the sibling chain from the node it is given. Cutting the link
                    // limits it to the included root alone, which lets a file whose root is
                    // <elements> add its children directly.
                    root->SetNext(nullptr);
                    Walk(root);
                    // The link is put back so that the document holds its complete chain of nodes
                    // again, for later traversal and for its own clean-up.
                    root->SetNext(next);
                }
            }
            else if (name == "elements")
            {
                for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    if (child->GetType() == wxXML_ELEMENT_NODE)
                    {
                        const wxString id = child->GetAttribute("id");
                        // emplace leaves the map unchanged when the id is already there and
                        // reports that in `second`, so one call both stores the element and
                        // detects the duplicate.
                        if (!elements.emplace(id, child).second)
                            m_Errors.push_back("element defined twice: " + std::string(id.utf8_str()));
                    }
            }
            else if (name == "colors")
            {
                // Only the ids are collected, enough to tell whether a colour exists; the contrast
                // test reads the values from colors.xml itself. Repeated ids merge silently in the
                // set.
                for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName().Lower() == "color")
                        colors.insert(child->GetAttribute("id"));
            }
            else if (name == "variables")
            {
                // Unlike elements and windows, a variable that is declared again replaces the
                // earlier one without an entry in the errors, so the last declaration counts.
                for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    if (child->GetType() == wxXML_ELEMENT_NODE)
                        variables[child->GetAttribute("name")] = child;
            }
            else if (name == "scripts")
            {
                for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    if (child->GetType() == wxXML_ELEMENT_NODE)
                        scripts.push_back(child);
            }
            else if (name == "categories")
            {
                for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    if (child->GetType() == wxXML_ELEMENT_NODE)
                        categories.push_back(child);
            }
            else if (name == "window")
            {
                const wxString id = node->GetAttribute("id");
                // The tests are evaluated left to right, so a window with an empty id or a slash
                // in it is reported and never enters the map. A repeated id is reported as well
                // and the first window keeps its place.
                if (id.empty() || id.Contains("/") || !windows.emplace(id, node).second)
                    m_Errors.push_back("bad or repeated window id: " + std::string(id.utf8_str()));
            }
            else if (name == "tooltip")
                tooltip = node;
            else if (name == "alarm")
                alarm = node;
            else if (name == "today" || name == "todaywindow")
                today = node;
            else if (name == "trayicon")
                trayIcons.push_back(node);
            else if (name != "info" && name != "themes" && name != "languages")
                Walk(node->GetChildren());
        }
    }

    wxString m_Folder;
    // Owner of every node that the maps, vectors and pointers above refer to, one document for
    // skin.xml and one for each include that loaded.
    std::vector<std::unique_ptr<wxXmlDocument>> m_Documents;
    wxXmlNode* m_Root = nullptr;
    std::vector<std::string> m_Errors;
};

// The global functions a Lua file defines, after Lua's own loader accepted it (the file is
// compiled, never run).
std::set<std::string> DefinedFunctions(const wxString& path, std::string* error)
{
    const std::string code = ReadText(path);
    // A bare state is enough: no standard library is opened because the chunk is only compiled,
    // and calls to unknown globals do not matter to the compiler.
    lua_State* L = luaL_newstate();
    // The leading "@" tells Lua that the chunk name is a file name, so its messages begin with the
    // name and line, in the form "broken.lua:2:", instead of quoting the source text.
    const std::string chunk = "@" + std::string(wxFileName(path).GetFullName().utf8_str());
    // The message lives in the Lua state, so it has to be copied into the std::string before
    // lua_close frees it. On success *error is left as it was; callers pass an empty string and
    // read a non-empty one as failure.
    if (luaL_loadbuffer(L, code.data(), code.size(), chunk.c_str()) != LUA_OK)
        *error = lua_tostring(L, -1);
    lua_close(L);

    std::set<std::string> names;
    // The names come from the text, line by line, and not from Lua, so they are found even when
    // the file does not compile. Only a definition that starts in the first column counts:
    // "function Foo(" gives Foo, while "local function Foo(", an indented definition, "function
    // A.b(" and "Foo = function(" give nothing.
    static const std::regex definition(R"(^function\s+([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    std::istringstream lines(code);
    std::string line;
    while (std::getline(lines, line))
    {
        std::smatch match;
        if (std::regex_search(line, match, definition))
            names.insert(match[1]);
    }
    return names;
}

std::vector<wxString> CommonScripts()
{
    std::vector<wxString> files;
    wxDir folder(CommonScriptsFolder());
    wxString name;
    // A folder that cannot be opened ends the loop before its first step and the list stays empty.
    // That does not pass unnoticed: the test of the script functions then misses the common names
    // it asks for.
    for (bool more = folder.IsOpened() && folder.GetFirst(&name, "*.lua", wxDIR_FILES); more;
         more = folder.GetNext(&name))
        files.push_back(CommonScriptsFolder() + "/" + name);
    return files;
}

// Each test gets its own freshly parsed document, so the entries that operator[] may add to its
// maps in one test cannot reach another.
class DefaultSkinTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // The list of image handlers belongs to the whole process while SetUp runs once per test,
        // hence the look before adding. wxImage takes ownership of the handler.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        m_Skin = std::make_unique<CSkinDocument>(GetParam());
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the bodies
        // use Root() without checking it again.
        ASSERT_NE(m_Skin->Root(), nullptr) << "skin.xml of " << GetParam() << " does not parse";
    }

    // The functions the skin's actions may name: the common scripts' and its own.
    std::set<std::string> ScriptFunctions()
    {
        std::set<std::string> names;
        std::vector<wxString> files = CommonScripts();
        for (wxXmlNode* script : m_Skin->scripts)
            files.push_back(m_Skin->Folder() + "/" + script->GetAttribute("file"));
        for (const wxString& file : files)
        {
            // Declared inside the loop because DefinedFunctions writes it only on failure; one
            // string shared by all files would blame the following scripts for the first broken
            // one. With EXPECT the remaining scripts are still loaded and reported.
            std::string error;
            const std::set<std::string> defined = DefinedFunctions(file, &error);
            EXPECT_EQ(error, "") << file;
            names.insert(defined.begin(), defined.end());
        }
        return names;
    }

    std::unique_ptr<CSkinDocument> m_Skin;
};

TEST_P(DefaultSkinTest, IsAWholeSkinWithEveryWindowAFirstRunActivates)
{
    // Comparing with an empty vector, instead of asking empty(), makes a failure print the
    // collected messages.
    EXPECT_EQ(m_Skin->Errors(), std::vector<std::string>());
    EXPECT_EQ(m_Skin->Root()->GetName().Lower(), "skin");
    double version = 0;
    // ToCDouble reads the number with a dot whatever the locale of the machine running the test.
    EXPECT_TRUE(m_Skin->Root()->GetAttribute("version").ToCDouble(&version));
    EXPECT_GE(version, 1.0);

    // The first run activates the alarm, tooltip, tray icon and today window, then every
    // window marked as a default one.
    EXPECT_NE(m_Skin->tooltip, nullptr);
    EXPECT_NE(m_Skin->alarm, nullptr);
    EXPECT_NE(m_Skin->today, nullptr);
    // This has to be an ASSERT, since the next line takes the first icon without looking.
    ASSERT_EQ(m_Skin->trayIcons.size(), 1u);
    EXPECT_EQ(m_Skin->trayIcons[0]->GetAttribute("defaultforos").Lower(), "linux");
    std::set<wxString> defaults;
    for (const auto& window : m_Skin->windows)
        if (window.second->GetAttribute("default") == "1")
            defaults.insert(window.first);
    // Set equality works in both directions: a missing default window fails, and so does an
    // additional window that gets default="1".
    EXPECT_EQ(defaults, (std::set<wxString>{"Calendar", "Event List", "Todo List"}));

    // The first run's "Large" choice writes this skin-wide variable.
    ASSERT_EQ(m_Skin->variables.count("Large"), 1u);
    // An absent attribute reads as an empty string, so leaving "window" out and writing it empty
    // both count as skin-wide. The ASSERT before it guarantees that operator[] finds a node here.
    EXPECT_EQ(m_Skin->variables["Large"]->GetAttribute("window"), "");
}

// The program's built-in elements ("internal." ids) are the program's: a skin element of such
// an id is refused with a warning at every start.
TEST_P(DefaultSkinTest, NoElementTakesTheIdOfABuiltInOne)
{
    for (const auto& element : m_Skin->elements)
        EXPECT_FALSE(element.first.StartsWith("internal.")) << element.first;
}

// Every text of the lists (rows, headers, links: today's header and past events included) reaches
// WCAG AA's 4.5:1 on the card as the screen shows it, translucent over a mid-grey desktop.
TEST_P(DefaultSkinTest, ListTextsReachAContrastOfFourAndAHalfOnTheCard)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage card(m_Skin->Folder() + "/images/card.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(card.IsOk() && card.HasAlpha());
    // One pixel in the middle stands for the card's surface, away from its edges, so the card must
    // be plain there for the measurement to hold.
    const int x = card.GetWidth() / 2, y = card.GetHeight() / 2;
    const double alpha = card.GetAlpha(x, y) / 255.0;
    // Ordinary alpha blending over a desktop of 128. A channel of 255 at an alpha of 0.9 is seen
    // as 229.5 + 12.8 = 242.3, and at an alpha of 0 as 128.
    auto seen = [&](unsigned char c) { return c * alpha + 128 * (1 - alpha); };
    const double cardRgb[3] = {seen(card.GetRed(x, y)), seen(card.GetGreen(x, y)), seen(card.GetBlue(x, y))};
    // Relative luminance as WCAG defines it: each channel is made linear and then weighted. The
    // weights sum to 1, so black gives 0 and white 1, and a grey of 128 gives about 0.216.
    auto luminance = [](const double* rgb) {
        double sum = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i)
        {
            const double v = rgb[i] / 255.0;
            sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    wxXmlDocument colours(m_Skin->Folder() + "/colors.xml");
    ASSERT_TRUE(colours.IsOk());
    std::map<wxString, std::array<double, 3>> table;
    for (wxXmlNode* node = colours.GetRoot()->GetChildren(); node; node = node->GetNext())
    {
        const wxArrayString parts = wxSplit(node->GetAttribute("rgba"), ',');
        // Nodes without a usable "rgba", text nodes among them, split into fewer than three parts
        // and are passed over. A fourth part, the alpha, is not used, so a text is measured as if
        // it were opaque.
        if (parts.size() >= 3)
            table[node->GetAttribute("id")] = {wxAtof(parts[0]), wxAtof(parts[1]), wxAtof(parts[2])};
    }
    const double cardLuminance = luminance(cardRgb);
    size_t measured = 0;
    for (wxXmlNode* definition : m_Skin->DrawnDefinitions())
        CSkinDocument::ForEachElement(definition, [&](wxXmlNode* node) {
            const wxString element = node->GetAttribute("element");
            // Only appearances with these two fonts count as list text; other fonts are not held
            // to the limit by this test.
            if (node->GetName() != "appearance" || (element != "font.row" && element != "font.header"))
                return;
            for (const char* attribute : {"color", "linkcolor"})
            {
                const wxString id = node->GetAttribute(attribute);
                // A colour given as plain numbers, or an id that colors.xml lacks, is skipped here
                // and does not fail; whether an id exists is checked in another test.
                if (id.empty() || !table.count(id))
                    continue;
                const double text = luminance(table[id].data());
                // The lighter of the two goes on top, so the same formula serves light text on a
                // dark card and dark text on a light one. White on black gives 1.05 / 0.05 = 21;
                // white on a grey of 128 gives 1.05 / 0.266, about 3.9, and would fail.
                const double ratio = (std::max(text, cardLuminance) + 0.05) / (std::min(text, cardLuminance) + 0.05);
                EXPECT_GE(ratio, 4.5) << id << " in <" << node->GetParent()->GetName() << ">";
                ++measured;
            }
        });
    // Guards against a test that passes because it measured nothing, for example after the font
    // elements were renamed.
    EXPECT_GT(measured, 20u);
}

TEST_P(DefaultSkinTest, EveryFileItNamesExistsAtBothSizes)
{
    size_t files = 0;
    for (const auto& element : m_Skin->elements)
    {
        if (!element.second->HasAttribute("file"))
            continue;
        // The order matters below: the first choice is the picture for the large scale, whose name
        // ends in "@2x.png", and the second the one for 100 %. A plain file name gives one choice
        // and fails the next line.
        const std::vector<wxString> choices = Choices(element.second->GetAttribute("file"));
        ASSERT_EQ(choices.size(), 2u) << element.first << ": a picture at 100 % and at 200 %";
        wxImage large(m_Skin->Folder() + "/" + choices[0]);
        wxImage small(m_Skin->Folder() + "/" + choices[1]);
        ASSERT_TRUE(large.IsOk()) << choices[0];
        ASSERT_TRUE(small.IsOk()) << choices[1];
        EXPECT_TRUE(choices[0].EndsWith("@2x.png")) << choices[0];
        EXPECT_EQ(large.GetWidth(), 2 * small.GetWidth()) << choices[0];
        EXPECT_EQ(large.GetHeight(), 2 * small.GetHeight()) << choices[0];
        long frames = 1;
        // ToLong fails on an absent or empty attribute, and the && then skips the check, so a
        // picture without "frames" counts as a single one.
        if (element.second->GetAttribute("frames").ToLong(&frames) && frames > 1)
        {
            // Checking the small strip is enough, as the large one was just found to be exactly
            // twice as wide. A strip of 96 pixels with 4 frames has frames of 24, and its 192
            // pixel counterpart frames of 48.
            EXPECT_EQ(small.GetWidth() % frames, 0) << element.first << " does not divide into its frames";
        }
        files += 2;
    }
    for (wxXmlNode* script : m_Skin->scripts)
        EXPECT_TRUE(wxFileName::FileExists(m_Skin->Folder() + "/" + script->GetAttribute("file")));
    EXPECT_GT(files, 0u);
}

// A button draws frame 1 at rest, 2 pressed, 3 under the pointer: its picture is a strip of
// four frames, or the button shows nothing. Every task row, whatever its state, has the variants
// with sub-tasks (the arrow that shows or hides them) beside its check box. The tooltip's card
// covers the whole tooltip window.
TEST_P(DefaultSkinTest, ButtonsHaveTheirFramesAndEveryTaskRowItsArrow)
{
    size_t buttons = 0;
    for (wxXmlNode* definition : m_Skin->DrawnDefinitions())
        CSkinDocument::ForEachElement(definition, [&](wxXmlNode* node) {
            if (node->GetName().Lower() != "button")
                return;
            ++buttons;
            const wxString id = node->GetAttribute("element");
            // The ASSERT leaves only this visit, before the next line can insert and dereference a
            // null node for an unknown id; the other buttons are still checked.
            ASSERT_EQ(m_Skin->elements.count(id), 1u) << id;
            EXPECT_EQ(m_Skin->elements[id]->GetAttribute("frames"), "4") << id;
        });
    EXPECT_GT(buttons, 10u);

    // If the window is missing, operator[] yields null, FindElement accepts that and returns null,
    // and the ASSERT below reports it.
    wxXmlNode* list = CSkinDocument::FindElement(m_Skin->windows["Todo List"], "todolist");
    ASSERT_NE(list, nullptr);
    for (const char* family : {"item", "duetodayitem", "overdueitem", "completeditem"})
    {
        // Rows and their variants are looked for among direct children only, since a deeper search
        // could find an element of the same name that belongs to another row.
        wxXmlNode* row = list->GetChildren();
        while (row && row->GetName() != family)
            row = row->GetNext();
        ASSERT_NE(row, nullptr) << family;
        for (const char* variant : {"collapsed", "expanded"})
        {
            wxXmlNode* child = row->GetChildren();
            while (child && child->GetName() != variant)
                child = child->GetNext();
            ASSERT_NE(child, nullptr) << family << " " << variant;
            std::set<wxString> ids;
            for (wxXmlNode* item = child->GetChildren(); item; item = item->GetNext())
                if (item->GetName() == "button")
                    ids.insert(item->GetAttribute("id"));
            // The arrow names what a click does: the collapsed variant carries "expand" and the
            // expanded one "collapse". The sets must be equal, so a further button in the variant
            // fails as well. Making one side a std::string compares the text of `variant` and not
            // its address.
            EXPECT_EQ(ids, (std::set<wxString>{variant == std::string("collapsed") ? "expand" : "collapse", "check"}))
                << family << " " << variant;
        }
    }

    wxXmlNode* background = m_Skin->tooltip->GetChildren();
    while (background && background->GetName() != "background")
        background = background->GetNext();
    ASSERT_NE(background, nullptr);
    // The second corner counts from the bottom right of the window, so four zeros stretch the
    // background from edge to edge whatever size the tooltip takes.
    for (const char* corner : {"x1", "y1", "x2", "y2"})
        EXPECT_EQ(background->GetAttribute(corner), "0") << corner;
    EXPECT_EQ(background->GetAttribute("origin2").Upper(), "BOTTOM-RIGHT");
}

TEST_P(DefaultSkinTest, EveryElementColourAndVariableItUsesIsDefined)
{
    // A template's "#Setting#" stands for each of the setting's listed values.
    std::map<wxString, wxArrayString> settings;
    for (wxXmlNode* category : m_Skin->categories)
        for (wxXmlNode* child = category->GetChildren(); child; child = child->GetNext())
            if (child->GetName().Lower() == "setting")
                settings[child->GetAttribute("name")] = wxSplit(child->GetAttribute("values"), ';');
    // Starts with the value alone and lets each setting multiply the list, so every combination is
    // produced. "icon.#A#.#B#" with A listing 2 values and B listing 3 gives 6 ids, each of which
    // must then be a defined element.
    auto expand = [&](const wxString& value) {
        std::vector<wxString> values{value};
        for (const auto& setting : settings)
        {
            const wxString placeholder = "#" + setting.first + "#";
            std::vector<wxString> next;
            for (const wxString& text : values)
            {
                // Text without this placeholder has to be carried over, or an id that uses no
                // setting would drop out of the list and never be checked.
                if (!text.Contains(placeholder))
                {
                    next.push_back(text);
                    continue;
                }
                for (const wxString& choice : setting.second)
                {
                    wxString replaced = text;
                    replaced.Replace(placeholder, choice);
                    next.push_back(replaced);
                }
            }
            values = next;
        }
        return values;
    };

    // The name must begin with a letter directly after the percent sign, so "%HD%" is a variable
    // while the signs in "50%, 20%" are not.
    static const std::regex variable(R"(%([A-Za-z][A-Za-z0-9_]*)%)");
    size_t uses = 0;
    auto check = [&](wxXmlNode* node) {
        for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
        {
            const wxString name = attribute->GetName();
            const wxString value = attribute->GetValue();
            // The match iterators below point into this string, so it needs a name and must
            // outlive the loop; a temporary would leave them dangling.
            const std::string text(value.utf8_str());
            for (std::sregex_iterator it(text.begin(), text.end(), variable), end; it != end; ++it)
                EXPECT_EQ(m_Skin->variables.count(wxString::FromUTF8((*it)[1].str())), 1u)
                    << "undeclared variable in " << name << "=\"" << value << "\"";
            if (name == "element" || name == "barelement" || name == "thumbelement")
            {
                for (const wxString& id : expand(value))
                {
                    EXPECT_EQ(m_Skin->elements.count(id), 1u) << node->GetName() << " names no element " << id;
                    ++uses;
                }
            }
            else if (name == "color" || name == "linkcolor" || name == "effectcolor" || name == "textcolor")
            {
                // A colour attribute is taken as written, without the placeholder expansion that
                // element names get. An empty value is neither an id nor numbers and fails.
                EXPECT_TRUE(m_Skin->colors.count(value) == 1 || IsNumericColour(value))
                    << node->GetName() << " names no colour " << value;
            }
        }
        // An appearance without an element is dropped by the reader with a warning.
        if (node->GetName().Lower() == "appearance")
        {
            EXPECT_FALSE(node->GetAttribute("element").empty()) << "an appearance without element";
        }
    };
    for (wxXmlNode* definition : m_Skin->DrawnDefinitions())
        CSkinDocument::ForEachElement(definition, check);
    EXPECT_GT(uses, 20u);

    // Fonts are legible: nothing under 8 pt.
    for (const auto& element : m_Skin->elements)
        if (element.second->GetName().Lower() == "font")
        {
            long size = 0;
            // A font with no size, or one that is not a whole number, stops the test here, so the
            // comparison below does not judge the initial 0.
            ASSERT_TRUE(element.second->GetAttribute("size").ToLong(&size)) << element.first;
            EXPECT_GE(size, 8) << element.first;
            EXPECT_EQ(element.second->GetAttribute("facename"), "DejaVu Sans") << element.first;
        }
}

TEST_P(DefaultSkinTest, EveryFunctionItNamesIsDefinedByTheScripts)
{
    const std::set<std::string> functions = ScriptFunctions();
    // The functions converted INI skins and list rows rely on, whatever skin is active.
    for (const char* name : {"Global_ShowMonth", "Global_ShowWindow", "Global_HideWindow", "Global_ToggleWindow",
                             "Global_ShowAboutDialog", "Global_ShowTodoDialog", "Global_ShowEventDialog",
                             "Global_DismissAll", "Global_LaunchUrl", "Hotkey_Toggle_Windows"})
        EXPECT_EQ(functions.count(name), 1u) << name;

    // Takes the name in front of the first bracket: "Global_HideWindow(Today)" gives
    // Global_HideWindow. Only the call at the start of the value is looked at; its arguments are
    // not checked.
    static const std::regex call(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    size_t actions = 0;
    auto check = [&](wxXmlNode* node) {
        for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
        {
            const wxString name = attribute->GetName().Lower();
            // Matching the ending covers every attribute of this family, such as "action" itself,
            // without a list that would need an update for each new one.
            if (!name.EndsWith("action") && name != "oncreate" && name != "oninit")
                continue;
            const std::string value(attribute->GetValue().utf8_str());
            std::smatch match;
            ASSERT_TRUE(std::regex_search(value, match, call)) << "not an action: " << value;
            const std::string function = match[1];
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // Names with that prefix are accepted without a definition in the Lua files.
            EXPECT_TRUE(functions.count(function) == 1 || function.rfind("Toskavelin_", 0) == 0)
                << "no script defines " << function;
            ++actions;
        }
    };
    for (wxXmlNode* definition : m_Skin->DrawnDefinitions())
        CSkinDocument::ForEachElement(definition, check);
    EXPECT_GT(actions, 5u);

    // The tray icon's click variables name functions too.
    for (const auto& variable : m_Skin->variables)
        if (variable.second->GetAttribute("window") == "TrayIcon")
        {
            // These defaults hold a bare function name with no brackets or arguments, so the whole
            // value is looked up and the expression for actions is not used. An empty default is
            // allowed.
            const std::string value(variable.second->GetAttribute("default").utf8_str());
            EXPECT_TRUE(value.empty() || functions.count(value) == 1) << variable.first;
        }
}

// Every list the skin shows (the event, task, Today and alarm lists) stands in a scrolling group
// of a bounded height that shrinks to its rows, with its bar and thumb; the Today window, which
// opens by itself, has a button that closes it.
TEST_P(DefaultSkinTest, ListsScrollInsideABoundedHeightAndTheTodayWindowCloses)
{
    size_t lists = 0;
    for (wxXmlNode* definition : m_Skin->DrawnDefinitions())
        CSkinDocument::ForEachElement(definition, [&](wxXmlNode* node) {
            const wxString name = node->GetName().Lower();
            if (name != "eventlist" && name != "todolist" && name != "alarmlist")
                return;
            ++lists;
            wxXmlNode* group = node->GetParent();
            // The group has to be the list's direct parent. The ASSERT also keeps the following
            // lines from using a null parent.
            ASSERT_TRUE(group && group->GetName().Lower() == "scrollgroup") << node->GetAttribute("id");
            EXPECT_EQ(group->GetAttribute("shrinktofit"), "1");
            // Only the presence of a height is checked, not its value, which may be an expression.
            EXPECT_FALSE(group->GetAttribute("h").empty());
            for (const char* element : {"barelement", "thumbelement"})
                EXPECT_EQ(m_Skin->elements.count(group->GetAttribute(element)), 1u) << element;
        });
    // The exact number ties the test to the present lists: one that is added or removed has to be
    // counted here, and a renamed tag cannot slip through unchecked.
    EXPECT_EQ(lists, 4u);

    ASSERT_TRUE(m_Skin->today);
    bool closes = false;
    CSkinDocument::ForEachElement(m_Skin->today, [&](wxXmlNode* node) {
        // The earlier result is kept with the "or", since the walk goes on past the matching
        // button. Tag and action are compared as exact text, so another case or a blank inside the
        // brackets does not match.
        closes = closes || (node->GetName() == "button" && node->GetAttribute("action") == "Global_HideWindow(Today)");
    });
    EXPECT_TRUE(closes);
}

// Every TEST_P runs once for each name. GoogleTest numbers the instances by position, so a test
// name ending in "/0" is Vevavo4 and "/1" is Zorerararid.
INSTANTIATE_TEST_SUITE_P(DefaultSkins, DefaultSkinTest, ::testing::ValuesIn(c_SkinNames));

// The two skins are one family: the same windows, items and elements, only their colours and
// pictures differ.
TEST(DefaultSkinFamily, BothSkinsDefineTheSameWindowsAndElements)
{
    CSkinDocument light("Vevavo4");
    CSkinDocument dark("Zorerararid");
    ASSERT_TRUE(light.Root() && dark.Root());
    // The maps cannot be compared directly, because their values are node pointers that differ
    // between two documents. Only the keys are copied out.
    std::set<wxString> lightWindows, darkWindows, lightElements, darkElements, lightColors(light.colors);
    for (const auto& w : light.windows)
        lightWindows.insert(w.first);
    for (const auto& w : dark.windows)
        darkWindows.insert(w.first);
    for (const auto& e : light.elements)
        lightElements.insert(e.first);
    for (const auto& e : dark.elements)
        darkElements.insert(e.first);
    EXPECT_EQ(lightWindows, darkWindows);
    EXPECT_EQ(lightElements, darkElements);
    EXPECT_EQ(lightColors, dark.colors);
}

TEST(DefaultSkinScripts, AScriptWithASyntaxErrorIsReported)
{
    // The loader check above must be able to fail.
    CTempDir folder;
    // The parameter list is never closed, so the compiler must reject the file, while its first
    // line still has the form that the text search recognises.
    ASSERT_TRUE(CTempDir::WriteFile(folder.File("broken.lua"), "function Global_Broken(\n  return 1\nend\n"));
    std::string error;
    const std::set<std::string> names = DefinedFunctions(folder.File("broken.lua"), &error);
    EXPECT_NE(error, "");
    // Shows that names are gathered independently of compilation: a broken script yields its error
    // and its function, so one syntax error does not also raise a wave of "no script defines"
    // failures.
    EXPECT_EQ(names.count("Global_Broken"), 1u);
}

// The pictures, image margins and mark offsets follow the scale through the skin's own
// substitution: the 100 % set up to a scale of 1.5 (the first run's large choice), the "@2x" set
// from 1.75 on.
class DefaultSkinScaleTest : public ConfigFileTest
{
protected:
    void SetUp() override
    {
        Open("");
        // Connects the context to this fixture's settings. From here on a test sets the scale in
        // two places, the font scale in percent in m_Config and the display factor in the context.
        m_Context.m_Config = &m_Config;
    }

    // A skin object of the program holding the document's variables with their defaults.
    static std::unique_ptr<CTestSkin> SkinWithVariables(const CSkinDocument& document, const char* name)
    {
        // Only the variables are copied, not elements or windows. That is enough for the program's
        // own substitution to resolve a text from the document, which is what the tests below
        // exercise.
        auto skin = std::make_unique<CTestSkin>(name);
        for (const auto& variable : document.variables)
        {
            wxXmlNode* node = variable.second;
            skin->CreateVariableValue(node->GetAttribute("window"), variable.first, node->GetAttribute("default"),
                                      node->GetAttribute("description"), node->GetAttribute("values"),
                                      node->GetAttribute("type"), node->GetAttribute("hidden") == "1");
        }
        return skin;
    }

    CTestSkinContext m_Context;
    CConfig m_Config{false};
};

TEST_F(DefaultSkinScaleTest, PicturesAndTheirMeasuresFollowTheScale)
{
    struct Row
    {
        // In percent, whereas `display` is a factor. The two multiply: 150 and 2.0 stand for a
        // scale of 3.0.
        int fontScale;
        double display;
        bool large;
    };
    // The rows sit close to the switch on both sides: a scale of 1.5, reached by font or by
    // display, still takes the small set and 1.75 already the large one. The last row goes below
    // 100 %.
    const Row rows[] = {{100, 1.0, false}, {125, 1.0, false}, {150, 1.0, false}, {100, 1.5, false},
                        {100, 1.75, true}, {100, 2.0, true}, {150, 2.0, true}, {50, 1.0, false}};
    for (const char* name : c_SkinNames)
    {
        CSkinDocument document(name);
        ASSERT_TRUE(document.Root());
        std::unique_ptr<CTestSkin> owned = SkinWithVariables(document, name);
        CTestSkin& skin = *owned;
        // Every attribute that chooses by the scale: a whole value, or one per list piece.
        std::vector<std::pair<wxString, wxString>> choosers;   // (window, text)
        auto collect = [&](const wxString& window, wxXmlNode* node) {
            for (wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            {
                const wxString value = a->GetValue();
                if (!value.Contains("%HD%"))
                    continue;
                // One '?' means the whole value is a single choice, whose own commas must stay:
                // "c?1,2:3,4" is not split. With several, each comma ends a complete conditional,
                // so "c?4:8,c?2:4" becomes two pieces that are resolved separately.
                const bool perPiece = value.Freq('?') > 1;   // "c?a:b,c?a:b,..."
                for (const wxString& piece : perPiece ? wxSplit(value, ',') : wxArrayString(1, &value))
                    choosers.emplace_back(window, piece);
            }
        };
        for (const auto& element : document.elements)
            collect("", element.second);
        // Collected with the window's id, so that variables belonging to that window are resolved
        // as well as the skin-wide ones.
        for (const auto& window : document.windows)
            CSkinDocument::ForEachElement(window.second, [&](wxXmlNode* node) { collect(window.first, node); });
        // DrawnDefinitions includes the windows, so their texts are collected a second time, now
        // without a window name. They must choose the same way from the skin-wide variables alone.
        for (wxXmlNode* definition : document.DrawnDefinitions())
            CSkinDocument::ForEachElement(definition, [&](wxXmlNode* node) { collect("", node); });
        ASSERT_GT(choosers.size(), 40u);

        for (const Row& row : rows)
        {
            // Both parts of the scale are set for every row, because the settings outlive the loop
            // and would otherwise carry over from the previous row or skin.
            m_Config.FontScale.Set("", "", row.fontScale);
            m_Context.m_Scale = row.display;
            for (const auto& chooser : choosers)
            {
                const std::vector<wxString> choices = Choices(chooser.second);
                ASSERT_EQ(choices.size(), 2u) << chooser.second;
                // The order is essential: the variables are replaced first, so that the condition
                // holds numbers by the time it is evaluated.
                const wxString resolved =
                    CSkin::CheckForConditional(skin.ReplaceVariables(chooser.second, chooser.first));
                // Choice 0 is the outcome of a true condition, the large set. The expected text
                // comes straight from the XML, so the program's answer is compared with something
                // it did not compute.
                EXPECT_EQ(resolved.ToStdString(), choices[row.large ? 0 : 1].ToStdString())
                    << name << " at " << row.fontScale << " % and display " << row.display << ": " << chooser.second;
            }
        }
    }
}

// The buttons of a task row (arrow, check box) end before the row's text begins, at every scale:
// both are measured in the size of the pictures in use.
TEST_F(DefaultSkinScaleTest, TaskRowButtonsStayClearOfTheText)
{
    const std::pair<int, double> scales[] = {{100, 1.0}, {150, 1.0}, {100, 1.5}, {100, 1.75}, {100, 2.0}, {150, 2.0}};
    for (const char* name : c_SkinNames)
    {
        CSkinDocument document(name);
        ASSERT_TRUE(document.Root());
        std::unique_ptr<CTestSkin> owned = SkinWithVariables(document, name);
        CTestSkin& skin = *owned;
        std::vector<wxXmlNode*> rows;
        wxXmlNode* list = CSkinDocument::FindElement(document.windows["Todo List"], "todolist");
        ASSERT_NE(list, nullptr);
        // Any element with a button as a direct child counts as a row, whatever its name, so a new
        // kind of row is covered without a change here. The break records a row once however many
        // buttons it has.
        CSkinDocument::ForEachElement(list, [&](wxXmlNode* node) {
            for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                if (child->GetName() == "button")
                {
                    rows.push_back(node);
                    break;
                }
        });
        ASSERT_GE(rows.size(), 6u);
        for (const auto& scale : scales)
        {
            m_Config.FontScale.Set("", "", scale.first);
            m_Context.m_Scale = scale.second;
            // The whole expression goes through the program's own calculation in the context of
            // this window, so the position is the one that holds at the scale just set.
            auto number = [&](const wxString& text) {
                double value = 0;
                skin.RecalculateValue(text, "Todo List").ToCDouble(&value);
                return value;
            };
            // The font scale is in percent, so the limit of 1.75 becomes 175: 100 x 1.75 = 175 is
            // large, 150 x 1.0 and 100 x 1.5 give 150 and are not.
            const bool large = scale.first * scale.second >= 175;
            EXPECT_EQ(number("%P%"), large ? 2 : 1);
            for (wxXmlNode* row : rows)
            {
                double right = 0;
                // Starts below the smallest possible right edge of 0, so a row for which no text
                // padding is read fails instead of passing as 0 <= 0.
                long padding = -1;
                for (wxXmlNode* child = row->GetChildren(); child; child = child->GetNext())
                {
                    // The right edge of a button is its x plus its width; the largest one in the
                    // row is what the text has to clear.
                    if (child->GetName() == "button")
                        right = std::max(right, number(child->GetAttribute("x")) + number(child->GetAttribute("w")));
                    // The first number of the padding list is where the text starts: "30,2,4,2"
                    // gives 30. The conditional is resolved before the cut at the comma, as the
                    // choice decides which number is read.
                    if (child->GetName() == "appearance" && child->GetAttribute("element").StartsWith("font."))
                        CSkin::CheckForConditional(skin.ReplaceVariables(child->GetAttribute("padding"), "Todo List"))
                            .BeforeFirst(',')
                            .ToLong(&padding);
                }
                EXPECT_LE(right, padding) << name << " row " << row->GetName() << " at " << scale.first << " % x "
                                          << scale.second;
            }
        }
    }
}

// A first run's large choice sets the fonts to 150 % and places the month at the top, the event
// list 310 pixels and the task list 376 pixels down, both lists 330 pixels wide: the windows'
// cards (the window less its shadow) keep to those places.
TEST_F(DefaultSkinScaleTest, TheLargeChoiceKeepsTheWindowsInTheFirstRunPlaces)
{
    m_Config.FontScale.Set("", "", 150);
    for (const char* name : c_SkinNames)
    {
        CSkinDocument document(name);
        ASSERT_TRUE(document.Root());
        // A new skin object for each name, so the Large choice made further down does not carry
        // over to the next skin's check without it.
        std::unique_ptr<CTestSkin> owned = SkinWithVariables(document, name);
        CTestSkin& skin = *owned;
        auto number = [&](const wxString& text, const wxString& window) {
            long value = 0;
            skin.RecalculateValue(text, window).ToLong(&value);
            return value;
        };
        // The raw expressions are kept, not their results, because the height is calculated twice,
        // before and after Large is set, and has to come out differently.
        const wxString calendarHeight = document.windows["Calendar"]->GetAttribute("h");
        const wxString listWidth = document.windows["Event List"]->GetAttribute("w");
        // Without the choice the month grows with its fonts, past the event list's place.
        EXPECT_GT(number(calendarHeight, "Calendar"), 310 + 2 * 18);

        // Everything calculated from here on sees the choice; the check above depends on running
        // before it.
        ASSERT_TRUE(skin.SetVariableValue("", "Large", "1"));
        // At a scale of 1.5 the shadow is 12 * 1.5 * 5 / 5 = 18 without the choice, the 18 used
        // above, and 12 * 1.5 * 4 / 5 = 14.4 with Large at 1, before it is read as a whole number.
        const long shadow = number("12*#SCALE#*(5-%Large%)/5", "");
        // With the month at the top, its height less the lower shadow is where its card ends. The
        // event list's window begins at 310 and its card one shadow further down, so the windows
        // may overlap by their shadows but the cards may not.
        EXPECT_LE(number(calendarHeight, "Calendar") - shadow, 310 + shadow) << name;
        // Less a shadow on each side the card must fit into 330 pixels, while the next line wants
        // the window itself to fill at least that width.
        EXPECT_LE(number(listWidth, "Event List") - 2 * shadow, 330) << name;
        EXPECT_GE(number(listWidth, "Event List"), 330) << name;
    }
}

// Every picture loads as a bitmap element of the program at both sizes, and every strip splits
// into its frames without a message: the buttons draw frames 1 to 4, the tray icon 1 to 53.
TEST_F(DefaultSkinScaleTest, EveryPictureLoadsAsABitmapElementWithItsFrames)
{
    // This fixture does not share the SetUp of DefaultSkinTest, and the test may also run alone,
    // so the PNG handler is ensured here again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    size_t loaded = 0;
    for (const char* name : c_SkinNames)
    {
        CSkinDocument document(name);
        ASSERT_TRUE(document.Root());
        for (const auto& element : document.elements)
        {
            if (element.second->GetName().Lower() != "bitmap")
                continue;
            long frames = 1;
            element.second->GetAttribute("frames", "1").ToLong(&frames);
            for (const wxString& file : Choices(element.second->GetAttribute("file")))
            {
                // Created before the bitmap, and anew for each file, so it catches what loading
                // and splitting report and a message is blamed on the right picture.
                CLogCapture log;
                CElementBitmap bitmap(element.first);
                bitmap.SetFile(document.Folder() + "/" + file);
                bitmap.SetFrames(static_cast<int>(frames));
                // A single picture is asked for as frame 0, a strip as frames 1 up to and
                // including its count: with 4 frames the loop tries 1, 2, 3 and 4.
                const int first = frames > 1 ? 1 : 0;
                const int last = frames > 1 ? static_cast<int>(frames) : 0;
                for (int frame = first; frame <= last; ++frame)
                    EXPECT_TRUE(bitmap.HasBitmap(frame)) << file << " frame " << frame;
                log.Flush();
                EXPECT_EQ(log.All(), "") << file;
                ++loaded;
            }
        }
    }
    // Counts files, not elements: a bitmap with two sizes adds 2 in each skin.
    EXPECT_GT(loaded, 70u);
}

// The generator draws exactly the committed pictures and colour tables, byte for byte, so a
// skin author who runs it after a change commits what the build ships.
TEST(DefaultSkinPictures, TheGeneratorRedrawsTheCommittedFiles)
{
    CTempDir out;
    // The generator writes into a temporary folder, so a run never touches the committed files.
    // The quotes keep paths with blanks in one piece for the shell, and the absolute path picks
    // the system's Python whatever PATH says.
    const wxString command = wxString::Format("/usr/bin/python3 '%s/draw-skin-images.py' '%s'", SkinsFolder(),
                                              out.Path());
    ASSERT_TRUE(ShellSucceeds(command.ToStdString(), 120)) << "the generator needs Debian's python3-cairo";
    for (const char* skin : c_SkinNames)
    {
        const wxString committed = SkinsFolder() + "/" + skin;
        const wxString drawn = out.Path() + "/" + skin;
        wxArrayString committedFiles, drawnFiles;
        wxDir::GetAllFiles(committed + "/images", &committedFiles);
        wxDir::GetAllFiles(drawn + "/images", &drawnFiles);
        // The loop below goes over the drawn files only. Equal numbers make it complete: a
        // committed picture that the generator no longer draws shows up here.
        ASSERT_EQ(committedFiles.size(), drawnFiles.size()) << skin;
        ASSERT_GT(drawnFiles.size(), 0u);
        for (const wxString& file : drawnFiles)
        {
            // The two files are paired by name alone, without a subfolder, so the pictures have to
            // lie directly in "images".
            const wxString name = wxFileName(file).GetFullName();
            EXPECT_EQ(ReadText(committed + "/images/" + name), ReadText(file)) << skin << "/images/" << name;
        }
        EXPECT_EQ(ReadText(committed + "/colors.xml"), ReadText(drawn + "/colors.xml")) << skin;
    }
}
}   // namespace
