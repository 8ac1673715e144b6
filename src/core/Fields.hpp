// Fields a component type declares once, by name, so that scene and template files can
// fill them. A type lists its fields in a static `describe`:
//
//   static void describe(FieldList<Coin>& f) {
//     f.field("value", &Coin::value).field("target", &Coin::target);
//     f.handler("Collect", &Coin::Collect);
//   }
//
// The loader reads each field by its kind and writes it through the recorded address.
// Handlers are public operations without arguments that layout files bind to interface
// controls (a HandlerBinding field names the object, the component type and the handler).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Component.hpp"
#include "core/Handle.hpp"
#include "core/Math.hpp"

namespace stuntline {

class SceneObject;

// The name of an object template (content/templates/NAME.json), checked at load time.
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
};

// A file under the content folder (a texture, a clip, a font), checked at load time.
struct AssetPath {
  std::string path;
  bool empty() const { return path.empty(); }
};

// Calls bound in a layout file: each names a component (by object and type) and one of the
// handlers its type declared. Filled and checked at load time; empty when nothing is bound.
struct HandlerBinding {
  struct Call {
    Handle<Component> target;
    std::string typeName;
    std::string handlerName;
    std::function<void(Component&)> run;
  };
  std::vector<Call> calls;
  bool empty() const { return calls.empty(); }
  // Runs every call in order. A call whose component is gone throws EmptyHandleError,
  // as any use of an empty handle does.
  void invoke() const {
    for (const auto& call : calls) call.run(*call.target);
  }
};

// A handler a component type offers to bindings.
struct HandlerInfo {
  std::string name;
  std::function<void(Component&)> run;
};

// A value a scene gave a field that the component cannot work with. A component type may
// offer `std::optional<FieldFault> validate() const`; the scene loader calls it once every
// field and reference of the file is filled and stops the load with the fault, naming the
// file, the object and the field.
struct FieldFault {
  std::string field;
  std::string message;
};

enum class FieldKind {
  Int,
  Float,
  Double,
  Bool,
  String,
  Vec2,
  Vec3,
  Vec4,
  Color,
  Rotation,
  IntList,
  FloatList,
  StringList,
  Vec3List,
  ColorList,
  ObjectRef,
  ObjectRefList,
  ComponentRef,
  ComponentRefList,
  Template,
  TemplateList,
  Asset,
  AssetList,
  Binding,
};

struct FieldInfo {
  std::string name;
  FieldKind kind;
  std::function<void*(Component&)> address;
  // Component references: the wanted type's name, a test, and how to store a match.
  std::string_view targetType;
  std::function<bool(const std::shared_ptr<Component>&)> accepts;
  std::function<void(void* field, const std::shared_ptr<Component>&)> store;
};

namespace detail {
// The kind the loader reads a member of type M as.
template <class M>
constexpr FieldKind fieldKindOf() {
  if constexpr (std::is_same_v<M, int>) {
    return FieldKind::Int;
  } else if constexpr (std::is_same_v<M, float>) {
    return FieldKind::Float;
  } else if constexpr (std::is_same_v<M, double>) {
    return FieldKind::Double;
  } else if constexpr (std::is_same_v<M, bool>) {
    return FieldKind::Bool;
  } else if constexpr (std::is_same_v<M, std::string>) {
    return FieldKind::String;
  } else if constexpr (std::is_same_v<M, Vec2>) {
    return FieldKind::Vec2;
  } else if constexpr (std::is_same_v<M, Vec3>) {
    return FieldKind::Vec3;
  } else if constexpr (std::is_same_v<M, Vec4>) {
    return FieldKind::Vec4;
  } else if constexpr (std::is_same_v<M, Color>) {
    return FieldKind::Color;
  } else if constexpr (std::is_same_v<M, Quat>) {
    return FieldKind::Rotation;
  } else if constexpr (std::is_same_v<M, std::vector<int>>) {
    return FieldKind::IntList;
  } else if constexpr (std::is_same_v<M, std::vector<float>>) {
    return FieldKind::FloatList;
  } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
    return FieldKind::StringList;
  } else if constexpr (std::is_same_v<M, std::vector<Vec3>>) {
    return FieldKind::Vec3List;
  } else if constexpr (std::is_same_v<M, std::vector<Color>>) {
    return FieldKind::ColorList;
  } else if constexpr (std::is_same_v<M, Handle<SceneObject>>) {
    return FieldKind::ObjectRef;
  } else if constexpr (std::is_same_v<M, std::vector<Handle<SceneObject>>>) {
    return FieldKind::ObjectRefList;
  } else if constexpr (std::is_same_v<M, TemplateRef>) {
    return FieldKind::Template;
  } else if constexpr (std::is_same_v<M, std::vector<TemplateRef>>) {
    return FieldKind::TemplateList;
  } else if constexpr (std::is_same_v<M, AssetPath>) {
    return FieldKind::Asset;
  } else if constexpr (std::is_same_v<M, std::vector<AssetPath>>) {
    return FieldKind::AssetList;
  } else if constexpr (std::is_same_v<M, HandlerBinding>) {
    return FieldKind::Binding;
  } else {
    static_assert(sizeof(M) == 0, "this member type cannot be filled from scene files");
  }
}

template <class T>
struct IsComponentHandle : std::false_type {};
template <class T>
struct IsComponentHandle<Handle<T>> : std::is_base_of<Component, T> {
  using Target = T;
};
template <class T>
struct IsComponentHandleList : std::false_type {};
template <class T>
struct IsComponentHandleList<std::vector<Handle<T>>> : std::is_base_of<Component, T> {
  using Target = T;
};
}  // namespace detail

template <class C>
class FieldList {
 public:
  // `member` may belong to C or to one of its bases.
  template <class M, class Owner>
  FieldList& field(std::string name, M Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>, "field of another component type");
    FieldInfo info;
    info.name = std::move(name);
    info.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
    if constexpr (detail::IsComponentHandle<M>::value) {
      using T = typename detail::IsComponentHandle<M>::Target;
      referTo<T>(info, FieldKind::ComponentRef, [](void* f, const std::shared_ptr<Component>& c) {
        *static_cast<Handle<T>*>(f) = Handle<T>(std::dynamic_pointer_cast<T>(c));
      });
    } else if constexpr (detail::IsComponentHandleList<M>::value) {
      using T = typename detail::IsComponentHandleList<M>::Target;
      referTo<T>(info, FieldKind::ComponentRefList, [](void* f, const std::shared_ptr<Component>& c) {
        static_cast<std::vector<Handle<T>>*>(f)->emplace_back(std::dynamic_pointer_cast<T>(c));
      });
    } else {
      info.kind = detail::fieldKindOf<M>();
    }
    fields_.push_back(std::move(info));
    return *this;
  }
  // A public operation without arguments or result, bindable from layout files.
  template <class Owner>
  FieldList& handler(std::string name, void (Owner::*operation)()) {
    static_assert(std::is_base_of_v<Owner, C>, "handler of another component type");
    handlers_.push_back({std::move(name), [operation](Component& c) { (static_cast<C&>(c).*operation)(); }});
    return *this;
  }
  std::vector<FieldInfo>& fields() { return fields_; }
  std::vector<HandlerInfo>& handlers() { return handlers_; }

 private:
  // A reference to a component of type T: what it accepts and how a match is stored.
  template <class T, class Store>
  static void referTo(FieldInfo& info, FieldKind kind, Store store) {
    info.kind = kind;
    info.targetType = T::kTypeName;
    info.accepts = [](const std::shared_ptr<Component>& c) {
      return std::dynamic_pointer_cast<T>(c) != nullptr;
    };
    info.store = store;
  }
  std::vector<FieldInfo> fields_;
  std::vector<HandlerInfo> handlers_;
};

}  // namespace stuntline
