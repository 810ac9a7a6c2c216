/*
 * Makes random tickets and keeps the newest one for each user id in a map guarded by one mutex.
 * Issue, Revoke and Clear change the map under that lock and call the share only after releasing
 * it, so a slow share does not hold up Valid on another thread.
 */
#include "services/rooms/ChatTickets.h"

#include <array>
#include <random>

#include <fmt/format.h>

namespace sa::rooms {

namespace {

// Compares without stopping at the first difference, so timing tells nothing about the ticket.
bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::string NewSecret() {
    std::random_device source;
    std::string secret;
    // Zero padding keeps each 32-bit draw at eight digits (255 gives 000000ff), so a secret is
    // always 32 characters.
    for (int i = 0; i < 4; ++i) secret += fmt::format("{:08x}", static_cast<std::uint32_t>(source()));
    return secret;
}

std::string ChatTickets::Issue(const std::string& userId) {
    std::string ticket = NewSecret();
    {
        const std::lock_guard lock(_mutex);
        _byUser[userId] = ticket;
    }
    if (_share) _share->Shared(userId, ticket);
    return ticket;
}

void ChatTickets::Revoke(const std::string& userId) {
    std::string ticket;
    {
        const std::lock_guard lock(_mutex);
        const auto it = _byUser.find(userId);
        if (it == _byUser.end()) return;
        ticket = std::move(it->second);
        _byUser.erase(it);
    }
    if (_share) _share->Withdrawn(userId, ticket);
}

void ChatTickets::Clear() {
    // Taking the whole map out in one swap ends every ticket at once; one issued while the loop
    // below runs lands in the emptied map and is not withdrawn.
    std::unordered_map<std::string, std::string> gone;
    {
        const std::lock_guard lock(_mutex);
        gone.swap(_byUser);
    }
    if (_share) {
        for (const auto& [userId, ticket] : gone) _share->Withdrawn(userId, ticket);
    }
}

bool ChatTickets::Valid(const std::string& userId, const std::string& ticket) const {
    if (ticket.empty()) return false;
    const std::lock_guard lock(_mutex);
    const auto it = _byUser.find(userId);
    return it != _byUser.end() && SameSecret(it->second, ticket);
}

}  // namespace sa::rooms
