/*
 * Records on each object what the network delivers to it, so that tests can compare plain vectors
 * and flags. Calls arrive through the handlers bound by name in the RPC table, state passes
 * through one serialize method in both directions, and room notices become strings. The journal is
 * shared by all instances, so it must be cleared between tests, while the rest belongs to one
 * object.
 */
#pragma once
// The replicated component the network tests and the peer program put on their templates.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/network.h"

namespace sa::testing {

// A replicated test component: records RPCs with their senders, streams a counter, hears notices.
class Probe : public NetworkBehaviour {
public:
    static inline std::vector<std::string> journal;  // across instances, in arrival order

    std::vector<std::string> calls;
    std::vector<std::string> notices;
    std::vector<int32_t> received;
    int32_t counter = 0;
    // Stays -1 until the first fixed step, so a test can tell whether any has run.
    int64_t lastFixedFrame = -1;
    bool rpcAfterFixedStep = false;
    int instantiated = 0;

    void Awake() override {
        const NetworkView* v = networkView();
        journal.push_back(fmt::format("awake:{}:{}", v ? v->TemplatePath() : "", v ? v->ViewID() : 0));
    }
    void FixedUpdate() override { lastFixedFrame = Time::frameCount(); }
    void OnNetworkInstantiate() override { ++instantiated; }

    void Ping(const RpcInfo& info, bool b, uint8_t y, int32_t i, float f, const std::string& s) {
        calls.push_back(fmt::format("Ping({},{},{},{},{}) from {}", b, y, i, f, s, info.Sender.userId));
    }
    void Hello(const RpcInfo& info) {
        // True when this frame's fixed step came before the call. The flag is never reset, so one
        // late call among many is enough to show.
        if (lastFixedFrame == Time::frameCount()) rpcAfterFixedStep = true;
        calls.push_back("Hello from " + info.Sender.userId);
        journal.push_back(fmt::format("Hello:{}", info.viewId));
    }
    void Count(int32_t n) { calls.push_back(fmt::format("Count({})", n)); }
    // A player's end of match from inside a handler: destroy, leave, disconnect.
    void Quit(const RpcInfo&) {
        // A call to everyone runs on every copy, but just the client that runs the object may act
        // on it.
        if (!IsMine()) return;
        Network::Destroy(*networkView());
        Network::LeaveRoom();
        Network::Disconnect();
        // Touches a member after Destroy, so it relies on the object living until the handler has
        // returned.
        calls.push_back("Quit");
    }
    const RpcTable& Rpcs() const override {
        static const RpcTable table{RpcMethod("Ping", &Probe::Ping), RpcMethod("Hello", &Probe::Hello),
                                    RpcMethod("Count", &Probe::Count), RpcMethod("Quit", &Probe::Quit)};
        return table;
    }

    void OnSerializeView(StateStream& stream) override {
        // Counted before writing, so a new owner sends 1, 2, 3 and each write has its own value. A
        // reader has its counter overwritten instead.
        if (stream.IsWriting()) ++counter;
        stream.Serialize(counter);
        if (stream.IsReading() && !stream.Failed()) received.push_back(counter);
    }

    void OnConnectedToMaster() override { notices.push_back("connected"); }
    void OnJoinRandomFailed(const std::string&) override { notices.push_back("randomFailed"); }
    void OnJoinedRoom() override { notices.push_back("joined"); }
    void OnPlayerEnteredRoom(const NetPlayer& p) override { notices.push_back("entered:" + p.userId); }
    void OnPlayerLeftRoom(const NetPlayer& p) override { notices.push_back("left:" + p.userId); }
    void OnMasterClientSwitched(const NetPlayer& p) override { notices.push_back("master:" + p.userId); }
    void OnDisconnected(const std::string& cause) override { notices.push_back("disconnected:" + cause); }
};

}  // namespace sa::testing
