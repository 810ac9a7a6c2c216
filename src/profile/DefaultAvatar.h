#pragma once
// The built-in profile picture shown to guests and players without a picture of their own: a
// friendly round silhouette on a coloured disc, drawn by code. Shipped as the "default_avatar" picture.
#include <memory>

#include "platform/image.h"

namespace sa {

class DefaultAvatar {
public:
    static constexpr const char* kResourceName = "default_avatar";
    // The match shows the picture's 130 x 130 corner and the menu its 128 x 128 corner: at this size
    // both cuts hold the whole face.
    static constexpr int kSize = 130;

    // Draws a new avatar picture, kSize x kSize, anti-aliased, transparent outside the disc.
    static std::shared_ptr<Texture2D> Draw();
    // Makes Draw the "default_avatar" picture unless one is registered already.
    static void Register();
};

}  // namespace sa
