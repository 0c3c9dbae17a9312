#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::test {

// A clip of `seconds` of a quiet constant level.
std::shared_ptr<const AudioClip> ConstantClip(double seconds, int channels = 1, const std::string& name = "test");

std::filesystem::path ContentDir();

// Collects audio warnings while alive, then restores the default sink.
class CapturedWarnings {
 public:
  CapturedWarnings();
  ~CapturedWarnings();
  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;

  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

}  // namespace engine::test
