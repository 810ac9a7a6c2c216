#include "services/host/ServicesHost.h"

#include <algorithm>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "services/budget/FreedMemory.h"

namespace sa {

namespace {

constexpr std::uint16_t kRoomsPort = 5055;
constexpr std::uint16_t kChatPort = 5056;

// A size or count setting: a positive value replaces the default, anything else keeps it.
void Read(const DeploymentSettings& settings, const std::string_view key, std::size_t& value) {
    const std::int64_t read = settings.GetInt(key, static_cast<std::int64_t>(value));
    if (read > 0) value = static_cast<std::size_t>(read);
}

void Read(const DeploymentSettings& settings, const std::string_view key, double& value) {
    const double read = settings.GetReal(key, value);
    if (read > 0) value = read;
}

// Every budget the rooms service holds peers and addresses to, from "rooms.*".
void ReadRoomsBudgets(const DeploymentSettings& settings, rooms::RoomsServerOptions& o) {
    Read(settings, "rooms.max_connections_per_address", o.maxConnectionsPerAddress);
    Read(settings, "rooms.max_queued_bytes_per_peer", o.maxQueuedBytesPerPeer);
    Read(settings, "rooms.bytes_in_per_second", o.bytesInPerSecond);
    Read(settings, "rooms.joins_per_second", o.joinsPerSecond);
    Read(settings, "rooms.replay_bytes_per_second", o.replayBytesPerSecond);
    Read(settings, "rooms.address_bytes_in_per_second", o.addressBytesInPerSecond);
    Read(settings, "rooms.address_connects_per_second", o.addressConnectsPerSecond);
    Read(settings, "rooms.address_joins_per_second", o.addressJoinsPerSecond);
    Read(settings, "rooms.address_rooms_per_minute", o.addressRoomsPerMinute);
    Read(settings, "rooms.address_replay_bytes_per_second", o.addressReplayBytesPerSecond);
    Read(settings, "rooms.max_cached_objects_per_room", o.room.maxObjectsPerRoom);
    Read(settings, "rooms.max_cached_bytes_per_room", o.room.maxObjectBytesPerRoom);
    Read(settings, "rooms.max_cached_objects_per_player", o.room.maxObjectsPerPlayer);
    Read(settings, "rooms.max_cached_bytes_per_player", o.room.maxObjectBytesPerPlayer);
    Read(settings, "rooms.max_cached_bytes_per_address", o.maxCachedBytesPerAddress);
    const std::int64_t hello = settings.GetInt("rooms.hello_timeout_ms", o.helloTimeoutMs);
    if (hello > 0) o.helloTimeoutMs = hello;
}

}  // namespace

ServicesHostOptions ServicesHostOptionsFrom(const DeploymentSettings& settings) {
    ServicesHostOptions options;
    options.rooms.appId = settings.GetString("rooms.app_id");
    options.rooms.port = kRoomsPort;
    options.rooms.acceptedVersions = settings.GetStringList("rooms.accepted_versions");
    const std::int64_t maxPeers = settings.GetInt("rooms.max_peers", static_cast<std::int64_t>(options.rooms.maxPeers));
    if (maxPeers > 0) options.rooms.maxPeers = static_cast<std::size_t>(maxPeers);
    ReadRoomsBudgets(settings, options.rooms);
    options.chat.port = kChatPort;
    options.chat.service = chat::ChatServiceOptionsFrom(settings);
    // Open local mode stays on this machine unless the file says where to listen.
    const std::string bind = settings.GetString("server.bind_address", OpenLocalMode(options) ? "127.0.0.1" : "0.0.0.0");
    options.rooms.bindAddress = bind;
    options.chat.bindAddress = bind;
    return options;
}

bool OpenLocalMode(const ServicesHostOptions& options) { return options.rooms.appId.empty() && options.chat.service.appId.empty(); }

ServicesHost::~ServicesHost() { Stop(); }

bool ServicesHost::Start(const ServicesHostOptions& options) {
    if (Running()) return false;
    if (!_rooms.Start(options.rooms)) return false;
    // Chat users are this rooms service's: a user id is let in only with the ticket its rooms
    // connection was given.
    chat::ChatServerOptions chat = options.chat;
    chat.service.identity = [this](const std::string& userId, const std::string& ticket) {
        return _rooms.ChatTicketValid(userId, ticket);
    };
    if (!_chat.Start(chat)) {
        _rooms.Stop();
        return false;
    }
    log::Info("[Services] rooms on port {}, chat on port {}", _rooms.Port(), _chat.Port());
    _stopping = false;
    _memory = std::thread([this] { ReturnMemoryLoop(); });
    return true;
}

void ServicesHost::ReturnMemoryLoop() {
    std::uint64_t peak = 0;  // most peers seen since memory was last returned
    std::unique_lock lock(_mutex);
    while (!_wake.wait_for(lock, std::chrono::seconds(2), [this] { return _stopping; })) {
        const ServicesMetrics m = Metrics();
        const std::uint64_t peers = m.rooms.connectedPeers + m.chat.peers;
        const bool quieter = peers < peak;
        peak = quieter ? peers : std::max(peak, peers);
        if (quieter) budget::ReturnFreedMemory();
    }
}

bool ServicesHost::StartEmbedded(const std::string& appId) {
    ServicesHostOptions options;
    options.rooms.bindAddress = "127.0.0.1";
    options.rooms.port = 0;
    options.rooms.appId = appId;
    options.chat.bindAddress = "127.0.0.1";
    options.chat.port = 0;
    options.chat.service.appId = appId;
    options.chat.service.limits.maxUsers = 64;  // one player and its own tools, never a crowd
    return Start(options);
}

void ServicesHost::Stop() {
    if (_memory.joinable()) {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _memory.join();
    }
    _chat.Stop();
    _rooms.Stop();
}

bool ServicesHost::Running() const { return _rooms.Running() || _chat.Running(); }

ServicesMetrics ServicesHost::Metrics() const { return ServicesMetrics{_rooms.Metrics(), _chat.Metrics()}; }

}  // namespace sa
