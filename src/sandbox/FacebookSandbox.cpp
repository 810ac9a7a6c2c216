/*
 * Plays a Facebook client from local settings. Result callbacks are queued and run from Pump,
 * whereas the hide-game callback is called directly when the log-in dialog opens or ends.
 * Initialisation takes effect only when its queued step is pumped, and log-ins before that are
 * refused. A log-in then waits as the pending callback until Continue, Cancel or FailLogin ends
 * it, either by a direct call or from Pump by the configured outcome. The logged-in flag is
 * written to a file when it is set or cleared and read back on initialisation.
 */
#include "sandbox/FacebookSandbox.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "platform/image.h"

namespace sa::sandbox {

namespace {

// The match is exact, so any other text, a misspelling or different case included, leaves the
// dialog waiting for a press.
FacebookDialogOutcome ParseOutcome(const std::string& text) {
    if (text == "accept") return FacebookDialogOutcome::Accept;
    if (text == "cancel") return FacebookDialogOutcome::Cancel;
    if (text == "fail") return FacebookDialogOutcome::Fail;
    return FacebookDialogOutcome::Ask;
}

// The requested fields of "me?fields=a,b.c(d),e": their names before any '.' or '('.
std::vector<std::string> FieldsOf(const std::string& query) {
    // One pass over the text: depth counts open parentheses so that nested commas do not split,
    // and inName turns off at the first '.' or '(' until the next top-level comma.
    // "fields=id,picture.width(128),name" gives id, picture and name.
    std::vector<std::string> fields;
    const auto at = query.find("fields=");
    if (at == std::string::npos) return fields;
    std::string current;
    int depth = 0;
    bool inName = true;
    for (const char c : query.substr(at + 7)) {
        // Only an '&' outside parentheses ends the list and starts another query parameter.
        if (c == '&' && depth == 0) break;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (depth == 0 && c == ',') {
            if (!current.empty()) fields.push_back(current);
            current.clear();
            inName = true;
            continue;
        }
        if (c == '.' || c == '(') inName = false;
        if (inName && depth == 0) current.push_back(c);
    }
    // The last name has no comma after it, so it is added here.
    if (!current.empty()) fields.push_back(current);
    return fields;
}

}  // namespace

FacebookSandboxSettings FacebookSandboxSettings::From(const DeploymentSettings& settings, const std::filesystem::path& dataFolder) {
    FacebookSandboxSettings s;
    s.profile.id = settings.GetString("sandbox.facebook.id", s.profile.id);
    s.profile.firstName = settings.GetString("sandbox.facebook.first_name", s.profile.firstName);
    s.profile.pictureUrl = settings.GetString("sandbox.facebook.picture_url");
    s.profile.pictureFile = settings.GetString("sandbox.facebook.picture_file");
    s.profile.friends = settings.GetStringList("sandbox.facebook.friends");
    s.outcome = ParseOutcome(settings.GetString("sandbox.facebook.login", "ask"));
    s.failText = settings.GetString("sandbox.facebook.fail_text", s.failText);
    s.initFails = settings.GetBool("sandbox.facebook.init_fails", false);
    // With no data folder the path stays empty, which makes SaveState and LoadState do nothing.
    if (!dataFolder.empty()) s.stateFile = dataFolder / "facebook_session.json";
    return s;
}

FacebookSandbox::FacebookSandbox(FacebookSandboxSettings settings) : _settings(std::move(settings)) {}

// The empty second callback also replaces any hide-game callback set earlier.
void FacebookSandbox::Init(std::function<void()> onInitComplete) { InitWithHideGame(std::move(onInitComplete), {}); }

void FacebookSandbox::InitWithHideGame(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    _onHideGame = std::move(onHideGame);
    _queue.push_back([this, done = std::move(onInitComplete)] {
        _initialized = !_settings.initFails;
        // The session is loaded before the callback runs, so the callback can already rely on
        // IsLoggedIn. When initialisation is set to fail the callback still runs, and the caller
        // has to check IsInitialized.
        if (_initialized) _loggedIn = LoadState();  // the client's own log-in survives relaunches
        if (done) done();
    });
}

void FacebookSandbox::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                               std::function<void(const FacebookLoginResult&)> onResult) {
    if (!_initialized) {
        _queue.push_back([onResult] {
            if (onResult) onResult({false, "The client is not initialised"});
        });
        return;
    }
    // Only one dialog can be open; the second caller gets an error while the first log-in keeps
    // waiting.
    if (_pendingLogin) {
        _queue.push_back([onResult] {
            if (onResult) onResult({false, "A log-in is already in progress"});
        });
        return;
    }
    _permissions = permissions;
    // A non-empty _pendingLogin is what marks the dialog as open, so a caller without a callback
    // gets one that does nothing; an empty one would read as no dialog.
    _pendingLogin = onResult ? std::move(onResult) : [](const FacebookLoginResult&) {};
    // False is sent as the dialog opens, and EndDialog sends the matching true.
    if (_onHideGame) _onHideGame(false);
}

void FacebookSandbox::Continue() {
    if (!_pendingLogin) return;
    // The flag changes at once, so IsLoggedIn is true before the log-in result has been delivered.
    _loggedIn = true;
    SaveState();
    EndDialog({false, ""});
}

void FacebookSandbox::Cancel() {
    if (_pendingLogin) EndDialog({true, ""});
}

void FacebookSandbox::FailLogin() {
    if (_pendingLogin) EndDialog({false, _settings.failText});
}

void FacebookSandbox::EndDialog(const FacebookLoginResult& result) {
    auto onResult = std::move(_pendingLogin);
    // A moved-from std::function has no guaranteed state, so it is cleared explicitly. Doing so
    // before the hide-game call lets that callback start a new log-in.
    _pendingLogin = nullptr;
    if (_onHideGame) _onHideGame(true);
    _queue.push_back([onResult = std::move(onResult), result] { onResult(result); });
}

void FacebookSandbox::GraphRequest(const std::string& path, std::function<void(const FacebookGraphResult&)> onResult) {
    _graphPaths.push_back(path);
    // The answer is worked out now, so a log-out before the next pump does not change it.
    FacebookGraphResult answer = IsLoggedIn() ? Answer(path) : FacebookGraphResult{"The player is not logged in", "", nullptr};
    _queue.push_back([onResult = std::move(onResult), answer = std::move(answer)] {
        if (onResult) onResult(answer);
    });
}

// Splits the path into a node and a query: "/me?fields=id" becomes "me" and "fields=id". Failures
// are returned as text in the first member of the result, which is empty on success.
FacebookGraphResult FacebookSandbox::Answer(const std::string& rawPath) const {
    const FacebookSandboxProfile& p = _settings.profile;
    const std::string path = rawPath.starts_with('/') ? rawPath.substr(1) : rawPath;
    const auto q = path.find('?');
    const std::string node = path.substr(0, q);
    const std::string query = q == std::string::npos ? "" : path.substr(q + 1);

    if (node == "me") {
        std::vector<std::string> fields = FieldsOf(query);
        if (fields.empty()) fields = {"id", "name"};
        // The ordered object keeps the fields in the order they were asked for; a repeated field
        // appears once.
        nlohmann::ordered_json me = nlohmann::ordered_json::object();
        for (const std::string& field : fields) {
            if (field == "id") me["id"] = p.id;
            else if (field == "first_name") me["first_name"] = p.firstName;
            else if (field == "name") me["name"] = p.firstName;
            else if (field == "picture") me["picture"] = {{"data", {{"height", 128}, {"is_silhouette", false}, {"url", p.pictureUrl}, {"width", 128}}}};
            else return {"(#100) Tried accessing nonexisting field (" + field + ")", "", nullptr};
        }
        return {"", me.dump(), nullptr};
    }
    if (node == "me/friends") {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        int n = 0;
        // Ids follow the list position, starting at 20000000000001, so reordering the configured
        // names changes which id each friend has.
        for (const std::string& name : p.friends) list.push_back({{"name", name}, {"id", std::to_string(20000000000000 + ++n)}});
        nlohmann::ordered_json answer = {{"data", list}, {"summary", {{"total_count", p.friends.size()}}}};
        return {"", answer.dump(), nullptr};
    }
    if (node == "me/picture") {
        auto picture = std::make_shared<Texture2D>();
        std::ifstream in(p.pictureFile, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // With no file configured, or bytes that do not load as an image, the answer is still a
        // picture: a plain 128 by 128 fill.
        if (p.pictureFile.empty() || !picture->LoadImage(bytes)) {
            picture->Reinitialize(128, 128);
            picture->Fill({66, 103, 178, 255});
        }
        return {"", "", std::move(picture)};
    }
    return {"Unsupported get request.", "", nullptr};
}

void FacebookSandbox::ShareLink(const FacebookShareContent& content) {
    _shares.push_back(content);
    log::Info("[sandbox] Facebook share of a link with the title \"{}\".", content.contentTitle);
}

void FacebookSandbox::AppRequest(const FacebookAppRequest& request) {
    _appRequests.push_back(request);
    log::Info("[sandbox] Facebook app request \"{}\".", request.title);
}

void FacebookSandbox::LogOut() {
    _loggedIn = false;
    SaveState();
}

void FacebookSandbox::Pump() {
    // A scripted outcome is applied before the queue is taken below, so its result goes out in
    // this same pump.
    if (_pendingLogin && _settings.outcome != FacebookDialogOutcome::Ask) {
        switch (_settings.outcome) {
            case FacebookDialogOutcome::Accept: Continue(); break;
            case FacebookDialogOutcome::Cancel: Cancel(); break;
            case FacebookDialogOutcome::Fail: FailLogin(); break;
            case FacebookDialogOutcome::Ask: break;
        }
    }
    // Answers queued while delivering wait for the next pump, as a real client's callbacks would.
    std::deque<std::function<void()>> due;
    due.swap(_queue);
    for (auto& answer : due) answer();
}

void FacebookSandbox::SaveState() const {
    if (_settings.stateFile.empty()) return;
    // The error_code overload keeps a failure to make the folder from throwing; the temporary file
    // then fails to open and the error is logged below.
    std::error_code ec;
    std::filesystem::create_directories(_settings.stateFile.parent_path(), ec);
    // The new state goes to a neighbouring file that is then renamed over the old one, so an
    // interrupted write does not leave the real file half written.
    const auto temp = std::filesystem::path(_settings.stateFile).concat(".tmp");
    {
        // The inner scope closes the stream, which flushes it, before the rename.
        std::ofstream out(temp, std::ios::trunc);
        out << nlohmann::json{{"logged_in", _loggedIn}, {"user_id", _loggedIn ? _settings.profile.id : ""}}.dump();
        if (!out) {
            log::Error("!!! FacebookSandbox ERROR !!! Could not keep the log-in state.");
            return;
        }
    }
    std::filesystem::rename(temp, _settings.stateFile, ec);
}

bool FacebookSandbox::LoadState() const {
    if (_settings.stateFile.empty()) return false;
    std::ifstream in(_settings.stateFile);
    if (!in) return false;
    // Exceptions are switched off here, so damaged text yields a discarded value that is not an
    // object and counts as logged out.
    const auto state = nlohmann::json::parse(in, nullptr, false);
    if (!state.is_object()) return false;
    const auto loggedIn = state.find("logged_in");
    const auto user = state.find("user_id");
    // A session of another configured profile does not carry over.
    return loggedIn != state.end() && loggedIn->is_boolean() && loggedIn->get<bool>() && user != state.end() &&
           user->is_string() && user->get<std::string>() == _settings.profile.id;
}

}  // namespace sa::sandbox
