#pragma once
// What a downloaded picture claims to be, read from its first bytes before anything decodes it:
// only PNG and JPEG are accepted, and the pixel size is known up front, so a tiny file that
// unpacks into gigabytes is refused without touching the decoder.
#include <optional>
#include <string_view>

namespace engine {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
  PictureFormat format;
  int width = 0;
  int height = 0;
};

// The format and size, or nullopt when the bytes are not a PNG or JPEG header with a size.
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes);

}  // namespace engine
