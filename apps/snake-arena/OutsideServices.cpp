#include "OutsideServices.h"

#include <system_error>

#include "ads/AdsManager.h"
#include "chat/VantorChatManager.h"
#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "platform/chat.h"
#include "platform/webrequest.h"
#include "sandbox/SandboxOverlay.h"
#include "sandbox/SandboxServices.h"
#include "signin/FacebookScript.h"

namespace sa {

namespace {

constexpr const char* kSettingsFileName = "snake-arena.toml";
// The version the match scene announces to the rooms: Version 1 in the scene of build index 2.
constexpr const char* kGameVersion = "1.2";

// The folder of a configured picture ("/pictures/a.png" or "file:///pictures/a.png"); empty for
// none, for web addresses, for relative paths (a relative root would depend on the working folder)
// and for a file at the top of the file system (that would open every file to file:// requests).
std::filesystem::path PictureFolder(std::string value) {
    if (value.starts_with("file://")) value = value.substr(7);
    if (value.empty() || value.find("://") != std::string::npos) return {};
    const std::filesystem::path file(value);
    if (!file.is_absolute() || file.parent_path() == file.root_path()) return {};
    return file.parent_path();
}

}  // namespace

bool LoadDeploymentSettings(const std::string& configFlag, const std::filesystem::path& dataFolder,
                            DeploymentSettings& settings, std::string* error) {
    if (!configFlag.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(configFlag, ec)) {
            if (error) *error = "no settings file at " + configFlag;
            return false;
        }
        return DeploymentSettings::LoadChecked(configFlag, SettingsReader::Game, settings, error);
    }
    return DeploymentSettings::LoadChecked(dataFolder / kSettingsFileName, SettingsReader::Game, settings, error);
}

void StartOutsideServices(const DeploymentSettings& settings, const std::filesystem::path& dataFolder) {
    sandbox::SandboxServices::Install(settings, dataFolder);
    sandbox::SandboxOverlay::Ensure();
    AdsManager::UseSettings(settings);
    AdsManager::InstallAsAdsBackend();
    FacebookScript::UseSettings(settings);
    VantorChatManager::UseAppSettings(
        DeriveChatAppSettings(settings.GetString("rooms.address"), settings.GetString("rooms.app_id"), kGameVersion, &settings));
    for (const char* key : {"sandbox.facebook.picture_file", "sandbox.facebook.picture_url"}) {
        const std::filesystem::path folder = PictureFolder(settings.GetString(key));
        if (!folder.empty()) TextureRequest::AllowFileRoot(folder);
    }
    log::Info("### StartOutsideServices ### Services in place ({}).",
              settings.LoadedFromFile() ? "settings file read" : "no settings file, defaults");
}

}  // namespace sa
