/*
 * Finds a picture's format and pixel size without decoding it. ReadPictureHeader tries PNG, whose
 * size sits at fixed offsets, then JPEG, whose segments must be walked up to the frame header.
 */
#include "engine/http/PictureHeader.h"

#include <cstdint>

namespace engine {
namespace {
std::uint32_t Big32(std::string_view b, std::size_t at) {
  // Each char goes through uint8_t first; where char is signed, 0xFF would otherwise become -1.
  return (std::uint32_t{static_cast<std::uint8_t>(b[at])} << 24) | (std::uint32_t{static_cast<std::uint8_t>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(b[at + 2])} << 8) | std::uint32_t{static_cast<std::uint8_t>(b[at + 3])};
}
int Big16(std::string_view b, std::size_t at) {
  return (static_cast<std::uint8_t>(b[at]) << 8) | static_cast<std::uint8_t>(b[at + 1]);
}

std::optional<PictureHeader> Png(std::string_view b) {
  // Signature, then the IHDR chunk first: length 13, "IHDR", width, height.
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes reach the end of the height field, so the reads below stay in bounds.
  if (b.size() < 24 || b.substr(0, 8) != kSignature || b.substr(12, 4) != "IHDR") return std::nullopt;
  std::uint32_t w = Big32(b, 16), h = Big32(b, 20);
  // The upper bound keeps both casts to int in range.
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
  return PictureHeader{PictureFormat::Png, static_cast<int>(w), static_cast<int>(h)};
}

std::optional<PictureHeader> Jpeg(std::string_view b) {
  if (b.size() < 4 || static_cast<std::uint8_t>(b[0]) != 0xFF || static_cast<std::uint8_t>(b[1]) != 0xD8) return std::nullopt;
  // Segments up to the first start-of-frame, which carries the size.
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<std::uint8_t>(b[at]) != 0xFF) return std::nullopt;
    std::uint8_t marker = static_cast<std::uint8_t>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before any frame
    int length = Big16(b, at + 2);
    if (length < 2) return std::nullopt;
    // 0xC4, 0xC8 and 0xCC lie within the range but do not mark frames.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // The width ends at offset 8 from the marker, hence 9 bytes.
      if (at + 9 > b.size()) return std::nullopt;
      int h = Big16(b, at + 5), w = Big16(b, at + 7);
      if (w == 0 || h == 0) return std::nullopt;
      return PictureHeader{PictureFormat::Jpeg, w, h};
    }
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
    // followed by one at 20.
    at += 2 + static_cast<std::size_t>(length);
  }
  return std::nullopt;
}
}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes) {
  if (auto png = Png(bytes)) return png;
  return Jpeg(bytes);
}

}  // namespace engine
