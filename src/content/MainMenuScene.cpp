// "MainMenu": the profile block, the home panel and every panel the menu switches, the spin wheel,
// the progress road with the runner track, the sign-in panel and the message popup.
#include <array>
#include <string>
#include <vector>

#include "content/FrontendScenes.h"
#include "content/PopupOwner.h"
#include "content/UiKit.h"
#include "frontend/CustomMenu.h"
#include "frontend/LevelLoader.h"
#include "frontend/SpriteSheetAnim.h"
#include "frontend/MenusHandler.h"
#include "frontend/MessagePopup.h"
#include "frontend/SoundVolumeToggle.h"
#include "platform/visuals.h"
#include "profile/AchievementsPanel.h"
#include "profile/CharsSellection.h"
#include "profile/SnakeCatalogue.h"
#include "profile/SnakeStorePanel.h"
#include "progression/ProgressPanelManager.h"
#include "progression/RunnerAnimation.h"
#include "progression/RunnerStarter.h"
#include "progression/SpiningManager.h"
#include "signin/AppleSignInOffer.h"
#include "signin/FacebookScript.h"

namespace sa::content {

namespace {

// Shared by each HOME button and the RUN button, so the two bottom corners match in size.
constexpr Vec2 kSmallButton{180.0f, 70.0f};
// A panel's way back sits in its bottom-left corner in both shapes, clear of the banner.
const RectPlacement kHomeCorner = RectPlacement::At({0.0f, 0.0f}, {16.0f, 16.0f}, kSmallButton);
// Mirrors kHomeCorner on the right edge: the x offset is negative because it has to point inward
// from that side.
const RectPlacement kRunCorner = RectPlacement::At({1.0f, 0.0f}, {-16.0f, 16.0f}, kSmallButton);

// Centred on the parent in both shapes, at each shape's own spot.
RectPlacement L(const float x, const float y, const float w, const float h, const float scale = 1.0f) {
    // Only the runner track's portrait placement passes a scale; the other callers keep 1 and give
    // their real size.
    return Centred({x, y}, {w, h}, scale);
}

// An animator whose authored graph carries just the parameters the code drives.
Animator& AddAnimator(GameObject& go, std::vector<AnimatorParameter> parameters) {
    // The parameter list is taken by value and moved into a controller made for this one animator,
    // so no two animators share state. A parameter name must match the one the driving component
    // sets, such as "playCoinAnim" on the spin panel's coin burst.
    auto& animator = go.AddComponent<Animator>();
    animator.SetController(std::make_shared<AnimatorController>(AnimatorController::WithParameters(std::move(parameters))));
    return animator;
}

// SkinSprite("armourd", "card") gives "skins/armourd/card". The id goes into the path unchanged,
// so it has to match the sprite folder exactly.
std::string SkinSprite(const std::string_view id, const char* part) { return "skins/" + std::string(id) + "/" + part; }

// Turns an id into a label: underscores become spaces and letters become capitals, so "red_snake"
// reads "RED SNAKE". The id itself is left alone, since sprite paths and object names still need
// it.
std::string PrettyName(std::string_view id) {
    std::string name(id);
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char may hold.
    for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// What the builders hand each other while the scene is put together.
struct Menu {
    // The builders fill this handler's public references as they go, and the button callbacks keep
    // their own copy of the Ref.
    Ref<MenusHandler> handler;
    Ref<GameObject> root;  // the menu canvas
    // Popups whose shade covers the whole menu, top rows included; raised over them once all is built.
    std::vector<Ref<GameObject>> popups;
};

// A popup of `panel` shading the whole menu: hidden to begin with and whenever its panel is.
GameObject& MakePanelPopup(Menu& menu, const std::string& name, GameObject& panel) {
    // The shade hangs from the menu canvas and not from the panel, because it must also cover the
    // top rows. Hiding the panel therefore does not hide it by itself, which is why a PopupOwner
    // on the panel is given the shade.
    GameObject& shade = MakeShade(name, menu.root->transform());
    shade.SetActive(false);
    panel.AddComponent<PopupOwner>().popup = &shade;
    // Registration lets BuildMainMenuScene raise the shade once the later siblings exist; without
    // it the profile block and sign-in buttons would draw over the shade.
    menu.popups.emplace_back(&shade);
    return shade;
}

// Adds the standard way back to a panel, at the same corner in both shapes. The progress road
// makes its own HOME button instead, because it has to hide itself as well.
void HomeBack(Menu& menu, Transform& panel) {
    // The callback copies the Ref and must not capture `menu`, which is a local of
    // BuildMainMenuScene and is gone by the time a player presses anything. The other callbacks
    // here follow the same rule.
    const Ref<MenusHandler> handler = menu.handler;
    Place(MakeButton("HomeButton", panel, "HOME", {0.0f, 0.0f}, [handler] { if (handler) handler->HomeButton(); }, kSmallButton,
                     "ui/button_blue"),
          kHomeCorner, kHomeCorner);
}

// A coin or egg count that starts just right of its icon, so a short one does not float away from it.
Text& Balance(const std::string& name, Transform& parent, const float iconRight, const float width, const float fontSize, const Rgba color) {
    // `iconRight` is the x of the icon's right edge in the parent. The label is placed by its
    // centre, so half the width is added back. For the wallet's coins, -100 + 8 + 54 puts the
    // centre at -38 and the left edge at -92, 8 units from the icon.
    constexpr float kGap = 8.0f;
    Text& label = MakeLabel(name, parent, "0", {iconRight + kGap + width * 0.5f, 0.0f}, {width, 50.0f}, fontSize, color);
    // Without left alignment a short number would sit in the middle of its box, away from the
    // icon.
    label.alignment = TextAnchor::MiddleLeft;
    return label;
}

// The sign-in controls of the top rows: Facebook (or sign-out) at the right end, Apple beside it.
const RectPlacement kSignInCorner = RectPlacement::At({1.0f, 1.0f}, {0.0f, -10.0f}, {180.0f, 64.0f});
// In portrait the controls drop by 84 units, the height of the profile block, and so form a second
// row beneath it.
const RectPlacement kSignInCornerPortrait = RectPlacement::At({1.0f, 1.0f}, {0.0f, -94.0f}, {180.0f, 64.0f});
// The shift of 190 is the 180 width of the control at the right end plus a gap of 10.
const RectPlacement kAppleCorner = RectPlacement::At({1.0f, 1.0f}, {-190.0f, -10.0f}, {160.0f, 64.0f});
const RectPlacement kAppleCornerPortrait = RectPlacement::At({1.0f, 1.0f}, {-190.0f, -94.0f}, {160.0f, 64.0f});

// Builds the top rows: profile block, save warning, wallet, free-spin marker and sign-out button.
// It runs after the panels so that these rows are later siblings and draw over them, and before
// the FacebookScript wiring, which reads h.SignOutButton.
void BuildProfileBlock(Menu& menu) {
    MenusHandler& h = *menu.handler;
    GameObject& block = MakeRect("ProfileBlock", menu.root->transform(), {0.0f, 0.0f}, {420.0f, 84.0f});
    // Both shapes use the same top-left placement; the other top-row items are what moves between
    // landscape and portrait.
    Place(block, RectPlacement::At({0.0f, 1.0f}, {0.0f, 0.0f}, {420.0f, 84.0f}), RectPlacement::At({0.0f, 1.0f}, {0.0f, 0.0f}, {420.0f, 84.0f}));
    auto& backing = block.AddComponent<Image>();
    backing.sprite.name = "ui/panel_dark";
    backing.type = Image::Type::Sliced;
    // The backing is only decoration, so it must not swallow presses meant for something else.
    backing.raycastTarget = false;
    Image& avatar = MakeImage("Avatar", block.transform(), "ui/avatar/default", {-160.0f, 0.0f}, {76.0f, 76.0f});
    avatar.roundMask = true;  // a downloaded picture sits inside the round frame
    h.profilePictureImage = &avatar;
    h.levelTextUI = &MakeLabel("Level", block.transform(), "Level 1", {20.0f, 18.0f}, {300.0f, 36.0f}, 28.0f);
    MakeImage("ExpFrame", block.transform(), "ui/bar/frame", {20.0f, -20.0f}, {256.0f, 30.0f});
    // The fill is 248 by 24 inside a frame of 256 by 30, which leaves a border of 4 units at the
    // sides and 3 above and below.
    Image& fill = MakeImage("ExpFill", block.transform(), "ui/bar/exp_fill", {20.0f, -20.0f}, {248.0f, 24.0f});
    // As a horizontal Filled image the bar grows through its fill amount while its rectangle stays
    // put. It starts at 0, so the bar is empty until the amount is set.
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);
    h.expBarFillImage = &fill;
    // Drawn over the top of the panels, on a dark strip of its own so it reads on any of them.
    // Landscape: just under the block. Portrait: under the second row, centred on the screen, so it
    // never lies over the free-spin marker.
    GameObject& warning = Place(MakeRect("SaveWarning", block.transform(), {0.0f, -60.0f}, {400.0f, 30.0f}), L(0, -60, 400, 30),
                                RectPlacement::At({0.0f, 1.0f}, {148.0f, -160.0f}, {400.0f, 30.0f}));
    // In landscape the strip is centred 60 below the block's centre and is 30 high, so its top is
    // at -45, just 3 units under the block's lower edge at -42.
    auto& strip = warning.AddComponent<Image>();
    strip.sprite.name = "ui/panel_dark";
    strip.type = Image::Type::Sliced;
    strip.raycastTarget = false;
    MakeLabel("Label", warning.transform(), MenusHandler::kCannotSaveMessage, {0.0f, 0.0f}, {390.0f, 26.0f}, 18.0f,
              Rgba{1.0f, 0.62f, 0.55f, 1.0f});
    // Hidden while the scene is built; the handler receives the whole strip, so switching that one
    // object shows or hides backing and text together.
    warning.SetActive(false);
    h.saveWarning = &warning;

    // The wallet sits between the free-spin marker and the sign-in controls in landscape, at the top
    // right in portrait.
    GameObject& wallet = MakeRect("Wallet", menu.root->transform(), {0.0f, 0.0f}, {300.0f, 70.0f});
    // The landscape x of 600 follows from its neighbour: the marker starts at 428 and is 164 wide,
    // so it ends at 592 and leaves a gap of 8. In portrait the wallet is scaled to 0.9, which
    // makes it 270 wide.
    Place(wallet, RectPlacement::At({0.0f, 1.0f}, {600.0f, -7.0f}, {300.0f, 70.0f}), RectPlacement::At({1.0f, 1.0f}, {0.0f, -7.0f}, {300.0f, 70.0f}, 0.9f));
    MakeImage("CoinIcon", wallet.transform(), "ui/icon/coin", {-124.0f, 0.0f}, {48.0f, 48.0f});
    // The -100 is the coin icon's right edge, its centre at -124 plus half of 48. The egg count
    // below uses 36 + 24 = 60 in the same way; moving an icon means changing this number too.
    h.coinsTextUI = &Balance("Coins", wallet.transform(), -100.0f, 108.0f, 30.0f, kGold);
    MakeImage("EggIcon", wallet.transform(), "ui/icon/egg", {36.0f, 0.0f}, {48.0f, 48.0f});
    h.eggsTextUI = &Balance("Eggs", wallet.transform(), 60.0f, 80.0f, 30.0f, kGold);
    // A count has to stay on one line, so wrapping is off and best fit shrinks the digits when a
    // large balance outgrows its box.
    for (Text* balance : {h.coinsTextUI.get(), h.eggsTextUI.get()}) {
        balance->wrap = false;
        balance->bestFit = true;
    }

    const Ref<MenusHandler> handler = menu.handler;
    // Slot 1 is the marker in the top rows; BuildHome has already put the home panel's own button
    // in slot 0. Both lead to the same SpinButton call.
    h.FreeSpinButtons[1] = &Place(MakeButton("FreeSpinMarker", menu.root->transform(), "FREE SPIN", {0.0f, 0.0f},
                                             [handler] { if (handler) handler->SpinButton(); }, {170.0f, 64.0f}, "ui/button_orange")
                                      .gameObject(),
                                  RectPlacement::At({0.0f, 1.0f}, {428.0f, -10.0f}, {164.0f, 64.0f}),
                                  RectPlacement::At({0.0f, 1.0f}, {0.0f, -94.0f}, {200.0f, 64.0f}));
    // Takes exactly the rectangle that the Facebook button gets in BuildMainMenuScene. The
    // Facebook button is made later and would cover this one if both were active, so they need to
    // be shown in turn.
    h.SignOutButton = &Place(MakeButton("SignOutButton", menu.root->transform(), "SIGN OUT", {0.0f, 0.0f},
                                        [handler] { if (handler) handler->OnSignOutButtonClickedHandler(); }, {180.0f, 64.0f},
                                        "ui/button_blue")
                                 .gameObject(),
                             kSignInCorner, kSignInCornerPortrait);
}

// The handle a scroll bar moves along its track, so a player sees where in the list they are.
RectTransform* AddBarHandle(GameObject& bar) {
    // The handle has to be added after the bar's track image, as both callers do, so that it draws
    // on top of it.
    Image& handle = MakeFullImage("Handle", bar.transform(), "ui/bar/exp_fill", kWhite);
    handle.type = Image::Type::Sliced;
    // Presses pass through the handle to the bar beneath, so a drag can begin anywhere along the
    // track.
    handle.raycastTarget = false;
    return handle.GetComponent<RectTransform>();
}

// Builds the sentence shown by a card's info button. Coins are tested before eggs, and a price of
// zero in both marks the snake every player starts with. One egg gives "1 golden egg." and two
// give "2 golden eggs."
std::string InfoTextOf(const std::string_view id) {
    const SnakePrice price = AchievementsPanel::PriceOf(id);
    if (price.coins > 0) return PrettyName(id) + ": unlock it for " + std::to_string(price.coins) + " coins.";
    if (price.eggs > 0) return PrettyName(id) + ": unlock it for " + std::to_string(price.eggs) + " golden egg" + (price.eggs > 1 ? "s." : ".");
    return PrettyName(id) + ": every player's first snake.";
}

// The home panel's snake strip with its arrows, the animated preview and the shared info panel.
void BuildShowcase(Menu& menu, GameObject& home) {
    // The strip, its bar and its arrows are separate children of the home panel, so each has its
    // own spot per shape. The content object ties them together: the ScrollRect moves it,
    // CustomMenu sits on it, and the preview is pointed at it.
    Transform& t = home.transform();
    GameObject& view = Place(MakeRect("Showcase", t, {0.0f, 0.0f}, {400.0f, 230.0f}), L(0, 118, 400, 210), L(0, 280, 400, 210));
    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.vertical = false;
    // A card is 150 wide, so a step of 160 leaves 10 units between neighbours.
    constexpr float kStep = 160.0f;
    GameObject& content = MakeRect("Content", view.transform(), {0.0f, 0.0f}, {kStep * SnakeCatalogue::kCount + 280.0f, 230.0f});
    auto& contentRect = *content.GetComponent<RectTransform>();
    // With pivot and anchors on the left edge, an anchored x of 0 lines the content's left edge up
    // with the view's. The strip therefore opens at the first snake whatever the number of cards.
    contentRect.pivot = {0.0f, 0.5f};
    contentRect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    contentRect.SetAnchoredPosition({0.0f, 0.0f});
    scroll.content = &contentRect;
    GameObject& barObject = Place(MakeRect("ScrollBar", t, {0.0f, 0.0f}, {400.0f, 18.0f}), L(0, -4, 400, 18), L(0, 156, 400, 18));
    MakeFullImage("Track", barObject.transform(), "ui/bar/frame", kWhite);  // a player can take hold of the bar
    auto& bar = barObject.AddComponent<Scrollbar>();
    bar.direction = Scrollbar::Direction::LeftToRight;
    // One snake's share of the track, so the handle gets shorter as the catalogue grows.
    bar.size = 1.0f / SnakeCatalogue::kCount;
    bar.handleRect = AddBarHandle(barObject);
    // Links the bar and the ScrollRect, so that dragging the strip moves the handle and dragging
    // the handle moves the strip.
    scroll.horizontalScrollbar = &bar;
    // CustomMenu lives on the content but is handed the bar's object; the two arrow buttons
    // further down go through this component.
    auto& strip = content.AddComponent<CustomMenu>();
    strip.ScrollBar = &barObject;

    // One info popup serves all the cards. It is registered in menu.popups by hand because it does
    // not come from MakePanelPopup; it has no PopupOwner, and its CLOSE button is what hides it
    // here.
    GameObject& info = MakeShade("SnakeInfoPanel", menu.root->transform());
    menu.popups.emplace_back(&info);
    GameObject& box = MakeRect("Box", info.transform(), {0.0f, 0.0f}, {620.0f, 300.0f});
    auto& boxImage = box.AddComponent<Image>();
    boxImage.sprite.name = "ui/panel";
    boxImage.type = Image::Type::Sliced;
    Text& infoText = MakeLabel("InfoText", box.transform(), "", {0.0f, 40.0f}, {560.0f, 140.0f}, 30.0f, kInk);
    const Ref<GameObject> infoRef = &info;
    MakeButton("CloseButton", box.transform(), "CLOSE", {0.0f, -90.0f}, [infoRef] { if (infoRef) infoRef->SetActive(false); },
               {200.0f, 76.0f}, "ui/button_orange");
    // Hidden only after its box, text and button are in place. The Ref stays valid for an inactive
    // object, so the cards can still open it.
    info.SetActive(false);

    // Cards are laid out in catalogue order. Child positions count from the content's centre, so
    // half the content's width is subtracted: card 0 is centred 140 units from the left edge, card
    // 1 at 300 and card 2 at 460.
    for (int i = 0; i < SnakeCatalogue::kCount; ++i) {
        const std::string_view id = SnakeCatalogue::IdAt(i);
        // The object keeps the raw id as its name, while the visible label uses PrettyName.
        GameObject& card = MakeRect(std::string(id), content.transform(),
                                    {140.0f + kStep * static_cast<float>(i) - contentRect.sizeDelta.x * 0.5f, 0.0f}, {150.0f, 200.0f});
        MakeImage("Card", card.transform(), SkinSprite(id, "card"), {0.0f, 10.0f}, {150.0f, 150.0f});
        MakeLabel("Name", card.transform(), PrettyName(id), {0.0f, -85.0f}, {150.0f, 30.0f}, 18.0f, kInk);
        auto& infoControl = card.AddComponent<SnakeInfoText>();
        // The sentence is made once, here, and stored per card; the panel and text references that
        // follow are the same for each card.
        infoControl.snakeInfoText = InfoTextOf(id);
        infoControl.snakeInfoPanel = infoRef;
        infoControl.infoText = &infoText;
        const Ref<SnakeInfoText> infoControlRef = &infoControl;
        MakeButton("InfoButton", card.transform(), "i", {55.0f, 75.0f}, [infoControlRef] { if (infoControlRef) infoControlRef->showText(); },
                   {40.0f, 40.0f}, "ui/button_blue");
    }
    // The arrows are placed on the home panel and not in the content, so they stay still while the
    // cards scroll.
    const Ref<CustomMenu> stripRef = &strip;
    Place(MakeButton("StripPrevious", t, "<", {0.0f, 0.0f}, [stripRef] { if (stripRef) stripRef->Previous(); }, {56.0f, 80.0f}, "ui/button_blue"),
          L(-236, 118, 56, 80), L(-240, 280, 56, 80));
    Place(MakeButton("StripNext", t, ">", {0.0f, 0.0f}, [stripRef] { if (stripRef) stripRef->Next(); }, {56.0f, 80.0f}, "ui/button_blue"),
          L(236, 118, 56, 80), L(240, 280, 56, 80));

    GameObject& preview = Place(MakeRect("Preview", t, {0.0f, 0.0f}, {200.0f, 200.0f}), L(0, -110, 180, 180), L(0, 40, 200, 200));
    // The preview needs the finished content transform, so it comes after the strip has been
    // filled.
    preview.AddComponent<SpriteSheetAnimLoad>().content = &content.transform();
}

// Must be the first panel built, because BuildProgressPanel later adds its PROGRESS button to
// h.Home. The layouts leave room for that button at (420, 160) in landscape and (170, -130) in
// portrait.
void BuildHome(Menu& menu) {
    MenusHandler& h = *menu.handler;
    const Ref<MenusHandler> handler = menu.handler;
    GameObject& home = MakePanel("Home", menu.root->transform(), "SNAKE ARENA");
    h.Home = &home;
    Transform& t = home.transform();
    // Landscape: a column each side of the showcase, above the banner. Portrait: a grid of two
    // columns under it.
    Place(MakeButton("PlayButton", t, "PLAY", {0.0f, 0.0f}, [handler] { if (handler) handler->PlayButton(); }, {300.0f, 100.0f},
                     "ui/button_orange"),
          L(-420, 160, 280, 96), L(-170, -130, 300, 96));
    // The landscape column steps down by 82 for buttons 76 high, leaving 6 units between them; the
    // portrait grid steps by 100 for buttons 84 high, leaving 16. A new button should keep to the
    // same steps.
    Place(MakeButton("ShopButton", t, "SHOP", {0.0f, 0.0f}, [handler] { if (handler) handler->ShopButton(); }),
          L(-420, 70, 240, 76), L(-170, -236, 300, 84));
    Place(MakeButton("SnakesButton", t, "SNAKES", {0.0f, 0.0f}, [handler] { if (handler) handler->SnakeStoreButton(); }),
          L(-420, -12, 240, 76), L(170, -236, 300, 84));
    Place(MakeButton("UnlockButton", t, "UNLOCK", {0.0f, 0.0f}, [handler] { if (handler) handler->AchivementButton(); }),
          L(-420, -94, 240, 76), L(-170, -336, 300, 84));
    Place(MakeButton("SettingsButton", t, "SETTINGS", {0.0f, 0.0f}, [handler] { if (handler) handler->SettingsButton(); }),
          L(-420, -176, 240, 76), L(170, -336, 300, 84));
    // Slot 0 belongs to the home panel and slot 1 to the top rows, so both free-spin controls can
    // be reached through one array.
    h.FreeSpinButtons[0] = &Place(MakeButton("FreeSpinButton", t, "FREE SPIN", {0.0f, 0.0f},
                                             [handler] { if (handler) handler->SpinButton(); }, {220.0f, 84.0f}, "ui/button_orange")
                                      .gameObject(),
                                  L(420, 70, 240, 76), L(-170, -436, 300, 84));
    Place(MakeButton("InviteButton", t, "INVITE", {0.0f, 0.0f},
                     [handler] { if (handler) handler->OnInviteFriendButtonClickedHandler(); }, {220.0f, 84.0f}, "ui/button_blue"),
          L(420, -12, 240, 76), L(170, -436, 300, 84));
    BuildShowcase(menu, home);
    // The builders hide home, play, shop, store, unlock, settings and spin once filled, so none of
    // them is on show when the build ends.
    home.SetActive(false);
}

// Builds the step between PLAY and the match: a chooser with two arrows, and START, which goes to
// the LevelLoader and not to the handler.
void BuildPlayPanel(Menu& menu) {
    MenusHandler& h = *menu.handler;
    GameObject& panel = MakePanel("PlayPanel", menu.root->transform(), "CHOOSE YOUR SNAKE");
    h.playPanel = &panel;
    Transform& t = panel.transform();
    GameObject& chooser = Place(MakeRect("CharsSellection", t, {0.0f, 0.0f}, {600.0f, 260.0f}), L(0, 40, 600, 260), L(0, 120, 600, 260));
    auto& chars = chooser.AddComponent<CharsSellection>();
    // The card named here is just the picture the image begins with; the chooser holds a reference
    // to the image and can replace it.
    Image& head = MakeImage("SelectedSnake", chooser.transform(), SkinSprite("armourd", "card"), {0.0f, 0.0f}, {220.0f, 220.0f});
    chars.selectedSnakeImage = &head;
    // Pairs each id with its card sprite, in the order of kIds, so a snake added to the catalogue
    // appears here without further work.
    for (const std::string_view id : SnakeCatalogue::kIds) chars.snakeSpriteDataCollection.push_back({std::string(id), Sprite{SkinSprite(id, "card")}});
    const Ref<CharsSellection> chooserRef = &chars;
    // The chooser gets the arrow objects as well as their clicks, which lets it switch an arrow on
    // or off.
    chars.previousButtonGObj = &MakeButton("PreviousButton", chooser.transform(), "<", {-220.0f, 0.0f},
                                           [chooserRef] { if (chooserRef) chooserRef->OnPreviousButtonClickedHandler(); },
                                           {90.0f, 90.0f}, "ui/button_blue")
                                    .gameObject();
    chars.nextButtonGObj = &MakeButton("NextButton", chooser.transform(), ">", {220.0f, 0.0f},
                                       [chooserRef] { if (chooserRef) chooserRef->OnNextButtonClickedHandler(); },
                                       {90.0f, 90.0f}, "ui/button_blue")
                                .gameObject();
    // The loader sits on the handler's own object and is looked up once, at build time.
    // BuildMainMenuScene must have added it before this runs, or the Ref would be empty and START
    // would do nothing.
    const Ref<LevelLoader> loader = menu.handler->GetComponent<LevelLoader>();
    Place(MakeButton("StartButton", t, "START", {0.0f, 0.0f}, [loader] { if (loader) loader->OnPlayButtonClickedHandler(); },
                     {300.0f, 100.0f}, "ui/button_orange"),
          L(0, -140, 300, 100), L(0, -200, 300, 100));
    HomeBack(menu, t);
    panel.SetActive(false);
}

// The handler gets both the panel and the coins section inside it, so the section can be switched
// apart from the panel.
void BuildShop(Menu& menu) {
    MenusHandler& h = *menu.handler;
    const Ref<MenusHandler> handler = menu.handler;
    GameObject& shop = MakePanel("Shop", menu.root->transform(), "SHOP");
    h.Shop = &shop;
    GameObject& coins = Place(MakeRect("ShopCoins", shop.transform(), {0.0f, 0.0f}, {800.0f, 400.0f}), L(0, 20, 800, 400), L(0, 60, 660, 400));
    h.ShopCoins = &coins;
    MakeImage("CoinIcon", coins.transform(), "ui/icon/coin", {0.0f, 110.0f}, {120.0f, 120.0f});
    // In portrait the text box is narrower, 620 instead of 760, and 90 high instead of 60, so the
    // sentence has room for a second line.
    Place(MakeLabel("Offer", coins.transform(), "Watch a short video and earn 100 coins.", {0.0f, 0.0f}, {760.0f, 60.0f}, 30.0f, kInk),
          L(0, 10, 760, 60), L(0, 0, 620, 90));
    MakeButton("FreeCoinsButton", coins.transform(), "FREE COINS", {0.0f, -100.0f},
               [handler] { if (handler) handler->OnFreeCoinsButtonClickedHandler(); }, {300.0f, 96.0f}, "ui/button_orange");
    HomeBack(menu, shop.transform());
    shop.SetActive(false);
}

// Room kept each side of a landscape list for its arrows.
constexpr float kListSides = 90.0f;

// One card per snake in a horizontal scrolling list; `fill` adds the entry's own controls.
Ref<ScrollRect> BuildSnakeList(Transform& panel, const std::function<void(GameObject&, std::string_view)>& fill) {
    // As wide as the shape allows: five cards in landscape, three in portrait.
    RectPlacement wide = L(0, 22, 0, 420);
    // Anchoring to both side edges makes the list stretch with the panel. The width of 0 passed to
    // L above is only a filler that the size below replaces.
    wide.anchorMin = {0.0f, 0.5f};
    wide.anchorMax = {1.0f, 0.5f};
    // With stretched anchors the x size is added to the parent's width, so a negative value is a
    // margin: a panel 1280 wide gives a list of 1100, with 90 units free on each side.
    wide.size = {-kListSides * 2.0f, 420.0f};
    GameObject& view = Place(MakeRect("SnakesList", panel, {0.0f, 0.0f}, {1100.0f, 430.0f}), wide, L(0, 60, 660, 420));
    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.vertical = false;
    // A card is 190 wide, so each step leaves 20 units between cards. A list 1100 wide shows five
    // whole steps, and the portrait width of 660 shows three.
    constexpr float kStep = 210.0f;
    GameObject& content = MakeRect("Content", view.transform(), {0.0f, 0.0f}, {kStep * SnakeCatalogue::kCount, 430.0f});
    auto& contentRect = *content.GetComponent<RectTransform>();
    // Left pivot and left anchors again, so that x = 0 shows the first card.
    contentRect.pivot = {0.0f, 0.5f};
    contentRect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    contentRect.SetAnchoredPosition({0.0f, 0.0f});
    scroll.content = &contentRect;
    for (int i = 0; i < SnakeCatalogue::kCount; ++i) {
        const std::string_view id = SnakeCatalogue::IdAt(i);
        // The 15 is half of a 30-card list. It takes the place of half the content's width, so the
        // first card sits flush left when kCount is 30: its centre is at -3150 + 105 = -3045. If
        // the number of snakes changes, this figure has to change with it.
        GameObject& entry = MakeRect(std::string(id), content.transform(), {kStep * (static_cast<float>(i) - 15.0f) + kStep * 0.5f, 0.0f},
                                     {190.0f, 410.0f});
        // The list itself makes only an empty entry named by the id; the store and the unlock
        // panel each add their own children to it.
        fill(entry, id);
    }
    // The caller keeps this reference in its panel component; the unlock panel also uses it to
    // attach a scroll bar and to step the cards.
    return &scroll;
}

// Each entry carries both a locked and an unlocked look: the SnakeInfo group and the SELECT
// button. They share the same space at the foot of the card, so only one of them should be
// visible.
void BuildSnakeStore(Menu& menu) {
    MenusHandler& h = *menu.handler;
    GameObject& panel = MakePanel("SnakeStorePanel", menu.root->transform(), "YOUR SNAKES");
    h.SnakeStorePanel = &panel;
    auto& store = panel.AddComponent<SnakeStorePanel>();
    store.snakesSRect = BuildSnakeList(panel.transform(), [](GameObject& entry, const std::string_view id) {
        Transform& t = entry.transform();
        MakeFullImage("Background", t, "ui/panel_dark", kWhite).raycastTarget = false;
        MakeImage("Card", t, SkinSprite(id, "card"), {0.0f, 80.0f}, {170.0f, 170.0f});
        MakeLabel("Name", t, PrettyName(id), {0.0f, -30.0f}, {180.0f, 40.0f}, 22.0f);
        // Lock and hint hang from one parent, so a single switch hides both.
        GameObject& info = MakeRect("SnakeInfo", t, {0.0f, -130.0f}, {180.0f, 90.0f});
        MakeImage("Lock", info.transform(), "ui/icon/lock", {0.0f, 20.0f}, {48.0f, 48.0f});
        MakeLabel("Hint", info.transform(), "Unlock it first", {0.0f, -28.0f}, {180.0f, 30.0f}, 18.0f, kGold);
        // No click handler is passed here; the lambda knows the entry and its id but not the store
        // component.
        MakeButton("SelectButton", t, "SELECT", {0.0f, -140.0f}, nullptr, {170.0f, 70.0f});
    });
    HomeBack(menu, panel.transform());
    panel.SetActive(false);
}

// Builds the list of snakes to buy, with its own scroll bar, hold-to-scroll arrows and balances.
// The popup passed in is still an empty component at this point; BuildMessagePopup gives it its
// box and text at the end of the scene build.
void BuildUnlockPanel(Menu& menu, const Ref<MessagePopup>& popup) {
    MenusHandler& h = *menu.handler;
    GameObject& panel = MakePanel("UnlockPanel", menu.root->transform(), "UNLOCK SNAKES");
    h.achivementPanel = &panel;
    auto& unlock = panel.AddComponent<AchievementsPanel>();
    unlock.messagePopup = popup;
    unlock.snakesSRect = BuildSnakeList(panel.transform(), [](GameObject& entry, const std::string_view id) {
        Transform& t = entry.transform();
        Image& background = MakeFullImage("Background", t, "ui/panel_dark", kWhite);
        background.raycastTarget = false;
        const SnakePrice price = AchievementsPanel::PriceOf(id);
        // The cost group is a child of the background and not of the entry, so any lookup by path
        // has to go through "Background".
        GameObject& cost = MakeRect("cost", background.transform(), {0.0f, -70.0f}, {180.0f, 44.0f});
        // Eggs decide the currency: a price of 2 eggs shows the egg icon and "2", and anything
        // without eggs shows the coin icon and its coin price, which is "0" for a free snake.
        const bool eggs = price.eggs > 0;
        MakeImage("Icon", cost.transform(), eggs ? "ui/icon/egg" : "ui/icon/coin", {-55.0f, 0.0f}, {40.0f, 40.0f});
        MakeLabel("Price", cost.transform(), std::to_string(eggs ? price.eggs : price.coins), {20.0f, 0.0f}, {110.0f, 40.0f}, 26.0f,
                  kGold);
        MakeImage("Card", t, SkinSprite(id, "card"), {0.0f, 90.0f}, {170.0f, 170.0f});
        MakeLabel("Name", t, PrettyName(id), {0.0f, -20.0f}, {180.0f, 40.0f}, 22.0f);
        // UNLOCK and SELECT share one rectangle. SELECT is made second and would cover UNLOCK if
        // both were active, so an entry should show one or the other.
        MakeButton("GetButton", t, "UNLOCK", {0.0f, -150.0f}, nullptr, {170.0f, 70.0f}, "ui/button_orange");
        MakeButton("SelectButton", t, "SELECT", {0.0f, -150.0f}, nullptr, {170.0f, 70.0f});
    });
    GameObject& barObject = Place(MakeRect("ScrollBar", panel.transform(), {0.0f, 0.0f}, {900.0f, 18.0f}), L(0, -198, 900, 18), L(0, -180, 600, 18));
    MakeFullImage("Track", barObject.transform(), "ui/bar/frame", kWhite);  // a player can take hold of the bar
    auto& bar = barObject.AddComponent<Scrollbar>();
    bar.direction = Scrollbar::Direction::LeftToRight;
    // A fixed share of the track: 162 of 900 units in landscape and 108 of 600 in portrait. Unlike
    // the showcase bar, it does not follow the number of snakes.
    bar.size = 0.18f;
    bar.handleRect = AddBarHandle(barObject);
    // The bar is made after the list, so it is attached here and not inside BuildSnakeList, which
    // the store uses without a bar.
    unlock.snakesSRect->horizontalScrollbar = &bar;
    // Here the mover sits on the bar itself and is also given that bar as its target.
    auto& mover = barObject.AddComponent<CustomMenuAch>();
    mover.ScrollBar = &barObject;
    const Ref<CustomMenuAch> moverRef = &mover;
    // One pass builds the left arrow and one the right, so that the pair cannot drift apart in
    // size or behaviour.
    for (const bool right : {false, true}) {
        // The click handler is left null because HoldButton below reacts to press and release; a
        // click handler too would act a second time for the same tap.
        Button& arrow = MakeButton(right ? "RightArrow" : "LeftArrow", panel.transform(), right ? ">" : "<",
                                   {0.0f, 0.0f}, nullptr, {56.0f, 120.0f}, "ui/button_blue");
        // Beside the list in landscape; under it in portrait, where the list takes the whole width.
        const float side = right ? 1.0f : -1.0f;
        // Multiplying by -side points the offset inward at either edge: +24 on the left, -24 on
        // the right. The arrow is 56 wide and so ends 80 units in, inside the 90 that kListSides
        // keeps free.
        Place(arrow, RectPlacement::At({right ? 1.0f : 0.0f, 0.5f}, {-side * 24.0f, 22.0f}, {56.0f, 120.0f}), L(side * 110.0f, -270, 120, 84));
        auto& hold = arrow.gameObject().AddComponent<HoldButton>();
        const Ref<ScrollRect> listRef = unlock.snakesSRect;
        // `right` is captured by value, since the loop variable is gone when the press comes. The
        // list step is done first and does not depend on the mover, so a tap still moves a card if
        // the mover is missing.
        hold.onDown = [moverRef, listRef, right] {
            // A tap moves one card; holding on keeps the strip moving.
            if (listRef) listRef->StepEntries(right ? 1 : -1);
            if (!moverRef) return;
            if (right) moverRef->Next();
            else moverRef->Previous();
        };
        // Release ends the movement that Next or Previous began; without it the strip would go on
        // moving after the finger lifts.
        hold.onUp = [moverRef] { if (moverRef) moverRef->deafult(); };
    }
    GameObject& wallet = Place(MakeRect("Balance", panel.transform(), {0.0f, 0.0f}, {320.0f, 60.0f}),
                               RectPlacement::At({1.0f, 1.0f}, {-24.0f, -14.0f}, {320.0f, 60.0f}), L(0, 380, 320, 60));
    MakeImage("CoinIcon", wallet.transform(), "ui/icon/coin", {-150.0f, 0.0f}, {44.0f, 44.0f});
    // Same edge rule as in the wallet: the icon is centred at -150 and 44 wide, so its right edge
    // is -128, and the egg icon's is 40 + 22 = 62.
    unlock.coinsText = &Balance("Coins", wallet.transform(), -128.0f, 130.0f, 28.0f, kAmber);
    MakeImage("EggIcon", wallet.transform(), "ui/icon/egg", {40.0f, 0.0f}, {44.0f, 44.0f});
    unlock.eggsText = &Balance("Eggs", wallet.transform(), 62.0f, 88.0f, 28.0f, kAmber);
    HomeBack(menu, panel.transform());
    panel.SetActive(false);
}

// Holds a single control, the sound switch. Image, Toggle, label and SoundVolumeToggle make up one
// object tree, with the behaviour added after the parts it sits beside.
void BuildSettings(Menu& menu) {
    MenusHandler& h = *menu.handler;
    GameObject& panel = MakePanel("Settings", menu.root->transform(), "SETTINGS");
    h.Settings = &panel;
    MakeImage("SoundIcon", panel.transform(), "ui/icon/sound", {-200.0f, 40.0f}, {80.0f, 80.0f});
    GameObject& sound = MakeRect("AudioGame", panel.transform(), {60.0f, 40.0f}, {320.0f, 90.0f});
    auto& image = sound.AddComponent<Image>();
    image.sprite.name = "ui/button/normal";
    image.type = Image::Type::Sliced;
    sound.AddComponent<Toggle>();
    // The label stretches over the whole button; "SOUND: ON" is only its starting text.
    MakeStretch("Label", sound.transform()).AddComponent<Text>().SetText("SOUND: ON");
    sound.AddComponent<SoundVolumeToggle>();
    HomeBack(menu, panel.transform());
    panel.SetActive(false);
}

// Builds the wheel, its counter and SPIN, then the offer of another spin. The wheel's
// SpiningManager is the hub: SPIN and NO THANKS call it directly, and SPIN AGAIN reaches it
// through a FreeSpin component.
void BuildSpinPanel(Menu& menu) {
    MenusHandler& h = *menu.handler;
    GameObject& panel = MakePanel("SpinPanel", menu.root->transform(), "DAILY SPIN");
    h.spinPanel = &panel;
    Transform& t = panel.transform();
    // Landscape: the wheel on the left, its counter and SPIN on the right. Portrait: stacked.
    GameObject& wheelObject = Place(MakeRect("Wheel", t, {0.0f, 0.0f}, {440.0f, 440.0f}), L(-220, -20, 380, 380), L(0, 110, 500, 500));
    auto& wheelImage = wheelObject.AddComponent<Image>();
    wheelImage.sprite.name = "ui/wheel/wheel";
    wheelImage.raycastTarget = false;
    // The sound source shares the wheel's object with SpiningManager and is added before it.
    wheelObject.AddComponent<AudioSource>();
    auto& wheel = wheelObject.AddComponent<SpiningManager>();
    // Hub and pointer are siblings of the wheel and not its children, so turning the wheel leaves
    // them still. They are made after it to draw on top, and their centres have to follow the
    // wheel's in both shapes.
    Place(MakeImage("Hub", t, "ui/wheel/hub", {0.0f, 0.0f}, {110.0f, 110.0f}), L(-220, -20, 96, 96), L(0, 110, 126, 126));
    // The pointer overlaps the rim on purpose: in landscape the wheel's top is at -20 + 190 = 170
    // and the pointer reaches from 223 down to 137.
    Place(MakeImage("Pointer", t, "ui/wheel/pointer", {0.0f, 0.0f}, {70.0f, 98.0f}), L(-220, 180, 62, 86), L(0, 364, 70, 98));
    // The link runs both ways: the handler holds the wheel's object, and the wheel holds the
    // handler's.
    h.spiningManager = &wheelObject;
    wheel.gameMan = &menu.handler->gameObject();

    GameObject& counter = Place(MakeRect("WheelCoins", t, {0.0f, 0.0f}, {320.0f, 70.0f}), L(300, 110, 320, 70), L(0, -200, 320, 70));
    MakeImage("CoinIcon", counter.transform(), "ui/icon/coin", {-110.0f, 0.0f}, {56.0f, 56.0f});
    wheel.coinsAmountTextUI = &MakeLabel("Amount", counter.transform(), "0", {30.0f, 0.0f}, {200.0f, 60.0f}, 36.0f, kAmber);
    // The burst shares the counter's centre in both shapes, so the coins fly out of the number;
    // move the two together.
    GameObject& burst = Place(MakeRect("CoinBurst", t, {0.0f, 0.0f}, {200.0f, 200.0f}), L(300, 110, 200, 200), L(0, -200, 200, 200));
    wheel.coinAnimator = &AddAnimator(burst, {{"playCoinAnim"}});
    const Ref<SpiningManager> wheelRef = &wheel;
    Place(MakeButton("SpinButton", t, "SPIN", {0.0f, 0.0f}, [wheelRef] { if (wheelRef) wheelRef->PlaySpin(); }, {280.0f, 100.0f},
                     "ui/button_orange"),
          L(300, -40, 280, 100), L(0, -316, 280, 100));

    // The offer shades the whole menu as the other popups do, so neither HOME nor the top rows can
    // be pressed beside it. Its box keeps clear of the wheel's coin counter, so the win is seen being
    // counted through the shade, and is solid, so the SPIN control under it does not show through.
    // Landscape: between the counter and the advert banner, so it is low and wide with its two
    // answers side by side. Portrait: over the stopped wheel.
    GameObject& shade = MakePanelPopup(menu, "FreeSpinOffer", panel);
    // The stage is made with the panel as well as the shade, so that offsets inside the offer can
    // be set against those of the wheel, counter and SPIN.
    GameObject& stage = MakePanelStage("Stage", shade.transform(), panel);
    GameObject& offer = Place(MakeRect("FreeSpinPanel", stage.transform(), {0.0f, 0.0f}, {500.0f, 250.0f}), L(300, -72, 500, 250),
                              L(0, 110, 500, 250));
    // In landscape the box spans y from -197 to 53, while the counter's lower edge is at 75, which
    // leaves 22 units clear. In portrait it is centred on the wheel at (0, 110) and is exactly as
    // wide.
    auto& offerBack = offer.AddComponent<Image>();
    offerBack.sprite.name = "ui/panel_dark_solid";
    offerBack.type = Image::Type::Sliced;
    MakeImage("VideoIcon", offer.transform(), "ui/icon/video", {0.0f, 80.0f}, {60.0f, 60.0f});
    MakeLabel("Offer", offer.transform(), "Watch a video for another spin?", {0.0f, 22.0f}, {460.0f, 50.0f}, 26.0f);
    // The two answers are 220 wide and centred at -117 and 117, so 14 units part them. This one
    // starts without a handler because its callback needs the FreeSpin component, which can only
    // be added once the button exists.
    Button& againButton = MakeButton("SpinAgainButton", offer.transform(), "SPIN AGAIN", {-117.0f, -65.0f}, nullptr, {220.0f, 76.0f},
                                     "ui/button_orange");
    auto& again = againButton.gameObject().AddComponent<FreeSpin>();
    again._spinManager = wheelRef;
    // The listener holds a Ref to the component, so a click after the button is destroyed does
    // nothing.
    againButton.onClick.AddListener([againRef = Ref<FreeSpin>(&again)] { if (againRef) againRef->OnFreeSpinClicked(); });
    MakeButton("NoThanksButton", offer.transform(), "NO THANKS", {117.0f, -65.0f},
               [wheelRef] { if (wheelRef) wheelRef->closeFreeSpinPanel(); }, {220.0f, 76.0f}, "ui/button_blue");
    // The wheel gets the shade and not the inner box, so opening or closing the offer also blocks
    // or frees the menu behind it.
    wheel.freeSpinPanel = &shade;
    HomeBack(menu, t);
    panel.SetActive(false);
}

// Where way point i stands: landscape, two rows of nine (the second entered by a jump); portrait, six
// rows of three, each row running the other way from the one above.
Vec2 RoadSpot(const int i, const bool portrait) {
    // Valid for i from 0 to 17. In landscape, points 0 to 8 run left to right from x = -480 to
    // 480, and 17 - i sends the second row back: point 9 takes column 8, straight below point 8,
    // and point 17 ends at column 0.
    if (!portrait) {
        const int row = i / 9;
        const int column = row == 0 ? i : 17 - i;
        return {-480.0f + 120.0f * static_cast<float>(column), row == 0 ? 150.0f : 20.0f};
    }
    const int row = i / 3;
    // Odd rows are mirrored so that the road winds. Point 2 is at the right end of row 0, point 3
    // directly below it at (210, 182), and point 5 at the left end of row 1. Point 17 is the last,
    // at (-210, -290).
    const int column = row % 2 == 0 ? i % 3 : 2 - i % 3;
    return {-210.0f + 210.0f * static_cast<float>(column), 300.0f - 118.0f * static_cast<float>(row)};
}

// A path piece joins two way points of the same row.
bool SameRow(const int a, const int b, const bool portrait) { return portrait ? a / 3 == b / 3 : a / 9 == b / 9; }

// 18 way points; way point 9 is entered by a jump. Eggs on 3, 7, 11, 14 and 17.
void BuildProgressPanel(Menu& menu, GameObject& home) {
    // Builds three things on one panel: the winding road, the runner track below it and the
    // overlay for opening eggs. `home` is needed because the button that opens the road belongs to
    // the home panel.
    GameObject& panel = MakePanel("ProgressPanel", menu.root->transform(), "PROGRESS ROAD");
    auto& road = panel.AddComponent<ProgressPanelManager>();
    Transform& t = panel.transform();
    constexpr std::array<int, 5> kEggs{3, 7, 11, 14, 17};
    for (int i = 0; i < ProgressPanelManager::kRoadLength; ++i) {
        const Vec2 at = RoadSpot(i, false);
        const Vec2 upright = RoadSpot(i, true);
        // The last way point has no successor, so there is one piece fewer than there are points.
        if (i + 1 < ProgressPanelManager::kRoadLength) {
            // A piece shows in a shape only where it joins a row; elsewhere it shrinks away.
            const auto piece = [i](const bool portrait) {
                // The piece still exists at zero size, so the same object can reappear when the
                // screen turns. In landscape this affects only the piece from 8 to 9; in portrait
                // it is each third one, starting with 2 to 3.
                if (!SameRow(i, i + 1, portrait)) return Centred(RoadSpot(i, portrait), {0.0f, 0.0f});
                // Placed halfway between the two points, and as long as the column step: 120 in
                // landscape, 210 in portrait.
                return Centred((RoadSpot(i, portrait) + RoadSpot(i + 1, portrait)) * 0.5f, {portrait ? 210.0f : 120.0f, 26.0f});
            };
            // A piece is made before both way points it joins, so its ends lie under their images.
            Place(MakeImage("Path" + std::to_string(i), t, "ui/road/path", {0.0f, 0.0f}, {120.0f, 26.0f}), piece(false), piece(true));
        }
        GameObject& wayPoint = Place(MakeRect("WayPoint" + std::to_string(i), t, at, {72.0f, 72.0f}), Centred(at, {72.0f, 72.0f}),
                                     Centred(upright, {72.0f, 72.0f}));
        auto& image = wayPoint.AddComponent<Image>();
        image.sprite.name = "ui/road/waypoint";
        image.raycastTarget = false;
        // The tag marks the point that is reached by a jump, where landscape has no path piece
        // leading in.
        if (i == 9) wayPoint.SetTag(ProgressPanelManager::kTeleportTag);
        // The closed egg is a child of its way point, raised by 40, and so moves with it between
        // the shapes.
        if (std::find(kEggs.begin(), kEggs.end(), i) != kEggs.end()) {
            MakeImage("Egg", wayPoint.transform(), "ui/road/egg_closed", {0.0f, 40.0f}, {72.0f, 84.0f});
        }
        // Points are added in road order, so a position in this collection is also the way point's
        // number.
        road.wayPointsTrCollection.push_back(&wayPoint.transform());
    }
    // The stick starts as a child of way point 0, so the collection must be filled before this
    // line.
    Image& stick = MakeImage("Stick", road.wayPointsTrCollection[0]->transform(), "ui/road/stick", {0.0f, 0.0f}, {44.0f, 78.0f});
    road.stickTr = &stick.transform();

    GameObject& wallet = Place(MakeRect("Balance", t, {0.0f, 0.0f}, {320.0f, 60.0f}),
                               RectPlacement::At({1.0f, 1.0f}, {-24.0f, -14.0f}, {320.0f, 60.0f}), L(0, 386, 320, 60));
    MakeImage("CoinIcon", wallet.transform(), "ui/icon/coin", {-150.0f, 0.0f}, {44.0f, 44.0f});
    road.coinsTextUI = &Balance("Coins", wallet.transform(), -128.0f, 130.0f, 28.0f, kAmber);
    MakeImage("EggIcon", wallet.transform(), "ui/icon/egg", {40.0f, 0.0f}, {44.0f, 44.0f});
    road.eggsTextUI = &Balance("Eggs", wallet.transform(), 62.0f, 88.0f, 28.0f, kAmber);

    // The runner track: start mark, twelve cakes and four eggs, with its RUN control.
    // The stops keep their spacing along the track; in portrait the whole track is scaled to the width.
    GameObject& track = Place(MakeRect("RunnerTrack", t, {0.0f, 0.0f}, {1100.0f, 120.0f}), L(0, -140, 1100, 120), L(0, -362, 1100, 120, 0.55f));
    // Everything on the track is its child, so the portrait scale of 0.55 shrinks spacing and
    // markers together: the track's 1100 units become 605.
    MakeImage("Track", track.transform(), "ui/runner/track", {0.0f, 0.0f}, {1060.0f, 40.0f});
    auto& runner = track.AddComponent<RunnerAnimation>();
    // An object of 1 by 1 without an image; it only carries the EggsAnim component that the runner
    // is given.
    GameObject& eggsObject = MakeRect("RunnerEggs", track.transform(), {0.0f, 0.0f}, {1.0f, 1.0f});
    auto& eggsAnim = eggsObject.AddComponent<EggsAnim>();
    runner.eggsAnim = &eggsObject;
    runner.runner0 = &MakeImage("StartMark", track.transform(), "ui/road/waypoint_done", {-500.0f, 0.0f}, {40.0f, 40.0f}).transform();
    // Separate counters, because cakes and eggs go into separate arrays while sharing one row of
    // stops.
    int cake = 0, egg = 0;
    for (int stop = 1; stop <= 16; ++stop) {
        // Stops are 62 apart, starting from the mark at -500: stop 1 is at -438, stop 4 at -252
        // and stop 16 at 492.
        const Vec2 at{-500.0f + 62.0f * static_cast<float>(stop), 0.0f};
        // Each fourth stop is an egg, so stops 4, 8, 12 and 16 fill the four egg slots and the
        // other twelve fill the cake slots. Changing the loop's end or this divisor would break
        // the match with the arrays.
        if (stop % 4 == 0) {
            Image& marker = MakeImage("egg" + std::to_string(egg + 1), track.transform(), "ui/runner/egg", at, {54.0f, 54.0f});
            // The same index is used for the marker, the open egg and its animator, so the three
            // always belong to one egg; object names count from 1.
            runner.eggs[static_cast<std::size_t>(egg)] = &marker.transform();
            GameObject& open = MakeImage("egg0" + std::to_string(egg + 1), track.transform(), "ui/road/egg_open", at + Vec2{0.0f, 40.0f},
                                         {90.0f, 80.0f}).gameObject();
            eggsAnim.eggObjs[static_cast<std::size_t>(egg)] = &open;
            eggsAnim.eggs[static_cast<std::size_t>(egg)] = &AddAnimator(open, {{"playEggAnim"}});
            ++egg;
        } else {
            Image& marker = MakeImage("cake" + std::to_string(cake + 1), track.transform(), "ui/runner/cake", at, {46.0f, 46.0f});
            runner.cakes[static_cast<std::size_t>(cake)] = &marker.transform();
            ++cake;
        }
    }
    // Made after the stops so that the runner draws over them, and placed on the start mark.
    runner.runner = &MakeImage("Runner", track.transform(), "ui/runner/runner", {-500.0f, 0.0f}, {60.0f, 60.0f}).transform();
    // In landscape the count sits above RUN, whose top is at 16 + 70 = 86, with 6 units between.
    // In portrait it moves beside it: RUN reaches 196 units in from the edge and the count starts
    // at 204.
    runner.coinsAmountTextUI = &Place(MakeLabel("WheelCoins", t, "0", {0.0f, 0.0f}, {150.0f, 40.0f}, 24.0f, kAmber),
                                      RectPlacement::At({1.0f, 0.0f}, {-16.0f, 92.0f}, {180.0f, 40.0f}),
                                      RectPlacement::At({1.0f, 0.0f}, {-204.0f, 30.0f}, {160.0f, 40.0f}));
    auto& starter = track.AddComponent<RunnerStarter>();
    starter.runner = &runner;
    // The runner spends from and reports to the same coin label as the road, so the panel shows
    // one balance; that label has to exist by now.
    starter.coinsTextUI = road.coinsTextUI;
    const Ref<RunnerStarter> starterRef = &starter;
    Place(MakeButton("RunButton", t, "RUN", {0.0f, 0.0f}, [starterRef] { if (starterRef) starterRef->OnRunButtonClickedHandler(); },
                     kSmallButton, "ui/button_orange"),
          kRunCorner, kRunCorner);

    // Fully transparent but still an image across the whole panel, so it can catch presses meant
    // for the road and RUN beneath it. HOME is added later and therefore lies above it.
    GameObject& block = MakeStretch("BlockOverlay", t);
    block.AddComponent<Image>().color = Rgba{0.0f, 0.0f, 0.0f, 0.0f};
    road.blockOverlayGObj = &block;
    // An opening egg shades the whole menu as the other popups do. Its reward reads just under the
    // egg and above the runner track: in landscape the egg stands higher to leave that room.
    GameObject& backdrop = MakePanelPopup(menu, "EggOverlay", panel);
    // The road gets the shade itself, so switching it shows or hides the eggs, the messages and
    // the darkened menu as one.
    road.eggOpenAnimationsOverlayGObj = &backdrop;
    Transform& stage = MakePanelStage("Stage", backdrop.transform(), panel).transform();
    // These are plain texts and are not computed from the rewards, so a change in what an egg pays
    // must be repeated here. Their order matches the indexes of the egg animations.
    constexpr std::array<const char*, 4> kMessages{"+6000 coins!", "+10000 coins!", "+20000 coins!", "+6000 coins and 2 golden eggs!"};
    // The four eggs share one spot and so do the four messages, so only one pair should be active
    // at a time.
    for (std::size_t i = 0; i < 4; ++i) {
        Image& open = MakeImage("EggAnimation" + std::to_string(i), stage, "ui/road/egg_open", {0.0f, 0.0f}, {256.0f, 224.0f});
        // In landscape the egg's lower edge is at 96 - 112 = -16, which is where the message
        // begins; the message ends at -76, just above the track's top at -80. Raising the height
        // of either one breaks this fit.
        Place(open, L(0, 96, 256, 224), L(0, 40, 256, 224));
        // "reset" is declared as a trigger, so it clears itself once it has been used and the
        // animation can be replayed.
        AddAnimator(open.gameObject(), {{"reset", AnimatorParameterType::Trigger}});
        road.eggAnimationsCollection[i] = &open.gameObject();
        Text& message = Place(MakeLabel("Message" + std::to_string(i), stage, kMessages[i], {0.0f, 0.0f}, {1000.0f, 60.0f}, 44.0f, kGold),
                              L(0, -46, 1000, 60), L(0, -150, 640, 120));
        // The longest message must also fit the portrait width of 640, so the font may shrink.
        message.bestFit = true;
        road.messagesCollection[i] = &message.gameObject();
    }

    const Ref<GameObject> panelRef = &panel;
    const Ref<MenusHandler> handler = menu.handler;
    // HomeBack is not used because the handler is given no reference to this panel. The panel is
    // hidden first, and HomeButton then brings the menu back.
    Place(MakeButton("HomeButton", t, "HOME", {0.0f, 0.0f}, [panelRef, handler] {
        if (panelRef) panelRef->SetActive(false);
        if (handler) handler->HomeButton();
    }, kSmallButton, "ui/button_blue"), kHomeCorner, kHomeCorner);
    // The home panel's control that shows the road (the road resets itself each time it is shown).
    Place(MakeButton("ProgressButton", home.transform(), "PROGRESS", {0.0f, 0.0f}, [panelRef] { if (panelRef) panelRef->SetActive(true); },
                     {300.0f, 100.0f}, "ui/button_orange"),
          L(420, 160, 280, 96), L(170, -130, 300, 96));
}

// Builds the first choice a player gets: guest, Facebook or Apple. Guest goes to the handler, the
// two logins go to FacebookScript.
void BuildSignInPanel(Menu& menu, FacebookScript& signIn) {
    MenusHandler& h = *menu.handler;
    const Ref<MenusHandler> handler = menu.handler;
    const Ref<FacebookScript> signInRef = &signIn;
    GameObject& panel = MakeStretch("FBPanel", menu.root->transform());
    // The shade covers the whole canvas, so the menu behind cannot be pressed while the choice is
    // open.
    panel.AddComponent<Image>().color = kShade;
    GameObject& box = MakeRect("Box", panel.transform(), {0.0f, 0.0f}, {640.0f, 520.0f});
    auto& boxImage = box.AddComponent<Image>();
    boxImage.sprite.name = "ui/panel";
    boxImage.type = Image::Type::Sliced;
    MakeImage("Logo", box.transform(), "ui/logo", {0.0f, 140.0f}, {480.0f, 180.0f});
    MakeButton("GuestButton", box.transform(), "PLAY AS GUEST", {0.0f, -40.0f}, [handler] { if (handler) handler->guest(); },
               {540.0f, 96.0f}, "ui/button_orange");
    MakeButton("FacebookButton", box.transform(), "LOG IN WITH FACEBOOK", {0.0f, -160.0f},
               [signInRef] { if (signInRef) signInRef->FBlogin(); }, {540.0f, 96.0f}, "ui/button_blue");
    // Sign in with Apple, offered only where the platform supports it.
    box.GetComponent<RectTransform>()->sizeDelta.y += 120.0f;
    // The box was just made 120 taller for this button. It grows from its centre, so the lower
    // edge moves from -260 to -320, and the button, which ends at -316, fits inside. The
    // AppleSignInOffer sits on the panel and holds the button's object.
    panel.AddComponent<AppleSignInOffer>().appleLoginButton =
        &MakeButton("AppleButton", box.transform(), "SIGN IN WITH APPLE", {0.0f, -268.0f},
                    [signInRef] { if (signInRef) signInRef->AppleLogin(); }, {540.0f, 96.0f}, "ui/button_blue")
             .gameObject();
    // Handler and sign-in script both keep the panel, since either a guest choice or a finished
    // login can end it.
    h.FBPanel = &panel;
    signIn.faceLoginPanel = &panel;
}

// Fills the popup object that BuildMainMenuScene created earlier. Only children are added here, so
// the object's place among the canvas's siblings does not change.
void BuildMessagePopup(Menu& menu, MessagePopup& popup) {
    GameObject& go = popup.gameObject();
    go.AddComponent<Image>().color = kShade;
    GameObject& box = MakeRect("Box", go.transform(), {0.0f, 0.0f}, {620.0f, 340.0f});
    auto& boxImage = box.AddComponent<Image>();
    boxImage.sprite.name = "ui/panel";
    boxImage.type = Image::Type::Sliced;
    popup.messageText = &MakeLabel("Message", box.transform(), "", {0.0f, 50.0f}, {560.0f, 160.0f}, 30.0f, kInk);
    const Ref<MessagePopup> popupRef = &popup;
    MakeButton("CloseButton", box.transform(), "OK", {0.0f, -100.0f}, [popupRef] { if (popupRef) popupRef->OnCloseButtonClickedHandler(); },
               {200.0f, 80.0f}, "ui/button_orange");
    // The handler shares the popup that the unlock panel already holds, so both write to one
    // message box.
    menu.handler->messagePopup = popupRef;
}

}  // namespace

// Puts the scene together in an order that matters: the handler and its loader, the panels, the
// top rows, the sign-in parts, and last the popups. Later siblings draw over earlier ones, and
// several builders read references that an earlier one stored in the handler.
void BuildMainMenuScene() {
    // Done before BuildHome adds the SpriteSheetAnimLoad for the preview.
    RegisterSpriteSheetAnimKind();
    GameObject& handlerObject = GameObject::Create("MenusHandler");
    handlerObject.AddComponent<AudioSource>();
    // Has to be on this object before BuildPlayPanel looks it up for START.
    handlerObject.AddComponent<LevelLoader>();
    Menu menu;
    menu.handler = &handlerObject.AddComponent<MenusHandler>();
    GameObject& canvas = MakeCanvas("MenuCanvas", 0, true);
    menu.root = &canvas;
    // The first child of the canvas, so everything else draws over it; it takes no presses.
    MakeFullImage("Background", canvas.transform(), "", Rgba{0.36f, 0.27f, 0.62f, 1.0f}).raycastTarget = false;

    BuildHome(menu);
    BuildPlayPanel(menu);
    BuildShop(menu);
    BuildSnakeStore(menu);
    // The popup object exists before the unlock panel so the panel can keep a reference to it.
    GameObject& popupObject = MakeStretch("MessagePopup", canvas.transform());
    // Only the component is added for now. An address is enough for the unlock panel, and the
    // contents follow at the end.
    auto& popup = popupObject.AddComponent<MessagePopup>();
    BuildUnlockPanel(menu, &popup);
    BuildSettings(menu);
    BuildSpinPanel(menu);
    // Dereferences the home panel that BuildHome stored, so it cannot run before it.
    BuildProgressPanel(menu, *menu.handler->Home);
    BuildProfileBlock(menu);

    GameObject& signInObject = GameObject::Create("FacebookScript");
    auto& signIn = signInObject.AddComponent<FacebookScript>();
    MenusHandler& h = *menu.handler;
    // Shares its corner with SIGN OUT. The button is stored in the handler and, below, in the
    // sign-in script, so both can switch it.
    h.LoginWithFacebookButton = &Place(MakeButton("LoginWithFacebookButton", canvas.transform(), "FACEBOOK", {0.0f, 0.0f},
                                                  [ref = Ref<FacebookScript>(&signIn)] { if (ref) ref->FBlogin(); }, {180.0f, 64.0f},
                                                  "ui/button_blue").gameObject(),
                                       kSignInCorner, kSignInCornerPortrait);
    h.LoginWithAppleButton = &Place(MakeButton("LoginWithAppleButton", canvas.transform(), "APPLE", {0.0f, 0.0f},
                                               [ref = Ref<FacebookScript>(&signIn)] { if (ref) ref->AppleLogin(); }, {160.0f, 64.0f},
                                               "ui/button_blue").gameObject(),
                                    kAppleCorner, kAppleCornerPortrait);
    // Hidden from the start, so a platform without Apple sign-in does not show it even briefly.
    h.LoginWithAppleButton->SetActive(false);
    signIn.guestFacebookLoginButton = h.LoginWithFacebookButton;
    signIn.guestAppleLoginButton = h.LoginWithAppleButton;
    // Filled in by BuildProfileBlock; before that call this reference would be empty.
    signIn.signOutButton = h.SignOutButton;
    BuildSignInPanel(menu, signIn);
    // The panels' popups shade the top rows too (wallet, free spin, sign-in), as the message popup
    // does; the message popup draws over everything else on the menu.
    for (const Ref<GameObject>& shown : menu.popups) {
        // Each popup in turn becomes the last sibling, so they end up in the order they were
        // registered, above the panels and the top rows.
        if (shown) shown->transform().SetAsLastSibling();
    }
    // Must follow the loop, or one of the raised popups would cover a message.
    popupObject.transform().SetAsLastSibling();
    BuildMessagePopup(menu, popup);
}

}  // namespace sa::content
