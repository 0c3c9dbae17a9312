#pragma once
// Background music from named playlists on one music source of the hub, so it runs on across scene
// changes: songs follow each other in random order without repeating the one just played, with a
// fade-out and a fade-in around each change. The final level has a song of its own ("ScoreboardSong",
// looked up in the current playlist). "MusicMuted" switches the music off; songs are still chosen
// then, and wait paused.
//
// Entry points for the screens:
//   ChangeMusicArray("gameplay")   the hub, when the first level after the start loads (fades over);
//   StartFinalLevelMusic()         the hub, when the final level loads (once per visit);
//   ContinueWithArray("menu")      the main menu: the song playing goes on and the following songs
//                                  come from "menu" (it starts the music when none plays yet);
//   MuteOrUnmuteMusic()            the music toggles (pause and settings screens, "MuteOrUnmuteMusic").
// Songs are recipes under content/sounds (the file's name is the song's name); they are made off the
// main thread, through the sound cache, while the music is faded down: no frame waits for them.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"

class GameManager;

namespace engine {
class ClipRequest;
class MusicSource;
template <class T>
class FieldTable;
}  // namespace engine

struct Song {
  std::string Clip;  // the recipe, e.g. "songs/ScoreboardSong"; its file name is the song's name
  float Volume = 1;  // 0..1
  static void Fields(engine::FieldTable<Song>& t);
};

struct SongsArray {
  std::vector<Song> AllSongs;
  std::string ArrayName;
  static void Fields(engine::FieldTable<SongsArray>& t);
};

class MusicManager : public engine::Component {
 public:
  MusicManager();
  ~MusicManager() override;

  engine::Ref<GameManager> _gm;
  std::unique_ptr<engine::MusicSource> MusicAudioSource;
  std::string MusicOffIcon, MusicOnIcon;  // content paths of the toggle's pictures
  std::vector<SongsArray> AllSongsArrays;
  std::string CurrentArrayName;
  float CurrentVolume = 0;  // the playing song's Volume: where the fade-in ends
  engine::RoutineHandle ChangeMusicCo, TurnUpVolumeCo, TurnDownVolumeCo;
  bool FinalLevelStarted = false;  // the final level's song started and the playlist has not moved on
  bool MusicStarted = false;       // the level music has been started since the application started

  void Awake() override;
  void Start() override;

  // Sets the playlists. A volume the source cannot reach (outside 0..1) would keep the fade-in
  // waiting for ever: it is clamped, with a warning.
  void SetSongsArrays(std::vector<SongsArray> arrays);

  void ChangeMusicArray(const std::string& arrayName);
  void ContinueWithArray(const std::string& arrayName);
  void StartFinalLevelMusic();
  engine::Routine ChangeMusic(bool finalLevel);
  // Steps are per frame: a fade between 0 and 1 at 0.025 takes 40 frames.
  engine::Routine TurnDownVolume(float speed);
  engine::Routine TurnUpVolume(float speed);
  // Picks a song of the current playlist other than the one on the source and starts it (paused
  // when the music is muted); a playlist of one song plays it again.
  void ChooseNextSong();
  int GetArrayIndex() const;
  bool SongsArrayExists(const std::string& arrayName) const;

  void MuteOrUnmuteMusic();
  void ChangeAllIcons();

  // The song whose recipe is `clip` ("songs/ScoreboardSong" -> "ScoreboardSong").
  static std::string SongName(const std::string& clip);
  // The name of the song on the source, empty when none.
  std::string PlayingSongName() const;
  // The source's clip is about to become `song`'s: true once it is there (made, or failed).
  bool SongReady() const;

 private:
  void StopRoutines();
  void Prepare(const Song& song, bool finalLevel);
  void StartPrepared();
  bool SongEnded() const;

  struct Prepared {
    Song song;
    bool finalLevel = false;
    std::shared_ptr<engine::ClipRequest> request;
  };
  std::unique_ptr<Prepared> prepared_;
  std::mt19937 random_;
  bool warnedEmpty_ = false;
};
