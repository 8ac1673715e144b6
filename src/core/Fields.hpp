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
template <class M>
struct FieldKindOf;
template <>
struct FieldKindOf<int> {
  static constexpr FieldKind kind = FieldKind::Int;
};
template <>
struct FieldKindOf<float> {
  static constexpr FieldKind kind = FieldKind::Float;
};
template <>
struct FieldKindOf<double> {
  static constexpr FieldKind kind = FieldKind::Double;
};
template <>
struct FieldKindOf<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
};
template <>
struct FieldKindOf<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
};
template <>
struct FieldKindOf<Vec2> {
  static constexpr FieldKind kind = FieldKind::Vec2;
};
template <>
struct FieldKindOf<Vec3> {
  static constexpr FieldKind kind = FieldKind::Vec3;
};
template <>
struct FieldKindOf<Vec4> {
  static constexpr FieldKind kind = FieldKind::Vec4;
};
template <>
struct FieldKindOf<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
};
template <>
struct FieldKindOf<Quat> {
  static constexpr FieldKind kind = FieldKind::Rotation;
};
template <>
struct FieldKindOf<std::vector<int>> {
  static constexpr FieldKind kind = FieldKind::IntList;
};
template <>
struct FieldKindOf<std::vector<float>> {
  static constexpr FieldKind kind = FieldKind::FloatList;
};
template <>
struct FieldKindOf<std::vector<std::string>> {
  static constexpr FieldKind kind = FieldKind::StringList;
};
template <>
struct FieldKindOf<std::vector<Vec3>> {
  static constexpr FieldKind kind = FieldKind::Vec3List;
};
template <>
struct FieldKindOf<std::vector<Color>> {
  static constexpr FieldKind kind = FieldKind::ColorList;
};
template <>
struct FieldKindOf<Handle<SceneObject>> {
  static constexpr FieldKind kind = FieldKind::ObjectRef;
};
template <>
struct FieldKindOf<std::vector<Handle<SceneObject>>> {
  static constexpr FieldKind kind = FieldKind::ObjectRefList;
};
template <>
struct FieldKindOf<TemplateRef> {
  static constexpr FieldKind kind = FieldKind::Template;
};
template <>
struct FieldKindOf<std::vector<TemplateRef>> {
  static constexpr FieldKind kind = FieldKind::TemplateList;
};
template <>
struct FieldKindOf<AssetPath> {
  static constexpr FieldKind kind = FieldKind::Asset;
};
template <>
struct FieldKindOf<std::vector<AssetPath>> {
  static constexpr FieldKind kind = FieldKind::AssetList;
};
template <>
struct FieldKindOf<HandlerBinding> {
  static constexpr FieldKind kind = FieldKind::Binding;
};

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
      info.kind = FieldKind::ComponentRef;
      info.targetType = T::kTypeName;
      info.accepts = [](const std::shared_ptr<Component>& c) {
        return std::dynamic_pointer_cast<T>(c) != nullptr;
      };
      info.store = [](void* f, const std::shared_ptr<Component>& c) {
        *static_cast<Handle<T>*>(f) = Handle<T>(std::dynamic_pointer_cast<T>(c));
      };
    } else if constexpr (detail::IsComponentHandleList<M>::value) {
      using T = typename detail::IsComponentHandleList<M>::Target;
      info.kind = FieldKind::ComponentRefList;
      info.targetType = T::kTypeName;
      info.accepts = [](const std::shared_ptr<Component>& c) {
        return std::dynamic_pointer_cast<T>(c) != nullptr;
      };
      info.store = [](void* f, const std::shared_ptr<Component>& c) {
        static_cast<std::vector<Handle<T>>*>(f)->emplace_back(std::dynamic_pointer_cast<T>(c));
      };
    } else {
      info.kind = detail::FieldKindOf<M>::kind;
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
  std::vector<FieldInfo> fields_;
  std::vector<HandlerInfo> handlers_;
};

}  // namespace stuntline
