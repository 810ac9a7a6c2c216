/*
 * Turns two small records into JSON text and back, and checks the exact text, the values read and
 * the errors reported. Sample holds a list of Entry records, a map and plain values, so a single
 * text can exercise nested reading and error paths. Most tests start from Filled, whose values
 * differ from the defaults, so a member that was lost or reset shows up. Reading is lenient about
 * absent and unknown members but strict about types and ranges, and a failed read must leave the
 * target record unchanged.
 */
#include <gtest/gtest.h>

#include "platform/json.h"

namespace sa {

// Fixtures: one record with every kind of field the game's records use.
struct Entry {
    // An 8-bit field has to be written and read as a number such as 1 or 255, not as a single
    // character, which is how C++ streams treat this type.
    std::uint8_t id = 0;
    std::string nickName;
    std::uint8_t score = 0;
};
// The record is registered before Sample, which holds a list of it. The names given to the macro
// are also the JSON member names, so renaming a field changes the stored text.
SA_JSON_RECORD_DECLARE(Entry);
SA_JSON_RECORD(Entry, id, nickName, score)

struct Sample {
    // A default that is not empty makes it possible to tell an absent name, which keeps "none",
    // from an empty one.
    std::string name = "none";
    std::int32_t count = 0;
    std::uint8_t small = 0;
    float ratio = 0.0f;
    bool flag = false;
    std::vector<Entry> items;
    std::map<std::string, bool> owned;
};
SA_JSON_RECORD_DECLARE(Sample);
SA_JSON_RECORD(Sample, name, count, small, ratio, flag, items, owned)

namespace {

Sample Filled() {
    Sample s;
    s.name = "Zed";
    s.count = -7;
    s.small = 200;
    s.ratio = 0.1f;
    s.flag = true;
    s.items = {{1, "bot_1", 3}, {2, "bot_2", 255}};
    // The map is filled with lava first, but std::map sorts its keys, so armourd comes first in
    // the expected text.
    s.owned = {{"lava", false}, {"armourd", true}};
    return s;
}

TEST(JsonUtility, CompactFormKeepsDeclarationOrder) {
    // The float is written as 0.1, the short form that reads back to the same float, and not as
    // the longer digits that show when 0.1f is widened to a double.
    EXPECT_EQ(JsonUtility::ToJson(Filled()),
              R"({"name":"Zed","count":-7,"small":200,"ratio":0.1,"flag":true,)"
              R"("items":[{"id":1,"nickName":"bot_1","score":3},{"id":2,"nickName":"bot_2","score":255}],)"
              R"("owned":{"armourd":true,"lava":false}})");
}

TEST(JsonUtility, PrettyFormIndentsByFourSpaces) {
    Entry e{9, "n", 1};
    EXPECT_EQ(JsonUtility::ToJson(e, true), "{\n    \"id\": 9,\n    \"nickName\": \"n\",\n    \"score\": 1\n}");
}

TEST(JsonUtility, RoundTripGivesTheSameRecord) {
    const auto back = JsonUtility::FromJson<Sample>(JsonUtility::ToJson(Filled()));
    ASSERT_TRUE(back);
    // The records have no comparison operator, so their JSON texts are compared instead. The float
    // gets its own exact check below, as a rounding loss could hide in text.
    EXPECT_EQ(JsonUtility::ToJson(*back), JsonUtility::ToJson(Filled()));
    EXPECT_EQ(back->ratio, 0.1f);
}

TEST(JsonUtility, ReadsMembersInAnyOrderAndIgnoresUnknownOnes) {
    const auto s = JsonUtility::FromJson<Sample>(
        R"({"owned":{"x":true},"future":{"deep":[1,2]},"count":3,"name":"A","extra":null})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "A");
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(s->owned, (std::map<std::string, bool>{{"x", true}}));
    EXPECT_EQ(s->small, 0);  // absent members keep the record's own value
    EXPECT_TRUE(s->items.empty());
}

TEST(JsonUtility, AbsentMembersKeepTheOverwrittenRecordsValues) {
    Sample s = Filled();
    // Overwriting starts from the given record, so name stays "Zed"; FromJson starts from a new
    // Sample, where an absent name would be "none".
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"count":42})", s));
    EXPECT_EQ(s.count, 42);
    EXPECT_EQ(s.name, "Zed");
}

struct BadCase {
    const char* name;
    const char* text;
    const char* path;  // the member named in the error, "" for the whole text
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class JsonBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(JsonBadInput, FailsWithoutTouchingTheRecord) {
    // The record starts filled so that a partial write would show. In the bad_element case the
    // first item is valid, and even that one must not reach the record when the second fails.
    Sample s = Filled();
    std::string error;
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(GetParam().text, s, &error));
    EXPECT_EQ(JsonUtility::ToJson(s), JsonUtility::ToJson(Filled()));
    EXPECT_FALSE(error.empty());
    // An empty path marks errors that concern the whole text, where only some message is required.
    // Otherwise the message must begin with the path, for example "items[1].score: ", counting
    // elements from 0.
    if (*GetParam().path) {
        EXPECT_TRUE(error.starts_with(std::string(GetParam().path) + ": ")) << error;
    }
    EXPECT_FALSE(JsonUtility::FromJson<Sample>(GetParam().text));
}

// The numeric cases sit one step outside the range: 2147483648 for a 32-bit count, 256 and -1 for
// a byte. No conversion is made between kinds, so "5" is not a count and 1 is not a flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonBadInput,
    ::testing::Values(BadCase{"empty", "", ""}, BadCase{"broken", R"({"name":"A")", ""},
                      BadCase{"trailing_garbage", R"({"name":"A"} x)", ""},
                      BadCase{"array_at_top", "[]", ""}, BadCase{"number_at_top", "42", ""},
                      BadCase{"null_at_top", "null", ""},
                      BadCase{"string_for_text_is_number", R"({"name":5})", "name"},
                      BadCase{"null_for_text", R"({"name":null})", "name"},
                      BadCase{"text_for_int", R"({"count":"5"})", "count"},
                      BadCase{"fraction_for_int", R"({"count":1.5})", "count"},
                      BadCase{"int_too_big", R"({"count":2147483648})", "count"},
                      BadCase{"int_too_small", R"({"count":-2147483649})", "count"},
                      BadCase{"byte_too_big", R"({"small":256})", "small"},
                      BadCase{"byte_negative", R"({"small":-1})", "small"},
                      BadCase{"number_for_bool", R"({"flag":1})", "flag"},
                      BadCase{"text_for_float", R"({"ratio":"0.5"})", "ratio"},
                      BadCase{"float_too_big", R"({"ratio":1e300})", "ratio"},
                      BadCase{"object_for_array", R"({"items":{}})", "items"},
                      BadCase{"bad_element", R"({"items":[{"id":1},{"score":"x"}]})", "items[1].score"},
                      BadCase{"array_for_map", R"({"owned":[]})", "owned"},
                      BadCase{"number_in_map", R"({"owned":{"lava":1}})", "owned.lava"},
                      BadCase{"bad_utf8", "{\"name\":\"\xff\"}", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(JsonUtility, EdgeValuesAreAccepted) {
    // These are the last values inside the ranges that the bad cases overstep. A whole number is
    // also accepted for a float, so 3 becomes 3.0.
    const auto s = JsonUtility::FromJson<Sample>(R"({"count":-2147483648,"small":255,"ratio":3})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, INT32_MIN);
    EXPECT_EQ(s->small, 255);
    EXPECT_EQ(s->ratio, 3.0f);
}

TEST(JsonUtility, InvalidUtf8InARecordIsWrittenNotThrown) {
    // The byte 0xff can never occur in UTF-8, and the reader refuses it, as the bad_utf8 case
    // shows. The text must therefore be written without the raw byte, or the read-back below would
    // fail.
    Entry e{1, "bad \xff name", 0};
    std::string text;
    EXPECT_NO_THROW(text = JsonUtility::ToJson(e));
    EXPECT_TRUE(JsonUtility::FromJson<Entry>(text));
}

TEST(JsonUtility, DeeplyNestedUnknownMemberDoesNotCrash) {
    // The brackets balance, so the text is valid JSON. A reader that called itself once per level
    // could run out of stack at 20000 levels, even though the member is unknown and skipped.
    std::string text = R"({"name":"deep","x":)" + std::string(20000, '[') + std::string(20000, ']') + "}";
    const auto s = JsonUtility::FromJson<Sample>(text);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "deep");
}

}  // namespace
}  // namespace sa
