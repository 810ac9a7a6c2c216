#pragma once
// Small helpers for the fuzz targets that drive a real service or client over ENet on 127.0.0.1:
// wait for one event with a deadline, and keep the log quiet (every connection logs a line).
#include <chrono>
#include <cstdint>
#include <functional>

#include <enet/enet.h>

#include "core/Log.h"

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

}  // namespace sa::fuzz
