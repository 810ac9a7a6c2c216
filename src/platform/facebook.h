#pragma once
// The Facebook client as the game uses it: initialisation, app activation, log-in with read
// permissions, graph requests and log-out. The default backend never initialises, so every flow
// that needs Facebook ends in its "not initialised" branch until a real client is installed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sa {

struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;  // empty on success
};

struct FacebookGraphResult {
    std::string error;
    std::string rawResult;  // the JSON text of the answer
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
    virtual void ActivateApp() {}
    virtual void LogInWithReadPermissions(const std::vector<std::string>& /*permissions*/,
                                          std::function<void(const FacebookLoginResult&)> onResult) {
        if (onResult) onResult({false, "Facebook is not available"});
    }
    virtual void GraphRequest(const std::string& /*path*/, std::function<void(const FacebookGraphResult&)> onResult) {
        if (onResult) onResult({"Facebook is not available", {}});
    }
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
