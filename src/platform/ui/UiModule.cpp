/*
 * Makes the interface's component types known to a registry and gives the engine the services
 * behind them, with the types registered first.
 */
#include "platform/ui/UiModule.hpp"

#include "platform/input/InputService.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/SelectionEcho.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextInputField.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/Tween.hpp"

namespace stuntline {

void registerInterfaceTypes(ComponentRegistry& registry) {
  // Only concrete types are added: Tween is left out because its apply is pure virtual.
  registry.add<Canvas>()
      .add<Image>()
      .add<TextLabel>()
      .add<Button>()
      .add<Toggle>()
      .add<Slider>()
      .add<Scrollbar>()
      .add<ScrollView>()
      .add<TextInputField>()
      .add<PositionTween>()
      .add<ScaleTween>()
      .add<SelectionEcho>();
}

void installInterface(Engine& engine, ComponentRegistry& registry) {
  registerInterfaceTypes(registry);
  // An input service already present is kept, so a caller may add its own beforehand.
  if (!engine.service<InputService>()) engine.addService(std::make_shared<InputService>());
  engine.addService(std::make_shared<InterfaceService>());
}

}  // namespace stuntline
