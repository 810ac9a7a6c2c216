/*
 * Relays packets between ENet peers on one background thread. Start opens the library, then the
 * host, then the thread, and Stop takes them down in the reverse order. While the thread runs, it
 * alone touches the host and the groups; callers reach it through the atomic stop flag and
 * counters. Each peer carries its group's number, so groups keep their places until Stop clears
 * them.
 */
#include "EchoServer.h"

#include <algorithm>

#include "core/Log.h"

namespace sa::loadgen {

EchoServer::~EchoServer() { Stop(); }

bool EchoServer::Start(const EchoServerOptions& options) {
    if (_thread.joinable()) return false;
    _options = options;
    _options.groupSize = std::max<std::size_t>(1, _options.groupSize);
    _library = std::make_unique<wire::EnetLibrary>();
    if (!_library->Ok()) return false;
    _host = wire::CreateServerHost("127.0.0.1", options.port, options.maxPeers);
    if (!_host) {
        log::Error("!!! EchoServer ERROR !!! cannot listen on 127.0.0.1:{}", options.port);
        return false;
    }
    _port = wire::BoundPort(_host.get());
    _stop = false;
    // The host, the port and the stop flag are set before the thread exists, so Loop can use them
    // without a lock.
    _thread = std::thread([this] { Loop(); });
    return true;
}

void EchoServer::Stop() {
    if (!_thread.joinable()) return;
    _stop = true;
    // Joined before anything is released: after seeing the flag, Loop still sends its disconnects
    // through the groups and the host.
    _thread.join();
    _groups.clear();
    _host.reset();
    _library.reset();
}

void EchoServer::Loop() {
    // The same loop shape as the rooms service: wait up to 2 ms, drain every event, flush once.
    while (!_stop) {
        ENetEvent ev;
        int got = enet_host_service(_host.get(), &ev, 2);
        while (got > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) OnConnect(ev.peer);
            else if (ev.type == ENET_EVENT_TYPE_RECEIVE) OnReceive(ev.peer, ev.channelID, ev.packet);
            else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) OnDisconnect(ev.peer);
            // Takes only events ENet has already received, without reading the socket again, so
            // this inner loop comes to an end.
            got = enet_host_check_events(_host.get(), &ev);
        }
        // As there: the next service call sends what was queued before it waits.
        _datagramsOut = _host->totalSentPackets;
    }
    for (auto& group : _groups) {
        for (ENetPeer* peer : group) enet_peer_disconnect(peer, static_cast<uint32_t>(wire::DisconnectCode::ServerShutdown));
    }
    // A disconnect is only queued, and no service call follows, so this flush is what sends it.
    enet_host_flush(_host.get());
}

void EchoServer::OnConnect(ENetPeer* peer) {
    // Only the last group is filled; a place freed in an earlier group stays empty.
    if (_groups.empty() || _groups.back().size() >= _options.groupSize) _groups.emplace_back();
    _groups.back().push_back(peer);
    // Counting from 1 leaves null to mean "no group".
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(_groups.size()));
    enet_peer_timeout(peer, 0, 5000, 10000);
    ++_connected;
}

void EchoServer::OnReceive(ENetPeer* peer, uint8_t channel, ENetPacket* packet) {
    ++_packetsIn;
    const auto group = reinterpret_cast<uintptr_t>(peer->data);
    if (group != 0 && group <= _groups.size()) {
        // One packet, shared by reference among the receivers; ENet frees it after the last send.
        for (ENetPeer* other : _groups[group - 1]) {
            if (other != peer && enet_peer_send(other, channel, packet) == 0) ++_packetsOut;
        }
    }
    // A count above zero means a send queued the packet and ENet will free it. With no taker, as
    // for a peer alone in its group, it has to be freed here.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EchoServer::OnDisconnect(ENetPeer* peer) {
    const auto group = reinterpret_cast<uintptr_t>(peer->data);
    // An emptied group stays in the vector, since removing it would shift the numbers that peers
    // of later groups hold.
    if (group != 0 && group <= _groups.size()) std::erase(_groups[group - 1], peer);
    peer->data = nullptr;
    --_connected;
}

}  // namespace sa::loadgen
