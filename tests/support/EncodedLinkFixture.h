#pragma once
// A test fixture that runs networked game code over the encoded in-process link: the game's own
// rooms service (LocalServices) in this process, every message encoded and decoded by the wire codec
// as over the network, stepped frame by frame on a fixed 1/60 s step. No sockets, no threads, no
// waiting on the wall clock: the same test runs the same way every time. Other players are bare
// rooms clients on the same service (PeerJoins), pumped with every frame.
//
//   class FoodOverTheWire : public sa::testing::EncodedLinkFixture {};
//   TEST_F(FoodOverTheWire, EatenFoodGoesEverywhere) {
//       JoinRoom("me");
//       auto& other = PeerJoins("other");
//       ... Network::Instantiate(...); RunUntil([&] { return !other.spawns.empty(); });
//   }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoomsPeer.h"
#include "platform/network.h"
#include "services/host/LocalServices.h"

namespace sa::testing {

class EncodedLinkFixture : public ::testing::Test {
public:
    static constexpr std::uint64_t kSeed = 1;
    static constexpr const char* kGameVersion = "test";
    // Room options as the match creates its rooms (4 players, user ids published, objects kept).
    static NetRoomOptions MatchRoomOptions();

protected:
    void SetUp() override;
    void TearDown() override;

    // Connects this process's engine client to the local service and gets it into a room (it creates
    // one when none is open, and so is the master client). Fails the test when it does not get in.
    void JoinRoom(const std::string& userId = "local", const NetRoomOptions& options = MatchRoomOptions());
    // Another player on the same service, in the room (open rooms are joined first).
    RoomsPeer& PeerJoins(const std::string& userId, const NetRoomOptions& options = MatchRoomOptions());
    // Runs engine frames, pumping every peer after each one.
    void RunFrames(int frames);
    // Runs frames until `done` holds, at most `maxFrames`; false when it never did.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600);

    LocalServices services;
    std::vector<std::unique_ptr<RoomsPeer>> peers;
};

}  // namespace sa::testing
