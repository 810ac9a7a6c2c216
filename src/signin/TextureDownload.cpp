/*
 * Waits for a picture request one frame at a time, then hands over the texture or null, and
 * separately turns a picture into a square sprite. The two functions share no state.
 */
#include "signin/TextureDownload.h"

#include "core/Log.h"
#include "engine/ui/Image.h"
#include "platform/image.h"
#include "platform/webrequest.h"

namespace sa {

Task TextureDownload::DownloadTextureFromUrl(std::string url, std::function<void(std::shared_ptr<Texture2D>)> onComplete) {
    const auto request = TextureRequest::Get(std::move(url));
    // The wait condition reads through this raw pointer; request lives in the task's own frame and
    // so outlasts the wait.
    TextureRequest* const pending = request.get();
    co_await Until{[pending] { return pending->isDone(); }};
    if (!request->succeeded()) {
        log::Error("!!! DownloadTextureFromUrl ERROR !!! {}", request->error());
        if (onComplete) onComplete(nullptr);
        co_return;
    }
    if (onComplete) onComplete(request->texture());
}

Sprite TextureDownload::CutProfileSprite(const std::shared_ptr<Texture2D>& picture, const int side) {
    Sprite sprite;
    if (!picture || picture->IsEmpty() || side <= 0) return sprite;
    std::shared_ptr<Texture2D> source = picture;
    if (picture->Width() < side || picture->Height() < side) {
        auto scaled = std::make_shared<Texture2D>(side, side);
        // For a 128 x 128 picture and side 130, last is 129, so x = 129 reads 129 * 127 / 129 =
        // 127, the final column. For side 1 the divisor stays 1, which avoids dividing by zero.
        const int last = side > 1 ? side - 1 : 1;  // corners land on corners
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                scaled->SetPixel(x, y, picture->GetPixel(x * (picture->Width() - 1) / last, y * (picture->Height() - 1) / last));
            }
        }
        source = std::move(scaled);
    }
    sprite.texture = source;
    sprite.rect = UiRect{0.0f, 0.0f, static_cast<float>(side), static_cast<float>(side)};
    sprite.pivot = {0.0f, 0.0f};
    return sprite;
}

}  // namespace sa
