// Finding the system's link opener on PATH, and the headless opener's answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/render/LinkOpener.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

TEST(LinkOpener, FindsTheFirstExecutableOfThatNameOnPath) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("stuntline-path-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* d : {"empty", "plain", "runs", "runs2"}) fs::create_directories(root / d);
  auto write = [&](const char* folder, mode_t mode) {
    const fs::path f = root / folder / "xdg-open";
    // The temporary stream closes at the end of this statement, so the file exists before chmod,
    // which sets the exact mode whatever the umask.
    std::ofstream(f) << "#!/bin/sh\n";
    ::chmod(f.c_str(), mode);
  };
  write("plain", 0644);  // there, but not executable
  write("runs", 0755);
  write("runs2", 0755);
  // Folders normally carry execute bits, so a check of permission alone would wrongly accept this
  // one.
  fs::create_directories(root / "dir" / "xdg-open");  // a folder of that name
  const std::string at = root.string() + "/";
  struct Case {
    std::string path;
    std::optional<fs::path> found;
  };
  // Order in the path decides, not the name: runs2 listed before runs wins. In the last case
  // neither the absent folder nor the empty entry ends the search, which goes on to runs.
  const Case cases[] = {
      {"", std::nullopt},
      {at + "empty", std::nullopt},
      {at + "empty:" + at + "plain:" + at + "dir", std::nullopt},
      {at + "plain:" + at + "runs", root / "runs" / "xdg-open"},
      {at + "runs2:" + at + "runs", root / "runs2" / "xdg-open"},
      {at + "missing::" + at + "runs", root / "runs" / "xdg-open"},
  };
  for (const auto& c : cases) EXPECT_EQ(programOnPath("xdg-open", c.path), c.found) << c.path;
  fs::remove_all(root);
}

TEST(LinkOpener, AHeadlessRunOpensNothingAndSaysSo) {
  Log log;
  LoggedLinkOpener opener(log);
  // False tells the caller that no page was shown; the log line keeps the address asked for.
  EXPECT_FALSE(opener.open("https://stuntline.example/store"));
  EXPECT_TRUE(log.contains("open link: https://stuntline.example/store (no browser in a headless run)"));
}

}  // namespace
}  // namespace stuntline
