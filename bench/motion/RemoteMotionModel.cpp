// remote_motion_model: how far a remote snake's drawn head is from where its owner has it, for two
// ways of drawing it: chasing the newest pose (then a 0.1 s follow), and dead reckoning with blended
// corrections. A model run, not the game: an owner steering like a thumb on a joystick, states at
// 20 Hz over a link with delay and jitter, a receiver drawing at 60 fps. Prints mean and p95 per case.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <vector>

#include <glm/geometric.hpp>

#include "net/motion/DeadReckoning.h"

namespace {

using sa::motion::DeadReckoning;
using sa::motion::MotionSample;

struct Case {
    const char* name;
    double delay, jitter;  // one-way, seconds
    float speed;
};

struct Figures {
    double mean = 0, p95 = 0;
};

Figures Summarise(std::vector<double> d) {
    Figures f;
    if (d.empty()) return f;
    for (double v : d) f.mean += v;
    f.mean /= static_cast<double>(d.size());
    std::sort(d.begin(), d.end());
    f.p95 = d[static_cast<std::size_t>(0.95 * static_cast<double>(d.size() - 1))];
    return f;
}

glm::vec2 MoveTowards(glm::vec2 a, glm::vec2 b, float step) {
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    return len <= step || len < 1e-6f ? b : a + d / len * step;
}

std::pair<Figures, Figures> Run(const Case& c, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr double kFrame = 1.0 / 60.0, kSend = 1.0 / 20.0, kSeconds = 60.0, kTurn = 4.0;
    // The receiver's clock runs 123.4 s ahead of the sender's: only transits may place it.
    constexpr double kClockOffset = 123.4;

    glm::vec2 pos{0.0f}, fwd{0.0f, 1.0f};
    double heading = 0, target = 0, nextTarget = 0, nextSend = 0, lastDue = 0;
    struct InFlight { double due; MotionSample s; };
    std::deque<InFlight> link;
    DeadReckoning reckoning;
    reckoning.SetBaseDelay(c.delay);
    glm::vec2 chaseTarget{0.0f}, chaseSync{0.0f}, chaseHead{0.0f};
    float chaseSpeed = 0;
    bool chaseStarted = false;
    std::vector<double> chaseErr, reckonErr;

    for (double t = 0; t < kSeconds; t += kFrame) {
        if (t >= nextTarget) {  // a new direction from the thumb every 0.4 to 1.2 s
            target = heading + (unit(rng) - 0.5) * 2.5;
            nextTarget = t + 0.4 + 0.8 * unit(rng);
        }
        const double turn = std::clamp(target - heading, -kTurn * kFrame, kTurn * kFrame);
        heading += turn;
        fwd = {static_cast<float>(std::sin(heading)), static_cast<float>(std::cos(heading))};
        pos += fwd * (c.speed * static_cast<float>(kFrame));
        if (t >= nextSend) {
            nextSend += kSend;
            // Jitter without reordering, as the stream channel delivers newest-wins in order.
            const double due = std::max(lastDue, t + c.delay + c.jitter * (unit(rng) * 2 - 1));
            lastDue = due;
            link.push_back({due, MotionSample{t, pos, fwd, c.speed}});
        }
        while (!link.empty() && link.front().due <= t) {
            const auto& s = link.front().s;
            reckoning.Add(s, link.front().due + kClockOffset);
            if (!chaseStarted) chaseSync = chaseHead = s.position;
            chaseStarted = true;
            chaseSpeed = glm::length(s.position - chaseSync) * 20.0f;
            chaseTarget = s.position;
            link.pop_front();
        }
        if (!chaseStarted) continue;
        chaseSync = MoveTowards(chaseSync, chaseTarget, chaseSpeed * static_cast<float>(kFrame));
        chaseHead += (chaseSync - chaseHead) * static_cast<float>(kFrame / 0.1);
        const auto shown = reckoning.Display(t + kClockOffset);
        if (t < 2.0) continue;  // settle
        chaseErr.push_back(glm::length(chaseHead - pos));
        reckonErr.push_back(glm::length(shown->position - pos));
    }
    return {Summarise(chaseErr), Summarise(reckonErr)};
}

}  // namespace

int main() {
    const Case cases[] = {
        {"0 ms", 0.0, 0.0, 3.0f},          {"50 ms", 0.05, 0.0, 3.0f},
        {"100 +- 20 ms", 0.1, 0.02, 3.0f}, {"0 ms boosting", 0.0, 0.0, 7.5f},
        {"50 ms boosting", 0.05, 0.0, 7.5f}, {"100 +- 20 ms boosting", 0.1, 0.02, 7.5f},
    };
    std::printf("%-24s %14s %14s %14s %14s\n", "one-way link", "chase mean", "chase p95", "reckon mean", "reckon p95");
    for (const Case& c : cases) {
        std::vector<double> cm, cp, rm, rp;
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const auto [chase, reckon] = Run(c, seed);
            cm.push_back(chase.mean), cp.push_back(chase.p95), rm.push_back(reckon.mean), rp.push_back(reckon.p95);
        }
        auto median = [](std::vector<double> v) { std::sort(v.begin(), v.end()); return v[v.size() / 2]; };
        std::printf("%-24s %14.3f %14.3f %14.3f %14.3f\n", c.name, median(cm), median(cp), median(rm), median(rp));
    }
    return 0;
}
