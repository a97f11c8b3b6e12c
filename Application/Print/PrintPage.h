#pragma once
// CPrintPage: the page that printing makes, without any window. The items to print become a
// JSON document ("settings" and "content") and an HTML rendering of their own (a table of the
// items, or a month's grid with every occurrence on its day), which are poured into a template
// of the resource folder with its shared fragment. The page holds no script and its security
// policy lets it run none and fetch nothing; the user prints it from the browser.
//
// Every text from an item is escaped where it lands: for HTML in the rendering and the title,
// and in the JSON text so that nothing in it can close the element it sits in ("/", "<", ">"
// and "&" are written as escapes). The placeholders are replaced in one pass over the template,
// so a text that reads like a placeholder stays as it is. The page is written into a private
// folder of the user's temporary folder (mode 0700, the user's own) through a temporary file
// of mode 0600 that is renamed over the old page, so a link placed there is never followed.
// It needs no display: the manager's print dialog and the editors' printing share it, and give
// it the resource folder the templates are read from. GUI thread (it reads the store).
#include <map>
#include <string>

#include <nlohmann/json.hpp>
#include <wx/datetime.h>
#include <wx/string.h>

#include "Application/Model/CalendarComponent.h"

class CCalendarManager;
class CConfig;

class CPrintPage
{
public:
    using Json = nlohmann::ordered_json;

    // The name of the written page in the private folder.
    static const char* const c_OutputName;

    // The "settings" object from the settings (null: the defaults).
    static Json BuildSettings(const CConfig* config);
    // One item's object.
    static Json BuildComponent(CalendarComponent* item);
    // The items that occur in the month (month 1 to 12), each once, at its first day there.
    static Json BuildMonthItems(CCalendarManager& store, int year, int month);

    // The document as the page carries it: indented, with "/", "<", ">", "&" and the two line
    // separators of JavaScript written as escapes.
    static std::string DataText(const Json& document);
    static wxString EscapeHtml(const wxString& text);
    // Replaces every "{{NAME}}" of the values in one pass; unknown names and the replacements
    // themselves stay as they are.
    static wxString Substitute(const wxString& page, const std::map<wxString, wxString>& values);
    // The prefix (may be empty) with " - ", the product name and the version.
    static wxString BuildTitle(const wxString& prefix);
    // A template of the resource folder (ending in "/"), read as UTF-8; empty (logged) when it
    // cannot be read.
    static wxString ReadTemplate(const wxString& resources, const wxString& name);

    // The page of the items (a list) / of a month, from the templates of the resource folder.
    static wxString ListPage(const CComponentArray& items, const CConfig* config, const wxString& resources);
    static wxString MonthPage(CCalendarManager& store, int year, int month, const CConfig* config,
                              const wxString& resources);

    // The private folder the page goes into.
    static wxString GetOutputFolder();
    // Writes the page and returns its file URI (also when the write failed, which is logged);
    // pWritten, when given, says whether the page was written.
    static wxString SaveOutput(const wxString& page, bool* pWritten = nullptr);

private:
    static wxString ListContent(const CComponentArray& items);
    static wxString MonthContent(CCalendarManager& store, int year, int month, int firstWeekday, int weekendDays);
    static wxString FillTemplate(const wxString& resources, const wxString& name, const wxString& title,
                                 const Json& document, const wxString& content);
};
