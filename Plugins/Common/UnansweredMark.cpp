/*
 * Writes, reads and dates the marks that let a repeated creation be recognised. Make joins the
 * send time and the text's digest, Read takes them apart again, and Mark and Of move the result in
 * and out of the component's property.
 */
#include "Plugins/Common/UnansweredMark.h"

#include <array>

#include "Application/Core/Clock.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/Sha256.h"

wxString CUnansweredMark::Digest(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::array<uint8_t, CSha256::c_DigestBytes> digest{};
    if (!CSha256::Digest(utf8.data(), utf8.length(), digest))
        return wxString();
    wxString hex;
    for (const uint8_t byte : digest)
        hex += wxString::Format("%02x", byte);
    return hex;
}

wxString CUnansweredMark::Make(int64_t sentAt, const wxString& text)
{
    return wxString::Format("%lld ", static_cast<long long>(sentAt)) + Digest(text);
}

bool CUnansweredMark::Read(const wxString& mark, int64_t& sentAt, wxString& digest)
{
    long long at = 0;
    digest = mark.AfterFirst(' ');
    // Without a space the digest is empty and the mark is refused; sentAt is set only on success.
    if (!mark.BeforeFirst(' ').ToLongLong(&at) || digest.IsEmpty())
        return false;
    sentAt = at;
    return true;
}

int64_t CUnansweredMark::Since(int64_t sentAt, const icaltimetype& serverNow)
{
    // The service's clock against the program's, as it was when the request went.
    const int64_t skew =
        icaltime_is_null_time(serverNow)
            ? 0
            : static_cast<int64_t>(icaltime_as_timet_with_zone(serverNow, icaltimezone_get_utc_timezone())) * 1000 -
                  CClock::NowMillis();
    // Sent at 100000, with the service's clock 3000 ahead, gives 100000 + 3000 - 2000 = 101000.
    return sentAt + skew - c_CreatedSlackMillis;
}

void CUnansweredMark::Mark(icalcomponent* component, COffline* pOffline, const wxString& mark)
{
    CPluginHandler::CreateXProperty(component, c_Property, mark);
    if (!pOffline)
        return;
    // Held through the save, so no other holder of this lock comes between lookup and write.
    wxCriticalSectionLocker lock(pOffline->GetCriticalSection());
    icalcomponent* held = pOffline->GetComponent(COffline::GetFullID(component));
    if (!held)
        return;
    // The mark goes on a clone, which is still ours to free after the write.
    icalcomponent* marked = icalcomponent_new_clone(held);
    CPluginHandler::CreateXProperty(marked, c_Property, mark);
    pOffline->WriteComponent(marked);
    icalcomponent_free(marked);
    (void)pOffline->SaveChanges(false);
}

wxString CUnansweredMark::Of(icalcomponent* component)
{
    return CPluginHandler::GetXProperty(component, c_Property);
}
