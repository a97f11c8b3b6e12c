/*
 * Collects a transfer's body up to a limit. Attach must run before the transfer, and the sink must
 * outlive it, as the handle keeps its address.
 */
#include "Plugins/Common/DownloadSink.h"

void CDownloadSink::Attach(CURL* pCurl)
{
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &CDownloadSink::Write);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, static_cast<void*>(this));
    if (m_Limit)
        curl_easy_setopt(pCurl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_Limit));
}

bool CDownloadSink::StoppedForSize(CURLcode code)
{
    // A reply refused for its announced size never reaches Write, so the flag is set here.
    if (code == CURLE_FILESIZE_EXCEEDED)
        m_Exceeded = true;
    return m_Exceeded;
}

size_t CDownloadSink::Write(void* ptr, size_t size, size_t nmemb, void* data)
{
    CDownloadSink* sink = static_cast<CDownloadSink*>(data);
    const size_t count = size * nmemb;
    if (!sink || !count)
        return count;
    const size_t held = sink->m_Target ? sink->m_Target->GetDataLen() : 0;
    // Subtracting avoids an overflowing sum: with limit 100 and 90 held, a block of 11 exceeds the
    // remaining 10.
    if (sink->m_Limit && (sink->m_Exceeded || held > sink->m_Limit || count > sink->m_Limit - held))
    {
        // Less than asked for ends the transfer.
        sink->m_Exceeded = true;
        return 0;
    }
    if (sink->m_Target)
        sink->m_Target->AppendData(ptr, count);
    return count;
}
