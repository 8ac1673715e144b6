// The menu's web addresses from content/links.json: a sound file gives its address, and
// any fault leaves the address empty with one message naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/scene/LinkSettings.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

TEST(LinkSettings, ReadsTheStorePageOrSaysWhatIsWrongWithTheFile) {
  // The process number in the name keeps test runs at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("stuntline-links-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // The start of the address comes on top of the full allowed length, so the whole is 26
  // characters too long.
  const std::string tooLong =
      "https://stuntline.example/" + std::string(LinkSettings::kMaxAddressLength, 'a');
  struct Case {
    std::optional<std::string> file;  // none: no file at all
    std::string address;              // what is read; empty when the file is at fault
    std::string problem;              // a part of the message; empty when there is none
  };
  // The raw strings hand their backslashes on to JSON, so the rows with an escaped quote and line
  // break test an address that really holds these characters, in a file that is itself valid JSON.
  const Case cases[] = {
      {R"({"rateUs": "https://stuntline.example/store"})", "https://stuntline.example/store", ""},
      {std::nullopt, "", "content/links.json is missing; RATE US has no address to open"},
      {"{", "", "content/links.json"},
      {"[]", "", "content/links.json: expected an object"},
      {"{}", "", "content/links.json: \"rateUs\" is missing"},
      {R"({"rateUs": "https://a.example/", "more": 1})", "", "content/links.json: unknown field \"more\""},
      {R"({"rateUs": 7})", "", "content/links.json: \"rateUs\" needs an https:// address"},
      {R"({"rateUs": "http://stuntline.example/store"})", "", "\"rateUs\" needs an https:// address"},
      {R"({"rateUs": "https://"})", "", "\"rateUs\" needs an https:// address"},
      {R"({"rateUs": "https:///path"})", "", "\"rateUs\" needs an https:// address"},
      {R"({"rateUs": "https://a.example/x y"})", "", "\"rateUs\" needs an https:// address"},
      {R"({"rateUs": "https://a.example/\"; rm -rf ~"})", "", "\"rateUs\" needs an https:// address"},
      {R"({"rateUs": "https://a.example/\n"})", "", "\"rateUs\" needs an https:// address"},
      {R"({"rateUs": ")" + tooLong + R"("})", "", "at most 2000 characters"},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters so that the overlong address does not flood the output.
    SCOPED_TRACE(c.file ? c.file->substr(0, 80) : "no file");
    // Removed first, so the case without a file does not find the one from the case before.
    fs::remove(root / "links.json");
    if (c.file) std::ofstream(root / "links.json") << *c.file;
    const LinkSettings links = LinkSettings::read(root);
    // A fault leaves the address empty, even where the file held one that could be read, as in the
    // row with an unknown field.
    EXPECT_EQ(links.rateUs, c.address);
    if (c.problem.empty()) {
      EXPECT_EQ(links.problem, "");
    } else {
      EXPECT_NE(links.problem.find(c.problem), std::string::npos) << links.problem;
      // The message calls the file content/links.json wherever the folder really is.
      EXPECT_NE(links.problem.find("content/links.json"), std::string::npos) << links.problem;
    }
  }
  fs::remove_all(root);
}

TEST(LinkSettings, TheShippedFileIsSound) {
  // The file that ships with the game has to pass the same reading as the cases above.
  const LinkSettings links = LinkSettings::read(STUNTLINE_TEST_CONTENT_DIR);
  EXPECT_EQ(links.problem, "");
  EXPECT_TRUE(LinkSettings::isWebAddress(links.rateUs)) << links.rateUs;
}

}  // namespace
}  // namespace stuntline
