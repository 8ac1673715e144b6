// A small helper for demo layouts and window tests: its handler writes the name of the
// selected object (the control just pressed) into a label, so a layout can show that a
// press reached its binding without any game code.
#pragma once

#include "core/Engine.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

class SelectionEcho : public Component {
 public:
  static constexpr std::string_view kTypeName = "SelectionEcho";
  static void describe(FieldList<SelectionEcho>& f) {
    f.field("label", &SelectionEcho::label).field("prefix", &SelectionEcho::prefix);
    f.handler("ShowSelected", &SelectionEcho::ShowSelected);
  }
  Handle<TextLabel> label;
  std::string prefix;

  void ShowSelected() {
    auto* ui = engine().service<InterfaceService>();
    auto* selected = ui ? ui->selectedObject().tryGet() : nullptr;
    label->text = prefix + (selected ? selected->name() : std::string("nothing"));
  }
};

}  // namespace stuntline
