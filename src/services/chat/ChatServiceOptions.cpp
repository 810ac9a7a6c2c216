/*
 * Builds chat options from a deployment's settings, passing each limit's struct default as the
 * fallback for its key. Sizes and counts go through one helper that stops negatives, while rates
 * and times are taken as read. Fields with no setting here, such as the identity check and the
 * bridge, keep their defaults.
 */
#include "services/chat/ChatServiceOptions.h"

#include <algorithm>

#include "core/DeploymentSettings.h"

namespace sa::chat {

namespace {

std::size_t Count(const DeploymentSettings& settings, const std::string_view key, const std::size_t fallback) {
    // Clamped before the cast: -1 would otherwise wrap to a huge unsigned limit instead of
    // becoming 0.
    return static_cast<std::size_t>(std::max<std::int64_t>(0, settings.GetInt(key, static_cast<std::int64_t>(fallback))));
}

}  // namespace

ChatServiceOptions ChatServiceOptionsFrom(const DeploymentSettings& settings) {
    ChatServiceOptions options;
    options.appId = settings.GetString("chat.app_id", settings.GetString("rooms.app_id"));
    ChatServiceLimits& limits = options.limits;
    limits.historyPerChannel = Count(settings, "chat.history_per_channel", limits.historyPerChannel);
    limits.maxUsers = std::max<std::size_t>(1, Count(settings, "chat.max_users", limits.maxUsers));
    limits.maxChannels = Count(settings, "chat.max_channels", limits.maxChannels);
    limits.maxChannelsPerUser = Count(settings, "chat.max_channels_per_user", limits.maxChannelsPerUser);
    limits.operationsPerSecond = settings.GetReal("chat.operations_per_second", limits.operationsPerSecond);
    limits.operationsBurst = settings.GetReal("chat.operations_burst", limits.operationsBurst);
    limits.maxRateViolations = static_cast<std::uint32_t>(
        Count(settings, "chat.max_rate_violations", limits.maxRateViolations));
    limits.authTimeoutMs = settings.GetInt("chat.auth_timeout_ms", limits.authTimeoutMs);
    limits.historyBytesPerSecond = settings.GetReal("chat.history_bytes_per_second", limits.historyBytesPerSecond);
    limits.historyBytesBurst = settings.GetReal("chat.history_bytes_burst", limits.historyBytesBurst);
    limits.maxQueuedBytesPerPeer = Count(settings, "chat.max_queued_bytes_per_peer", limits.maxQueuedBytesPerPeer);
    // The setting is in seconds, the field in milliseconds: the default 300000 is offered as 300
    // and comes back as 300000.
    limits.idleChannelMs = settings.GetInt("chat.idle_channel_seconds", limits.idleChannelMs / 1000) * 1000;
    return options;
}

}  // namespace sa::chat
