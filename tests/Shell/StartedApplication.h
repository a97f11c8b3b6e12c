#pragma once
// The application object started in the test's process as the program's entry starts it, on a
// settings folder of the test's own, and shut down as the program's end does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "Application/Dialogs/DialogMessage.h"
#include "Application/Shell/Toskavelin.h"
#include "TempDir.h"
#include "TestMain.h"

// HOME set to a folder of the test's own for the object's life; HOME and the working folder
// are restored afterwards.
class CTestHome
{
public:
    CTestHome() : m_WorkingFolder(wxGetCwd())
    {
        m_HadHome = wxGetEnv("HOME", &m_OldHome);
        wxSetEnv("HOME", m_Folder.Path());
    }
    ~CTestHome()
    {
        if (m_HadHome)
            wxSetEnv("HOME", m_OldHome);
        else
            wxUnsetEnv("HOME");
        wxSetWorkingDirectory(m_WorkingFolder);
    }
    CTestHome(const CTestHome&) = delete;
    CTestHome& operator=(const CTestHome&) = delete;

private:
    CTempDir m_Folder;
    wxString m_OldHome;
    wxString m_WorkingFolder;
    bool m_HadHome = false;
};

// Records every box the program shows while the object lives, its own ("title\nmessage") and
// the toolkit's (the message), each answered with OK.
class CShownBoxes
{
public:
    CShownBoxes()
    {
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            texts.push_back(title + "\n" + message);
            return static_cast<int>(MESSAGE_BUTTON_OK);
        };
        CToskavelin::c_MessageBox = [this](const wxString& message, const wxString&, long) {
            texts.push_back(message);
            return static_cast<int>(wxOK);
        };
    }
    ~CShownBoxes()
    {
        CDialogMessage::c_TestAnswer = nullptr;
        CToskavelin::c_MessageBox = nullptr;
    }
    CShownBoxes(const CShownBoxes&) = delete;
    CShownBoxes& operator=(const CShownBoxes&) = delete;

    std::vector<wxString> texts;
};

class CStartedApplication
{
public:
    ~CStartedApplication() { Stop(); }

    // Its command line (the settings folder, no single-instance lock), then its start-up; false
    // when the start-up failed (the object stays until Stop).
    bool Start(const wxString& settingsFolder)
    {
        Stop();
        wxAppConsole* previous = wxApp::GetInstance();
        m_App = std::make_unique<CToskavelin>();
        wxApp::SetInstance(previous);   // the toolkit keeps pointing at the test's own
        const std::string folder = settingsFolder.ToStdString();
        std::vector<char*> argv = {const_cast<char*>("toskavelin"), const_cast<char*>("-m"), const_cast<char*>("-c"),
                                   const_cast<char*>(folder.c_str())};
        m_App->argc = static_cast<int>(argv.size());
        m_App->argv.Init(m_App->argc, argv.data());
        m_Started = m_App->OnInit();
        // Start-up sends toolkit asserts to its log; in a test they fail the test.
        InstallTestAssertHandler();
        return m_Started;
    }

    void Stop()
    {
        if (!m_App)
            return;
        if (m_Started)
            (void)m_App->OnExit();
        wxLog::Resume();
        PumpEvents(20);   // windows destroyed late go now
        wxAppConsole* previous = wxApp::GetInstance();
        m_App.reset();
        wxApp::SetInstance(previous);
        m_Started = false;
        InstallTestAssertHandler();
    }

    CToskavelin* operator->() const { return m_App.get(); }
    CToskavelin* Get() const { return m_App.get(); }
    explicit operator bool() const { return m_App != nullptr; }

private:
    std::unique_ptr<CToskavelin> m_App;
    bool m_Started = false;
};
