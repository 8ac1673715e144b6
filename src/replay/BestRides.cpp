/*
 * Decides whether a won ride replaces the one kept for its level, and carries the swap through so
 * that the ride file and the stored preferences agree. stage() runs beats(), writes the encoded
 * ride under a temporary name and returns a Staged that holds the lock; its record() must run
 * before its inPlace(), since settle() later judges a leftover file by the hash that record()
 * stored. bank() skips those steps and writes the kept file directly. The rank chosen at
 * construction picks file names and keys, so a score keeper and a time keeper can share one
 * folder.
 */
#include "replay/BestRides.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include "replay/RideHash.hpp"
#include "storage/PreferenceKeys.hpp"

namespace stuntline {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStagedMark = ".banking-";
// Between the level's name and the extension of its fastest run.
constexpr std::string_view kTimeMark = ".time";

std::string why(const std::system_error& e) { return e.what(); }

}  // namespace

// Only a name longer than "Level" loses that prefix: "Level12" gives the key prefix plus "12",
// while "Level" alone or a name such as "Bonus" is appended whole.
std::string BestRides::keyOf(const std::string& level) {
  const std::string_view prefix = "Level";
  if (level.size() > prefix.size() && level.compare(0, prefix.size(), prefix) == 0)
    return std::string(prefkeys::BestRidePrefix) + level.substr(prefix.size());
  return std::string(prefkeys::BestRidePrefix) + level;
}

std::string BestRides::keyFor(const std::string& level) const {
  if (rank_ == RideRank::Score) return keyOf(level);
  const std::string byScore = keyOf(level);
  // Swaps the prefix of the score key, so both ranks shorten level names by the same rule.
  return std::string(prefkeys::BestTimeRidePrefix) + byScore.substr(prefkeys::BestRidePrefix.size());
}

fs::path BestRides::fileOf(const std::string& level) const {
  return folder_ / (level + std::string(rank_ == RideRank::Time ? kTimeMark : "") + kRideExtension);
}

// "Level1.ride.banking-4711" -> "Level1" (by score), "Level1.time.ride.banking-4711" ->
// "Level1" (the fastest); none for any other name or the other rank's.
std::optional<std::string> BestRides::stagedLevel(const std::string& name) const {
  const std::string mark = std::string(kRideExtension) + std::string(kStagedMark);
  const auto at = name.find(mark);
  if (at == std::string::npos || at == 0) return std::nullopt;
  std::string level = name.substr(0, at);
  // The name must be longer than the mark, so a bare ".time" does not count as a timed level with
  // an empty name; the dot check below then turns it down.
  const bool timed = level.size() > kTimeMark.size() && level.ends_with(kTimeMark);
  if (timed != (rank_ == RideRank::Time)) return std::nullopt;
  if (timed) level.resize(level.size() - kTimeMark.size());
  if (level.find('.') != std::string::npos) return std::nullopt;
  return level;
}

std::string BestRides::identityOf(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    // The cast matters: where char is signed, a byte of 0x80 or above would be sign-extended and
    // flip the upper bits of the hash too.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return hashText(h);
}

std::optional<Ride> BestRides::load(const std::string& level) const {
  const auto file = fileOf(level);
  std::error_code ec;
  // With an error code, exists() does not throw; a file that cannot be looked up counts as no kept
  // run.
  if (!fs::exists(file, ec)) return std::nullopt;
  Ride ride = readRide(file);
  if (ride.level != level)
    throw RideFileError(file.string() + ": a ride of " + ride.level + ", not " + level);
  return ride;
}

bool BestRides::beats(const Ride& ride, bool fasterThanKept) const {
  // A ride too long to be read back could never ride along as a ghost: it is not kept.
  if (ride.end != RideEnd::Win || ride.frames.size() > kLongestRideFrames) return false;
  if (rank_ == RideRank::Time && fasterThanKept) return true;
  std::optional<Ride> kept;
  try {
    kept = load(ride.level);
  } catch (const RideFileError&) {
    // A damaged best run is no run: the new one takes its place.
  }
  if (!kept) return true;
  // Strictly more: an equal score leaves the older run in place. By time, a usable kept run stays,
  // because the faster case has returned already.
  return rank_ == RideRank::Score && kept->score < ride.score;
}

bool BestRides::bank(const Ride& ride) const {
  if (!beats(ride)) return false;
  writeRide(fileOf(ride.level), ride);
  return true;
}

std::unique_ptr<BestRides::Staged> BestRides::stage(const Ride& ride, bool fasterThanKept) const {
  if (!beats(ride, fasterThanKept)) return nullptr;
  const fs::path kept = fileOf(ride.level);
  // concat adds to the file name without a separator, so the staged file lies in the same folder
  // as the kept one, and the process id keeps two running games from sharing a name.
  const fs::path staged =
      fs::path(kept).concat(std::string(kStagedMark) + std::to_string(static_cast<long>(::getpid())));
  // Encoded once, so the identity is taken from the very bytes that go into the file.
  const std::string bytes = encodeRide(ride);
  try {
    synced::makeFolders(folder_);
    synced::FileHandle lock = synced::writeFile(staged, bytes, true);
    return std::make_unique<Staged>(staged, kept, keyFor(ride.level), identityOf(bytes), std::move(lock),
                                    rank_);
  } catch (const std::system_error& e) {
    // The removal gets its own error code, so a failed clean-up cannot replace the error being
    // reported.
    std::error_code ignored;
    fs::remove(staged, ignored);
    throw RideFileError(kept.string() + ": cannot be written (" + why(e) + ")");
  }
}

BestRides::Staged::Staged(fs::path staged, fs::path kept, std::string key, std::string identity,
                          synced::FileHandle lock, RideRank rank)
    : staged_(std::move(staged)),
      kept_(std::move(kept)),
      key_(std::move(key)),
      identity_(std::move(identity)),
      lock_(std::move(lock)),
      rank_(rank) {}

// A staged ride its win did not store for good stays for the next start to settle.
BestRides::Staged::~Staged() = default;

void BestRides::Staged::record(PreferenceStore& prefs) { prefs.setString(key_, identity_); }

// A failure comes back as text instead of an exception. The staged file keeps its name then, and
// settle() can match it to the recorded identity.
std::string BestRides::Staged::inPlace() {
  try {
    synced::replace(staged_, kept_);
    placed_ = true;
    return {};
  } catch (const std::system_error& e) {
    return "best run: " + kept_.string() + " could not be put in place (" + why(e) +
           "); it is put in place at the next start";
  }
}

std::vector<std::string> BestRides::settle(const PreferenceStore& prefs) const {
  std::vector<std::string> said;
  std::error_code ec;
  fs::directory_iterator it(folder_, ec);
  if (ec) return said;  // no folder: nothing kept yet
  // The names are gathered first because the loop below renames and removes entries of the folder
  // being listed.
  std::vector<fs::path> staged;
  for (const auto& entry : it)
    if (stagedLevel(entry.path().filename().string())) staged.push_back(entry.path());
  for (const fs::path& file : staged) {
    const std::string level = *stagedLevel(file.filename().string());
    const synced::FileHandle held(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!held) continue;                                        // gone meanwhile
    // Does not wait for the lock. Once taken, it is held until the end of this pass of the loop,
    // covering the comparison and the move or removal.
    if (::flock(held.get(), LOCK_EX | LOCK_NB) != 0) continue;  // another game is banking it
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool read = !in.bad();
    const std::string banked = prefs.getString(keyFor(level));
    try {
      if (read && !banked.empty() && identityOf(bytes) == banked) {
        synced::replace(file, fileOf(level));
        said.push_back("best run: " + fileOf(level).string() + " put in place from " +
                       file.filename().string() + ", banked with its win before the game stopped");
      } else {
        if (::unlink(file.c_str()) != 0) throw std::system_error(errno, std::generic_category(), "removing");
        // Flushes the folder so that the removal itself outlasts a power cut.
        synced::syncFolder(folder_);
        said.push_back("best run: " + file.string() +
                       " removed: the game stopped before its win was banked, so " + fileOf(level).string() +
                       " stays as it was");
      }
    } catch (const std::system_error& e) {
      said.push_back("best run: " + file.string() + " could not be settled (" + why(e) + "); left as it is");
    }
  }
  return said;
}

void KeepsakesTogether::record(PreferenceStore& prefs) {
  for (WinKeepsake* part : parts_) part->record(prefs);
}

std::string KeepsakesTogether::inPlace() {
  std::string trouble;
  // A part that fails does not stop the later ones; their messages are joined with "; ", and an
  // empty result means that every part is in place.
  for (WinKeepsake* part : parts_)
    if (std::string said = part->inPlace(); !said.empty()) trouble += (trouble.empty() ? "" : "; ") + said;
  return trouble;
}

std::string KeepsakesTogether::what() const {
  std::string names;
  for (const WinKeepsake* part : parts_) names += (names.empty() ? "" : " and ") + part->what();
  return names;
}

}  // namespace stuntline
