#pragma once
// The desktop's opener in tests: a stand-in "xdg-open", first on PATH while the object lives,
// that writes the arguments it was given, one a line, into a file of its own folder (through
// a temporary name, so a half-written file is never read); and a temporary folder of the
// test's own (TMPDIR) for what the program writes there. Both are restored at the end.
#include <chrono>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "TempDir.h"

class CStandInOpener
{
public:
    CStandInOpener()
    {
        Keep("PATH", m_Path, m_HadPath);
        Keep("TMPDIR", m_Tmp, m_HadTmp);
        m_Record = m_Dir.File("opened").ToStdString();
        const std::string opener = m_Dir.File("xdg-open").ToStdString();
        m_Ready = CTempDir::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_Record + ".part'\nmv '" +
                                                  m_Record + ".part' '" + m_Record + "'\n") &&
                  ::chmod(opener.c_str(), 0700) == 0 && wxFileName::Mkdir(m_Dir.File("tmp"));
        setenv("PATH", (m_Dir.Path().ToStdString() + ":" + m_Path).c_str(), 1);
        setenv("TMPDIR", m_Dir.File("tmp").utf8_str(), 1);
    }
    ~CStandInOpener()
    {
        Restore("PATH", m_Path, m_HadPath);
        Restore("TMPDIR", m_Tmp, m_HadTmp);
    }
    CStandInOpener(const CStandInOpener&) = delete;
    CStandInOpener& operator=(const CStandInOpener&) = delete;

    // Whether the stand-in and the temporary folder were made.
    bool IsReady() const { return m_Ready; }
    // The arguments of the opener's next run, one a line, the GUI thread's events running
    // meanwhile; empty when it has not run within ten seconds.
    std::string WaitForRun()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!wxFileExists(m_Record) && std::chrono::steady_clock::now() < until)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        const std::string text = CTempDir::ReadFile(m_Record);
        wxRemoveFile(m_Record);
        return text;
    }

private:
    static void Keep(const char* name, std::string& value, bool& had)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        value = old ? old : "";
    }
    static void Restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    CTempDir m_Dir;
    std::string m_Record;
    std::string m_Path, m_Tmp;
    bool m_HadPath = false, m_HadTmp = false;
    bool m_Ready = false;
};
