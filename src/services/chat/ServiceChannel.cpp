/*
 * Keeps a channel's members and a bounded queue of its messages, and cuts that queue into batches
 * on request. Append hands out rising ids, and History relies on that order for its binary search.
 * Times come from the caller and nothing here locks, so use from several threads needs a lock
 * outside.
 */
#include "services/chat/ServiceChannel.h"

#include <algorithm>

namespace sa::chat {

namespace {

// What one entry costs in a batch: its two strings and MessagePack's headers for them.
std::size_t EntryCost(const ChatLine& line) { return line.sender.size() + line.senderName.size() + line.text.size() + 12; }

}  // namespace

ServiceChannel::ServiceChannel(std::string name, const std::size_t historyLimit)
    : _name(std::move(name)), _historyLimit(historyLimit) {}

bool ServiceChannel::Join(const std::string& user) { return _members.insert(user).second; }

bool ServiceChannel::Leave(const std::string& user, const std::int64_t nowMs) {
    if (_members.erase(user) == 0) return false;
    // Stamped only when the last member goes; a repeated leave returns earlier and does not move
    // the time.
    if (_members.empty()) _emptySinceMs = nowMs;
    return true;
}

std::uint32_t ServiceChannel::Append(const std::string& sender, const std::string& senderName, const std::string& text,
                                     const std::uint32_t given) {
    // With _nextId at 5, a given 9 is used and 10 comes next; a given 0 or 3 yields 5, so the
    // deque stays sorted.
    const std::uint32_t id = given >= _nextId ? given : _nextId;
    _nextId = id + 1;
    if (_historyLimit == 0) return id;
    if (_history.size() == _historyLimit) _history.pop_front();
    _history.push_back(Entry{id, ChatLine{sender, text, senderName}});
    return id;
}

std::size_t ServiceChannel::Cost(const MessagesEvent& batch) {
    std::size_t bytes = batch.channel.size() + 16;
    for (const ChatLine& line : batch.lines) bytes += EntryCost(line);
    return bytes;
}

std::vector<MessagesEvent> ServiceChannel::History(const std::uint32_t fromMessageId, const std::int32_t count) const {
    // Ids rise through the deque (with gaps where other nodes' messages were not heard).
    std::vector<MessagesEvent> batches;
    if (_history.empty()) return batches;
    auto first = std::upper_bound(_history.begin(), _history.end(), fromMessageId,
                                  [](const std::uint32_t from, const Entry& e) { return from < e.id; });
    const auto available = static_cast<std::size_t>(_history.end() - first);
    // With ids 3, 4, 7, 9, from 4 and count 1, the search lands on 7, two are available, and the
    // start moves to 9.
    if (count >= 0 && static_cast<std::size_t>(count) < available) first = _history.end() - count;

    std::size_t bytes = 0;
    for (auto it = first; it != _history.end(); ++it) {
        const std::size_t cost = EntryCost(it->line);
        // A line that exceeds the budget by itself still goes out, alone in its batch.
        if (batches.empty() || batches.back().lines.size() == kMaxMessagesPerBatch ||
            bytes + cost > kBatchBudgetBytes) {
            if (!batches.empty()) batches.back().more = true;
            batches.push_back(MessagesEvent{_name, it->id, {}, false});
            bytes = 0;
        }
        batches.back().lines.push_back(it->line);
        bytes += cost;
    }
    return batches;
}

}  // namespace sa::chat
