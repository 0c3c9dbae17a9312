// The game's fields of the headless run report.
#include <algorithm>
#include <array>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Report.h"
#include "game/core/GameManager.h"
#include "game/drawing/Drawing.h"
#include "game/level/LevelManager.h"
#include "game/rider/Movement.h"
#include "game/level/LevelRecord.h"
#include "game/online/Leaderboard.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/StoredKeys.h"
#include "game/social/MainMenuManager.h"
#include "game/social/PopupsManager.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {
// Null without a hub or a level manager; the fields below then report "null" instead of a number.
LevelManager* CurrentLevelManager() { return GameManager::gm ? GameManager::gm->_lm.get() : nullptr; }

const bool kRegistered = [] {
  report::Add("LevelState", [] { return GameManager::gm ? report::String(GameManager::gm->LevelState) : "null"; });
  report::Add("Paused", [] { return GameManager::gm ? report::Bool(GameManager::gm->Paused) : "null"; });
  report::Add("CurrentLevel", [] { return GameManager::gm ? report::Integer(GameManager::gm->CurrentLevel) : "null"; });
  report::Add("MaterialAmount", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm ? report::Integer(lm->ink.stock()) : "null";
  });
  report::Add("TotalDistance", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm && lm->Drawing ? report::Integer(lm->ink.spent()) : "null";
  });
  report::Add("Score", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm ? report::Integer(lm->Score) : "null";
  });
  report::Add("Completed", [] {
    const Level* level = CurrentLevelRecord();
    return level ? report::Bool(level->Completed) : "null";
  });
  // Seconds of the closed run from Play to the close; null until a run was closed.
  report::Add("time", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm && lm->RunTime >= 0 ? report::Number(lm->RunTime) : "null";
  });
  report::Add("Levels", [] {
    LevelsManager* lms = GameManager::gm ? GameManager::gm->_lms.get() : nullptr;
    if (!lms) return std::string("null");
    std::string out = "[";
    for (const Level& level : lms->AllLevels) {
      if (out.size() > 1) out += ",";
      out += "{\"BestScore\":" + report::Integer(level.BestScore) + ",\"BestTime\":" + report::Number(level.BestTime) +
             ",\"ConfirmedPickups\":" + report::Integer(level.ConfirmedPickups) + "}";
    }
    return out + "]";
  });
  // Rows of the last leaderboard built, in the order shown; empty until a board was built.
  report::Add("Leaderboard", [] {
    Leaderboard* lb = GameManager::gm ? GameManager::gm->_lb.get() : nullptr;
    if (!lb) return std::string("null");
    std::string out = "[";
    for (const LeaderboardPlayer& row : lb->BuiltRows) {
      if (out.size() > 1) out += ",";
      out += "{\"Name\":" + report::String(row.Name) + ",\"HighScore\":" + report::Integer(row.HighScore) +
             ",\"BestTime\":" + report::Number(row.BestTime) + ",\"LocalPlayer\":" + report::Bool(row.LocalPlayer) + "}";
    }
    return out + "]";
  });
  report::Add("LevelLines", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm ? report::Integer(static_cast<long long>(lm->LevelLines.size())) : "null";
  });
  report::Add("Dismounted", [] {
    Movement* m = GameManager::gm ? GameManager::gm->_m.get() : nullptr;
    return m ? report::Bool(m->Dismounted) : "null";
  });
  report::Add("FrontFlipCount", [] {
    Movement* m = GameManager::gm ? GameManager::gm->_m.get() : nullptr;
    return m ? report::Integer(m->FrontFlipCount) : "null";
  });
  report::Add("BackFlipCount", [] {
    Movement* m = GameManager::gm ? GameManager::gm->_m.get() : nullptr;
    return m ? report::Integer(m->BackFlipCount) : "null";
  });
  // Tricks scored in the run, by name: {"Wheelie": 1, "Back flip": 2}.
  report::Add("Tricks", [] {
    Movement* m = GameManager::gm ? GameManager::gm->_m.get() : nullptr;
    if (!m) return std::string("null");
    std::string out = "{";
    for (const auto& [name, count] : m->TricksScored)
      out += (out.size() > 1 ? "," : "") + report::String(name) + ":" + report::Integer(count);
    return out + "}";
  });
  // The kind of the pop-up on screen (the level screen's, else the main menu's), or null.
  report::Add("Popup", [] {
    PopupsManager* ppm = GameManager::gm ? GameManager::gm->_ppm.get() : nullptr;
    std::string kind = ppm ? ppm->OpenKind() : "";
    if (kind.empty())
      if (auto* menu = Engine::Get().FindObjectOfType<MainMenuManager>()) kind = menu->OpenKind();
    return kind.empty() ? std::string("null") : report::String(kind);
  });
  // What the player was told about saving this run (a copy of the game already running, a data
  // folder that can't be written, a full disk), or null.
  report::Add("SaveNotice", [] {
    const std::string& notice = Engine::Get().prefs().saveNotice();
    return notice.empty() ? std::string("null") : report::String(notice);
  });
  // The drawing screen's shown parts that take presses, where no stroke can start: each by name with
  // its rectangle in pixels from the screen's top left, the union of its pictures that take presses.
  // Null while the drawing screen is hidden. The level checker keeps reference strokes off them.
  report::Add("DrawingButtons", [] {
    GameObject* screen = GameManager::gm ? GameManager::gm->DrawingCanvas.get() : nullptr;
    if (!screen || !screen->activeInHierarchy()) return std::string("null");
    std::string out = "[";
    for (size_t i = 0; i < screen->childCount(); ++i) {
      GameObject* part = screen->GetChild(i);
      std::optional<std::array<float, 4>> edges;  // left, top, right, bottom
      for (Graphic* g : part->GetComponentsInChildren<Graphic>()) {
        auto* rect = g->GetComponent<RectTransform>();
        if (!g->raycastTarget || !g->enabled() || !rect) continue;
        RectF r = rect->screenRect();
        std::array<float, 4> e = {r.x, r.y, r.x + r.w, r.y + r.h};
        if (edges) e = {std::min((*edges)[0], e[0]), std::min((*edges)[1], e[1]), std::max((*edges)[2], e[2]), std::max((*edges)[3], e[3])};
        edges = e;
      }
      if (!edges) continue;
      if (out.size() > 1) out += ",";
      out += "{\"name\":" + report::String(part->name) + ",\"left\":" + report::Number((*edges)[0]) + ",\"top\":" +
             report::Number((*edges)[1]) + ",\"right\":" + report::Number((*edges)[2]) + ",\"bottom\":" +
             report::Number((*edges)[3]) + "}";
    }
    return out + "]";
  });
  report::Add("DaysInRow", [] { return report::Integer(PlayerPrefs::GetInt(StoredKeys::kDaysInRow)); });
  return true;
}();
}  // namespace
