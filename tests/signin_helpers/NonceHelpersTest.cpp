// The nonce helpers: the alphabet and its order, lengths, 16-byte draws with discarded bytes, and
// SHA-256 against published test vectors.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "signin/NonceHelpers.h"

namespace sa {
namespace {

TEST(NonceHelpers, TheAlphabetIsDigitsCapitalsWithoutWSmallsAndThreeMarks) {
    // The order matters as much as the content, because a random byte below 64 is used as an index
    // into this string: 10 digits, 25 capitals, 26 small letters and 3 marks make exactly 64
    // places.
    std::string expected = "0123456789";
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (c != 'W') expected.push_back(c);
    }
    for (char c = 'a'; c <= 'z'; ++c) expected.push_back(c);
    expected += "-._";
    EXPECT_EQ(NonceHelpers::kAlphabet, expected);
}

TEST(NonceHelpers, LengthsAndCharactersOfRealDraws) {
    // The lengths lie on both sides of the 16-byte draw: 15 and 16 could be met by one draw
    // without discards, while 17 and above need at least two.
    for (const int length : {1, 2, 15, 16, 17, 32, 64, 200}) {
        const std::string nonce = NonceHelpers::GenerateRandomString(length);
        EXPECT_EQ(nonce.size(), static_cast<std::size_t>(length));
        EXPECT_EQ(nonce.find_first_not_of(NonceHelpers::kAlphabet), std::string::npos) << nonce;
    }
    // Two long draws from a strong source do not repeat.
    EXPECT_NE(NonceHelpers::GenerateRandomString(32), NonceHelpers::GenerateRandomString(32));
}

TEST(NonceHelpers, ANonPositiveLengthRaisesThePositiveLengthError) {
    for (const int length : {0, -1, -100}) {
        // The exception is caught by hand because the wording is part of the check. A call that
        // returns normally reaches ADD_FAILURE, and an exception of another type escapes and fails
        // the test.
        try {
            (void)NonceHelpers::GenerateRandomString(length);
            ADD_FAILURE() << length;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Expected nonce to have positive length");
        }
    }
}

// A scripted source: hands out the given bytes 16 at a time, counting the draws.
struct Script {
    std::vector<std::uint8_t> bytes;
    std::size_t next = 0;
    int draws = 0;
    NonceHelpers::ByteSource Source() {
        // The returned source captures this Script by pointer, so the Script must outlive the
        // generator call that uses it.
        return [this](std::span<std::uint8_t> out) {
            ++draws;
            EXPECT_EQ(out.size(), 16u);
            // Once the script runs out, it supplies 255, which the generator discards. Padding
            // therefore never adds a character, but a script with too few usable bytes would keep
            // the generator drawing.
            for (auto& b : out) b = next < bytes.size() ? bytes[next++] : 255;
            return true;
        };
    }
};

TEST(NonceHelpers, BytesOf64AndAboveAreDiscardedAndEachDrawIsSixteenBytes) {
    Script script;
    // The first draw gives 0 to '0', 63 to '_', 10 to 'A', 34 to 'Z', 35 to 'a', 61 to '-', 62 to
    // '.', then '1', '2' and '3'. The bytes 64, 255, 200, 128, 65 and 100 are dropped, not wrapped
    // round, which would favour some characters.
    script.bytes = {0, 64, 63, 255, 10, 200, 34, 128, 35, 61, 62, 65, 100, 1, 2, 3,  // 10 usable
                    4, 5, 6, 7};
    EXPECT_EQ(NonceHelpers::GenerateRandomString(12, script.Source()), "0_AZa-.12345");
    // Ten characters came from the first draw, so a second one supplies '4' and '5'. Its remaining
    // bytes, 6 and 7, go unused.
    EXPECT_EQ(script.draws, 2);

    Script allHigh;  // a draw of nothing but discarded bytes gives nothing and draws again
    allHigh.bytes = std::vector<std::uint8_t>(16, 64);
    allHigh.bytes.push_back(9);
    EXPECT_EQ(NonceHelpers::GenerateRandomString(1, allHigh.Source()), "9");
    EXPECT_EQ(allHigh.draws, 2);
}

TEST(NonceHelpers, AFailingRandomSourceIsAnErrorNotAWeakerNonce) {
    // The source reports failure and leaves the buffer as it was, so a generator that ignored the
    // result would build a nonce from bytes that are not random.
    const NonceHelpers::ByteSource broken = [](std::span<std::uint8_t>) { return false; };
    EXPECT_THROW((void)NonceHelpers::GenerateRandomString(8, broken), std::runtime_error);
}

TEST(NonceHelpers, Sha256MatchesPublishedVectors) {
    struct Vector {
        std::string input;
        const char* digest;
    };
    // The inputs cover an empty text, a single block, 56 bytes, where the padding spills into a
    // second block, a million bytes over many blocks, and UTF-8 text that must be hashed as its
    // raw five bytes.
    const std::vector<Vector> vectors = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"\xc3\xa9t\xc3\xa9", "bd010c64132bf5cae8aea89f6762515727dcf68a5dd1de813c87f50a16c4513c"},
    };
    for (const Vector& v : vectors) {
        const std::string hex = NonceHelpers::GenerateSHA256NonceFromRawNonce(v.input);
        EXPECT_EQ(hex.size(), 64u);
        EXPECT_EQ(hex, v.digest) << v.input.substr(0, 20);
    }
}

TEST(NonceHelpers, TheHashIsAlways64LowercaseHexDigits) {
    // SHA-256 works on 64-byte blocks and needs 9 bytes for its end mark and length. So 55 bytes
    // still fit one block, 56 need a second, and 64 fill a block before any padding.
    for (const std::size_t n : {std::size_t{1}, std::size_t{55}, std::size_t{56}, std::size_t{64}, std::size_t{1000}}) {
        const std::string hex = NonceHelpers::GenerateSHA256NonceFromRawNonce(std::string(n, 'x'));
        EXPECT_EQ(hex.size(), 64u);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

}  // namespace
}  // namespace sa
