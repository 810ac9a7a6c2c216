#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/ui.h"
#include "platform/visuals.h"
#include "render/GameRenderer.h"
#include "render/SceneCollector.h"
#include "render/InputBridge.h"

namespace sa::render::test {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// A fresh engine, a 320x200 offscreen stage, a main camera 10 units tall (20 pixels per unit)
// looking down on (5, 3), and a canvas whose units are pixels.
class GameRendererTest : public RenderFixture {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(1.0 / 60.0);
        RenderFixture::SetUp();
        Screen::SetSize(320, 200);
        GameObject& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({5.0f, 6.5f, 3.0f});
        auto& camera = cam.AddComponent<sa::Camera>();
        camera.orthographicSize = 5.0f;
        camera.backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    void TearDown() override {
        Engine::Reset();
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    SpriteRenderer& Sprite(const std::string& name, const Vec3 at, const Rgba colour, const int order) {
        GameObject& go = GameObject::Create(name);
        go.transform().SetPosition(at);
        auto& sr = go.AddComponent<SpriteRenderer>();
        sr.sprite.name = "white";
        sr.size = {2.0f, 2.0f};
        sr.color = colour;
        sr.sortingOrder = order;
        return sr;
    }
    GameObject& Canvas() {
        GameObject& go = GameObject::Create("Canvas");
        go.AddComponent<RectTransform>();
        auto& canvas = go.AddComponent<sa::Canvas>();
        canvas.scaleMode = sa::Canvas::ScaleMode::ConstantPixelSize;
        return go;
    }
    // An element of `size` pixels with its bottom-left at `at` (screen pixels from the bottom-left).
    GameObject& Element(const std::string& name, GameObject& parent, const Vec2 at, const Vec2 size) {
        GameObject& go = GameObject::Create(name, parent.transform());
        auto& rect = go.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
        rect.pivot = {0.0f, 0.0f};
        rect.sizeDelta = size;
        rect.SetAnchoredPosition(at);
        return go;
    }
    Image Draw() {
        FrameLoop::RunFrame();
        renderer.DrawFrame(*painter);
        return Frame();
    }

    GameRenderer renderer;
};

TEST_F(GameRendererTest, TheArenaIsSeenFromAboveAroundTheCamera) {
    Sprite("centre", {5.0f, 0.0f, 3.0f}, {1, 0, 0, 1}, 0);
    Sprite("north", {5.0f, 0.0f, 6.0f}, {0, 1, 0, 1}, 0);  // +z: up the screen
    Sprite("east", {9.0f, 0.0f, 3.0f}, {0, 0, 1, 1}, 0);   // +x: to the right
    const Image f = Draw();
    EXPECT_TRUE(Near(f.At(160, 100), kRed, 2));
    EXPECT_TRUE(Near(f.At(160, 40), kGreen, 2));
    EXPECT_TRUE(Near(f.At(240, 100), kBlue, 2));
    EXPECT_TRUE(Near(f.At(10, 190), {0, 0, 0, 255}, 2));  // the camera's clear colour
}

TEST_F(GameRendererTest, ALabelOutsideEveryCanvasStandsInTheWorldOverTheSprites) {
    Sprite("under", {5.0f, 0.0f, 3.0f}, {0, 0, 1, 1}, 0);
    GameObject& name = GameObject::Create("Name");
    name.transform().SetPosition({5.0f, 0.5f, 3.0f});
    auto& label = name.AddComponent<sa::Text>();
    label.SetPlainText("<b>WWWW</b>");
    label.fontSize = 24.0f;
    label.color = {1, 1, 1, 1};
    const Image shown = Draw();
    // Light letters over the blue sprite around the label's floor point (the screen's centre), with a
    // dark outline; the markup characters are drawn as they are.
    EXPECT_GT(CountNear(shown, 100, 90, 120, 20, {255, 255, 255, 255}, 90), 10);
    EXPECT_GT(CountNear(shown, 100, 90, 120, 20, {0, 0, 0, 255}, 90), 5);
    name.SetActive(false);
    EXPECT_EQ(CountNear(Draw(), 100, 90, 120, 20, {255, 255, 255, 255}, 90), 0);
}

TEST_F(GameRendererTest, EachNewBodyPartDrawsUnderTheOnesBeforeIt) {
    // A head and parts added behind it with falling sorting orders, each overlapping the one before.
    Sprite("head", {5.0f, 0.0f, 3.0f}, {1, 0, 0, 1}, 10000);
    Sprite("part1", {5.0f, 0.0f, 2.0f}, {0, 1, 0, 1}, 9999);
    Sprite("part2", {5.0f, 0.0f, 1.0f}, {0, 0, 1, 1}, 9998);
    const Image f = Draw();
    EXPECT_TRUE(Near(f.At(160, 115), kRed, 2));    // head over part1
    EXPECT_TRUE(Near(f.At(160, 135), kGreen, 2));  // part1 over part2
    EXPECT_TRUE(Near(f.At(160, 155), kBlue, 2));
}

TEST_F(GameRendererTest, TurningScalingTintingAndHidingFollowTheObjects) {
    SpriteRenderer& arrow = Sprite("arrow", {5.0f, 0.0f, 3.0f}, {1, 1, 1, 1}, 0);
    arrow.sprite.name = "arrow";
    arrow.transform().SetRotation(math::Euler(0.0f, 90.0f, 0.0f));  // forward turns to +x
    SpriteRenderer& critter = Sprite("critter", {10.0f, 0.0f, 3.0f}, {1.0f, 0.35f, 0.35f, 1.0f}, 0);
    critter.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    SpriteRenderer& hidden = Sprite("hidden", {1.0f, 0.0f, 3.0f}, {0, 1, 0, 1}, 0);
    hidden.gameObject().SetActive(false);
    const Image f = Draw();
    EXPECT_TRUE(Near(f.At(170, 100), {255, 255, 255, 255}, 10));
    EXPECT_TRUE(Near(f.At(150, 100), kBlue, 10));
    EXPECT_TRUE(Near(f.At(260 - 28, 100), {255, 89, 89, 255}, 3));  // 1.5 x 2 units: 60 pixels wide
    EXPECT_TRUE(Near(f.At(80, 100), {0, 0, 0, 255}, 2));
}

TEST_F(GameRendererTest, AnimatorLooksShowWhileTheirStateOrFlagHolds) {
    SpriteRenderer& head = Sprite("head", {5.0f, 0.0f, 3.0f}, {1, 1, 1, 1}, 0);
    auto& animator = head.gameObject().AddComponent<Animator>();
    animator.SetController(std::make_shared<AnimatorController>(
        AnimatorController::WithParameters({{"morti", AnimatorParameterType::Bool, false}})));
    SceneCollector::SetLook("param:morti", {0.0f, {255, 60, 60, 255}});
    EXPECT_TRUE(Near(Draw().At(160, 100), {255, 255, 255, 255}, 2));
    animator.SetBool("morti", true);
    EXPECT_TRUE(Near(Draw().At(160, 100), {255, 60, 60, 255}, 2));
    animator.SetBool("morti", false);
    EXPECT_TRUE(Near(Draw().At(160, 100), {255, 255, 255, 255}, 2));
    SceneCollector::ClearLooks();
}

TEST_F(GameRendererTest, LiveParticlesAreDrawnWhereTheyFly) {
    GameObject& go = GameObject::Create("Sparks");
    go.transform().SetPosition({9.0f, 0.0f, 3.0f});
    auto& particles = go.AddComponent<ParticleSystem>();
    particles.main().startSpeed = 0.0f;
    particles.main().startSize = 1.0f;
    particles.main().startLifetime = 5.0f;
    particles.main().startColor = {0.0f, 1.0f, 0.0f, 1.0f};
    particles.main().rateOverTime = 0.0f;
    particles.main().playOnAwake = false;
    particles.Emit(3);
    const Image f = Draw();
    EXPECT_TRUE(Near(f.At(240, 100), kGreen, 30));
    EXPECT_TRUE(Near(f.At(160, 100), {0, 0, 0, 255}, 2));
}

TEST_F(GameRendererTest, HudLabelAndBarShowOverTheArena) {
    Sprite("ground", {5.0f, -1.0f, 3.0f}, {0, 0, 1, 1}, -100).size = {30.0f, 30.0f};
    GameObject& canvas = Canvas();
    GameObject& bar = Element("Bar", canvas, {20, 20}, {200, 20});  // bottom-left of the screen
    auto& fill = bar.AddComponent<sa::Image>();
    fill.color = {0, 1, 0, 1};
    fill.type = sa::Image::Type::Filled;
    fill.fillMethod = sa::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0.25f);
    GameObject& label = Element("Energy", canvas, {10, 150}, {300, 40});
    auto& text = label.AddComponent<sa::Text>();
    text.fontSize = 24;
    text.alignment = TextAnchor::MiddleLeft;
    text.color = {1, 1, 1, 1};
    text.SetText("Energy: 100");
    const Image f = Draw();
    // The bar: its bottom-left pixel row is 180 from the top; a quarter of 200 is filled.
    EXPECT_TRUE(Near(f.At(30, 170), kGreen, 2));
    EXPECT_TRUE(Near(f.At(65, 170), kGreen, 2));
    EXPECT_TRUE(Near(f.At(75, 170), kBlue, 2));
    // The label: white ink on the blue ground, inside its box near the top.
    EXPECT_GT(CountNear(f, 10, 10, 300, 40, {255, 255, 255, 255}, 40), 60);
    EXPECT_EQ(CountNear(f, 0, 60, 320, 100, {255, 255, 255, 255}, 40), 0);
    fill.SetFillAmount(1.0f);
    text.SetText("");
    const Image full = Draw();
    EXPECT_TRUE(Near(full.At(210, 170), kGreen, 2));
    EXPECT_EQ(CountNear(full, 10, 10, 300, 40, {255, 255, 255, 255}, 40), 0);
}

TEST_F(GameRendererTest, AnImageDrawnLargerThanBakedUsesItsSharpCopy) {
    struct Case {
        float side;  // pixels on the screen; "dot" is baked at 8
        Color seen;
    };
    for (const Case c : {Case{8.0f, {255, 255, 255, 255}}, Case{6.0f, {255, 255, 255, 255}}, Case{30.0f, kBlue}}) {
        GameObject& canvas = Canvas();
        Element("Picture", canvas, {100, 50}, {c.side, c.side}).AddComponent<sa::Image>().sprite.name = "dot";
        const Image f = Draw();
        const int middle = static_cast<int>(100.0f + c.side * 0.5f);
        EXPECT_TRUE(Near(f.At(middle, static_cast<int>(200.0f - 50.0f - c.side * 0.5f)), c.seen, 2)) << c.side;
        Destroy(&canvas);
        FrameLoop::RunFrame();
    }
}

TEST_F(GameRendererTest, FadedGroupsAndHiddenCanvasesDrawNothing) {
    GameObject& canvas = Canvas();
    GameObject& panel = Element("Panel", canvas, {0, 0}, {320, 200});
    panel.AddComponent<sa::Image>().color = {1, 0, 0, 1};
    auto& group = panel.AddComponent<CanvasGroup>();
    group.alpha = 0.5f;
    Image f = Draw();
    EXPECT_TRUE(Near(f.At(100, 100), {128, 0, 0, 255}, 3));
    group.alpha = 0.0f;
    f = Draw();
    EXPECT_TRUE(Near(f.At(100, 100), {0, 0, 0, 255}, 2));
    group.alpha = 1.0f;
    canvas.SetActive(false);
    f = Draw();
    EXPECT_TRUE(Near(f.At(100, 100), {0, 0, 0, 255}, 2));
}

TEST_F(GameRendererTest, ScrollListsClipToTheirViewport) {
    GameObject& canvas = Canvas();
    GameObject& view = Element("View", canvas, {100, 50}, {100, 100});
    auto& scroll = view.AddComponent<ScrollRect>();
    GameObject& content = Element("Content", view, {0, 0}, {100, 400});
    scroll.content = content.GetComponent<RectTransform>();
    GameObject& row = Element("Row", content, {-50, -50}, {300, 300});  // spills far outside the view
    row.AddComponent<sa::Image>().color = {0, 1, 0, 1};
    const Image f = Draw();
    EXPECT_EQ(CountNear(f, 0, 0, 320, 200, kGreen, 2), 100 * 100);
}

TEST_F(GameRendererTest, TurnedUiImagesAreDrawnTurnedAboutTheirPivot) {
    GameObject& canvas = Canvas();
    // The arrow's white half is on top; its element's pivot is its bottom-left corner.
    GameObject& go = Element("Arrow", canvas, {100, 50}, {40, 40});
    go.AddComponent<sa::Image>().sprite.name = "arrow";
    Image f = Draw();
    EXPECT_TRUE(Near(f.At(120, 118), {255, 255, 255, 255}, 10));  // top half
    EXPECT_TRUE(Near(f.At(120, 142), kBlue, 10));                  // bottom half
    // A quarter turn clockwise about the bottom-left corner: the picture hangs below that corner,
    // white half on the right.
    go.transform().Rotate({0.0f, 0.0f, -90.0f});
    f = Draw();
    EXPECT_TRUE(Near(f.At(130, 170), {255, 255, 255, 255}, 10));
    EXPECT_TRUE(Near(f.At(110, 170), kBlue, 10));
    EXPECT_TRUE(Near(f.At(120, 118), {0, 0, 0, 255}, 10)) << "nothing is left where the unturned picture lay";
}

TEST_F(GameRendererTest, ButtonsShowHoverAndPressAndClickOnReleaseInside) {
    GameObject& canvas = Canvas();
    GameObject& go = Element("Play", canvas, {100, 50}, {100, 60});
    go.AddComponent<sa::Image>().color = {1, 1, 1, 1};
    auto& button = go.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&clicks] { ++clicks; });
    InputBridge bridge;
    const PixelSize screen{320, 200};
    const auto pointer = [&](const InputEvent::Kind kind, const float x, const float y) {
        InputEvent e;
        e.kind = kind;
        e.button = 1;
        e.position = {x, y};  // top-left origin, as the window gives it
        bridge.Feed(e, screen);
    };
    const Color normal = Draw().At(150, 120);
    pointer(InputEvent::Kind::PointerMove, 150, 120);
    const Color hovered = Draw().At(150, 120);
    pointer(InputEvent::Kind::PointerDown, 150, 120);
    const Color pressed = Draw().At(150, 120);
    EXPECT_GT(normal.r, hovered.r);
    EXPECT_GT(hovered.r, pressed.r);
    EXPECT_EQ(clicks, 0);  // pressing is not clicking
    pointer(InputEvent::Kind::PointerUp, 152, 121);
    EXPECT_EQ(clicks, 1);
    // Released outside: no click.
    pointer(InputEvent::Kind::PointerDown, 150, 120);
    pointer(InputEvent::Kind::PointerUp, 10, 10);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.pressed());
    // An unusable button is never clicked.
    button.interactable = false;
    pointer(InputEvent::Kind::PointerDown, 150, 120);
    pointer(InputEvent::Kind::PointerUp, 150, 120);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GameRendererTest, ARoundMaskedPictureShowsOnlyInsideItsCutsEllipse) {
    // A 64x32 red picture; the image shows its left 32x32 square through a round window.
    auto picture = std::make_shared<Texture2D>(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) picture->SetPixel(x, y, {255, 0, 0, 255});
    GameObject& canvas = Canvas();
    auto& avatar = Element("Avatar", canvas, {100, 60}, {80, 80}).AddComponent<sa::Image>();
    avatar.sprite.texture = picture;
    avatar.sprite.rect = UiRect{0.0f, 0.0f, 32.0f, 32.0f};
    avatar.roundMask = true;
    auto& square = Element("Square", canvas, {200, 60}, {80, 80}).AddComponent<sa::Image>();
    square.sprite.texture = picture;
    square.sprite.rect = UiRect{0.0f, 0.0f, 32.0f, 32.0f};
    const Image f = Draw();
    // The window: red at the middle and along the middles of the edges, clear in the corners.
    EXPECT_TRUE(Near(f.At(140, 100), kRed, 4));
    EXPECT_TRUE(Near(f.At(104, 100), kRed, 30));
    EXPECT_TRUE(Near(f.At(140, 63), kRed, 30));
    for (const auto& [x, y] : {std::pair{103, 63}, std::pair{176, 63}, std::pair{103, 137}, std::pair{176, 137}}) {
        EXPECT_TRUE(Near(f.At(x, y), {0, 0, 0, 255}, 4)) << x << "," << y;
    }
    // Without the window the same cut fills its square.
    EXPECT_TRUE(Near(f.At(203, 63), kRed, 4));
    // A disc's share of its square: a quarter of pi.
    const double share = static_cast<double>(CountNear(f, 100, 60, 80, 80, kRed, 100)) / CountNear(f, 200, 60, 80, 80, kRed, 100);
    EXPECT_NEAR(share, 3.14159 / 4.0, 0.04);
}

TEST_F(GameRendererTest, TheWindowsPointerDragsFlingsAndWheelsAList) {
    GameObject& canvas = Canvas();
    GameObject& view = Element("View", canvas, {20, 50}, {200, 100});
    auto& list = view.AddComponent<ScrollRect>();
    list.vertical = false;
    GameObject& content = Element("Content", view, {0, 0}, {1000, 100});
    list.content = content.GetComponent<RectTransform>();
    int clicks = 0;
    GameObject& entry = Element("Entry", content, {0, 0}, {100, 100});
    entry.AddComponent<sa::Image>();
    entry.AddComponent<Button>().onClick.AddListener([&clicks] { ++clicks; });
    InputBridge bridge;
    const PixelSize screen{320, 200};
    const auto feed = [&](const InputEvent::Kind kind, const float x, const float wheel = 0.0f) {
        InputEvent e;
        e.kind = kind;
        e.button = 1;
        e.position = {x, 100};  // top-left origin: the list's middle row
        e.wheel = wheel;
        bridge.Feed(e, screen);
    };
    feed(InputEvent::Kind::PointerDown, 70);
    for (int i = 1; i <= 8; ++i) {
        FrameLoop::RunFrame();
        // Two events in one frame, as a fast mouse gives: they make one sample of the speed.
        feed(InputEvent::Kind::PointerMove, 70.0f - 10.0f * static_cast<float>(i) + 5.0f);
        feed(InputEvent::Kind::PointerMove, 70.0f - 10.0f * static_cast<float>(i));
    }
    EXPECT_NEAR(list.horizontalNormalizedPosition(), 80.0f / 800.0f, 1e-3f);
    feed(InputEvent::Kind::PointerUp, -10);
    EXPECT_EQ(clicks, 0) << "a drag is no click";
    EXPECT_NEAR(list.velocity().x, -600.0f, 12.0f) << "ten pixels a frame, however the events fall in it";
    FrameLoop::RunFrames(30);
    EXPECT_GT(list.horizontalNormalizedPosition(), 0.2f) << "the fling carried the list on";
    const float flung = list.horizontalNormalizedPosition();
    Input::SetMousePosition({100.0f, 100.0f});
    feed(InputEvent::Kind::Wheel, 0, 2.0f);  // up the wheel: towards the left end on a sideways list
    EXPECT_LT(list.horizontalNormalizedPosition(), flung);
}

TEST_F(GameRendererTest, PicturesHeldInMemoryShowOnTheUiAndInTheScene) {
    // A 2x1 picture: red on the left, green on the right; the UI shows its right pixel only.
    auto picture = std::make_shared<Texture2D>(2, 1);
    picture->SetPixel(0, 0, {255, 0, 0, 255});
    picture->SetPixel(1, 0, {0, 255, 0, 255});
    GameObject& canvas = Canvas();
    auto& avatar = Element("Avatar", canvas, {20, 20}, {40, 40}).AddComponent<sa::Image>();
    avatar.sprite.texture = picture;
    avatar.sprite.rect = UiRect{1.0f, 0.0f, 1.0f, 1.0f};
    auto& whole = Element("Whole", canvas, {100, 20}, {40, 40}).AddComponent<sa::Image>();
    whole.sprite.texture = picture;
    // In the scene, 2 units wide (40 pixels) at the camera's centre, pivot at the picture's centre.
    SpriteRenderer& sr = Sprite("pic", {5.0f, 0.0f, 3.0f}, {1, 1, 1, 1}, 0);
    sr.sprite = sa::Sprite{"", picture, UiRect{}, Vec2{0.5f, 0.5f}};
    const Image f = Draw();
    EXPECT_TRUE(Near(f.At(22, 160), kGreen, 4));
    EXPECT_TRUE(Near(f.At(58, 178), kGreen, 4));
    EXPECT_TRUE(Near(f.At(105, 160), kRed, 4));
    EXPECT_TRUE(Near(f.At(135, 160), kGreen, 4));
    EXPECT_TRUE(Near(f.At(145, 100), kRed, 4));
    EXPECT_TRUE(Near(f.At(175, 100), kGreen, 4));
    // A picture that is destroyed falls back to the image's name, and with none draws nothing.
    picture->Destroy();
    avatar.sprite.name = "white";
    const Image g = Draw();
    EXPECT_TRUE(Near(g.At(40, 160), {255, 255, 255, 255}, 4));
    EXPECT_FALSE(Near(g.At(120, 160), kRed, 40));
}

TEST_F(GameRendererTest, TiledUiImagesRepeatTheirSprite) {
    GameObject& canvas = Canvas();
    auto& strip = Element("Strip", canvas, {20, 20}, {32, 64}).AddComponent<sa::Image>();
    strip.sprite.name = "arrow";  // 32 pixels: white over blue
    strip.type = sa::Image::Type::Tiled;
    const Image f = Draw();
    // Rows 116..180 from the top: white, blue, white, blue in 16-pixel bands.
    EXPECT_TRUE(Near(f.At(36, 124), {255, 255, 255, 255}, 10));
    EXPECT_TRUE(Near(f.At(36, 140), kBlue, 10));
    EXPECT_TRUE(Near(f.At(36, 156), {255, 255, 255, 255}, 10));
    EXPECT_TRUE(Near(f.At(36, 172), kBlue, 10));
}

TEST_F(GameRendererTest, LabelEdgesMakeWhiteTextReadOnWhiteGround) {
    GameObject& canvas = Canvas();
    auto& snow = Element("Snow", canvas, {0, 0}, {320, 200}).AddComponent<sa::Image>();
    snow.color = {1, 1, 1, 1};
    auto& text = Element("Energy", canvas, {10, 150}, {300, 40}).AddComponent<sa::Text>();
    text.fontSize = 24;
    text.alignment = TextAnchor::MiddleLeft;
    text.color = {1, 1, 1, 1};
    text.SetText("Energy: 100");
    const Color dark{0, 0, 0, 255};
    struct Case {
        TextEdge edge;
        bool darkInk;
    };
    int outlineInk = 0;
    int shadowInk = 0;
    for (const Case c : {Case{TextEdge::None, false}, Case{TextEdge::Shadow, true}, Case{TextEdge::Outline, true}}) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        text.edge = c.edge;
        text.edgeColor = {0, 0, 0, 1};
        const Image f = Draw();
        const int ink = CountNear(f, 10, 10, 300, 40, dark, 60);
        EXPECT_EQ(ink > 40, c.darkInk) << ink;
        if (c.edge == TextEdge::Shadow) shadowInk = ink;
        if (c.edge == TextEdge::Outline) outlineInk = ink;
        // Nothing dark strays outside the label's box and its edge.
        EXPECT_EQ(CountNear(f, 0, 60, 320, 140, dark, 60), 0);
    }
    EXPECT_GT(outlineInk, shadowInk) << "an outline rings the letters, a shadow lies on one side";
}

TEST(InputBridgeKeys, KeysAndPointerReachTheEngine) {
    Engine::Reset();
    Time::UseFixedStep(1.0 / 60.0);
    InputBridge bridge;
    const PixelSize screen{320, 200};
    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.key = "left";
    bridge.Feed(key, screen);
    key.key = "space";
    bridge.Feed(key, screen);
    key.key = "f11";
    EXPECT_EQ(bridge.Feed(key, screen), InputBridge::WindowAction::ToggleFullscreen);
    InputEvent quit;
    quit.kind = InputEvent::Kind::Quit;
    EXPECT_EQ(bridge.Feed(quit, screen), InputBridge::WindowAction::Quit);
    InputEvent finger;
    finger.kind = InputEvent::Kind::PointerDown;
    finger.pointer = 1;
    finger.position = {40, 150};
    bridge.BeginFrame();
    bridge.Feed(finger, screen);
    bridge.EndFrame();
    FrameLoop::RunFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_LT(Input::GetAxisRaw("Horizontal"), 0.0f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 50.0f);  // the engine counts from the bottom
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButton(0));  // the first finger also holds the mouse
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 40.0f);
    bridge.BeginFrame();
    bridge.EndFrame();
    FrameLoop::RunFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Engine::Reset();
}

}  // namespace
}  // namespace sa::render::test
