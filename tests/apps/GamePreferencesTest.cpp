// The game with stored preferences it cannot keep: an empty --prefs says that nothing
// is kept, and a store that cannot write does not cut the menu's set-up short.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Game.hpp"
#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"
#include "ui/LevelEditor.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

GameOptions headless(std::optional<fs::path> prefs) {
  GameOptions o;
  o.headless = true;
  o.prefs = std::move(prefs);
  o.logToStderr = false;
  return o;
}

TEST(GamePreferences, AnEmptyPrefsPathSaysNothingIsKept) {
  Game game(headless(fs::path()));
  EXPECT_TRUE(game.engine().log().contains("nothing is kept this run")) << "no word of it in the log";
  EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(&game.engine().preferences()), nullptr);
  EXPECT_EQ(dynamic_cast<SqlitePreferenceStore*>(&game.engine().preferences()), nullptr);
}

// Another game (or a tool) holding the file's write lock for the whole start.
class LockedFile {
 public:
  explicit LockedFile(const fs::path& file) {
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
  }
  ~LockedFile() { sqlite3_close_v2(db_); }
  void release() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

TEST(GamePreferences, TheMenuIsSetUpInFullWhenTheStoreCannotWrite) {
  const fs::path dir = fs::temp_directory_path() / ("stuntline-game-prefs-" + std::to_string(::getpid()));
  struct Case {
    const char* what;
    bool locked;  // else the folder cannot be made: a file stands where it should be
    int reached;  // the menu's reached level
  };
  for (const Case& c :
       {Case{"file locked by another game", true, 6}, Case{"folder cannot be made", false, 1}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "sub" / "prefs.db";
    std::optional<LockedFile> lock;
    if (c.locked) {
      SqlitePreferenceStore(file, nullptr).setInt("LevelCompleted", 5);
      lock.emplace(file);
    } else {
      std::ofstream(dir / "sub") << "a file where the folder should be";
    }
    {
      Game game(headless(file));
      game.boot();
      for (int k = 0; k < 3; ++k) game.runFrame();
      auto ui = UIManager1::statics(game.engine()).instance;
      ASSERT_TRUE(ui);
      EXPECT_EQ(ui->reachedLevel(), c.reached);
      // What the set-up writes after its first write, and the levels it unlocks.
      auto& prefs = game.engine().preferences();
      EXPECT_EQ(prefs.getInt("isForFirstTime"), 1);
      EXPECT_EQ(prefs.getString("SOUND"), "ON");
      EXPECT_TRUE(prefs.hasKey("selected"));
      EXPECT_EQ(prefs.hasKey("Lvl48"), !c.locked);  // first-start records only without progress
      ASSERT_GE(ui->Levels.size(), 6u);
      const auto lockOf = [&](int level) {
        return ui->Levels[level - 1]->getComponent<LevelEditor>()->levelLock->activeSelf();
      };
      EXPECT_FALSE(lockOf(c.reached));
      EXPECT_TRUE(lockOf(c.reached + 1));
      EXPECT_TRUE(game.engine().log().contains("changes are kept in memory"));
      if (lock) lock->release();
    }
    if (c.locked) {
      // Stored at the end of the run, once the other game let go.
      SqlitePreferenceStore after(file, nullptr);
      EXPECT_EQ(after.getInt("LevelCompleted"), 5);
      EXPECT_EQ(after.getString("SOUND"), "ON");
      EXPECT_EQ(after.getInt("isForFirstTime"), 1);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace stuntline
