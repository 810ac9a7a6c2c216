// Any text as a stored player record or a ranking snapshot: never crashes, and whatever reads
// writes back to text that reads to the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "profile/JsonHelper.h"
#include "profile/PlayerData.h"
#include "profile/PlayerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto record = sa::JsonUtility::FromJson<sa::PlayerData>(text)) {
        const auto again = sa::JsonUtility::FromJson<sa::PlayerData>(sa::JsonUtility::ToJson(*record));
        if (!again || !(*again == *record)) std::abort();
    }
    if (const auto items = sa::JsonHelper::TryFromJson<sa::PlayerInfo>(text)) {
        const auto again = sa::JsonHelper::TryFromJson<sa::PlayerInfo>(sa::JsonHelper::ToJson(*items, true));
        if (!again || *again != *items) std::abort();
    }
    return 0;
}
