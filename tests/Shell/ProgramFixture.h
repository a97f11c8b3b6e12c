#pragma once
// The built program in tests: a fresh home folder for it, its starts, and helpers that read the
// log a start writes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "ChildProcess.h"
#include "ScreenWindows.h"
#include "ShellCommand.h"
#include "TempDir.h"

inline const std::string c_Program = TOSKAVELIN_BIN_DIR "/toskavelin";

// Every file below the folder (hidden ones too), as paths relative to it, sorted.
inline std::vector<wxString> FilesBelow(const wxString& folder)
{
    wxArrayString found;
    wxDir::GetAllFiles(folder, &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    std::vector<wxString> result;
    for (const wxString& path : found)
        result.push_back(path.Mid(folder.length() + 1));
    std::sort(result.begin(), result.end());
    return result;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The position of the first line from `from` on holding the text, -1 when none does.
inline int LineOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline const char* const c_Marker = "-- written before this start --";

// Marks a log file left by an earlier start, so that waiting for a line of the next start
// cannot find the earlier one.
inline void MarkLog(const wxString& log)
{
    if (wxFileExists(log))
        CTempDir::WriteFile(log, CTempDir::ReadFile(log) + c_Marker + "\n");
}

// Whether this start's log (the file emptied by it) holds the text.
inline bool LogOfThisStartHas(const wxString& log, const std::string& text)
{
    const std::string content = CTempDir::ReadFile(log);
    return !Contains(content, c_Marker) && Contains(content, text);
}

// A home folder with ".config", and a start of the program in it.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { wxMkdir(m_Home.File(".config")); }

    std::unique_ptr<CProcess> Start(const std::vector<std::string>& args, const std::string& program = c_Program,
                                    const wxString& folder = wxEmptyString)
    {
        return std::make_unique<CProcess>(program, args,
                                          std::vector<std::string>{"HOME=" + m_Home.Path().ToStdString()}, folder,
                                          m_Output.File(wxString::Format("run%i.txt", m_Runs++)));
    }

    // Starts the program, waits for its start-up to complete (by the debug log in the log file)
    // and quits it with SIGTERM. The exit status.
    int RunAndQuit(const std::vector<std::string>& args, const wxString& log, std::string* output = nullptr,
                   const std::string& program = c_Program, const wxString& folder = wxEmptyString)
    {
        MarkLog(log);
        auto process = Start(args, program, folder);
        const bool started = process->WaitFor([&] { return LogOfThisStartHas(log, "DEBUG: Start-up completed"); });
        EXPECT_TRUE(started) << process->Output();
        process->Terminate();
        const int status = process->Wait();
        if (output)
            *output = process->Output();
        return status;
    }

    wxString ConfigFolder() const { return m_Home.File(".config/.furmxrccyz1"); }
    wxString DefaultLog() const { return ConfigFolder() + "/furmxrccyz1.log"; }

    // A program folder of its own: a copy of the program beside the build's resources, or a
    // resource folder without the named file.
    wxString MakeProgramFolder(const char* withoutResource = nullptr)
    {
        const wxString folder = m_Programs.Path();
        if (!wxCopyFile(c_Program, folder + "/toskavelin"))
            return wxString();
        wxFileName(folder + "/toskavelin").SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE |
                                                          wxPOSIX_USER_EXECUTE);
        const wxString resources = TOSKAVELIN_BIN_DIR "/resources";
        // The program's skins and common scripts lie beside it too.
        for (const char* data : {"skins", "scripts"})
            if (symlink((TOSKAVELIN_BIN_DIR "/" + wxString(data)).fn_str(), (folder + "/" + data).fn_str()) != 0)
                return wxString();
        if (!withoutResource)
        {
            if (symlink(resources.fn_str(), (folder + "/resources").fn_str()) != 0)
                return wxString();
            return folder;
        }
        wxMkdir(folder + "/resources");
        wxArrayString names;
        wxDir::GetAllFiles(resources, &names, wxEmptyString, wxDIR_FILES);
        names.Add(resources + "/zoneinfo");
        for (const wxString& path : names)
        {
            const wxString name = wxFileName(path).GetFullName();
            if (name != withoutResource && symlink(path.fn_str(), (folder + "/resources/" + name).fn_str()) != 0)
                return wxString();
        }
        return folder;
    }

    // The id of the process's visible window (a message box), empty when none shows up.
    std::string WindowOf(CProcess& process)
    {
        std::vector<ScreenWindow> windows;
        if (!process.WaitFor([&] { return !(windows = VisibleWindowsOf(process.Pid())).empty(); }))
            return std::string();
        return std::to_string(windows[0].id);
    }

    // Answers the box with its default button.
    static CShellRun PressReturn(const std::string& window)
    {
        return RunShell("xdotool windowactivate --sync " + window + " key --clearmodifiers Return", 5);
    }

    // On a loaded machine the first key may reach the box before it has the focus: press again
    // until the process ends, then give its exit status (-2 when it did not end, and the last
    // press's failure fails the test).
    static int PressReturnUntilItEnds(CProcess& process, const std::string& window)
    {
        CShellRun press;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            press = PressReturn(window);
            const int status = process.Wait(3000);
            if (status != -2)
                return status;
        }
        const int status = process.Wait();
        if (status == -2 && !press.Succeeded())
            ADD_FAILURE() << press.Failure();
        return status;
    }

    CTempDir m_Home;
    CTempDir m_Output;
    CTempDir m_Programs;
    int m_Runs = 0;
};
