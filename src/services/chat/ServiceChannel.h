#pragma once
// One public channel on the chat service: its members and the bounded history of its messages.
// Created on its first subscribe; kept while empty for a while so a returning user finds its history.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "net/chat/ChatMessages.h"

namespace sa::chat {

class ServiceChannel {
public:
    ServiceChannel(std::string name, std::size_t historyLimit);

    const std::string& Name() const { return _name; }
    const std::set<std::string>& Members() const { return _members; }
    bool HasMember(const std::string& user) const { return _members.contains(user); }
    bool Join(const std::string& user);   // false when already a member
    bool Leave(const std::string& user, std::int64_t nowMs);  // false when not a member
    bool Empty() const { return _members.empty(); }
    std::int64_t EmptySinceMs() const { return _emptySinceMs; }

    // Keeps the message (dropping the oldest beyond the limit) and gives its id: `id` when it is above
    // every id so far (ids shared by the nodes of a cluster), else the next one.
    std::uint32_t Append(const std::string& sender, const std::string& senderName, const std::string& text,
                         std::uint32_t id = 0);
    // Of the kept messages with an id above fromMessageId, the last `count` (-1: all), split into
    // batches that each fit one packet; empty when there is nothing to send.
    std::vector<MessagesEvent> History(std::uint32_t fromMessageId, std::int32_t count) const;
    // About what a batch costs on the wire, in bytes.
    static std::size_t Cost(const MessagesEvent& batch);

private:
    struct Entry {
        std::uint32_t id;
        ChatLine line;
    };

    std::string _name;
    std::size_t _historyLimit;
    std::set<std::string> _members;
    std::deque<Entry> _history;
    std::uint32_t _nextId = 1;
    std::int64_t _emptySinceMs = 0;
};

}  // namespace sa::chat
