#pragma once
// CTestTranslation: a user-interface translation of chosen texts for a test, from a message
// catalogue built in memory, in place of wxWidgets' translations while the object lives.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <wx/translation.h>

class CTestTranslation
{
public:
    explicit CTestTranslation(std::map<std::string, std::string> texts)
    {
        texts[""] = "Content-Type: text/plain; charset=UTF-8\n";
        m_Catalogue = Catalogue(texts);
        auto* translations = new wxTranslations;
        translations->SetLoader(new CLoader(m_Catalogue));
        translations->SetLanguage("de");
        translations->AddCatalog("test");
        wxTranslations::Set(translations);
    }
    ~CTestTranslation() { wxTranslations::Set(nullptr); }
    CTestTranslation(const CTestTranslation&) = delete;
    CTestTranslation& operator=(const CTestTranslation&) = delete;

private:
    class CLoader : public wxTranslationsLoader
    {
    public:
        explicit CLoader(const std::string& data) : m_Data(data) {}
        wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override
        {
            return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(m_Data.data(), m_Data.size()),
                                                domain);
        }
        wxArrayString GetAvailableTranslations(const wxString&) const override { return wxArrayString(1, "de"); }

    private:
        const std::string& m_Data;
    };

public:
    // The .mo form: a header, the tables of originals and of translations (length and offset
    // of each), then the texts, each ending in a zero byte.
    static std::string Catalogue(const std::map<std::string, std::string>& texts)
    {
        const uint32_t count = uint32_t(texts.size());
        const uint32_t originals = 28, translated = originals + 8 * count;
        uint32_t at = translated + 8 * count;
        std::vector<uint32_t> words = {0x950412de, 0, count, originals, translated, 0, at};
        std::string strings;
        std::vector<uint32_t> table[2];
        for (int side = 0; side < 2; ++side)
            for (const auto& [original, translation] : texts)
            {
                const std::string& text = side == 0 ? original : translation;
                table[side].push_back(uint32_t(text.size()));
                table[side].push_back(at + uint32_t(strings.size()));
                strings += text + '\0';
            }
        for (const auto& side : table)
            words.insert(words.end(), side.begin(), side.end());
        std::string data(reinterpret_cast<const char*>(words.data()), words.size() * 4);
        return data + strings;
    }

private:
    std::string m_Catalogue;
};
