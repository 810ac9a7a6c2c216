// snake-arena-loadgen: many simulated players in one process against the rooms service (or, with
// --echo, against the bare echo server), printing the run's figures as one JSON line on stdout.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "LoadOptions.h"
#include "LoadRun.h"

namespace {

// Every client owns a UDP socket; a few thousand need more than the usual soft limit of descriptors.
void RaiseDescriptorLimit(int clients) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // Two descriptors per client and 256 to spare: 1000 clients ask for 2256.
    const rlim_t wanted = static_cast<rlim_t>(clients) * 2 + 256;
    if (limit.rlim_cur >= wanted) return;
    // Without privileges a process can raise its soft limit only as far as the hard one, hence the
    // cap.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    // The second test catches a capped request: with a hard limit of 1024 and 1000 clients the
    // call succeeds, yet 1024 is below 2256. The run goes on after the warning.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < wanted)
        fmt::print(stderr, "[loadgen] descriptor limit {} may be too low for {} clients\n", limit.rlim_cur, clients);
}

}  // namespace

// The result line goes to stdout and progress to stderr, so a script can read the figures alone.
// The exit status is 0 for a run without errors, 1 when errors were counted and 2 for options that
// Validate rejects.
int main(int argc, char** argv) {
    sa::loadgen::LoadOptions o;
    CLI::App app{"Snake Arena load generator: simulated players streaming transforms and pinging their rooms"};
    // Kept so that --servers can exclude it: giving both is a parse error.
    auto* one = app.add_option("--server", o.server, "rooms service (or echo server) as HOST:PORT, on this machine");
    app.add_option("--servers", o.servers, "several servers or shards as A,B,...: each room's players go to one, in turn")
        ->delimiter(',')
        ->excludes(one);
    app.add_option("--clients", o.clients, "simulated players")->capture_default_str();
    app.add_option("--room-size", o.roomSize, "players per room")->capture_default_str();
    app.add_option("--seconds", o.seconds, "streaming time")->capture_default_str();
    app.add_option("--rate", o.rate, "transform ticks per second per player")->capture_default_str();
    app.add_flag("--echo", o.echo, "drive the bare echo server (snake-arena-echo) for the baseline");
    app.add_option("--app-id", o.appId, "the rooms service's app id");
    app.add_option("--version", o.gameVersion, "game version the players present")->capture_default_str();
    app.add_option("--threads", o.threads, "worker threads pumping the clients")->capture_default_str();
    app.add_option("--connect-rate", o.connectsPerSecond, "connects begun per second")->capture_default_str();
    app.add_option("--connect-timeout", o.connectTimeoutS, "seconds to get every player into a room (0: by count)")
        ->capture_default_str();
    // The macro returns from main itself on a parse error or --help, with the library's own exit
    // code.
    CLI11_PARSE(app, argc, argv);

    if (const std::string why = sa::loadgen::Validate(o); !why.empty()) {
        fmt::print(stderr, "snake-arena-loadgen: {}\n", why);
        return 2;
    }
    // Must come before RunLoad, whose clients open the sockets.
    RaiseDescriptorLimit(o.clients);
    const auto result = sa::loadgen::RunLoad(o, [&](const sa::loadgen::PhaseInfo& info) {
        if (info.phase == "streaming")
            fmt::print(stderr, "[loadgen] streaming: {} of {} clients settled after {:.2f} s, for {} s\n", info.settled,
                       o.clients, info.connectSeconds, o.seconds);
        else
            fmt::print(stderr, "[loadgen] streamed\n");
        std::fflush(stderr);
    });
    fmt::print("{}\n", sa::loadgen::ToJsonLine(result));
    std::fflush(stdout);
    // One lost ping is enough for status 1, while lost states are not, as Errors() leaves them
    // out.
    return result.stats.Errors() == 0 ? 0 : 1;
}
