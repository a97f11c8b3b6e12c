// The displays' client areas: read for every question, or once while a hold lives.
#include <vector>

#include <gtest/gtest.h>

#include "Application/Windows/DisplayAreas.h"

namespace
{
// Replaces the process-wide reader behind CDisplayAreas with one that counts its calls and returns
// m_Areas, so a test can tell a fresh read from a kept answer.
class DisplayAreasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures this, so it must be gone from c_Read before the fixture dies;
        // TearDown sees to that.
        CDisplayAreas::c_Read = [this] {
            ++m_Reads;
            return m_Areas;
        };
    }
    void TearDown() override { CDisplayAreas::c_Read = m_Kept; }

    int m_Reads = 0;
    std::vector<wxRect> m_Areas = {wxRect(0, 32, 1920, 1048), wxRect(1920, 0, 1280, 1024)};
    // Initialised while the fixture is constructed, before SetUp replaces c_Read, so it holds the
    // earlier reader.
    std::function<std::vector<wxRect>()> m_Kept = CDisplayAreas::c_Read;
};
}   // namespace

TEST_F(DisplayAreasTest, EveryQuestionReadsWithoutAHold)
{
    EXPECT_EQ(CDisplayAreas::ClientAreas(), m_Areas);
    EXPECT_EQ(CDisplayAreas::ClientArea(1), m_Areas[1]);
    EXPECT_EQ(m_Reads, 2);
}

TEST_F(DisplayAreasTest, AHoldReadsOnceUntilTheLastHoldEnds)
{
    {
        const CDisplayAreas::CHold hold;
        EXPECT_EQ(CDisplayAreas::ClientAreas(), m_Areas);
        {
            const CDisplayAreas::CHold inner;
            EXPECT_EQ(CDisplayAreas::ClientArea(0), m_Areas[0]);
        }
        // A display the desktop changed meanwhile counts from the next hold on.
        m_Areas[0] = wxRect(0, 0, 1920, 1080);
        // Written out in numbers because m_Areas[0] has already changed; the hold still gives the
        // old area.
        EXPECT_EQ(CDisplayAreas::ClientArea(0), wxRect(0, 32, 1920, 1048));
        EXPECT_EQ(m_Reads, 1);
    }
    EXPECT_EQ(CDisplayAreas::ClientArea(0), wxRect(0, 0, 1920, 1080));
    EXPECT_EQ(m_Reads, 2);
}

TEST_F(DisplayAreasTest, AnIndexPastTheLastDisplayGivesTheFirstAndNoDisplayNothing)
{
    // Two areas have indices 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(CDisplayAreas::ClientArea(2), m_Areas[0]);
    m_Areas.clear();
    EXPECT_EQ(CDisplayAreas::ClientArea(0), wxRect());
}
