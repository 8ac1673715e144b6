// The best run of each level, kept as a ride file per level in a "rides" folder beside
// the stored preferences (prefs.db): "rides/Level1.ride". Only a won ride is kept, and only
// while no kept one scores as much. Beside it the fastest won run, "rides/Level1.time.ride",
// kept with the win that sets the level's best time (LevelBests.hpp) and named by
// "BestTimeRide" + level number; everything below holds for it the same way.
//
// A new best run is banked with its win (WinBanking.hpp): it is written beside the kept
// one as "Level1.ride.banking-<process>" and flushed to the disk; the win's transaction
// stores the hash of its bytes under "BestRide" + level number; then it is renamed over
// the kept one and the folder is flushed. While the game banks it, the file is locked. At
// the next start, settle() finds what a kill or a power cut left between those steps: a
// file the stored preferences name is put in place, any other one is removed, so the
// kept run is always the one the stored preferences name (or the old one with them).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Preferences.hpp"
#include "replay/Ride.hpp"
#include "replay/SyncedFile.hpp"
#include "storage/WinBanking.hpp"

namespace stuntline {

// Which best run of a level a BestRides keeps: the one by score or the fastest.
enum class RideRank { Score, Time };

class BestRides {
 public:
  explicit BestRides(std::filesystem::path folder, RideRank rank = RideRank::Score)
      : folder_(std::move(folder)), rank_(rank) {}
  // The folder beside a stored-preferences file.
  static std::filesystem::path besidePreferences(const std::filesystem::path& prefsFile) {
    return prefsFile.parent_path() / "rides";
  }
  // The stored-preferences key naming the level's best run ("BestRide1" for "Level1").
  static std::string keyOf(const std::string& level);
  // The key of this rank's run: keyOf for the one by score, "BestTimeRide1" for the fastest.
  std::string keyFor(const std::string& level) const;
  RideRank rank() const { return rank_; }
  // What that key holds for a ride file's bytes: the 64-bit FNV-1a of them, as 16 hex digits.
  static std::string identityOf(std::string_view bytes);

  const std::filesystem::path& folder() const { return folder_; }
  // "Level1.ride", or "Level1.time.ride" for the fastest.
  std::filesystem::path fileOf(const std::string& level) const;
  // The best run kept for the level, or none. Throws RideFileError for a damaged file.
  std::optional<Ride> load(const std::string& level) const;
  // Whether `ride` would be kept: a win scoring more than the kept run (or nothing usable
  // is kept). For the fastest, how fast the run was is the win's to say: a win
  // `fasterThanKept` (it sets the level's best time), or any win while nothing usable is kept.
  bool beats(const Ride& ride, bool fasterThanKept = false) const;
  // Keeps `ride` at once, when it beats the kept run: true when it was kept. For rides banked
  // with no stored preferences. Throws RideFileError (saying why) when it cannot be written.
  bool bank(const Ride& ride) const;

  // A new best run written beside the kept one, waiting for its win's transaction.
  class Staged : public WinKeepsake {
   public:
    Staged(std::filesystem::path staged, std::filesystem::path kept, std::string key, std::string identity,
           synced::FileHandle lock, RideRank rank = RideRank::Score);
    ~Staged() override;
    void record(PreferenceStore& prefs) override;
    std::string inPlace() override;
    std::string what() const override { return rank_ == RideRank::Time ? "the fastest run" : "the best run"; }
    bool placed() const { return placed_; }
    const std::filesystem::path& file() const { return staged_; }

   private:
    std::filesystem::path staged_, kept_;
    std::string key_, identity_;
    synced::FileHandle lock_;
    RideRank rank_;
    bool placed_ = false;
  };
  // Writes `ride` beside the kept run when it beats it (none when it does not). Throws
  // RideFileError, saying why, when it cannot be written.
  std::unique_ptr<Staged> stage(const Ride& ride, bool fasterThanKept = false) const;
  // Puts right what a banking cut short left in the folder (see above); staged files another
  // running game holds are left to it. Returns what it did, a line each, for the log.
  std::vector<std::string> settle(const PreferenceStore& prefs) const;

 private:
  // The level a staged file of this rank is for ("Level1.time.ride.banking-4711" is
  // Level1's fastest); none for any other name.
  std::optional<std::string> stagedLevel(const std::string& name) const;

  std::filesystem::path folder_;
  RideRank rank_ = RideRank::Score;
};

// Both best runs a win may bring, banked as one part of it: each recorded in the
// transaction, each put in place after it.
class KeepsakesTogether : public WinKeepsake {
 public:
  explicit KeepsakesTogether(std::vector<WinKeepsake*> parts) : parts_(std::move(parts)) {}
  void record(PreferenceStore& prefs) override;
  std::string inPlace() override;
  // Its parts' names, joined with "and".
  std::string what() const override;

 private:
  std::vector<WinKeepsake*> parts_;
};

}  // namespace stuntline
