// A garage bike's handling file read into its values: every value within its range is
// taken, and a file with one missing, unknown, given twice or out of range is refused with
// a message naming the file and the value.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "bike/BikeHandling.hpp"

namespace stuntline {
namespace {

using Numbers = std::vector<std::pair<std::string, double>>;

// Baseline for both tests: each refused case changes one thing in a fresh copy, so its message can
// have only one cause.
Numbers firstBike() {
  return {{"topSpeed", 60}, {"inAirRotation", 15}, {"wheelieStrength", 30}, {"mass", 20}, {"suspension", 4}};
}

TEST(BikeHandlingFile, AFileWithEveryValueInRangeGivesThoseValues) {
  const auto read = handling::fromNumbers(firstBike(), "content/bikes/bike0.json");
  ASSERT_TRUE(std::holds_alternative<BikeHandling>(read));
  EXPECT_EQ(std::get<BikeHandling>(read), BikeHandling{}) << "the first bike's are the controller's defaults";
  // The order differs from firstBike(), so values must be matched by name. Limits are inclusive:
  // topSpeed 75 passes with a range of 45 to 75, mass 14 with 14 to 26.
  const Numbers edges = {
      {"suspension", 8}, {"mass", 14}, {"topSpeed", 75}, {"wheelieStrength", 20}, {"inAirRotation", 10}};
  const auto atEdges = handling::fromNumbers(edges, "x");
  // The streamed get<std::string> runs only when the assertion fails; on success the variant holds
  // a BikeHandling and it would throw.
  ASSERT_TRUE(std::holds_alternative<BikeHandling>(atEdges)) << std::get<std::string>(atEdges);
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(std::get<BikeHandling>(atEdges), (BikeHandling{75, 10, 20, 14, 8}));
}

TEST(BikeHandlingFile, AFileWithAValueMissingUnknownTwiceOrOutOfRangeIsRefusedNamingIt) {
  // Replaces an existing value only; a name not in the list leaves the copy unchanged.
  const auto with = [](const std::string& name, double value) {
    Numbers n = firstBike();
    for (auto& [k, v] : n)
      if (k == name) v = value;
    return n;
  };
  const auto without = [](const std::string& name) {
    Numbers n = firstBike();
    std::erase_if(n, [&](const auto& e) { return e.first == name; });
    return n;
  };
  // 21 is within 14 to 26, so only the repetition can cause the refusal.
  Numbers twice = firstBike();
  twice.push_back({"mass", 21});
  Numbers unknown = firstBike();
  unknown.push_back({"grip", 1});
  // Messages are compared whole. With the empty list all five values are missing, yet only
  // topSpeed is reported.
  const struct {
    Numbers numbers;
    const char* message;
  } cases[] = {
      {without("mass"), "content/bikes/bike2.json: \"mass\" is missing"},
      {{}, "content/bikes/bike2.json: \"topSpeed\" is missing"},
      {unknown, "content/bikes/bike2.json: unknown value \"grip\""},
      {twice, "content/bikes/bike2.json: \"mass\" is given twice"},
      {with("topSpeed", 90), "content/bikes/bike2.json: \"topSpeed\" is 90, outside 45 to 75"},
      {with("mass", 13.5), "content/bikes/bike2.json: \"mass\" is 13.5, outside 14 to 26"},
      {with("suspension", -4), "content/bikes/bike2.json: \"suspension\" is -4, outside 2 to 8"},
      {with("inAirRotation", 0), "content/bikes/bike2.json: \"inAirRotation\" is 0, outside 10 to 20"},
  };
  for (const auto& c : cases) {
    const auto read = handling::fromNumbers(c.numbers, "content/bikes/bike2.json");
    // A case wrongly accepted ends the test here, before the get below could throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.message;
    EXPECT_EQ(std::get<std::string>(read), c.message);
  }
}

}  // namespace
}  // namespace stuntline
