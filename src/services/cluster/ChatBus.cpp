#include "ChatBus.h"

#include <hiredis/hiredis.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "services/cluster/NodeRegistry.h"

namespace sa::cluster {

namespace {

const std::string kChannelTopic = "sa:chat:c:";
const std::string kNodeTopic = "sa:chat:n:";

std::string SeqKey(const std::string& channel) { return "sa:chat:seq:" + channel; }
std::string HistoryKey(const std::string& channel) { return "sa:chat:h:" + channel; }
std::string PresenceKey(const std::string& user) { return "sa:chat:u:" + user; }

// KEYS: seq, history; ARGV: topic, node, payload, limit. Stored as "id\npayload", sent as
// "node\nid\npayload".
constexpr const char* kPublish = R"(
local id = redis.call('INCR', KEYS[1])
redis.call('RPUSH', KEYS[2], id .. '\n' .. ARGV[3])
redis.call('LTRIM', KEYS[2], -tonumber(ARGV[4]), -1)
redis.call('PUBLISH', ARGV[1], ARGV[2] .. '\n' .. id .. '\n' .. ARGV[3])
return id
)";

// KEYS: presence; ARGV: node topic prefix, origin, user, payload, node key prefix. 1 when a node took it.
// A presence whose node left the directory (killed, hung, cut off) is no presence: that node's users
// go with it within the node's short time to live, not their own longer one, and nothing is sent to
// a node that may still hold its subscription open without reading it. The node's key comes from the
// stored node id, so it cannot be named in KEYS: this script needs both keys on one Redis.
constexpr const char* kToUser = R"(
local node = redis.call('GET', KEYS[1])
if not node or redis.call('EXISTS', ARGV[5] .. node) == 0 then return 0 end
return redis.call('PUBLISH', ARGV[1] .. node, ARGV[2] .. '\n' .. ARGV[3] .. '\n' .. ARGV[4])
)";

// ARGV: ttl ms, node; KEYS: presence keys.
constexpr const char* kPresent = R"(
for _, key in ipairs(KEYS) do redis.call('SET', key, ARGV[2], 'PX', ARGV[1]) end
return #KEYS
)";

// Presence keys renewed per round trip: keeps one script call short for Redis.
constexpr std::size_t kPresenceBatch = 256;

// "a\nb\nrest" -> a, b, rest (rest may hold newlines).
bool SplitTwo(const std::string& text, std::string& a, std::string& b, std::string& rest) {
    const auto first = text.find('\n');
    if (first == std::string::npos) return false;
    const auto second = text.find('\n', first + 1);
    if (second == std::string::npos) return false;
    a = text.substr(0, first);
    b = text.substr(first + 1, second - first - 1);
    rest = text.substr(second + 1);
    return true;
}

std::int64_t ToId(const std::string& text) {
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace

ChatBus::ChatBus(RedisEndpoint endpoint, std::string nodeId, const std::size_t historyLimit)
    : _redis(endpoint), _endpoint(std::move(endpoint)), _node(std::move(nodeId)), _historyLimit(historyLimit) {
    if (::pipe2(_wake, O_NONBLOCK | O_CLOEXEC) != 0) _wake[0] = _wake[1] = -1;
    _listener = std::thread([this] { ListenLoop(); });
}

ChatBus::~ChatBus() {
    _stop = true;
    Wake();
    _listener.join();
    for (const int fd : _wake) {
        if (fd >= 0) ::close(fd);
    }
}

// A connection that was up but fails at once was lost meanwhile (a Redis restart, say): the call
// reconnects and goes again, once, so the first message after a restart is not lost.
std::optional<RedisReply> ChatBus::Command(const std::vector<std::string>& args) {
    const bool wasUp = _redis.Connected();
    auto r = _redis.Command(args);
    if (!r && wasUp) r = _redis.Command(args);
    return r;
}

std::optional<RedisReply> ChatBus::Script(const std::string& source, const std::vector<std::string>& keys,
                                          const std::vector<std::string>& args) {
    const bool wasUp = _redis.Connected();
    auto r = _redis.Script(source, keys, args);
    if (!r && wasUp) r = _redis.Script(source, keys, args);
    return r;
}

void ChatBus::Wake() {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(_wake[1], &byte, 1);  // a full pipe is awake already
}

std::optional<std::int64_t> ChatBus::Publish(const std::string& channel, const std::string& payload) {
    const auto r = Script(kPublish, {SeqKey(channel), HistoryKey(channel)},
                                 {kChannelTopic + channel, _node, payload, std::to_string(_historyLimit)});
    if (!r || !r->Integer()) return std::nullopt;
    return *r->Integer();
}

bool ChatBus::Broadcast(const std::string& channel, const std::string& payload) {
    // Id 0 tells listeners it is not part of the history.
    const auto r = Command({"PUBLISH", kChannelTopic + channel, _node + "\n0\n" + payload});
    return r && r->Integer();
}

std::optional<std::vector<StoredMessage>> ChatBus::History(const std::string& channel, const int count) {
    if (count == 0) return std::vector<StoredMessage>{};
    const auto r = Command({"LRANGE", HistoryKey(channel), count < 0 ? "0" : std::to_string(-count), "-1"});
    if (!r || !r->Array()) return std::nullopt;
    std::vector<StoredMessage> out;
    for (const auto& item : *r->Array()) {
        const std::string* text = item.Text();
        if (!text) continue;
        const auto nl = text->find('\n');
        if (nl == std::string::npos) continue;
        out.push_back({ToId(text->substr(0, nl)), text->substr(nl + 1)});
    }
    return out;
}

void ChatBus::Listen(const std::string& channel) {
    {
        std::lock_guard lock(_mutex);
        if (!_channels.insert(channel).second) return;
        _changes.emplace_back(true, channel);
    }
    Wake();  // the listener sends it now, not at its next look
}

void ChatBus::Unlisten(const std::string& channel) {
    {
        std::lock_guard lock(_mutex);
        if (!_channels.erase(channel)) return;
        _changes.emplace_back(false, channel);
    }
    Wake();
}

bool ChatBus::SetPresent(const std::string& userId, const std::chrono::milliseconds ttl) {
    const auto r = Command({"SET", PresenceKey(userId), _node, "PX", std::to_string(ttl.count())});
    return r && !r->IsError();
}

bool ChatBus::SetPresent(const std::vector<std::string>& users, const std::chrono::milliseconds ttl) {
    if (users.empty()) {  // nobody to renew: still tells whether Redis answers
        const auto r = Command({"PING"});
        return r && !r->IsError();
    }
    for (std::size_t first = 0; first < users.size(); first += kPresenceBatch) {
        std::vector<std::string> keys;
        for (std::size_t i = first; i < std::min(users.size(), first + kPresenceBatch); ++i) keys.push_back(PresenceKey(users[i]));
        const auto r = Script(kPresent, keys, {std::to_string(ttl.count()), _node});
        if (!r || r->IsError()) return false;
    }
    return true;
}

bool ChatBus::SetAbsent(const std::string& userId) {
    // Only our own presence: the user may have moved to another node meanwhile.
    const auto r = Script("if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0",
                                 {PresenceKey(userId)}, {_node});
    return r && !r->IsError();
}

std::optional<bool> ChatBus::SendToUser(const std::string& userId, const std::string& payload) {
    const auto r = Script(kToUser, {PresenceKey(userId)}, {kNodeTopic, _node, userId, payload, kNodeKeyPrefix});
    if (!r || !r->Integer()) return std::nullopt;
    return *r->Integer() > 0;
}

bool ChatBus::IsListening(const std::string& channel) {
    std::lock_guard lock(_mutex);
    return _confirmed.contains(channel);
}

std::vector<BusMessage> ChatBus::Poll() {
    std::lock_guard lock(_mutex);
    std::vector<BusMessage> out;
    out.swap(_arrived);
    return out;
}

void ChatBus::ListenLoop() {
    redisContext* c = nullptr;
    auto drop = [&] {
        if (c) redisFree(c);
        c = nullptr;
        _listening = false;
        std::lock_guard lock(_mutex);
        _confirmed.clear();
    };
    auto append = [&](const char* verb, const std::string& topic) {
        const char* argv[] = {verb, topic.c_str()};
        const size_t lengths[] = {std::char_traits<char>::length(verb), topic.size()};
        redisAppendCommandArgv(c, 2, argv, lengths);
    };
    auto handle = [&](const redisReply* r) {
        if (r->type != REDIS_REPLY_ARRAY || r->elements < 3 || r->element[0]->type != REDIS_REPLY_STRING) return;
        const std::string kind(r->element[0]->str, r->element[0]->len);
        const std::string topic(r->element[1]->str, r->element[1]->len);
        if (kind == "subscribe" && topic == kNodeTopic + _node) _listening = true;
        if ((kind == "subscribe" || kind == "unsubscribe") && topic.rfind(kChannelTopic, 0) == 0) {
            std::lock_guard lock(_mutex);
            if (kind == "subscribe") _confirmed.insert(topic.substr(kChannelTopic.size()));
            else _confirmed.erase(topic.substr(kChannelTopic.size()));
        }
        if (kind != "message" || r->element[2]->type != REDIS_REPLY_STRING) return;
        const std::string data(r->element[2]->str, r->element[2]->len);
        std::string origin, second, payload;
        if (!SplitTwo(data, origin, second, payload)) return;
        BusMessage m;
        if (topic.rfind(kChannelTopic, 0) == 0) {
            if (origin == _node) return;  // ours: the local service delivered it already
            m.kind = BusMessage::Kind::Channel;
            m.target = topic.substr(kChannelTopic.size());
            m.id = ToId(second);
        } else {
            m.kind = BusMessage::Kind::User;
            m.target = second;
        }
        m.payload = std::move(payload);
        std::lock_guard lock(_mutex);
        _arrived.push_back(std::move(m));
    };

    while (!_stop) {
        if (!c) {
            const timeval tv{0, static_cast<suseconds_t>(std::min<long>(_endpoint.timeout.count(), 999) * 1000)};
            c = redisConnectWithTimeout(_endpoint.host.c_str(), _endpoint.port, tv);
            if (!c || c->err) {
                drop();
                for (int i = 0; i < 4 && !_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            // A fresh connection listens to everything again.
            std::lock_guard lock(_mutex);
            _changes.clear();
            append("SUBSCRIBE", kNodeTopic + _node);
            for (const auto& ch : _channels) append("SUBSCRIBE", kChannelTopic + ch);
        }
        {
            std::lock_guard lock(_mutex);
            for (const auto& [listen, ch] : _changes) append(listen ? "SUBSCRIBE" : "UNSUBSCRIBE", kChannelTopic + ch);
            _changes.clear();
        }
        int done = 0;
        while (!done) {
            if (redisBufferWrite(c, &done) != REDIS_OK) break;
        }
        if (c->err) {
            drop();
            continue;
        }
        pollfd p[2] = {{c->fd, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (::poll(p, _wake[0] >= 0 ? 2 : 1, 50) <= 0) continue;
        if (p[1].revents & POLLIN) {
            char drain[64];
            while (::read(_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (!(p[0].revents & (POLLIN | POLLERR | POLLHUP))) continue;
        if (redisBufferRead(c) != REDIS_OK) {
            drop();
            continue;
        }
        void* reply = nullptr;
        while (redisGetReplyFromReader(c, &reply) == REDIS_OK && reply) {
            handle(static_cast<redisReply*>(reply));
            freeReplyObject(reply);
            reply = nullptr;
        }
    }
    drop();
}

}  // namespace sa::cluster
