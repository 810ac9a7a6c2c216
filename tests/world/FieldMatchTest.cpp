// A long headless match through the in-process rooms service: the zones keep at most 200 pieces, the
// count the master keeps is never negative and always the zones' pieces in the field, while the food
// that deaths leave comes on top.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "../storage/TempFolder.h"

namespace sa::test {
namespace {

const std::string kGame = SA_GAME_PROGRAM;

nlohmann::json PlayHeadless(const TempFolder& folder, const int seconds, const int seed) {
    const std::string report = (folder.Path() / "report.json").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string dataDir = folder.Path().string(), secs = std::to_string(seconds), s = std::to_string(seed);
        std::freopen("/dev/null", "w", stderr);
        execl(kGame.c_str(), kGame.c_str(), "--data-dir", dataDir.c_str(), "--headless", "--seconds", secs.c_str(), "--seed",
              s.c_str(), "--autopilot", "--report", report.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(report);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
}

TEST(FieldMatch, ThirtyMinutesHoldTheZonesAtTheirCapAndTheCountTrue) {
    TempFolder folder;
    const nlohmann::json report = PlayHeadless(folder, 1800, 3);
    ASSERT_TRUE(report.contains("field")) << report.dump();
    const nlohmann::json& field = report["field"];
    EXPECT_DOUBLE_EQ(report.value("seconds", 0.0), 1800.0);
    EXPECT_GT(field.value("samples", 0), 3000) << "sampled in the room the whole match";
    EXPECT_GE(field.value("food_count_min", -1), 0);
    EXPECT_LE(field.value("food_count_max", 999), 200);
    EXPECT_LE(field.value("zone_food_max", 999), 200);
    EXPECT_EQ(field.value("count_off_max", -1), 0) << "the master counts exactly the zones' pieces in the field";
    EXPECT_GT(field.value("other_food_max", 0), 0) << "deaths left food on top of the zones' pieces";
}

}  // namespace
}  // namespace sa::test
