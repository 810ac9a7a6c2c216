#pragma once
// Chat tickets shared by the nodes of a cluster through Redis: the node whose rooms service issued a
// ticket makes it known for a while (its time to live), and the chat service of any node accepts the
// user id with it. Only a SHA-256 of the ticket is stored, so Redis never holds one a client could use.
//
// Issuing and revoking run on the shard threads and are handed to a writer thread of our own (its own
// connection), so a slow or absent Redis never holds a shard up; Valid() asks Redis on the caller's
// thread, on a second connection.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "services/cluster/RedisConnection.h"
#include "services/rooms/TicketShare.h"

namespace sa::cluster {

class RedisTickets final : public rooms::TicketShare {
public:
    RedisTickets(const RedisEndpoint& endpoint, std::chrono::milliseconds ttl);
    ~RedisTickets() override;  // hands on what is still queued, for a moment, then stops
    RedisTickets(const RedisTickets&) = delete;
    RedisTickets& operator=(const RedisTickets&) = delete;

    void Shared(const std::string& userId, const std::string& ticket) override;
    void Withdrawn(const std::string& userId, const std::string& ticket) override;
    // Whether some node issued this ticket for the user id and it has not been withdrawn or expired.
    bool Valid(const std::string& userId, const std::string& ticket);

private:
    struct Change {
        bool share = true;
        std::string userId;
        std::string digest;
    };
    void WriteLoop();

    RedisConnection _reader;
    RedisConnection _writer;  // the writer thread's only
    std::chrono::milliseconds _ttl;

    std::mutex _readMutex;  // Valid() may be asked from more than one thread; guards _retryAt
    // After a failed read Redis is left alone for a while, so a peer's connects cannot make every
    // authentication wait for a timeout.
    std::chrono::steady_clock::time_point _retryAt{};
    std::mutex _mutex;      // guards the three below
    std::condition_variable _wake;
    std::deque<Change> _queue;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace sa::cluster
