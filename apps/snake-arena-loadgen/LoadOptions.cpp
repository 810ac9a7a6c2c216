#include "LoadOptions.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <fmt/format.h>

#include "net/wire/Enet.h"

namespace sa::loadgen {
namespace {

// Load is only ever aimed at this machine: the name must resolve to 127.0.0.0/8 and nothing else.
bool IsLoopbackHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    bool loopback = true;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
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

int ConnectTimeoutS(const LoadOptions& o) { return o.connectTimeoutS > 0 ? o.connectTimeoutS : 10 + o.clients / 100; }

std::string Validate(const LoadOptions& o) {
    const auto hostPort = wire::ParseHostPort(o.server);
    if (!hostPort) return fmt::format("--server must be HOST:PORT (got '{}')", o.server);
    if (!IsLoopbackHost(hostPort->first)) return fmt::format("--server {} is not a loopback address", hostPort->first);
    for (const auto& why : {Range("--clients", o.clients, 1, 4000), Range("--room-size", o.roomSize, 1, 64),
                            Range("--seconds", o.seconds, 1, 1800), Range("--rate", o.rate, 1, 100),
                            Range("--threads", o.threads, 1, 16), Range("--connect-rate", o.connectsPerSecond, 1, 100000),
                            Range("--connect-timeout", o.connectTimeoutS, 0, 120), Range("drain", o.drainMs, 0, 10000)}) {
        if (!why.empty()) return why;
    }
    if (!o.echo && o.appId.empty()) return "--app-id is needed for the rooms service";
    return {};
}

}  // namespace sa::loadgen
