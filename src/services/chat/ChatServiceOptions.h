#pragma once
// What a chat service is configured with: the app id it accepts and the limits it holds peers to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sa {
class DeploymentSettings;
}

namespace sa::chat {

class ChatBridge;

struct ChatServiceLimits {
    std::size_t historyPerChannel = 100;     // messages kept per channel
    std::size_t maxUsers = 4096;             // connected peers at once
    std::size_t maxChannels = 2000;          // channels kept at once (members or history)
    std::size_t maxChannelsPerUser = 16;
    double operationsPerSecond = 10.0;       // per peer, after authentication
    double operationsBurst = 20.0;
    std::uint32_t maxRateViolations = 20;    // refused operations in a row before the peer is dropped
    std::int64_t authTimeoutMs = 5000;       // a peer must authenticate within this
    std::int64_t idleChannelMs = 300000;     // an empty channel and its history are forgotten after this
    // History a subscribe replays is paid for in bytes, so subscribing again and again cannot
    // multiply what the service sends.
    double historyBytesPerSecond = 32 * 1024;
    double historyBytesBurst = 128 * 1024;
    std::size_t maxQueuedBytesPerPeer = 256 * 1024;  // over this a peer cannot keep up and is dropped
};

struct ChatServiceOptions {
    std::string appId;  // empty: every app id is accepted (open local mode; the server program warns)
    ChatServiceLimits limits;
    // Whether a ticket proves the user id (the rooms service beside this one issues them); unset:
    // every user id is taken as given, as by a chat service on its own.
    std::function<bool(const std::string& userId, const std::string& ticket)> identity;
    // Set on a node of a cluster: channels, private messages and status updates reach the other
    // nodes through it (it outlives the service). Unset: the service is on its own.
    ChatBridge* bridge = nullptr;
    std::int64_t presenceTtlMs = 10000;  // a user's presence in the cluster, renewed at a third of it
    std::int64_t bridgeRetryMs = 1000;   // how long an unreachable bridge is left alone before a retry
    // How often the node looks for nodes gone from the directory whose users' channels were not told
    // yet: one Redis call, whatever the chat traffic.
    std::int64_t departedCheckMs = 1000;
};

// Reads "chat.app_id" (else "rooms.app_id") and the "chat.*" limits of a deployment settings file.
ChatServiceOptions ChatServiceOptionsFrom(const DeploymentSettings& settings);

}  // namespace sa::chat
