/*
 * Holds the list of known settings in one constant table and answers questions about it: whether a
 * path is a key, whether it is a table on the way to one, and how to describe what a key accepts.
 * SettingsChecker relies on these answers, so a key added to the table is accepted, range-checked
 * and suggested without further code. Limits count only for the integer, real and delay kinds; the
 * zeros in the other rows are no range. The default column is not what the getters of
 * DeploymentSettings return for a missing key: they use the caller's fallback.
 */
#include "core/SettingsSchema.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

namespace sa {

namespace {

using K = SettingKind;
using R = SettingsReader;

// One entry per key: key, kind, read by, default (as written in the file), min, max, choices, meaning.
// The examples in config/ list the same keys; SettingsExamplesTest fails when they drift apart.
constexpr SettingKey kKeys[] = {
    // The rooms service.
    {"rooms.address", K::String, R::Game, "", 0, 0, "", "a shared snake-arena-server, HOST:PORT; empty: the services run in the game's own process"},
    {"rooms.app_id", K::String, R::Both, "\"\"", 0, 0, "", "this app's identity on the rooms service; empty on a server: open local mode (any app id, loopback only)"},
    {"rooms.send_rate", K::Int, R::Game, "20", 1, 100, "", "state sends per second"},
    {"rooms.accepted_versions", K::StringList, R::Server, "[]", 0, 0, "", "game versions let in, e.g. [\"1.2\"]; empty: every version (rooms never mix versions)"},
    {"rooms.max_peers", K::Int, R::Server, "4000", 1, 4095, "", "connected game clients at once"},
    {"rooms.max_connections_per_address", K::Int, R::Server, "256", 1, 4095, "", "connections one IP address may hold at once"},
    {"rooms.hello_timeout_ms", K::Int, R::Server, "3000", 100, 60000, "", "milliseconds a new connection has to say hello"},
    {"rooms.max_queued_bytes_per_peer", K::Int, R::Server, "4194304", 65536, 1073741824, "", "bytes waiting for one peer before it is dropped as too slow"},
    {"rooms.bytes_in_per_second", K::Real, R::Server, "524288", 1024, 1e9, "", "bytes a peer may send per second"},
    {"rooms.joins_per_second", K::Real, R::Server, "2", 0.01, 1000, "", "room joins a peer may make per second"},
    {"rooms.replay_bytes_per_second", K::Real, R::Server, "1048576", 1024, 1e9, "", "cached-object bytes a peer's joins may replay per second"},
    {"rooms.address_connects_per_second", K::Real, R::Server, "20", 0.1, 100000, "", "connects one IP address may make per second"},
    {"rooms.address_bytes_in_per_second", K::Real, R::Server, "2097152", 1024, 1e10, "", "bytes one IP address may send per second, all its peers together"},
    {"rooms.address_joins_per_second", K::Real, R::Server, "50", 0.1, 100000, "", "room joins one IP address may make per second"},
    {"rooms.address_rooms_per_minute", K::Real, R::Server, "120", 0.1, 1000000, "", "rooms one IP address may create per minute"},
    {"rooms.address_replay_bytes_per_second", K::Real, R::Server, "8388608", 1024, 1e10, "", "cached-object bytes the joins of one IP address may replay per second"},
    {"rooms.max_cached_objects_per_room", K::Int, R::Server, "4096", 1, 1000000, "", "objects a room caches for late joiners"},
    {"rooms.max_cached_bytes_per_room", K::Int, R::Server, "1048576", 1024, 1073741824, "", "bytes of objects a room caches for late joiners"},
    {"rooms.max_cached_objects_per_player", K::Int, R::Server, "3072", 1, 1000000, "", "objects one player may have cached in a room"},
    {"rooms.max_cached_bytes_per_player", K::Int, R::Server, "524288", 1024, 1073741824, "", "bytes of objects one player may have cached in a room"},
    {"rooms.max_cached_bytes_per_address", K::Int, R::Server, "8388608", 1024, 1073741824, "", "bytes of objects one IP address may have cached in every room together"},
    // The chat service.
    {"chat.host", K::String, R::Game, "", 0, 0, "", "the chat service's host; empty: the rooms service's host"},
    {"chat.port", K::Int, R::Game, "5056", 1, 65535, "", "the chat service's UDP port"},
    {"chat.app_id", K::String, R::Both, "", 0, 0, "", "this app's identity on the chat service; empty: rooms.app_id"},
    {"chat.history_per_channel", K::Int, R::Server, "100", 0, 10000, "", "messages kept per channel"},
    {"chat.max_users", K::Int, R::Server, "4096", 1, 100000, "", "connected chat peers at once"},
    {"chat.max_channels", K::Int, R::Server, "2000", 1, 100000, "", "channels kept at once (with members or history)"},
    {"chat.max_channels_per_user", K::Int, R::Server, "16", 1, 1000, "", "channels one peer may be subscribed to"},
    {"chat.operations_per_second", K::Real, R::Server, "10.0", 0.1, 1000, "", "operations a peer may send per second, after authentication"},
    {"chat.operations_burst", K::Real, R::Server, "20.0", 1, 10000, "", "operations a peer may send at once before the rate applies"},
    {"chat.max_rate_violations", K::Int, R::Server, "20", 1, 100000, "", "refused operations in a row before the peer is dropped"},
    {"chat.auth_timeout_ms", K::Int, R::Server, "5000", 100, 600000, "", "milliseconds a peer has to authenticate"},
    {"chat.idle_channel_seconds", K::Int, R::Server, "300", 1, 86400, "", "seconds after which an empty channel and its history are forgotten"},
    {"chat.history_bytes_per_second", K::Real, R::Server, "32768", 1024, 1e9, "", "bytes of channel history a peer's subscribes may replay per second"},
    {"chat.history_bytes_burst", K::Real, R::Server, "131072", 1024, 1e10, "", "bytes of channel history a peer's subscribes may replay at once"},
    {"chat.max_queued_bytes_per_peer", K::Int, R::Server, "262144", 16384, 1073741824, "", "bytes waiting for one chat peer before it is dropped as too slow"},
    // Where the server listens.
    {"server.workers", K::Int, R::Server, "0", 0, 64, "", "room shards (threads with their own rooms port) in the process; 0: one per core, at most 16"},
    {"rooms.send_interval_us", K::Int, R::Server, "1000", 0, 20000, "", "a shard reads its socket and sends once per this many microseconds, so what it relays to one client meanwhile shares datagrams; 0: it wakes for every datagram and sends at every pass"},
    {"rooms.shard_base_port", K::Int, R::Server, "0", 0, 65535, "", "UDP port of the second room shard, the others follow; 0: ephemeral ports"},
    {"server.bind_address", K::String, R::Server, "\"0.0.0.0\"", 0, 0, "", "address the rooms and chat services listen on; open local mode: 127.0.0.1"},
    // Cluster mode: nodes that share rooms through one Redis.
    {"cluster.redis", K::String, R::Server, "\"\"", 0, 0, "", "the Redis the nodes of a cluster share, HOST:PORT; empty: a single node, no Redis"},
    {"cluster.node_id", K::String, R::Server, "", 0, 0, "", "this node's name in the cluster; empty: generated at start"},
    {"cluster.public_address", K::String, R::Server, "", 0, 0, "", "host clients use to reach this node; empty: server.bind_address"},
    {"metrics.bind_address", K::String, R::Server, "\"127.0.0.1\"", 0, 0, "", "address of the /metrics and /healthz HTTP endpoint"},
    // Adverts and sharing.
    {"ads.orvane.game_id", K::String, R::Game, "\"\"", 0, 0, "", "the first ad network's 7-digit game id; empty leaves adverts off"},
    {"facebook.share.content_url", K::String, R::Game, "\"\"", 0, 0, "", "the page a Facebook share links to"},
    {"facebook.share.picture_url", K::String, R::Game, "\"\"", 0, 0, "", "the picture a Facebook share shows"},
    // The local stand-ins for the outside services.
    {"sandbox.orvane.banner_delay_s", K::Delay, R::Game, "1.0", 0, 3600, "", "seconds until the banner is ready; \"never\" keeps it unfilled"},
    {"sandbox.orvane.video_delay_s", K::Delay, R::Game, "1.0", 0, 3600, "", "seconds until the video advert is ready; \"never\" keeps it unfilled"},
    {"sandbox.orvane.rewardedVideo_delay_s", K::Delay, R::Game, "1.0", 0, 3600, "", "seconds until the rewarded video is ready; \"never\" keeps it unfilled"},
    {"sandbox.orvane.advert_seconds", K::Real, R::Game, "5.0", 0, 3600, "", "length of the first network's test advert; SKIP and CLOSE end it early"},
    {"sandbox.orvane.show_fails", K::Bool, R::Game, "false", 0, 0, "", "true: every show of the first network ends in \"failed\""},
    {"sandbox.quillmark.interstitial_delay_s", K::Delay, R::Game, "1.0", 0, 3600, "", "seconds until the second network's interstitial is cached; \"never\" keeps it uncached"},
    {"sandbox.quillmark.rewarded_delay_s", K::Delay, R::Game, "1.0", 0, 3600, "", "seconds until the second network's rewarded video is cached; \"never\" keeps it uncached"},
    {"sandbox.quillmark.advert_seconds", K::Real, R::Game, "5.0", 0, 3600, "", "length of the second network's test advert"},
    {"sandbox.quillmark.reward", K::Int, R::Game, "1", 0, 1000000, "", "the amount a rewarded video of the second network grants"},
    {"sandbox.facebook.id", K::String, R::Game, "\"10000000000001\"", 0, 0, "", "the signed-in user's Facebook id"},
    {"sandbox.facebook.first_name", K::String, R::Game, "\"Sam\"", 0, 0, "", "the signed-in user's first name"},
    {"sandbox.facebook.friends", K::StringList, R::Game, "[]", 0, 0, "", "the friends list, e.g. [\"Sam\", \"Robin\"]"},
    {"sandbox.facebook.login", K::String, R::Game, "\"ask\"", 0, 0, "ask|accept|cancel|fail", "the log-in dialog: ask (CONTINUE / CANCEL), accept, cancel or fail"},
    {"sandbox.facebook.fail_text", K::String, R::Game, "\"The sign-in service is unavailable\"", 0, 0, "", "the error a failing log-in reports"},
    {"sandbox.facebook.init_fails", K::Bool, R::Game, "false", 0, 0, "", "true: the Facebook client never initialises"},
    {"sandbox.facebook.picture_url", K::String, R::Game, "\"\"", 0, 0, "", "the profile picture the graph names: http:// or file:///ABSOLUTE/PATH.png"},
    {"sandbox.facebook.picture_file", K::String, R::Game, "\"\"", 0, 0, "", "what \"/me/picture\" answers with (absolute path); empty: a plain picture"},
    {"sandbox.apple.supported", K::Bool, R::Game, "false", 0, 0, "", "desktop Linux has no Sign in with Apple; true shows the flow"},
    {"sandbox.apple.user", K::String, R::Game, "\"000123.sandbox.0001\"", 0, 0, "", "the Apple user identifier a sign-in returns"},
    {"sandbox.apple.email", K::String, R::Game, "\"player@privaterelay.example\"", 0, 0, "", "the e-mail a sign-in returns"},
    {"sandbox.apple.given_name", K::String, R::Game, "\"Alex\"", 0, 0, "", "the given name a sign-in returns"},
    {"sandbox.apple.family_name", K::String, R::Game, "\"Sandbox\"", 0, 0, "", "the family name a sign-in returns"},
};

// Copies the text and puts a whole string in place of each matching character. The result goes
// into a new string because a replacement may be longer than what it replaces: with ", " between
// quote marks for a bar, one character becomes four. A text without the character comes back
// unchanged, and an empty one stays empty.
std::string Replace(const std::string_view text, const char from, const std::string_view to) {
    std::string out;
    for (const char c : text) {
        if (c == from) out += to;
        else out += c;
    }
    return out;
}

// Writes a limit for a message. Limits arrive as double even for integer keys, so those go through
// long long and come out as plain digits, such as 1073741824, with no fraction or exponent. The
// cast loses nothing because the integer rows have whole limits well inside its range. Other kinds
// keep their fraction: 0.01 stays 0.01.
std::string Number(const double value, const SettingKind kind) {
    return kind == SettingKind::Int ? fmt::format("{}", static_cast<long long>(value)) : fmt::format("{}", value);
}

}  // namespace

// The span looks straight into the constant table, which lives as long as the program, so callers
// may keep pointers to its entries. The order is that of the table, and it decides which key
// Suggestion picks when two are equally close.
std::span<const SettingKey> SettingsSchema::Keys() { return kKeys; }

// Matches the full dotted path exactly, including case. A table name such as "rooms" is not a key
// and gives null, which is why CheckTable asks IsTable next. The returned pointer refers to the
// table itself: it stays valid and must not be deleted.
const SettingKey* SettingsSchema::Find(const std::string_view key) {
    // A plain search from the front is enough for a table this small. If a key were listed twice,
    // the first entry would win and the second would never be used.
    const auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [key](const SettingKey& k) { return k.key == key; });
    return it == std::end(kKeys) ? nullptr : &*it;
}

// A path is a table when some key continues it with a dot; tables have no entries of their own.
// "sandbox" and "sandbox.apple" both qualify because of sandbox.apple.user. A new key therefore
// makes its enclosing tables known as well.
bool SettingsSchema::IsTable(const std::string_view path) {
    return std::any_of(std::begin(kKeys), std::end(kKeys), [path](const SettingKey& k) {
        // The length test comes first so that the index at the end is within the key. The dot test
        // then keeps a shared beginning from counting: "rooms" is followed by '.' in rooms.address
        // and passes, whereas "rooms.address" is followed by '_' in rooms.address_joins_per_second
        // and does not.
        return k.key.size() > path.size() && k.key.starts_with(path) && k.key[path.size()] == '.';
    });
}

// Gives the phrase that CheckValue puts after "wants", so each result has to read on from that
// word. It is built from the schema entry alone and has no access to the value in the file, which
// keeps secrets out of the message.
std::string SettingsSchema::Expectation(const SettingKey& key) {
    switch (key.kind) {
        case SettingKind::String:
            // Without a list of choices ChoiceFits accepts any text, even an empty one, so there
            // is nothing more to tell the user.
            if (key.choices.empty()) return "a string";
            // The format supplies the outermost quotes and Replace the ones between:
            // ask|accept|cancel|fail turns into one of "ask", "accept", "cancel", "fail".
            return fmt::format("one of \"{}\"", Replace(key.choices, '|', "\", \""));
        // Both ends are named because both are accepted by InRange. For rooms.send_rate this reads
        // "an integer from 1 to 100".
        case SettingKind::Int: return fmt::format("an integer from {} to {}", Number(key.min, key.kind), Number(key.max, key.kind));
        // Says "number", not "float", because NumberFits also takes a whole number for a real key:
        // 2 is as good as 2.0 for rooms.joins_per_second.
        case SettingKind::Real: return fmt::format("a number from {} to {}", Number(key.min, key.kind), Number(key.max, key.kind));
        case SettingKind::Bool: return "true or false";
        case SettingKind::StringList: return "a list of strings like [\"a\", \"b\"]";
        case SettingKind::Delay:
            // Names both forms, since Fits takes either a number within the limits or the word
            // never, which has to be in quotes to be a TOML string.
            return fmt::format("seconds from {} to {}, or \"never\"", Number(key.min, key.kind), Number(key.max, key.kind));
    }
    // Reached only by a kind that has no case above. A new kind needs its own case here and in
    // Fits, which otherwise refuses each value of that kind.
    return "a value";
}

}  // namespace sa
