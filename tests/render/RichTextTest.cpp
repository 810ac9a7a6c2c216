/*
 * Checks how marked-up text is split into styled runs, and that PlainText leaves the same markup
 * alone. The parser's cases sit in one table of inputs and expected runs, run by a single
 * parameterised test.
 */
#include <gtest/gtest.h>

#include "render/RichText.h"

namespace sa::render {
namespace {

constexpr Color kRed{255, 0, 0, 255};

// Runs are written by position: text, bold, italic, colour, size. Trailing values left out keep
// their defaults, so {"x", false, true} is italic only.
struct Case {
    const char* input;
    std::vector<TextRun> runs;
};

class RichTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextCases, SplitsIntoStyledRuns) {
    // Compares whole lists, so an extra empty run or a wrongly split text fails as surely as a
    // wrong style.
    EXPECT_EQ(ParseRichText(GetParam().input), GetParam().runs) << GetParam().input;
}

// In an eight-digit colour the last pair is alpha: 80 in hex is 128. A rejected opening tag also
// leaves its closing tag as text, and both stay in one run with the words between.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextCases,
    ::testing::Values(
        Case{"plain words", {{"plain words"}}},
        Case{"a <b>bold</b> word", {{"a "}, {"bold", true}, {" word"}}},
        Case{"<i>x</i>", {{"x", false, true}}},
        Case{"<color=#FF0000>red</color>!", {{"red", false, false, kRed}, {"!"}}},
        Case{"<color=red>red</color>", {{"red", false, false, kRed}}},
        Case{"<color=#00ff0080>half</color>", {{"half", false, false, Color{0, 255, 0, 128}}}},
        Case{"<size=40>big</size>", {{"big", false, false, std::nullopt, 40.0f}}},
        Case{"<b><color=#FF0000>both</color></b>", {{"both", true, false, kRed}}},
        // Unclosed tags last to the end.
        Case{"<b>open", {{"open", true}}},
        // Unknown, malformed or unmatched tags stay literal text.
        Case{"<script>x</script>", {{"<script>x</script>"}}},
        Case{"a < b > c", {{"a < b > c"}}},
        Case{"</b>stray", {{"</b>stray"}}},
        Case{"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>"}}},
        Case{"<color=#FF00>x</color>", {{"<color=#FF00>x</color>"}}},
        Case{"<size=100000>x</size>", {{"<size=100000>x</size>"}}},
        Case{"<size=abc>x</size>", {{"<size=abc>x</size>"}}},
        Case{"<b=1>x", {{"<b=1>x"}}},
        // Closing the outer of two open tags keeps the inner one.
        Case{"<b><i>x</b>y</i>", {{"x", true, true}, {"y", false, true}}},
        Case{"", {}}));

TEST(PlainText, NeverInterpretsMarkup) {
    const auto runs = PlainText("<b>not bold</b> <color=red>x</color>");
    // Must stop on a wrong count, since runs[0] is read next.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<b>not bold</b> <color=red>x</color>");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_FALSE(runs[0].color.has_value());
}

}  // namespace
}  // namespace sa::render
