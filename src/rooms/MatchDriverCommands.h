#pragma once
// The automation driver's view of the match: {"cmd":"match.heads"} lists every snake this client
// draws, players and bots, with its owner (a player's user id, or "bot_<id>"), whether it is this
// client's own and its head as drawn, in world space: "heads": [{"owner", "kind", "mine", "head"}].
namespace sa {

class MatchDriverCommands {
public:
    // Adds the commands to the driver's registry (the program calls it once at start-up).
    static void Register();
};

}  // namespace sa
