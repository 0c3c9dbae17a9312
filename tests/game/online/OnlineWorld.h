#pragma once
// A level with the real hub, the engine's HTTP client and a statistics stand-in on 127.0.0.1 that
// the game's settings point at. The level is made by Enter(), so a test can set the player up first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Prefs.h"
#include "engine/http/HttpModule.h"
#include "game/online/Leaderboard.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/StoredKeys.h"
#include "protocol/FormCodec.h"
#include "tests/game/level/LevelWorld.h"
#include "tests/game/online/StatsTestServer.h"

namespace onlinetest {

inline constexpr char kVelmoraId[] = "3f2b8c1e-7d4a-4b6e-9a0f-5c8d2e1b7a94";
// MD5 of kVelmoraId followed by the shipped write and read salts (worked out on their own).
inline constexpr char kWriteHash[] = "4376ed8745a25a230542175045c4161e";
inline constexpr char kReadHash[] = "af63c8a7ce81e5f80643891d5b990f14";

class OnlineWorld {
 public:
  OnlineWorld() : world(data.path) {
    server.Use(*world.engine);
  }

  // The first level with its hub; the hub exists from the level's first frame on.
  LevelManager* Enter() {
    world.NewScene();
    return world.MakeLevel();
  }
  GameManager& hub() { return *world.hub(); }
  PlayerManager& player() { return *world.hub()->_pm; }
  Leaderboard& board() { return *world.hub()->_lb; }

  // Runs frames until every request in flight has been answered and handled.
  void Settle() {
    engine::HttpClient* http = engine::HttpModule::Current();
    ASSERT_TRUE(gametest::FramesUntilAnswered(*world.engine, [&] { return http->ActiveCount() == 0; }));
    world.Frames(2);  // routines resume in the frame after the answer
  }

  // The fields of every request to `path`, decoded from the raw bodies in the order sent.
  std::vector<stats::FormFields> Sent(const std::string& path) {
    std::vector<stats::FormFields> out;
    for (const auto& r : server.Requests(path)) {
      EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
      auto fields = stats::DecodeForm(r.body);
      EXPECT_TRUE(fields) << r.body;
      out.push_back(fields.value_or(stats::FormFields{}));
    }
    return out;
  }

  leveltest::DataDir data;
  gametest::StatsTestServer server;
  leveltest::LevelWorld world;
};

// Friend records as the social network delivers them.
inline std::shared_ptr<Friend> MakeFriend(std::string id, std::string name) {
  auto f = std::make_shared<Friend>();
  f->ID = std::move(id);
  f->Name = std::move(name);
  return f;
}

}  // namespace onlinetest
