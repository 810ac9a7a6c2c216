// Any bytes as a picture file: never crashes; a picture that decodes encodes and decodes again to
// the same pixels.
#include <cstdint>
#include <cstdlib>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sa::Texture2D picture(1, 1);
    if (!picture.LoadImage({data, size})) return 0;
    sa::Texture2D again;
    if (!again.LoadImage(picture.EncodeToPNG()) || again.Pixels() != picture.Pixels()) std::abort();
    return 0;
}
