#pragma once
// CDownloadResult: what the receiver of a finished download reads from it. The download thread
// (CDownloadThread, started through CAppContext::StartDownload) posts its result event with
// itself as the event's client data, as this interface, and waits until its receiver has read
// the result and called End().
//
// GUI thread: the accessors are read only after the result event arrived; nothing touches the
// object after End().

#include <wx/buffer.h>
#include <wx/string.h>

class CDownloadResult
{
public:
    virtual ~CDownloadResult() = default;

    // The received bytes: after a transfer with status 200 to 299 followed by one zero byte
    // that is not part of the data; after a failed one whatever the server sent (read by size).
    virtual const wxMemoryBuffer& GetResult() const = 0;
    virtual wxString GetData() const = 0;   // the caller's text
    virtual wxString GetID() const = 0;     // the element id; empty for a text download
    virtual wxString GetSkin() const = 0;   // the skin that receives the element
    virtual wxString GetUrl() const = 0;
    virtual int GetRef() const = 0;         // the script callback's registry reference

    // Tells the download to end. From the moment this returns it posts nothing; it then ends
    // and disposes of itself, so the caller forgets it (the toolkit's Delete, made safe for a
    // detached thread).
    virtual void End() = 0;
};
