// A redraw of every window of the started application asks the X server for the displays' work
// areas once, however many windows it places.
#include <gtest/gtest.h>

#include "Application/Windows/DisplayAreas.h"
#include "OptionsProgramFixture.h"

TEST_F(OptionsProgramTest, ARedrawOfEveryWindowReadsTheDisplaysOnce)
{
    ASSERT_TRUE(Start(Event("one", 12), {"one"}));
    ASSERT_GE(m_App->FindWindows("Calendar").size(), 1u);
    int reads = 0;
    const auto kept = CDisplayAreas::c_Read;
    CDisplayAreas::c_Read = [&] {
        ++reads;
        return kept();
    };
    m_App->RedrawAll(false, false);
    CDisplayAreas::c_Read = kept;
    EXPECT_EQ(reads, 1);
}
