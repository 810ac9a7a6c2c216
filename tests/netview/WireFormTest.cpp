// The wire form of sub-view calls and multi-view ticks, against what other players may send.
#include <gtest/gtest.h>

#include "net/view/WireForm.h"

namespace sa::netview {
namespace {

// One address and what parsing it must give. The refused rows return before sub and method are
// compared, so their 0 and empty string are only fillers.
struct AddressCase {
    const char* name;
    const char* wire;
    bool ok;
    unsigned sub;
    const char* method;
};

class RpcAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RpcAddressTest, ParsesOrRefuses) {
    const AddressCase& c = GetParam();
    const auto a = ParseRpcAddress(c.wire);
    ASSERT_EQ(a.has_value(), c.ok);
    if (!c.ok) return;
    EXPECT_EQ(a->sub, c.sub);
    EXPECT_EQ(a->method, c.method);
    // An address has one spelling. Sub-view 0 must print as the bare "OnEatFood", and 1 with "Die"
    // as "@1/Die".
    EXPECT_EQ(SubViewMethod(static_cast<int>(a->sub), a->method), c.wire);  // and back
}

// "@01/Die" is refused because it would read as 1 and print back as "@1/Die", so the round trip
// would change it. "@0/Die" would likewise be a second spelling of "Die".
INSTANTIATE_TEST_SUITE_P(
    All, RpcAddressTest,
    ::testing::Values(AddressCase{"plain", "OnEatFood", true, 0, "OnEatFood"},
                      AddressCase{"sub_view", "@1/Die", true, 1, "Die"},
                      AddressCase{"last_sub_view", "@127/Die", true, 127, "Die"},
                      AddressCase{"beyond_the_last", "@128/Die", false, 0, ""},
                      AddressCase{"zero_is_the_root", "@0/Die", false, 0, ""},
                      AddressCase{"no_slash", "@1Die", false, 0, ""},
                      AddressCase{"leading_zero", "@01/Die", false, 0, ""},
                      AddressCase{"no_number", "@/Die", false, 0, ""},
                      AddressCase{"sign", "@-1/Die", false, 0, ""},
                      AddressCase{"huge", "@99999999999999999999/Die", false, 0, ""},
                      AddressCase{"trailing_junk", "@1x/Die", false, 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Each section is an index byte, a count byte and then its values. The three take positions 0 to
// 4, 5 to 6 and 7 to 9, so the last one's first is 9. Views come back in the order appended, 0, 2,
// 1, not sorted.
TEST(StreamSectionsTest, SectionsRoundTrip) {
    Values tick;
    ASSERT_TRUE(AppendSection(tick, 0, {true, false, 3.0f}));
    ASSERT_TRUE(AppendSection(tick, 2, {}));
    ASSERT_TRUE(AppendSection(tick, 1, {std::string("x")}));
    const auto sections = ParseStreamSections(tick);
    ASSERT_TRUE(sections.has_value());
    ASSERT_EQ(sections->size(), 3u);
    EXPECT_EQ((*sections)[0].view, 0);
    EXPECT_EQ((*sections)[0].count, 3u);
    EXPECT_EQ((*sections)[1].count, 0u);
    EXPECT_EQ((*sections)[2].view, 1);
    EXPECT_EQ(tick[(*sections)[2].first], Value(std::string("x")));
}

TEST(StreamSectionsTest, MalformedTicksAreRefusedWhole) {
    // In the last row the leading section is complete and has no values. The single byte after it
    // is half a header, and that costs the whole tick.
    const std::vector<Values> bad{
        {std::uint8_t{0}},                                  // header cut short
        {std::uint8_t{0}, std::uint8_t{2}, 1.0f},           // fewer values than announced
        {int32_t{0}, std::uint8_t{1}, 1.0f},                // index of another type
        {std::uint8_t{0}, 1.0f, 1.0f},                      // count of another type
        {std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{1}},  // a good section, then a broken one
    };
    for (const Values& v : bad) EXPECT_FALSE(ParseStreamSections(v).has_value());
    EXPECT_TRUE(ParseStreamSections({}).has_value());  // an empty tick is just empty
    // The count travels in one byte, so 255 values are the most a section can announce. A refused
    // append must leave no half-written header in the tick.
    Values tooMany(256, 1.0f);
    Values tick;
    EXPECT_FALSE(AppendSection(tick, 0, tooMany));
    EXPECT_TRUE(tick.empty());
}

}  // namespace
}  // namespace sa::netview
