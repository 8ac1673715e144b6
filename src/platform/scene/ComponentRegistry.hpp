// The component types scene files may name, each with the fields it declared once. A name
// belongs to one type: registering a second type under a taken name is refused.
#pragma once

#include <cxxabi.h>

#include <concepts>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class ComponentRegistry {
 public:
  struct Type {
    std::string name;
    std::type_index cppType{typeid(void)};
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

  // Registering the same type again changes nothing; another type under a name already
  // taken (often a derived class that kept its base's kTypeName) throws std::logic_error.
  template <class T>
  ComponentRegistry& add() {
    const std::string name(T::kTypeName);
    if (auto it = types_.find(name); it != types_.end()) {
      if (it->second.cppType == typeid(T)) return *this;
      throw std::logic_error("component type name '" + name + "' is taken by " +
                             readable(it->second.cppType) + "; " + readable(typeid(T)) +
                             " cannot be registered under it");
    }
    Type t;
    t.name = name;
    t.cppType = typeid(T);
    t.make = [] { return Component::make<T>(); };
    FieldList<T> list;
    if constexpr (requires { T::describe(list); }) T::describe(list);
    t.fields = std::move(list.fields());
    t.handlers = std::move(list.handlers());
    if constexpr (requires(const T& c) {
                    { c.validate() } -> std::same_as<std::optional<FieldFault>>;
                  })
      t.validate = [](const Component& c) { return static_cast<const T&>(c).validate(); };
    types_.emplace(name, std::move(t));
    return *this;
  }

  const Type* find(std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, Type>& types() const { return types_; }

 private:
  static std::string readable(std::type_index type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
  }

  std::map<std::string, Type> types_;
};

}  // namespace stuntline
