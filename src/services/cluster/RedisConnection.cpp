/*
 * Sends commands to Redis as binary-safe argument lists over one hiredis context, opened on first
 * use, and copies each reply into plain C++ values before the hiredis reply is freed. Command()
 * carries all traffic: it connects when there is no context, and a failed exchange drops the
 * context so that a later call starts afresh. Script() builds on it, sending a script's SHA-1
 * first and its source only if needed. The context and error text have no lock, so one connection
 * must not be used by two threads at once.
 */
#include "RedisConnection.h"

#include <hiredis/hiredis.h>

#include <charconv>

#include <openssl/sha.h>

namespace sa::cluster {

namespace {

RedisReply Convert(const redisReply* r) {
    RedisReply out;
    switch (r->type) {
        case REDIS_REPLY_STRING:
        // Built with the explicit length, so a payload with zero bytes in it is kept whole.
        case REDIS_REPLY_STATUS: out.value = std::string(r->str, r->len); break;
        case REDIS_REPLY_ERROR: out.value = RedisReply::Error{std::string(r->str, r->len)}; break;
        case REDIS_REPLY_INTEGER: out.value = static_cast<std::int64_t>(r->integer); break;
        case REDIS_REPLY_ARRAY: {
            std::vector<RedisReply> items;
            items.reserve(r->elements);
            for (size_t i = 0; i < r->elements; ++i) items.push_back(Convert(r->element[i]));
            out.value = std::move(items);
            break;
        }
        // A nil reply lands here, and so does any reply type not listed above.
        default: out.value = RedisReply::Nil{}; break;
    }
    return out;
}

// Splits whole seconds from the rest, so the microseconds stay below one million: 1500 ms becomes
// 1 s and 500000 us.
timeval ToTimeval(std::chrono::milliseconds ms) {
    return timeval{static_cast<time_t>(ms.count() / 1000), static_cast<suseconds_t>((ms.count() % 1000) * 1000)};
}

std::string Sha1Hex(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

}  // namespace

std::optional<RedisEndpoint> ParseRedisEndpoint(std::string_view text) {
    // The last colon splits host from port, so a host may hold colons itself: "::1:6379" gives
    // "::1" and 6379.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    unsigned port = 0;
    const auto digits = text.substr(colon + 1);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Parsing must use up all the digits: "6379x" stops early and is refused, as are an empty
    // port, 0 and 70000.
    if (ec != std::errc{} || ptr != digits.data() + digits.size() || port == 0 || port > 65535) return std::nullopt;
    RedisEndpoint e;
    e.host = std::string(text.substr(0, colon));
    e.port = static_cast<uint16_t>(port);
    return e;
}

RedisConnection::RedisConnection(RedisEndpoint endpoint) : _endpoint(std::move(endpoint)) {}

RedisConnection::~RedisConnection() {
    if (_context) redisFree(_context);
}

void RedisConnection::Drop(std::string why) {
    _error = std::move(why);
    if (_context) redisFree(_context);
    _context = nullptr;
}

bool RedisConnection::EnsureConnected() {
    if (_context) return true;
    const timeval tv = ToTimeval(_endpoint.timeout);
    redisContext* c = redisConnectWithTimeout(_endpoint.host.c_str(), _endpoint.port, tv);
    if (!c || c->err) {
        _error = c ? c->errstr : "cannot allocate a Redis context";
        if (c) redisFree(c);
        return false;
    }
    // The timeout given above covers connecting only; this one bounds the reads and writes of
    // later commands.
    redisSetTimeout(c, tv);
    _context = c;
    return true;
}

std::optional<RedisReply> RedisConnection::Command(const std::vector<std::string>& args) {
    // Must be read before EnsureConnected(), which sets the context and would make a fresh
    // connection look reused.
    const bool reused = _context != nullptr;
    if (args.empty() || !EnsureConnected()) return std::nullopt;
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    argv.reserve(args.size());
    lengths.reserve(args.size());
    for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(_context, static_cast<int>(args.size()), argv.data(), lengths.data()));
    if (!reply) {
        // A connection the server closed while it sat idle (a restart) fails on the first write:
        // once, at once, on a fresh one. A timeout is never retried: the command may have run.
        const bool closedIdle = reused && _context->err == REDIS_ERR_EOF;
        Drop(_context->errstr[0] ? _context->errstr : "connection lost");
        // Recurses at most once: Drop() cleared the context, so the second call sees reused as
        // false.
        return closedIdle ? Command(args) : std::nullopt;
    }
    RedisReply out = Convert(reply);
    freeReplyObject(reply);
    return out;
}

std::optional<RedisReply> RedisConnection::Script(const std::string& source, const std::vector<std::string>& keys,
                                                  const std::vector<std::string>& args) {
    auto build = [&](const std::string& verb, const std::string& body) {
        std::vector<std::string> cmd{verb, body, std::to_string(keys.size())};
        cmd.insert(cmd.end(), keys.begin(), keys.end());
        cmd.insert(cmd.end(), args.begin(), args.end());
        return cmd;
    };
    auto reply = Command(build("EVALSHA", Sha1Hex(source)));
    // NOSCRIPT means nothing ran, so sending the source cannot apply the script twice. Other
    // errors go back to the caller as they are.
    if (reply && reply->IsError() && std::get<RedisReply::Error>(reply->value).message.rfind("NOSCRIPT", 0) == 0)
        reply = Command(build("EVAL", source));
    return reply;
}

}  // namespace sa::cluster
