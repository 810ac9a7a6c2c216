/*
 * Runs the whole baker into temporary directories to check that its output is repeatable and that
 * a bad font path stops it early. The first test bakes twice with options that differ only in the
 * output directory and compares the files byte for byte. The second expects an exception and no
 * manifest left behind.
 */
#include "Baker.h"

#include "TempPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sa::baker {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so callers check that it exists first.
std::string Bytes(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class BakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = test::TempPath("sa_bake_" +
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(_root);
    }
    void TearDown() override { fs::remove_all(_root); }
    fs::path _root;
};

// The build re-bakes only when the baker changes, so a bake must not depend on anything else.
TEST_F(BakeTest, TwoBakesWriteTheSameBytes) {
    BakeOptions a{_root / "a", {}, {}, false, {}, 1.0};
    BakeOptions b{_root / "b", {}, {}, false, {}, 1.0};
    const BakeSummary sa = Bake(a);
    const BakeSummary sb = Bake(b);
    EXPECT_EQ(sa.sprites, sb.sprites);
    ASSERT_GT(sa.atlases, 0);
    size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(a.out)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path rel = fs::relative(entry.path(), a.out);
        ASSERT_TRUE(fs::exists(b.out / rel)) << rel;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files.
        EXPECT_TRUE(Bytes(entry.path()) == Bytes(b.out / rel)) << rel << " differs between bakes";
        ++compared;
    }
    // Guards against a walk that found almost nothing and so compared almost nothing.
    EXPECT_GT(compared, 10u);
}

TEST_F(BakeTest, MissingFontFailsBeforeWritingAnything) {
    BakeOptions o{_root / "out", {}, _root / "no-such-font.ttf", false, {}, 1.0};
    EXPECT_THROW(Bake(o), std::runtime_error);
    EXPECT_FALSE(fs::exists(o.out / "sprites.json"));
}

}  // namespace
}  // namespace sa::baker
