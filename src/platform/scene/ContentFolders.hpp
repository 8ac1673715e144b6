// The folders the game's files are found in, in order: the content folder, then the
// folders the build writes its generated files to (the level scenes laid out from their
// track plans, the synthesised sounds), which stay out of the source tree. A name relative
// to content/ ("scenes/Level1.json", "sounds/coin.wav") means that file in the first folder
// that holds it, so a file of the content folder wins over a generated one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace stuntline {

class ContentFolders {
 public:
  // A lone folder converts: a content folder with nothing generated beside it.
  ContentFolders(std::filesystem::path content, std::vector<std::filesystem::path> generated = {});

  const std::filesystem::path& content() const { return folders_.front(); }
  const std::vector<std::filesystem::path>& all() const { return folders_; }

  // `relative` stays inside whatever folder it is looked up in: not empty, not absolute,
  // no ".." that climbs out.
  static bool staysInside(const std::filesystem::path& relative);
  // `relative` in the first folder that holds it as a file (links followed); in the content
  // folder when none does, so a message names the file that is missing.
  std::filesystem::path find(const std::filesystem::path& relative) const;
  // The file, links followed, lies inside the folder its name lies in: a link in one of the
  // folders may not lead out of it.
  bool holds(const std::filesystem::path& file) const;
  // How messages name a file: "content/scenes/Main.json" in the content folder, the path
  // itself in another folder.
  std::string shown(const std::filesystem::path& file) const;
  // How messages name the folder a file lies in: "content/", or another folder's path.
  std::string shownFolder(const std::filesystem::path& file) const;

 private:
  // The first folder whose name the file's name lies in; null when none.
  const std::filesystem::path* folderOf(const std::filesystem::path& file) const;

  std::vector<std::filesystem::path> folders_;
};

}  // namespace stuntline
