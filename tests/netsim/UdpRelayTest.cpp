// The network simulator relays real datagrams between clients and a server on loopback, and does to
// them what its link profile says: delay, loss, reordering, outages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UdpRelay.h"
#include "net/wire/Enet.h"

namespace sa::netsim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// `port` is in host order and is swapped here; port 0 makes a later bind take a free one.
sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// A UDP socket on 127.0.0.1 with a free port.
struct Socket {
    int fd = -1;
    uint16_t port = 0;
    Socket() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int bytes = 1 << 20;  // holds a whole burst of echoes before the test reads them
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        // Binding to port 0 lets the system pick a free port, so tests running side by side don't
        // collide. Only after the bind can getsockname tell which one it was.
        sockaddr_in a = Loopback(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~Socket() { ::close(fd); }
    // Sends the four bytes in host order, since the reader is on the same machine.
    void SendTo(uint16_t to, uint32_t value) const {
        const sockaddr_in a = Loopback(to);
        ::sendto(fd, &value, sizeof value, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    // The socket blocks, so poll comes first and bounds the wait. Empty on a timeout, and also on
    // a failed read or a datagram shorter than four bytes, as neither returns the full size.
    std::optional<uint32_t> Receive(std::chrono::milliseconds wait, uint16_t* fromPort = nullptr) const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
        uint32_t value = 0;
        sockaddr_in from{};
        socklen_t n = sizeof from;
        if (::recvfrom(fd, &value, sizeof value, 0, reinterpret_cast<sockaddr*>(&from), &n) != sizeof value) return std::nullopt;
        if (fromPort) *fromPort = ntohs(from.sin_port);
        return value;
    }
};

// Sends every datagram back to where it came from, and remembers the source ports it saw.
class EchoServer {
public:
    EchoServer() : _thread([this] { Loop(); }) {}
    // The loop must have ended before the members it uses go away. An idle loop looks at the flag
    // about every 20 ms, so the join is short.
    ~EchoServer() {
        _stop = true;
        _thread.join();
    }
    uint16_t Port() const { return _socket.port; }
    // Returns a copy, because the loop may insert while the caller reads.
    std::set<uint16_t> Sources() {
        std::lock_guard lock(_mutex);
        return _sources;
    }

private:
    void Loop() {
        while (!_stop) {
            pollfd p{_socket.fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[2048];
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got = ::recvfrom(_socket.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got < 0) continue;
            {
                // The port is noted before the echo goes out, so a client that has its echo can
                // count on being in Sources().
                std::lock_guard lock(_mutex);
                _sources.insert(ntohs(from.sin_port));
            }
            ::sendto(_socket.fd, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), n);
        }
    }
    Socket _socket;
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::set<uint16_t> _sources;
    // Declared last so it starts last: the loop uses the socket, flag, mutex and set at once.
    std::thread _thread;
};

// The relay is declared after the server and so is destroyed first, while the port it forwards to
// is still open.
struct RelayFixture : ::testing::Test {
    EchoServer server;
    UdpRelay relay;
    // Sets the profile before Start, so it holds from the first datagram on.
    void StartRelay(const LinkProfile& profile = {}) {
        relay.SetProfile(Direction::Both, profile);
        RelayOptions o;
        o.upstreamPort = server.Port();
        o.seed = 7;
        ASSERT_TRUE(relay.Start(o)) << relay.Error();
    }
    // Sends `count` numbered datagrams and collects the echoes that come back within `settle`.
    std::vector<uint32_t> RoundTrip(const Socket& client, uint32_t count, std::chrono::milliseconds settle = 300ms) {
        for (uint32_t i = 0; i < count; ++i) {
            client.SendTo(relay.ListenPort(), i);
            if (i % 32 == 31) std::this_thread::sleep_for(1ms);  // stay under the socket buffers
        }
        std::vector<uint32_t> got;
        while (auto v = client.Receive(settle)) got.push_back(*v);
        return got;
    }
};

TEST_F(RelayFixture, EachClientGetsItsOwnUpstreamPeerAndItsOwnReplies) {
    StartRelay();
    Socket a, b;
    a.SendTo(relay.ListenPort(), 1);
    b.SendTo(relay.ListenPort(), 2);
    uint16_t from = 0;
    EXPECT_EQ(a.Receive(1000ms, &from), 1u);
    // The reply comes from the port the client sent to, not from the server's own: to the client,
    // the relay is the server.
    EXPECT_EQ(from, relay.ListenPort());
    EXPECT_EQ(b.Receive(1000ms), 2u);
    // Both echoes are in, so the server has recorded both ports by now.
    EXPECT_EQ(server.Sources().size(), 2u);
    EXPECT_EQ(relay.Stats().clients, 2u);
}

TEST_F(RelayFixture, LossDropsTheShareItIsGiven) {
    // The middle bounds leave room for chance: 400 * 0.8 * 0.8 = 256 are expected with a standard
    // deviation near 10, so 220 and 290 both lie more than three deviations out.
    struct Case { double loss; uint32_t atLeast, atMost; };
    // Round trips cross the link twice: 400 sent at 20 % each way keep about 64 %.
    for (const Case c : {Case{0.0, 400, 400}, Case{0.2, 220, 290}, Case{1.0, 0, 0}}) {
        // Each case has its own relay and client, so echoes from one can't count in the next.
        UdpRelay r;
        r.SetProfile(Direction::Both, LinkProfile{.loss = c.loss});
        RelayOptions o;
        o.upstreamPort = server.Port();
        ASSERT_TRUE(r.Start(o));
        Socket client;
        for (uint32_t i = 0; i < 400; ++i) {
            client.SendTo(r.ListenPort(), i);
            if (i % 32 == 31) std::this_thread::sleep_for(1ms);
        }
        // Counting stops at the first quiet gap, not after a fixed total time; at full loss the
        // first wait is already the last.
        uint32_t got = 0;
        while (client.Receive(c.loss == 1.0 ? 200ms : 300ms)) ++got;
        EXPECT_GE(got, c.atLeast) << "loss " << c.loss;
        EXPECT_LE(got, c.atMost) << "loss " << c.loss;
    }
}

TEST_F(RelayFixture, DelayAppliesInEachDirection) {
    StartRelay(LinkProfile{.delayMs = 40});
    Socket client;
    const auto start = Clock::now();
    client.SendTo(relay.ListenPort(), 9);
    ASSERT_EQ(client.Receive(2000ms), 9u);
    // Two crossings of 40 ms each. There is no upper bound, since a busy machine can add any
    // amount.
    EXPECT_GE(Clock::now() - start, 80ms);
}

TEST_F(RelayFixture, JitterKeepsOrderAndOnlyReorderingBreaksIt) {
    for (const double reorder : {0.0, 0.2}) {
        UdpRelay r;
        r.SetProfile(Direction::Both, LinkProfile{.delayMs = 5, .jitterMs = 20, .reorder = reorder, .reorderMs = 15});
        RelayOptions o;
        o.upstreamPort = server.Port();
        ASSERT_TRUE(r.Start(o));
        Socket client;
        for (uint32_t i = 0; i < 200; ++i) {
            client.SendTo(r.ListenPort(), i);
            // Sent 0.2 ms apart under up to 20 ms of jitter, neighbours would often swap places if
            // the relay did not hold them in order.
            std::this_thread::sleep_for(200us);
        }
        std::vector<uint32_t> got;
        while (auto v = client.Receive(300ms)) got.push_back(*v);
        // Nothing may be lost here, and the count has to be checked first: an empty list would
        // pass as sorted.
        ASSERT_EQ(got.size(), 200u);
        const bool inOrder = std::is_sorted(got.begin(), got.end());
        EXPECT_EQ(inOrder, reorder == 0.0) << "reorder " << reorder;
    }
}

TEST_F(RelayFixture, AnOutageDropsEverythingUntilItEnds) {
    StartRelay();
    Socket client;
    relay.StartOutage(300ms);
    EXPECT_TRUE(relay.InOutage());
    client.SendTo(relay.ListenPort(), 1);
    EXPECT_FALSE(client.Receive(150ms));
    // 150 ms of waiting plus these 200 ms pass the 300 ms outage.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(relay.InOutage());
    client.SendTo(relay.ListenPort(), 2);
    // Getting 2 first also shows that 1 was dropped, not held back: a queued 1 would have come out
    // ahead of it.
    EXPECT_EQ(client.Receive(1000ms), 2u);
    // Just one, because the datagram was dropped on its way up and so had no echo to lose.
    EXPECT_EQ(relay.Stats().outaged, 1u);
}

TEST(UdpRelay, RefusesAnUpstreamOffThisMachine) {
    UdpRelay relay;
    RelayOptions o;
    // This address belongs to a block reserved for documentation, so it is never loopback.
    o.upstreamHost = "192.0.2.1";
    o.upstreamPort = 5055;
    EXPECT_FALSE(relay.Start(o));
    EXPECT_NE(relay.Error().find("loopback"), std::string::npos);
}

// A real ENet connection rides out an outage: what was sent during it arrives once the link is back.
TEST(UdpRelay, AnEnetConnectionCarriesOnAfterAnOutage) {
    // Declared before the hosts so that it outlives them.
    wire::EnetLibrary library;
    ASSERT_TRUE(library.Ok());
    auto server = wire::CreateServerHost("127.0.0.1", 0, 4);
    auto client = wire::CreateClientHost();
    ASSERT_TRUE(server && client);
    UdpRelay relay;
    RelayOptions o;
    o.upstreamPort = wire::BoundPort(server.get());
    ASSERT_TRUE(relay.Start(o));

    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = relay.ListenPort();
    // This only starts the handshake; it completes while both hosts are serviced in pump().
    ENetPeer* peer = enet_host_connect(client.get(), &address, wire::kChannelCount, 0);
    ASSERT_NE(peer, nullptr);
    std::vector<std::string> received;
    bool connected = false;
    // Services both hosts in turn on this thread. ENet sends, acknowledges and resends only inside
    // such calls, so time spent outside pump() would not move the connection on.
    auto pump = [&](std::chrono::milliseconds length) {
        const auto end = Clock::now() + length;
        while (Clock::now() < end) {
            ENetEvent ev;
            while (enet_host_service(client.get(), &ev, 1) > 0)
                if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            while (enet_host_service(server.get(), &ev, 1) > 0) {
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    received.emplace_back(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
                    // A received packet belongs to the receiver; its bytes were copied just above.
                    enet_packet_destroy(ev.packet);
                }
            }
        }
    };
    pump(300ms);
    ASSERT_TRUE(connected);
    relay.StartOutage(1000ms);
    const std::vector<char> hello{'h', 'i'};
    ASSERT_TRUE(wire::SendBytes(peer, wire::kReliableChannel, hello));
    // Ends 300 ms before the outage does, so nothing can have arrived yet. The next pump runs to
    // about 2200 ms, which leaves ENet some 1200 ms of working link to resend in.
    pump(700ms);
    EXPECT_TRUE(received.empty());
    pump(1500ms);
    // Exactly one: however often the packet was resent, ENet delivers it once.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "hi");
    // Shows that the outage really swallowed traffic, so the delivery above was a recovery.
    EXPECT_GT(relay.Stats().outaged, 0u);
}

}  // namespace
}  // namespace sa::netsim
