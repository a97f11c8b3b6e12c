#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include "Application/Shell/LanguageCatalogs.h"
#include "TempDir.h"

namespace
{
const char* const c_Domain = "langcatalogstest";

// Sets an environment variable while it lives (unset with an empty value), then puts it back.
class CScopedEnv
{
public:
    CScopedEnv(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old, m_HadOld = true;
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (m_HadOld)
            ::setenv(m_Name, m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_HadOld = false;
};

bool Put(const wxString& path)
{
    wxFileName name(path);
    return name.Mkdir(0777, wxPATH_MKDIR_FULL) && CTempDir::WriteFile(path, "catalogue");
}

wxArrayString Sorted(wxArrayString list)
{
    list.Sort();
    return list;
}

// The search folder every test shares: the toolkit's list of search folders only grows, so it
// is added once. The language folders come in the forms found under /usr/share/locale.
const CTempDir& Folder()
{
    static const CTempDir* folder = [] {
        auto* made = new CTempDir;
        const wxString file = wxString(c_Domain) + ".mo";
        for (const char* path : {"de/LC_MESSAGES/", "de_AT/", "de_CH.UTF-8/LC_MESSAGES/", "DE_LU/", "fr/LC_MESSAGES/",
                                 "pt_BR/", "sr@latin/LC_MESSAGES/", "en_GB/", "it_IT/LC_MESSAGES/other/"})
            EXPECT_TRUE(Put(made->File(path + file))) << path;
        EXPECT_TRUE(wxFileName::Mkdir(made->File("it"), 0777));   // a language folder without the catalogue
        EXPECT_TRUE(CTempDir::WriteFile(made->File("nl"), "not a folder"));
        CLanguageCatalogs::AddSearchFolder(made->Path());
        return made;
    }();
    return *folder;
}
}   // namespace

// For the language set, a catalogue found or not, the loader of the chosen language's folders
// leads the translations to the very language the toolkit's own loader leads them to, and it
// lists the same translations of that language (in whatever folder form) and none of the others.
TEST(LanguageCatalogsTest, ChoosesAsTheToolkitDoesFromTheLanguagesFoldersOnly)
{
    (void)Folder();
    CTempDir other;   // a folder named by the standard variable
    ASSERT_TRUE(Put(other.File("de_BE/") + c_Domain + ".mo"));
    struct Row
    {
        const char* language;    // empty: none set
        const char* preferred;   // LANGUAGE, the environment's preferred languages
        const char* domain;
        bool lcPath;             // LC_PATH names the other folder
    };
    const Row rows[] = {
        {"de_DE", "", c_Domain, false},
        {"de", "", c_Domain, false},
        {"de_AT", "", c_Domain, false},
        {"de_CH", "", c_Domain, false},
        {"de_LU", "", c_Domain, false},
        {"fr_FR", "", c_Domain, false},
        {"pt_BR", "", c_Domain, false},
        {"pt_PT", "", c_Domain, false},
        {"sr_RS@latin", "", c_Domain, false},
        {"en_US", "", c_Domain, false},
        {"en_GB", "", c_Domain, false},
        {"it_IT", "", c_Domain, false},   // a folder, but no catalogue in it
        {"nl_NL", "", c_Domain, false},   // a file of the language's name
        {"ja_JP", "", c_Domain, false},   // nothing of the language
        {"ja_JP", "fr:de", c_Domain, false},
        {"it_IT", "pt_BR", c_Domain, false},
        {"", "fr:de", c_Domain, false},      // no language set: the environment's choice
        {"", "pt_PT:de_CH", c_Domain, false},
        {"", "ja:it", c_Domain, false},
        {"", "de_LU", c_Domain, true},
        {"de_DE", "", c_Domain, true},
        {"de_DE", "", "gtk30", false},   // the system's folders
        {"pt_PT", "", "gtk30", false},
        {"sr_RS@latin", "", "gtk30", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.language) + " " + row.preferred + " " + row.domain + (row.lcPath ? " LC_PATH" : ""));
        const CScopedEnv language("LANGUAGE", row.preferred);
        const CScopedEnv lcPath("LC_PATH", row.lcPath ? std::string(other.Path().utf8_str()) : std::string());
        wxTranslations toolkits;
        toolkits.SetLoader(new wxFileTranslationsLoader);
        toolkits.SetLanguage(row.language);
        auto* loader = new CLanguageCatalogs(row.language);
        wxTranslations ours;
        ours.SetLoader(loader);
        ours.SetLanguage(row.language);

        EXPECT_EQ(toolkits.GetBestTranslation(row.domain), ours.GetBestTranslation(row.domain));

        // The languages in question: the one set and those the environment prefers.
        std::vector<std::string> parts = {CLanguageCatalogs::LanguagePart(row.language)};
        for (const wxString& preferred : wxUILocale::GetPreferredUILanguages())
            parts.push_back(CLanguageCatalogs::LanguagePart(preferred));
        wxArrayString expected;
        for (const wxString& name : toolkits.GetAvailableTranslations(row.domain))
            if (std::count(parts.begin(), parts.end(), CLanguageCatalogs::LanguagePart(name)) > 0)
                expected.Add(name);
        EXPECT_EQ(Sorted(expected), Sorted(loader->GetAvailableTranslations(row.domain)));
    }
}

TEST(LanguageCatalogsTest, TheLanguagePartIsTheNameBeforeItsRegionScriptEncodingOrModifier)
{
    const std::pair<const char*, const char*> rows[] = {
        {"de", "de"}, {"de_DE", "de"}, {"pt_BR.UTF-8", "pt"}, {"sr@latin", "sr"}, {"zh-Hans", "zh"},
        {"DE_LU", "de"}, {"ast_ES", "ast"}, {"", ""},
    };
    for (const auto& [name, part] : rows)
        EXPECT_EQ(part, CLanguageCatalogs::LanguagePart(name)) << name;
}
