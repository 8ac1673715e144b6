// The component registry: one type per scene-file name.
#include <gtest/gtest.h>

#include "platform/scene/ComponentRegistry.hpp"

namespace stuntline {
namespace {

namespace first {
class Widget : public Component {
 public:
  static constexpr std::string_view kTypeName = "Widget";
};
}  // namespace first
namespace second {
class Widget : public Component {
 public:
  static constexpr std::string_view kTypeName = "Widget";
};
}  // namespace second
// Forgot to give itself a name, so it answers to its base's.
class FancyWidget : public first::Widget {};

template <class T>
std::string refusal(ComponentRegistry& registry) {
  try {
    registry.add<T>();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(ComponentRegistry, ASecondTypeUnderATakenNameIsRefused) {
  ComponentRegistry registry;
  registry.add<first::Widget>();
  const struct {
    std::string message, names;
  } cases[] = {{refusal<second::Widget>(registry), "second::Widget"},
               {refusal<FancyWidget>(registry), "FancyWidget"}};
  for (const auto& c : cases) {
    EXPECT_NE(c.message.find("'Widget'"), std::string::npos) << c.message;
    EXPECT_NE(c.message.find("first::Widget"), std::string::npos) << c.message;
    EXPECT_NE(c.message.find(c.names), std::string::npos) << c.message;
  }
  // The first registration stands; registering the same type again changes nothing.
  EXPECT_NO_THROW(registry.add<first::Widget>());
  ASSERT_EQ(registry.types().size(), 1u);
  EXPECT_NE(dynamic_cast<first::Widget*>(registry.find("Widget")->make().get()), nullptr);
}

}  // namespace
}  // namespace stuntline
