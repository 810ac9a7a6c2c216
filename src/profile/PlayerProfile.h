#pragma once
// What DataManager keeps for the local player: the live record, the login method and selected
// snake in the settings store, and the profile picture file. Plain logic, no scene object, so the
// DataManager component stays a thin shell around one of these.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "profile/LoginMethod.h"
#include "profile/PlayerData.h"

namespace sa {

class PlayerProfile {
public:
    static constexpr const char* kPlayerDataKey = "player_data";
    static constexpr const char* kUnreadablePlayerDataKey = "player_data_unreadable";
    static constexpr const char* kLoginMethodKey = "login_method";
    static constexpr const char* kSelectedSnakeKey = "selected_snake";
    static constexpr const char* kPictureSuffix = "/Save/player_avatar.png";
    static constexpr int kExpPerLevel = 1000;

    // persistentDataPath: the player's data folder; the picture file lives under it.
    explicit PlayerProfile(std::string persistentDataPath);

    // Start-up, in this order.
    void LoadOrCreateLocalPlayerData();
    void LoadLocalProfilePicture();
    void LoadDefaultAvatarPicture();

    // The live record itself (callers that change it change the store), or none before loading.
    PlayerData* CurrentPlayerData() { return _pData.get(); }
    const PlayerData* CurrentPlayerData() const { return _pData.get(); }
    std::int32_t CurrentExp() const;
    std::int32_t CurrentLevel() const;
    float CurrentLevelProgress() const;
    std::int32_t CurrentLastProgressLevel() const;
    void SetCurrentLastProgressLevel(std::int32_t value);
    std::int32_t CurrentCoins() const;
    std::int32_t CurrentEggs() const;
    std::shared_ptr<Texture2D> CurrentProfilePicture() const;
    std::shared_ptr<Texture2D> DefaultAvatarPicture() const { return _defaultAvatarPicture; }
    std::shared_ptr<Texture2D> ProfilePicture() const { return _profilePicture; }  // as held, maybe none

    static LoginMethod CurrentLoginMethod();
    static void SetLoginMethod(LoginMethod method);

    void SetLocalPlayerData(PlayerData record);
    void SetLocalProfilePicture(std::shared_ptr<Texture2D> picture);
    void UpdateFacebookInfo(std::string_view facebookId, std::string_view firstName, std::string_view pictureUrl);
    void UpdateAppleInfo(std::string_view appleId, std::string_view firstName);
    bool AddExp(std::int32_t amount);
    void AddCoins(std::int32_t amount);
    void AddEggs(std::int32_t amount);
    void SetTimestampToNow();
    // Writes the record and flushes, for a signed-in player only. False when nothing was written.
    bool SaveLocalPlayerData();

    // Snakes: ownership in the record, selection in the settings store.
    static std::string CurrentSelectedSnake();
    static void SetSelectedSnake(std::string_view snakeId);
    static int GetSelectedSnakeIndex();
    bool IsSnakeAcquired(std::string_view snakeId) const;
    void AcquireSnake(std::string_view snakeId);
    std::vector<std::string> GetAcquiredSnakes() const;

    // The picture file: the data folder path and kPictureSuffix joined as text.
    std::string ProfilePicturePath() const { return _persistentDataPath + kPictureSuffix; }

private:
    std::unique_ptr<PlayerData> LoadLocalPlayerData();

    std::string _persistentDataPath;
    std::unique_ptr<PlayerData> _pData;
    std::shared_ptr<Texture2D> _profilePicture;
    std::shared_ptr<Texture2D> _defaultAvatarPicture;
};

}  // namespace sa
