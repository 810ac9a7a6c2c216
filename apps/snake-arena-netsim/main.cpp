// snake-arena-netsim: a lossy, slow or broken link between game clients and a server on this
// machine, for trying the game over a bad network. Prints one JSON line with its port once ready,
// then takes commands on stdin, one per line:
//   up|down|both delay=MS jitter=MS loss=P reorder=P reorder_ms=MS   change a direction's link
//   outage MS                                                     drop everything for MS
//   stats                                                         one JSON line of counters
//   quit
// It ends at end of input, on quit, or after --seconds.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "UdpRelay.h"
#include "net/wire/Enet.h"

namespace {

using sa::netsim::Direction;

// Doubled braces in the format string come out as single ones, so the raw literal stays readable
// as JSON. The values are all integers and need no quoting or escaping.
std::string StatsLine(const sa::netsim::UdpRelay& relay) {
    const auto s = relay.Stats();
    return fmt::format(R"({{"received":{},"forwarded":{},"lost":{},"outaged":{},"reordered":{},"clients":{}}})",
                       s.received, s.forwarded, s.lost, s.outaged, s.reordered, s.clients);
}

// Answers one command line; false on quit.
bool Command(sa::netsim::UdpRelay& relay, const std::string& line) {
    // The first word picks the command, and the remainder of the line is kept whole for the branch
    // that needs arguments.
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    std::getline(in, rest);
    // A blank line gets no answer, unlike an unknown word, which gets an error line. A script that
    // counts answers must not expect one here.
    if (verb.empty()) return true;
    if (verb == "quit") return false;
    if (verb == "stats") {
        fmt::print("{}\n", StatsLine(relay));
    } else if (verb == "outage") {
        // A missing or unreadable number leaves 0 here and a negative one is raised to 0, so a
        // bare "outage" ends a running outage.
        long ms = 0;
        std::istringstream(rest) >> ms;
        relay.StartOutage(std::chrono::milliseconds(std::max(0L, ms)));
        fmt::print(R"({{"ok":true}})" "\n");
    } else if (verb == "up" || verb == "down" || verb == "both") {
        const Direction d = verb == "up" ? Direction::Up : verb == "down" ? Direction::Down : Direction::Both;
        std::string error;
        // Parsing is given the direction's current profile as its base. For "both" that base is
        // the up profile, and the result then replaces both directions, so the down link's own
        // values are not consulted.
        const auto profile = sa::netsim::ParseLinkProfile(rest, relay.Profile(d == Direction::Down ? d : Direction::Up), &error);
        if (profile) {
            relay.SetProfile(d, *profile);
            fmt::print(R"({{"ok":true}})" "\n");
        } else {
            fmt::print(R"({{"ok":false,"error":"{}"}})" "\n", error);
        }
    } else {
        fmt::print(R"({{"ok":false,"error":"unknown command"}})" "\n");
    }
    // Stdout is fully buffered when it is a pipe; without the flush a driving script would wait
    // for an answer still held here.
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string upstream;
    std::string profileWords;
    sa::netsim::RelayOptions options;
    double seconds = 0;
    CLI::App app{"Snake Arena network simulator: a UDP relay with delay, jitter, loss, reordering and outages"};
    app.add_option("--upstream", upstream, "the server as HOST:PORT, on this machine")->required();
    app.add_option("--port", options.listenPort, "port to listen on at 127.0.0.1 (0: a free one)")->capture_default_str();
    app.add_option("--link", profileWords, "both directions' link, e.g. \"delay=50 jitter=10 loss=0.05\"");
    app.add_option("--seed", options.seed, "seed of the link's chances")->capture_default_str();
    app.add_option("--seconds", seconds, "stop after this long (0: at end of input)")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    const auto hostPort = sa::wire::ParseHostPort(upstream);
    if (!hostPort) {
        fmt::print(stderr, "snake-arena-netsim: --upstream must be HOST:PORT\n");
        return 2;
    }
    std::string error;
    const auto profile = sa::netsim::ParseLinkProfile(profileWords, {}, &error);
    if (!profile) {
        fmt::print(stderr, "snake-arena-netsim: --link: {}\n", error);
        return 2;
    }
    options.upstreamHost = hostPort->first;
    options.upstreamPort = hostPort->second;
    sa::netsim::UdpRelay relay;
    // Set before Start, so that even the first datagram crosses the requested link.
    relay.SetProfile(Direction::Both, *profile);
    if (!relay.Start(options)) {
        fmt::print(stderr, "snake-arena-netsim: {}\n", relay.Error());
        return 2;
    }
    // Printed only after Start succeeds, because a requested port 0 has no real number until the
    // bind.
    fmt::print(R"({{"port":{}}})" "\n", relay.ListenPort());
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string pending;
    char chunk[4096];
    for (;;) {
        // Wait at most 200 ms per round, less near the deadline: with --seconds 0.5 and no input
        // the waits are about 200, 200 and 100 ms. Traffic doesn't depend on this loop, as the
        // relay has its own thread.
        int waitMs = 200;
        if (seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            waitMs = static_cast<int>(std::min<long>(waitMs, left.count()));
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // A timeout or an interrupted poll just goes round again to check the deadline. A closed
        // pipe counts as ready, so the read below sees the end of input.
        if (::poll(&in, 1, waitMs) <= 0) continue;
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        bool quit = false;
        // One read may carry several commands or part of one: "stats\nout" runs stats and keeps
        // "out" until its newline arrives. After quit, the remaining lines are not run.
        for (auto nl = pending.find('\n'); nl != std::string::npos && !quit; nl = pending.find('\n')) {
            quit = !Command(relay, pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        if (quit) break;
    }
    relay.Stop();
    return 0;
}
