#include "sandbox/SandboxServices.h"

#include "core/DeploymentSettings.h"
#include "platform/adnetworks.h"
#include "platform/facebook.h"
#include "platform/invites.h"
#include "sandbox/AppleSignInSandbox.h"
#include "sandbox/FacebookSandbox.h"
#include "sandbox/OrvaneAdsSandbox.h"
#include "sandbox/QuillmarkSandbox.h"

namespace sa::sandbox {

namespace {

// The invite view: opens the overlay's invite panel.
class SandboxInvites final : public InvitesBackend {
public:
    void OpenInviteView() override { SandboxServices::Current().inviteViewOpen = true; }
};

}  // namespace

// Made at the first call and shared from then on. Before Install its pointers are null, so the
// Live functions return null and Pump does nothing.
SandboxServices& SandboxServices::Current() {
    static SandboxServices services;
    return services;
}

SandboxServices& SandboxServices::Install(const DeploymentSettings& settings, const std::filesystem::path& dataFolder) {
    SandboxServices& s = Current();
    auto orvane = std::make_unique<OrvaneAdsSandbox>(OrvaneSandboxSettings::From(settings));
    auto quillmark = std::make_unique<QuillmarkSandbox>(QuillmarkSandboxSettings::From(settings));
    FacebookSandboxSettings facebookSettings = FacebookSandboxSettings::From(settings, dataFolder);
    auto facebook = std::make_unique<FacebookSandbox>(facebookSettings);
    // The plain pointers are taken here because the moves below leave the unique pointers empty.
    s.orvane = orvane.get();
    s.quillmark = quillmark.get();
    s.facebook = facebook.get();
    s.inviteFriends = facebookSettings.profile.friends;
    // A repeated Install closes an invite panel left open under the earlier one.
    s.inviteViewOpen = false;
    AdNetworks::InstallOrvane(std::move(orvane));
    AdNetworks::InstallQuillmark(std::move(quillmark));
    Facebook::Install(std::move(facebook));
    s.apple = AppleSandboxState::From(settings);
    AppleSignInSandbox::Install(s.apple, settings.GetBool("sandbox.apple.supported", false));
    Invites::Install(std::make_unique<SandboxInvites>());
    return s;
}

OrvaneAdsSandbox* SandboxServices::LiveOrvane() const {
    return orvane && static_cast<OrvaneAdsNetwork*>(orvane) == &AdNetworks::Orvane() ? orvane : nullptr;
}

QuillmarkSandbox* SandboxServices::LiveQuillmark() const {
    return quillmark && static_cast<QuillmarkNetwork*>(quillmark) == &AdNetworks::Quillmark() ? quillmark : nullptr;
}

FacebookSandbox* SandboxServices::LiveFacebook() const {
    return facebook && static_cast<FacebookBackend*>(facebook) == &Facebook::Client() ? facebook : nullptr;
}

void SandboxServices::Pump(const double now) const {
    if (OrvaneAdsSandbox* o = LiveOrvane()) o->Pump(now);
    if (QuillmarkSandbox* q = LiveQuillmark()) q->Pump(now);
    if (FacebookSandbox* f = LiveFacebook()) f->Pump();
}

}  // namespace sa::sandbox
