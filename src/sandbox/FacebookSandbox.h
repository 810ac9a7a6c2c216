#pragma once
// The Facebook client as a local stand-in: initialises (or fails to, by setting), logs in through an
// on-screen dialog that accepts with the configured profile, cancels, or fails with an error text,
// answers graph requests from that profile, records shares and app requests, and keeps its logged-in
// state in its own file in the data folder across relaunches. No token exists, so none is stored.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/facebook.h"

namespace sa {
class DeploymentSettings;
}

namespace sa::sandbox {

struct FacebookSandboxProfile {
    std::string id = "10000000000001";
    std::string firstName = "Sam";
    std::string pictureUrl;             // what graph answers name as the picture (http:// or file://)
    std::filesystem::path pictureFile;  // what "/me/picture" answers with; empty: a plain picture
    std::vector<std::string> friends;   // names, in list order
};

// How the log-in dialog ends when nobody presses it: it waits (Ask), or ends at once as scripted.
enum class FacebookDialogOutcome { Ask, Accept, Cancel, Fail };

struct FacebookSandboxSettings {
    FacebookSandboxProfile profile;
    FacebookDialogOutcome outcome = FacebookDialogOutcome::Ask;
    std::string failText = "The sign-in service is unavailable";
    bool initFails = false;
    std::filesystem::path stateFile;  // empty: nothing survives a relaunch

    // "sandbox.facebook.{id,first_name,picture_url,picture_file,friends (a list of names),
    // login (ask|accept|cancel|fail), fail_text, init_fails}"; the state file in `dataFolder`.
    static FacebookSandboxSettings From(const DeploymentSettings& settings, const std::filesystem::path& dataFolder);
};

class FacebookSandbox final : public FacebookBackend {
public:
    explicit FacebookSandbox(FacebookSandboxSettings settings);

    bool IsInitialized() const override { return _initialized; }
    bool IsLoggedIn() const override { return _initialized && _loggedIn; }
    void Init(std::function<void()> onInitComplete) override;
    void InitWithHideGame(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void ActivateApp() override { ++_activations; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult&)> onResult) override;
    void GraphRequest(const std::string& path, std::function<void(const FacebookGraphResult&)> onResult) override;
    void ShareLink(const FacebookShareContent& content) override;
    void AppRequest(const FacebookAppRequest& request) override;
    void LogOut() override;

    // Delivers the answers that are due (initialisation, graph answers, a scripted dialog outcome).
    void Pump();

    // The log-in dialog: open while a log-in waits for the player.
    bool DialogOpen() const { return static_cast<bool>(_pendingLogin); }
    const std::vector<std::string>& RequestedPermissions() const { return _permissions; }
    const FacebookSandboxProfile& profile() const { return _settings.profile; }
    void Continue();  // "CONTINUE": logged in with the configured profile
    void Cancel();    // "CANCEL"
    void FailLogin(); // the service's error

    int activations() const { return _activations; }
    const std::vector<FacebookShareContent>& shares() const { return _shares; }
    const std::vector<FacebookAppRequest>& appRequests() const { return _appRequests; }
    const std::vector<std::string>& graphPaths() const { return _graphPaths; }
    FacebookSandboxSettings& settings() { return _settings; }

private:
    FacebookGraphResult Answer(const std::string& path) const;
    void EndDialog(const FacebookLoginResult& result);
    void SaveState() const;
    bool LoadState() const;

    FacebookSandboxSettings _settings;
    std::deque<std::function<void()>> _queue;
    std::function<void(const FacebookLoginResult&)> _pendingLogin;
    std::function<void(bool)> _onHideGame;
    std::vector<std::string> _permissions;
    std::vector<FacebookShareContent> _shares;
    std::vector<FacebookAppRequest> _appRequests;
    std::vector<std::string> _graphPaths;
    int _activations = 0;
    bool _initialized = false;
    bool _loggedIn = false;
};

}  // namespace sa::sandbox
