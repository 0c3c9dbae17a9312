#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioLog.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

AudioModule::AudioModule(AudioOutput output) {
  SetAudioLogSink([](const std::string& message) { log::Warning(message); });
  backend_ = CreateAudioBackend(output);
}

void AudioModule::EndFrame() { backend_->Tick(Time::unscaledDeltaTime()); }

std::shared_ptr<const AudioClip> AudioModule::Clip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  auto path = files::ContentPath("sounds/" + name + ".json");
  std::shared_ptr<const AudioClip> clip;
  if (!path) log::Warning(path.error());
  else clip = Synth::RenderFile(path.value());
  clips_[name] = clip;  // a failed clip is remembered too: one warning, not one per play
  return clip;
}

AudioModule* AudioModule::Current() {
  Engine* e = Engine::TryGet();
  return e ? e->GetModule<AudioModule>() : nullptr;
}

}  // namespace engine
