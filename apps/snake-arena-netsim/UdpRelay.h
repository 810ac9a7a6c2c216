#pragma once
// A network simulator for tests and measurements: a UDP relay between game clients and a server on
// this machine. Each client address gets its own upstream socket, so the server sees one peer per
// client; every datagram crosses a LinkProfile for its direction, and an outage drops everything
// for a while. Runs on its own thread; the profile can change while traffic flows.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "LinkProfile.h"

namespace sa::netsim {

enum class Direction { Up, Down, Both };  // Up: client to server

struct RelayOptions {
    uint16_t listenPort = 0;               // on 127.0.0.1; 0 picks a free one
    std::string upstreamHost = "127.0.0.1";  // must be a loopback address
    uint16_t upstreamPort = 0;
    uint32_t seed = 1;
    std::size_t maxClients = 512;          // client addresses tracked at once; idle ones are forgotten
};

struct RelayStats {
    uint64_t received = 0;   // datagrams taken in, both directions
    uint64_t forwarded = 0;
    uint64_t lost = 0;       // dropped by the profile's loss
    uint64_t outaged = 0;    // dropped during an outage
    uint64_t reordered = 0;
    uint64_t clients = 0;    // client addresses seen
};

class UdpRelay {
public:
    UdpRelay();
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // Binds and starts relaying; false (with the reason in Error()) on a bad upstream or a bind failure.
    bool Start(const RelayOptions& options);
    void Stop();
    uint16_t ListenPort() const { return _listenPort; }
    const std::string& Error() const { return _error; }

    void SetProfile(Direction direction, const LinkProfile& profile);
    LinkProfile Profile(Direction direction) const;
    // Drops every datagram, both ways, for the given time from now (0 ends an outage at once).
    void StartOutage(std::chrono::milliseconds length);
    bool InOutage() const;
    RelayStats Stats() const;

private:
    struct Impl;
    void Loop();

    std::unique_ptr<Impl> _impl;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    uint16_t _listenPort = 0;
    std::string _error;
};

}  // namespace sa::netsim
