#pragma once
// The sign-in's picture download as a frame task, and the cut of a profile picture into the sprite
// the menu shows.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine_task.h"

namespace sa {

class Texture2D;
struct Sprite;

class TextureDownload {
public:
    // GETs a texture and waits for it, a frame at a time. A network error or an error status is
    // logged and delivers none. onComplete is optional.
    static Task DownloadTextureFromUrl(std::string url, std::function<void(std::shared_ptr<Texture2D>)> onComplete);

    // A sprite cut at (0, 0), side x side pixels, pivot (0, 0). A picture smaller than that on either
    // side is first scaled up (nearest pixel) to side x side, so the cut never reaches outside it and
    // the whole picture is shown.
    static Sprite CutProfileSprite(const std::shared_ptr<Texture2D>& picture, int side);
};

}  // namespace sa
