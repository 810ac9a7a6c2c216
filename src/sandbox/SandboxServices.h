#pragma once
// Puts the sandbox stand-ins in place of the outside services: both ad networks, the Facebook client,
// Sign in with Apple and the invite view, each configured from the deployment settings, and the
// on-screen overlay that draws their banner, test advert, log-in dialog and invite panel.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sa {
class DeploymentSettings;
}

namespace sa::sandbox {

class OrvaneAdsSandbox;
class QuillmarkSandbox;
class FacebookSandbox;
struct AppleSandboxState;

// The installed stand-ins (none until Install). Each pointer is checked against the platform slot
// before use, so replacing a service (a test double) never leaves a dangling one here.
struct SandboxServices {
    OrvaneAdsSandbox* orvane = nullptr;
    QuillmarkSandbox* quillmark = nullptr;
    FacebookSandbox* facebook = nullptr;
    std::shared_ptr<AppleSandboxState> apple;
    std::vector<std::string> inviteFriends;  // the names the invite panel offers
    bool inviteViewOpen = false;

    // Installs every stand-in from `settings` ("sandbox.*"; "sandbox.apple.supported" makes Apple
    // sign-in available, off by default on desktop Linux). `dataFolder` keeps the Facebook session.
    static SandboxServices& Install(const DeploymentSettings& settings, const std::filesystem::path& dataFolder);
    static SandboxServices& Current();

    OrvaneAdsSandbox* LiveOrvane() const;
    QuillmarkSandbox* LiveQuillmark() const;
    FacebookSandbox* LiveFacebook() const;
    // Pumps every stand-in on the given clock (seconds).
    void Pump(double now) const;
};

}  // namespace sa::sandbox
