#include "services/host/ServicesHost.h"

#include "core/DeploymentSettings.h"
#include "core/Log.h"

namespace sa {

namespace {

constexpr std::uint16_t kRoomsPort = 5055;
constexpr std::uint16_t kChatPort = 5056;

}  // namespace

ServicesHostOptions ServicesHostOptionsFrom(const DeploymentSettings& settings) {
    ServicesHostOptions options;
    options.rooms.appId = settings.GetString("rooms.app_id");
    options.rooms.port = kRoomsPort;
    options.rooms.acceptedVersions = settings.GetStringList("rooms.accepted_versions");
    const std::int64_t maxPeers = settings.GetInt("rooms.max_peers", static_cast<std::int64_t>(options.rooms.maxPeers));
    if (maxPeers > 0) options.rooms.maxPeers = static_cast<std::size_t>(maxPeers);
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
    return true;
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
    _chat.Stop();
    _rooms.Stop();
}

bool ServicesHost::Running() const { return _rooms.Running() || _chat.Running(); }

ServicesMetrics ServicesHost::Metrics() const { return ServicesMetrics{_rooms.Metrics(), _chat.Metrics()}; }

}  // namespace sa
