// Peer input to the chat server: every packet a client could send, decoded and then handled by a
// live service with a few users in a channel. Nothing may crash, and a decoded operation must
// re-encode to bytes that decode to the same thing.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>

#include "core/Log.h"
#include "net/chat/ChatProtocol.h"
#include "services/chat/ChatService.h"

namespace {

using namespace sa::chat;

struct NullOutbox final : ChatOutbox {
    void Send(SessionId, const ChatEvent& event) override { (void)EncodeEvent(event); }
    void Drop(SessionId, ChatDisconnectCode) override {}
};

std::vector<std::uint8_t> Bytes(const ChatOp& op) {
    const std::vector<char> bytes = EncodeOp(op);
    return {bytes.begin(), bytes.end()};
}

void CheckRoundTrip(const std::span<const std::uint8_t> input) {
    const auto ops = DecodeOps(input);
    if (!ops) return;
    for (const ChatOp& op : *ops) {
        const std::vector<std::uint8_t> once = Bytes(op);
        const auto again = DecodeOps(once);
        if (!again || again->size() != 1 || Bytes(again->front()) != once) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        sa::log::Init(sa::log::Options{{}, false, sa::log::Level::Error, 16});
        return true;
    }();
    (void)quiet;
    const std::span<const std::uint8_t> input(data, size);
    CheckRoundTrip(input);

    NullOutbox outbox;
    ChatServiceOptions options;
    options.appId = "fuzz";
    ChatService service(options, outbox);
    for (SessionId id = 1; id <= 3; ++id) service.OnPeerConnected(id, "127.0.0.1:1", 0);
    service.OnPacket(1, Bytes(AuthenticateOp{"fuzz", "1", "ann"}), 0);
    service.OnPacket(2, Bytes(AuthenticateOp{"fuzz", "1", "bob"}), 0);
    for (SessionId id = 1; id <= 2; ++id) {
        service.OnPacket(id, Bytes(SubscribeOp{{ChannelItem{"room"}}, 0, -1}), 0);
        service.OnPacket(id, Bytes(PublishOp{"room", "hello"}), 0);
    }
    service.OnPacket(1, input, 10);  // from an authenticated user
    service.OnPacket(3, input, 10);  // from a peer that has not authenticated
    service.Tick(10000);
    return 0;
}
