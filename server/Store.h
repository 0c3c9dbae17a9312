#pragma once
// Storage of the statistics server: one record per player, one best result per player and level.
// Implementations are safe to call from many request threads at once.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/FramedAnswer.h"

namespace stats {

// The profile a player-info request carries. Empty texts mean "not known yet" and never erase a
// stored value; the registration fields keep the first values ever sent.
struct PlayerInfo {
  std::string velmoraId;
  std::string fbId;
  std::string name;
  std::string fbName;
  std::string email;
  std::string gender;
  std::string regDate;
  std::string regTime;
  std::string platform;
};

// One finished run. A run replaces the stored one only when it ranks higher on the leaderboard:
// a higher score, or the same score in a shorter time.
struct LevelResult {
  std::string velmoraId;
  std::string fbId;  // links the player to the social network when not empty
  int level = 0;     // 1-based
  std::int64_t score = 0;
  float time = 0;
};

// The database could not do what was asked (gone, full, locked for too long). Never bad input.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual void SavePlayer(const PlayerInfo& player) = 0;
  virtual void SaveResult(const LevelResult& result) = 0;
  // The best result on the level of every asked social-network id that has one (one entry per id,
  // the best of its players), best first; ids without a result are left out.
  virtual std::vector<FriendResult> ReadFriends(int level, const std::vector<std::string>& fbIds) = 0;
};

// Opens "sqlite:PATH" or a "postgresql://" / "postgres://" connection string and creates the tables
// when missing. poolSize bounds the PostgreSQL connections of this process.
std::unique_ptr<Store> OpenStore(const std::string& url, int poolSize);

// The URL as it may be logged: a password inside it is replaced by "***".
std::string RedactedDatabaseUrl(const std::string& url);

// True when the URL itself carries a password (which would put a secret on the command line).
bool DatabaseUrlHasPassword(const std::string& url);

}  // namespace stats
