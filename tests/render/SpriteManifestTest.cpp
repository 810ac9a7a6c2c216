/*
 * Feeds small JSON texts to SpriteManifest::Parse and checks what can be looked up afterwards. Two
 * levels of failure are pinned: text without a usable "sprites" member makes the whole parse fail,
 * while a bad entry inside a good manifest is dropped and its neighbours stay. The file name check
 * used for atlases is also tested on its own.
 */
#include <gtest/gtest.h>

#include "render/SpriteManifest.h"

namespace sa::render {
namespace {

TEST(SpriteManifest, ReadsEntriesPivotsAndBorders) {
    const auto m = SpriteManifest::Parse(R"({"sprites":{
        "head":  {"atlas":"snakes.png","x":4,"y":8,"w":64,"h":48,"pivot":[0.5,0.25]},
        "panel": {"atlas":"ui.png","x":0,"y":0,"w":48,"h":48,"border":[12,4,12,8]},
        "coin":  {"atlas":"ui.png","x":48,"y":0,"w":32,"h":32,"pivot":{"x":0,"y":1}}}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Count(), 3u);
    const SpriteInfo* head = m->Find("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->x, 4);
    EXPECT_EQ(head->h, 48);
    EXPECT_FLOAT_EQ(head->pivotY, 0.25f);
    EXPECT_FALSE(head->Sliced());
    EXPECT_TRUE(m->Find("panel")->Sliced());
    EXPECT_EQ(m->Find("panel")->borderTop, 4);
    EXPECT_EQ(m->Find("panel")->borderBottom, 8);
    // The coin writes its pivot as an object and the head as an array, so both spellings have to
    // parse.
    EXPECT_FLOAT_EQ(m->Find("coin")->pivotX, 0.0f);
    // Three sprites name only two different files, so an atlas shared by panel and coin is listed
    // once.
    EXPECT_EQ(m->Atlases().size(), 2u);
    EXPECT_EQ(m->Find("panel")->atlas, m->Find("coin")->atlas);
    EXPECT_EQ(m->Find("missing"), nullptr);
}

TEST(SpriteManifest, AcceptsAnArrayOfNamedEntries) {
    const auto m = SpriteManifest::Parse(R"({"sprites":[{"name":"a","atlas":"x.png","x":0,"y":0,"w":2,"h":2}]})");
    ASSERT_TRUE(m);
    EXPECT_NE(m->Find("a"), nullptr);
}

TEST(SpriteManifest, SkipsBadEntriesAndKeepsGoodOnes) {
    // Each entry but the first breaks one rule. In "borders" the left and right insets add up to 5
    // + 5 = 10, more than the width of 8; in "types" x is a string.
    const auto m = SpriteManifest::Parse(R"({"sprites":{
        "good":     {"atlas":"a.png","x":0,"y":0,"w":8,"h":8},
        "escape":   {"atlas":"../../etc/passwd","x":0,"y":0,"w":8,"h":8},
        "folder":   {"atlas":"sub/a.png","x":0,"y":0,"w":8,"h":8},
        "negative": {"atlas":"a.png","x":-1,"y":0,"w":8,"h":8},
        "empty":    {"atlas":"a.png","x":0,"y":0,"w":0,"h":8},
        "borders":  {"atlas":"a.png","x":0,"y":0,"w":8,"h":8,"border":[5,0,5,0]},
        "types":    {"atlas":"a.png","x":"0","y":0,"w":8,"h":8},
        "noatlas":  {"x":0,"y":0,"w":8,"h":8}}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Count(), 1u);
    EXPECT_NE(m->Find("good"), nullptr);
}

TEST(SpriteManifest, RejectsTextThatIsNoManifest) {
    // The last three are valid JSON of the wrong shape: no object, no "sprites" key, and a
    // "sprites" that is a number.
    for (const char* text : {"", "not json", "[]", R"({"other":1})", R"({"sprites":3})"}) {
        EXPECT_FALSE(SpriteManifest::Parse(text)) << text;
    }
}

TEST(SpriteManifest, PlainFileNames) {
    EXPECT_TRUE(IsPlainFileName("atlas0.png"));
    for (const char* bad : {"", ".", "..", "a/b.png", "..\\x", "/abs.png"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

}  // namespace
}  // namespace sa::render
