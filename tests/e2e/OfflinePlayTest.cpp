// Offline play goes through the network layer like online play: the program runs the rooms service
// in its own process on the game clock, so a seeded headless match repeats exactly, and the driver's
// network commands see the room and its objects.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

// One headless match's report, or an empty object when the program failed.
nlohmann::json HeadlessReport(int seed, double seconds) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("sa-offline-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    std::filesystem::create_directories(dir);
    const std::string command = std::string(SA_GAME_BINARY) + " --data-dir " + dir.string() +
                                " --headless --autopilot --report - --seed " + std::to_string(seed) +
                                " --seconds " + std::to_string(seconds) + " 2>/dev/null";
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p)) out.append(buffer.data(), n);
        ::pclose(p);
    }
    std::filesystem::remove_all(dir);
    const auto report = nlohmann::json::parse(out, nullptr, false);
    return report.is_discarded() ? nlohmann::json::object() : report;
}

// Timings and memory are the machine's; everything else is the match's.
nlohmann::json WithoutMachineFigures(nlohmann::json report) {
    for (const char* key : {"frame_ms_p50", "frame_ms_p99", "rss_mib"}) report.erase(key);
    return report;
}

TEST(OfflinePlay, TwoSeededHeadlessMatchesPrintTheSameReport) {
    const nlohmann::json first = HeadlessReport(7, 40.0);
    const nlohmann::json second = HeadlessReport(7, 40.0);
    ASSERT_TRUE(first.contains("food")) << first.dump();
    EXPECT_GT(first["food"].get<int>(), 0);
    EXPECT_EQ(WithoutMachineFigures(first), WithoutMachineFigures(second));
}

TEST(OfflinePlay, TheDriverSeesTheRoomAndTheObjectsWithTheirPositions) {
    constexpr const char* kClock = "2026-06-01T12:00:00.000Z";
    GameProcess game({"--clock", kClock});
    // The wheel was spun just now, so the menu opens on its panels rather than the wheel.
    const auto now = WallClock::ParseIso(kClock);
    ASSERT_TRUE(now.has_value());
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    game.Click("PLAY");
    game.Click("START");
    nlohmann::json status;
    // No real time needs to pass: the rooms service runs on the game's clock in this process.
    for (int i = 0; i < 40; ++i) {
        status = game.Ok({{"cmd", "net.status"}});
        if (status["in_room"].get<bool>() && status["objects"].get<int>() > 1) break;
        game.Seconds(0.5);
    }
    ASSERT_TRUE(status["in_room"].get<bool>()) << status.dump();
    EXPECT_TRUE(status["master"].get<bool>()) << "alone in its own room";
    EXPECT_EQ(status["players"].size(), 1u);

    const auto views = game.Ok({{"cmd", "net.views"}})["views"];
    ASSERT_GT(views.size(), 1u);
    for (const auto& v : views) {
        EXPECT_GT(v["view"].get<long>(), 0) << v.dump();
        ASSERT_EQ(v["position"].size(), 3u) << v.dump();
        EXPECT_TRUE(v["mine"].get<bool>()) << "the only player runs everything: " << v.dump();
    }
}

}  // namespace
}  // namespace sa::test
