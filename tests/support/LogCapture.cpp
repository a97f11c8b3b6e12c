/*
 * Swaps a collecting log target and a mask in for the length of the object's life and puts the
 * former ones back at its end. The sink's mutex covers each access to the lines; readers work on
 * the copy that Lines() returns, so logging goes on while they search.
 */
#include "LogCapture.h"

#include "Application/Core/Log.h"

class CLogCapture::Sink : public wxLog
{
public:
    std::mutex m_Guard;   // guards m_Lines
    std::vector<wxString> m_Lines;

protected:
    void DoLogText(const wxString& text) override
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        m_Lines.push_back(text);
    }
};

CLogCapture::CLogCapture(int mask) : m_Sink(new Sink)
{
    m_PreviousMask = CLog::GetMask();
    CLog::SetMask(mask);
    m_Previous = wxLog::SetActiveTarget(m_Sink);
}

CLogCapture::~CLogCapture()
{
    // Lines still buffered from other threads must reach the sink while it is the active target,
    // before it is replaced and deleted.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(m_Previous);
    delete m_Sink;
    CLog::SetMask(m_PreviousMask);
}

void CLogCapture::Flush()
{
    wxLog::FlushActive();
}

std::vector<wxString> CLogCapture::Lines()
{
    std::lock_guard<std::mutex> lock(m_Sink->m_Guard);
    return m_Sink->m_Lines;
}

bool CLogCapture::Contains(const wxString& text)
{
    return Count(text) > 0;
}

int CLogCapture::Count(const wxString& text)
{
    int count = 0;
    // A line that holds the text twice counts once.
    for (const wxString& line : Lines())
        if (line.Contains(text))
            ++count;
    return count;
}

wxString CLogCapture::All()
{
    wxString all;
    for (const wxString& line : Lines())
        all << line << "\n";
    return all;
}

void CLogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Sink->m_Guard);
    m_Sink->m_Lines.clear();
}
