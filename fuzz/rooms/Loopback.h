#pragma once
// Small helpers for the fuzz targets that drive a real service or client over ENet on 127.0.0.1:
// wait for one event with a deadline, keep the log quiet (every connection logs a line), and a
// stand-in server host that a real client connects to and that sends it what the fuzzer made.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include <enet/enet.h>

#include "core/Log.h"
#include "net/wire/Enet.h"

namespace sa::fuzz {

inline void QuietLog() {
    static const bool done = [] {
        log::Options options;
        options.toStderr = false;
        log::Init(options);
        return true;
    }();
    (void)done;
}

// Services the host until an event of the given type arrives (true) or the time is up (false);
// received packets are passed to onPacket, or destroyed.
inline bool WaitFor(ENetHost* host, ENetEventType type, std::chrono::milliseconds limit,
                    const std::function<void(ENetEvent&)>& onEvent = {}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        ENetEvent ev;
        while (enet_host_service(host, &ev, 1) > 0) {
            if (onEvent) onEvent(ev);
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            if (ev.type == type) return true;
        }
    }
    return false;
}

// Polls a condition until it holds (true) or the time is up (false).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      const std::function<void()>& pump = {}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (pump) pump();
        else enet_time_get();  // a cheap pause point for the service thread
    }
    return true;
}

// The one stand-in server host of this fuzz run on an ephemeral loopback port, made on first use.
inline ENetHost* StandInHost() {
    static wire::EnetLibrary library;
    static wire::EnetHostPtr host = [] {
        QuietLog();
        auto h = wire::CreateServerHost("127.0.0.1", 0, 4);
        if (!h) std::abort();
        return h;
    }();
    return host.get();
}

// Services the client (and flushes what it queued, for a client that queues) and the stand-in
// host until done() holds or the time is up; the first peer that connects to the host is kept in
// *peer when peer is given. Packets the host receives are dropped.
template <typename Client, typename Done>
bool PumpWithStandIn(Client& client, Done done, ENetPeer** peer, const std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        client.Service();
        if constexpr (requires { client.Flush(); }) client.Flush();
        ENetEvent ev;
        while (enet_host_service(StandInHost(), &ev, 1) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT && peer) *peer = ev.peer;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        if (done()) return true;
    }
    return false;
}

}  // namespace sa::fuzz
