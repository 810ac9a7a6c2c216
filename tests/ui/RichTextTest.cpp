/*
 * Checks the UI's markup from two sides: a table of strings compares what Strip leaves for the
 * player to read, and separate tests look at the styled runs that Parse cuts a string into. A tag
 * that is not understood stays in the text as written, while an understood opening tag disappears
 * even if nothing closes it.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

namespace sa {
namespace {

struct StripCase {
    const char* markup;
    const char* visible;
};

class RichTextStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(RichTextStrip, ShowsWhatAPlayerSees) {
    EXPECT_EQ(rich_text::Strip(GetParam().markup), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextStrip,
    ::testing::Values(StripCase{"plain", "plain"},
                      StripCase{"<b>bold</b> and <i>it</i>", "bold and it"},
                      StripCase{"<color=#FF0000>red</color>", "red"},
                      StripCase{"<size=40>big</size>", "big"},
                      StripCase{"<color=red><b>x</b></color>y", "xy"},
                      // Not understood: kept literally, nothing swallowed.
                      StripCase{"a < b > c", "a < b > c"},
                      StripCase{"<script>x</script>", "<script>x</script>"},
                      StripCase{"<color=#12>x</color>", "<color=#12>x</color>"},
                      StripCase{"<size=-3>x</size>", "<size=-3>x</size>"},
                      StripCase{"</b>stray close", "</b>stray close"},
                      StripCase{"unclosed <b", "unclosed <b"},
                      StripCase{"<b>never closed", "never closed"},
                      StripCase{"", ""}));

TEST(RichText, RunsCarryTheirStyle) {
    // Three tags stand in a row before "d" and still yield no empty run, so four runs come out.
    const auto runs = rich_text::Parse("a<b>b<color=#00FF0080>c</color></b><size=12>d</size>");
    // Must be an ASSERT: the indexing below would read past the end of a shorter result.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (TextRun{"a", false, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(runs[1], (TextRun{"b", true, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_TRUE(runs[2].bold);
    ASSERT_TRUE(runs[2].color);
    EXPECT_EQ(runs[2].color->g, 1.0f);
    // The fourth pair of hex digits is the alpha: 80 is 128 of 255.
    EXPECT_NEAR(runs[2].color->a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(runs[3].size, 12.0f);
    EXPECT_FALSE(runs[3].bold);
}

// Closing the inner colour has to return to red, not to no colour, so the parser must remember the
// enclosing values.
TEST(RichText, NestedColoursRestoreTheOuterOne) {
    const auto runs = rich_text::Parse("<color=red>r<color=blue>b</color>r</color>");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color, (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(runs[1].color, (Rgba{0, 0, 1, 1}));
    EXPECT_EQ(runs[2].color, (Rgba{1, 0, 0, 1}));
}

}  // namespace
}  // namespace sa
