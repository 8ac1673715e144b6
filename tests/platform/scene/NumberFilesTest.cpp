// Files of named numbers read for the game's folders: a sound file gives its numbers, and
// any fault gives one message naming the file; each file is read once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "platform/scene/NumberFiles.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

TEST(NumberFiles, ReadsANamedNumberTableOrSaysWhatIsWrongNamingTheFile) {
  const fs::path root = fs::temp_directory_path() / ("stuntline-numbers-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bikes");
  const struct {
    const char* text;   // nullptr: no file
    const char* fault;  // a part of the message; nullptr when the file is sound
  } cases[] = {
      {R"({"topSpeed": 63, "mass": 18.5})", nullptr},
      {nullptr, "content/bikes/bike.json is missing"},
      {"{", "content/bikes/bike.json"},
      {"[1, 2]", "content/bikes/bike.json: expected an object of named numbers"},
      {R"({"mass": "heavy"})", "content/bikes/bike.json: \"mass\" is not a number"},
      {R"({"mass": {"kg": 20}})", "content/bikes/bike.json: \"mass\" is not a number"},
      {R"({"mass": 1e400})", "content/bikes/bike.json"},
  };
  for (const auto& c : cases) {
    fs::remove(root / "bikes" / "bike.json");
    if (c.text) std::ofstream(root / "bikes" / "bike.json") << c.text;
    const NumberFiles files(ContentFolders(root / ""));
    const NumberFiles::Answer& answer = files.read("bikes/bike.json");
    const std::string what = c.text ? c.text : "no file";
    if (!c.fault) {
      ASSERT_TRUE(std::holds_alternative<NumberTable>(answer)) << std::get<std::string>(answer);
      EXPECT_EQ(std::get<NumberTable>(answer), (NumberTable{{"mass", 18.5}, {"topSpeed", 63}}));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::string>(answer)) << what;
    EXPECT_NE(std::get<std::string>(answer).find(c.fault), std::string::npos)
        << what << ": " << std::get<std::string>(answer);
  }
  // A name that climbs out of the content folders is refused without looking.
  const NumberFiles files(ContentFolders(root / ""));
  EXPECT_TRUE(std::holds_alternative<std::string>(files.read("../secret.json")));
  // Read once: a file changed later keeps its first answer for the run.
  std::ofstream(root / "bikes" / "once.json") << R"({"mass": 20})";
  EXPECT_TRUE(std::holds_alternative<NumberTable>(files.read("bikes/once.json")));
  std::ofstream(root / "bikes" / "once.json") << "garbled";
  EXPECT_TRUE(std::holds_alternative<NumberTable>(files.read("bikes/once.json")));
  fs::remove_all(root);
}

}  // namespace
}  // namespace stuntline
