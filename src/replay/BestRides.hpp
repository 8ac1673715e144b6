// The best run of each level, kept as a ride file per level in a "rides" folder beside
// the stored preferences (prefs.db): "rides/Level1.ride". Only a won ride is kept, and only
// while no kept one scores as much; each is written to a temporary file and renamed into
// place, so a crash never leaves a broken best run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "replay/Ride.hpp"

namespace stuntline {

class BestRides {
 public:
  explicit BestRides(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // The folder beside a stored-preferences file.
  static std::filesystem::path besidePreferences(const std::filesystem::path& prefsFile) {
    return prefsFile.parent_path() / "rides";
  }

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path fileOf(const std::string& level) const { return folder_ / (level + kRideExtension); }
  // The best run kept for the level, or none. Throws RideFileError for a damaged file.
  std::optional<Ride> load(const std::string& level) const;
  // Keeps `ride` when it is a win scoring more than the kept run (or nothing usable is kept):
  // true when it was kept. Throws RideFileError when it cannot be written.
  bool bank(const Ride& ride) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace stuntline
