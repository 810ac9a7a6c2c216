#include "HeadlessMatch.h"

#include "platform/render.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "arena/GameManager.h"
#include "arena/GameOverPanel.h"
#include "core/DeploymentSettings.h"
#include "arena/PlayerControl.h"
#include "arena/RankingPanel.h"
#include "arena/SnakeMovement.h"
#include "profile/DataManager.h"
#include "content/ArenaContent.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/network.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "rooms/GameMultiplayer.h"
#include "world/BotSnake.h"
#include "world/FoodManager.h"
#include "world/FoodMaster.h"
#include "world/FoodPiece.h"

namespace sa {

namespace {

// Steers the local snake through the joystick's axes and the boost flag: food nearby first, away
// from the floor's edge and the scenery, boosting on long runs while energy lasts.
class Autopilot {
public:
    bool crashing = false;  // heads for the nearest scenery instead of away from it

    void Step() {
        PlayerControl* mine = PlayerControl::Mine.get();
        const Ref<GameObject> stickObject = GameObject::FindWithTag("Joystick");
        Joystick* stick = stickObject ? stickObject->GetComponent<Joystick>() : nullptr;
        if (!mine || !stick || !mine->SnakeInstance()) return;
        const auto* body = mine->SnakeInstance()->GetComponent<SnakeMovement>();
        if (!body || body->BodyParts.empty() || !body->BodyParts[0]) return;
        const Vec3 head = body->BodyParts[0]->position();
        if (--_rethink <= 0) {
            _rethink = 6;
            _direction = Choose(Vec2{head.x, head.z});
        }
        stick->SetAxes(_direction.x, _direction.y);
        const float energy = GameManager::instance ? GameManager::instance->energy : 0.0f;
        if (!mine->IsBoosting && energy > 60.0f && _far) mine->IsBoosting = true;
        if (mine->IsBoosting && (energy < 20.0f || !_far)) mine->IsBoosting = false;
    }

private:
    Vec2 Choose(const Vec2 here) {
        if (crashing) {
            // One heading, kept, at full boost: straight through the nearest scenery.
            _far = true;
            if (_crashHeading) return *_crashHeading;
            float best = 1e12f;
            Vec2 target = here;
            for (const Ref<GameObject>& o : GameObject::FindGameObjectsWithTag("Obstacle")) {
                const Vec3 p = o->transform().position();
                const Vec2 d = Vec2{p.x, p.z} - here;
                if (glm::dot(d, d) < best) best = glm::dot(d, d), target = Vec2{p.x, p.z};
            }
            _crashHeading = Unit(target - here);
            return *_crashHeading;
        }
        const Vec2 lo = ArenaContent::kFloorMin + Vec2{4.0f}, hi = ArenaContent::kFloorMax - Vec2{4.0f};
        if (here.x < lo.x || here.y < lo.y || here.x > hi.x || here.y > hi.y) return Unit((lo + hi) * 0.5f - here);
        for (const Ref<GameObject>& o : GameObject::FindGameObjectsWithTag("Obstacle")) {
            const Vec3 p = o->transform().position();
            const Vec2 away = here - Vec2{p.x, p.z};
            if (glm::dot(away, away) < 16.0f) return Unit(away);
        }
        // Other snakes' bodies: turn away from the nearest one close by.
        float nearest = 6.25f;
        Vec2 away{0.0f};
        for (const Ref<GameObject>& part : GameObject::FindGameObjectsWithTag("Enemy")) {
            const Vec3 p = part->transform().position();
            const Vec2 d = here - Vec2{p.x, p.z};
            const float d2 = glm::dot(d, d);
            if (d2 < nearest) nearest = d2, away = d;
        }
        if (nearest < 6.25f) return Unit(away);
        float best = 1e9f;
        Vec2 target = here + _direction;
        for (const Ref<GameObject>& f : GameObject::FindGameObjectsWithTag("Food")) {
            const Vec3 p = f->transform().position();
            const Vec2 d = Vec2{p.x, p.z} - here;
            const float d2 = glm::dot(d, d);
            if (d2 < best) best = d2, target = Vec2{p.x, p.z};
        }
        _far = best > 36.0f;
        return Unit(target - here);
    }
    static Vec2 Unit(const Vec2 v) {
        const float l = glm::length(v);
        return l > 1e-4f ? v / l : Vec2{0.0f, 1.0f};
    }

    int _rethink = 0;
    Vec2 _direction{0.0f, 1.0f};
    bool _far = false;
    std::optional<Vec2> _crashHeading;
};

// The food field over the match: the count the master keeps against its cap, and the zones' own
// pieces that are in the field (a death's pieces come on top of those).
class FieldWatch {
public:
    void Sample() {
        _countMin = std::min(_countMin, FoodMaster::FoodCount);
        _countMax = std::max(_countMax, FoodMaster::FoodCount);
        int zonePieces = 0, others = 0;
        for (const Ref<GameObject>& piece : GameObject::FindGameObjectsWithTag("Food")) {
            if (const auto* counted = piece->GetComponent<FoodPiece>(); counted && !counted->eaten()) ++zonePieces;
            else if (!counted) ++others;
        }
        _othersMax = std::max(_othersMax, others);
        _zoneMax = std::max(_zoneMax, zonePieces);
        _zoneLast = zonePieces;
        // On the master every spawn and every meal is counted at once, so the count is the pieces.
        if (Network::IsMasterClient()) _offMax = std::max(_offMax, std::abs(FoodMaster::FoodCount - zonePieces));
        ++_samples;
    }
    nlohmann::ordered_json Report() const {
        return {{"samples", _samples},
                {"food_count", FoodMaster::FoodCount},
                {"food_count_min", _samples ? _countMin : 0},
                {"food_count_max", _samples ? _countMax : 0},
                {"zone_food", _zoneLast},
                {"zone_food_max", _zoneMax},
                {"count_off_max", _offMax},
                {"other_food_max", _othersMax}};
    }

private:
    std::int32_t _countMin = INT32_MAX, _countMax = INT32_MIN;
    int _zoneMax = 0, _zoneLast = 0, _offMax = 0, _othersMax = 0, _samples = 0;
};

// The master hand-over as this client lives it: the moment it becomes the master of a running match,
// how long each bot it found then takes to move again, and the bots it creates and feeds after it.
class HandoverWatch {
public:
    static constexpr float kMoved = 0.05f;  // units a head must leave its place by to count as moving

    void Frame(const int frame) {
        if (_switchFrame < 0) {
            if (_wasInRoom && !_wasMaster && Network::IsMasterClient()) TakeOver(frame);
            _wasInRoom = Network::InRoom();
            _wasMaster = Network::IsMasterClient();
            return;
        }
        for (auto& [bot, watch] : _bots) {
            if (watch.movedAt >= 0) continue;
            const BotSnake* b = Find(bot);
            if (!b || b->dead || !b->head) continue;
            const Vec3 p = b->head->position();
            if (glm::distance(Vec2{p.x, p.z}, watch.from) > kMoved) watch.movedAt = frame;
        }
    }
    nlohmann::ordered_json Report(const int lastFrame) const {
        if (_switchFrame < 0) return nullptr;
        int moved = 0, frozen = 0, slowest = 0, ate = 0;
        for (const auto& [bot, watch] : _bots) {
            if (const BotSnake* b = Find(bot); b && b->Info() && b->Info()->length > watch.length) ++ate;
            if (watch.movedAt >= 0) {
                ++moved;
                slowest = std::max(slowest, watch.movedAt - _switchFrame);
            } else if (Find(bot)) {
                ++frozen;  // still there, never moved
            }
        }
        const int created = GameMultiplayer::Instance ? GameMultiplayer::Instance->BotsCreated() - _createdBefore : 0;
        return {{"at_seconds", _switchFrame / 60.0},     {"seconds_after", (lastFrame - _switchFrame) / 60.0},
                {"bots_then", static_cast<int>(_bots.size())}, {"bots_moved", moved},
                {"bots_frozen", frozen},                  {"slowest_move_seconds", slowest / 60.0},
                {"bots_ate", ate},
                {"bots_created_after", created}};
    }

private:
    struct Watch {
        Vec2 from{0.0f};
        int movedAt = -1;
        int length = 0;
    };
    void TakeOver(const int frame) {
        _switchFrame = frame;
        _createdBefore = GameMultiplayer::Instance ? GameMultiplayer::Instance->BotsCreated() : 0;
        for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (!root) continue;
            for (const BotSnake* bot : root->GetComponentsInChildren<BotSnake>(true)) {
                if (!bot->IsBuilt() || bot->dead || !bot->head) continue;
                const Vec3 p = bot->head->position();
                _bots[bot] = Watch{Vec2{p.x, p.z}, -1, bot->Info() ? bot->Info()->length : 0};
            }
        }
    }
    // The bot, if it is still in the scene (a dead one is destroyed: its address is only a key).
    static const BotSnake* Find(const BotSnake* key) {
        for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (!root) continue;
            for (const BotSnake* bot : root->GetComponentsInChildren<BotSnake>(true))
                if (bot == key) return bot;
        }
        return nullptr;
    }

    bool _wasInRoom = false, _wasMaster = false;
    int _switchFrame = -1, _createdBefore = 0;
    std::map<const BotSnake*, Watch> _bots;
};

// How long a match waits to get into a room: past the rooms client's connect timeout.
constexpr auto kEntryLimit = std::chrono::seconds(10);

double Percentile(std::vector<double> values, const double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

}  // namespace

int RunHeadlessMatch(const HeadlessOptions& options, const DeploymentSettings& settings) {
    // The rooms service: embedded in this process, or the shared server of the settings (or --server).
    Network::Configure(settings);
    Time::UseFixedStep(1.0 / 60.0);
    Random::InitState(options.seed);
    WallClock::Set(1798020000000 + options.seed);  // bot names repeat with the seed
    TweenFrameHook::Install();
    // The start-up scene brings the player data store, which is kept across the load.
    SceneManager::LoadScene(0);
    FrameLoop::RunFrame();
    // What the menu writes before the arena loads.
    // As PLAY does: the player record's name (a guest's "Guest-NNN"), unless --name gives one.
    const PlayerData* const record = DataManager::CurrentPlayerData();
    const std::string name = !options.name.empty() ? options.name : record ? record->displayName : std::string();
    SettingsStore::SetString("display_name", name);
    if (!SceneManager::LoadScene(std::string(ArenaContent::kSceneName))) return 2;

    Autopilot pilot;
    std::vector<double> frameMs;
    const int frames = static_cast<int>(options.seconds * 60.0 + 0.5);
    frameMs.reserve(static_cast<std::size_t>(frames));
    bool died = false;
    bool joined = false;  // a match that never got into a room measured nothing
    std::string room;     // the room it played in (the first one, should it lose it)
    int ran = 0;
    // The field is sampled while the client is in the room (leaving it at death drops its copies).
    std::size_t food = 0, critters = 0;
    // The most pieces of dead snakes seen on the floor at once (a scatter arrives whole or not).
    std::size_t snakePiecesMax = 0;
    const auto snakePieces = [] {
        std::size_t n = 0;
        for (const Ref<GameObject>& f : GameObject::FindGameObjectsWithTag("Food"))
            if (const auto* view = f->GetComponent<NetworkView>(); view && view->TemplatePath() == ArenaContent::kSnakePieceTemplate)
                ++n;
        return n;
    };
    FieldWatch field;
    HandoverWatch handover;
    // With other processes on a shared server the frames keep real time, so the clients meet.
    const auto frameLength = std::chrono::microseconds(16667);
    auto nextFrame = std::chrono::steady_clock::now();
    // Frames before the client is in a room are not the match: they run at real time, uncounted,
    // until it gets in or the rooms service fails it (bounded by the entry limit).
    const auto entryDeadline = std::chrono::steady_clock::now() + kEntryLimit;
    while (!Network::InRoom() && Network::EntryFailure().empty() && std::chrono::steady_clock::now() < entryDeadline) {
        std::this_thread::sleep_until(nextFrame);
        nextFrame = std::max(nextFrame + frameLength, std::chrono::steady_clock::now());
        FrameLoop::RunFrame();
    }
    for (; ran < frames; ++ran) {
        if (options.server) {
            std::this_thread::sleep_until(nextFrame);
            nextFrame += frameLength;
        }
        pilot.crashing = options.crashAfter && ran >= static_cast<int>(*options.crashAfter * 60.0);
        if (options.autopilot || pilot.crashing) pilot.Step();
        if (ran % 30 == 0 && Network::InRoom()) {
            snakePiecesMax = std::max(snakePiecesMax, snakePieces());
            food = GameObject::FindGameObjectsWithTag("Food").size();
            critters = GameObject::FindGameObjectsWithTag("Char").size();
            field.Sample();
        }
        joined = joined || Network::InRoom();
        if (room.empty() && Network::InRoom())
            if (const auto current = Network::CurrentRoom()) room = current->name;
        if (!joined && !Network::EntryFailure().empty()) break;
        const auto t0 = std::chrono::steady_clock::now();
        FrameLoop::RunFrame();
        handover.Frame(ran);
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (GameManager::instance && GameManager::instance->gamePhase == "LosePhase") {
            died = true;
            ++ran;
            break;
        }
    }

    // After a death the game-over panel counts the match's numbers up; let it finish.
    if (died) {
        for (int i = 0; i < 200; ++i) FrameLoop::RunFrame();
    }
    // The board as this client shows it.
    const auto rankingNow = [] {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        if (RankingPanel::Instance)
            for (const auto& e : RankingPanel::Instance->players) rows.push_back({{"id", e.id}, {"name", e.name}, {"score", e.score}});
        return rows;
    };
    // What this client built of the others: every human snake.
    const auto snakesNow = [] {
        nlohmann::ordered_json snakes = nlohmann::ordered_json::array();
        for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (!root) continue;
            for (const PlayerControl* pc : root->GetComponentsInChildren<PlayerControl>(true)) {
                const Ref<GameObject> snake = pc->SnakeInstance();
                const auto* body = snake ? snake->GetComponent<SnakeMovement>() : nullptr;
                snakes.push_back({{"owner", pc->OwnerUserId()},
                                  {"mine", pc->IsOwnedHere()},
                                  {"length", pc->Data() ? pc->Data()->length : -1},
                                  {"entries", body ? static_cast<int>(body->BodyParts.size()) : 0},
                                  {"shown", snake && snake->activeSelf()}});
            }
        }
        return snakes;
    };
    // A still match: nothing moves, spawns or eats here, but what the others sent still arrives. The
    // board and the snakes are also noted half-way, while games that hold as long are all still in the room.
    nlohmann::ordered_json heldRanking, heldSnakes;
    if (!died && options.hold > 0.0) {
        Time::SetTimeScale(0.0f);
        const int holdFrames = static_cast<int>(options.hold * 60.0 + 0.5);
        for (int i = 0; i < holdFrames; ++i) {
            if (i == holdFrames / 2) {
                heldRanking = rankingNow();
                heldSnakes = snakesNow();
            }
            if (options.server) {
                std::this_thread::sleep_until(nextFrame);
                nextFrame += frameLength;
            }
            FrameLoop::RunFrame();
        }
    }

    joined = joined || Network::InRoom();
    nlohmann::ordered_json report;
    report["joined"] = joined;
    report["room"] = room;
    if (!joined) {
        const std::string failure = Network::EntryFailure();
        report["error"] = failure.empty() ? "not in a room after 10 seconds" : failure;
        std::fprintf(stderr, "snake-arena: no match played: %s\n", report["error"].get<std::string>().c_str());
    }
    report["bots"] = GameMultiplayer::Instance ? GameMultiplayer::Instance->BotsCreated() : 0;
    if (Network::InRoom()) {
        food = GameObject::FindGameObjectsWithTag("Food").size();
        critters = GameObject::FindGameObjectsWithTag("Char").size();
    }
    report["food"] = food;
    report["snake_pieces_max"] = snakePiecesMax;
    report["field"] = field.Report();
    report["critters"] = critters;
    report["frames"] = ran;
    report["seconds"] = static_cast<double>(ran) / 60.0;
    report["frame_ms_p50"] = Percentile(frameMs, 0.50);
    report["frame_ms_p99"] = Percentile(frameMs, 0.99);
    report["rss_mib"] = PeakResidentMiB();
    const GameManager* gm = GameManager::instance.get();
    report["local"] = {{"mass", gm ? gm->mass : 0},
                       {"score", gm ? gm->score : 0},
                       {"kills", gm ? gm->kills : 0},
                       {"sessionExp", gm ? gm->sessionExp : 0},
                       {"died", died}};
    report["ranking"] = rankingNow();
    if (!heldRanking.is_null()) report["ranking_held"] = heldRanking;
    report["snakes"] = snakesNow();
    if (!heldSnakes.is_null()) report["snakes_held"] = heldSnakes;
    int botsSeen = 0, botsBuilt = 0, botsWhole = 0;
    for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root) continue;
        for (const BotSnake* bot : root->GetComponentsInChildren<BotSnake>(true)) {
            ++botsSeen;
            if (!bot->IsBuilt()) continue;
            ++botsBuilt;
            if (bot->Info() && static_cast<int>(bot->BodyParts.size()) == bot->Info()->length + 1) ++botsWhole;
        }
    }
    report["bots_seen"] = botsSeen;
    report["bots_built"] = botsBuilt;
    report["bots_whole"] = botsWhole;
    report["master"] = Network::IsMasterClient();
    report["handover"] = handover.Report(ran);
    report["food_spawned_here"] = FoodManager::SpawnedHere;
    report["deaths_scattered_here"] = PlayerControl::DeathsScatteredHere;
    report["pieces_scattered_here"] = PlayerControl::PiecesScatteredHere;
    report["departed_removed_here"] = PlayerControl::DepartedRemovedHere;
    if (gm && gm->gameOverPanel) {
        const GameOverPanel& panel = *gm->gameOverPanel;
        report["game_over"] = {{"shown", panel.gameObject().activeSelf()},
                               {"kills", panel.killsText ? panel.killsText->text() : std::string()},
                               {"score", panel.scoreText ? panel.scoreText->text() : std::string()},
                               {"exp", panel.expText ? panel.expText->text() : std::string()},
                               {"home", panel.homeButtonGObj && panel.homeButtonGObj->activeSelf()}};
    }

    const std::string text = report.dump();
    if (options.report == "-") {
        std::cout << text << std::endl;
    } else {
        std::ofstream out(options.report);
        if (!out) {
            std::fprintf(stderr, "snake-arena: cannot write %s\n", options.report.c_str());
            return 1;
        }
        out << text << '\n';
    }
    // The last frame is drawn before shutdown destroys the objects it shows.
    const bool shot = options.screenshot.empty() ||
                      Display::SaveScreenshot(options.screenshot, options.screenshotWidth, options.screenshotHeight);
    FrameLoop::Shutdown();
    Network::Shutdown();
    return shot && joined ? 0 : 1;
}

}  // namespace sa
