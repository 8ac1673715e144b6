// The component types scene files may name, each with the fields it declared once.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class ComponentRegistry {
 public:
  struct Type {
    std::string name;
    std::function<std::shared_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    // Checks the filled values (see FieldFault); empty when the type offers no check.
    std::function<std::optional<FieldFault>(const Component&)> validate;
    const FieldInfo* field(std::string_view fieldName) const {
      for (const auto& f : fields)
        if (f.name == fieldName) return &f;
      return nullptr;
    }
    const HandlerInfo* handler(std::string_view handlerName) const {
      for (const auto& h : handlers)
        if (h.name == handlerName) return &h;
      return nullptr;
    }
  };

  template <class T>
  ComponentRegistry& add() {
    Type t;
    t.name = std::string(T::kTypeName);
    t.make = [] { return Component::make<T>(); };
    FieldList<T> list;
    if constexpr (requires { T::describe(list); }) T::describe(list);
    t.fields = std::move(list.fields());
    t.handlers = std::move(list.handlers());
    if constexpr (requires(const T& c) {
                    { c.validate() } -> std::same_as<std::optional<FieldFault>>;
                  })
      t.validate = [](const Component& c) { return static_cast<const T&>(c).validate(); };
    types_[t.name] = std::move(t);
    return *this;
  }

  const Type* find(std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, Type>& types() const { return types_; }

 private:
  std::map<std::string, Type> types_;
};

}  // namespace stuntline
