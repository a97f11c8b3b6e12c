#include "Plugins/Common/ServiceReply.h"

#include <string>

#include <wx/datetime.h>
#include <wx/intl.h>
#include <zlib.h>

#include "Application/Core/ForeignText.h"
#include "Plugins/Common/API.h"

wxString CServiceReply::Text(const wxMemoryBuffer& bytes)
{
    return CForeignText::FromBytes(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen());
}

bool CServiceReply::Inflate(wxMemoryBuffer& body, const wxMemoryBuffer& headers)
{
    const wxString head = Text(headers).Lower();
    if (!head.Contains("content-encoding: gzip"))
        return true;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    stream.next_in = static_cast<Bytef*>(body.GetData());
    stream.avail_in = static_cast<uInt>(body.GetDataLen());
    std::string out;
    char chunk[16384];
    int state = Z_OK;
    while (state == Z_OK)
    {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        state = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof(chunk) - stream.avail_out);
        if (state == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    body.Clear();
    body.AppendData(out.data(), out.size());
    return state == Z_STREAM_END;
}

wxString CServiceReply::StripResult(const wxString& reply)
{
    if (reply.IsEmpty())
        return wxString();
    wxString text = reply;
    const size_t at = reply.find("\"message\"");
    if (reply.StartsWith("{") && at != wxString::npos)
    {
        // The value of the first "message" member, blanks around its colon allowed, up to its
        // closing quotation mark (an escaped one is part of the text).
        size_t start = at + 9;
        while (start < reply.length() && (reply[start] == ' ' || reply[start] == ':'))
            ++start;
        if (start < reply.length() && reply[start] == '"')
        {
            ++start;
            size_t end = start;
            while (end < reply.length() && reply[end] != '"')
                end += reply[end] == '\\' ? 2 : 1;
            text = reply.Mid(start, end - start);
            text.Replace("\\\"", "\"");
        }
    }
    return "\n" + text;
}

void CServiceReply::ShowFailure(const wxString& title, const wxString& calendar, const wxString& body)
{
    const wxString head = wxString::Format(wxGetTranslation(title), calendar);
    (void)Toskavelin_Message("[" + wxDateTime::Now().FormatTime() + "] " + head + "\n" + body, 260, true);
}
