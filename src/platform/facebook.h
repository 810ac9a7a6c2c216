#pragma once
// The Facebook client as the game uses it: initialisation, app activation, log-in with read
// permissions, graph requests and log-out. The default backend never initialises, so every flow
// that needs Facebook ends in its "not initialised" branch until a real client is installed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sa {

class Texture2D;

struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;  // empty on success
};

struct FacebookGraphResult {
    std::string error;
    std::string rawResult;  // the JSON text of the answer
    std::shared_ptr<Texture2D> texture;  // picture requests ("/me/picture...") carry the picture
};

// A link shared to the player's feed.
struct FacebookShareContent {
    std::string contentUrl;
    std::string contentTitle;
    std::string contentDescription;
    std::string photoUrl;
};

// A game request sent to friends; empty lists and a limit of 0 mean none.
struct FacebookAppRequest {
    std::string message;
    std::string title;
    std::string data;
    std::vector<std::string> to;
    std::vector<std::string> filters;
    std::vector<std::string> excludeIds;
    int maxRecipients = 0;
};

class FacebookBackend {
public:
    virtual ~FacebookBackend() = default;
    virtual bool IsInitialized() const { return false; }
    virtual bool IsLoggedIn() const { return false; }
    // Calls onInitComplete when done; IsInitialized then tells the outcome.
    virtual void Init(std::function<void()> onInitComplete) {
        if (onInitComplete) onInitComplete();
    }
    // As Init, and onHideGame(false) while the client's own screens cover the game, true after.
    virtual void InitWithHideGame(std::function<void()> onInitComplete, std::function<void(bool)> /*onHideGame*/) {
        Init(std::move(onInitComplete));
    }
    virtual void ActivateApp() {}
    virtual void LogInWithReadPermissions(const std::vector<std::string>& /*permissions*/,
                                          std::function<void(const FacebookLoginResult&)> onResult) {
        if (onResult) onResult({false, "Facebook is not available"});
    }
    virtual void GraphRequest(const std::string& /*path*/, std::function<void(const FacebookGraphResult&)> onResult) {
        if (onResult) onResult({"Facebook is not available", {}});
    }
    virtual void ShareLink(const FacebookShareContent& /*content*/) {}
    virtual void AppRequest(const FacebookAppRequest& /*request*/) {}
    virtual void LogOut() {}
};

class Facebook {
public:
    static FacebookBackend& Client() { return *Slot(); }
    static void Install(std::unique_ptr<FacebookBackend> backend) {
        Slot() = backend ? std::move(backend) : std::make_unique<FacebookBackend>();
    }

private:
    static std::unique_ptr<FacebookBackend>& Slot() {
        static std::unique_ptr<FacebookBackend> backend = std::make_unique<FacebookBackend>();
        return backend;
    }
};

}  // namespace sa
