// The handling of garage bike k as its file in the shipped content folder says
// (content/bikes/bikeK.json), for tests that check a bike rides with it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "bike/BikeHandling.hpp"
#include "platform/scene/NumberFiles.hpp"

namespace stuntline::testing {

inline BikeHandling handlingFile(int k) {
  const NumberFiles files(ContentFolders(STUNTLINE_TEST_CONTENT_DIR));
  const std::string name = "bikes/bike" + std::to_string(k) + ".json";
  const auto& numbers = files.read(name);
  if (const auto* why = std::get_if<std::string>(&numbers)) {
    ADD_FAILURE() << *why;
    return {};
  }
  const auto read = handling::fromNumbers(std::get<NumberTable>(numbers), name);
  if (const auto* why = std::get_if<std::string>(&read)) {
    ADD_FAILURE() << *why;
    return {};
  }
  return std::get<BikeHandling>(read);
}

}  // namespace stuntline::testing
