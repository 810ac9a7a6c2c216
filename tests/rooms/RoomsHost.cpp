// A rooms service on 127.0.0.1 for the multi-client tests: prints its address and process id, then
// runs until it is stopped or the time limit passes.
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <thread>

#include "services/rooms/EmbeddedRooms.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s APP_ID MAX_SECONDS\n", argv[0]);
        return 2;
    }
    sa::rooms::EmbeddedRooms rooms;
    if (!rooms.Start(argv[1])) return 1;
    std::printf("%s %d\n", rooms.Address().c_str(), static_cast<int>(getpid()));
    std::fflush(stdout);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[2]));
    while (std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rooms.Stop();
    return 0;
}
