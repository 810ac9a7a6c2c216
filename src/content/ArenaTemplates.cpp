// The templates of the match: snakes, food, critters, zones, bot and player.
#include <array>
#include <string>

#include "arena/PlayerControl.h"
#include "arena/SnakeHead.h"
#include "arena/SnakeMovement.h"
#include "content/ArenaContent.h"
#include "platform/engine.h"
#include "platform/richtext.h"
#include "platform/joystick.h"
#include "platform/steering.h"
#include "platform/visuals.h"
#include "profile/SnakeCatalogue.h"
#include "world/BotSnake.h"
#include "world/CharControl.h"
#include "world/FoodManager.h"
#include "world/FoodPiece.h"

namespace sa {

namespace {

// One row of the zone table; it drives both the zone's own template and the food templates its
// kinds need. The food and critter strings are template names as well as labels: RegisterZone
// loads them as written, so a critter named here must also be in the list in RegisterTemplates.
struct Zone {
    const char* name;      // template name under "FoodManager/"
    // Picks "ground/<ground>" for the floor patch and the middle folder of each food sprite, so
    // two zones with the same ground share their food art.
    const char* ground;    // ground sprite and food folder
    std::array<const char*, 3> food;
    std::vector<const char*> critters;
    // Only x and z shape the ground sprite; the whole vector goes to the FoodManager.
    Vec3 size;
};

// The table must live as long as the program and never be resized, because each zone's builder
// keeps a reference to its row instead of a copy.
const std::vector<Zone>& Zones() {
    static const std::vector<Zone> zones{
        {"lava1", "lava", {"Chili", "Ember", "Dragonfruit"}, {"Lizard"}, {26.0f, 1.0f, 24.0f}},
        {"lava2", "lava", {"Chili", "Ember", "Dragonfruit"}, {"Lizard"}, {24.0f, 1.0f, 26.0f}},
        {"snow1", "snow", {"IceCrystal", "Blueberry", "Popsicle"}, {"Penguin"}, {28.0f, 1.0f, 26.0f}},
        {"snow2", "snow", {"IceCrystal", "Blueberry", "Popsicle"}, {"Penguin"}, {24.0f, 1.0f, 28.0f}},
        {"desert1", "desert", {"CactusFruit", "Dates", "Amber"}, {"Lizard", "Mouse"}, {34.0f, 1.0f, 30.0f}},
        {"GreenMeadow", "grass", {"Apple", "Strawberry", "Mushroom"}, {"Chick", "Frog"}, {30.0f, 1.0f, 30.0f}},
        {"grass2", "grass", {"Apple", "Strawberry", "Mushroom"}, {"Chick", "Mouse"}, {30.0f, 1.0f, 30.0f}},
    };
    return zones;
}

// Builds the sprite path from a kind's template name: zone "desert" and kind "CactusFruit" give
// "food/desert/cactus_fruit". Each capital after the first character starts a new word, so two
// capitals in a row would be split as well.
std::string FoodSprite(const std::string& zone, const std::string& kind) {
    std::string snake;  // "IceCrystal" -> "ice_crystal"
    for (const char c : kind) {
        // The cast matters: a negative char passed to isupper or tolower is undefined behaviour.
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!snake.empty()) snake += '_';
            snake += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            snake += c;
        }
    }
    return "food/" + zone + "/" + snake;
}

SphereCollider& AddTrigger(GameObject& go, const float radius) {
    auto& volume = go.AddComponent<SphereCollider>();
    volume.radius = radius;
    volume.isTrigger = true;
    return volume;
}

// Gives a square sprite; a caller that needs a rectangle overwrites the size afterwards, as
// RegisterZone does. The orders used here run from -100 for zone ground through 0 for snake
// bodies, 1 for food and 2 for critters to 10000 for snake heads.
SpriteRenderer& AddSprite(GameObject& go, std::string sprite, const float size, const int order = 0) {
    auto& renderer = go.AddComponent<SpriteRenderer>();
    renderer.sprite.name = std::move(sprite);
    renderer.size = {size, size};
    renderer.sortingOrder = order;
    return renderer;
}

// A piece a dead critter leaves: an apple the zones never counted.
constexpr const char* kCritterDropTemplate = "CritterApple";

// `counted`: a zone's piece, which the field counts against its cap (see FoodPiece).
void RegisterFood(const std::string& name, std::string sprite, const bool counted) {
    // The builder owns its copy of the sprite name and passes on a fresh copy when it runs, so it
    // can run more than once.
    Templates::Register(name, [sprite = std::move(sprite), counted](GameObject& root) {
        root.SetTag("Food");
        root.AddComponent<NetworkView>();
        if (counted) root.AddComponent<FoodPiece>();
        AddTrigger(root, ArenaContent::kFoodRadius);
        AddSprite(root, sprite, 0.5f, 1);
    });
}

void RegisterCritter(const std::string& name, const std::string& sprite) {
    Templates::Register(name, [sprite](GameObject& root) {
        root.SetTag("Char");
        root.AddComponent<NetworkView>();
        AddTrigger(root, 0.35f);
        AddSprite(root, sprite, 0.9f, 2);
        root.AddComponent<AudioSource>().clip = "critter_die";
        auto& control = root.AddComponent<CharControl>();
        control.chickMat = Material{"critter", Rgba{1.0f, 1.0f, 1.0f, 1.0f}};
        control.food = Templates::Load(kCritterDropTemplate);
        control.direction = 0;
    });
}

// Registers three templates for one catalogue entry: two body parts, then the snake that loads
// them by path. The parts come first so that both paths exist whenever the snake's builder runs.
void RegisterSnake(const int index) {
    const std::string id(SnakeCatalogue::IdAt(index));
    const std::string base = "Snakes/" + id;
    for (const char* part : {"body0", "body1"}) {
        // `part` can be captured as a bare pointer because it points to a string literal; the id
        // is captured as an owned string.
        Templates::Register(base + "/" + part, [id, part](GameObject& root) {
            // A plain volume: heads (triggers) still meet it, but parts never pair with each other.
            root.AddComponent<SphereCollider>().radius = ArenaContent::kBodyRadius;
            AddSprite(root, "skins/" + id + "/" + part, 0.7f);
        });
    }
    Templates::Register(base, [id, base](GameObject& root) {
        root.SetName("Snake_" + id);
        auto& body = root.AddComponent<SnakeMovement>();
        // Movement and head logic both start disabled, so a newly built snake stays inert until
        // other code enables them.
        body.SetEnabled(false);
        GameObject& head = GameObject::Create("Head", root.transform());
        AddSprite(head, "skins/" + id + "/head", 0.8f, 10000);
        AddTrigger(head, ArenaContent::kHeadRadius);
        auto& snakeHead = head.AddComponent<SnakeHead>();
        snakeHead.SetEnabled(false);
        snakeHead.snakeMovement = Ref<SnakeMovement>(body);
        auto& animator = head.AddComponent<Animator>();
        animator.SetController(std::make_shared<AnimatorController>(
            AnimatorController::WithParameters({{"morti", AnimatorParameterType::Bool, false}})));
        GameObject& effect = GameObject::Create("Sparkle", root.transform());
        effect.AddComponent<ParticleSystem>().main().playOnAwake = false;
        effect.SetActive(false);
        // The list starts with the head alone, at index 0; the body parts are not built here, only
        // their templates and the starting size are handed over.
        body.BodyParts = {Ref<Transform>(head.transform())};
        body.beginsize = ArenaContent::kBeginSize;
        body.scaleChangeAmount = ArenaContent::kScaleChangeAmount;
        body.bodyprefab = Templates::Load(base + "/body0");
        body.bodyprefab2 = Templates::Load(base + "/body1");
        body.foodprefab = Templates::Load(ArenaContent::kSnakePieceTemplate);
        body.particle = Ref<GameObject>(effect);
        body.animator = Ref<Animator>(animator);
    });
}

void RegisterZone(const Zone& zone) {
    // Capturing by reference holds only for rows of Zones(); a temporary Zone would leave the
    // builder with a dangling reference.
    Templates::Register(std::string("FoodManager/") + zone.name, [&zone](GameObject& root) {
        root.AddComponent<NetworkView>();
        auto& manager = root.AddComponent<FoodManager>();
        manager.size = zone.size;
        for (const char* kind : zone.food) manager.foodPrefab.push_back(Templates::Load(kind));
        for (const char* kind : zone.critters) manager.charr.push_back(Templates::Load(kind));
        GameObject& ground = GameObject::Create("Ground", root.transform());
        auto& sprite = AddSprite(ground, std::string("ground/") + zone.ground, 1.0f, -100);
        // Replaces the 1 by 1 square from AddSprite with the zone's footprint, 26 by 24 for lava1.
        sprite.size = {zone.size.x, zone.size.z};
    });
}

void RegisterBot() {
    Templates::Register(std::string(ArenaContent::kBotTemplate), [](GameObject& root) {
        root.AddComponent<NetworkView>();
        auto& bot = root.AddComponent<BotSnake>();
        bot.foodprefab = Templates::Load(ArenaContent::kSnakePieceTemplate);
        GameObject& head = GameObject::Create("Head", root.transform());
        // The master steers; the others follow the head's replicated pose.
        auto& headView = head.AddComponent<NetworkView>();
        headView.Observe(head.AddComponent<TransformView>());
        AddTrigger(head, ArenaContent::kHeadRadius);
        head.AddComponent<EnemySnakeHead>().botSnake = Ref<BotSnake>(bot);
        auto& steering = head.AddComponent<Steering>();
        // Steering gets the same bounds the walls are built from, x from -62 to 80 and z from -165
        // to 36, so a change to the floor constants moves both together.
        steering.floorMin = ArenaContent::kFloorMin;
        steering.floorMax = ArenaContent::kFloorMax;
        // The sensor is created below the head and is inactive along with it; the name label hangs
        // from the root and is not affected.
        head.SetActive(false);
        GameObject& label = GameObject::Create("Name", root.transform());
        bot.PlayerNameText = Ref<Text>(label.AddComponent<Text>());
        GameObject& sensor = GameObject::Create("Sensor", head.transform());
        // Four times the head's radius of 0.3, so the sensor meets things well before the head
        // does.
        AddTrigger(sensor, 1.2f);
        sensor.AddComponent<BotDir>().bot = Ref<BotSnake>(bot);
        bot.head = Ref<Transform>(head.transform());
    });
}

void RegisterPlayer() {
    Templates::Register(std::string(ArenaContent::kPlayerTemplate), [](GameObject& root) {
        auto& view = root.AddComponent<NetworkView>();
        auto& control = root.AddComponent<PlayerControl>();
        // The player has a single network view on its root, observing both the control and the
        // transform of the Sync child; the bot instead gives its head a view of its own.
        view.Observe(control);
        GameObject& trail = GameObject::Create("Trail", root.transform());
        trail.AddComponent<ParticleSystem>();
        trail.SetActive(false);
        GameObject& sync = GameObject::Create("Sync", root.transform());
        view.Observe(sync.AddComponent<TransformView>());
        GameObject& label = GameObject::Create("Name", root.transform());
        control.PlayerNameText = Ref<Text>(label.AddComponent<Text>());
        control.PlayerNameText->fontSize = 24.0f;
        control.Trail = Ref<GameObject>(trail);
        control.Sync = Ref<Transform>(sync.transform());
    });
}

}  // namespace

// Must build the same paths as RegisterSnake. The scene fills the game manager's snake list in
// this order, so a position there equals the catalogue index.
std::vector<std::string> ArenaContent::SnakeTemplatePaths() {
    std::vector<std::string> paths;
    for (int i = 0; i < SnakeCatalogue::kCount; ++i) paths.push_back("Snakes/" + std::string(SnakeCatalogue::IdAt(i)));
    return paths;
}

// The order follows the dependencies: dropped pieces and food first, then critters, which load
// their drop, then snakes and zones, which load what came before. A template moved ahead of one it
// loads could find it unregistered.
void ArenaContent::RegisterTemplates() {
    RegisterFood(std::string(kSnakePieceTemplate), "food/snake/piece", false);
    // Looks like the zones' "Apple" but needs its own name, because that one is registered as
    // counted and this one is not.
    RegisterFood(kCritterDropTemplate, FoodSprite("grass", "Apple"), false);
    // Zones share kinds, so the first zone to list one registers it and later ones skip it:
    // "Chili" comes from lava1 and is already there for lava2. The first zone's ground therefore
    // decides the sprite folder.
    for (const Zone& zone : Zones())
        for (const char* kind : zone.food)
            if (!Templates::Has(kind)) RegisterFood(kind, FoodSprite(zone.ground, kind), true);
    for (const char* critter : {"Chick", "Mouse", "Frog", "Penguin", "Lizard"}) {
        std::string sprite = "critters/";
        for (const char* c = critter; *c; ++c) sprite += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        RegisterCritter(critter, sprite);
    }
    for (int i = 0; i < SnakeCatalogue::kCount; ++i) RegisterSnake(i);
    for (const Zone& zone : Zones()) RegisterZone(zone);
    RegisterBot();
    RegisterPlayer();
}

void ArenaContent::Register() {
    Joystick::RegisterDriverCommand();
    RegisterTemplates();
    RegisterScene();
}

}  // namespace sa
