// The start scene's set-up: `Initializer` replaces the interface kept from an earlier
// visit with fresh copies of the interface and event-system templates, and
// `DonotDestroy` keeps those copies alive across level loads. `ShowInfo` drives the
// info button.
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class Initializer : public Component {
 public:
  static constexpr std::string_view kTypeName = "Initializer";
  TemplateRef mainParent;
  TemplateRef eveSystem;
  static void describe(FieldList<Initializer>& f) {
    f.field("mainParent", &Initializer::mainParent).field("eveSystem", &Initializer::eveSystem);
  }
  // The old interface must be gone before the new one exists.
  void onCreate() override;
  void onFirstFrame() override;
};

class DonotDestroy : public Component {
 public:
  static constexpr std::string_view kTypeName = "DonotDestroy";
  static void describe(FieldList<DonotDestroy>& f) { f.handler("OnMenu", &DonotDestroy::OnMenu); }
  void onFirstFrame() override { object().markSurvivesLoads(); }
  // Back to the start scene at normal speed.
  void OnMenu();
};

class ShowInfo : public Component {
 public:
  static constexpr std::string_view kTypeName = "ShowInfo";
  Handle<SceneObject> infoButton;
  static void describe(FieldList<ShowInfo>& f) {
    f.field("infoButton", &ShowInfo::infoButton).handler("OnClickInfo", &ShowInfo::OnClickInfo);
  }
  void onFirstFrame() override;
  void onTick() override;
  void OnClickInfo();
};

}  // namespace stuntline
