// The start scene's set-up: `Initializer` replaces the interface kept from an earlier
// visit with fresh copies of the interface and event-system templates, and
// `DonotDestroy` keeps those copies alive across level loads. `ShowInfo` drives the
// info button and the about page it opens.
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/ui/TextLabel.hpp"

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
  // The about page (version, controls, libraries and their licences) and the home content
  // it stands in for while open.
  Handle<SceneObject> aboutPage;
  Handle<SceneObject> homePage;
  Handle<TextLabel> versionLabel;
  static void describe(FieldList<ShowInfo>& f) {
    f.field("infoButton", &ShowInfo::infoButton)
        .field("aboutPage", &ShowInfo::aboutPage)
        .field("homePage", &ShowInfo::homePage)
        .field("versionLabel", &ShowInfo::versionLabel)
        .handler("OnClickInfo", &ShowInfo::OnClickInfo)
        .handler("OnAboutBack", &ShowInfo::OnAboutBack);
  }
  void onCreate() override;
  void onFirstFrame() override;
  void onTick() override;
  // Opens the about page in place of the home content.
  void OnClickInfo();
  // Back from the about page to the home content.
  void OnAboutBack();
};

// The game's version, as the build gives it ("0.1.0").
std::string_view gameVersion();

}  // namespace stuntline
