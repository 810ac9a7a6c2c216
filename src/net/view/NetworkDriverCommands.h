#pragma once
// The automation driver's view of the rooms network, for end-to-end tests and anyone testing the
// game: {"cmd":"net.status"} answers connected, in_room, master, room, player and object counts and
// the players; {"cmd":"net.views"} lists the replicated objects this client holds: view id, template,
// owner (user id; "" for a departed one), creator actor, runner, and the object's world position.
namespace sa {

class NetworkDriverCommands {
public:
    // Adds the commands to the driver's registry (the program calls it once at start-up).
    static void Register();
};

}  // namespace sa
