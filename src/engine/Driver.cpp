/*
 * Runs the program from text requests: one JSON object comes in per line and one JSON line goes
 * back. Run reads the lines, and Handle parses each, looks its "cmd" up in a process-wide command
 * table and calls the handler, which fills the reply. Handlers report bad input by throwing, and
 * Handle turns that into a reply with "ok" false. Frames advance only inside commands such as
 * "frames", "seconds" and "wait", so the game stands still between requests. A quit request ends
 * the loop, after which the engine is shut down.
 */
#include "platform/engine_driver.h"

#include <chrono>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "engine/ObjectPath.h"
#include "engine/World.h"
#include "platform/engine_application.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_input.h"
#include "platform/engine_scene.h"
#include "platform/engine_time.h"

namespace sa {

using nlohmann::json;

namespace {

constexpr std::int64_t kMaxFrames = 1'000'000;  // per command: a typo cannot hang the driver for hours
constexpr std::size_t kMaxLogLines = 512;

// Built on first use, so commands can be registered before any Driver exists. std::less<> allows
// lookup by string_view, and the map's order makes Names() sorted.
std::map<std::string, DriverHandler, std::less<>>& Commands() {
    static std::map<std::string, DriverHandler, std::less<>> commands;
    return commands;
}

DriverObjectDetail& ObjectDetail() {
    static DriverObjectDetail detail;
    return detail;
}

// The returned reference points into req and lives only as long as it does.
const json& Require(const json& req, const char* member) {
    const auto it = req.find(member);
    if (it == req.end()) throw DriverError(std::string("missing \"") + member + "\"");
    return *it;
}

// Both bounds are inclusive. A number written as 3.0 is a float in JSON and is refused.
std::int64_t RequireInt(const json& req, const char* member, std::int64_t lo, std::int64_t hi) {
    const json& v = Require(req, member);
    if (!v.is_number_integer()) throw DriverError(std::string("\"") + member + "\" must be an integer");
    const auto n = v.get<std::int64_t>();
    if (n < lo || n > hi) throw DriverError(std::string("\"") + member + "\" must be " + std::to_string(lo) + ".." + std::to_string(hi));
    return n;
}

const std::string& RequireString(const json& req, const char* member) {
    const json& v = Require(req, member);
    if (!v.is_string()) throw DriverError(std::string("\"") + member + "\" must be a string");
    return v.get_ref<const std::string&>();
}

void TimeReply(json& reply) {
    reply["frame"] = Time::frameCount();
    reply["time"] = Time::time();
}

void SceneReply(json& reply) {
    const Scene s = SceneManager::GetActiveScene();
    reply["name"] = s.name();
    reply["index"] = s.buildIndex();
}

void Find(const json& req, json& reply) {
    std::string_view pattern = RequireString(req, "path");
    const bool anyDepth = pattern.starts_with("**/");
    if (anyDepth) pattern.remove_prefix(3);
    const std::vector<std::string_view> want = ObjectPath::Split(pattern);
    if (want.empty()) throw DriverError("\"path\" is empty");
    json paths = json::array();
    json items = json::array();
    bool active = false;
    for (const auto& p : detail::World::Get().objects) {
        if (!p || p->isTemplate() || p->isDestroying()) continue;
        std::vector<std::string_view> names;
        for (const Transform* t = &p->transform(); t; t = t->parent()) names.insert(names.begin(), t->gameObject().name());
        // Must come before the comparison below: with fewer names than wanted, names.end() minus
        // want.size() would point before the start.
        if (anyDepth ? names.size() < want.size() : names.size() != want.size()) continue;
        if (!std::equal(want.begin(), want.end(), names.end() - static_cast<std::ptrdiff_t>(want.size()))) continue;
        // "active" describes the first match only, hence the test before its path is added.
        if (paths.empty()) active = p->activeInHierarchy();
        paths.push_back(ObjectPath::Of(*p));
        json item = {{"path", ObjectPath::Of(*p)}, {"active", p->activeInHierarchy()}};
        if (ObjectDetail()) ObjectDetail()(*p, item);
        items.push_back(std::move(item));
    }
    // The first match's details stand at the top too, as a single match is the usual question.
    if (!items.empty() && items[0].contains("rect")) reply["rect"] = items[0]["rect"];
    // Read before paths is moved into the reply two lines down.
    reply["exists"] = !paths.empty();
    reply["active"] = active;
    reply["paths"] = std::move(paths);
    reply["items"] = std::move(items);
}

void RegisterBuiltins() {
    DriverCommands::Register("frames", [](const json& req, json& reply) {
        // The upper bound fits an int, so the cast loses nothing. RunFrames stops early on a quit
        // request, so the frame number in the reply can have risen by less than n.
        FrameLoop::RunFrames(static_cast<int>(RequireInt(req, "n", 0, kMaxFrames)));
        TimeReply(reply);
    });
    DriverCommands::Register("seconds", [](const json& req, json& reply) {
        const json& v = Require(req, "s");
        if (!v.is_number() || !(v.get<double>() >= 0.0) || v.get<double>() > 1e5) throw DriverError("\"s\" must be 0..100000 seconds");
        // Without this check the loop below would run all kMaxFrames frames without nearing its
        // target.
        if (Time::timeScale() <= 0.0f) throw DriverError("the time scale is 0: game time does not advance");
        const double target = Time::time() + v.get<double>();
        // The 1e-9 absorbs rounding in the summed time: at 0.9999999999 a target of 1.0 counts as
        // reached, and no extra frame runs.
        for (std::int64_t n = 0; Time::time() + 1e-9 < target && n < kMaxFrames && !Application::quitRequested(); ++n) {
            FrameLoop::RunFrame();
        }
        TimeReply(reply);
    });
    DriverCommands::Register("scene", [](const json&, json& reply) { SceneReply(reply); });
    DriverCommands::Register("load", [](const json& req, json& reply) {
        const json& v = Require(req, "scene");
        const bool ok = v.is_number_integer() ? SceneManager::LoadScene(v.get<int>())
                        : v.is_string()       ? SceneManager::LoadScene(v.get<std::string>())
                                              : throw DriverError("\"scene\" must be a name or a build index");
        if (!ok) throw DriverError("no such scene");
        SceneReply(reply);
    });
    DriverCommands::Register("find", Find);
    // Work off the main thread (a content bundle, a connection) takes real time whatever the game
    // clock: frames run, real time passes, until the object at "path" is there and active.
    DriverCommands::Register("wait", [](const json& req, json& reply) {
        // Ten seconds by default. Either branch yields a temporary, which the reference keeps
        // alive to the end of the handler.
        const json& limit = req.contains("s") ? req.at("s") : json(10.0);
        if (!limit.is_number() || !(limit.get<double>() >= 0.0) || limit.get<double>() > 60.0)
            throw DriverError("\"s\" must be 0..60 real seconds");
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit.get<double>());
        json found;
        for (;;) {
            // Looking comes before the time check, so "s" of 0 still looks once and runs no frame.
            Find(req, found);
            if (found["active"].get<bool>() || std::chrono::steady_clock::now() >= until || Application::quitRequested()) break;
            FrameLoop::RunFrame();
            // Gives other threads real time to finish. At 2 ms or more a round, a 10 second wait
            // runs about 5000 frames at most, and game time moves on with them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Running out of time is not an error: the reply is ok with "found" false.
        reply["found"] = found["active"];
        TimeReply(reply);
    });
    DriverCommands::Register("clock.set", [](const json& req, json& reply) {
        const auto ms = WallClock::ParseIso(RequireString(req, "utc"));
        if (!ms) throw DriverError("\"utc\" must look like 2026-12-23T10:00:00.000Z");
        WallClock::Set(*ms);
        reply["utc"] = WallClock::FormatIso(*ms);
    });
    DriverCommands::Register("log", [](const json& req, json& reply) {
        const auto n = req.contains("n") ? RequireInt(req, "n", 0, kMaxLogLines) : 20;
        reply["lines"] = log::Recent(static_cast<std::size_t>(n));
    });
    // Runs no frame itself. A key press takes a request with "down" true, one that runs frames,
    // then one with "down" false.
    DriverCommands::Register("key", [](const json& req, json& reply) {
        const auto key = Input::KeyFromName(RequireString(req, "key"));
        if (!key) throw DriverError("unknown key name");
        const json& down = Require(req, "down");
        if (!down.is_boolean()) throw DriverError("\"down\" must be true or false");
        Input::SetKey(*key, down.get<bool>());
        reply["key"] = std::string(Input::NameOf(*key));
    });
    DriverCommands::Register("commands", [](const json&, json& reply) { reply["names"] = DriverCommands::Names(); });
    DriverCommands::Register("quit", [](const json&, json&) { Application::Quit(); });
}

// Dumping the message escapes its quotes, and the replace handler substitutes invalid UTF-8
// instead of throwing; Handle calls this outside its try block.
std::string Failure(std::string_view message) {
    return R"({"ok":false,"error":)" + json(message).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
}

}  // namespace

// A later registration under the same name replaces the earlier one.
void DriverCommands::Register(std::string name, DriverHandler handler) { Commands()[std::move(name)] = std::move(handler); }
void DriverCommands::SetObjectDetail(DriverObjectDetail detail) { ObjectDetail() = std::move(detail); }
bool DriverCommands::Has(std::string_view name) { return Commands().find(name) != Commands().end(); }
std::vector<std::string> DriverCommands::Names() {
    std::vector<std::string> out;
    for (const auto& [name, h] : Commands()) out.push_back(name);
    return out;
}

Driver::Driver() {
    // "frames" stands for the whole built-in set, so a second Driver leaves replaced handlers
    // alone. The first one overwrites handlers registered earlier under built-in names.
    if (!DriverCommands::Has("frames")) RegisterBuiltins();
}

std::string Driver::Handle(std::string_view line) {
    json req = json::parse(line.begin(), line.end(), nullptr, false);
    if (req.is_discarded()) return Failure("the request is not valid JSON");
    if (!req.is_object()) return Failure("the request must be a JSON object");
    const auto cmd = req.find("cmd");
    if (cmd == req.end() || !cmd->is_string()) return Failure("missing \"cmd\"");
    const std::string& name = cmd->get_ref<const std::string&>();
    const auto it = Commands().find(name);
    if (it == Commands().end()) return Failure("unknown command '" + name + "'");
    json reply = json::object();
    try {
        // A copy, because a handler may register its own name again and so overwrite the function
        // being run.
        const DriverHandler handler = it->second;
        handler(req, reply);
    } catch (const std::exception& e) {
        // Anything the handler had put in reply is dropped, but frames it ran are not undone.
        return Failure(e.what());
    }
    // Also catches a quit the game itself asked for while a command ran frames.
    if (name == "quit" || Application::quitRequested()) _quit = true;
    // A handler may assign a bare value: 5 is sent as {"ok":true,"value":5}.
    if (!reply.is_object()) reply = json{{"value", reply}};
    reply.erase("ok");
    const std::string body = reply.dump(-1, ' ', false, json::error_handler_t::replace);
    // An empty object dumps as the two characters {}. Otherwise the opening brace is cut and "ok"
    // put in front: {"frame":3} becomes {"ok":true,"frame":3}.
    return body.size() <= 2 ? std::string(R"({"ok":true})") : R"({"ok":true,)" + body.substr(1);
}

int Driver::Run(std::istream& in, std::ostream& out) {
    std::string line;
    // _quit is tested first, so after a quit no further line is waited for.
    while (!_quit && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // The flush matters when the other side waits for this reply before sending its next
        // request. Blank lines get no reply.
        out << Handle(line) << '\n' << std::flush;
    }
    FrameLoop::Shutdown();
    return 0;
}

}  // namespace sa
