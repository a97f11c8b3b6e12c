#pragma once
// CLog: the one logger of the program, used by every class and thread.
// Lines pass a bit mask of levels, get the time since start and a level prefix, and go to the
// toolkit's logging (CLogStream writes them to the log file). Lines logged on other threads are
// queued by the toolkit and written when the GUI thread next flushes the log.
//
// Format strings follow one convention everywhere: "%s" is a text, "%hs" and "%S" a narrow
// 8-bit text; the other conversions are printf's.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include <wx/log.h>
#include <wx/string.h>

struct icaltimetype;
class wxDateTime;

enum eLogLevel
{
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_MESSAGE = 4,
    LOG_VERBOSE = 8,
    LOG_DEBUG = 16,
    LOG_ECHO = 0x8000,   // with LOG_DEBUG: every line is echoed to standard output
};

class CLog
{
public:
    static void Initialize();

    static int GetMask() { return c_Mask; }
    static void SetMask(int mask) { c_Mask = mask; }
    static bool IsEnabled(int level) { return (c_Mask & level) != 0; }

    // Plain texts: logged as they are, without any format processing.
    static void Error(const wxString& text) { if (c_Mask & LOG_ERROR) Log("ERROR: ", text); }
    static void Warning(const wxString& text) { if (c_Mask & LOG_WARNING) Log("WARNING: ", text); }
    static void Message(const wxString& text) { if (c_Mask & LOG_MESSAGE) Log("", text); }
    static void Verbose(const wxString& text) { if (c_Mask & LOG_VERBOSE) Log("", text); }
    static void Debug(const wxString& text) { if (c_Mask & LOG_DEBUG) Log("DEBUG: ", text); }

    // printf-style; the mask is tested before anything is formatted.
    template <typename... Args> static void ErrorArgs(const wxString& format, const Args&... args)
    {
        if (c_Mask & LOG_ERROR) Log("ERROR: ", Format(format, args...));
    }
    template <typename... Args> static void WarningArgs(const wxString& format, const Args&... args)
    {
        if (c_Mask & LOG_WARNING) Log("WARNING: ", Format(format, args...));
    }
    template <typename... Args> static void MessageArgs(const wxString& format, const Args&... args)
    {
        if (c_Mask & LOG_MESSAGE) Log("", Format(format, args...));
    }
    template <typename... Args> static void VerboseArgs(const wxString& format, const Args&... args)
    {
        if (c_Mask & LOG_VERBOSE) Log("", Format(format, args...));
    }
    template <typename... Args> static void DebugArgs(const wxString& format, const Args&... args)
    {
        if (c_Mask & LOG_DEBUG) Log("DEBUG: ", Format(format, args...));
    }

    // The logger's printf formatting; the empty text when formatting fails.
    template <typename... Args> static wxString Format(const wxString& format, const Args&... args)
    {
        try
        {
            return wxString::Format(NormalizeFormat(format), args...);
        }
        catch (...)
        {
            return wxString();
        }
    }

    // A short excerpt of a text read from a file or a peer, for quoting it in a log line: the
    // text up to maxLength characters, and when it is longer, "..." and its full length.
    static wxString Excerpt(const wxString& text, size_t maxLength = c_ExcerptLength);
    static constexpr size_t c_ExcerptLength = 80;
    // No line is longer than this; the rest of a longer one is cut off with a note.
    static constexpr size_t c_MaxLineLength = 16384;

    static void DateTime(int level, const wxString& label, const icaltimetype& time);
    static void DateTime(int level, const wxString& label, const wxDateTime& time, bool utc);

    // Writes one line: "[elapsed] prefix text".
    static void Log(const wxString& prefix, const wxString& text);

    // "h:mm:ss.mmm" for a count of milliseconds.
    static wxString FormatElapsed(int32_t ms);

private:
    // "%hs" and "%S" mean a narrow text; the toolkit's formatter takes any text for "%s".
    static wxString NormalizeFormat(const wxString& format);

    // Read by every thread that logs while the main thread may set it (a settings refresh).
    static std::atomic<int> c_Mask;
    static int64_t c_StartTime;
    static std::mutex m_LogGuard;   // guards the building and hand-over of one line
};

// The toolkit log target that writes lines into the log file; without a file it drops them, or
// keeps them (up to a bound) when made to keep lines: start-up reads the settings files before
// the log file opens, and what it logs meanwhile goes into the file once it is open.
class CLogStream : public wxLog
{
public:
    // Takes the file over and closes it when deleted; keepLines matters only without a file.
    explicit CLogStream(FILE* file, bool keepLines = false);
    ~CLogStream() override;

    // Writes the lines `from` kept into this target's file, first; `from` keeps none after.
    void WriteKeptLines(CLogStream& from);

protected:
    void DoLogText(const wxString& text) override;

private:
    static constexpr size_t c_KeptLimit = 256 * 1024;

    FILE* m_os = nullptr;
    bool m_Keep = false;
    std::string m_Kept;     // the lines kept, each ended by "\n" (GUI thread only, as all writing)
    size_t m_Dropped = 0;   // lines that did not fit into the bound
};
