// Faults in drive scripts themselves: a folder given as the script, and runaway words,
// which the messages quote cut short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "Game.hpp"
#include "drive/DriveRunner.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder under the system's temporary directory, made before it and
// removed after it together with the preference file a game may have left there. The process id in
// the name keeps test processes running at the same time out of each other's folder.
class DriveScriptFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("stuntline-drive-faults-" + std::to_string(::getpid()));
    fs::create_directories(work);
  }
  void TearDown() override { fs::remove_all(work); }
  fs::path work;
};

TEST_F(DriveScriptFaults, AFolderIsNotAScript) {
  try {
    readDriveScript(work);
    ADD_FAILURE() << "a folder read as a script";
  } catch (const DriveScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "drive: line 0: " + work.string() + " is a folder, not a drive script");
  }
}

TEST_F(DriveScriptFaults, ALongBadWordIsQuotedCutShort) {
  GameOptions options;
  options.headless = true;
  options.prefs = work / "prefs.db";
  options.logToStderr = false;
  Game game(options);
  DriveRunner runner(game);
  installDriveCommands(runner);

  const std::string letters(1000, 'x'), digits(1000, '9');
  // 39 letters, then two-byte characters: the cut falls after the first of them.
  std::string accented(39, 'a');
  // Each pass adds one character of two bytes. The cut counts characters, so 39 letters and one
  // accented character remain, 41 bytes in all; a cut at byte 40 would split that character and
  // leave broken UTF-8 in the message.
  for (int i = 0; i < 100; ++i) accented += "\xc3\xa9";
  struct Case {
    std::string script, message;
  } cases[] = {
      {"frames 1\n" + letters + "\n",
       "drive: line 2: unknown command '" + letters.substr(0, 40) + "\u2026'\n"},
      {"frames " + digits + "\n",
       "drive: line 1: '" + digits.substr(0, 40) + "\u2026' is not a whole number\n"},
      {"key " + accented + "\n", "drive: line 1: unknown key '" + std::string(39, 'a') + "\xc3\xa9\u2026' ("},
      {"frames x\n", "drive: line 1: 'x' is not a whole number\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    // The bad words get through parseDriveScript, whose exception would otherwise leave the test
    // here; it is run that finds them, writes the message to err and returns 2.
    EXPECT_EQ(runner.run(parseDriveScript(c.script), err), 2);
    // Compares just the beginning, because the unknown key message goes on after its opening
    // bracket with text this test does not fix.
    EXPECT_EQ(err.str().substr(0, c.message.size()), c.message);
  }
}

TEST(DriveScriptWords, QuotedWordsTakeTheirEscapes) {
  const struct {
    const char* line;
    const char* word;
  } cases[] = {{R"(expect text L "Back Flip \n +200")", "Back Flip \n +200"},
               {R"(expect text L "say \"hi\"")", "say \"hi\""},
               {R"(expect text L "a \\ b")", "a \\ b"},
               {R"(expect text L "a\tb")", "a\\tb"}};
  for (const auto& c : cases) {
    const auto script = parseDriveScript(c.line);
    ASSERT_EQ(script.size(), 1u) << c.line;
    ASSERT_FALSE(script[0].args.empty()) << c.line;
    // The quoted text must arrive as one word, the last argument, in spite of its spaces. The last
    // case shows that a backslash before a letter such as t is no escape and stays in the word.
    EXPECT_EQ(script[0].args.back(), c.word) << c.line;
  }
}

}  // namespace
}  // namespace stuntline
