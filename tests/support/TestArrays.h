/*
 * Builds a wxArrayString or wxArrayInt from a braced list, keeping order and duplicates, so
 * Ints({3, 1, 3}) holds three entries.
 */
#pragma once
// Toolkit arrays written as lists in test tables.
#include <initializer_list>

#include <wx/arrstr.h>
#include <wx/dynarray.h>

inline wxArrayString Strings(std::initializer_list<const char*> values)
{
    wxArrayString result;
    for (const char* value : values)
        result.Add(value);
    return result;
}

inline wxArrayInt Ints(std::initializer_list<int> values)
{
    wxArrayInt result;
    for (int value : values)
        result.Add(value);
    return result;
}
