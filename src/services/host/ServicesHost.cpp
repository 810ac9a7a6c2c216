#include "services/host/ServicesHost.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "services/budget/FreedMemory.h"

namespace sa {

namespace {

constexpr std::uint16_t kRoomsPort = 5055;
constexpr std::uint16_t kChatPort = 5056;
// A chat ticket another node accepts lasts at most this long (its rooms connection ending withdraws it
// sooner).
constexpr std::chrono::hours kChatTicketTtl{1};
constexpr std::chrono::milliseconds kChatRedisTimeout{500};
constexpr std::size_t kChatHistory = 100;  // messages each channel keeps in Redis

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
    o.sendIntervalUs = settings.GetInt("rooms.send_interval_us", o.sendIntervalUs);
    const std::int64_t hello = settings.GetInt("rooms.hello_timeout_ms", o.helloTimeoutMs);
    if (hello > 0) o.helloTimeoutMs = hello;
}

}  // namespace

int DefaultWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, kMaxDefaultWorkers);
}

ServicesHostOptions ServicesHostOptionsFrom(const DeploymentSettings& settings) {
    ServicesHostOptions options;
    options.rooms.appId = settings.GetString("rooms.app_id");
    options.rooms.port = kRoomsPort;
    options.rooms.acceptedVersions = settings.GetStringList("rooms.accepted_versions");
    const std::int64_t maxPeers = settings.GetInt("rooms.max_peers", static_cast<std::int64_t>(options.rooms.maxPeers));
    if (maxPeers > 0) options.rooms.maxPeers = static_cast<std::size_t>(maxPeers);
    ReadRoomsBudgets(settings, options.rooms);
    const std::int64_t workers = settings.GetInt("server.workers", 0);
    options.workers = workers > 0 ? static_cast<int>(workers) : DefaultWorkers();
    options.shardBasePort = static_cast<std::uint16_t>(std::clamp<std::int64_t>(settings.GetInt("rooms.shard_base_port", 0), 0, 65535));
    options.chat.port = kChatPort;
    options.chat.service = chat::ChatServiceOptionsFrom(settings);
    // Open local mode stays on this machine unless the file says where to listen.
    const std::string bind = settings.GetString("server.bind_address", OpenLocalMode(options) ? "127.0.0.1" : "0.0.0.0");
    options.rooms.bindAddress = bind;
    options.chat.bindAddress = bind;
    options.cluster.redis = settings.GetString("cluster.redis");
    options.cluster.nodeId = settings.GetString("cluster.node_id");
    options.cluster.publicAddress = settings.GetString("cluster.public_address");
    return options;
}

bool OpenLocalMode(const ServicesHostOptions& options) { return options.rooms.appId.empty() && options.chat.service.appId.empty(); }

ServicesHost::~ServicesHost() { Stop(); }

bool ServicesHost::Start(const ServicesHostOptions& given) {
    if (Running()) return false;
    ServicesHostOptions options = given;
    if (options.cluster.Enabled()) {
        _cluster = std::make_unique<ClusterNode>();
        std::string error;
        if (!_cluster->Configure(options.cluster, options.rooms.bindAddress, &error)) {
            log::Error("[Services] {}", error);
            _cluster.reset();
            return false;
        }
        if (!StartChatCluster()) return false;
        options.rooms.ticketShare = _sharedTickets.get();
        options.chat.service.bridge = _chatBus.get();
    }
    if (!StartShards(options)) return false;
    // Chat users are this rooms service's (or, in a cluster, any node's): a user id is let in only
    // with the ticket its rooms connection was given.
    chat::ChatServerOptions chat = options.chat;
    chat.service.identity = [this](const std::string& userId, const std::string& ticket) {
        return ChatTicketValid(userId, ticket);
    };
    if (!_chat.Start(chat)) {
        Stop();
        return false;
    }
    if (_shards.size() == 1) log::Info("[Services] rooms on port {}, chat on port {}", RoomsPort(), _chat.Port());
    else log::Info("[Services] rooms on port {} ({} shards), chat on port {}", RoomsPort(), _shards.size(), _chat.Port());
    _stopping = false;
    _memory = std::thread([this] { ReturnMemoryLoop(); });
    if (_cluster) _cluster->Start(NodeAddresses{ShardPorts(), _chat.Port()}, [this] { return LocalPlayersInRooms(); });
    return true;
}

bool ServicesHost::StartShards(const ServicesHostOptions& options) {
    const int workers = std::max(1, options.workers);
    if (_cluster) {
        _clusterDirectory = std::make_unique<ClusterDirectory>(*_cluster, workers);
        _cluster->SetKeeper(_clusterDirectory.get());
    } else {
        _node = std::make_unique<rooms::InProcessNodeDirectory>(workers);
    }
    for (int i = 0; i < workers; ++i) {
        rooms::RoomsServerOptions shard = options.rooms;
        shard.node = Directory();
        shard.shard = i;
        if (static_cast<std::size_t>(i) < options.cpus.size()) shard.cpu = options.cpus[static_cast<std::size_t>(i)];
        if (i > 0) shard.port = options.shardBasePort == 0 ? 0 : static_cast<std::uint16_t>(options.shardBasePort + i - 1);
        auto server = std::make_unique<rooms::RoomsServer>();
        if (!server->Start(shard)) {
            Stop();
            return false;
        }
        if (_node) _node->SetPort(i, server->Port());
        else _clusterDirectory->SetPort(i, server->Port());
        _shards.push_back(std::move(server));
    }
    return true;
}

// Chat's part of the node: its own Redis connections, the node's name and its short timeouts.
bool ServicesHost::StartChatCluster() {
    const std::string& id = _cluster->NodeId();
    const bool nameOk = !id.empty() && std::all_of(id.begin(), id.end(), [](const char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':';
    });
    if (!nameOk) {
        log::Error("[Services] cluster.node_id may hold letters, digits and .-_: only");
        _cluster.reset();
        return false;
    }
    // Chat's calls may wait a little longer than a shard's: one that fails leaves Redis alone for a
    // while (so a dead Redis costs one wait per retry), and a refused ticket or a lost message is worse.
    cluster::RedisEndpoint redis = _cluster->Redis();
    redis.timeout = std::max(redis.timeout, kChatRedisTimeout);
    // Chat's listening link sees a restarted Redis first: the node announces itself again at once,
    // so its users do not look offline until its next beat. The bus goes before the node on a stop.
    _chatBus = std::make_unique<cluster::ChatBus>(redis, id, kChatHistory, [node = _cluster.get()] { node->RenewSoon(); });
    _sharedTickets = std::make_unique<cluster::RedisTickets>(redis, kChatTicketTtl);
    log::Info("[Services] chat node \"{}\" shares channels through Redis at {}:{}", id, _cluster->Redis().host,
              _cluster->Redis().port);
    return true;
}

rooms::NodeDirectory* ServicesHost::Directory() const {
    return _clusterDirectory ? static_cast<rooms::NodeDirectory*>(_clusterDirectory.get()) : _node.get();
}

int ServicesHost::LocalPlayersInRooms() const {
    if (_clusterDirectory) return _clusterDirectory->LocalPlayersInRooms();
    return _node ? _node->PlayersInRooms() : 0;
}

bool ServicesHost::ChatTicketValid(const std::string& userId, const std::string& ticket) const {
    const bool local = std::any_of(_shards.begin(), _shards.end(), [&](const auto& shard) { return shard->ChatTicketValid(userId, ticket); });
    return local || (_sharedTickets && _sharedTickets->Valid(userId, ticket));
}

std::vector<std::uint16_t> ServicesHost::ShardPorts() const {
    std::vector<std::uint16_t> ports;
    for (const auto& shard : _shards) ports.push_back(shard->Port());
    return ports;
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
    if (_cluster) _cluster->Stop();  // withdrawn first: no join is sent here while the services stop
    _chat.Stop();
    for (auto& shard : _shards) shard->Stop();
    _shards.clear();
    _node.reset();
    _sharedTickets.reset();  // after the shards, which withdraw their tickets on the way out
    _chatBus.reset();
    _clusterDirectory.reset();
    _cluster.reset();
}

bool ServicesHost::Running() const {
    return _chat.Running() || std::any_of(_shards.begin(), _shards.end(), [](const auto& shard) { return shard->Running(); });
}

ServicesMetrics ServicesHost::Metrics() const {
    ServicesMetrics m;
    m.chat = _chat.Metrics();
    if (_cluster) {
        const int players = _cluster->RedisReachable() ? _cluster->ClusterPlayers(LocalPlayersInRooms()) : LocalPlayersInRooms();
        m.cluster = ClusterMetrics{_cluster->NodeId(), static_cast<uint64_t>(std::max(0, _cluster->LiveNodes())),
                                   static_cast<uint64_t>(std::max(0, players)), _cluster->RedisReachable(), _cluster->Registrations()};
    }
    for (const auto& shard : _shards) {
        const rooms::RoomsServerMetrics s = shard->Metrics();
        m.shards.push_back(s);
        rooms::RoomsServerMetrics& r = m.rooms;
        r.connectedPeers += s.connectedPeers;
        r.rooms += s.rooms;
        r.playersInRooms += s.playersInRooms;
        r.messagesIn += s.messagesIn;
        r.messagesOut += s.messagesOut;
        r.bytesIn += s.bytesIn;
        r.bytesOut += s.bytesOut;
        r.refusedConnects += s.refusedConnects;
        r.droppedPeers += s.droppedPeers;
        r.refusedMessages += s.refusedMessages;
        r.droppedSlowPeers += s.droppedSlowPeers;
        r.refusedJoins += s.refusedJoins;
        r.datagramsOut += s.datagramsOut;
        r.handedOver += s.handedOver;
        r.handedToNodes += s.handedToNodes;
        r.refusedSeats += s.refusedSeats;
        r.peerSlots += s.peerSlots;
    }
    return m;
}

}  // namespace sa
