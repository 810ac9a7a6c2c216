// What the chat service costs per operation: decoding a client's publish, fanning one message out to
// a channel's members (encoding every copy), and building a subscriber's full history.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Log.h"
#include "net/chat/ChatProtocol.h"
#include "services/chat/ChatService.h"

namespace {

using namespace sa::chat;

// Encodes every event as the real transport would, and forgets it.
struct EncodingOutbox final : ChatOutbox {
    std::size_t bytes = 0;
    void Send(SessionId, const ChatEvent& event) override { bytes += EncodeEvent(event).size(); }
    void SendToMany(const std::span<const SessionId> sessions, const ChatEvent& event) override {
        // With 16 sessions, one encoding of 50 bytes adds 800 to the total.
        bytes += EncodeEvent(event).size() * sessions.size();  // once, as the server does
    }
    void Drop(SessionId, ChatDisconnectCode) override {}
};

// Copies the encoded chars into the unsigned bytes that OnPacket and DecodeOps are given here.
std::vector<std::uint8_t> Bytes(const ChatOp& op) {
    const std::vector<char> bytes = EncodeOp(op);
    return {bytes.begin(), bytes.end()};
}

// Limits logging to errors, so log output does not weigh on the timings. Call it before building
// Populated, whose constructor already drives the service.
void Quiet() { sa::log::Init(sa::log::Options{{}, false, sa::log::Level::Error, 16}); }

// A service with `members` users in "room".
struct Populated {
    // Must stay declared before service: members are built in this order and destroyed in reverse,
    // so the outbox exists whenever the service does.
    EncodingOutbox outbox;
    ChatService service;
    explicit Populated(const int members) : service(Options(), outbox) {
        // Ids start at 1 because the benchmarks publish as session 1, which is therefore a member
        // of the room.
        for (int i = 1; i <= members; ++i) {
            const auto id = static_cast<SessionId>(i);
            service.OnPeerConnected(id, "127.0.0.1:1", 0);
            service.OnPacket(id, Bytes(AuthenticateOp{"bench", "1", "user" + std::to_string(i)}), 0);
            service.OnPacket(id, Bytes(SubscribeOp{{ChannelItem{"room"}}, 0, 0}), 0);
        }
    }
    static ChatServiceOptions Options() {
        ChatServiceOptions options;
        options.appId = "bench";
        // The limits are set far above what a run sends, since the loops publish with the clock
        // barely moving or standing still.
        options.limits.operationsPerSecond = 1e9;
        options.limits.operationsBurst = 1e9;
        return options;
    }
};

void BM_DecodePublish(benchmark::State& state) {
    const std::vector<std::uint8_t> packet = Bytes(PublishOp{"room-name-1234", std::string(100, 'x')});
    for (auto _ : state) benchmark::DoNotOptimize(DecodeOps(packet));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_DecodePublish);

void BM_PublishFanOut(benchmark::State& state) {
    Quiet();
    Populated room(static_cast<int>(state.range(0)));
    const std::vector<std::uint8_t> packet = Bytes(PublishOp{"room", std::string(100, 'x')});
    // Setup ran at time 0; each publish then moves the clock on by one, so time never runs
    // backwards.
    std::int64_t now = 1;
    for (auto _ : state) room.service.OnPacket(1, packet, ++now);
    state.SetItemsProcessed(state.iterations() * state.range(0));  // copies delivered
}
BENCHMARK(BM_PublishFanOut)->Arg(4)->Arg(16)->Arg(64);

void BM_SubscribeWithFullHistory(benchmark::State& state) {
    Quiet();
    Populated room(1);
    // Fills the room's history before timing starts.
    for (int i = 0; i < 100; ++i) room.service.OnPacket(1, Bytes(PublishOp{"room", std::string(200, 'x')}), 1);
    const std::vector<std::uint8_t> unsubscribe = Bytes(UnsubscribeOp{{ChannelItem{"room"}}});
    // Differs from the constructor's subscribe only in the last field, -1 instead of 0.
    const std::vector<std::uint8_t> subscribe = Bytes(SubscribeOp{{ChannelItem{"room"}}, 0, -1});
    for (auto _ : state) {
        // Leaving first makes the next subscribe a new one; the reported time covers both packets.
        room.service.OnPacket(1, unsubscribe, 1);
        room.service.OnPacket(1, subscribe, 1);
    }
}
BENCHMARK(BM_SubscribeWithFullHistory);

}  // namespace
