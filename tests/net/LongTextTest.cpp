/*
 * Checks that a long text can be cut into pieces, sent as RPC string arguments and joined back
 * unchanged. The splitter and the joiner each return an optional result, empty when the input is
 * refused. Both keep to the same limit on the number of pieces, and a piece must be valid UTF-8 by
 * itself, since the packet reader checks each string separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/wire/LongText.h"
#include "net/wire/Packet.h"
#include "net/wire/RoomsMessages.h"
#include "net/wire/Utf8.h"

namespace sa::wire {
namespace {

// Decodes one encoded RPC as the rooms service would; false when the reader refuses it.
bool TravelsAsRpcArgument(const std::string& piece) {
    Rpc in;
    in.viewId = 1;
    in.method = "Piece";
    in.args = {piece};
    const auto bytes = Encode(in);
    PacketReader reader(bytes.data(), bytes.size());
    uint8_t type = 0;
    Rpc out;
    // Next has to come before Read, as it opens the message and yields its type. The final
    // comparison catches an argument that arrives readable but changed.
    return reader.Next(type) && reader.Read(out) && !reader.Failed() && out.args == in.args;
}

struct SplitCase {
    const char* name;
    std::string text;
};

class LongTextSplit : public ::testing::TestWithParam<SplitCase> {};

// Every piece size from the smallest allowed up: one of them puts a cut inside every character.
TEST_P(LongTextSplit, CutsOnlyBetweenCodePointsAndJoinsBack) {
    const std::string& text = GetParam().text;
    // Four bytes is the longest UTF-8 character, so it is the smallest size that always makes
    // progress. In the two_byte text a limit of 6 would fall inside the second accented letter, so
    // the first piece must end after 5 bytes at the latest.
    for (std::size_t max = 4; max <= 23; ++max) {
        const auto pieces = SplitLongText(text, max);
        ASSERT_TRUE(pieces) << "max " << max;
        for (const std::string& piece : *pieces) {
            EXPECT_LE(piece.size(), max);
            EXPECT_TRUE(IsValidUtf8(piece)) << "max " << max;
            EXPECT_TRUE(TravelsAsRpcArgument(piece)) << "max " << max;
        }
        EXPECT_EQ(JoinLongText(*pieces), text) << "max " << max;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongTextSplit,
    ::testing::Values(SplitCase{"ascii", "Guest-076 1200 Guest-077 900"},
                      SplitCase{"two_byte", "Zo\xC3\xAB \xC3\x89lodie J\xC3\xBCrgen \xC5\x81ukasz"},
                      SplitCase{"three_byte", "\xE5\xB0\x8F\xE8\x9B\x87 \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
                      SplitCase{"four_byte", "\xF0\x9F\x90\x8D\xF0\x9F\x90\x8D\xF0\x9F\x8D\x8E\xF0\x9F\x90\x8D"},
                      SplitCase{"mixed", "a\xC3\xAB\xE2\x82\xAC\xF0\x9F\x90\x8D" "b\xF0\x9F\x90\x8D\xE2\x82\xAC\xC3\xAB"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LongText, EmptyTextIsOneEmptyPiece) {
    const auto pieces = SplitLongText("", 1000);
    ASSERT_TRUE(pieces);
    // One empty piece, not an empty list, so an empty text still gives the sender something to
    // send.
    EXPECT_EQ(*pieces, std::vector<std::string>{""});
    EXPECT_EQ(JoinLongText(*pieces), "");
}

// The fault this guards against: a byte cut through "ë" gives a piece the wire refuses.
TEST(LongText, AByteCutThroughACharacterWouldNotTravel) {
    const std::string text = "Zo\xC3\xAB";
    // The first three bytes are two letters and a lead byte without its continuation.
    EXPECT_FALSE(TravelsAsRpcArgument(text.substr(0, 3)));
    const auto pieces = SplitLongText(text, 3);
    ASSERT_FALSE(pieces) << "3 bytes cannot hold every character";
    const auto four = SplitLongText(text, 4);
    ASSERT_TRUE(four);
    EXPECT_EQ(*four, (std::vector<std::string>{"Zo\xC3\xAB"}));
}

struct RefusedCase {
    const char* name;
    std::string text;
    std::size_t max;
};

class LongTextRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LongTextRefuses, WhatItCannotCarry) { EXPECT_FALSE(SplitLongText(GetParam().text, GetParam().max)); }

// In too_many_pieces the text is one byte longer than the maximum number of 4-byte pieces can
// hold, so it would need one piece more than allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongTextRefuses,
    ::testing::Values(RefusedCase{"invalid_utf8", "ab\xFF" "cd", 100}, RefusedCase{"truncated_tail", "ab\xE2\x82", 100},
                      RefusedCase{"pieces_too_small", "abc", 3},
                      RefusedCase{"too_many_pieces", std::string(kMaxLongTextPieces * 4 + 1, 'x'), 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LongText, JoinRefusesABrokenPieceAndTooManyPieces) {
    // Glued together these bytes would be valid, so the refusal shows that each piece is checked
    // before joining.
    EXPECT_FALSE(JoinLongText({"Zo\xC3", "\xAB"}));
    EXPECT_FALSE(JoinLongText(std::vector<std::string>(kMaxLongTextPieces + 1, "x")));
    // The limit is inclusive: exactly the maximum number of pieces still joins.
    EXPECT_EQ(JoinLongText(std::vector<std::string>(kMaxLongTextPieces, "x")), std::string(kMaxLongTextPieces, 'x'));
}

}  // namespace
}  // namespace sa::wire
