#pragma once
// One round of the kill test's settings file: what settings_writer writes and the test checks.
#include <string>

#include <wx/fileconf.h>

// The payload of round N: long enough that a write takes more than one system call.
inline std::string RoundPayload(long round)
{
    return std::string(20000 + static_cast<size_t>(round % 977), static_cast<char>('a' + round % 26));
}

inline void WriteRound(wxFileConfig& file, long round)
{
    file.SetPath("/Kill");
    file.Write("Round", round);
    file.Write("Payload", wxString(RoundPayload(round)));
    file.Write("End", round);
    file.SetPath("/");
}

// Whether the text is one whole round; its number in round.
inline bool IsWholeRound(const std::string& text, long& round)
{
    const std::string head = "[Kill]\nRound=";
    if (text.compare(0, head.size(), head) != 0)
        return false;
    size_t end = 0;
    try
    {
        round = std::stol(text.substr(head.size()), &end);
    }
    catch (...)
    {
        return false;
    }
    const std::string number = std::to_string(round);
    return text == head + number + "\nPayload=" + RoundPayload(round) + "\nEnd=" + number + "\n";
}
