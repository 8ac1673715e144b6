// Tries again, every so many frames, to store the preference changes a store kept in
// memory because its file could not be written (locked, read-only, full disk), so that
// they reach the file soon after it can be written even when the game writes nothing new.
#pragma once

#include <memory>

#include "core/Service.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"

namespace stuntline {

class PreferenceRetryService : public Service {
 public:
  // About every five seconds at the game's 54 to 60 frames per second.
  static constexpr int kDefaultFrames = 300;

  explicit PreferenceRetryService(std::shared_ptr<SqlitePreferenceStore> store,
                                  int everyFrames = kDefaultFrames)
      : store_(std::move(store)), everyFrames_(everyFrames) {}
  void endOfFrame(Engine&) override;

 private:
  std::shared_ptr<SqlitePreferenceStore> store_;
  int everyFrames_;
  int framesLeft_ = everyFrames_;
};

}  // namespace stuntline
