// The video-advert service the game asks for full-screen video adverts: initialise once,
// ask whether one is ready, show it. The game never waits for an advert to end.
#pragma once

#include <string>

namespace stuntline {

class VideoAdService {
 public:
  virtual ~VideoAdService() = default;
  virtual void initialise(const std::string& gameId, bool testMode) = 0;
  virtual bool isReady() const = 0;
  virtual void show() = 0;
};

}  // namespace stuntline
