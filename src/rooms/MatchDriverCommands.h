#pragma once
// The automation driver's view of the match.
//   {"cmd":"match.heads"} lists every snake this client draws, players and bots, with its owner (a
//   player's user id, or "bot_<id>"), whether it is this client's own and its head as drawn, in world
//   space: "heads": [{"owner", "kind", "mine", "head"}].
//   {"cmd":"match.play","s":S} runs frames for S real seconds (at most 60), paced to the target
//   frame rate as the game's own loop is, so on the real clock the match plays in real time while
//   the driver waits. Optional: "heading" A and "turn" W hold the joystick at the floor heading
//   A + W * t radians (t real seconds into the play), a thumb going round; "record": true answers
//   "track", one entry per frame (from "record_after" real seconds on, if given): {"wall": when the
//   frame began in seconds of the machine's monotonic clock (one clock for every process here, so
//   two games can be compared at the same moment), "players": [{"owner", "mine", "boosting",
//   "head": [x, z]}]}; "heading" answers where the joystick was left.
namespace sa {

class MatchDriverCommands {
public:
    // Adds the commands to the driver's registry (the program calls it once at start-up).
    static void Register();
};

}  // namespace sa
