// Small settings files of the content folders that hold one JSON object of named numbers:
//   { "topSpeed": 60, "mass": 20 }
// read for the game's folders, which never parse JSON themselves. A file is read once and
// its answer kept: the numbers by name, or why the file was refused, naming it
// ("content/bikes/bike1.json: \"mass\" is not a number"). Installed as a service by the
// bike module.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/Service.hpp"
#include "platform/scene/ContentFolders.hpp"

namespace stuntline {

using NumberTable = std::vector<std::pair<std::string, double>>;

class NumberFiles : public Service {
 public:
  // The numbers, or the message that refuses the file.
  using Answer = std::variant<NumberTable, std::string>;

  explicit NumberFiles(ContentFolders folders) : folders_(std::move(folders)) {}

  // `relative` to the content folders ("bikes/bike1.json").
  const Answer& read(std::string_view relative) const;
  // How messages name the file.
  std::string shown(std::string_view relative) const;

 private:
  ContentFolders folders_;
  mutable std::map<std::string, Answer, std::less<>> answers_;
};

}  // namespace stuntline
