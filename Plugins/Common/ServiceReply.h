#pragma once
// CServiceReply: what the online sources that talk to a web service (Google's, Microsoft's) do
// alike with its replies: the inflating of a gzip body, the text a failure message appends, and
// the showing of a failure to the user; and the reading of any server's reply as text.
//
// Threads: any; static, no state.

#include <wx/buffer.h>
#include <wx/string.h>

class CServiceReply
{
public:
    CServiceReply() = delete;

    // Inflates a gzip (or zlib) body in place when the headers say it is compressed. True when
    // it is not compressed or inflated whole; false when it did not inflate whole: the body then
    // holds what came out of it (untouched when inflating could not start).
    [[nodiscard]] static bool Inflate(wxMemoryBuffer& body, const wxMemoryBuffer& headers);
    // A reply's bytes (a body or its headers) as text, trailing NULs left out: UTF-8, else every
    // byte that is not part of a valid sequence read as Windows-1252. (The toolkit's own reading
    // gives nothing for such bytes, and takes a sequence past U+10FFFF that it cannot write.)
    [[nodiscard]] static wxString Text(const wxMemoryBuffer& bytes);
    // The text a failure message appends for a reply: empty for an empty reply; else a line
    // break and, for a JSON object with a "message", the first message's text, for anything else
    // the whole reply.
    [[nodiscard]] static wxString StripResult(const wxString& reply);
    // Shows a failure to the user, later on the GUI thread: "[time] " and the title (a format
    // with one "%s", the calendar's name, e.g. "Google Calendar Error (%s)!"), a line break and
    // the body. The title is translated here, the body by the caller.
    static void ShowFailure(const wxString& title, const wxString& calendar, const wxString& body);
};
