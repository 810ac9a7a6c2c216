/*
 * Fetches a picture on a thread of its own, from a file in an allowed folder or over plain HTTP,
 * and decodes it into a texture. Get starts the worker, Run does the work, and the done flag is
 * raised last, once the texture or the error is in place. The list of allowed folders is shared by
 * all requests and guarded by one mutex.
 */
#include "platform/webrequest.h"

#include <httplib.h>

#include <cctype>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/image.h"

namespace sa {

namespace {

std::mutex& RootsMutex() {
    static std::mutex m;
    return m;
}
// Does not lock by itself: the caller must hold RootsMutex for as long as it uses the list.
std::vector<std::filesystem::path>& Roots() {
    static std::vector<std::filesystem::path> roots;
    return roots;
}

// Decodes in a single pass: "a%20b" becomes "a b", and "%2541" becomes "%41", not "A". A percent
// sign without two hex digits after it is kept as it is.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// True when `file` (already canonical) lies inside an allowed folder.
bool InsideAllowedRoot(const std::filesystem::path& file) {
    const std::lock_guard lock(RootsMutex());
    for (const auto& root : Roots()) {
        // For the root /pics, /pics/a.png gives "a.png" and passes, while /other/a.png gives
        // "../other/a.png" and does not. The comparison is on text alone, which is why both paths
        // must be canonical beforehand.
        const auto rel = file.lexically_relative(root);
        if (!rel.empty() && *rel.begin() != ".." && !rel.is_absolute()) return true;
    }
    return false;
}

}  // namespace

void TextureRequest::AllowFileRoot(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(folder, ec);
    const std::lock_guard lock(RootsMutex());
    // If the folder cannot be resolved, its path is stored merely tidied up as text.
    Roots().push_back(ec ? folder.lexically_normal() : canonical);
}

void TextureRequest::ClearFileRoots() {
    const std::lock_guard lock(RootsMutex());
    Roots().clear();
}

std::shared_ptr<TextureRequest> TextureRequest::Get(std::string url, const TextureRequestLimits limits) {
    std::shared_ptr<TextureRequest> request(new TextureRequest());
    TextureRequest* const raw = request.get();
    // The worker gets a plain pointer. With a shared one it could drop the last reference itself,
    // and the destructor would then try to join its own thread.
    raw->_worker = std::thread([raw, url = std::move(url), limits] { raw->Run(url, limits); });
    return request;
}

TextureRequest::~TextureRequest() {
    // Waits for the worker, which still writes to this object, so letting go of a request can
    // block until its fetch ends.
    if (_worker.joinable()) _worker.join();
}

void TextureRequest::Fail(std::string error) {
    _error = std::move(error);
    _texture.reset();
}

void TextureRequest::Run(const std::string& url, const TextureRequestLimits limits) {
    std::vector<std::uint8_t> body;
    bool fetched = false;
    if (url.empty()) {
        // A profile that names no picture (the example settings' stand-in profile does not).
        Fail("no picture URL");
    } else if (url.starts_with("file://")) {
        std::error_code ec;
        const auto file = std::filesystem::weakly_canonical(std::filesystem::path(PercentDecode(url.substr(7))), ec);
        if (ec || !InsideAllowedRoot(file)) {
            Fail("file URL outside the allowed folders");
        } else if (std::ifstream in(file, std::ios::binary); !in) {
            Fail("file not found");
            _status = 404;
        } else {
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (body.size() > limits.maxBytes) Fail("picture too large");
            else fetched = true, _status = 200;
        }
    } else if (url.starts_with("http://")) {
        const std::size_t slash = url.find('/', 7);
        const std::string origin = url.substr(0, slash);
        const std::string path = slash == std::string::npos ? "/" : url.substr(slash);
        httplib::Client client(origin);
        client.set_connection_timeout(limits.timeoutSeconds, 0);
        client.set_read_timeout(limits.timeoutSeconds, 0);
        bool tooLarge = false;
        const auto answer = client.Get(path, [&](const char* data, const std::size_t length) {
            // Checked before the data is added, so body does not grow past maxBytes; a picture of
            // exactly that size is accepted. Returning false stops the transfer.
            if (body.size() + length > limits.maxBytes) {
                tooLarge = true;
                return false;
            }
            body.insert(body.end(), data, data + length);
            return true;
        });
        // Tested first, because a transfer stopped above also comes back as a failed answer and
        // would be reported as a network error.
        if (tooLarge) {
            Fail("picture too large");
        } else if (!answer) {
            Fail("network error: " + httplib::to_string(answer.error()));
        } else {
            _status = answer->status;
            if (_status < 200 || _status >= 300) Fail("HTTP error " + std::to_string(_status));
            else fetched = true;
        }
    } else {
        Fail("unsupported URL scheme");
    }
    if (fetched) {
        auto texture = std::make_shared<Texture2D>();
        if (texture->LoadImage(body)) _texture = std::move(texture);
        else Fail("the answer is not a picture");
    }
    // The release store comes after all other writes, so a thread that reads the flag as true with
    // acquire order also sees the texture, error and status.
    _done.store(true, std::memory_order_release);
}

}  // namespace sa
