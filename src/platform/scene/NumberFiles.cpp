/*
 * Answers requests for tables of named numbers, reading a file at the first request and serving
 * later ones from a map. The path is checked before the file is opened, then each value is
 * checked, and the first fault becomes the answer in place of the table.
 */
#include "platform/scene/NumberFiles.hpp"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/scene/JsonText.hpp"

namespace stuntline {

namespace {

NumberFiles::Answer readTable(const ContentFolders& folders, std::string_view relative) {
  const std::filesystem::path name(relative);
  if (!ContentFolders::staysInside(name))
    return "\"" + std::string(relative) + "\" is not a file name inside the content folders";
  const std::filesystem::path file = folders.find(name);
  const std::string shown = folders.shown(file);
  if (!std::filesystem::is_regular_file(file)) return shown + " is missing";
  if (!folders.holds(file)) return shown + " leads out of its folder";
  nlohmann::json doc;
  try {
    doc = readJsonFile(file, shown);
  } catch (const JsonTextError& e) {
    return std::string(e.what());
  }
  if (!doc.is_object()) return shown + ": expected an object of named numbers";
  NumberTable table;
  for (const auto& [key, value] : doc.items()) {
    // Whole numbers pass as well and become doubles, so 60 and 60.0 give the same entry.
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      return shown + ": \"" + key + "\" is not a number";
    table.emplace_back(key, value.get<double>());
  }
  return table;
}

}  // namespace

const NumberFiles::Answer& NumberFiles::read(std::string_view relative) const {
  if (auto it = answers_.find(relative); it != answers_.end()) return it->second;
  // Refusals are kept like tables, so a file mended later still gives its old message. Map nodes
  // stay put on insertion, so references returned earlier remain valid.
  return answers_.emplace(std::string(relative), readTable(folders_, relative)).first->second;
}

std::string NumberFiles::shown(std::string_view relative) const {
  return folders_.shown(folders_.find(std::filesystem::path(relative)));
}

}  // namespace stuntline
