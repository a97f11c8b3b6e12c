#pragma once
// CDownloadSink: where the body of one download goes, with a size limit that holds while the
// bytes arrive: a reply that announces more is refused before its first byte, and one that
// sends more than it announced stops at the limit (the write callback refuses the rest, so
// libcurl ends the transfer with CURLE_WRITE_ERROR). Nothing past the limit is ever held.
//
// Threads: one sink belongs to one transfer, on the thread that performs it.

#include <cstddef>

#include <curl/curl.h>
#include <wx/buffer.h>

class CDownloadSink
{
public:
    // The bytes go to the buffer (appended); limit 0 means no limit.
    CDownloadSink(size_t limit, wxMemoryBuffer* target) : m_Limit(limit), m_Target(target) {}
    CDownloadSink(const CDownloadSink&) = delete;
    CDownloadSink& operator=(const CDownloadSink&) = delete;

    // Makes the handle's body go here (write function, its data and the announced-size limit).
    void Attach(CURL* pCurl);
    // True once the reply was refused or cut for its size.
    bool Exceeded() const { return m_Exceeded; }
    // Whether the transfer's result says that it stopped for the limit.
    bool StoppedForSize(CURLcode code);
    size_t Limit() const { return m_Limit; }

    static size_t Write(void* ptr, size_t size, size_t nmemb, void* data);

private:
    size_t m_Limit;
    wxMemoryBuffer* m_Target;   // not owned
    bool m_Exceeded = false;
};
