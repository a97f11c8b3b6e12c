// Printing: the page of a week's items and of a month, with an item whose summary is made to
// break the page (tags, quotes, a closing script tag, the placeholders), read back with an XML
// parser: the summary is text in its place and in the data, every occurrence stands on its
// day; the page is written into a private folder without following a link; the print dialog
// offers what the view allows and hands the written page to the desktop's opener.
#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/utils.h>
#include <wx/spinctrl.h>

#include "Application/Core/SafeFile.h"
#include "Application/Dialogs/DialogPrint.h"
#include "Application/Print/PrintPage.h"

#include "Contrast.h"
#include "LogCapture.h"
#include "ManagerFixture.h"
#include "StandInOpener.h"
#include "TempDir.h"

namespace
{
const wxString c_Resources = TOSKAVELIN_BIN_DIR "/resources/";

// Breaks out of every place an item's text lands in, if it is not escaped there.
const char* const c_Hostile = "</script><b id=\"bold\">\"Bold\" & 'more'</b> {{TITLE}} {{DATA}} {{SHARED}} "
                              "{{CONTENT}} <!-- \xE2\x80\xA8 end";

// The element's text with that of its children.
std::string TextOf(const pugi::xml_node& node)
{
    std::string text;
    for (const pugi::xml_node& child : node.children())
        text += child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata ? child.value() : TextOf(child);
    return text;
}

// The environment variable for the test's life.
class CScopedVariable
{
public:
    CScopedVariable(const char* name, const wxString& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old, m_Had = true;
        setenv(name, value.utf8_str(), 1);
    }
    ~CScopedVariable()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_Had = false;
};
}   // namespace

class PrintTest : public ManagerFixture
{
protected:
    PrintTest()
    {
        static const bool loaded = wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/print.xrs");
        EXPECT_TRUE(loaded);
        AddEvent(std::string("UID:hostile\nSUMMARY:") + c_Hostile +
                 "\nDTSTART:20250916T070000Z\nDTEND:20250916T080000Z\nCATEGORIES:[Work]");
        AddEvent("UID:standup\nSUMMARY:Standup\nDTSTART;TZID=Europe/Helsinki:20250901T093000\n"
                 "DTEND;TZID=Europe/Helsinki:20250901T094500\nRRULE:FREQ=WEEKLY;BYDAY=MO");
        AddEvent("UID:away\nSUMMARY:Away\nDTSTART;VALUE=DATE:20250930\nDTEND;VALUE=DATE:20251001");
        AddEvent("UID:notes\nDESCRIPTION:Only a description\nDTSTART:20250918T120000Z\nDTEND:20250918T130000Z");
        AddEvent("UID:october\nSUMMARY:Next month\nDTSTART:20251002T120000Z\nDTEND:20251002T130000Z");
    }
    // Parses the page as XML; the page's structure must survive whatever the items hold.
    void Parse(const wxString& page, pugi::xml_document& document)
    {
        const std::string bytes(page.utf8_str());
        const pugi::xml_parse_result result = document.load_string(bytes.c_str());
        ASSERT_TRUE(result) << result.description() << " at " << result.offset << ": "
                            << bytes.substr(static_cast<size_t>(result.offset > 40 ? result.offset - 40 : 0), 80);
    }
    // The data the page carries, read as a script reader would.
    static nlohmann::json Data(const pugi::xml_document& document, std::string& raw)
    {
        raw = TextOf(document.select_node("//script[@id='toskavelin-data']").node());
        return nlohmann::json::parse(raw);
    }
};

TEST_F(PrintTest, MonthPageShowsEveryOccurrenceOnItsDayAndTheSummaryAsText)
{
    pugi::xml_document page;
    Parse(CPrintPage::MonthPage(m_Store, 2025, 9, &m_Config, c_Resources), page);
    EXPECT_EQ(nullptr, page.select_node("//b").node()) << "the summary made no element";
    EXPECT_EQ(std::string("September 2025 - ") + CPrintPage::BuildTitle("").ToStdString(),
              TextOf(page.select_node("//title").node()));
    EXPECT_EQ(TextOf(page.select_node("//title").node()), TextOf(page.select_node("//h1").node()));

    // Monday first; the grid runs from 1 September to 5 October, the days outside the month
    // empty.
    const pugi::xpath_node_set days = page.select_nodes("//table[@class='month']/tbody/tr/td");
    ASSERT_EQ(35u, days.size());
    EXPECT_STREQ("2025-09-01", days.first().node().attribute("data-day").value());
    EXPECT_EQ("Mon", TextOf(page.select_node("//table[@class='month']/thead/tr/th").node()).substr(0, 3));
    const auto titlesOn = [&page](const char* day) {
        std::string titles;
        for (const pugi::xpath_node& title :
             page.select_nodes((std::string("//td[@data-day='") + day + "']//span[@class='title']").c_str()))
            titles += (titles.empty() ? "" : "|") + TextOf(title.node());
        return titles;
    };
    EXPECT_EQ(c_Hostile, titlesOn("2025-09-16"));
    for (const char* monday : {"2025-09-01", "2025-09-08", "2025-09-15", "2025-09-22", "2025-09-29"})
        EXPECT_EQ("Standup", titlesOn(monday)) << monday;
    EXPECT_EQ("Only a description", titlesOn("2025-09-18"));
    EXPECT_EQ("Away", titlesOn("2025-09-30"));
    EXPECT_EQ("", titlesOn("2025-10-02")) << "another month's day stays empty";
    EXPECT_EQ(8, static_cast<int>(page.select_nodes("//table[@class='month']//li").size()));

    std::string raw;
    const nlohmann::json data = Data(page, raw);
    EXPECT_EQ(std::string::npos, raw.find('<'));
    EXPECT_NE(std::string::npos, raw.find("\\u003c\\/script\\u003e"));
    EXPECT_NE(std::string::npos, raw.find("\\u2028"));
    EXPECT_EQ("2025-09-01", data["settings"]["date"]);
    EXPECT_EQ("%#d.%#m.", data["settings"]["dateFormat"]);
    ASSERT_EQ(4u, data["content"].size()) << "a series once, at its first day in the month";
    EXPECT_EQ("standup", data["content"][0]["id"]);
    EXPECT_EQ("DTSTART:20250901T093000\nRRULE:FREQ=WEEKLY;BYDAY=MO", data["content"][0]["rrule"]);
    EXPECT_EQ(c_Hostile, data["content"][1]["title"]);
    EXPECT_EQ("event-work", data["content"][1]["classNames"][0]);
    EXPECT_EQ(true, data["content"][3]["allDay"]);
    EXPECT_EQ("2025-09-30", data["content"][3]["start"]);
    EXPECT_EQ("2025-10-01", data["content"][3]["end"]);
    EXPECT_EQ("Work", data["content"][3]["calendar"]);
}

// The printed pages' texts read against what they stand on (WCAG AA: 4.5:1 for text, 3:1 for
// the items' coloured bars), with the colours the pages' shared styles give.
TEST(PrintStylesTest, TextsAndBarsReadAgainstTheirBackgrounds)
{
    const std::string styles(CPrintPage::ReadTemplate(c_Resources, "print-template-shared.html").utf8_str());
    // Each rule's colours by its selector: "color", "background" and the left border's colour.
    std::map<std::string, std::map<std::string, std::string>> rules;
    const std::regex rule(R"(([^{}]+)\{([^{}]*)\})");
    const std::regex colour(R"((color|background|border-left(?:-color)?)\s*:[^;#]*(#[0-9a-fA-F]{6}))");
    for (std::sregex_iterator it(styles.begin(), styles.end(), rule), end; it != end; ++it)
    {
        // The selector is the last line before the brace (the style element's tag and an
        // enclosing media rule stand on lines of their own).
        std::string selector = std::regex_replace((*it)[1].str(), std::regex(R"(\s+$)"), "");
        selector = std::regex_replace(selector.substr(selector.find_last_of('\n') + 1), std::regex(R"(^\s+)"), "");
        const std::string body = (*it)[2].str();
        for (std::sregex_iterator p(body.begin(), body.end(), colour); p != end; ++p)
            rules[selector][(*p)[1].str().rfind("border-left", 0) == 0 ? "bar" : (*p)[1].str()] = (*p)[2].str();
    }
    const auto contrast = [](const std::string& a, const std::string& b) {
        const auto luminance = [](const std::string& hex) {
            const unsigned long value = std::stoul(hex.substr(1), nullptr, 16);
            return Luminance((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    struct Case
    {
        const char* what;
        const char* rule;
        const char* property;
        const char* on;   // the rule whose background it stands on
        double least;
    };
    const Case cases[] = {
        {"the page's text", "html", "color", "html", 4.5},
        {"a list's calendar", "table.items td.calendar", "color", "html", 4.5},
        {"a day of the next or the last month", "table.month td.other", "color", "table.month td.other", 4.5},
        {"the page's text on a weekend", "html", "color", "table.month td.weekend", 4.5},
        {"a time on a weekend", "table.month span.time", "color", "table.month td.weekend", 4.5},
        {"an all-day item", "html", "color", "table.month li.allday", 4.5},
        {"an event's bar", "table.month li", "bar", "html", 3.0},
        {"a task's bar", "table.month li.task", "bar", "html", 3.0},
    };
    for (const Case& c : cases)
    {
        const std::string ink = rules[c.rule][c.property];
        const std::string ground = rules[c.on]["background"];
        ASSERT_FALSE(ink.empty() || ground.empty()) << c.what;
        EXPECT_GE(contrast(ink, ground), c.least) << c.what << ": " << ink << " on " << ground;
    }
}

TEST_F(PrintTest, ListPageOfAWeekHoldsItsItemsAsText)
{
    CComponentArray week;
    for (const char* uid : {"standup", "hostile", "notes"})
        week.push_back(m_Store.GetComponent(uid));
    pugi::xml_document page;
    Parse(CPrintPage::ListPage(week, &m_Config, c_Resources), page);
    EXPECT_EQ(nullptr, page.select_node("//b").node());
    EXPECT_EQ(CPrintPage::BuildTitle("").ToStdString(), TextOf(page.select_node("//title").node()));
    const pugi::xpath_node_set rows = page.select_nodes("//table[@class='items']/tbody/tr");
    ASSERT_EQ(3u, rows.size());
    EXPECT_STREQ("hostile", rows[1].node().attribute("data-id").value());
    EXPECT_EQ(c_Hostile, TextOf(rows[1].node().select_node("td[@class='title']").node()));
    EXPECT_EQ("Work", TextOf(rows[1].node().select_node("td[@class='calendar']").node()));
    std::string raw;
    const nlohmann::json data = Data(page, raw);
    ASSERT_EQ(3u, data["content"].size());
    EXPECT_EQ(c_Hostile, data["content"][1]["title"]);
    EXPECT_FALSE(data["settings"].contains("date"));
    // Untouched by the substitution: the placeholder names in the item's text stay as they are.
    EXPECT_NE(std::string::npos, TextOf(rows[1].node()).find("{{SHARED}} {{CONTENT}}"));
}

TEST_F(PrintTest, PageIsWrittenPrivatelyAndNeverThroughALink)
{
    CTempDir temporary;
    const CScopedVariable tmp("TMPDIR", temporary.Path());
    const wxString folder = CPrintPage::GetOutputFolder();
    const wxString output = folder + "/" + CPrintPage::c_OutputName;
    const wxString victim = temporary.File("victim.txt");
    ASSERT_TRUE(wxFile(victim, wxFile::write).Write(wxString("keep")));

    // A folder of that name left open to others is closed; a link in place of the page is
    // replaced, and what it pointed at stays.
    ASSERT_EQ(0, mkdir(folder.fn_str(), 0777));
    ASSERT_EQ(0, chmod(folder.fn_str(), 0777));
    ASSERT_EQ(0, symlink(victim.fn_str(), output.fn_str()));
    EXPECT_EQ(CUtil::MakeFileURI(wxFileName(output)), CPrintPage::SaveOutput("<p>page</p>"));
    struct stat status {};
    ASSERT_EQ(0, lstat(folder.fn_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 0777);
    ASSERT_EQ(0, lstat(output.fn_str(), &status));
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(0600u, status.st_mode & 0777);
    std::string bytes;
    ASSERT_TRUE(CSafeFile::ReadAll(output, bytes));
    EXPECT_EQ("<p>page</p>", bytes);
    ASSERT_TRUE(CSafeFile::ReadAll(victim, bytes));
    EXPECT_EQ("keep", bytes);

    // A link in place of the folder is not followed.
    ASSERT_EQ(0, unlink(output.fn_str()));
    ASSERT_EQ(0, rmdir(folder.fn_str()));
    const wxString elsewhere = temporary.File("elsewhere");
    ASSERT_EQ(0, mkdir(elsewhere.fn_str(), 0700));
    ASSERT_EQ(0, symlink(elsewhere.fn_str(), folder.fn_str()));
    CLogCapture log;
    (void)CPrintPage::SaveOutput("<p>page</p>");
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to write the file: " + output));
    EXPECT_FALSE(wxFileExists(elsewhere + "/" + CPrintPage::c_OutputName));
}

TEST_F(PrintTest, DialogOffersWhatTheViewAllowsAndOpensThePage)
{
    CStandInOpener opener;
    ASSERT_TRUE(opener.IsReady());
    {
        CDialogPrint tasks(nullptr, false);
        EXPECT_FALSE(tasks.GetChoice()->IsItemEnabled(CDialogPrint::PRINT_SELECTED));
        EXPECT_FALSE(tasks.GetChoice()->IsItemEnabled(CDialogPrint::PRINT_MONTH));
        EXPECT_EQ(CDialogPrint::PRINT_ALL, tasks.GetChoice()->GetSelection());
        EXPECT_FALSE(tasks.GetMonth()->IsEnabled());
    }
    CDialogPrint dialog(nullptr, true);
    // The choices show their texts, their access keys underlined, never a raw marker.
    const char* const choices[] = {"All listed items", "Selected items", "One month:"};
    for (unsigned int n = 0; n < 3; ++n)
    {
        const wxString label = dialog.GetChoice()->GetString(n);
        EXPECT_EQ(choices[n], wxStripMenuCodes(label)) << label;
        EXPECT_EQ(wxNOT_FOUND, label.Find('_')) << label;
    }
    EXPECT_EQ(8, dialog.GetMonth()->GetSelection()) << "the month of the clock, September";
    EXPECT_EQ(2025, dialog.GetYear()->GetValue());
    dialog.SetSelected(wxArrayString(1, "away"));
    EXPECT_TRUE(dialog.GetChoice()->IsItemEnabled(CDialogPrint::PRINT_SELECTED));
    dialog.GetChoice()->SetSelection(CDialogPrint::PRINT_MONTH);
    wxCommandEvent choose(wxEVT_RADIOBOX, 1000);
    dialog.GetChoice()->GetEventHandler()->ProcessEvent(choose);
    EXPECT_TRUE(dialog.GetMonth()->IsEnabled());
    dialog.CallAfter([&dialog] {
        wxCommandEvent ok(wxEVT_BUTTON, 5100);
        dialog.FindWindow(5100)->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(5100, dialog.ShowModal());
    const wxString output = CPrintPage::GetOutputFolder() + "/" + CPrintPage::c_OutputName;
    EXPECT_EQ(CUtil::MakeFileURI(wxFileName(output)).ToStdString() + "\n", opener.WaitForRun());
    std::string bytes;
    ASSERT_TRUE(CSafeFile::ReadAll(output, bytes));
    EXPECT_NE(std::string::npos, bytes.find("<title>September 2025 - Toskavelin"));
}
