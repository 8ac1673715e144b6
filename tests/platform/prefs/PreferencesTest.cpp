// Stored preferences: typed reads with defaults, durability across reopen and a killed
// writer, and a damaged file kept aside while the game starts from defaults.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stuntline-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    file = dir / "sub" / "prefs.db";  // the folder is made on first use
  }
  void TearDown() override { fs::remove_all(dir); }
  std::unique_ptr<SqlitePreferenceStore> open() {
    return std::make_unique<SqlitePreferenceStore>(file,
                                                   [this](const std::string& l) { reports.push_back(l); });
  }
  fs::path dir, file;
  std::vector<std::string> reports;
};

std::string key(int i) {
  std::string k = "k";
  k += std::to_string(i % 50);
  return k;
}

void checkTypedReads(PreferenceStore& p) {
  p.setInt("score", 120);
  p.setString("SOUND", "ON");
  EXPECT_EQ(p.getInt("score"), 120);
  EXPECT_EQ(p.getString("SOUND"), "ON");
  EXPECT_EQ(p.getInt("missing", 7), 7);
  EXPECT_EQ(p.getString("missing", "dflt"), "dflt");
  // The other type reads the default; keys are case-sensitive.
  EXPECT_EQ(p.getString("score", "x"), "x");
  EXPECT_EQ(p.getInt("SOUND", -1), -1);
  EXPECT_FALSE(p.hasKey("sound"));
  // Rewriting a key with the other type replaces it.
  p.setString("score", "high");
  EXPECT_EQ(p.getInt("score", 3), 3);
  EXPECT_EQ(p.getString("score"), "high");
  p.deleteKey("score");
  EXPECT_FALSE(p.hasKey("score"));
}

void checkAdding(PreferenceStore& p) {
  EXPECT_EQ(p.addInt("coins", 5), 5);  // a missing key counts as 0
  EXPECT_EQ(p.addInt("coins", -2), 3);
  p.setString("score", "high");
  EXPECT_EQ(p.addInt("score", 4), 4);  // so does a string, which the int replaces
  EXPECT_EQ(p.getString("score", "x"), "x");
  p.setInt("big", std::numeric_limits<int>::max() - 1);
  EXPECT_EQ(p.addInt("big", 10), std::numeric_limits<int>::max());
  EXPECT_EQ(p.addInt("big", std::numeric_limits<int>::min()), -1);
}

TEST(MemoryPreferences, AddingCountsWhatIsNoIntAsZeroAndSaturates) {
  MemoryPreferenceStore p;
  checkAdding(p);
}

// Writes gathered in a batch (nested too) reach the file together when the outermost batch
// closes: another reader of the file sees none of them before and all of them after, while
// the writing store reads them at once.
TEST_F(PrefsFile, BatchedWritesAreStoredTogetherWhenTheBatchCloses) {
  auto store = open();
  store->setInt("before", 1);
  {
    const PreferenceStore::Batch outer(*store);
    for (int i = 0; i < 48; ++i) store->setString("Lvl" + std::to_string(i + 1), "record");
    {
      const PreferenceStore::Batch inner(*store);
      store->setInt("LevelCompleted", 3);
    }
    EXPECT_EQ(store->getInt("LevelCompleted"), 3);
    EXPECT_EQ(store->getString("Lvl48"), "record");
    auto reader = open();
    EXPECT_EQ(reader->getInt("before"), 1);
    EXPECT_FALSE(reader->hasKey("Lvl1"));
    EXPECT_FALSE(reader->hasKey("LevelCompleted"));
  }
  auto reader = open();
  EXPECT_EQ(reader->getString("Lvl1"), "record");
  EXPECT_EQ(reader->getString("Lvl48"), "record");
  EXPECT_EQ(reader->getInt("LevelCompleted"), 3);
}

TEST_F(PrefsFile, AddingIsStoredLikeAnyWrite) {
  checkAdding(*open());
  auto p = open();
  EXPECT_EQ(p->getInt("coins"), 3);
  EXPECT_EQ(p->getInt("score"), 4);
  EXPECT_EQ(p->getInt("big"), -1);
  EXPECT_TRUE(reports.empty());
}

TEST(MemoryPreferences, TypedReadsAndDefaults) {
  MemoryPreferenceStore p;
  checkTypedReads(p);
}

TEST_F(PrefsFile, TypedReadsDefaultsAndReopen) {
  {
    auto p = open();
    checkTypedReads(*p);
    p->setInt("coins", -5);
    p->setString("playerName", "Zoë \"quoted\" '; DROP TABLE preferences; --");
  }
  auto p = open();
  EXPECT_EQ(p->getInt("coins"), -5);
  EXPECT_EQ(p->getString("playerName"), "Zoë \"quoted\" '; DROP TABLE preferences; --");
  EXPECT_EQ(p->getString("SOUND"), "ON");
  EXPECT_FALSE(p->hasKey("score"));
  p->deleteAll();
  EXPECT_TRUE(open()->entries().empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(PrefsFile, KilledWriterLosesNoAcknowledgedWrite) {
  open();  // create the file before the writer starts
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(acks[0]);
    SqlitePreferenceStore p(file, nullptr);
    for (int i = 0;; ++i) {
      p.setInt(key(i), i);
      p.setInt("last", i);
      // Only after both calls returned is the write acknowledged.
      if (write(acks[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  close(acks[1]);
  int last = -1, got;
  while (last < 300 && read(acks[0], &got, sizeof got) == sizeof got) last = got;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // Acknowledgements still in the pipe were stored too; read them.
  while (read(acks[0], &got, sizeof got) == sizeof got) last = got;
  close(acks[0]);
  ASSERT_GE(last, 300);
  auto p = open();
  EXPECT_GE(p->getInt("last", -1), last);
  for (int i = std::max(0, last - 49); i <= last; ++i) EXPECT_GE(p->getInt(key(i), -1), i) << i;
  EXPECT_TRUE(reports.empty());
}

TEST_F(PrefsFile, DamagedFileIsKeptAsideAndDefaultsUsed) {
  fs::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    out << "this is not a database, just a file someone wrote over the store" << std::string(4096, 'x');
  }
  auto p = open();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("kept as"), std::string::npos) << reports[0];
  ASSERT_FALSE(p->setAside().empty());
  EXPECT_TRUE(fs::exists(p->setAside()));
  EXPECT_EQ(fs::file_size(p->setAside()), 64u + 4096u);
  EXPECT_EQ(p->getInt("LevelCompleted", 1), 1);
  p->setInt("LevelCompleted", 3);
  p.reset();
  EXPECT_EQ(open()->getInt("LevelCompleted"), 3);
  EXPECT_EQ(reports.size(), 1u);  // reported once, not at every start
}

}  // namespace
}  // namespace stuntline
