#include "replay/BestRides.hpp"

namespace stuntline {

std::optional<Ride> BestRides::load(const std::string& level) const {
  const auto file = fileOf(level);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  Ride ride = readRide(file);
  if (ride.level != level)
    throw RideFileError(file.string() + ": a ride of " + ride.level + ", not " + level);
  return ride;
}

bool BestRides::bank(const Ride& ride) const {
  if (ride.end != RideEnd::Win) return false;
  std::optional<Ride> kept;
  try {
    kept = load(ride.level);
  } catch (const RideFileError&) {
    // A damaged best run is no run: the new one takes its place.
  }
  if (kept && kept->score >= ride.score) return false;
  writeRide(fileOf(ride.level), ride);
  return true;
}

}  // namespace stuntline
