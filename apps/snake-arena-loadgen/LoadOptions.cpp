/*
 * Checks the options of a run and derives the connect timeout and each client's server from them.
 * Validate returns the first problem it meets as text, going from the choice of servers through
 * their addresses and the numeric ranges to the app id. The other two functions report no errors
 * and work on whatever they are given.
 */
#include "LoadOptions.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

#include <fmt/format.h>

#include "net/wire/Enet.h"

namespace sa::loadgen {
namespace {

// Load is only ever aimed at this machine: the name must resolve to 127.0.0.0/8 and nothing else.
bool IsLoopbackHost(const std::string& host) {
    addrinfo hints{};
    // Only IPv4 results are asked for, which is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    bool loopback = true;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        // The top byte in host order is 127 for 127.0.0.1. One address outside that block rejects
        // the name, even if its others are loopback.
        if ((ntohl(in->sin_addr.s_addr) >> 24) != 127) loopback = false;
    }
    freeaddrinfo(found);
    return loopback;
}

std::string Range(const char* name, int value, int low, int high) {
    if (value >= low && value <= high) return {};
    return fmt::format("{} must be {}..{} (got {})", name, low, high, value);
}

}  // namespace

// With no explicit timeout, 250 clients get 10 + 2 = 12 s, as the division drops the remainder.
int ConnectTimeoutS(const LoadOptions& o) { return o.connectTimeoutS > 0 ? o.connectTimeoutS : 10 + o.clients / 100; }

const std::string& ServerFor(const LoadOptions& o, const int index) {
    if (o.servers.empty()) return o.server;
    // Rooms of 4 on two servers: clients 0 to 3 use the first, 4 to 7 the second, 8 to 11 the
    // first again, so no room is split.
    const auto room = static_cast<std::size_t>(index / std::max(1, o.roomSize));
    return o.servers[room % o.servers.size()];
}

std::string Validate(const LoadOptions& o) {
    // Equal means that both are given or neither is; both cases are refused.
    if (o.servers.empty() == o.server.empty()) return "give either --server or --servers";
    if (o.servers.size() > 64) return "--servers takes at most 64 addresses";
    for (const std::string& server : o.servers.empty() ? std::vector<std::string>{o.server} : o.servers) {
        const auto hostPort = wire::ParseHostPort(server);
        if (!hostPort) return fmt::format("a server must be HOST:PORT (got '{}')", server);
        if (!IsLoopbackHost(hostPort->first)) return fmt::format("server {} is not a loopback address", hostPort->first);
    }
    // One ENet host takes at most 4,000 of them; several servers share the clients.
    const int maxClients = 4000 * static_cast<int>(std::clamp<std::size_t>(o.servers.size(), 1, 4));
    // The client limit is 4000 for one server and stops growing at 16000 from four servers on.
    // Every message is built first, then the first one that is not empty is returned.
    for (const auto& why : {Range("--clients", o.clients, 1, maxClients), Range("--room-size", o.roomSize, 1, 64),
                            Range("--seconds", o.seconds, 1, 1800), Range("--rate", o.rate, 1, 100),
                            Range("--threads", o.threads, 1, 64), Range("--connect-rate", o.connectsPerSecond, 1, 100000),
                            Range("--connect-timeout", o.connectTimeoutS, 0, 120), Range("drain", o.drainMs, 0, 10000)}) {
        if (!why.empty()) return why;
    }
    if (!o.echo && o.appId.empty()) return "--app-id is needed for the rooms service";
    return {};
}

}  // namespace sa::loadgen
