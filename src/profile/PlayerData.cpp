/*
 * Builds the record a new player starts with, named from the clock's millisecond part and owning
 * just the first snake.
 */
#include "profile/PlayerData.h"

#include <fmt/format.h>

#include "platform/engine_random.h"
#include "platform/engine_time.h"

namespace sa {

std::string PlayerData::GuestDisplayName(int utcMillisecond) {
    // Random.Range gives 0 for an empty range, so millisecond 0 names "Guest-000".
    return fmt::format("Guest-{:03d}", Random::Range(0, utcMillisecond));
}

PlayerData PlayerData::DefaultPlayerData() {
    const std::int64_t nowMs = WallClock::UtcNowMs();
    // The second modulo brings a clock before 1970 into 0..999: -1 ms gives -1, then 999.
    const int millisecond = static_cast<int>(((nowMs % 1000) + 1000) % 1000);
    PlayerData record;
    record.displayName = GuestDisplayName(millisecond);
    record.snakesAcquiredDictionary = {{std::string(SnakeCatalogue::kFirstSnake), true}};
    return record;
}

}  // namespace sa
