// A video-advert service that runs on this machine: it has an advert ready when the
// settings say so and its pacing allows one, logs every advert shown, and shows a card
// through the presenter. Stands in for a real advertising network.
#pragma once

#include <memory>

#include "core/Log.hpp"
#include "core/Service.hpp"
#include "platform/ads/AdPresenter.hpp"
#include "platform/ads/AdvertPacing.hpp"
#include "platform/ads/VideoAdService.hpp"

namespace stuntline {

class LocalVideoAdService : public Service, public VideoAdService {
 public:
  LocalVideoAdService(Log& log, bool ready) : log_(log), ready_(ready) {}
  void setPresenter(AdPresenter presenter) { presenter_ = std::move(presenter); }
  void setReady(bool ready) { ready_ = ready; }
  // Shared with the other stand-ins; none: every advert ready is shown.
  void setPacing(std::shared_ptr<AdvertPacing> pacing) { pacing_ = std::move(pacing); }

  void initialise(const std::string& gameId, bool testMode) override;
  bool isReady() const override { return ready_ && initialised_ && (!pacing_ || pacing_->due()); }
  void show() override;

  int shown() const { return shown_; }

 private:
  Log& log_;
  bool ready_;
  bool initialised_ = false;
  int shown_ = 0;
  AdPresenter presenter_;
  std::shared_ptr<AdvertPacing> pacing_;
};

}  // namespace stuntline
