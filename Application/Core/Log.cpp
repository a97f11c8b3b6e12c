#include "Application/Core/Log.h"

#include <libical/ical.h>

#include <wx/datetime.h>
#include <wx/translation.h>

#include "Application/Core/Clock.h"

std::atomic<int> CLog::c_Mask{LOG_ERROR | LOG_WARNING | LOG_MESSAGE | LOG_ECHO};
int64_t CLog::c_StartTime = 0;
std::mutex CLog::m_LogGuard;

void CLog::Initialize()
{
    c_StartTime = CClock::NowMillis();
    // The toolkit makes the lock of its per-thread records when a thread first asks for its
    // record. Asked here, on the main thread before any other runs, that lock exists before
    // every thread start, instead of being made by whichever thread logs first.
    // (The toolkit's public way to the main thread's record is the untranslated-string cache.)
    (void)wxTranslations::GetUntranslatedString(wxString());
}

wxString CLog::NormalizeFormat(const wxString& format)
{
    wxString result = format;
    result.Replace("%hs", "%s");
    result.Replace("%S", "%s");
    return result;
}

wxString CLog::FormatElapsed(int32_t ms)
{
    const int hours = ms / 3600000;
    const int minutes = ms / 60000 - 60 * hours;
    const int seconds = ms / 1000 - 60 * (ms / 60000);
    const int millis = ms % 1000;
    return wxString::Format("%i:%02i:%02i.%03i", hours, minutes, seconds, millis);
}

wxString CLog::Excerpt(const wxString& text, size_t maxLength)
{
    if (text.length() <= maxLength)
        return text;
    return wxString::Format("%s... (%zu characters)", text.Left(maxLength), text.length());
}

void CLog::Log(const wxString& prefix, const wxString& fullText)
{
    // Whatever a caller quotes, one line never floods the log.
    wxString cut;
    if (fullText.length() > c_MaxLineLength)
        cut = Excerpt(fullText, c_MaxLineLength);
    const wxString& text = cut.empty() ? fullText : cut;
    std::lock_guard<std::mutex> lock(m_LogGuard);
    // The elapsed count is a signed 32-bit number of milliseconds: it wraps after about 24.8 days.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(CClock::NowMillis() - c_StartTime));
    const wxString time = FormatElapsed(elapsed);

    if (wxLog::IsEnabled() && wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT))
    {
        wxString record;
        record << "[" << time << "] " << prefix << text;
        wxLogRecordInfo info("Log", 192, "Log", wxLOG_COMPONENT);
        // The record carries the moment it was logged: a line from another thread is written
        // later, with this time in front.
        info.timestampMS = CClock::NowMillis();
        info.timestamp = static_cast<time_t>(info.timestampMS / 1000);
        wxLog::OnLog(wxLOG_Message, record, info);
    }
    if ((c_Mask & LOG_ECHO) && (c_Mask & LOG_DEBUG))
    {
        std::printf("[%s] %s%s\n", time.utf8_str().data(), prefix.utf8_str().data(), text.utf8_str().data());
        std::fflush(stdout);
    }
}

void CLog::DateTime(int level, const wxString& label, const icaltimetype& time)
{
    if (!(c_Mask & level))
        return;
    const char* zone = time.zone ? icaltimezone_get_display_name(const_cast<icaltimezone*>(time.zone)) : nullptr;
    wxString line = label;
    line << wxString::Format(" Date: %02i-%02i-%04i | Time: %02i:%02i:%02i | DST: %s | UTC: %s | Zone: %s",
                             time.day, time.month, time.year, time.hour, time.minute, time.second,
                             time.is_daylight ? "Yes" : "No", icaltime_is_utc(time) ? "Yes" : "No",
                             zone ? wxString::FromUTF8(zone) : wxString("null"));
    Log("", line);
}

void CLog::DateTime(int level, const wxString& label, const wxDateTime& time, bool utc)
{
    if (!(c_Mask & level))
        return;
    if (time.IsValid() && time.GetTicks() != static_cast<time_t>(-1))
    {
        const wxDateTime::TimeZone tz(utc ? wxDateTime::UTC : wxDateTime::Local);
        wxString line = label;
        line << wxString::Format(" Ticks: %i Date: ", static_cast<int>(time.GetTicks()))
             << time.Format("%d-%m-%Y", tz) << " Time: " << time.Format("%H:%M:%S", tz)
             << " DST: " << (time.IsDST() == 1 ? "Yes" : "No");
        Log("", line);
    }
    else
    {
        Log("", wxString::Format("%s Invalid time", label));
    }
}

CLogStream::CLogStream(FILE* file, bool keepLines) : m_os(file), m_Keep(keepLines && !file)
{
}

void CLogStream::WriteKeptLines(CLogStream& from)
{
    if (m_os && !from.m_Kept.empty())
    {
        std::fwrite(from.m_Kept.data(), 1, from.m_Kept.size(), m_os);
        if (from.m_Dropped > 0)
            std::fprintf(m_os, "(%zu more lines logged before the log file opened are left out)\n", from.m_Dropped);
        std::fflush(m_os);
    }
    from.m_Kept.clear();
    from.m_Dropped = 0;
}

CLogStream::~CLogStream()
{
    if (m_os)
        std::fclose(m_os);
}

void CLogStream::DoLogText(const wxString& text)
{
    if (!m_os && !m_Keep)
        return;
    wxLogNull quiet;   // a failing write must not log about itself
    // The toolkit's own messages may quote a whole line of a file: they are cut as ours are.
    wxString cut;
    if (text.length() > CLog::c_MaxLineLength + 64)
        cut = CLog::Excerpt(text, CLog::c_MaxLineLength);
    const wxScopedCharBuffer utf8 = (cut.empty() ? text : cut).utf8_str();
    if (!m_os)
    {
        if (m_Kept.size() + utf8.length() + 1 > c_KeptLimit)
        {
            ++m_Dropped;
            return;
        }
        m_Kept.append(utf8.data(), utf8.length());
        m_Kept += '\n';
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.length(), m_os);
    std::fputc('\n', m_os);
    std::fflush(m_os);
}
