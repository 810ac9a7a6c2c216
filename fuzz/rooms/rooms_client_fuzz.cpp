// The rooms client's reading of what a service sends, through its public interface only: a stand-in
// service on 127.0.0.1 accepts the client's hello, sends the input as a packet (byte 0: whether a
// welcome goes first, and on which channel the input goes), then a marker packet. Nothing may
// crash, and the client must still read the marker unless the input ended the connection.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Loopback.h"
#include "net/rooms/RoomsClient.h"
#include "net/wire/Enet.h"
#include "net/wire/RoomsMessages.h"

namespace {

using namespace std::chrono_literals;
using namespace sa;

constexpr int32_t kMarker = 987654321;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ENetHost* service = fuzz::StandInHost();
    ENetPeer* peer = nullptr;
    {
        RoomsClient client;
        RoomsSettings settings;
        settings.address = "127.0.0.1:" + std::to_string(wire::BoundPort(service));
        settings.appId = "fuzz-app";
        settings.gameVersion = "1.0";
        if (!client.Connect(settings)) std::abort();
        if (!fuzz::PumpWithStandIn(client, [&] { return peer != nullptr; }, &peer, 3s)) std::abort();

        if (data[0] & 1) {
            wire::Welcome welcome;
            welcome.userId = "fuzz-user";
            wire::SendBytes(peer, wire::kReliableChannel, wire::Encode(welcome));
        }
        const std::vector<char> body(data + 1, data + size);
        wire::SendBytes(peer, data[0] & 2 ? wire::kStreamChannel : wire::kReliableChannel, body);
        wire::PlayersInRooms marker;
        marker.count = kMarker;
        wire::SendBytes(peer, wire::kReliableChannel, wire::Encode(marker));
        enet_host_flush(service);

        const bool read = fuzz::PumpWithStandIn(
            client, [&] { return client.CountOfPlayersInRooms() == kMarker || client.State() == RoomsState::Disconnected; },
            nullptr, 3s);
        if (!read) std::abort();  // the client stopped reading its connection
        // What the game asks of the client afterwards must hold up too.
        for (const auto& player : client.PlayerList()) (void)client.PlayerNumber(player.actorNumber);
        (void)client.CurrentRoom();
        (void)client.MasterClient();
        (void)client.IsMasterClient();
        (void)client.LocalPlayer();
    }
    enet_peer_reset(peer);  // the stand-in forgets the client at once
    return 0;
}
