#pragma once
// The automation driver: JSON lines in, one JSON line out each ({"ok":true,...} or
// {"ok":false,"error":"..."}). Areas add their own commands to the registry.
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sa {

class GameObject;

// Thrown by a command handler for an {"ok":false,"error":...} answer.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills `reply` (a JSON object; "ok" is added by the driver). Throws DriverError on bad requests.
using DriverHandler = std::function<void(const nlohmann::json& request, nlohmann::json& reply)>;

// Adds what an area knows of one object to its entry in a `find` answer (the UI: its screen rectangle).
using DriverObjectDetail = std::function<void(const GameObject& object, nlohmann::json& item)>;

class DriverCommands {
public:
    // Adds or replaces a command.
    static void Register(std::string name, DriverHandler handler);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    // Replaces the detail `find` adds to each object it lists (none: paths and activity only).
    static void SetObjectDetail(DriverObjectDetail detail);
};

class Driver {
public:
    Driver();
    // Answers one request line. Sets quitRequested() on "quit".
    std::string Handle(std::string_view line);
    bool quitRequested() const { return _quit; }
    // Reads lines until "quit" or end of input, then shuts the engine down. Returns the exit code.
    int Run(std::istream& in, std::ostream& out);

private:
    bool _quit = false;
};

}  // namespace sa
