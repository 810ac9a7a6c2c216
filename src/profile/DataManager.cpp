/*
 * Gives the rest of the game static access to one player profile. The first component to wake
 * becomes the instance and creates the PlayerProfile, which Start then loads. Most static calls go
 * through Profile() and give a neutral answer or do nothing when there is none. The login method
 * and the selected snake go to static functions of PlayerProfile instead, so those calls need no
 * instance.
 */
#include "profile/DataManager.h"

#include "core/Log.h"
#include "platform/engine_application.h"
#include "platform/engine_gameobject.h"
#include "platform/json.h"
#include "profile/DefaultAvatar.h"

namespace sa {

Ref<DataManager> DataManager::_instance;

DataManager::DataManager() = default;
DataManager::~DataManager() = default;

void DataManager::Awake() {
    // A duplicate returns before creating a profile, so there is never a second one to load or
    // save.
    if (_instance && _instance.get() != this) {
        Destroy(&gameObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
    // Registered in Awake, ahead of Start, which loads the default avatar picture.
    DefaultAvatar::Register();
    _profile = std::make_unique<PlayerProfile>(Application::persistentDataPath().string());
}

Task DataManager::Start() {
    // A duplicate fails this test and loads nothing.
    if (_instance.get() == this && _profile) {
        _profile->LoadOrCreateLocalPlayerData();
        _profile->LoadLocalProfilePicture();
        _profile->LoadDefaultAvatarPicture();
    }
    // No co_return here: this is an ordinary function, so the loading calls have returned before
    // the empty Task is handed back.
    return {};
}

void DataManager::OnDestroy() {
    // Only the live instance clears the pointer; a duplicate being destroyed must leave the first
    // one in place.
    if (_instance.get() == this) _instance = nullptr;
}

DataManager* DataManager::Instance() { return _instance.get(); }

// Null before the first Awake and after the instance is destroyed, so each caller tests the result
// before using it.
PlayerProfile* DataManager::Profile() {
    DataManager* const instance = _instance.get();
    return instance ? instance->_profile.get() : nullptr;
}

// Null has two causes: no profile at all, or a profile that has no record yet.
PlayerData* DataManager::CurrentPlayerData() {
    PlayerProfile* const p = Profile();
    return p ? p->CurrentPlayerData() : nullptr;
}
std::int32_t DataManager::CurrentExp() { return Profile() ? Profile()->CurrentExp() : 0; }
std::int32_t DataManager::CurrentLevel() { return Profile() ? Profile()->CurrentLevel() : 0; }
float DataManager::CurrentLevelProgress() { return Profile() ? Profile()->CurrentLevelProgress() : 0.0f; }
std::int32_t DataManager::CurrentLastProgressLevel() { return Profile() ? Profile()->CurrentLastProgressLevel() : 0; }
void DataManager::SetCurrentLastProgressLevel(std::int32_t value) {
    if (Profile()) Profile()->SetCurrentLastProgressLevel(value);
}
std::int32_t DataManager::CurrentCoins() { return Profile() ? Profile()->CurrentCoins() : 0; }
std::int32_t DataManager::CurrentEggs() { return Profile() ? Profile()->CurrentEggs() : 0; }
LoginMethod DataManager::CurrentLoginMethod() { return PlayerProfile::CurrentLoginMethod(); }
std::shared_ptr<Texture2D> DataManager::CurrentProfilePicture() {
    return Profile() ? Profile()->CurrentProfilePicture() : nullptr;
}
std::shared_ptr<Texture2D> DataManager::DefaultAvatarPicture() {
    return Profile() ? Profile()->DefaultAvatarPicture() : nullptr;
}

void DataManager::SetLoginMethod(LoginMethod p_method) { PlayerProfile::SetLoginMethod(p_method); }

// The record is moved on into the profile. Without a profile it would be lost, hence the error
// line.
void DataManager::SetLocalPlayerData(PlayerData p_data) {
    if (Profile()) Profile()->SetLocalPlayerData(std::move(p_data));
    else log::Error("!!! SetLocalPlayerData ERROR !!! There is no data store");
}

void DataManager::SetLocalProfilePicture(std::shared_ptr<Texture2D> p_picture) {
    if (Profile()) Profile()->SetLocalProfilePicture(std::move(p_picture));
}

void DataManager::UpdateFacebookInfo(std::string_view p_facebookId, std::string_view p_firstName,
                                     std::string_view p_pictureUrl) {
    if (Profile()) Profile()->UpdateFacebookInfo(p_facebookId, p_firstName, p_pictureUrl);
}

void DataManager::UpdateAppleInfo(std::string_view p_appleId, std::string_view p_firstName) {
    if (Profile()) Profile()->UpdateAppleInfo(p_appleId, p_firstName);
}

// Without a profile the && stops before the call and the answer is false.
bool DataManager::AddExp(std::int32_t p_amount) { return Profile() && Profile()->AddExp(p_amount); }
// The amount may be negative: AchievementsPanel pays with AddCoins(-price.coins), and does the
// same with eggs.
void DataManager::AddCoins(std::int32_t p_amount) {
    if (Profile()) Profile()->AddCoins(p_amount);
}
void DataManager::AddEggs(std::int32_t p_amount) {
    if (Profile()) Profile()->AddEggs(p_amount);
}
void DataManager::SetTimestampToNow() {
    if (Profile()) Profile()->SetTimestampToNow();
}
// False also covers the case where there is no profile to save.
bool DataManager::SaveLocalPlayerData() { return Profile() && Profile()->SaveLocalPlayerData(); }

std::string DataManager::CurrentSelectedSnake() { return PlayerProfile::CurrentSelectedSnake(); }
void DataManager::SetSelectedSnake(std::string_view p_snakeId) { PlayerProfile::SetSelectedSnake(p_snakeId); }
int DataManager::GetSelectedSnakeIndex() { return PlayerProfile::GetSelectedSnakeIndex(); }
// Unlike the selection calls above, ownership is asked of the profile object, so without one no
// snake counts as acquired.
bool DataManager::IsSnakeAcquired(std::string_view p_snakeId) {
    return Profile() && Profile()->IsSnakeAcquired(p_snakeId);
}
void DataManager::AcquireSnake(std::string_view p_snakeId) {
    if (Profile()) Profile()->AcquireSnake(p_snakeId);
}
std::vector<std::string> DataManager::GetAcquiredSnakes() {
    if (Profile()) return Profile()->GetAcquiredSnakes();
    // Without a profile the list still holds one id, so CharsSellection has an entry to work with
    // and hides its arrows.
    return {std::string(SnakeCatalogue::kFirstSnake)};
}

// Built from the record in memory, so changes not yet saved are included.
std::optional<std::string> DataManager::CurrentPlayerDataJson() {
    const PlayerData* const record = CurrentPlayerData();
    if (!record) return std::nullopt;
    return JsonUtility::ToJson(*record);
}

}  // namespace sa
