#pragma once
// A chat client listener that hears nothing, for tests that only look at the client's state; a test
// that listens for one event overrides just that one.
#include <string>
#include <vector>

#include "platform/chat.h"

namespace sa::test {

class SilentChatListener : public IChatClientListener {
public:
    void DebugReturn(DebugLevel, const std::string&) override {}
    void OnDisconnected() override {}
    void OnConnected() override {}
    void OnChatStateChange(ChatState) override {}
    void OnGetMessages(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&) override {}
    void OnPrivateMessage(const std::string&, const std::string&, const std::string&) override {}
    void OnSubscribed(const std::vector<std::string>&, const std::vector<bool>&) override {}
    void OnUnsubscribed(const std::vector<std::string>&) override {}
    void OnStatusUpdate(const std::string&, int, bool, const std::string&) override {}
    void OnUserSubscribed(const std::string&, const std::string&) override {}
    void OnUserUnsubscribed(const std::string&, const std::string&) override {}
};

}  // namespace sa::test
