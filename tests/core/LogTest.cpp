/*
 * Checks that the log keeps only its newest lines, oldest first, each tagged with its level.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

namespace sa::log {
namespace {

TEST(Log, RecentKeepsTheNewestLinesInOrder) {
    Init({.file = {}, .toStderr = false, .keepLines = 3});
    for (int i = 0; i < 5; ++i) Info("line {}", i);
    Error("!!! Op ERROR !!! broken");
    // Six lines were logged and three are kept, so asking for ten gives three.
    const auto lines = Recent(10);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "[info] line 3");
    EXPECT_EQ(lines[1], "[info] line 4");
    EXPECT_EQ(lines[2], "[error] !!! Op ERROR !!! broken");
    EXPECT_EQ(Recent(1).back(), "[error] !!! Op ERROR !!! broken");
}

}  // namespace
}  // namespace sa::log
