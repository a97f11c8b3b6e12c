#pragma once
// A settings file in a fresh folder, installed as the toolkit's global configuration object
// the way the application installs "furmxrccyz1.ini".
#include <string>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include "Application/Settings/Config.h"
#include "TempDir.h"

// A stand-in for the stored-password encoding: "enc:", the service, ":" and the text reversed.
inline wxString FakeEncode(const wxString& text, const wxString& service)
{
    wxString encoded = "enc:" + service + ":";
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        encoded += *it;
    return encoded;
}
inline wxString FakeDecode(const wxString& text, const wxString& service)
{
    const wxString body = text.Mid(wxString("enc:" + service + ":").size());
    wxString decoded;
    for (auto it = body.rbegin(); it != body.rend(); ++it)
        decoded += *it;
    return decoded;
}

class ConfigFileTest : public ::testing::Test
{
protected:
    void TearDown() override { Close(); }

    // Writes the text as the settings file and opens it.
    void Open(const std::string& text)
    {
        Close();
        CTempDir::WriteFile(Path(), text);
        Reopen();
    }
    // Opens the file as it is on disk.
    void Reopen()
    {
        Close();
        wxConfigBase::Set(CConfig::CreateFileConfig(Path()));
    }
    // Deleting the configuration object writes what it holds.
    void Close() { delete wxConfigBase::Set(nullptr); }

    wxString Path() const { return m_Dir.File("furmxrccyz1.ini"); }
    std::string FileText() const { return CTempDir::ReadFile(Path()); }
    // The lines of one group of the file on disk, without its header.
    std::vector<std::string> GroupLines(const std::string& group) const
    {
        std::vector<std::string> lines;
        const std::string text = FileText();
        const std::string header = "[" + group + "]\n";
        size_t at = text.find(header);
        if (at == std::string::npos)
            return lines;
        at += header.size();
        while (at < text.size() && text[at] != '[')
        {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    CTempDir m_Dir;
};
