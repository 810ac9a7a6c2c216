/*
 * Checks the helper that carries an array as the "items" member of a JSON object, both writing and
 * reading. FromJson gives an empty vector for text that does not fit, while TryFromJson can tell
 * that apart from an array that is really empty.
 */
#include <gtest/gtest.h>

#include "profile/JsonHelper.h"
#include "profile/PlayerInfo.h"

namespace sa {
namespace {

// The zeros in the second entry show that zero fields are still written out.
const std::vector<PlayerInfo> kBots = {{1, 29, "bot_1", 4, 12}, {2, 0, "bot_2", 0, 3}};

TEST(JsonHelper, WrapsTheArrayUnderItems) {
    EXPECT_EQ(JsonHelper::ToJson(kBots),
              R"({"items":[{"id":1,"skinId":29,"nickName":"bot_1","score":4,"length":12},)"
              R"({"id":2,"skinId":0,"nickName":"bot_2","score":0,"length":3}]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<PlayerInfo>{}), R"({"items":[]})");
}

TEST(JsonHelper, PrettyPrintIndents) {
    const std::string pretty = JsonHelper::ToJson(kBots, true);
    EXPECT_TRUE(pretty.starts_with("{\n    \"items\": [\n        {\n            \"id\": 1,")) << pretty;
    EXPECT_EQ(JsonHelper::FromJson<PlayerInfo>(pretty), kBots);
}

TEST(JsonHelper, ReadsBackWhatItWrote) {
    EXPECT_EQ(JsonHelper::FromJson<PlayerInfo>(JsonHelper::ToJson(kBots)), kBots);
    // Elements keep their order, and members other than items are ignored.
    EXPECT_EQ(JsonHelper::FromJson<int>(R"({"items":[3,1,2],"other":true})"), (std::vector<int>{3, 1, 2}));
}

TEST(JsonHelper, TextThatDoesNotFitGivesNothing) {
    // An id of 300 is a whole number but still refused, so the range counts as well as the kind.
    // One bad element spoils the whole array.
    for (const char* text : {"", "[]", R"({"items":{}})", R"({"items":[{"id":300}]})", R"({"items":[{"nickName":5}]})"}) {
        EXPECT_TRUE(JsonHelper::FromJson<PlayerInfo>(text).empty()) << text;
        EXPECT_FALSE(JsonHelper::TryFromJson<PlayerInfo>(text)) << text;
    }
    EXPECT_TRUE(JsonHelper::TryFromJson<PlayerInfo>(R"({"items":[]})"));
    EXPECT_TRUE(JsonHelper::TryFromJson<PlayerInfo>("{}"));  // no items member: an empty array
}

}  // namespace
}  // namespace sa
