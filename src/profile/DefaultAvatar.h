#pragma once
// The built-in profile picture shown to guests and players without a picture of their own: a
// friendly round silhouette on a coloured disc, drawn by code. Shipped as the "default_avatar" picture.
#include <memory>

#include "platform/image.h"

namespace sa {

class DefaultAvatar {
public:
    static constexpr const char* kResourceName = "default_avatar";
    static constexpr int kSize = 256;

    // Draws a new avatar picture, kSize x kSize, anti-aliased, transparent outside the disc.
    static std::shared_ptr<Texture2D> Draw();
    // Makes Draw the "default_avatar" picture unless one is registered already.
    static void Register();
};

}  // namespace sa
