/*
 * Answers driver commands from the running game: one reports the heads drawn in the active scene,
 * the other runs frames itself for a given time while steering and, if asked, recording. Both walk
 * the scene's root objects and read the snakes beneath them, and neither keeps state of its own
 * between calls. Play blocks its caller until the time is up or the application asks to quit.
 * Register has to run before the driver can find either command.
 */
#include "rooms/MatchDriverCommands.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "arena/PlayerControl.h"
#include "arena/RankingPanel.h"
#include "platform/engine.h"
#include "platform/engine_driver.h"
#include "platform/joystick.h"
#include "world/BotSnake.h"

namespace sa {
namespace {

constexpr double kMaxPlaySeconds = 60.0;

using SteadyClock = std::chrono::steady_clock;

// The clock's epoch is unspecified, so a value means something only when compared with another
// reading of the same clock.
double MonotonicSeconds(const SteadyClock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// A floating-point duration does not convert to clock ticks implicitly; the cast drops the
// fraction, so on a nanosecond clock 1/60 s becomes 16666666 ticks.
SteadyClock::duration Seconds(const double s) {
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}

// An absent key gives the fallback, but a key that is present with a null, a string or a
// non-finite number throws.
double OptionalNumber(const nlohmann::json& request, const char* key, const double fallback) {
    const auto it = request.find(key);
    if (it == request.end()) return fallback;
    if (!it->is_number() || !std::isfinite(it->get<double>())) throw DriverError(std::string("\"") + key + "\" must be a number");
    return it->get<double>();
}

nlohmann::json Point(const Vec3& p) { return nlohmann::json::array({p.x, p.y, p.z}); }

void Heads(const nlohmann::json& /*request*/, nlohmann::json& reply) {
    nlohmann::json heads = nlohmann::json::array();
    for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root) continue;
        for (const PlayerControl* player : root->GetComponentsInChildren<PlayerControl>(true)) {
            const auto head = player ? player->DrawnHead() : std::nullopt;
            if (!head) continue;
            heads.push_back({{"owner", player->OwnerUserId()}, {"kind", "player"}, {"mine", player->IsOwnedHere()},
                             {"head", Point(*head)}});
        }
        for (const BotSnake* bot : root->GetComponentsInChildren<BotSnake>(true)) {
            // Both the info and the head are dereferenced below, so a bot that is unbuilt, dead or
            // lacks either is left out.
            if (!bot || !bot->IsBuilt() || bot->dead || !bot->head || !bot->Info()) continue;
            heads.push_back({{"owner", RankingPanel::BotKey(bot->Info()->id)}, {"kind", "bot"}, {"mine", bot->IsMine()},
                             {"head", Point(bot->head->position())}});
        }
    }
    reply["heads"] = heads;
}

// Every player's snake as this client draws it now.
nlohmann::json Players() {
    nlohmann::json players = nlohmann::json::array();
    for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root) continue;
        for (const PlayerControl* player : root->GetComponentsInChildren<PlayerControl>(true)) {
            const auto head = player ? player->DrawnHead() : std::nullopt;
            if (!head) continue;
            players.push_back({{"owner", player->OwnerUserId()}, {"mine", player->IsOwnedHere()},
                               {"boosting", player->IsBoosting}, {"head", nlohmann::json::array({head->x, head->z})}});
        }
    }
    return players;
}

Joystick* SceneJoystick() {
    const Ref<GameObject> stick = GameObject::FindWithTag("Joystick");
    return stick ? stick->GetComponent<Joystick>() : nullptr;
}

// Every argument is read before the first frame, so a request with a bad number throws without
// having advanced the game.
void Play(const nlohmann::json& request, nlohmann::json& reply) {
    const double seconds = OptionalNumber(request, "s", -1.0);
    // A missing "s" arrives here as -1 and is rejected by the same range check.
    if (!(seconds >= 0.0) || seconds > kMaxPlaySeconds) throw DriverError("\"s\" must be 0..60 real seconds");
    const bool steering = request.contains("heading") || request.contains("turn");
    const double heading = OptionalNumber(request, "heading", 0.0), turn = OptionalNumber(request, "turn", 0.0);
    const auto record = request.find("record");
    const bool recording = record != request.end() && record->is_boolean() && record->get<bool>();
    const double recordAfter = OptionalNumber(request, "record_after", 0.0);
    // A target rate of zero or less sets no usable pace, so 60 is used and the division below
    // stays valid.
    const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;

    nlohmann::json track = nlohmann::json::array();
    const auto start = SteadyClock::now(), until = start + Seconds(seconds);
    double elapsed = 0.0;
    // The first frame is due at once, and s = 0 runs none. At 60 fps, s = 0.04 gives slots at 0,
    // 16.7 and 33.3 ms, three frames if each finishes in time.
    for (auto next = start; next < until && !Application::quitRequested(); next += Seconds(1.0 / fps)) {
        if (next > SteadyClock::now()) std::this_thread::sleep_until(next);
        const auto began = SteadyClock::now();
        // At 60 fps, a frame due at 17 ms but begun at 50 ms puts the next one at about 67 ms.
        if (began > next) next = began;  // fell behind: no burst to catch up
        elapsed = std::chrono::duration<double>(began - start).count();
        if (steering)
            if (Joystick* stick = SceneJoystick()) {
                // Angle 0 gives axes (0, 1) and a quarter turn gives (1, 0), so the heading is
                // measured from the second axis towards the first.
                const double a = heading + turn * elapsed;
                stick->SetAxes(static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)));
            }
        FrameLoop::RunFrame();
        // The players are read after the frame has run, while "wall" holds the moment it began.
        if (recording && elapsed >= recordAfter) track.push_back({{"wall", MonotonicSeconds(began)}, {"players", Players()}});
    }
    if (recording) reply["track"] = std::move(track);
    // Uses the elapsed time of the last frame, so it matches the last angle computed; with no
    // frame run it is the starting heading.
    if (steering) reply["heading"] = heading + turn * elapsed;
    reply["frame"] = Time::frameCount();
    reply["time"] = Time::time();
}

}  // namespace

void MatchDriverCommands::Register() {
    DriverCommands::Register("match.heads", Heads);
    DriverCommands::Register("match.play", Play);
}

}  // namespace sa
