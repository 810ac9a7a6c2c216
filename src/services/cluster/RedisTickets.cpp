#include "RedisTickets.h"

#include <openssl/sha.h>

namespace sa::cluster {

namespace {

// Changes waiting for Redis at most: beyond this (Redis long gone) the oldest are let go, and those
// tickets are only known to the node that issued them.
constexpr std::size_t kMaxQueued = 65536;
constexpr auto kFlushOnStop = std::chrono::milliseconds(500);
constexpr auto kReadRetry = std::chrono::milliseconds(1000);

std::string TicketKey(const std::string& userId) { return "sa:chat:t:" + userId; }

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 15]);
    }
    return hex;
}

// Compares without stopping at the first difference, so timing tells nothing about the digest.
bool SameDigest(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Only this ticket: a newer one for the same user id, maybe from another node, stays.
constexpr const char* kWithdraw =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

}  // namespace

RedisTickets::RedisTickets(const RedisEndpoint& endpoint, const std::chrono::milliseconds ttl)
    : _reader(endpoint), _writer(endpoint), _ttl(ttl) {
    _thread = std::thread([this] { WriteLoop(); });
}

RedisTickets::~RedisTickets() {
    {
        const std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void RedisTickets::Shared(const std::string& userId, const std::string& ticket) {
    {
        const std::lock_guard lock(_mutex);
        if (_queue.size() >= kMaxQueued) _queue.pop_front();
        _queue.push_back({true, userId, Sha256Hex(ticket)});
    }
    _wake.notify_one();
}

void RedisTickets::Withdrawn(const std::string& userId, const std::string& ticket) {
    {
        const std::lock_guard lock(_mutex);
        if (_queue.size() >= kMaxQueued) _queue.pop_front();
        _queue.push_back({false, userId, Sha256Hex(ticket)});
    }
    _wake.notify_one();
}

bool RedisTickets::Valid(const std::string& userId, const std::string& ticket) {
    if (ticket.empty()) return false;
    std::optional<RedisReply> stored;
    {
        const std::lock_guard lock(_readMutex);
        const auto now = std::chrono::steady_clock::now();
        if (now < _retryAt) return false;
        stored = _reader.Command({"GET", TicketKey(userId)});
        if (!stored) _retryAt = now + kReadRetry;
    }
    const std::string* digest = stored ? stored->Text() : nullptr;
    return digest && SameDigest(*digest, Sha256Hex(ticket));
}

void RedisTickets::WriteLoop() {
    std::unique_lock lock(_mutex);
    std::chrono::steady_clock::time_point giveUp = std::chrono::steady_clock::time_point::max();
    while (true) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_stop && giveUp == std::chrono::steady_clock::time_point::max()) giveUp = std::chrono::steady_clock::now() + kFlushOnStop;
        if (_queue.empty() || std::chrono::steady_clock::now() >= giveUp) return;
        Change change = std::move(_queue.front());
        _queue.pop_front();
        lock.unlock();
        // A change Redis did not take is let go: the ticket still works on the node that issued it.
        if (change.share) {
            _writer.Command({"SET", TicketKey(change.userId), change.digest, "PX", std::to_string(_ttl.count())});
        } else {
            _writer.Script(kWithdraw, {TicketKey(change.userId)}, {change.digest});
        }
        lock.lock();
    }
}

}  // namespace sa::cluster
