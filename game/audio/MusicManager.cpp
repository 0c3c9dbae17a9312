/*
 * Keeps the music going with one self-renewing routine: ChangeMusic fades the source down,
 * prepares a song, waits until its clip is there, starts it, fades up to its volume, waits for its
 * end and then starts the next ChangeMusic. The entry points either restart that routine or only
 * change the playlist name it reads at the next choice. Muting pauses the source and leaves the
 * routine waiting. The prepared song and CurrentVolume carry the choice from one stage to the
 * next.
 */
#include "game/audio/MusicManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/AudioModule.h"
#include "engine/audio/MusicSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/audio/SoundManager.h"
#include "game/audio/ToggleIcons.h"
#include "game/core/GameManager.h"
#include "game/progress/StoredKeys.h"

using namespace engine;

namespace {
// Song choice in headless runs: fixed, so a replay hears the same songs.
constexpr unsigned kHeadlessSeed = 52;
constexpr float kFadeStep = 0.025f;  // of full volume per frame
constexpr char kScoreboardSong[] = "ScoreboardSong";

bool MusicMuted() { return PlayerPrefs::GetInt(StoredKeys::kMusicMuted) == 1; }
}  // namespace

void Song::Fields(FieldTable<Song>& t) { t.Field("Clip", &Song::Clip, kRequired).Field("Volume", &Song::Volume); }

void SongsArray::Fields(FieldTable<SongsArray>& t) {
  t.Field("AllSongs", &SongsArray::AllSongs).Field("ArrayName", &SongsArray::ArrayName, kRequired);
}

MusicManager::MusicManager() {
  Engine* e = Engine::TryGet();
  random_.seed(e && e->options().headless ? kHeadlessSeed : std::random_device{}());
}

MusicManager::~MusicManager() = default;

std::string MusicManager::SongName(const std::string& clip) { return std::filesystem::path(clip).stem().string(); }

void MusicManager::SetSongsArrays(std::vector<SongsArray> arrays) {
  AllSongsArrays = std::move(arrays);
  for (SongsArray& list : AllSongsArrays)
    for (Song& song : list.AllSongs) {
      // A volume that is not finite becomes 1, since clamp would hand a NaN back unchanged. 1.5
      // becomes 1 and -0.2 becomes 0.
      const float clamped = std::isfinite(song.Volume) ? std::clamp(song.Volume, 0.0f, 1.0f) : 1.0f;
      if (clamped == song.Volume) continue;
      log::Warning("Song '" + song.Clip + "' of '" + list.ArrayName + "' has volume " + std::to_string(song.Volume) +
                   ", outside 0..1; it plays at " + std::to_string(clamped));
      song.Volume = clamped;
    }
}

void MusicManager::Awake() {
  _gm = GetComponent<GameManager>();
  if (AudioModule* audio = AudioModule::Current()) {
    MusicAudioSource = std::make_unique<MusicSource>(audio->backend());
  } else {
    log::Warning("MusicManager on \"" + gameObject().Path() + "\" finds no audio module: the music stays silent");
  }
}

void MusicManager::Start() { ChangeAllIcons(); }

// The fades are routines of their own: stopping ChangeMusic alone could leave an old fade working
// against the new one on the same source.
void MusicManager::StopRoutines() {
  StopRoutine(ChangeMusicCo);
  StopRoutine(TurnUpVolumeCo);
  StopRoutine(TurnDownVolumeCo);
}

void MusicManager::ChangeMusicArray(const std::string& arrayName) {
  if (!SongsArrayExists(arrayName)) {
    log::Warning("Songs array '" + arrayName + "' doesn't exist");
    return;
  }
  // Asking again for the current playlist leaves its song playing instead of fading it out.
  if (arrayName == CurrentArrayName) return;
  CurrentArrayName = arrayName;
  StopRoutines();
  ChangeMusicCo = StartRoutine(ChangeMusic(false));
}

// Unlike ChangeMusicArray, takes the name unchecked; an unknown one makes GetArrayIndex fall back
// to the first playlist. A running ChangeMusic reads the new name when it next chooses a song.
void MusicManager::ContinueWithArray(const std::string& arrayName) {
  CurrentArrayName = arrayName;
  if (!ChangeMusicCo.IsRunning()) ChangeMusicCo = StartRoutine(ChangeMusic(false));
}

void MusicManager::StartFinalLevelMusic() {
  StopRoutines();
  ChangeMusicCo = StartRoutine(ChangeMusic(true));
}

Routine MusicManager::ChangeMusic(bool finalLevel) {
  if (!MusicAudioSource) co_return;
  // A looping clip would keep SongEnded from seeing the end, and the playlist would never move on.
  MusicAudioSource->SetLoop(false);
  TurnDownVolumeCo = StartRoutine(TurnDownVolume(kFadeStep));
  co_await WaitUntil{[this] { return MusicAudioSource->Volume() == 0; }};
  StopRoutine(TurnDownVolumeCo);

  // CurrentArrayName stays as it is, so the song after the final level's comes from the same
  // playlist. When that playlist has no scoreboard song, nothing new is prepared here.
  if (finalLevel) {
    const Song* scoreboard = nullptr;
    if (!AllSongsArrays.empty())
      for (const Song& song : AllSongsArrays[GetArrayIndex()].AllSongs)
        if (SongName(song.Clip) == kScoreboardSong) scoreboard = &song;  // the last one wins
    if (scoreboard) Prepare(*scoreboard, true);
  } else {
    ChooseNextSong();
  }
  // The song is made (or read from the sound cache) off the main thread while the music is down.
  if (!SongReady()) co_await WaitUntil{[this] { return SongReady(); }};
  // Does nothing when ChooseNextSong has already started a song whose clip was ready.
  StartPrepared();
  if (!finalLevel) FinalLevelStarted = false;

  TurnUpVolumeCo = StartRoutine(TurnUpVolume(kFadeStep));
  // The exact comparison can come true because TurnUpVolume ends by setting CurrentVolume itself
  // rather than a sum of steps.
  co_await WaitUntil{[this] { return MusicAudioSource->Volume() == CurrentVolume; }};
  co_await WaitUntil{[this] { return SongEnded(); }};
  // A fresh run replaces the handle, so StopRoutines and ContinueWithArray's IsRunning check act
  // on the successor.
  ChangeMusicCo = StartRoutine(ChangeMusic(false));
}

Routine MusicManager::TurnDownVolume(float speed) {
  while (MusicAudioSource && MusicAudioSource->Volume() > 0) {
    // The mute setting is read on every step: muting in mid-fade drops the volume to 0 at once.
    MusicAudioSource->SetVolume(MusicMuted() ? 0.0f : MusicAudioSource->Volume() - speed);
    co_await NextFrame{};
  }
}

Routine MusicManager::TurnUpVolume(float speed) {
  while (MusicAudioSource && MusicAudioSource->Volume() < CurrentVolume) {
    // When muted the volume jumps straight to its target. The source is paused then, so nothing is
    // heard, and a later Resume plays at the right level.
    const float next = MusicMuted() ? CurrentVolume : MusicAudioSource->Volume() + speed;
    // The last step lands on the target: for a song at 0.5, a volume of 0.49 would step to 0.515
    // and is set to 0.5.
    if (next >= CurrentVolume) {
      MusicAudioSource->SetVolume(CurrentVolume);
      co_return;
    }
    MusicAudioSource->SetVolume(next);
    co_await NextFrame{};
  }
}

void MusicManager::ChooseNextSong() {
  if (AllSongsArrays.empty() || AllSongsArrays[GetArrayIndex()].AllSongs.empty()) {
    // While nothing plays, ChangeMusic finds the song ended and comes back here again and again,
    // so the warning is given only once.
    if (!warnedEmpty_) log::Warning("Songs array '" + CurrentArrayName + "' has no songs; the music stays silent");
    warnedEmpty_ = true;
    return;
  }
  const std::vector<Song>& songs = AllSongsArrays[GetArrayIndex()].AllSongs;
  // Songs are told apart by file name alone: entries in different folders with the same name are
  // all left out while one of them plays.
  const std::string playing = PlayingSongName();
  std::vector<const Song*> candidates;
  for (const Song& song : songs)
    if (SongName(song.Clip) != playing) candidates.push_back(&song);
  // A playlist of only the song playing has no other to choose: that song plays again.
  if (candidates.empty()) candidates.push_back(&songs.front());
  const auto pick = std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random_);
  Prepare(*candidates[pick], false);
  if (SongReady()) StartPrepared();
}

void MusicManager::Prepare(const Song& song, bool finalLevel) {
  prepared_ = std::make_unique<Prepared>();
  // A copy, because the wait for the clip spans frames and SetSongsArrays may replace the
  // playlists meanwhile.
  prepared_->song = song;
  prepared_->finalLevel = finalLevel;
  if (AudioModule* audio = AudioModule::Current()) prepared_->request = audio->RequestClip(song.Clip);
}

// With nothing prepared, or no request because there is no audio module, there is nothing to wait
// for; false here would hold ChangeMusic for ever.
bool MusicManager::SongReady() const { return !prepared_ || !prepared_->request || prepared_->request->Ready(); }

void MusicManager::StartPrepared() {
  if (!prepared_ || !MusicAudioSource) return;
  // Taking the song out first makes a second call harmless, which ChangeMusic relies on.
  const Prepared prepared = std::move(*prepared_);
  prepared_.reset();
  MusicAudioSource->SetClip(prepared.request ? prepared.request->Clip() : nullptr);
  // Must be set before TurnUpVolume starts, which fades towards it.
  CurrentVolume = prepared.song.Volume;
  // The final level's song too starts paused when muted (rather than not at all), so that switching
  // the music on resumes it instead of the playlist moving on.
  MusicAudioSource->Play();
  if (MusicMuted()) MusicAudioSource->Pause();
}

std::string MusicManager::PlayingSongName() const {
  return MusicAudioSource && MusicAudioSource->Clip() ? MusicAudioSource->Clip()->name : "";
}

// The song has ended when the source has stopped (or is back at 0). A paused source has not ended:
// with the music muted the song waits for the music to come back.
bool MusicManager::SongEnded() const {
  if (!MusicAudioSource || MusicAudioSource->IsPaused()) return false;
  return !MusicAudioSource->IsPlaying() || MusicAudioSource->Time() == 0;
}

// Returns 0 for an unknown name and also when there are no playlists, so callers check for an
// empty list before indexing.
int MusicManager::GetArrayIndex() const {
  for (std::size_t i = 0; i < AllSongsArrays.size(); ++i)
    if (AllSongsArrays[i].ArrayName == CurrentArrayName) return static_cast<int>(i);
  return 0;
}

bool MusicManager::SongsArrayExists(const std::string& arrayName) const {
  return std::any_of(AllSongsArrays.begin(), AllSongsArrays.end(),
                     [&](const SongsArray& list) { return list.ArrayName == arrayName; });
}

void MusicManager::MuteOrUnmuteMusic() {
  if (_gm && _gm->_som) _gm->_som->PlaySfx("UISFX");
  if (MusicMuted()) {
    if (MusicAudioSource) MusicAudioSource->Resume();
    PlayerPrefs::SetInt(StoredKeys::kMusicMuted, 0);
  } else {
    if (MusicAudioSource) MusicAudioSource->Pause();
    PlayerPrefs::SetInt(StoredKeys::kMusicMuted, 1);
  }
  // Comes last because the icons are chosen from the stored setting.
  ChangeAllIcons();
}

void MusicManager::ChangeAllIcons() {
  if (!_gm) return;
  ShowToggleIcon(_gm->MusicIcons, MusicMuted() ? MusicOffIcon : MusicOnIcon);
}

ENGINE_REGISTER_COMPONENT(MusicManager, [](FieldTable<MusicManager>& t) {
  // The playlists go through a setter so that loaded volumes are clamped too.
  t.Field("MusicOffIcon", &MusicManager::MusicOffIcon)
      .Field("MusicOnIcon", &MusicManager::MusicOnIcon)
      .Setter<std::vector<SongsArray>>("AllSongsArrays",
                                       [](MusicManager& m, std::vector<SongsArray> a) { m.SetSongsArrays(std::move(a)); });
});
