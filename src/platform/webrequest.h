#pragma once
// Web requests that download a texture: http:// from a web server, file:// from a folder the game
// allowed. The transfer runs on the request's own worker; the main thread polls isDone() from a frame
// task and reads the result there. Error texts never repeat the URL (it may carry an access token).
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace sa {

class Texture2D;

struct TextureRequestLimits {
    std::size_t maxBytes = 8u << 20;  // larger answers are cut off and fail
    int timeoutSeconds = 10;          // connect and read, each
};

class TextureRequest {
public:
    // Starts a GET at once. Only http:// and file:// URLs are served; others fail.
    static std::shared_ptr<TextureRequest> Get(std::string url, TextureRequestLimits limits = {});
    ~TextureRequest();  // waits for the worker (bounded by the time-outs)
    TextureRequest(const TextureRequest&) = delete;
    TextureRequest& operator=(const TextureRequest&) = delete;

    bool isDone() const { return _done.load(std::memory_order_acquire); }
    // Meaningful once done.
    bool succeeded() const { return isDone() && _texture != nullptr; }
    const std::string& error() const { return _error; }
    int responseCode() const { return _status; }
    std::shared_ptr<Texture2D> texture() const { return isDone() ? _texture : nullptr; }

    // file:// URLs are read only below these folders; with none, every file URL is refused.
    static void AllowFileRoot(const std::filesystem::path& folder);
    static void ClearFileRoots();

private:
    TextureRequest() = default;
    void Run(const std::string& url, TextureRequestLimits limits);
    void Fail(std::string error);

    std::thread _worker;
    std::atomic<bool> _done{false};
    std::string _error;
    int _status = 0;
    std::shared_ptr<Texture2D> _texture;
};

}  // namespace sa
