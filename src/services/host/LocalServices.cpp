#include "services/host/LocalServices.h"

#include <cmath>
#include <random>

#include <fmt/format.h>

#include "core/Log.h"
#include "net/view/Network.h"
#include "platform/engine_time.h"

namespace sa {
namespace {

// The chat service listens on a socket: it admits only this process, by a fresh app id per run,
// never a built-in one. The rooms service takes the same id.
std::string RandomAppId() {
    std::random_device rd;
    return fmt::format("local-{:08x}{:08x}", rd(), rd());
}

// The engine's unscaled time at the start of the frame, so the service's timers and rate limits run
// at game speed (a headless run goes far faster than the wall clock) and repeat under a fixed step.
std::int64_t EngineMs() { return std::llround(Time::unscaledTime() * 1000.0); }

}  // namespace

LocalServices::~LocalServices() { Stop(); }

bool LocalServices::Start(std::uint64_t seed, bool withChat) {
    if (Running()) return false;
    _appId = RandomAppId();
    rooms::RoomsServerOptions roomsOptions;
    roomsOptions.appId = _appId;
    _rooms = std::make_unique<rooms::LocalRooms>(roomsOptions, seed, EngineMs);
    std::optional<EmbeddedChatService> chat;
    if (withChat) {
        chat::ChatServerOptions options;
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.service.appId = _appId;
        options.service.limits.maxUsers = 64;  // one player and its own tools, never a crowd
        // Chat users are the rooms service's: a user id gets in only with its rooms connection's ticket.
        options.service.identity = [rooms = _rooms.get()](const std::string& userId, const std::string& ticket) {
            return rooms->ChatTicketValid(userId, ticket);
        };
        if (!_chat.Start(options)) {
            log::Error("!!! LocalServices ERROR !!! the chat service could not start");
            _rooms.reset();
            return false;
        }
        chat = EmbeddedChatService{"127.0.0.1", _chat.Port(), _appId};
    }
    Network::UseLocalService(LocalRoomsService{_rooms->Transports(), _appId, chat});
    log::Info("### LocalServices ### rooms service in this process{}",
              withChat ? fmt::format(", chat on 127.0.0.1:{}", _chat.Port()) : std::string());
    return true;
}

void LocalServices::Stop() {
    if (!Running()) return;
    Network::UseLocalService(std::nullopt);
    _chat.Stop();
    _rooms.reset();
    _appId.clear();
}

}  // namespace sa
