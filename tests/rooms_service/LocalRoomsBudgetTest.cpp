// The in-process rooms service spends its budgets on the clock it is given: a game clock running far
// ahead of real time refills them as fast, so an offline match is never starved, and a join over
// budget is still refused until that clock has moved on.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/rooms/RoomsClient.h"
#include "services/rooms/LocalRooms.h"

namespace sa::testing {
namespace {

struct JoinRecorder final : RoomsListener {
    bool connected = false;
    int joined = 0;
    int left = 0;
    std::vector<std::string> failures;
    void OnConnectedToMaster() override { connected = true; }
    void OnJoinedRoom() override { ++joined; }
    void OnLeftRoom() override { ++left; }
    void OnCreateRoomFailed(const std::string& reason) override { failures.push_back(reason); }
};

class LocalRoomsBudgetTest : public ::testing::Test {
protected:
    LocalRoomsBudgetTest() : service(Options(), 7, [this] { return gameMs; }), client(service.Transports()) {
        client.AddListener(&heard);
    }
    ~LocalRoomsBudgetTest() override { client.RemoveListener(&heard); }

    static rooms::RoomsServerOptions Options() {
        rooms::RoomsServerOptions o;
        o.joinsPerSecond = 1;
        o.joinBurst = 1;
        return o;
    }
    // Frames with no game time passing, until the condition holds.
    bool PumpUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 50 && !done(); ++frame) {
            client.Service();
            client.Flush();
        }
        return done();
    }

    int64_t gameMs = 1000;
    rooms::LocalRooms service;
    RoomsClient client;
    JoinRecorder heard;
};

TEST_F(LocalRoomsBudgetTest, AJoinOverBudgetWaitsForTheGameClockNotForRealTime) {
    ASSERT_TRUE(client.Connect(RoomsSettings{"local", "", "v1", "", "p"}));
    ASSERT_TRUE(PumpUntil([&] { return heard.connected; }));
    client.CreateRoom(RoomOptions{});
    ASSERT_TRUE(PumpUntil([&] { return heard.joined == 1; }));
    client.LeaveRoom();
    ASSERT_TRUE(PumpUntil([&] { return heard.left == 1; }));

    client.CreateRoom(RoomOptions{});
    ASSERT_TRUE(PumpUntil([&] { return !heard.failures.empty(); }));
    EXPECT_EQ(heard.failures.front(), "too many joins, try again later");
    EXPECT_EQ(heard.joined, 1);
    EXPECT_EQ(service.Metrics().refusedJoins, 1u);

    gameMs += 1000;  // one game second: the budget is whole again, with no real time spent
    client.CreateRoom(RoomOptions{});
    ASSERT_TRUE(PumpUntil([&] { return heard.joined == 2; }));
    EXPECT_EQ(heard.failures.size(), 1u);
    EXPECT_TRUE(client.IsConnected());
}

}  // namespace
}  // namespace sa::testing
