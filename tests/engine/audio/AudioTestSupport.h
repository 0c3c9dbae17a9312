#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"

namespace engine::test {

// A clip of `seconds` of a quiet constant level.
std::shared_ptr<const AudioClip> ConstantClip(double seconds, int channels = 1, const std::string& name = "test");

std::filesystem::path ContentDir();

// Collects the audio warnings handed to its sink.
class CapturedWarnings {
 public:
  AudioLogSink Sink() {
    return [this](const std::string& message) { messages_.push_back(message); };
  }
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

}  // namespace engine::test
