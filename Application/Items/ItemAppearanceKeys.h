#pragma once
// CItemAppearanceKeys: the attribute keys that every text-drawing item shares for its
// appearance: "element", "color", "align", "effect", "effectcolor", "effectblur" and
// "effectoffset". Text, time, month and year items answer them through these two helpers and
// pass every other key on.

#include <wx/string.h>

struct AppearanceItem;

class CItemAppearanceKeys
{
public:
    // Stores the value when the key (lower case) is one of the shared ones; false otherwise.
    static bool Set(AppearanceItem& appearance, const wxString& key, const wxString& value);
    // The value of a shared key (lower case) in result; false for any other key.
    static bool Get(const AppearanceItem& appearance, const wxString& key, wxString& result);
};
