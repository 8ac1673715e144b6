// Two games on one preferences file: a write waits for the other game's lock (but not
// forever), and additions to one total from both games all count.
#include <gtest/gtest.h>

#include "testing/PrefsTestSupport.hpp"
#include "testing/TestVfs.hpp"

namespace stuntline::test {
namespace {

using namespace std::chrono_literals;

// SQLite waits for a lock in sleeps through the file-system layer; the test layer takes
// them instantly and counts them, so "held for 3 s" means 3 s of SQLite's waiting.
TEST_F(PrefsFolder, AWriteWaitsForAnotherGamesLockButNotForever) {
  open()->setInt("coins", 1);
  TestVfs vfs("stuntline-wait");
  struct Case {
    const char* what;
    std::chrono::microseconds heldFor;
    bool stored;
  };
  for (const Case& c : {Case{"released after 3 s", 3s, true}, Case{"never released", 1h, false}}) {
    SCOPED_TRACE(c.what);
    reports.clear();
    auto s = open({.vfs = vfs.name()});
    HeldLock lock(file);
    const auto start = vfs.slept();
    vfs.onSleep([&](std::chrono::microseconds slept) {
      if (slept - start >= c.heldFor) lock.release();
    });
    s->addInt("coins", 1);
    EXPECT_EQ(s->pendingChanges() == 0, c.stored);
    EXPECT_EQ(reports.empty(), c.stored);
    if (!c.stored) {
      // Given up after the bound, said so, and later writes do not wait again.
      const auto waited = vfs.slept() - start;
      EXPECT_GE(waited, 4900ms);
      EXPECT_LE(waited, 5100ms);
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_TRUE(mentions(reports[0], "database is locked")) << reports[0];
      s->addInt("coins", 1);
      EXPECT_EQ(vfs.slept() - start, waited);
      lock.release();
      s->retryPendingWrites();
      EXPECT_EQ(s->pendingChanges(), 0u);
    }
    vfs.onSleep(nullptr);
  }
  EXPECT_EQ(open()->getInt("coins"), 4);
}

// Each of two processes adds 1 to "coins" kAdds times, as two games banking coins at
// once would; every addition must count.
TEST_F(PrefsFolder, TwoGamesAddingToOneTotalLoseNoAddition) {
  constexpr int kAdds = 300;
  open()->setInt("coins", 0);
  pid_t games[2];
  for (pid_t& game : games) {
    game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      int trouble = 0;
      {
        SqlitePreferenceStore s(file, [&](const std::string&) { ++trouble; });
        for (int i = 0; i < kAdds; ++i) {
          s.addInt("coins", 1);
          if (s.pendingChanges() != 0) ++trouble;
        }
      }
      ::_exit(trouble == 0 ? 0 : 1);
    }
  }
  for (const pid_t game : games) {
    int status = 0;
    ::waitpid(game, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game failed to store an addition";
  }
  auto s = open();
  EXPECT_EQ(s->getInt("coins"), 2 * kAdds);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace stuntline::test
