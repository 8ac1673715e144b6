/*
 * Resolves relative names against an ordered list of folders and tells which folder a path belongs
 * to. Lookup takes the first hit on disk. Membership is decided on absolute, normalised names, and
 * `holds` then repeats the test with links resolved. The functions that name files and folders for
 * messages rest on the same membership test.
 */
#include "platform/scene/ContentFolders.hpp"

#include <algorithm>

namespace stuntline {

namespace fs = std::filesystem;

namespace {
// `base` is `file` or one of its folders, comparing whole names ("content/" and
// "content" are the same folder).
bool within(fs::path base, const fs::path& file) {
  // A trailing slash leaves an empty last name, which would match no name in `file`, so it is
  // dropped first.
  if (base.has_parent_path() && base.filename().empty()) base = base.parent_path();
  const auto [baseEnd, _] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  return baseEnd == base.end();
}

fs::path named(const fs::path& p) { return fs::absolute(p).lexically_normal(); }
}  // namespace

ContentFolders::ContentFolders(fs::path content, std::vector<fs::path> generated) {
  folders_.push_back(std::move(content));
  for (auto& folder : generated) folders_.push_back(std::move(folder));
}

bool ContentFolders::staysInside(const fs::path& relative) {
  if (relative.empty() || relative.has_root_path()) return false;
  // Normalising first lets "a/../b" pass as "b", while "a/../../b" becomes "../b" and is refused.
  const fs::path normal = relative.lexically_normal();
  return !normal.empty() && *normal.begin() != "..";
}

fs::path ContentFolders::find(const fs::path& relative) const {
  for (const auto& folder : folders_) {
    fs::path file = folder / relative;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
  }
  return content() / relative;
}

const fs::path* ContentFolders::folderOf(const fs::path& file) const {
  const fs::path name = named(file);
  for (const auto& folder : folders_)
    if (within(named(folder), name)) return &folder;
  return nullptr;
}

bool ContentFolders::holds(const fs::path& file) const {
  const fs::path* folder = folderOf(file);
  if (!folder) return false;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(file, ec);
  if (ec) return false;
  // The folder is resolved as well, so a content folder that is itself reached through a link
  // still holds its files.
  const fs::path base = fs::weakly_canonical(*folder, ec);
  return !ec && within(base, real);
}

std::string ContentFolders::shown(const fs::path& file) const {
  if (folderOf(file) != &content()) return file.string();
  const fs::path rel = named(file).lexically_relative(named(content()));
  return "content/" + rel.generic_string();
}

std::string ContentFolders::shownFolder(const fs::path& file) const {
  const fs::path* folder = folderOf(file);
  if (!folder || folder == &content()) return "content/";
  return (named(*folder) / "").string();
}

}  // namespace stuntline
