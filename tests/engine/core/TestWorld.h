/*
 * Writes scene texts into a throwaway content folder, starts an engine on it and steps it in
 * frames of a sixtieth of a second. The scene files and the build list are written before the
 * engine is created, because it loads the list from that folder.
 */
#pragma once
// A temporary content folder and data folder with an engine on top, for tests that load scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <initializer_list>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"

namespace engine::testkit {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pellavia-test-XXXXXX").string();
    // mkdtemp creates the folder and fills in the XXXXXX in place, so it needs a writable buffer.
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error code, remove_all reports a failed removal without throwing from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

 private:
  std::string path_;
};

// Content folder with a build list of the given scene files (name -> JSON text), in order.
class TestWorld {
 public:
  TestWorld(std::initializer_list<std::pair<std::string, std::string>> sceneFiles, bool withDataDir = false) {
    std::vector<std::pair<std::string, std::string>> scenes(sceneFiles);
    std::string list = "{\"scenes\": [";
    // Scenes a and b give ["scenes/a.json", "scenes/b.json"], with a comma before each entry but
    // the first.
    for (size_t i = 0; i < scenes.size(); ++i) {
      content.Write("scenes/" + scenes[i].first + ".json", scenes[i].second);
      list += (i ? ", \"" : "\"") + std::string("scenes/") + scenes[i].first + ".json\"";
    }
    content.Write("build.json", list + "]}");
    EngineOptions o;
    o.contentDir = content.path();
    if (withDataDir) o.dataDir = data.path();
    engine = std::make_unique<Engine>(o);
    EXPECT_TRUE(engine->scenes().LoadBuildList().ok());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame(1.0 / 60.0);
  }

  TempDir content;
  TempDir data;
  // Declared last, so it is destroyed first, while both folders still exist.
  std::unique_ptr<Engine> engine;
};

}  // namespace engine::testkit
