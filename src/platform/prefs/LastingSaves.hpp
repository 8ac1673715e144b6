// Where the game's files last only once the platform has copied them out of memory: a
// browser keeps the stored preferences and best rides in the page's memory and saves them
// to its own storage afterwards, in the background. A write the store reports as done is
// then in memory only, and a tab closed before the save finishes loses it. LastingSaves
// asks for the save, waits for it frame by frame, and says in the log when what it waited
// for lasts, so that nothing is reported as kept for good before it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Service.hpp"

namespace stuntline {

// The platform's background save, behind a seam so the waiting is tested with a fake.
class LastingStorage {
 public:
  using Ticket = std::uint64_t;
  virtual ~LastingStorage() = default;
  // Starts (or queues) a save of everything written so far; the ticket names it.
  virtual Ticket requestSave() = 0;
  // Whether a save that began after the ticket's request has finished, so that every write
  // made before the request lasts. Stays false while saves fail (they are tried again).
  virtual bool saved(Ticket ticket) const = 0;
  // Where the saves go, for the log ("the browser's storage").
  virtual std::string where() const = 0;
};

class LastingSaves : public Service {
 public:
  explicit LastingSaves(std::unique_ptr<LastingStorage> storage) : storage_(std::move(storage)) {}

  // Asks for everything written so far to be saved; `done` is written to the log once it
  // is (at the end of the first frame that finds the save finished).
  void whenLasting(std::string done);
  // How many writes waited for are not saved yet.
  std::size_t unsaved() const { return waiting_.size(); }
  std::string where() const { return storage_->where(); }

  void endOfFrame(Engine& engine) override;

 private:
  struct Waiting {
    LastingStorage::Ticket ticket;
    std::string done;
  };
  std::unique_ptr<LastingStorage> storage_;
  std::vector<Waiting> waiting_;  // in the order asked for
};

}  // namespace stuntline
