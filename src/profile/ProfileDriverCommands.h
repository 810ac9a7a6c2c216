#pragma once
// The automation driver's commands for the settings store and the player record: pref.get,
// pref.set, pref.delete, profile and profile.set.
namespace sa {

class ProfileDriverCommands {
public:
    // Adds the commands to the driver registry (replacing earlier ones of the same names).
    static void Register();
};

}  // namespace sa
