#pragma once
// One connection to the Redis server that nodes of a cluster share: commands as argument lists
// (never formatted into a string, so a room name or user id cannot change what a command does),
// short timeouts, and a reconnect on the next command once the server is back.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct redisContext;

namespace sa::cluster {

// A Redis reply, nested for arrays. Errors carry Redis's own message.
struct RedisReply {
    struct Nil {};
    struct Error {
        std::string message;
    };
    std::variant<Nil, Error, std::int64_t, std::string, std::vector<RedisReply>> value;

    bool IsNil() const { return std::holds_alternative<Nil>(value); }
    bool IsError() const { return std::holds_alternative<Error>(value); }
    const std::string* Text() const { return std::get_if<std::string>(&value); }
    const std::int64_t* Integer() const { return std::get_if<std::int64_t>(&value); }
    const std::vector<RedisReply>* Array() const { return std::get_if<std::vector<RedisReply>>(&value); }
};

struct RedisEndpoint {
    std::string host = "127.0.0.1";
    uint16_t port = 6379;
    std::chrono::milliseconds timeout{500};
};

// "HOST:PORT" -> endpoint; nullopt when the port is missing or not a number.
std::optional<RedisEndpoint> ParseRedisEndpoint(std::string_view text);

class RedisConnection {
public:
    explicit RedisConnection(RedisEndpoint endpoint);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // Runs one command; nullopt when the server cannot be reached (the reason in LastError()).
    // A lost connection is dropped and tried again on the next call.
    std::optional<RedisReply> Command(const std::vector<std::string>& args);
    // Runs a Lua script by its SHA, loading it first when the server does not know it (a restart
    // forgets scripts).
    std::optional<RedisReply> Script(const std::string& source, const std::vector<std::string>& keys,
                                     const std::vector<std::string>& args);

    bool Connected() const { return _context != nullptr; }
    const std::string& LastError() const { return _error; }
    const RedisEndpoint& Endpoint() const { return _endpoint; }

private:
    bool EnsureConnected();
    void Drop(std::string why);

    RedisEndpoint _endpoint;
    redisContext* _context = nullptr;
    std::string _error;
};

}  // namespace sa::cluster
