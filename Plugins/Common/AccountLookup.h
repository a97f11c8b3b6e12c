#pragma once
// CAccountLookup: what the online sources look up alike among the calendars of their type in
// the settings, for the wizard's temporary handler, which starts without an account of its own.
//
// Threads: the caller's; the settings object's path is changed and put back.

#include <wx/string.h>

class wxConfigBase;

class CAccountLookup
{
public:
    CAccountLookup() = delete;

    // The e-mail address of the first calendar of the type (its groups in the file's order)
    // that has one; empty when none has, or without a settings object or type.
    [[nodiscard]] static wxString BorrowEmail(wxConfigBase* config, const wxString& typeName);
};
