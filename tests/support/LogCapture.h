#pragma once
// Captures what the program logs while the object lives: it replaces the toolkit's log target
// and restores the previous one afterwards. Lines logged on other threads arrive when Flush()
// (the main loop's log flush) runs.
#include <mutex>
#include <vector>

#include <wx/log.h>

class CLogCapture
{
public:
    explicit CLogCapture(int mask = 0x1F);   // the logger's mask while capturing
    ~CLogCapture();

    void Flush();
    std::vector<wxString> Lines();
    // Whether some captured line contains the text (after a Flush).
    bool Contains(const wxString& text);
    // The number of captured lines that contain the text (after a Flush).
    int Count(const wxString& text);
    wxString All();   // every line, each followed by "\n"
    void Clear();

private:
    class Sink;
    Sink* m_Sink;
    wxLog* m_Previous;
    int m_PreviousMask;
};
