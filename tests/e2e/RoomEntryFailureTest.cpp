// A driven game pointed at a rooms service that is not there: it says so within the connect timeout
// and stays usable, instead of sitting silently in an empty arena.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "GameProcess.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

constexpr const char* kClock = "2026-06-01T12:00:00.000Z";

// A UDP port on 127.0.0.1 that nothing listens on (bound, then given back).
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool LogHas(GameProcess& game, const std::string& text) {
    for (const std::string& line : game.Log(200))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(RoomEntryFailure, ADrivenGameWithNoServiceAtItsAddressSaysSoWithinTheConnectTimeout) {
    const std::string address = "127.0.0.1:" + std::to_string(ClosedPort());
    const auto config = std::filesystem::temp_directory_path() / ("sa-entry-" + std::to_string(getpid()) + ".toml");
    std::ofstream(config) << "[rooms]\naddress = \"" << address << "\"\napp_id = \"entry-test\"\n";
    GameProcess game({"--config", config.string(), "--clock", kClock});
    const auto now = WallClock::ParseIso(kClock);
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    game.Click("PLAY");
    game.Click("START");

    const std::string said = "no rooms service answers at " + address;
    const auto started = std::chrono::steady_clock::now();
    bool told = false;
    while (!told && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
        game.Frames(6);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        told = LogHas(game, said);
    }
    EXPECT_TRUE(told) << "nothing said about " << address;
    game.Frames(10);  // and the game still answers
    std::filesystem::remove(config);
}

}  // namespace
}  // namespace sa::test
