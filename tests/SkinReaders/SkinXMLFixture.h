#pragma once
// A skin written into a fresh folder (or a zip archive) for the XML skin reader, with a skin
// context that hands out settings and a category manager of the test's own.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Model/CategoryManager.h"
#include "Application/SkinReaders/SkinXML.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "tests/Skins/PixelText.h"

class CSkinXMLTestContext : public CTestSkinContext
{
public:
    CCategoryManager* GetCategoryManager() override { return m_Categories; }
    wxString GetPath(PATH_TYPE type) override
    {
        if (type == PATH_SKINS_CONFIG)
            return m_UserSkins;
        if (type == PATH_CONFIG)
            return m_Settings;
        return CTestSkinContext::GetPath(type);
    }
    CCategoryManager* m_Categories = nullptr;
    wxString m_UserSkins;   // with a trailing "/"; empty: none
    wxString m_Settings;
};

typedef std::vector<std::pair<std::string, std::string>> CZipEntries;   // name, bytes ("" + "/" name: folder)

class SkinXMLTest : public ::testing::Test
{
protected:
    void SetUp() override { PixelText::RegisterArchiveAndPngHandlers(); }

    // Writes the file below the skin's folder (folders made as needed).
    void Write(const wxString& name, const std::string& text, const wxString& folder = wxString())
    {
        const wxString path = (folder.empty() ? Folder() : folder) + "/" + name;
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(CTempDir::WriteFile(path, text)) << path;
    }
    virtual wxString Folder() const { return m_Dir.Path(); }

    // A folder skin of the folder's "skin.xml".
    std::unique_ptr<CSkinXML> FolderSkin(const wxString& folder = wxString(), const wxString& name = "Glass")
    {
        return std::make_unique<CSkinXML>((folder.empty() ? Folder() : folder) + "/skin.xml", name, false);
    }

    // Writes a zip archive with the entries in order.
    static void WriteZip(const wxString& path, const CZipEntries& entries)
    {
        wxFFileOutputStream file(path);
        ASSERT_TRUE(file.IsOk()) << path;
        wxZipOutputStream zip(file);
        for (const auto& entry : entries)
        {
            if (!entry.first.empty() && entry.first.back() == '/')
                zip.PutNextDirEntry(entry.first);
            else
            {
                zip.PutNextEntry(entry.first);
                zip.Write(entry.second.data(), entry.second.size());
            }
        }
        ASSERT_TRUE(zip.Close());
    }

    // A minimal valid skin around the body.
    static std::string Skin(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin version=\"1.0\">" + body + "</skin>\n";
    }

    CTempDir m_Dir;
    CSkinXMLTestContext m_Context;
};

// The settings the windows read, installed as the windows' context while a test runs.
class CWindowSettingsContext : public CWindowContext
{
public:
    CWindowSettingsContext() { Install(this); }
    ~CWindowSettingsContext() override { Install(nullptr); }
    CConfig* GetConfig() override { return &m_Config; }
    wxDateTime GetDisplayMonth() override { return m_DisplayMonth; }
    CConfig m_Config{false};
    wxDateTime m_DisplayMonth;   // invalid: none
};

// A skin of a test's body whose windows are built: skin and windows read the same settings.
class SkinXMLWindowFixture : public SkinXMLTest
{
protected:
    void SetUp() override
    {
        SkinXMLTest::SetUp();
        m_Context.m_Config = &m_Windows.m_Config;
    }
    void TearDown() override { m_Context.m_Config = nullptr; }

    // Loads the skin of the body; its elements are not needed to build windows.
    CSkinXML& Load(const std::string& body)
    {
        Write("skin.xml", Skin(body));
        m_Skin = FolderSkin();
        EXPECT_TRUE(m_Skin->LoadSkin(false));
        return *m_Skin;
    }

    CWindowSettingsContext m_Windows;
    std::unique_ptr<CSkinXML> m_Skin;
};
