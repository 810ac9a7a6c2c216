/*
 * Relays datagrams between local clients and one server on this machine, delaying, dropping or
 * reordering them per direction. A single thread runs Loop: it waits for readable sockets, lets
 * admit drop each datagram or queue it with a due time, then sends what has come due. Each client
 * address gets its own upstream socket, so the socket a reply arrives on tells whose it is. The
 * mutex covers the profiles, the outage and the stats; the clients, queue and random generator are
 * used by the loop alone while it runs.
 */
#include "UdpRelay.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <queue>
#include <random>
#include <vector>

namespace sa::netsim {

namespace {

using Clock = std::chrono::steady_clock;
// Larger than the biggest UDP payload, so a read does not cut a datagram short.
constexpr std::size_t kMaxDatagram = 65536;
// Counted from the client's own last datagram; replies from the server do not extend it.
constexpr auto kIdleClient = std::chrono::seconds(60);

bool IsLoopback(const sockaddr_in& a) { return (ntohl(a.sin_addr.s_addr) >> 24) == 127; }

// A datagram waiting for its moment: sent from `fd` to `to` (unset: the socket's connected peer).
struct Pending {
    Clock::time_point due;
    uint64_t order = 0;  // ties keep arrival order
    int fd = -1;
    bool hasTo = false;
    sockaddr_in to{};
    std::vector<char> bytes;
    // With std::greater this puts the earliest due time on top of the queue, which would otherwise
    // keep the largest there.
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
};

struct Client {
    sockaddr_in address{};
    int upstream = -1;  // connected to the server
    Clock::time_point lastSeen;
    Clock::time_point lastUpDue, lastDownDue;  // keeps each direction in order under jitter
};

// Bursts of a busy match must not overflow the kernel's default buffers before the relay reads them.
void WidenBuffers(int fd) {
    // 4 MiB is a request: the kernel may grant less, and a failed call leaves the old size.
    const int bytes = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

// Address in the upper bits, port in the low 16, so two clients on one address keep separate
// entries.
uint64_t Key(const sockaddr_in& a) { return (uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port; }

}  // namespace

struct UdpRelay::Impl {
    int listen = -1;
    sockaddr_in upstream{};
    std::size_t maxClients = 0;
    // Map nodes stay in place when others are added, so the Client pointers held during a pass
    // remain valid.
    std::map<uint64_t, Client> clients;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    uint64_t order = 0;
    std::mt19937_64 random;

    mutable std::mutex mutex;  // guards what other threads read or set below
    LinkProfile up, down;
    Clock::time_point outageUntil{};
    RelayStats stats;

    ~Impl() {
        for (auto& [key, c] : clients) ::close(c.upstream);
        if (listen >= 0) ::close(listen);
    }
};

UdpRelay::UdpRelay() : _impl(std::make_unique<Impl>()) {}
UdpRelay::~UdpRelay() { Stop(); }

bool UdpRelay::Start(const RelayOptions& options) {
    if (_thread.joinable()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(options.upstreamHost.c_str(), nullptr, &hints, &found) != 0 || !found) {
        _error = "cannot resolve " + options.upstreamHost;
        return false;
    }
    // The AF_INET hint makes the result a sockaddr_in, so the size fits.
    std::memcpy(&_impl->upstream, found->ai_addr, sizeof(sockaddr_in));
    freeaddrinfo(found);
    _impl->upstream.sin_port = htons(options.upstreamPort);
    // A simulator for this machine's own tests: it never forwards anywhere else.
    if (!IsLoopback(_impl->upstream) || options.upstreamPort == 0) {
        _error = "the upstream must be a loopback address with a port";
        return false;
    }
    // Non-blocking, because Loop reads until a call fails; a blocking read would hang there.
    _impl->listen = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_impl->listen >= 0) WidenBuffers(_impl->listen);
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind.sin_port = htons(options.listenPort);
    socklen_t length = sizeof bind;
    // getsockname gives the real port when listenPort is 0 and the kernel picks one.
    if (_impl->listen < 0 || ::bind(_impl->listen, reinterpret_cast<sockaddr*>(&bind), sizeof bind) != 0 ||
        ::getsockname(_impl->listen, reinterpret_cast<sockaddr*>(&bind), &length) != 0) {
        _error = std::string("cannot bind: ") + std::strerror(errno);
        return false;
    }
    _listenPort = ntohs(bind.sin_port);
    _impl->maxClients = std::max<std::size_t>(1, options.maxClients);
    _impl->random.seed(options.seed);
    // Cleared before the thread starts, or a relay started again would leave its loop at once.
    _stop = false;
    _thread = std::thread([this] { Loop(); });
    return true;
}

void UdpRelay::Stop() {
    if (!_thread.joinable()) return;
    // The loop ends without emptying the queue, so datagrams still waiting are not sent.
    _stop = true;
    _thread.join();
}

void UdpRelay::SetProfile(Direction direction, const LinkProfile& profile) {
    std::lock_guard lock(_impl->mutex);
    // Up changes one profile, Down the other, and a value that is neither changes both.
    if (direction != Direction::Down) _impl->up = profile;
    if (direction != Direction::Up) _impl->down = profile;
}

LinkProfile UdpRelay::Profile(Direction direction) const {
    std::lock_guard lock(_impl->mutex);
    return direction == Direction::Down ? _impl->down : _impl->up;
}

void UdpRelay::StartOutage(std::chrono::milliseconds length) {
    std::lock_guard lock(_impl->mutex);
    // Replaces an outage already running, even with an earlier end; a length of 0 ends it.
    _impl->outageUntil = Clock::now() + length;
}

bool UdpRelay::InOutage() const {
    std::lock_guard lock(_impl->mutex);
    return Clock::now() < _impl->outageUntil;
}

RelayStats UdpRelay::Stats() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->stats;
}

void UdpRelay::Loop() {
    Impl& s = *_impl;
    std::vector<char> buffer(kMaxDatagram);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    // Decides a datagram's fate under the direction's profile and queues it, or drops it.
    auto admit = [&](bool upward, Client& client, const char* data, std::size_t size) {
        const auto now = Clock::now();
        // Copied under the lock, so one datagram is judged by one consistent profile while
        // SetProfile may run.
        LinkProfile profile;
        {
            std::lock_guard lock(s.mutex);
            ++s.stats.received;
            // Judged on arrival: datagrams queued before the outage still go out during it.
            if (now < s.outageUntil) {
                ++s.stats.outaged;
                return;
            }
            profile = upward ? s.up : s.down;
        }
        // The draw is below 1, so a loss of 1 drops each datagram.
        if (profile.loss > 0 && unit(s.random) < profile.loss) {
            std::lock_guard lock(s.mutex);
            ++s.stats.lost;
            return;
        }
        const auto ms = [](double v) {
            return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(v));
        };
        // Delay 50 and jitter 20 with a draw of 0.25 give 55 ms.
        auto due = now + ms(profile.delayMs + profile.jitterMs * unit(s.random));
        auto& lastDue = upward ? client.lastUpDue : client.lastDownDue;
        // With delay 50, reorder_ms 20 and no jitter, a held datagram is due after 70 ms; one
        // arriving 5 ms later is due at 55 and overtakes it.
        if (profile.reorder > 0 && unit(s.random) < profile.reorder) {
            due += ms(profile.reorderMs);  // overtaken by what follows; the order of the rest is untouched
            std::lock_guard lock(s.mutex);
            ++s.stats.reordered;
        } else {
            // If the one before is due at 70 and jitter puts this one at 60, it waits until 70,
            // and order then sends it second.
            due = std::max(due, lastDue);
            lastDue = due;
        }
        // Replies leave from the listening socket, so the client sees them come from the port it
        // wrote to. The bytes are copied because the receive buffer is reused.
        Pending p{due, s.order++, upward ? client.upstream : s.listen, !upward, client.address, {data, data + size}};
        s.queue.push(std::move(p));
    };

    // Only with nothing queued: a queued datagram must not go out on a closed (or reused) socket.
    auto forget_idle = [&](Clock::time_point now) {
        if (!s.queue.empty()) return;
        for (auto it = s.clients.begin(); it != s.clients.end();) {
            if (now - it->second.lastSeen > kIdleClient) {
                ::close(it->second.upstream);
                it = s.clients.erase(it);
            } else {
                ++it;
            }
        }
    };

    auto client_for = [&](const sockaddr_in& from) -> Client* {
        const auto key = Key(from);
        if (auto it = s.clients.find(key); it != s.clients.end()) return &it->second;
        // When full, new addresses are ignored until forget_idle makes room.
        if (s.clients.size() >= s.maxClients) return nullptr;
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        WidenBuffers(fd);
        // A connected UDP socket needs no address per send and receives from the server alone.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&s.upstream), sizeof s.upstream) != 0) {
            ::close(fd);
            return nullptr;
        }
        Client c;
        c.address = from;
        c.upstream = fd;
        {
            std::lock_guard lock(s.mutex);
            // Not lowered when a client is forgotten; one that returns later counts again.
            ++s.stats.clients;
        }
        return &s.clients.emplace(key, c).first->second;
    };

    std::vector<pollfd> fds;
    std::vector<Client*> owners;
    auto lastSweep = Clock::now();
    while (!_stop) {
        // Slot 0 is the listening socket; after it, owners[i] is the client whose socket is
        // fds[i].
        fds.assign(1, pollfd{s.listen, POLLIN, 0});
        owners.assign(1, nullptr);
        for (auto& [key, c] : s.clients) {
            fds.push_back(pollfd{c.upstream, POLLIN, 0});
            owners.push_back(&c);
        }
        // Sleep until the next datagram is due, and never long, so Stop() is prompt.
        auto wait = std::chrono::microseconds(2000);
        if (!s.queue.empty()) {
            const auto until = std::chrono::duration_cast<std::chrono::microseconds>(s.queue.top().due - Clock::now());
            // Due in 500 us waits 500, due in 50 ms waits 2000, and an overdue one waits 0.
            wait = std::clamp(until, std::chrono::microseconds(0), wait);
        }
        // ppoll takes nanoseconds; poll's whole milliseconds would be too coarse for these due
        // times.
        timespec timeout{0, static_cast<long>(wait.count()) * 1000};
        if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                // The limit keeps one busy socket from holding up the others and the due sends;
                // what is left is read in the next pass.
                for (int burst = 0; burst < 256; ++burst) {
                    sockaddr_in from{};
                    socklen_t length = sizeof from;
                    const ssize_t n = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                                 reinterpret_cast<sockaddr*>(&from), &length);
                    // Usually nothing is left to read. An empty datagram gives 0 and is relayed
                    // like the rest.
                    if (n < 0) break;
                    if (i == 0) {
                        if (!IsLoopback(from)) continue;
                        if (Client* c = client_for(from)) {
                            c->lastSeen = Clock::now();
                            admit(true, *c, buffer.data(), static_cast<std::size_t>(n));
                        }
                    } else {
                        admit(false, *owners[i], buffer.data(), static_cast<std::size_t>(n));
                    }
                }
            }
        }
        // Taken after the reads, so a datagram without delay can leave in the same pass.
        const auto now = Clock::now();
        while (!s.queue.empty() && s.queue.top().due <= now) {
            const Pending& p = s.queue.top();
            const ssize_t sent = p.hasTo ? ::sendto(p.fd, p.bytes.data(), p.bytes.size(), 0,
                                                     reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to)
                                         : ::send(p.fd, p.bytes.data(), p.bytes.size(), 0);
            if (sent >= 0) {
                std::lock_guard lock(s.mutex);
                ++s.stats.forwarded;
            }
            // Popped last, since p refers to the top entry; a failed send is discarded too,
            // without a retry.
            s.queue.pop();
        }
        if (now - lastSweep > std::chrono::seconds(5)) {
            lastSweep = now;
            // Runs after the reads, and owners is rebuilt at the top of the next pass, so no
            // pointer to an erased client is used.
            forget_idle(now);
        }
    }
}

}  // namespace sa::netsim
