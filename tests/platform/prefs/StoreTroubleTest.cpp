// A preferences file the store cannot use as it stands. Trouble that is not damage
// (locked, read-only, full disk, no folder) leaves the file exactly as it was; the store
// plays on with what it could read, says so once, never throws, and stores every change
// once the trouble is over. A damaged file is moved aside byte for byte, and is left
// alone when it cannot be moved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/Engine.hpp"
#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "platform/prefs/PreferenceDatabase.hpp"
#include "platform/prefs/PreferenceRetryService.hpp"
#include "testing/PrefsTestSupport.hpp"
#include "testing/TestVfs.hpp"

namespace stuntline::test {
namespace {

// Runs the preference store against real files in a temporary folder and checks three things after
// each kind of trouble: the values the store gives back, the lines it reports, and the bytes left
// on disk. Two tables feed the parameterized tests, one whose rows start and end a passing trouble
// and one whose rows turn the bytes of a good store into damaged ones. Reports gather in one list
// across reopenings within a test, so the counts also show that a later open added nothing. Where
// a test depends on permission bits, it first gives the folder to an ordinary user and then runs
// its whole body as that user.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// Sorted because a directory is listed in no fixed order. A folder that cannot be opened gives an
// empty list through the error code instead of an exception.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Replaces all permission bits instead of adding to them, so each mode constant below has to be
// complete in itself.
void setMode(const fs::path& p, fs::perms mode) { fs::permissions(p, mode, fs::perm_options::replace); }
constexpr auto kReadOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto kWritableFile = kReadOnlyFile | fs::perms::owner_write;
// The exec bits still let files be reached by name, but without a write bit no entry can be made,
// renamed or removed. A writable file in such a folder still cannot be changed by SQLite, which
// needs to create a journal beside it.
constexpr auto kReadOnlyFolder =
    kReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr auto kWritableFolder = kReadOnlyFolder | fs::perms::owner_write;

// Declared ahead because the two types need each other: the rows take the fixture by reference,
// and the fixture is parameterized by the row.
class FileTrouble;
// The two functions are plain pointers, so their lambdas can capture nothing. Whatever has to last
// from start to end, such as the held lock, lives in the fixture.
struct Trouble {
  const char* name;
  bool fileExists;   // the file holds coins 7 and name "Ann" before the trouble starts
  const char* says;  // what the report names as the cause
  void (*start)(FileTrouble&);
  void (*end)(FileTrouble&);
};

// GoogleTest finds this by argument lookup and prints the row's name where it would otherwise dump
// the struct's bytes.
void PrintTo(const Trouble& t, std::ostream* out) { *out << t.name; }

// The members are public because the lambdas in the table are not part of the class and reach the
// file, the lock and the file-system layer from outside.
class FileTrouble : public PrefsFolder, public ::testing::WithParamInterface<Trouble> {
 public:
  using PrefsFolder::file;
  // Opening with these settings sends the store through the test layer, where a full disk can be
  // staged; a plain open() goes around it.
  PreferenceFileSettings settings() const { return {.vfs = vfs.name()}; }
  TestVfs vfs{"stuntline-trouble"};
  // Set only by the row that locks the file, and null in the others.
  std::unique_ptr<HeldLock> lock;
};

const Trouble kTroubles[] = {
    {"LockedByAnotherConnection", true, "database is locked",
     [](FileTrouble& t) { t.lock = std::make_unique<HeldLock>(t.file); },
     [](FileTrouble& t) { t.lock->release(); }},
    {"WriteProtectedFile", true, "cannot be written", [](FileTrouble& t) { setMode(t.file, kReadOnlyFile); },
     [](FileTrouble& t) { setMode(t.file, kWritableFile); }},
    {"WriteProtectedFolderAndNoFile", false, "unable to open",
     [](FileTrouble& t) { setMode(t.file.parent_path(), kReadOnlyFolder); },
     [](FileTrouble& t) { setMode(t.file.parent_path(), kWritableFolder); }},
    {"WriteProtectedFolder", true, "readonly database",
     [](FileTrouble& t) { setMode(t.file.parent_path(), kReadOnlyFolder); },
     [](FileTrouble& t) { setMode(t.file.parent_path(), kWritableFolder); }},
    {"DiskFull", true, "disk is full", [](FileTrouble& t) { t.vfs.setDiskFull(true); },
     [](FileTrouble& t) { t.vfs.setDiskFull(false); }},
    {"DiskFullAndNoFile", false, "disk is full", [](FileTrouble& t) { t.vfs.setDiskFull(true); },
     [](FileTrouble& t) { t.vfs.setDiskFull(false); }},
    {"FolderCannotBeMade", false, "could not be made",
     [](FileTrouble& t) {
       // The test has already made this folder, so it must go before a plain file can take its
       // name. Ending the trouble removes that file only, which leaves the store to make the
       // folder itself at its next write.
       fs::remove_all(t.file.parent_path());
       writeBytes(t.file.parent_path(), "a file where the folder should be");
     },
     [](FileTrouble& t) { fs::remove(t.file.parent_path()); }},
};

TEST_P(FileTrouble, LeavesTheFileAsItIsAndStoresEveryChangeOnceItEnds) {
  const Trouble& trouble = GetParam();
  // Root passes permission checks whatever the mode bits say, so the write-protected rows would
  // meet no trouble if the body ran as root.
  giveFolderToOrdinaryUser();
  asOrdinaryUser([&] {
    if (trouble.fileExists) {
      auto s = open(settings());
      s->setInt("coins", 7);
      s->setString("name", "Ann");
    } else {
      fs::create_directories(file.parent_path());
    }
    // Empty when there is no file, which the next line uses to check that the setup matches the
    // row.
    const std::string before = fileBytes(file);
    ASSERT_EQ(before.empty(), !trouble.fileExists);
    trouble.start(*this);
    {
      auto s = open(settings());
      EXPECT_EQ(s->getInt("coins"), trouble.fileExists ? 7 : 0);
      EXPECT_EQ(s->getString("name"), trouble.fileExists ? "Ann" : "");
      // None of these throws; reads see the values at once.
      s->setInt("coins", 8);
      EXPECT_EQ(s->addInt("score", 5), 5);
      s->setString("name", "Bo");
      EXPECT_EQ(s->getInt("coins"), 8);
      EXPECT_EQ(s->getString("name"), "Bo");
      // One change for each of the keys coins, score and name.
      EXPECT_EQ(s->pendingChanges(), 3u);
      s->retryPendingWrites();
      // A retry during the trouble neither drops nor doubles a change, and the single report below
      // shows that it adds no line either.
      EXPECT_EQ(s->pendingChanges(), 3u);
      // Said once, with the file and the cause, and no claim of a damaged or kept copy.
      ASSERT_EQ(reports.size(), 1u) << joined(reports);
      EXPECT_TRUE(mentions(reports[0], file.string())) << reports[0];
      EXPECT_TRUE(mentions(reports[0], trouble.says)) << reports[0];
      EXPECT_FALSE(mentions(reports[0], "damaged")) << reports[0];
      EXPECT_FALSE(mentions(reports[0], "kept as")) << reports[0];
      EXPECT_TRUE(s->setAside().empty());
      EXPECT_EQ(fileBytes(file), before);

      trouble.end(*this);
      // An ordinary write is enough to bring the waiting ones along: three pending plus this one
      // make the 4 changes in the report.
      s->setInt("level", 3);
      EXPECT_EQ(s->pendingChanges(), 0u);
      ASSERT_EQ(reports.size(), 2u) << joined(reports);
      EXPECT_TRUE(mentions(reports[1], "can be written again; 4 changes stored")) << reports[1];
    }
    lock.reset();
    {
      // A new store without the test layer has only the file to read from, so these values cannot
      // come from the first store's memory.
      auto s = open();
      EXPECT_EQ(s->getInt("coins"), 8);
      EXPECT_EQ(s->getInt("score"), 5);
      EXPECT_EQ(s->getString("name"), "Bo");
      EXPECT_EQ(s->getInt("level"), 3);
      EXPECT_EQ(reports.size(), 2u) << joined(reports);
    }
    // Neither a journal nor a copy set aside may stay behind.
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"prefs.db"});
  });
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Troubles, FileTrouble, ::testing::ValuesIn(kTroubles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFolder, AFileThatCouldNotBeReadIsNeverWrittenOverWithDefaults) {
  giveFolderToOrdinaryUser();
  asOrdinaryUser([&] {
    open()->setInt("coins", 7);
    const std::string before = fileBytes(file);
    // Unlike the write-protected rows, this takes reading away too, so the store cannot learn that
    // coins is 7.
    setMode(file, fs::perms::none);
    {
      auto s = open();
      EXPECT_EQ(s->getInt("coins"), 0);
      ASSERT_EQ(reports.size(), 1u) << joined(reports);
      EXPECT_TRUE(mentions(reports[0], "could not be opened")) << reports[0];
      EXPECT_TRUE(mentions(reports[0], "playing on from defaults in memory")) << reports[0];
      s->setInt("coins", 1);
      setMode(file, kWritableFile);
      // Readable now, but this run's values started from defaults: the file keeps its own.
      s->setInt("level", 2);
      ASSERT_EQ(reports.size(), 2u) << joined(reports);
      EXPECT_TRUE(mentions(reports[1], "left as they are")) << reports[1];
      EXPECT_EQ(s->getInt("coins"), 1);
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(open()->getInt("coins"), 7);
  });
}

TEST_F(PrefsFolder, PendingChangesAreStoredEverySoManyFramesWithoutANewWrite) {
  open()->setInt("coins", 7);
  TestVfs vfs("stuntline-retry");
  // Taken before the store opens, so the addition below has to stay pending.
  auto lock = std::make_unique<HeldLock>(file);
  auto store = std::make_shared<SqlitePreferenceStore>(
      file, [this](const std::string& l) { reports.push_back(l); },
      PreferenceFileSettings{.vfs = vfs.name()});
  store->addInt("coins", 2);
  ASSERT_EQ(store->pendingChanges(), 1u);
  lock->release();
  Engine engine;
  // With an interval of 3, the first two frames leave the change pending and the third stores it,
  // giving 7 + 2 = 9.
  PreferenceRetryService retry(store, 3);
  retry.endOfFrame(engine);
  retry.endOfFrame(engine);
  EXPECT_EQ(store->pendingChanges(), 1u);
  retry.endOfFrame(engine);
  EXPECT_EQ(store->pendingChanges(), 0u);
  store.reset();
  EXPECT_EQ(open()->getInt("coins"), 9);
}

// A batch's commit tells whether its writes reached the file: a caller that keeps a part
// of the same change outside the file (a ride file) acts on that part only when they did.
TEST_F(PrefsFolder, ABatchCommitSaysWhetherItsWritesAreInTheFile) {
  TestVfs vfs("stuntline-commit");
  auto store = std::make_unique<SqlitePreferenceStore>(
      file, [this](const std::string& l) { reports.push_back(l); },
      PreferenceFileSettings{.vfs = vfs.name()});
  {
    PreferenceStore::Batch outer(*store);
    {
      PreferenceStore::Batch inner(*store);
      store->addInt("coins", 5);
      EXPECT_FALSE(inner.commit()) << "the outer batch still gathers it";
    }
    store->setString("Lvl1", "record");
    EXPECT_TRUE(outer.commit());
    EXPECT_FALSE(outer.commit()) << "a batch commits once";
  }
  EXPECT_EQ(open()->getInt("coins"), 5);
  vfs.setDiskFull(true);
  {
    PreferenceStore::Batch batch(*store);
    store->addInt("coins", 2);
    store->setString("Lvl2", "record");
    EXPECT_FALSE(batch.commit());
  }
  // The coins and Lvl2 writes outlive their failed batch as pending changes, and reads already see
  // 5 + 2 = 7.
  EXPECT_EQ(store->pendingChanges(), 2u);
  EXPECT_EQ(store->getInt("coins"), 7);
  vfs.setDiskFull(false);
  {
    PreferenceStore::Batch batch(*store);
    store->setInt("score", 1);
    EXPECT_TRUE(batch.commit()) << "the pending writes go with the next batch";
  }
  store.reset();
  auto reread = open();
  EXPECT_EQ(reread->getInt("coins"), 7);
  EXPECT_EQ(reread->getString("Lvl2"), "record");
  MemoryPreferenceStore memory;
  PreferenceStore::Batch batch(memory);
  memory.setInt("coins", 1);
  EXPECT_TRUE(batch.commit());
}

// --- damaged files ---------------------------------------------------------------------

// A well-formed store file of several pages: 600 level records.
std::string wellFormedStoreBytes(const fs::path& where) {
  {
    // The inner scope closes the database before its bytes are read.
    PreferenceDatabase db(where, PreferenceDatabase::Access::Write, {});
    PendingChanges records;
    for (int n = 1; n <= 600; ++n)
      records.set("Lvl" + std::to_string(n), "record of level " + std::to_string(n) + ", locked, 0 stars");
    db.store(records);
  }
  return fileBytes(where);
}

struct Damage {
  const char* name;
  std::string (*make)(const std::string& wellFormed);
};

// Each function gets the bytes of a good store. Cutting at 60 ends inside SQLite's 100-byte
// header, and cutting at 8192 keeps the first two 4096-byte pages. The garbled row overwrites 100
// bytes at offset 24576 and leaves the header intact, so opening alone need not show the damage.
// That replace throws on a shorter string; the 600 keys and texts alone come to 24984 bytes.
const Damage kDamages[] = {
    {"NotADatabase",
     [](const std::string&) {
       return "this is not a database, just a file someone wrote over the store" + std::string(4096, 'x');
     }},
    {"HeaderCutShort", [](const std::string& good) { return good.substr(0, 60); }},
    {"CutOffMidTable", [](const std::string& good) { return good.substr(0, 2 * 4096); }},
    {"GarbledTablePage",
     [](const std::string& good) { return std::string(good).replace(6 * 4096, 100, std::string(100, '#')); }},
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

class DamagedFile : public PrefsFolder, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsKeptAsideByteForByteAndTheStoreStartsFromDefaults) {
  fs::create_directories(file.parent_path());
  const std::string damaged = GetParam().make(wellFormedStoreBytes(dir / "good.db"));
  writeBytes(file, damaged);
  auto s = open();
  ASSERT_EQ(reports.size(), 1u) << joined(reports);
  EXPECT_TRUE(mentions(reports[0], file.string() + " are damaged and could not be read")) << reports[0];
  EXPECT_TRUE(mentions(reports[0], "kept as " + s->setAside().string() + ", starting from defaults"))
      << reports[0];
  EXPECT_EQ(fileBytes(s->setAside()), damaged);
  EXPECT_TRUE(s->entries().empty());
  // The first write after the move must work at once, in a fresh file under the old name.
  s->setInt("LevelCompleted", 3);
  EXPECT_EQ(s->pendingChanges(), 0u);
  s.reset();
  EXPECT_EQ(open()->getInt("LevelCompleted"), 3);
  EXPECT_EQ(reports.size(), 1u) << joined(reports);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFolder, ADamagedFileThatCannotBeMovedAsideIsLeftAlone) {
  giveFolderToOrdinaryUser();
  asOrdinaryUser([&] {
    fs::create_directories(file.parent_path());
    const std::string damaged = "not a database" + std::string(4096, 'x');
    writeBytes(file, damaged);
    // Moving a file aside is a rename, which needs write permission on the folder and not on the
    // file.
    setMode(file.parent_path(), kReadOnlyFolder);
    {
      auto s = open();
      ASSERT_EQ(reports.size(), 1u) << joined(reports);
      EXPECT_TRUE(mentions(reports[0], "are damaged")) << reports[0];
      EXPECT_TRUE(mentions(reports[0], "could not be moved aside")) << reports[0];
      EXPECT_FALSE(mentions(reports[0], "kept as")) << reports[0];
      EXPECT_TRUE(s->setAside().empty());
      s->setInt("coins", 3);
      EXPECT_EQ(s->getInt("coins"), 3);
      setMode(file.parent_path(), kWritableFolder);
      s->setInt("coins", 4);  // writable now, but the damaged file stays as it is
    }
    // The refused write after the folder opens up adds no second line, unlike the unreadable file
    // above, whose later write reports that its values are left as they are.
    EXPECT_EQ(reports.size(), 1u) << joined(reports);
    EXPECT_EQ(fileBytes(file), damaged);
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"prefs.db"});
  });
}

}  // namespace
}  // namespace stuntline::test
