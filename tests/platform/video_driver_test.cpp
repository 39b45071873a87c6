// The depth asked of each video driver: 15 bits only of X11, which keeps a 5-5-5 screen, 16 of
// the others; depths the game never draws are refused whatever the driver.
#include <gtest/gtest.h>

#include <string>

#include "platform/video_driver.hpp"

namespace {

TEST(VideoDriverDepthTest, FifteenBitsAreAskedOnlyOfX11AndOddDepthsOfNoDriver)
{
    struct Case {
        int32_t depth;
        const char* driver;
        int32_t asked;
    };
    const Case cases[] = {
        {15, "x11", 15}, {15, "dummy", 16}, {15, "fbcon", 16}, {15, "", 16}, {15, "X11", 16},
        {0, "dummy", 0},  {8, "dummy", 8},   {16, "x11", 16},  {24, "dummy", 24}, {32, "x11", 32},
        {9, "x11", -1},   {12, "dummy", -1}, {17, "x11", -1},  {23, "", -1},      {31, "dummy", -1},
        {33, "x11", -1},  {-16, "x11", -1},  {-1, "dummy", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(depthToAsk(c.depth, c.driver), c.asked) << "depth " << c.depth << " on \"" << c.driver << "\"";
}

}  // namespace
