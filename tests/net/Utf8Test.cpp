/*
 * Runs the UTF-8 validator over a table of accepted and refused byte sequences.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/wire/Utf8.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, ClassifiesText) { EXPECT_EQ(sa::wire::IsValidUtf8(GetParam().text), GetParam().valid); }

// The refused rows include forms that look well built by length alone: a slash spread over two
// bytes, a surrogate half, and a value just past U+10FFFF. Empty text is valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    ::testing::Values(Utf8Case{"empty", "", true}, Utf8Case{"ascii", "Snake-42", true},
                      Utf8Case{"two_byte", "caf\xC3\xA9", true}, Utf8Case{"four_byte", "\xF0\x9F\x90\x8D", true},
                      Utf8Case{"lone_continuation", "\x80", false}, Utf8Case{"truncated", "\xE2\x82", false},
                      Utf8Case{"overlong_slash", "\xC0\xAF", false}, Utf8Case{"surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"above_max", "\xF4\x90\x80\x80", false}, Utf8Case{"bad_lead", "\xFF", false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
