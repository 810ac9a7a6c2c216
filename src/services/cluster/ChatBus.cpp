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

// Memberships: per channel a hash of user -> node; per node a sorted set of its "channel\nuser"
// entries (scored by when they were last written) and a set of the ones another node took as gone;
// and the set of nodes that have any. Names hold no control characters, so "\n" splits an entry.
const std::string kMembersPrefix = "sa:chat:members:";
const std::string kNodeMembersPrefix = "sa:chat:node-members:";
const std::string kGonePrefix = "sa:chat:gone:";
const std::string kMemberNodes = "sa:chat:member-nodes";
std::string MembersKey(const std::string& channel) { return kMembersPrefix + channel; }
std::string Entry(const chat::BridgeMember& m) { return m.channel + "\n" + m.user; }

// Long enough for many renewals of the nodes that keep them; what a node that died with nobody left
// to clean up after it leaves behind goes with it.
constexpr std::chrono::milliseconds kMembershipTtl{60000};
// Entries one script call handles: keeps each call short for Redis whatever the membership.
constexpr std::size_t kMemberBatch = 256;

// KEYS: members, node entries, gone, member nodes, node key; ARGV: topic, message, node, user, entry, ttl.
// Recorded only while the node is in the directory; 1 when recorded.
constexpr const char* kJoin = R"(
local recorded = 0
if redis.call('EXISTS', KEYS[5]) == 1 then
  local t = redis.call('TIME')
  redis.call('HSET', KEYS[1], ARGV[4], ARGV[3])
  redis.call('PEXPIRE', KEYS[1], ARGV[6])
  redis.call('ZADD', KEYS[2], t[1] * 1000 + math.floor(t[2] / 1000), ARGV[5])
  redis.call('PEXPIRE', KEYS[2], ARGV[6])
  redis.call('SREM', KEYS[3], ARGV[5])
  redis.call('SADD', KEYS[4], ARGV[3])
  redis.call('PEXPIRE', KEYS[4], ARGV[6])
  recorded = 1
end
redis.call('PUBLISH', ARGV[1], ARGV[2])
return recorded
)";

// KEYS: members, node entries, gone; ARGV: topic, message, node, user, entry. The notice goes out
// unless the node that took the membership as gone told the channel already.
constexpr const char* kLeave = R"(
redis.call('ZREM', KEYS[2], ARGV[5])
if redis.call('SREM', KEYS[3], ARGV[5]) == 1 then return 0 end
if redis.call('HGET', KEYS[1], ARGV[4]) == ARGV[3] then redis.call('HDEL', KEYS[1], ARGV[4]) end
redis.call('PUBLISH', ARGV[1], ARGV[2])
return 1
)";

// KEYS: node entries, gone, member nodes, node key; ARGV: node, ttl, stamp ('' for Redis's now),
// members prefix, then channel and user pairs. Nil when the node is not in the directory; else the
// stamp, then the entries that were taken as gone.
constexpr const char* kRenew = R"(
if redis.call('EXISTS', KEYS[4]) == 0 then return false end
local stamp = ARGV[3]
if stamp == '' then
  local t = redis.call('TIME')
  stamp = tostring(t[1] * 1000 + math.floor(t[2] / 1000))
end
local out = {stamp}
for i = 5, #ARGV - 1, 2 do
  local key, entry = ARGV[4] .. ARGV[i], ARGV[i] .. '\n' .. ARGV[i + 1]
  redis.call('HSET', key, ARGV[i + 1], ARGV[1])
  redis.call('PEXPIRE', key, ARGV[2])
  redis.call('ZADD', KEYS[1], stamp, entry)
  if redis.call('SREM', KEYS[2], entry) == 1 then table.insert(out, entry) end
end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
redis.call('SADD', KEYS[3], ARGV[1])
redis.call('PEXPIRE', KEYS[3], ARGV[2])
return out
)";

// KEYS: node entries; ARGV: node, stamp, members prefix, batch. Forgets entries written before the
// stamp: {how many were looked at, the ones that were still this node's}.
constexpr const char* kSweep = R"(
local old = redis.call('ZRANGEBYSCORE', KEYS[1], '-inf', '(' .. ARGV[2], 'LIMIT', 0, tonumber(ARGV[4]))
local out = {}
for _, entry in ipairs(old) do
  local nl = string.find(entry, '\n', 1, true)
  if nl then
    local key, user = ARGV[3] .. string.sub(entry, 1, nl - 1), string.sub(entry, nl + 1)
    if redis.call('HGET', key, user) == ARGV[1] then
      redis.call('HDEL', key, user)
      table.insert(out, entry)
    end
  end
  redis.call('ZREM', KEYS[1], entry)
end
return {#old, out}
)";

// KEYS: member nodes; ARGV: own node, node key prefix, node entries prefix, gone prefix, members
// prefix, batch, ttl. Takes up to a batch of the entries of nodes gone from the directory, each
// still held by its node: removed and marked gone in one step, so no other caller gets them too.
// Nothing while this node is not in the directory itself (a Redis that just restarted).
constexpr const char* kTakeDeparted = R"(
if redis.call('EXISTS', ARGV[2] .. ARGV[1]) == 0 then return {} end
local out = {}
local limit = tonumber(ARGV[6])
for _, node in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if #out >= limit then break end
  if node ~= ARGV[1] and redis.call('EXISTS', ARGV[2] .. node) == 0 then
    local entries, gone = ARGV[3] .. node, ARGV[4] .. node
    local popped = redis.call('ZPOPMIN', entries, limit - #out)
    for i = 1, #popped, 2 do
      local entry = popped[i]
      local nl = string.find(entry, '\n', 1, true)
      if nl then
        local key, user = ARGV[5] .. string.sub(entry, 1, nl - 1), string.sub(entry, nl + 1)
        if redis.call('HGET', key, user) == node then
          redis.call('HDEL', key, user)
          redis.call('SADD', gone, entry)
          redis.call('PEXPIRE', gone, ARGV[7])
          table.insert(out, entry)
        end
      end
    end
    if redis.call('EXISTS', entries) == 0 then redis.call('SREM', KEYS[1], node) end
  end
end
return out
)";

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

// "channel\nuser" entries of a reply, skipping anything else.
std::vector<chat::BridgeMember> Members(const RedisReply* reply, const std::size_t from = 0) {
    std::vector<chat::BridgeMember> out;
    const auto* items = reply ? reply->Array() : nullptr;
    if (!items) return out;
    for (std::size_t i = from; i < items->size(); ++i) {
        const std::string* text = (*items)[i].Text();
        const auto nl = text ? text->find('\n') : std::string::npos;
        if (nl != std::string::npos) out.push_back({text->substr(0, nl), text->substr(nl + 1)});
    }
    return out;
}

std::int64_t ToId(const std::string& text) {
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace

ChatBus::ChatBus(RedisEndpoint endpoint, std::string nodeId, const std::size_t historyLimit, std::function<void()> listening)
    : _redis(endpoint),
      _endpoint(std::move(endpoint)),
      _node(std::move(nodeId)),
      _historyLimit(historyLimit),
      _onListening(std::move(listening)) {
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

std::optional<bool> ChatBus::Join(const chat::BridgeMember& member, const std::string& notice) {
    const auto r = Script(kJoin,
                          {MembersKey(member.channel), kNodeMembersPrefix + _node, kGonePrefix + _node, kMemberNodes, NodeKey(_node)},
                          {kChannelTopic + member.channel, _node + "\n0\n" + notice, _node, member.user, Entry(member),
                           std::to_string(kMembershipTtl.count())});
    if (!r || !r->Integer()) return std::nullopt;
    return *r->Integer() == 1;
}

bool ChatBus::Leave(const chat::BridgeMember& member, const std::string& notice) {
    const auto r = Script(kLeave, {MembersKey(member.channel), kNodeMembersPrefix + _node, kGonePrefix + _node},
                          {kChannelTopic + member.channel, _node + "\n0\n" + notice, _node, member.user, Entry(member)});
    return r && r->Integer();
}

std::optional<chat::BridgeRenewal> ChatBus::RenewMembers(const std::vector<chat::BridgeMember>& members) {
    const std::vector<std::string> keys{kNodeMembersPrefix + _node, kGonePrefix + _node, kMemberNodes, NodeKey(_node)};
    chat::BridgeRenewal renewal;
    std::string stamp;
    // One call even for no members: it gives the stamp the sweep below goes by.
    for (std::size_t first = 0; first == 0 || first < members.size(); first += kMemberBatch) {
        std::vector<std::string> args{_node, std::to_string(kMembershipTtl.count()), stamp, kMembersPrefix};
        for (std::size_t i = first; i < std::min(members.size(), first + kMemberBatch); ++i) {
            args.push_back(members[i].channel);
            args.push_back(members[i].user);
        }
        const auto r = Script(kRenew, keys, args);
        if (r && r->IsNil()) return chat::BridgeRenewal{false, {}, {}};  // not in the directory: nothing written
        const auto* items = r ? r->Array() : nullptr;
        if (!items || items->empty() || !items->front().Text()) return std::nullopt;
        stamp = *items->front().Text();
        for (auto& m : Members(&*r, 1)) renewal.restored.push_back(std::move(m));
    }
    // Whatever is older than this renewal is a membership this node no longer has.
    for (;;) {
        const auto r = Script(kSweep, {keys[0]}, {_node, stamp, kMembersPrefix, std::to_string(kMemberBatch)});
        const auto* items = r ? r->Array() : nullptr;
        if (!items || items->size() != 2 || !(*items)[0].Integer()) return std::nullopt;
        for (auto& m : Members(&(*items)[1])) renewal.stale.push_back(std::move(m));
        if (*(*items)[0].Integer() < static_cast<std::int64_t>(kMemberBatch)) break;
    }
    return renewal;
}

std::optional<std::vector<chat::BridgeMember>> ChatBus::TakeDeparted() {
    const auto r = Script(kTakeDeparted, {kMemberNodes},
                          {_node, kNodeKeyPrefix, kNodeMembersPrefix, kGonePrefix, kMembersPrefix, std::to_string(kMemberBatch),
                           std::to_string(kMembershipTtl.count())});
    if (!r || !r->Array()) return std::nullopt;
    return Members(&*r);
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
        if (kind == "subscribe" && topic == kNodeTopic + _node) {
            _listening = true;
            if (_onListening) _onListening();
        }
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
