#pragma once
// How test failures print the toolkit's strings: as quoted text, as GoogleTest prints a
// std::string, instead of a list of character codes; and a C string compared with a wxString
// as its text, not as its address. Every test file includes this first (the build adds it), so
// all of a program's tests print a wxString the same way.
#include <ostream>
#include <string>

#include <gtest/gtest-printers.h>
#include <wx/string.h>

inline void PrintTo(const wxString& text, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(text.utf8_str().data()));
}

inline void PrintTo(const wxUniChar& c, std::ostream* os)
{
    PrintTo(wxString(c), os);
}

namespace testing::internal
{
template <>
class FormatForComparison<const char*, wxString>
{
public:
    static std::string Format(const char* value) { return ::testing::PrintToString(value); }
};
template <>
class FormatForComparison<char*, wxString>
{
public:
    static std::string Format(char* value) { return ::testing::PrintToString(value); }
};
}   // namespace testing::internal
