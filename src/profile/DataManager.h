#pragma once
// The single owner of what the game remembers about the local player between runs: the player
// record, login method, selected snake and profile picture. One live instance for the whole run,
// kept across scene loads; every other part goes through its static operations.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_component.h"
#include "platform/engine_object.h"
#include "profile/PlayerProfile.h"

namespace sa {

class DataManager : public Component {
public:
    DataManager();
    ~DataManager() override;

    void Awake() override;  // a second instance destroys its object; the first is kept across loads
    Task Start() override;  // loads the record, then the picture, then the default avatar
    void OnDestroy() override;

    // The live instance, or none.
    static DataManager* Instance();

    // Reading the profile. Before the record is loaded: zeroes, and CurrentPlayerData is none.
    static PlayerData* CurrentPlayerData();
    static std::int32_t CurrentExp();
    static std::int32_t CurrentLevel();
    static float CurrentLevelProgress();
    static std::int32_t CurrentLastProgressLevel();
    static void SetCurrentLastProgressLevel(std::int32_t value);
    static std::int32_t CurrentCoins();
    static std::int32_t CurrentEggs();
    static LoginMethod CurrentLoginMethod();
    static std::shared_ptr<Texture2D> CurrentProfilePicture();
    static std::shared_ptr<Texture2D> DefaultAvatarPicture();

    // Changing the profile; callers save with SaveLocalPlayerData when they are done.
    static void SetLoginMethod(LoginMethod p_method);
    static void SetLocalPlayerData(PlayerData p_data);
    static void SetLocalProfilePicture(std::shared_ptr<Texture2D> p_picture);
    static void UpdateFacebookInfo(std::string_view p_facebookId, std::string_view p_firstName,
                                   std::string_view p_pictureUrl);
    static void UpdateAppleInfo(std::string_view p_appleId, std::string_view p_firstName);
    static bool AddExp(std::int32_t p_amount);
    static void AddCoins(std::int32_t p_amount);
    static void AddEggs(std::int32_t p_amount);
    static void SetTimestampToNow();
    static bool SaveLocalPlayerData();

    // Snakes.
    static std::string CurrentSelectedSnake();
    static void SetSelectedSnake(std::string_view p_snakeId);
    static int GetSelectedSnakeIndex();
    static bool IsSnakeAcquired(std::string_view p_snakeId);
    static void AcquireSnake(std::string_view p_snakeId);
    static std::vector<std::string> GetAcquiredSnakes();

    // The record in its stored JSON form, or none before loading (the automation driver reads it).
    static std::optional<std::string> CurrentPlayerDataJson();

private:
    static PlayerProfile* Profile();

    static Ref<DataManager> _instance;
    std::unique_ptr<PlayerProfile> _profile;
};

}  // namespace sa
