// A video-advert service that runs on this machine: it has an advert ready when the
// settings say so, logs every request, and shows a card through the presenter in
// window runs. Stands in for a real advertising network.
#pragma once

#include "core/Log.hpp"
#include "core/Service.hpp"
#include "platform/ads/AdPresenter.hpp"
#include "platform/ads/VideoAdService.hpp"

namespace stuntline {

class LocalVideoAdService : public Service, public VideoAdService {
 public:
  LocalVideoAdService(Log& log, bool ready) : log_(log), ready_(ready) {}
  void setPresenter(AdPresenter presenter) { presenter_ = std::move(presenter); }
  void setReady(bool ready) { ready_ = ready; }

  void initialise(const std::string& gameId, bool testMode) override;
  bool isReady() const override { return ready_ && initialised_; }
  void show() override;

  int shown() const { return shown_; }

 private:
  Log& log_;
  bool ready_;
  bool initialised_ = false;
  int shown_ = 0;
  AdPresenter presenter_;
};

}  // namespace stuntline
