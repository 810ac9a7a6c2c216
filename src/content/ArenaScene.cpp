// The match scene "GameScene222": floor, walls and scenery, the match's controllers, the camera and
// the HUD (energy, mass, level, coins, eggs, picture, experience bar, boost button, ranking board,
// game-over panel, joystick, in-scene loading display).
#include <cmath>
#include <string>

#include "arena/BoostButton.h"
#include "arena/CameraFollow.h"
#include "arena/ConnectionNotice.h"
#include "arena/GameManager.h"
#include "arena/GameOverPanel.h"
#include "arena/RankingPanel.h"
#include "chat/ChatPanelLayout.h"
#include "chat/ChatUI.h"
#include "chat/VantorChatManager.h"
#include "content/ArenaContent.h"
#include "core/Log.h"
#include "content/BoostHold.h"
#include "content/GameplayLoad.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/ui.h"
#include "platform/visuals.h"
#include "rooms/ConnectAndJoinRandom.h"
#include "rooms/GameMultiplayer.h"
#include "net/view/Network.h"
#include "world/FoodMaster.h"

namespace sa {

namespace {

GameObject& Element(const std::string& name, Transform& parent, const Vec2 anchor, const Vec2 position, const Vec2 size) {
    GameObject& go = GameObject::Create(name, parent);
    auto& rect = go.AddComponent<RectTransform>();
    rect.SetAnchors(anchor, anchor);
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(position);
    return go;
}

Text& Label(const std::string& name, Transform& parent, const Vec2 anchor, const Vec2 position, const Vec2 size,
            const std::string& text, const float fontSize = 40.0f) {
    auto& label = Element(name, parent, anchor, position, size).AddComponent<Text>();
    label.SetText(text);
    label.fontSize = fontSize;
    return label;
}

Image& Picture(const std::string& name, Transform& parent, const Vec2 anchor, const Vec2 position, const Vec2 size,
               const std::string& sprite) {
    auto& image = Element(name, parent, anchor, position, size).AddComponent<Image>();
    image.sprite.name = sprite;
    return image;
}

Image& Fill(const std::string& name, Transform& parent, const Vec2 anchor, const Vec2 position, const Vec2 size,
            const std::string& sprite) {
    Image& image = Picture(name, parent, anchor, position, size, sprite);
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Horizontal;
    return image;
}

// HUD labels sit over every ground (snow included), so they carry a dark outline.
Text& Outlined(Text& text) {
    text.edge = TextEdge::Outline;
    text.edgeColor = Rgba{0.0f, 0.0f, 0.0f, 0.85f};
    return text;
}

Text& Left(Text& text) {
    text.alignment = TextAnchor::MiddleLeft;
    return text;
}

Text& Right(Text& text) {
    text.alignment = TextAnchor::MiddleRight;
    return text;
}

constexpr float kRankingScale = 0.42f;
// The on-screen joystick's centre from the bottom-left corner, and its size, in canvas units.
constexpr float kJoystickCentre = 210.0f;
constexpr float kJoystickSize = 256.0f;

void BuildWalls() {
    const Vec2 lo = ArenaContent::kFloorMin, hi = ArenaContent::kFloorMax;
    const Vec2 mid = (lo + hi) * 0.5f, span = hi - lo;
    struct Wall {
        const char* name;
        Vec3 centre, size;
    };
    const Wall walls[] = {
        {"WallNorth", {mid.x, 0.0f, hi.y + 0.5f}, {span.x + 2.0f, 2.0f, 1.0f}},
        {"WallSouth", {mid.x, 0.0f, lo.y - 0.5f}, {span.x + 2.0f, 2.0f, 1.0f}},
        {"WallEast", {hi.x + 0.5f, 0.0f, mid.y}, {1.0f, 2.0f, span.y + 2.0f}},
        {"WallWest", {lo.x - 0.5f, 0.0f, mid.y}, {1.0f, 2.0f, span.y + 2.0f}},
    };
    // Each wall is a row of short boxes, so the trigger step meets each through its cells.
    GameObject& root = GameObject::Create("Walls");
    constexpr float kSegment = 4.0f;
    for (const Wall& w : walls) {
        GameObject& wall = GameObject::Create(w.name, root.transform());
        wall.transform().SetPosition(w.centre);
        auto& sprite = wall.AddComponent<SpriteRenderer>();
        sprite.sprite.name = "walls/stone";
        sprite.size = {w.size.x, w.size.z};
        const bool alongX = w.size.x > w.size.z;
        const float length = alongX ? w.size.x : w.size.z;
        const int pieces = static_cast<int>(std::ceil(length / kSegment));
        for (int i = 0; i < pieces; ++i) {
            GameObject& piece = GameObject::Create("Segment", wall.transform());
            piece.SetTag("Obstacle");
            const float offset = -length / 2.0f + kSegment * (static_cast<float>(i) + 0.5f);
            piece.transform().SetLocalPosition(alongX ? Vec3{offset, 0.0f, 0.0f} : Vec3{0.0f, 0.0f, offset});
            piece.AddComponent<BoxCollider>().size = alongX ? Vec3{kSegment, 1.0f, 1.0f} : Vec3{1.0f, 1.0f, kSegment};
        }
    }
    // Deadly scenery between the zones.
    struct Rock {
        const char* sprite;
        Vec3 at;
        float radius;
    };
    const Rock rocks[] = {
        {"walls/rock0", {12.0f, 0.0f, -20.0f}, 1.2f},   {"walls/rock1", {-5.0f, 0.0f, -45.0f}, 1.0f},
        {"walls/ice_block", {45.0f, 0.0f, -60.0f}, 1.0f}, {"walls/cactus", {0.0f, 0.0f, -95.0f}, 0.8f},
        {"walls/rock0", {-45.0f, 0.0f, -110.0f}, 1.2f}, {"walls/rock1", {40.0f, 0.0f, 20.0f}, 1.0f},
    };
    GameObject& scenery = GameObject::Create("Scenery");
    for (const Rock& r : rocks) {
        GameObject& rock = GameObject::Create("Rock", scenery.transform());
        rock.SetTag("Obstacle");
        rock.transform().SetPosition(r.at);
        rock.AddComponent<SphereCollider>().radius = r.radius;
        auto& sprite = rock.AddComponent<SpriteRenderer>();
        sprite.sprite.name = r.sprite;
        sprite.size = {2.0f * r.radius, 2.0f * r.radius};
    }
}

// The whole canvas, whatever its shape: landscape and phone screens keep the HUD in their corners.
GameObject& FullScreen(const std::string& name, Transform& parent) {
    GameObject& go = Element(name, parent, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    go.GetComponent<RectTransform>()->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    return go;
}

GameOverPanel& BuildGameOver(Transform& canvas) {
    GameObject& root = FullScreen("GameOverPanel", canvas);
    auto& panel = root.AddComponent<GameOverPanel>();
    Image& backdrop = FullScreen("Background", root.transform()).AddComponent<Image>();
    backdrop.color = Rgba{0.0f, 0.0f, 0.0f, 0.0f};
    GameObject& body = Element("Container", root.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 1000.0f});
    // Panels, bars and buttons are nine-sliced: their corners stay at the size they were baked at,
    // however large the panel is drawn, so nothing is blown up blurred.
    Image& bodyImage = body.AddComponent<Image>();
    bodyImage.sprite.name = "ui/panel";
    bodyImage.type = Image::Type::Sliced;
    // Ink on the light panel.
    constexpr Rgba kInk{0.17f, 0.13f, 0.30f, 1.0f};
    Text& title = Label("Title", body.transform(), {0.5f, 0.5f}, {0.0f, 380.0f}, {700.0f, 120.0f}, "<b>GAME OVER</b>", 72.0f);
    title.color = kInk;
    const char* rows[] = {"Kills", "Score", "Exp"};
    Ref<Text> texts[3];
    Ref<Image> bars[3];
    for (int i = 0; i < 3; ++i) {
        const float y = 180.0f - 160.0f * static_cast<float>(i);
        Label(std::string(rows[i]) + "Caption", body.transform(), {0.5f, 0.5f}, {-200.0f, y}, {300.0f, 80.0f}, rows[i]).color = kInk;
        Text& count = Label(std::string(rows[i]) + "Text", body.transform(), {0.5f, 0.5f}, {200.0f, y}, {300.0f, 80.0f}, "0");
        count.color = kInk;
        texts[i] = Ref<Text>(count);
        Picture(std::string(rows[i]) + "Bar", body.transform(), {0.5f, 0.5f}, {0.0f, y - 60.0f}, {600.0f, 30.0f}, "ui/bar/frame").type =
            Image::Type::Sliced;
        bars[i] = Ref<Image>(Fill(std::string(rows[i]) + "Fill", body.transform(), {0.5f, 0.5f}, {0.0f, y - 60.0f}, {590.0f, 24.0f},
                                  "ui/bar/exp_fill"));
    }
    GameObject& home = Element("HomeButton", body.transform(), {0.5f, 0.5f}, {0.0f, -380.0f}, {360.0f, 120.0f});
    Image& homeImage = home.AddComponent<Image>();
    homeImage.sprite.name = "ui/button/normal";
    homeImage.type = Image::Type::Sliced;
    auto& homeButton = home.AddComponent<Button>();
    Label("Label", home.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {360.0f, 120.0f}, "HOME");
    GameObject& restart = Element("RestartButton", body.transform(), {0.5f, 0.5f}, {0.0f, -520.0f}, {360.0f, 120.0f});
    Image& restartImage = restart.AddComponent<Image>();
    restartImage.sprite.name = "ui/button_blue/normal";
    restartImage.type = Image::Type::Sliced;
    auto& restartButton = restart.AddComponent<Button>();
    Label("Label", restart.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {360.0f, 120.0f}, "RESTART");
    const Ref<GameOverPanel> self(panel);
    homeButton.onClick.AddListener([self] { if (self) self->OnHomeButtonClickedHandler(); });
    restartButton.onClick.AddListener([self] { if (self) self->OnRestartButtonClickedHandler(); });
    // A landscape canvas is less tall than the panel: it shrinks there, so its bottom stays on the
    // screen of a wide display.
    ShapeLayout::Attach(body, RectPlacement::At({0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 1000.0f}, 0.8f),
                        RectPlacement::At({0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 1000.0f}));
    panel.backgroundImage = Ref<Image>(backdrop);
    panel.panelContainerRTr = Ref<RectTransform>(body.GetComponent<RectTransform>());
    panel.titleTextRTr = Ref<RectTransform>(title.GetComponent<RectTransform>());
    panel.killsText = texts[0], panel.scoreText = texts[1], panel.expText = texts[2];
    panel.killsBottomRowFillImage = bars[0], panel.scoreBottomRowFillImage = bars[1], panel.expBottomRowFillImage = bars[2];
    panel.homeButtonGObj = Ref<GameObject>(home);
    panel.restartButtonGObj = Ref<GameObject>(restart);
    return panel;
}

// Over the match, under the game-over panel: the connection's state, and HOME once the room is lost.
void BuildConnectionNotice(Transform& canvas) {
    GameObject& holder = Element("ConnectionNotice", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto& notice = holder.AddComponent<ConnectionNotice>();
    GameObject& panel = Element("Panel", holder.transform(), {0.5f, 0.5f}, {0.0f, 120.0f}, {640.0f, 300.0f});
    Image& backdrop = panel.AddComponent<Image>();
    backdrop.sprite.name = "ui/panel_dark_solid";
    backdrop.type = Image::Type::Sliced;
    Text& message = Outlined(Label("Message", panel.transform(), {0.5f, 0.5f}, {0.0f, 50.0f}, {580.0f, 150.0f},
                                   ConnectionNotice::kReconnecting, 40.0f));
    GameObject& home = Element("HomeButton", panel.transform(), {0.5f, 0.5f}, {0.0f, -80.0f}, {300.0f, 100.0f});
    Image& homeImage = home.AddComponent<Image>();
    homeImage.sprite.name = "ui/button/normal";
    homeImage.type = Image::Type::Sliced;
    auto& homeButton = home.AddComponent<Button>();
    Label("Label", home.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 100.0f}, "HOME");
    const Ref<ConnectionNotice> self(notice);
    homeButton.onClick.AddListener([self] { if (self) self->OnHomeButtonClickedHandler(); });
    notice.panel = Ref<GameObject>(panel);
    notice.messageText = Ref<Text>(message);
    notice.homeButton = Ref<GameObject>(home);
    panel.SetActive(false);
}

void BuildRanking(Transform& canvas) {
    // The rows keep their own spacing inside the board; the whole board is scaled down into the corner.
    GameObject& root = Element("Ranking", canvas, {1.0f, 1.0f}, {-24.0f, -72.0f}, {480.0f, 1200.0f});
    auto* rootRect = root.GetComponent<RectTransform>();
    rootRect->pivot = {1.0f, 1.0f};
    rootRect->SetAnchoredPosition({-24.0f, -72.0f});
    root.transform().SetLocalScale(Vec3{kRankingScale, kRankingScale, 1.0f});
    root.AddComponent<CanvasGroup>();
    GameObject& marker = Element("Me", root.transform(), {0.5f, 0.5f}, {0.0f, 550.0f}, {460.0f, 100.0f});
    marker.AddComponent<Image>().sprite.name = "ui/ranking/row_self";
    std::vector<RankingPanel::RankingItem> rows;
    for (int r = 0; r < 10; ++r) {
        GameObject& row = Element("Row" + std::to_string(r), root.transform(), {0.5f, 0.5f},
                                  {0.0f, RankingPanel::kTopRowY - RankingPanel::kRowSpacing * static_cast<float>(r)}, {460.0f, 100.0f});
        row.AddComponent<Image>().sprite.name = "ui/ranking/row";
        // Name and score keep the same margin from the row's rounded ends.
        Text& name = Label("PlayerName", row.transform(), {0.5f, 0.5f}, {-60.0f, 0.0f}, {310.0f, 96.0f}, "", 56.0f);
        name.alignment = TextAnchor::MiddleLeft;
        name.wrap = false;
        name.bestFit = true;
        Text& score = Label("PlayerScore", row.transform(), {0.5f, 0.5f}, {160.0f, 0.0f}, {110.0f, 96.0f}, "", 56.0f);
        score.alignment = TextAnchor::MiddleRight;
        score.wrap = false;
        score.bestFit = true;
        rows.push_back({Ref<Text>(name), Ref<Text>(score)});
    }
    auto& panel = root.AddComponent<RankingPanel>();
    panel.playerRanks = std::move(rows);
    panel.Group = Ref<CanvasGroup>(root.GetComponent<CanvasGroup>());
    panel.me = Ref<Image>(marker.GetComponent<Image>());
    // The board is drawn small, so the toggle's touch area reaches well past its pill: a finger finds
    // it without the pill crowding the corner. It ends at the board's top, clear of the first row.
    GameObject& toggle = Element("Toggle", root.transform(), {0.5f, 1.0f}, {0.0f, 75.0f}, {360.0f, 150.0f});
    toggle.AddComponent<Image>().color = Rgba{1.0f, 1.0f, 1.0f, 0.0f};
    const Ref<RankingPanel> board(panel);
    toggle.AddComponent<Button>().onClick.AddListener([board] { if (board) board->OnToggerShow(); });
    GameObject& pill = Element("Pill", toggle.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 70.0f});
    pill.AddComponent<Image>().sprite.name = "ui/button_orange/normal";
    Outlined(Label("Label", pill.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 70.0f}, "TOP", 44.0f));
}

ChatPanelParts BuildHud(GameManager& gm) {
    GameObject& canvasObject = GameObject::Create("Canvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    Transform& canvas = canvasObject.transform();

    GameObject& hud = FullScreen("GameplayPanel", canvas);
    Transform& h = hud.transform();
    gm.gameplayPanel = Ref<GameObject>(hud);
    // Top-left: picture, level and experience, coins and eggs.
    const Vec2 topLeft{0.0f, 1.0f};
    gm.profilePicture = Ref<Image>(Picture("ProfilePicture", h, topLeft, {100.0f, -100.0f}, {150.0f, 150.0f}, "ui/avatar/default"));
    gm.profilePicture->roundMask = true;  // a downloaded picture sits inside the round frame
    gm.currentLevelText = Ref<Text>(Outlined(Left(Label("LevelText", h, topLeft, {350.0f, -60.0f}, {300.0f, 64.0f}, "Level 1", 48.0f))));
    Picture("ExpBarFrame", h, topLeft, {350.0f, -122.0f}, {300.0f, 40.0f}, "ui/bar/frame");
    gm.expBarFillImage = Ref<Image>(Fill("ExpBarFill", h, topLeft, {350.0f, -122.0f}, {292.0f, 32.0f}, "ui/bar/exp_fill"));
    Picture("CoinIcon", h, topLeft, {64.0f, -220.0f}, {60.0f, 60.0f}, "ui/icon/coin");
    gm.coinsText = Ref<Text>(Outlined(Left(Label("CoinsText", h, topLeft, {180.0f, -220.0f}, {150.0f, 60.0f}, "0"))));
    Picture("EggIcon", h, topLeft, {300.0f, -220.0f}, {60.0f, 60.0f}, "ui/icon/egg");
    gm.eggsText = Ref<Text>(Outlined(Left(Label("EggsText", h, topLeft, {416.0f, -220.0f}, {150.0f, 60.0f}, "0"))));
    // Bottom-right: energy and mass beside the boost button.
    const Vec2 bottomRight{1.0f, 0.0f};
    gm.energyText = Ref<Text>(Outlined(Right(Label("EnergyText", h, bottomRight, {-470.0f, 250.0f}, {360.0f, 60.0f}, "Energy: 100", 44.0f))));
    gm.massText = Ref<Text>(Outlined(Right(Label("MassText", h, bottomRight, {-470.0f, 180.0f}, {360.0f, 60.0f}, "Mass: 0", 44.0f))));

    GameObject& boost = Element("BoostButton", h, bottomRight, {-170.0f, 190.0f}, {192.0f, 192.0f});
    boost.AddComponent<Image>().sprite.name = "ui/boost/button";
    boost.AddComponent<Button>();
    boost.AddComponent<BoostButton>();
    boost.AddComponent<BoostHold>();
    gm.energyButtonFillImage = Ref<Image>(Fill("BoostFill", boost.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {192.0f, 192.0f}, "ui/boost/fill"));
    gm.energyButtonFillImage->fillMethod = Image::FillMethod::Radial360;

    GameObject& stick = Element("Joystick", h, {0.0f, 0.0f}, {kJoystickCentre, kJoystickCentre}, {kJoystickSize, kJoystickSize});
    stick.SetTag("Joystick");
    stick.AddComponent<Image>().sprite.name = "ui/joystick/base";
    auto& joystick = stick.AddComponent<Joystick>();
    Image& knob = Picture("Knob", stick.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {128.0f, 128.0f}, "ui/joystick/knob");
    joystick.knob = Ref<RectTransform>(knob.GetComponent<RectTransform>());
    joystick.knobTravel = (kJoystickSize - 128.0f) * 0.5f;  // the knob's rim reaches the base's

    BuildRanking(h);
    // The chat sits over the HUD, its button below the top-left cluster; the game-over panel covers both.
    const ChatPanelParts chat = ChatPanelLayout::Build(canvas);
    if (chat.panel && chat.panel->liveChatButton)
        if (auto* rect = chat.panel->liveChatButton->GetComponent<RectTransform>()) rect->SetAnchoredPosition({110.0f, -310.0f});
    // The message window opens below that button, so the picture, level and wallet above it stay
    // readable instead of showing through the window's shade, and it leaves the joystick free to steer
    // with: above it on a tall screen, beside it on a wide one.
    if (chat.panel && chat.panel->chatContainerGObj) {
        constexpr float kTop = 310.0f + 32.0f + 24.0f;  // the button's centre, half its height, a gap
        constexpr float kClearOfStick = kJoystickCentre + kJoystickSize * 0.5f + 24.0f;
        constexpr float kEdge = 20.0f;
        const auto window = [](const float x, const float bottom) {
            RectPlacement p;
            p.anchorMin = {0.0f, 0.0f};
            p.anchorMax = {0.0f, 1.0f};
            p.pivot = {0.0f, 0.0f};
            p.position = {x, bottom};
            p.size = {460.0f, -(kTop + bottom)};
            return p;
        };
        ShapeLayout::Attach(*chat.panel->chatContainerGObj, window(kClearOfStick, kEdge), window(kEdge, kClearOfStick));
    }
    BuildConnectionNotice(canvas);
    gm.gameOverPanel = Ref<GameOverPanel>(BuildGameOver(canvas));

    // The in-scene loading display: GameplayLoad sits two levels below the object it takes down.
    GameObject& display = FullScreen("GameplayLoadDisplay", canvas);
    display.AddComponent<Image>().color = Rgba{0.1f, 0.1f, 0.15f, 1.0f};
    GameObject& spinner = Element("Spinner", display.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {128.0f, 128.0f});
    spinner.AddComponent<Image>().sprite.name = "ui/loading/spinner";
    GameObject& loader = Element("Loader", spinner.transform(), {0.5f, 0.5f}, {0.0f, -140.0f}, {600.0f, 80.0f});
    loader.AddComponent<Text>().SetText("Loading...");
    auto& load = loader.AddComponent<GameplayLoad>();
    display.AddComponent<GameplayLoadDisplay>().load = Ref<GameplayLoad>(load);
    return chat;
}

// The room entry tells the chat client when the room is joined and when the rooms connection ends.
// With the embedded services the chat server runs beside the rooms one on its own port, known only
// once connecting started it; without a known chat service the chat stays off.
void ConnectChat(ConnectAndJoinRandom& entry, VantorChatManager* manager) {
    if (!manager) return;
    const Ref<VantorChatManager> chat(*manager);
    entry.OnJoinedRoomEvent = [chat](const std::string& nickname, const std::string& room) {
        if (!chat) return;
        if (const auto local = Network::EmbeddedChat()) chat->UseChatService(local->host, local->port, local->appId);
        if (!chat->HasChatService()) {
            log::Info("### OnJoinedRoom ### no chat service is configured; the chat stays off");
            return;
        }
        chat->UseChatTicket(Network::ChatTicket());
        chat->OnJoinedRoomHandler(Network::LocalPlayer().userId, nickname, room);
    };
    entry.OnDisconnectedEvent = [chat] {
        if (chat) chat->OnRoomsDisconnectedHandler();
    };
}

}  // namespace

void ArenaContent::RegisterScene() {
    SceneManager::Register(std::string(kSceneName), kSceneBuildIndex, [] {
        GameObject& floor = GameObject::Create("ArenaFloor");
        auto& ground = floor.AddComponent<SpriteRenderer>();
        ground.sprite.name = "ground/floor";
        ground.size = kFloorMax - kFloorMin;
        ground.sortingOrder = -200;
        floor.transform().SetPosition(Vec3{(kFloorMin.x + kFloorMax.x) * 0.5f, -0.5f, (kFloorMin.y + kFloorMax.y) * 0.5f});
        BuildWalls();

        GameObject& cameraObject = GameObject::Create("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.transform().SetRotation(math::Euler(90.0f, 0.0f, 0.0f));
        auto& camera = cameraObject.AddComponent<Camera>();
        camera.orthographicSize = 9.0f;
        auto& follow = cameraObject.AddComponent<CameraFollow>();
        follow.myCamera = Ref<Camera>(camera);

        GameObject& manager = GameObject::Create("GameManager");
        auto& gm = manager.AddComponent<GameManager>();
        for (const std::string& path : SnakeTemplatePaths()) gm.snakePrefab.push_back(Templates::Load(path));
        gm.cameraFollow = Ref<CameraFollow>(follow);
        const ChatPanelParts chat = BuildHud(gm);

        GameObject& field = GameObject::Create("FoodMaster");
        auto& food = field.AddComponent<FoodMaster>();
        food.lava1 = Templates::Load("FoodManager/lava1");
        food.lava2 = Templates::Load("FoodManager/lava2");
        food.snow1 = Templates::Load("FoodManager/snow1");
        food.snow2 = Templates::Load("FoodManager/snow2");
        food.desert1 = Templates::Load("FoodManager/desert1");
        food.grass1 = Templates::Load("FoodManager/GreenMeadow");
        food.grass2 = Templates::Load("FoodManager/grass2");

        GameObject& network = GameObject::Create("Network");
        ConnectChat(network.AddComponent<ConnectAndJoinRandom>(), chat.manager);
        network.AddComponent<PlayerSpawner>().playerTemplate = std::string(kPlayerTemplate);
        network.AddComponent<GameMultiplayer>();
    });
}

}  // namespace sa
