// snake-arena-echo: the bare ENet echo server the load generator's --echo baseline runs against.
// Listens on 127.0.0.1 only and stops by itself after --max-seconds, or on SIGTERM / SIGINT.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <ctime>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "EchoServer.h"

int main(int argc, char** argv) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    int port = 5058;
    int groupSize = 4;
    int maxSeconds = 900;
    CLI::App app{"Snake Arena echo server: relays each packet to the other members of its group of players"};
    app.add_option("--port", port, "UDP port on 127.0.0.1 (0: ephemeral)")->capture_default_str()->check(CLI::Range(0, 65535));
    app.add_option("--group-size", groupSize, "players per group, in connect order")->capture_default_str()->check(CLI::Range(1, 64));
    app.add_option("--max-seconds", maxSeconds, "stop by itself after this long")->capture_default_str()->check(CLI::Range(1, 86400));
    CLI11_PARSE(app, argc, argv);

    sa::loadgen::EchoServer server;
    if (!server.Start({static_cast<uint16_t>(port), static_cast<std::size_t>(groupSize), 4000})) return 1;
    // One line for scripts that start the server on an ephemeral port.
    fmt::print("{{\"echo_port\":{}}}\n", server.Port());
    std::fflush(stdout);

    const timespec limit{maxSeconds, 0};
    const int got = sigtimedwait(&signals, nullptr, &limit);
    server.Stop();
    fmt::print(stderr, "[echo] stopped ({}); packets in {} out {}, datagrams out {}\n", got < 0 ? "time limit" : "signal",
               server.PacketsIn(), server.PacketsOut(), server.DatagramsOut());
    return 0;
}
