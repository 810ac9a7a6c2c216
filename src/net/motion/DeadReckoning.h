#pragma once
// Where a remote snake's head is now, from the owner's timestamped states. A snake moves at a known
// speed along a smooth path, so the last state, carried forward along its heading and turn for the
// time it spent on the way, is closer to the truth than the last state itself. A correction that a
// new state brings is blended in over a short time instead of jumping.
//
// Works on the arena floor (x, z); clocks need not agree. The caller places the sender's clock
// against ours when it can (the midpoint of a fast round trip: it does not move when the link gets
// slower); until then, the smallest transit seen recently, less the base one-way delay the caller
// measures, stands for it (but a link that gets slower leaves that behind for a few seconds).
#include <deque>
#include <optional>

#include <glm/vec2.hpp>

namespace sa::motion {

struct MotionSample {
    double sentAt = 0;          // sender's clock, seconds
    glm::vec2 position{0.0f};   // floor x, z
    glm::vec2 forward{0.0f, 1.0f};
    float speed = 0;            // units per second along forward
};

struct MotionPose {
    glm::vec2 position{0.0f};
    glm::vec2 forward{0.0f, 1.0f};
};

class DeadReckoning {
public:
    // Blending time of a correction, and the longest a state is carried forward (past it, the snake
    // stays where it was last known to be heading: through an outage it does not fly off).
    explicit DeadReckoning(double correctionSeconds = 0.12, double maxCarrySeconds = 0.5);

    // A state arrived at `receivedAt` on our clock. Older states than the newest are ignored.
    void Add(MotionSample sample, double receivedAt);
    // The base one-way delay, seconds (e.g. our round trip to the server).
    void SetBaseDelay(double seconds) { _baseDelay = seconds; }
    // The sender's clock less ours, seconds, when the caller knows it; nullopt: placed by transits.
    void SetClockOffset(std::optional<double> seconds) { _clockOffset = seconds; }
    void Reset();

    bool HasState() const { return !_samples.empty(); }
    // The owner's pose now, extrapolated; nullopt before the first state.
    std::optional<MotionPose> Predict(double now) const;
    // The pose to draw now: the prediction plus what is left of the last correction.
    std::optional<MotionPose> Display(double now);
    // How old the newest state is on the sender's clock, by our estimate.
    double Age(double now) const;

private:
    double SenderNow(double now) const;
    double TurnRate() const;  // radians per second, from the last two states

    double _correctionSeconds;
    double _maxCarry;
    double _baseDelay = 0;
    std::optional<double> _clockOffset;
    std::deque<MotionSample> _samples;            // the last two
    std::deque<std::pair<double, double>> _transits;  // (receivedAt, receivedAt - sentAt), last few seconds
    double _minTransit = 0;
    glm::vec2 _error{0.0f};                       // display minus prediction, decaying
    double _lastDisplay = 0;
    std::optional<MotionPose> _shown;
};

}  // namespace sa::motion
