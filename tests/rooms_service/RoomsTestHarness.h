/*
 * Lets a test drive several clients against one live server and check what each of them was told.
 * The fixture starts the server in SetUp, and each client gets its own recorder as listener, which
 * turns callbacks into text lines, spawn records, state values and flags. Service and Flush are
 * called here only from the pump loops, so a test has to keep pumping while it waits. A wait
 * pumps, checks its condition, sleeps a millisecond and returns false once its deadline has passed
 * with the condition unmet. TestClients runs the same loop for a service that was started
 * elsewhere.
 */
#pragma once
// A real rooms service on loopback and game clients pumped from the test thread, with bounded waits.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "net/rooms/RoomsClient.h"
#include "services/rooms/RoomsServer.h"

namespace sa::testing {

// Joins the values with commas and marks a uint8_t with a leading b, so a byte cannot be mistaken
// for an int: int32 7, true and byte 3 become "7,true,b3".
inline std::string ToText(const RpcArgs& args) {
    std::string out;
    for (const auto& a : args) {
        if (!out.empty()) out += ",";
        std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) out += v;
            else if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, uint8_t>) out += fmt::format("b{}", v);
            else out += fmt::format("{}", v);
        }, a);
    }
    return out;
}

// Writes down every notice as one line, in arrival order.
class Recorder : public RoomsListener {
public:
    std::vector<std::string> events;
    std::vector<InstantiateInfo> spawned;
    // States and service errors go only into their own lists, so Has and Count, which look through
    // events, do not see them.
    std::vector<RpcArgs> states;
    std::vector<std::string> errors;
    DisconnectCause cause = DisconnectCause::None;
    std::string reason;
    // Each flag latches: callbacks set it and nothing here clears it, so connected stays true
    // after a disconnect.
    bool connected = false, joined = false, disconnected = false, randomFailed = false;

    void OnConnectedToMaster() override { connected = true; events.push_back("connected"); }
    void OnJoinedRoom() override { joined = true; events.push_back("joined"); }
    void OnJoinRandomFailed(const std::string& r) override { randomFailed = true; events.push_back("randomFailed:" + r); }
    void OnCreateRoomFailed(const std::string& r) override { events.push_back("createFailed:" + r); }
    void OnLeftRoom() override { events.push_back("left"); }
    void OnPlayerEnteredRoom(const RoomPlayer& p) override { events.push_back("entered:" + p.userId); }
    void OnPlayerLeftRoom(const RoomPlayer& p) override { events.push_back("playerLeft:" + p.userId); }
    void OnMasterClientSwitched(const RoomPlayer& p) override { events.push_back("master:" + p.userId); }
    void OnDisconnected(DisconnectCause c, const std::string& r) override {
        disconnected = true;
        cause = c;
        reason = r;
        events.push_back("disconnected");
    }
    void OnInstantiate(const InstantiateInfo& o) override {
        spawned.push_back(o);
        events.push_back("spawn:" + o.templatePath);
    }
    void OnDestroy(uint32_t viewId) override { events.push_back(fmt::format("destroy:{}", viewId)); }
    // The view id is left out of the line, so the same call on two objects reads the same:
    // "rpc:Hit(3,true) from b".
    void OnRpc(uint32_t, const std::string& method, const RpcArgs& args, const RpcInfo& info) override {
        events.push_back(fmt::format("rpc:{}({}) from {}", method, ToText(args), info.Sender.userId));
    }
    void OnState(uint32_t, const RpcArgs& values) override { states.push_back(values); }
    void OnServiceError(const std::string& text) override { errors.push_back(text); }
    void OnReconnecting() override { events.push_back("reconnecting"); }
    void OnRejoined() override { events.push_back("rejoined"); }

    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    // Counts the events that start with the prefix, whereas Has wants the whole line.
    // Count("spawn:") takes in spawns of any template, Count("spawn:Piece") only paths beginning
    // with Piece.
    std::size_t Count(const std::string& prefix) const {
        return static_cast<std::size_t>(std::count_if(events.begin(), events.end(),
                                                      [&](const auto& e) { return e.rfind(prefix, 0) == 0; }));
    }
};

// The client is handed the address of its sibling recorder, so a TestClient must stay where it was
// built. Both owners therefore hold it by unique_ptr, which also keeps returned references valid
// while their vectors grow.
struct TestClient {
    RoomsClient client;
    Recorder seen;
    TestClient() { client.AddListener(&seen); }
    ~TestClient() { client.RemoveListener(&seen); }
};

// Clients a test drives together against a service it started elsewhere: each pass services and
// flushes every one of them.
class TestClients {
public:
    // Connects a new client and waits (bounded) until the service has answered.
    TestClient& Connect(const std::string& address, const std::string& appId, const std::string& userId,
                        const std::chrono::milliseconds patience) {
        TestClient& c = Add();
        EXPECT_TRUE(c.client.Connect(RoomsSettings{address, appId, "1.0", userId, userId}));
        // The new client is already in the list, so this wait services it along with the earlier
        // ones. A timeout is a non-fatal failure, and the caller still gets the client back,
        // unconnected.
        EXPECT_TRUE(PumpUntil([&] { return c.seen.connected; }, patience));
        return c;
    }

    // A client not yet connected, pumped with the others.
    TestClient& Add() { return *_clients.emplace_back(std::make_unique<TestClient>()); }

    bool PumpUntil(const std::function<bool()>& done, const std::chrono::milliseconds patience) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            for (auto& c : _clients) {
                c->client.Service();
                c->client.Flush();
            }
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last check after the deadline. With zero patience the loop body does not run, and
        // this is the only look at the condition.
        return done();
    }

private:
    std::vector<std::unique_ptr<TestClient>> _clients;
};

class RoomsFixture : public ::testing::Test {
public:
    static constexpr const char* kAppId = "test-app";

protected:
    void SetUp() override {
        rooms::RoomsServerOptions options;
        options.appId = kAppId;
        options.acceptedVersions = {"1.2", "1.3"};
        options.playerCountIntervalMs = 200;
        // Runs after the defaults are filled in and before Start, so an override can replace any
        // of them for the server about to run.
        Customise(options);
        ASSERT_TRUE(server.Start(options));
    }
    // Clients go first, so their destructors run while the server is still up.
    void TearDown() override {
        clients.clear();
        server.Stop();
    }
    virtual void Customise(rooms::RoomsServerOptions&) {}

    std::string Address() const { return fmt::format("127.0.0.1:{}", server.Port()); }

    // Only starts the connection. The caller must pump until seen.connected before asking for a
    // room, as InRoom does.
    TestClient& NewClient(const std::string& userId, const std::string& version = "1.2",
                          const std::string& appId = kAppId) {
        clients.push_back(std::make_unique<TestClient>());
        TestClient& c = *clients.back();
        EXPECT_TRUE(c.client.Connect(RoomsSettings{Address(), appId, version, userId, "nick-" + userId}));
        return c;
    }

    // Pumps every client until the condition holds or about two seconds pass.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Pumps for a fixed short while, to show that something does NOT arrive.
    void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }
    void Pump() {
        for (auto& c : clients) {
            c->client.Service();
            c->client.Flush();
        }
    }

    // Connects and gets the client into a room (the first one creates it).
    TestClient& InRoom(const std::string& userId, const std::string& version = "1.2") {
        TestClient& c = NewClient(userId, version);
        EXPECT_TRUE(PumpUntil([&] { return c.seen.connected; }));
        RoomOptions options;
        // Four is the ceiling for clients that are expected to meet in one room through this
        // helper.
        options.maxPlayers = 4;
        options.publishUserId = true;
        options.cleanupCacheOnLeave = false;
        c.client.JoinRandomOrCreateRoom(options);
        EXPECT_TRUE(PumpUntil([&] { return c.client.InRoom(); }));
        return c;
    }

    rooms::RoomsServer server;
    std::vector<std::unique_ptr<TestClient>> clients;
};

}  // namespace sa::testing
