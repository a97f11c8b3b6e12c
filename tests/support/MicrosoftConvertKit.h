#pragma once
// What the tests of the Microsoft converters (Office 365's events, To Do's tasks) share: the
// Graph zone names their tables use, JSON written out in the tests (and the components of
// IcalText.h), and a fixture that pins the machine's zone and records what the converter logs
// through its handler. Header-only.
#include <string>

#include <gtest/gtest.h>

#include "IcalText.h"
#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/PluginHandler.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"
#include "TestHandler.h"

const char* const c_Romance = "Romance Standard Time";   // Europe/Rome in the table
const char* const c_Pacific = "Pacific Standard Time";   // America/Tijuana

// The JSON of a test's text, which must read without an error.
inline CJSONValue Json(const std::string& text)
{
    wxArrayString errors;
    const CJSONValue value = CJSONValue::Parse(text, &errors);
    EXPECT_TRUE(errors.empty()) << text;
    return value;
}

inline std::string Compact(const CJSONValue& value)
{
    return value.Write(false);
}

class CConvertFixture : public ::testing::Test
{
protected:
    CConvertFixture(const char* name, const char* type) : m_Handler(name, type) {}

    // Nothing here may depend on the machine's own zone.
    CScopedTimeZone m_Tz{"Asia/Kolkata"};
    CSourceApiRecorder m_Recorder;
    CTestHandler m_Handler;
};
