/*
 * Loads sample files whole from NRBF_SAMPLE_DIR, a macro the build has to define, and lists their
 * names for tests that loop over them.
 */
#pragma once
// The worked save files (Microsoft writer, plus the legacy Mono forms) as bytes.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

inline std::string ReadSample(const std::string& name) {
  std::ifstream in(std::string(NRBF_SAMPLE_DIR) + "/" + name, std::ios::binary);
  // Without this, a missing file would reach the tests as an empty stream.
  if (!in) throw std::runtime_error("missing sample " + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline const char* const kMicrosoftSamples[] = {"player.bin", "colors.bin", "accessories.bin", "levels.bin"};
inline const char* const kAllSamples[] = {"player.bin",  "colors.bin", "accessories.bin", "levels.bin",
                                          "player.mono-legacy.bin", "levels.mono-legacy.bin"};
