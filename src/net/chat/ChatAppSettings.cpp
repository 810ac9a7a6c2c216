/*
 * Chat settings start from the rooms address and app id; deployment values then override host,
 * port and id one by one. A port in the rooms address is parsed but not carried over.
 */
#include "core/DeploymentSettings.h"
#include "net/wire/Enet.h"
#include "platform/chat.h"

namespace sa {

ChatAppSettings DeriveChatAppSettings(const std::string& roomsAddress, const std::string& roomsAppId,
                                      const std::string& appVersion, const DeploymentSettings* deployment) {
    ChatAppSettings chat;
    if (const auto hostPort = wire::ParseHostPort(roomsAddress)) {
        chat.host = hostPort->first;
    } else if (!roomsAddress.empty()) {
        chat.host = roomsAddress;
    }
    chat.appIdChat = roomsAppId;
    chat.appVersion = appVersion;
    if (deployment == nullptr) return chat;
    chat.host = deployment->GetString("chat.host", chat.host);
    const std::int64_t port = deployment->GetInt("chat.port", chat.port);
    // A port outside 1..65535, such as 70000, is ignored instead of wrapping in 16 bits.
    if (port > 0 && port <= 65535) chat.port = static_cast<std::uint16_t>(port);
    chat.appIdChat = deployment->GetString("chat.app_id", chat.appIdChat);
    return chat;
}

}  // namespace sa
