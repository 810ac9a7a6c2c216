#pragma once
// One simulated player as a worker thread drives it: connect, wait on its socket, send its stream
// ticks and pings, and leave. Implemented over the rooms client and over bare ENet (the baseline).
#include <cstdint>

namespace sa::loadgen {

struct Stamp;

class LoadClient {
public:
    virtual ~LoadClient() = default;

    // Starts connecting; false at once when the address is unusable.
    virtual bool Start() = 0;
    // The UDP socket to wait on, -1 when there is none.
    virtual int Socket() const = 0;
    // Receives and delivers what arrived, then sends what is due (acknowledgements included).
    virtual void Pump() = 0;
    // In its room (or echo group) with its object, able to stream.
    virtual bool Ready() const = 0;
    // Gave up for good (refused, failed, dropped); the reason is already counted.
    virtual bool Failed() const = 0;
    virtual void SendTransform(const Stamp& stamp) = 0;
    virtual void SendPing(const Stamp& stamp) = 0;
    virtual void Flush() = 0;
    // Other players it should hear from, -1 when it cannot know.
    virtual int ExpectedPeers() const = 0;
    // Leaves on purpose; Closed() once the connection is gone.
    virtual void Stop() = 0;
    virtual bool Closed() const = 0;
};

}  // namespace sa::loadgen
