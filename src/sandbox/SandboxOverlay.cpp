/*
 * Draws the state of the sandbox services over the game and passes the player's presses back to
 * them. Build makes the whole object tree once, and from then on Sync only switches parts on and
 * off and rewrites their texts. Each Update pumps the services and then syncs, so the screen
 * follows their state and holds none of its own. The buttons change the services, not the view,
 * and the result shows at a following Sync.
 */
#include "sandbox/SandboxOverlay.h"

#include <cmath>
#include <functional>

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "sandbox/FacebookSandbox.h"
#include "sandbox/OrvaneAdsSandbox.h"
#include "sandbox/QuillmarkSandbox.h"
#include "sandbox/SandboxServices.h"

namespace sa::sandbox {

namespace {

Ref<SandboxOverlay> gOverlay;

// Makes a child with its rectangle set. Equal anchors pin it to one point of the parent, with size
// as its own size; anchors from {0, 0} to {1, 1} with a zero size make it fill the parent.
GameObject& Element(const std::string& name, Transform& parent, const Vec2 anchorMin, const Vec2 anchorMax,
                    const Vec2 position, const Vec2 size) {
    GameObject& go = GameObject::Create(name, parent);
    auto& rect = go.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(position);
    return go;
}

// Anchored to the parent's centre, so position is an offset from there, with positive y going up.
Text& Label(Transform& parent, const std::string& name, const std::string& text, const Vec2 position, const Vec2 size,
            const float fontSize) {
    auto& label = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size).AddComponent<Text>();
    label.fontSize = fontSize;
    label.SetText(text);
    return label;
}

Button& PushButton(Transform& parent, const std::string& name, const std::string& text, const Vec2 position,
                   std::function<void()> onClick) {
    GameObject& go = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {220, 80});
    auto& image = go.AddComponent<Image>();
    image.sprite.name = "ui/button/normal";
    image.type = Image::Type::Sliced;
    auto& button = go.AddComponent<Button>();
    // The label is a little smaller than the 220 by 80 button, and bestFit lets the text shrink to
    // stay within it.
    Label(go.transform(), "Label", text, {0, 0}, {200, 70}, 32).bestFit = true;
    button.onClick.AddListener(std::move(onClick));
    return button;
}

Image& Panel(GameObject& go, const Rgba color) {
    auto& image = go.AddComponent<Image>();
    image.color = color;
    return image;
}

}  // namespace

// gOverlay is filled in by Awake, not here, so an overlay that came into being another way is
// found as well.
SandboxOverlay& SandboxOverlay::Ensure() {
    if (gOverlay) return *gOverlay;
    GameObject& go = GameObject::Create("SandboxOverlay");
    return go.AddComponent<SandboxOverlay>();
}

void SandboxOverlay::Awake() {
    // A second overlay removes its own object and returns before Build, so the first keeps its
    // place in gOverlay.
    if (gOverlay && gOverlay.get() != this) {
        Destroy(&gameObject());
        return;
    }
    gOverlay = this;
    DontDestroyOnLoad(gameObject());
    Build();
    // Build leaves all the parts active. This first Sync hides those that have nothing to show,
    // and it must follow Build because it uses the parts made there.
    Sync();
}

void SandboxOverlay::Build() {
    auto& rect = gameObject().AddComponent<RectTransform>();
    rect.sizeDelta = {1280, 720};
    auto& canvas = gameObject().AddComponent<Canvas>();
    // The same two shapes as the game's screens, so the banner lands in the band they keep free.
    canvas.scaleMode = Canvas::ScaleMode::Expand;
    canvas.referenceResolution = {1280, 720};
    canvas.portraitReferenceResolution = {720, 1280};
    canvas.sortingOrder = 1000;  // above every game screen
    Transform& root = transform();

    GameObject& bannerObject = Element("OrvaneBanner", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 50}, {728, 90});
    // Gives the banner one placement for landscape and one for portrait, both from the BannerSlot
    // constants. The banner must keep to these, since the game's screens leave room by the same
    // band.
    ShapeLayout::Attach(bannerObject,
                        RectPlacement::At({0.5f, 0.0f}, {0, BannerSlot::kBottomGap}, {BannerSlot::kLandscapeWidth, BannerSlot::kLandscapeHeight}),
                        RectPlacement::At({0.5f, 0.0f}, {0, BannerSlot::kBottomGap}, {BannerSlot::kPortraitWidth, BannerSlot::kPortraitHeight}));
    Panel(bannerObject, {0.12f, 0.12f, 0.14f, 0.95f});
    Label(bannerObject.transform(), "Text", "Test banner - Orvane Ads", {0, 0}, {600, 80}, 30);
    banner = &bannerObject;

    GameObject& advertObject = Element("TestAdvert", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Panel(advertObject, {0.02f, 0.02f, 0.05f, 1.0f});
    // The title starts empty, as do the countdown and the profile line; Sync writes their texts
    // when there is something to show.
    advertTitle = &Label(advertObject.transform(), "Title", "", {0, 160}, {0, 120}, 44);
    // Across the screen with a margin at any shape; a phone's narrow width wraps and shrinks it.
    advertTitle->GetComponent<RectTransform>()->SetAnchors({0.05f, 0.5f}, {0.95f, 0.5f});
    advertTitle->bestFit = true;
    countdownText = &Label(advertObject.transform(), "Countdown", "", {0, 40}, {600, 80}, 40);
    // Looks the services up at each press instead of keeping their pointers, because the networks
    // may be replaced after the overlay is built. The first network is asked before the second, in
    // the same order as in Sync, so the press goes to the advert that is drawn.
    const auto press = [](const bool skip) {
        const SandboxServices& s = SandboxServices::Current();
        OrvaneAdsSandbox* const o = s.LiveOrvane();
        QuillmarkSandbox* const q = s.LiveQuillmark();
        if (o && o->CurrentAdvert()) {
            skip ? o->Skip() : o->Close();
        } else if (q && q->CurrentAdvert()) {
            skip ? q->Skip() : q->Close();
        }
    };
    // SKIP and CLOSE lie on the same spot. Sync shows SKIP while time is left and CLOSE
    // afterwards, so they do not cover each other.
    skipButton = &PushButton(advertObject.transform(), "SkipButton", "SKIP", {0, -140}, [press] { press(true); });
    closeButton = &PushButton(advertObject.transform(), "CloseButton", "CLOSE", {0, -140}, [press] { press(false); });
    advert = &advertObject;

    GameObject& dialog = Element("FacebookLogin", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Panel(dialog, {0, 0, 0, 0.6f});
    GameObject& box = Element("Box", dialog.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 380});
    Panel(box, {0.26f, 0.40f, 0.70f, 1.0f});
    Label(box.transform(), "Title", "Log in with Facebook", {0, 130}, {600, 60}, 38);
    loginText = &Label(box.transform(), "Profile", "", {0, 40}, {600, 80}, 30);
    const auto facebook = [](void (FacebookSandbox::*action)()) {
        if (FacebookSandbox* f = SandboxServices::Current().LiveFacebook()) (f->*action)();
    };
    continueButton = &PushButton(box.transform(), "ContinueButton", "CONTINUE", {-130, -110}, [facebook] { facebook(&FacebookSandbox::Continue); });
    cancelButton = &PushButton(box.transform(), "CancelButton", "CANCEL", {130, -110}, [facebook] { facebook(&FacebookSandbox::Cancel); });
    // The way out reads as the lesser choice beside CONTINUE.
    if (Image* cancelImage = cancelButton->gameObject().GetComponent<Image>()) cancelImage->color = Rgba{0.62f, 0.64f, 0.70f, 1.0f};
    loginDialog = &dialog;

    // Like the log-in dialog, the invite view shades the game under it: the menu's own buttons do not
    // read as part of it, and a press beside the box does not reach them.
    GameObject& invites = Element("InvitePanel", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Panel(invites, {0, 0, 0, 0.6f});
    GameObject& inviteBox = Element("Box", invites.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 460});
    Panel(inviteBox, {0.95f, 0.95f, 0.98f, 1.0f});
    Label(inviteBox.transform(), "Title", "Invite friends", {0, 180}, {600, 60}, 38).color = {0.16f, 0.12f, 0.25f, 1};
    friendsText = &Label(inviteBox.transform(), "Friends", "", {0, 20}, {580, 240}, 28);
    friendsText->color = {0.16f, 0.12f, 0.25f, 1};
    // DONE only clears the flag; the panel itself goes away at the next Sync.
    inviteDoneButton =
        &PushButton(inviteBox.transform(), "DoneButton", "DONE", {0, -170}, [] { SandboxServices::Current().inviteViewOpen = false; });
    invitePanel = &invites;
}

void SandboxOverlay::Update() {
    // Pumping first lets Sync draw the state of this same frame, such as a countdown that has just
    // ended.
    SandboxServices::Current().Pump(Time::realtimeSinceStartup());
    Sync();
}

void SandboxOverlay::Sync() {
    const SandboxServices& s = SandboxServices::Current();
    OrvaneAdsSandbox* const o = s.LiveOrvane();
    QuillmarkSandbox* const q = s.LiveQuillmark();
    // Points into the network's own optional, so it holds only until that advert ends and must not
    // be kept beyond this call. With an advert on both networks, the first network's is drawn.
    const SandboxAdvert* shown = o && o->CurrentAdvert() ? &*o->CurrentAdvert() : q && q->CurrentAdvert() ? &*q->CurrentAdvert() : nullptr;
    // Remaining needs the clock that shownAt was taken from. The first network offers its own; for
    // the second, the real time that Update also pumps it with is used.
    const double now = o && o->CurrentAdvert() ? o->now() : Time::realtimeSinceStartup();

    // The banner gives way to a test advert. BannerShown is not touched, so the banner returns
    // once the advert is gone.
    banner->SetActive(o && o->BannerShown() && !shown);
    advert->SetActive(shown != nullptr);
    if (shown) {
        advertTitle->SetPlainText("Test advert - " + shown->network + " (" + shown->kind + ")");
        const double left = shown->Remaining(now);
        // Rounded up, so 4.2 seconds left reads as 5 and 0.3 as 1; the count does not show 0 while
        // the advert still runs.
        countdownText->SetPlainText(left > 0.0 ? "Ends in " + std::to_string(static_cast<int>(std::ceil(left))) : "Thanks for watching");
        skipButton->gameObject().SetActive(left > 0.0 && shown->skippable);
        closeButton->gameObject().SetActive(left <= 0.0);
    }

    FacebookSandbox* const f = s.LiveFacebook();
    loginDialog->SetActive(f && f->DialogOpen());
    if (f && f->DialogOpen()) loginText->SetPlainText("Continue as " + f->profile().firstName + "?");

    invitePanel->SetActive(s.inviteViewOpen);
    if (s.inviteViewOpen) {
        std::string names;
        // The line break goes before each name but the first, so the list has no empty line at its
        // end.
        for (const std::string& name : s.inviteFriends) names += (names.empty() ? "" : "\n") + name;
        friendsText->SetPlainText(names.empty() ? "No friends to invite yet" : names);
    }
}

}  // namespace sa::sandbox
