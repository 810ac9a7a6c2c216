#include "core/DeploymentSettings.h"
#include "platform/chat.h"

namespace sa {

ChatAppSettings DeriveChatAppSettings(const DeploymentSettings& settings, const std::string& appVersion) {
    ChatAppSettings chat;
    chat.host = settings.GetString("chat.host", settings.GetString("rooms.host", chat.host));
    const std::int64_t port = settings.GetInt("chat.port", chat.port);
    if (port > 0 && port <= 65535) chat.port = static_cast<std::uint16_t>(port);
    chat.appIdChat = settings.GetString("chat.app_id", settings.GetString("rooms.app_id"));
    chat.appVersion = appVersion;
    return chat;
}

}  // namespace sa
