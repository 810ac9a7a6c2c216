/*
 * Keeps one player record in memory and moves it to and from the settings store, with the profile
 * picture in a PNG file of its own. Loading fills _pData from the stored JSON or falls back to a
 * default record; until then the number getters answer zero and the methods that adjust the record
 * do nothing. Adjustments stay in memory until SaveLocalPlayerData runs, and that writes only
 * under a signed-in login method. The login method and the selected snake bypass the record: they
 * are read from the settings store on each call and flushed as soon as they are set.
 */
#include "profile/PlayerProfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "core/Log.h"
#include "platform/engine_time.h"
#include "platform/json.h"
#include "platform/settings_store.h"
#include "profile/DefaultAvatar.h"
#include "profile/SnakeCatalogue.h"

namespace sa {

namespace {

// Balances and experience stop at the ends of their range instead of wrapping to the other sign.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    // Added in 64 bits, where two 32-bit values cannot overflow, then clamped: 2147483647 + 1
    // stays 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Writes beside the target and renames over it, so a crash leaves the old picture or the new one.
bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        // A write may take fewer bytes than asked, so each round continues from the count already
        // written.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // The bytes are flushed to the device before the rename; otherwise a power loss could leave
    // the final name on a file whose contents never arrived.
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool IsUsable(const std::shared_ptr<Texture2D>& picture) {
    return picture && !picture->IsDestroyed() && !picture->IsEmpty();
}

}  // namespace

PlayerProfile::PlayerProfile(std::string persistentDataPath) : _persistentDataPath(std::move(persistentDataPath)) {}

void PlayerProfile::LoadOrCreateLocalPlayerData() {
    // A missing and an unreadable record both come back as null and end in a default record. That
    // default is not saved here, so the stored text stays as it is until the next successful save.
    _pData = LoadLocalPlayerData();
    if (!_pData) _pData = std::make_unique<PlayerData>(PlayerData::DefaultPlayerData());
}

std::unique_ptr<PlayerData> PlayerProfile::LoadLocalPlayerData() {
    const std::string text = SettingsStore::GetString(kPlayerDataKey, "");
    if (text.empty()) return nullptr;
    std::string error;
    auto record = JsonUtility::FromJson<PlayerData>(text, &error);
    if (record) return std::make_unique<PlayerData>(std::move(*record));

    // Keep the text the player's progress may still be recovered from: the next save of the
    // default record would otherwise overwrite it.
    log::Error("!!! LoadLocalPlayerData ERROR !!! The stored record is unreadable ({}); using a new one and keeping "
               "the old text under \"{}\"",
               error, kUnreadablePlayerDataKey);
    // Written only when the text differs, so starting again with the same unreadable record does
    // not flush the store each time.
    if (SettingsStore::GetString(kUnreadablePlayerDataKey) != text) {
        SettingsStore::SetString(kUnreadablePlayerDataKey, text);
        SettingsStore::Save();
    }
    return nullptr;
}

void PlayerProfile::LoadLocalProfilePicture() {
    const std::string path = ProfilePicturePath();
    std::error_code ec;
    // The error_code form reports a failed lookup as "not there" instead of throwing. Without a
    // file the held picture is left unchanged.
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto picture = std::make_shared<Texture2D>(1, 1);
    if (!in.bad() && picture->LoadImage(bytes)) {
        _profilePicture = std::move(picture);
        return;
    }
    // A 1x1 blank would hide the default avatar; show that instead and leave the file alone.
    log::Error("!!! LoadLocalProfilePicture ERROR !!! {} is not a readable PNG; showing the default avatar", path);
    _profilePicture = nullptr;
}

void PlayerProfile::LoadDefaultAvatarPicture() {
    _defaultAvatarPicture = ImageResources::Load(DefaultAvatar::kResourceName);
}

std::int32_t PlayerProfile::CurrentExp() const { return _pData ? _pData->exp : 0; }

// Whole levels only: 2350 experience is level 2, and 999 is still level 0.
std::int32_t PlayerProfile::CurrentLevel() const { return CurrentExp() / kExpPerLevel; }

// The share of the current level already earned, from 0 up to but not including 1 for experience
// of zero or more. With 2350 experience the level is 2, remaining is 2000 + 1000 - 2350 = 650, and
// the result is 1 - 0.65 = 0.35.
float PlayerProfile::CurrentLevelProgress() const {
    // 1 + (1000 * level + 1000 - exp) / -1000 in single precision; the sum is taken in 64 bits so
    // it cannot overflow near the top of the range.
    const std::int64_t remaining = static_cast<std::int64_t>(kExpPerLevel) * CurrentLevel() + kExpPerLevel - CurrentExp();
    return 1.0f + static_cast<float>(remaining) / static_cast<float>(-kExpPerLevel);
}

std::int32_t PlayerProfile::CurrentLastProgressLevel() const { return _pData ? _pData->lastProgressLevel : 0; }

void PlayerProfile::SetCurrentLastProgressLevel(std::int32_t value) {
    if (_pData) _pData->lastProgressLevel = value;
}

std::int32_t PlayerProfile::CurrentCoins() const { return _pData ? _pData->coins : 0; }
std::int32_t PlayerProfile::CurrentEggs() const { return _pData ? _pData->eggs : 0; }

std::shared_ptr<Texture2D> PlayerProfile::CurrentProfilePicture() const {
    // The login method is checked on each call, so signing out brings back the default avatar even
    // while a downloaded picture is still held.
    if (!IsSignedIn(CurrentLoginMethod()) || !IsUsable(_profilePicture)) return _defaultAvatarPicture;
    return _profilePicture;
}

LoginMethod PlayerProfile::CurrentLoginMethod() {
    const std::int32_t stored = SettingsStore::GetInt(kLoginMethodKey, 0);
    // The range is checked before the cast, so a stored number outside the enum, such as 7 or -1,
    // reads as signed out.
    if (stored < 0 || stored > static_cast<std::int32_t>(LoginMethod::APPLE)) return LoginMethod::NOT_LOGGED_IN;
    return static_cast<LoginMethod>(stored);
}

void PlayerProfile::SetLoginMethod(LoginMethod method) {
    SettingsStore::SetInt(kLoginMethodKey, static_cast<std::int32_t>(method));
    SettingsStore::Save();
}

void PlayerProfile::SetLocalPlayerData(PlayerData record) { _pData = std::make_unique<PlayerData>(std::move(record)); }

void PlayerProfile::SetLocalProfilePicture(std::shared_ptr<Texture2D> picture) {
    // A null, destroyed or empty picture is ignored, which keeps both the held picture and the
    // file from before.
    if (!IsUsable(picture)) return;
    _profilePicture = std::move(picture);

    const std::string folder = _persistentDataPath + "/Save";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto bytes = _profilePicture->EncodeToPNG();
    // The new picture is already held at this point, so a failed write is only logged: it still
    // shows in this session, but the file does not have it for the next start.
    if (ec || bytes.empty() || !WriteFileReplacing(ProfilePicturePath(), bytes))
        log::Error("!!! SetLocalProfilePicture ERROR !!! Could not write {}", ProfilePicturePath());
}

void PlayerProfile::UpdateFacebookInfo(std::string_view facebookId, std::string_view firstName,
                                       std::string_view pictureUrl) {
    // This changes the record in memory only; the caller has to save it afterwards. The Apple
    // variant below works the same way and leaves the picture URL alone.
    if (!_pData) return;
    _pData->facebookId = facebookId;
    _pData->displayName = firstName;
    _pData->profilePictureUrl = pictureUrl;
}

void PlayerProfile::UpdateAppleInfo(std::string_view appleId, std::string_view firstName) {
    if (!_pData) return;
    _pData->appleId = appleId;
    _pData->displayName = firstName;
}

bool PlayerProfile::AddExp(std::int32_t amount) {
    if (!_pData) return false;
    const std::int32_t old = _pData->exp;
    _pData->exp = SaturatingAdd(old, amount);
    // True when the addition crossed into a higher level, by one or more: 1950 + 100 goes from
    // level 1 to 2, while 1100 + 100 stays in level 1. Removing experience, or adding at the upper
    // limit, gives false.
    return old / kExpPerLevel < _pData->exp / kExpPerLevel;
}

void PlayerProfile::AddCoins(std::int32_t amount) {
    if (_pData) _pData->coins = SaturatingAdd(_pData->coins, amount);
}

void PlayerProfile::AddEggs(std::int32_t amount) {
    if (_pData) _pData->eggs = SaturatingAdd(_pData->eggs, amount);
}

void PlayerProfile::SetTimestampToNow() {
    if (!_pData) return;
    // The clamp below holds the seconds at the 32-bit limit instead of letting the cast wrap to a
    // negative time.
    const std::int64_t seconds = WallClock::UtcNowMs() / 1000;  // truncates toward zero
    _pData->lastSpinTimestamp = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        seconds, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool PlayerProfile::SaveLocalPlayerData() {
    if (!_pData) return false;
    // For guests and signed-out players false is the normal answer, not an error, so nothing is
    // logged.
    if (!IsSignedIn(CurrentLoginMethod())) return false;
    SettingsStore::SetString(kPlayerDataKey, JsonUtility::ToJson(*_pData));
    if (!SettingsStore::Save()) {
        log::Error("!!! SaveLocalPlayerData ERROR !!! The record could not be written to the device");
        return false;
    }
    return true;
}

std::string PlayerProfile::CurrentSelectedSnake() {
    return SettingsStore::GetString(kSelectedSnakeKey, SnakeCatalogue::kFirstSnake);
}

void PlayerProfile::SetSelectedSnake(std::string_view snakeId) {
    SettingsStore::SetString(kSelectedSnakeKey, snakeId);
    SettingsStore::Save();
}

// IndexOf gives -1 for an id that is not in the catalogue; the max turns that into 0, the first
// snake, so the result is always a valid index.
int PlayerProfile::GetSelectedSnakeIndex() { return std::max(SnakeCatalogue::IndexOf(CurrentSelectedSnake()), 0); }

bool PlayerProfile::IsSnakeAcquired(std::string_view snakeId) const {
    if (!_pData) return false;
    const auto& owned = _pData->snakesAcquiredDictionary;
    const auto found = owned.find(std::string(snakeId));
    // Being listed is not enough: an entry stored as false counts as not owned.
    return found != owned.end() && found->second;
}

void PlayerProfile::AcquireSnake(std::string_view snakeId) {
    // Adds the entry or turns a stored false into true; acquiring the same snake again changes
    // nothing.
    if (_pData) _pData->snakesAcquiredDictionary[std::string(snakeId)] = true;
}

std::vector<std::string> PlayerProfile::GetAcquiredSnakes() const {
    // The first snake is listed without asking the record, so the result is never empty, even
    // before loading. The loop starts at 1 to avoid listing it twice. Walking the catalogue gives
    // catalogue order and leaves out record entries whose id is not in it.
    std::vector<std::string> owned{std::string(SnakeCatalogue::kFirstSnake)};
    for (int i = 1; i < SnakeCatalogue::kCount; ++i) {
        const std::string_view id = SnakeCatalogue::IdAt(i);
        if (IsSnakeAcquired(id)) owned.emplace_back(id);
    }
    return owned;
}

}  // namespace sa
