// Writes a line to the engine log when created, and again every `everyFrames` frames
// when that is above zero: a marker for scenes that need to show they ran.
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class LogMessage : public Component {
 public:
  static constexpr std::string_view kTypeName = "LogMessage";
  std::string text;
  int everyFrames = 0;

  static void describe(FieldList<LogMessage>& f) {
    f.field("text", &LogMessage::text).field("everyFrames", &LogMessage::everyFrames);
  }

  void onCreate() override { engine().log().write(text); }
  void onTick() override {
    if (everyFrames > 0 && ++frames_ % everyFrames == 0) engine().log().write(text);
  }

 private:
  long frames_ = 0;
};

}  // namespace stuntline
