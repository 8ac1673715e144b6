/*
 * Turns JSON scene and template files into objects in the engine. A file is parsed once and cached
 * until its time stamp changes, and a Builder then walks the document: it creates objects, fills
 * their components, and sets references aside. Once the file's objects all exist, resolve looks
 * those references up and validate runs the components' own checks, in that order. A template
 * inside a file goes through the same steps with a Builder of its own. Faults are thrown as
 * SceneLoadError, and the objects made so far are discarded on the way out.
 */
#include "platform/scene/Content.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/JsonText.hpp"

namespace stuntline {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A file's JSON with the write time it had when read; parsed compares that time to tell whether
// the entry still stands.
struct Content::Parsed {
  json doc;
  fs::file_time_type stamp;
};

namespace {
// Compared with Builder::depth, which is 0 in a scene file and one more in each template inside
// it. An instance met in a file at depth 16 is refused, which is what ends a template that
// includes itself.
constexpr int kMaxTemplateDepth = 16;
// Objects nest at most this deep (templates included): building and freeing a hierarchy
// walk it recursively.
constexpr int kMaxObjectDepth = 64;
// Positions, rotations (degrees) and scales lie within this many units of zero.
constexpr double kMaxCoordinate = 1e6;
}  // namespace

Content::Content(Engine& engine, const ComponentRegistry& registry, ContentFolders folders)
    : engine_(engine), registry_(registry), folders_(std::move(folders)) {}
Content::~Content() = default;

// Runs the check registered for the file's extension and returns why it failed, or an empty string
// when it passed or there is no check. The answer is kept by full path, and LoadPass does not
// clear it, so a file is not decoded again for each load.
std::string Content::checkAsset(const fs::path& file) const {
  const auto check = assetChecks_.find(file.extension().string());
  if (check == assetChecks_.end()) return {};
  const std::string key = file.string();
  if (auto done = checkedAssets_.find(key); done != checkedAssets_.end()) return done->second;
  std::string why;
  try {
    check->second(file);
  } catch (const std::exception& e) {
    why = e.what();
    // An empty text means "no fault" to the callers, so an exception without a message still needs
    // words.
    if (why.empty()) why = "cannot be read";
  }
  return checkedAssets_[key] = why;
}

// Marks one load in progress. Loads can nest, so the depth is counted and the remembered asset
// faults are dropped only when the outermost one ends; the next load then looks at the disk
// afresh, and a file added meanwhile is found.
class Content::LoadPass {
 public:
  explicit LoadPass(Content& content) : content_(content) { ++content_.loadDepth_; }
  ~LoadPass() {
    if (--content_.loadDepth_ == 0) content_.assetFaults_.clear();
  }
  // A copy would lower the depth a second time and clear the faults in the middle of a load.
  LoadPass(const LoadPass&) = delete;
  LoadPass& operator=(const LoadPass&) = delete;

 private:
  Content& content_;
};

// Says what is wrong with a content path, or gives an empty string. The answer is remembered for
// the rest of the load, so a texture named by a hundred objects is looked up once. The reference
// points into assetFaults_ and must not be kept past the end of the load.
const std::string& Content::assetFault(const std::string& rel) {
  if (auto known = assetFaults_.find(rel); known != assetFaults_.end()) return known->second;
  std::string why;
  // The text of the path is judged before anything is looked up on disk; the tests after it need a
  // full path to work on.
  if (!ContentFolders::staysInside(rel)) {
    why = "'" + rel + "' is not a path inside content/";
  } else {
    const fs::path full = folders_.find(fs::path(rel).lexically_normal());
    if (!fs::is_regular_file(full))
      why = "missing file content/" + rel;
    else if (!folders_.holds(full))
      why = "'" + rel + "' is a link that leads outside " + folders_.shownFolder(full);
    else if (std::string unreadable = checkAsset(full); !unreadable.empty())
      why = "unreadable file " + folders_.shown(full) + ": " + unreadable;
  }
  return assetFaults_.emplace(rel, std::move(why)).first->second;
}

fs::path Content::scenePath(std::string_view name) const {
  return folders_.find(fs::path("scenes") / (std::string(name) + ".json"));
}
fs::path Content::templatePath(std::string_view name) const {
  return folders_.find(fs::path("templates") / (std::string(name) + ".json"));
}

namespace {
// Names may not climb out of their folder.
bool plainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name != "." && name != "..";
}
}  // namespace

// The name is tested before a path is made from it, so "a/b" or ".." answers false without a look
// at the disk.
bool Content::hasTemplate(std::string_view name) const {
  return plainName(name) && fs::is_regular_file(templatePath(name));
}
bool Content::hasScene(std::string_view name) const {
  return plainName(name) && fs::is_regular_file(scenePath(name));
}

// Returns the file's document, read again only when its write time differs from the cached one.
// The reference, and all pointers into the document, hold only until the cache entry is replaced.
const Content::Parsed& Content::parsed(const fs::path& file) const {
  const std::string key = file.string();
  // With an error code the call does not throw, so a file that is gone is reported as a
  // SceneLoadError like every other fault here.
  std::error_code ec;
  const auto stamp = fs::last_write_time(file, ec);
  if (ec) throw SceneLoadError(folders_.shown(file) + ": cannot read the file (" + ec.message() + ")");
  auto it = cache_.find(key);
  if (it != cache_.end() && it->second->stamp == stamp) return *it->second;
  if (!folders_.holds(file))
    throw SceneLoadError(folders_.shown(file) + ": is a link that leads outside " +
                         folders_.shownFolder(file));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneLoadError(folders_.shown(file) + ": cannot open the file");
  std::stringstream text;
  text << in.rdbuf();
  auto p = std::make_shared<Parsed>();
  // The stamp was taken before the text was read: a write that comes in between gives the file a
  // newer time, and the next call reads it again.
  p->stamp = stamp;
  try {
    p->doc = parseJsonText(text.str());
  } catch (const JsonTextError& e) {
    throw SceneLoadError(folders_.shown(file) + ": " + e.what());
  }
  // Stored only after the parse succeeded, so a file with broken JSON is read anew at the next
  // call and never leaves an empty document behind.
  cache_[key] = p;
  return *p;
}

// --- building --------------------------------------------------------------------------

struct Content::Builder {
  Content& content;
  std::string file;
  int depth = 0;  // templates nested around this file
  // The file's top-level objects by name, where lookup starts. Filled after each one is built, so
  // it is complete only when resolve runs.
  std::vector<std::pair<std::string, SceneObject*>> tops;
  // A reference waiting for resolve, since it may name an object that comes later in the file. It
  // points into the parsed document and at a component the object holds, so both must live until
  // then.
  struct PendingRef {
    Component* component;
    const FieldInfo* field;
    const json* value;
    std::string objectPath;
  };
  std::vector<PendingRef> refs;
  struct Made {
    Component* component;
    const ComponentRegistry::Type* type;
    std::string objectPath;
  };
  std::vector<Made> made;  // components whose type checks its values

  // Builds messages such as "FILE: object 'Bike/Wheel', field 'layer': no layer named ...",
  // leaving the field out when it is empty. Being noreturn, it can end a function that has to
  // return a value, as in color.
  [[noreturn]] void fail(const std::string& objectPath, std::string_view field,
                         const std::string& what) const {
    std::string msg = file + ": object '" + objectPath + "'";
    if (!field.empty()) msg += ", field '" + std::string(field) + "'";
    throw SceneLoadError(msg + ": " + what);
  }

  // True only for exactly n numbers, so callers can index the elements and convert them without
  // further tests.
  static bool isNumberArray(const json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (const auto& e : v)
      if (!e.is_number()) return false;
    return true;
  }

  // A number that a float holds: 1e39 would turn into infinity.
  float toFloat(const json& v, const std::string& path, std::string_view field) const {
    // Needs a number: on any other JSON type get throws the library's own error, which names
    // neither file nor object. Callers test the type first.
    const double d = v.get<double>();
    // Written as a negated test so that a value that is not a number is refused too.
    if (!(std::abs(d) <= std::numeric_limits<float>::max()))
      fail(path, field, "the number " + v.dump() + " is out of range");
    return static_cast<float>(d);
  }

  // A whole number that an int holds: 2^40 + 1 must not become 1.
  int toInt(const json& v, const std::string& path, std::string_view field,
            std::string_view expected = "expected a whole number") const {
    // Goes by how the number is written: 3 is whole, 3.0 is a floating-point number and is
    // refused.
    if (!v.is_number_integer()) fail(path, field, std::string(expected));
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // The parser keeps non-negative numbers as unsigned, and those are compared unsigned: read as
    // a signed number, 18446744073709551615 would turn into -1 and pass.
    const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                             : v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
    if (!fits)
      fail(path, field,
           "the whole number " + v.dump() + " is out of range (" + std::to_string(lo) + ".." +
               std::to_string(hi) + ")");
    return static_cast<int>(v.get<std::int64_t>());
  }

  Vec3 vec3(const json& v, const std::string& path, std::string_view field) const {
    if (!isNumberArray(v, 3)) fail(path, field, "expected [x, y, z]");
    return {toFloat(v[0], path, field), toFloat(v[1], path, field), toFloat(v[2], path, field)};
  }

  // Reads text or a list. "#ff8000" gives 1, 128 / 255 = 0.502, 0 and alpha 1, while the numbers
  // of a list are taken as they stand, neither divided by 255 nor held to 0..1.
  Color color(const json& v, const std::string& path, std::string_view field) const {
    if (v.is_string()) {
      const std::string s = v.get<std::string>();
      if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
          s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        // The digits were checked above, so stoi has two hex digits to read at each offset and
        // cannot throw.
        auto byte = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
      }
      fail(path, field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    auto at = [&](std::size_t i) { return toFloat(v[i], path, field); };
    if (isNumberArray(v, 3)) return {at(0), at(1), at(2), 1.0f};
    if (isNumberArray(v, 4)) return {at(0), at(1), at(2), at(3)};
    fail(path, field, "expected a colour [r, g, b] or [r, g, b, a] or \"#rrggbb\"");
  }

  // Checks that the template file exists, so a wrong name fails the load instead of a later
  // instantiate. The file is not parsed here, so a component inside a template may name that same
  // template.
  std::string templateName(const json& v, const std::string& path, std::string_view field) const {
    if (!v.is_string()) fail(path, field, "expected a template name");
    const std::string name = v.get<std::string>();
    if (!content.hasTemplate(name)) fail(path, field, "no template named '" + name + "'");
    return name;
  }

  // Returns the path as the file wrote it, relative to content/; the full path found on disk
  // serves only for the check.
  std::string assetPath(const json& v, const std::string& path, std::string_view field) const {
    if (!v.is_string()) fail(path, field, "expected a path under content/");
    const std::string& rel = v.get_ref<const std::string&>();
    if (const std::string& why = content.assetFault(rel); !why.empty()) fail(path, field, why);
    return rel;
  }

  // Writes one JSON value into the component's member. The casts rely on f.kind telling the
  // member's true type, so a new kind needs a case here with the matching cast. Object, component
  // and binding fields are only checked for shape and put in refs; resolve fills them.
  void assign(Component& c, const FieldInfo& f, const json& v, const std::string& path) {
    void* at = f.address(c);
    const std::string_view name = f.name;
    // Shared by the list kinds, which empty the member first: a list in the file replaces the
    // component's default list and does not add to it.
    auto list = [&](auto&& one) {
      if (!v.is_array()) fail(path, name, "expected a list");
      for (const auto& e : v) one(e);
    };
    switch (f.kind) {
      case FieldKind::Int:
        *static_cast<int*>(at) = toInt(v, path, name);
        break;
      case FieldKind::Float:
        // Tested here and not in toFloat, so that the message can say what was expected.
        if (!v.is_number()) fail(path, name, "expected a number");
        *static_cast<float*>(at) = toFloat(v, path, name);
        break;
      case FieldKind::Double:
        if (!v.is_number()) fail(path, name, "expected a number");
        *static_cast<double*>(at) = v.get<double>();
        break;
      case FieldKind::Bool:
        if (!v.is_boolean()) fail(path, name, "expected true or false");
        *static_cast<bool*>(at) = v.get<bool>();
        break;
      case FieldKind::String:
        if (!v.is_string()) fail(path, name, "expected a string");
        *static_cast<std::string*>(at) = v.get<std::string>();
        break;
      case FieldKind::Vec2:
        if (!isNumberArray(v, 2)) fail(path, name, "expected [x, y]");
        *static_cast<Vec2*>(at) = {toFloat(v[0], path, name), toFloat(v[1], path, name)};
        break;
      case FieldKind::Vec3:
        *static_cast<Vec3*>(at) = vec3(v, path, name);
        break;
      case FieldKind::Vec4:
        if (!isNumberArray(v, 4)) fail(path, name, "expected [x, y, z, w]");
        *static_cast<Vec4*>(at) = {toFloat(v[0], path, name), toFloat(v[1], path, name),
                                   toFloat(v[2], path, name), toFloat(v[3], path, name)};
        break;
      case FieldKind::Color:
        *static_cast<Color*>(at) = color(v, path, name);
        break;
      // Written as three Euler angles, held as a quaternion.
      case FieldKind::Rotation:
        *static_cast<Quat*>(at) = quatFromEuler(vec3(v, path, name));
        break;
      case FieldKind::IntList: {
        auto& out = *static_cast<std::vector<int>*>(at);
        out.clear();
        list([&](const json& e) { out.push_back(toInt(e, path, name, "expected a list of whole numbers")); });
        break;
      }
      case FieldKind::FloatList: {
        auto& out = *static_cast<std::vector<float>*>(at);
        out.clear();
        list([&](const json& e) {
          if (!e.is_number()) fail(path, name, "expected a list of numbers");
          out.push_back(toFloat(e, path, name));
        });
        break;
      }
      case FieldKind::StringList: {
        auto& out = *static_cast<std::vector<std::string>*>(at);
        out.clear();
        list([&](const json& e) {
          if (!e.is_string()) fail(path, name, "expected a list of strings");
          out.push_back(e.get<std::string>());
        });
        break;
      }
      case FieldKind::Vec3List: {
        auto& out = *static_cast<std::vector<Vec3>*>(at);
        out.clear();
        list([&](const json& e) { out.push_back(vec3(e, path, name)); });
        break;
      }
      case FieldKind::ColorList: {
        auto& out = *static_cast<std::vector<Color>*>(at);
        out.clear();
        list([&](const json& e) { out.push_back(color(e, path, name)); });
        break;
      }
      // Null is allowed for a template or an asset and empties it, overriding a default the
      // component set for itself.
      case FieldKind::Template:
        static_cast<TemplateRef*>(at)->name = v.is_null() ? std::string{} : templateName(v, path, name);
        break;
      case FieldKind::TemplateList: {
        auto& out = *static_cast<std::vector<TemplateRef>*>(at);
        out.clear();
        list([&](const json& e) { out.push_back({templateName(e, path, name)}); });
        break;
      }
      case FieldKind::Asset:
        static_cast<AssetPath*>(at)->path = v.is_null() ? std::string{} : assetPath(v, path, name);
        break;
      case FieldKind::AssetList: {
        auto& out = *static_cast<std::vector<AssetPath>*>(at);
        out.clear();
        list([&](const json& e) { out.push_back({assetPath(e, path, name)}); });
        break;
      }
      // Null passes and leaves the binding without calls. What the objects hold is checked in
      // bindingCall, once their targets can be looked up.
      case FieldKind::Binding:
        if (!v.is_null() && !v.is_object() && !v.is_array())
          fail(path, name, "expected a binding {\"object\", \"type\", \"handler\"} or a list of them");
        refs.push_back({&c, &f, &v, path});
        break;
      case FieldKind::ObjectRef:
      case FieldKind::ObjectRefList:
      case FieldKind::ComponentRef:
      case FieldKind::ComponentRefList:
        // The list kinds must be given as a list, empty if need be; only the single kinds may be
        // null. The elements are checked in resolve.
        if (f.kind == FieldKind::ObjectRefList || f.kind == FieldKind::ComponentRefList) {
          if (!v.is_array()) fail(path, name, "expected a list of object paths");
        } else if (!v.is_null() && !v.is_string()) {
          fail(path, name, "expected an object path");
        }
        refs.push_back({&c, &f, &v, path});
        break;
    }
  }

  // Finds an object by its path in this file: for "Bike/Wheel/Hub" the top-level object "Bike" is
  // asked for its child "Wheel/Hub". When top-level names repeat, a bare name gives the first of
  // them, while a longer path tries each in turn until one has the child. Null when nothing
  // matches.
  SceneObject* lookup(const std::string& refPath) const {
    const auto slash = refPath.find('/');
    const std::string top = refPath.substr(0, slash);
    for (const auto& [name, object] : tops) {
      if (name != top) continue;
      if (slash == std::string::npos) return object;
      if (auto h = object->findChild(std::string_view(refPath).substr(slash + 1))) return h.get();
    }
    return nullptr;
  }

  // One bound call: { "object": PATH, "type": TYPE, "handler": NAME }.
  HandlerBinding::Call bindingCall(const PendingRef& r, const json& e) const {
    const std::string_view field = r.field->name;
    if (!e.is_object()) fail(r.objectPath, field, "expected a binding {\"object\", \"type\", \"handler\"}");
    // An unknown key is an error, so that a misspelt one is reported and not passed over.
    for (const auto& [key, _] : e.items())
      if (key != "object" && key != "type" && key != "handler")
        fail(r.objectPath, field, "unknown binding key '" + key + "'");
    for (const char* key : {"object", "type", "handler"})
      if (!e.contains(key) || !e[key].is_string())
        fail(r.objectPath, field, std::string("a binding needs a string \"") + key + "\"");
    const std::string objectPath = e["object"].get<std::string>();
    const std::string typeName = e["type"].get<std::string>();
    const std::string handlerName = e["handler"].get<std::string>();
    SceneObject* target = lookup(objectPath);
    if (!target) fail(r.objectPath, field, "no object at path '" + objectPath + "' in this file");
    const ComponentRegistry::Type* type = content.registry_.find(typeName);
    if (!type) fail(r.objectPath, field, "unknown component type '" + typeName + "'");
    std::shared_ptr<Component> component;
    // The first component under exactly this type name is taken; component fields go by f.accepts
    // instead.
    for (const auto& c : target->components())
      if (c->typeName() == typeName) {
        component = c;
        break;
      }
    if (!component) fail(r.objectPath, field, "object '" + target->path() + "' has no " + typeName);
    // Looked up while loading, so a wrong handler name stops the load and not the moment the call
    // is made.
    const HandlerInfo* handler = type->handler(handlerName);
    if (!handler) fail(r.objectPath, field, typeName + " has no handler '" + handlerName + "'");
    return {Handle<Component>(component), typeName, handlerName, handler->run};
  }

  // Fills every field set aside by assign. It must run after all top-level objects are in tops, or
  // a reference to a later object would be reported as missing.
  void resolve() {
    for (const auto& r : refs) {
      if (r.field->kind == FieldKind::Binding) {
        auto& out = *static_cast<HandlerBinding*>(r.field->address(*r.component));
        out.calls.clear();
        if (r.value->is_object()) out.calls.push_back(bindingCall(r, *r.value));
        if (r.value->is_array())
          for (const auto& e : *r.value) out.calls.push_back(bindingCall(r, e));
        continue;
      }
      const FieldInfo& f = *r.field;
      void* at = f.address(*r.component);
      // Null gives no object, which the cases below treat each in their own way. The string test
      // is needed for list elements, as assign checked only that the list is one.
      auto one = [&](const json& e) -> SceneObject* {
        if (e.is_null()) return nullptr;
        if (!e.is_string()) fail(r.objectPath, f.name, "expected an object path");
        SceneObject* target = lookup(e.get<std::string>());
        if (!target)
          fail(r.objectPath, f.name, "no object at path '" + e.get<std::string>() + "' in this file");
        return target;
      };
      // The first component on the object that the field accepts; an object without one is a
      // fault, not an empty reference.
      auto component = [&](SceneObject& target) -> std::shared_ptr<Component> {
        for (const auto& c : target.components())
          if (f.accepts(c)) return c;
        fail(r.objectPath, f.name, "object '" + target.path() + "' has no " + std::string(f.targetType));
      };
      switch (f.kind) {
        case FieldKind::ObjectRef: {
          SceneObject* t = one(*r.value);
          *static_cast<Handle<SceneObject>*>(at) = t ? t->handle() : Handle<SceneObject>{};
          break;
        }
        case FieldKind::ObjectRefList: {
          auto& out = *static_cast<std::vector<Handle<SceneObject>>*>(at);
          out.clear();
          for (const auto& e : *r.value) {
            SceneObject* t = one(e);
            // A null entry stays as an empty handle, so the other entries keep their positions in
            // the list.
            out.push_back(t ? t->handle() : Handle<SceneObject>{});
          }
          break;
        }
        // A null leaves the field as the component was made, since nothing is stored.
        case FieldKind::ComponentRef:
          if (SceneObject* t = one(*r.value)) f.store(at, component(*t));
          break;
        // Null entries are skipped, so unlike object lists the entries after one have no place
        // held for it.
        case FieldKind::ComponentRefList:
          for (const auto& e : *r.value)
            if (SceneObject* t = one(e)) f.store(at, component(*t));
          break;
        default:
          break;
      }
    }
  }

  // Value checks of the components this file made, once every reference is resolved.
  void validate() const {
    // fill lists a component here only when its type has a validate function, so the call never
    // meets an empty one.
    for (const auto& m : made)
      if (auto fault = m.type->validate(*m.component))
        fail(m.objectPath, m.type->name + "." + fault->field, fault->message);
  }

  // Position (metres) and rotation (degrees) within ±kMaxCoordinate; scale above 0 and
  // at most kMaxCoordinate.
  Vec3 poseVec3(const json& j, const std::string& path, const char* field, bool positive) const {
    const Vec3 v = vec3(j[field], path, field);
    for (int i = 0; i < 3; ++i) {
      // Tested as a float: a scale of 1e-50 has become 0 by now and is refused, and the message
      // shows the number as it was written.
      if (positive && !(v[i] > 0)) fail(path, field, "a scale must be above 0, not " + j[field][i].dump());
      if (!(std::abs(v[i]) <= kMaxCoordinate))
        fail(path, field, j[field][i].dump() + " lies beyond the bound of 1000000");
    }
    return v;
  }

  // Keys that are absent leave the transform alone. A template instance thus keeps the template's
  // own pose except where it gives its own, which replaces the template's value and is not added
  // to it.
  void applyPose(SceneObject& o, const json& j, const std::string& path) {
    if (j.contains("position")) o.transform().setLocalPosition(poseVec3(j, path, "position", false));
    if (j.contains("rotation")) o.transform().setLocalEulerAngles(poseVec3(j, path, "rotation", false));
    if (j.contains("scale")) o.transform().setLocalScale(poseVec3(j, path, "scale", true));
  }

  // Tag, layer and pose, used both for plain objects and for template instances, where it runs on
  // an object the template has already filled.
  void applyHeader(SceneObject& o, const json& j, const std::string& path) {
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) fail(path, "tag", "expected a string");
      o.setTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
      const json& l = j["layer"];
      if (l.is_string()) {
        auto index = content.engine_.layers().indexOf(l.get<std::string>());
        if (!index)
          fail(path, "layer", "no layer named '" + l.get<std::string>() + "' in content/layers.json");
        o.setLayer(*index);
      } else if (l.is_number_unsigned() && l.get<std::uint64_t>() < LayerTable::kCount) {
        o.setLayer(static_cast<int>(l.get<std::uint64_t>()));
      } else {
        fail(path, "layer", "expected a layer name or an index 0..31");
      }
    }
    applyPose(o, j, path);
  }

  // Builds one object (and its children); returns it. `parentPath` names the parent in
  // this file, for messages; `level` counts the object's ancestors in the world.
  SceneObject* build(const json& j, SceneObject* parent, const std::string& parentPath, int level) {
    if (!j.is_object()) fail(parentPath.empty() ? "(top)" : parentPath, "", "expected an object");
    static const char* kKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                  "rotation", "scale", "components", "children", "template"};
    // A missing name is not a fault yet: a template instance may go without one and keep the name
    // its template gave it. Plain objects are stopped further down.
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (const auto& [key, _] : j.items()) {
      bool known = false;
      // Compared with the whole list so that a misspelt key, such as "postion", is reported
      // instead of leaving the object silently at its default.
      for (const char* k : kKeys) known = known || key == k;
      if (!known) fail(path, key, "unknown key");
    }
    if (j.contains("active") && !j["active"].is_boolean()) fail(path, "active", "expected true or false");
    const bool active = j.value("active", true);

    if (j.contains("template")) {
      if (j.contains("components") || j.contains("children"))
        fail(path, "template", "a template instance takes no components or children of its own");
      const std::string tname = templateName(j["template"], path, "template");
      if (depth >= kMaxTemplateDepth)
        fail(path, "template", "templates nest too deep (does one include itself?)");
      // The template comes back complete, with its references resolved and its values checked by
      // its own Builder. The name and header are set afterwards, so the instance's values win, and
      // the template's inner paths were still looked up under the name in its own file.
      SceneObject* o = content.buildTemplate(tname, parent, depth + 1, level);
      // The object already stands in the engine, so a fault in the header has to take it out again
      // before the error goes on.
      try {
        if (!name.empty()) o->setName(name);
        applyHeader(*o, j, path);
      } catch (...) {
        content.engine_.discardNow(*o);
        throw;
      }
      // Only false has an effect: "active": true does not switch on an object that its template
      // made inactive.
      if (!active) o->setActive(false);
      return o;
    }

    if (name.empty()) fail(path.empty() ? "(unnamed)" : path, "name", "every object needs a name");
    Handle<SceneObject> h = content.engine_.createObject(name, parent);
    SceneObject& o = *h;
    if (!active) o.setActive(false);  // before components, so inactive objects wait to be created
    try {
      // Children attach themselves to this object while it is filled, so on a fault discarding it
      // covers those already built. Each level of nesting does the same for its own object as the
      // error passes.
      fill(o, j, path, level);
    } catch (...) {
      content.engine_.discardNow(o);
      throw;
    }
    return &o;
  }

  // The header comes first, so tag, layer and pose are in place when components are attached; the
  // children come last, when their parent is complete.
  void fill(SceneObject& o, const json& j, const std::string& path, int level) {
    applyHeader(o, j, path);
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) fail(path, "components", "expected a list");
      for (const auto& cj : list) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          fail(path, "components", "each component needs a \"type\"");
        const std::string type = cj["type"].get<std::string>();
        const ComponentRegistry::Type* t = content.registry_.find(type);
        if (!t) fail(path, "type", "unknown component type '" + type + "'");
        std::shared_ptr<Component> c = t->make();
        // Values go in before the component is attached, so the object never receives one that is
        // half filled or has the wrong enabled state.
        for (const auto& [key, value] : cj.items()) {
          if (key == "type") continue;
          if (key == "enabled") {
            if (!value.is_boolean()) fail(path, type + ".enabled", "expected true or false");
            c->setEnabledBeforeAttach(value.get<bool>());
            continue;
          }
          const FieldInfo* f = t->field(key);
          if (!f) fail(path, type + "." + key, "unknown field of " + type);
          assign(*c, *f, value, path);
        }
        o.attach(c, t->name);
        // Kept as a bare pointer: the object holds the component from here until validate has run.
        if (t->validate) made.push_back({c.get(), t, path});
      }
    }
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) fail(path, "children", "expected a list");
      // Levels count from 0, so an object at level 63 is the 64th and may have no children; an
      // empty list passes at any level.
      if (!list.empty() && level + 1 >= kMaxObjectDepth)
        fail(path, "children", "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      for (const auto& cj : list) build(cj, &o, path, level + 1);
    }
  }
};

// Builds the one object of a template file under parent. Paths in the file reach only that object
// and what lies below it, since the Builder starts with no other top-level objects. The level is
// handed on, so the nesting limit counts through templates.
SceneObject* Content::buildTemplate(std::string_view name, SceneObject* parent, int depth, int level) {
  const fs::path file = templatePath(name);
  const Parsed& p = parsed(file);
  Builder b{*this, folders_.shown(file), depth, {}, {}, {}};
  if (!p.doc.is_object() || !p.doc.contains("object"))
    b.fail("(top)", "object", "a template file holds one \"object\"");
  const json& root = p.doc["object"];
  SceneObject* o = b.build(root, parent, "", level);
  // build cleans up after its own faults; this covers the steps after it, when the object is whole
  // but its references or values turn out wrong.
  try {
    b.tops.emplace_back(root.value("name", std::string{}), o);
    b.resolve();
    b.validate();
  } catch (...) {
    engine_.discardNow(*o);
    throw;
  }
  return o;
}

// Builds all objects of a scene or none: on a fault those already made are discarded and the error
// goes on to the caller.
std::vector<Handle<SceneObject>> Content::buildScene(std::string_view name) {
  if (!plainName(name)) throw SceneLoadError("'" + std::string(name) + "' is not a scene name");
  const fs::path file = scenePath(name);
  if (!fs::is_regular_file(file)) throw SceneLoadError(folders_.shown(file) + ": no such scene file");
  const Parsed& p = parsed(file);
  // Both guards stand outside the try block, so the discarding in the catch happens while the load
  // and the batch are still open.
  const LoadPass pass(*this);
  Engine::CreationBatch batch(engine_);
  Builder b{*this, folders_.shown(file), 0, {}, {}, {}};
  std::vector<Handle<SceneObject>> made;
  try {
    if (!p.doc.is_object() || !p.doc.contains("objects") || !p.doc["objects"].is_array())
      b.fail("(top)", "objects", "a scene file holds a list \"objects\"");
    for (const auto& j : p.doc["objects"]) {
      SceneObject* o = b.build(j, nullptr, "", 0);
      // An object joins the list only once build has returned; one that fails halfway was
      // discarded by build itself. Handles are kept so that one already gone can be told apart
      // when discarding.
      made.push_back(o->handle());
      // The object's own name and not the one in the JSON: a template instance without a name is
      // found under the name from its template.
      b.tops.emplace_back(o->name(), o);
    }
    b.resolve();
    b.validate();
  } catch (...) {
    for (auto& h : made)
      if (!h.empty()) engine_.discardNow(*h);
    throw;
  }
  return made;
}

// Builds a single template while the program runs, under parent or at the top when parent is null.
Handle<SceneObject> Content::instantiate(std::string_view templateName, SceneObject* parent,
                                         std::optional<std::string> name) {
  if (!hasTemplate(templateName))
    throw SceneLoadError("no template named '" + std::string(templateName) + "' (content/templates/" +
                         std::string(templateName) + ".json)");
  Handle<SceneObject> made;
  {
    const LoadPass pass(*this);
    Engine::CreationBatch batch(engine_);
    // Counts the objects above the new one, so the nesting limit holds for the whole hierarchy:
    // under a parent that itself has two ancestors the template starts at level 3.
    int level = 0;
    for (const SceneObject* p = parent; p; p = p->parent()) ++level;
    SceneObject* o = buildTemplate(templateName, parent, 0, level);
    // Without a name given, the object is called after the template file, whatever name the file
    // holds. The references inside are resolved by now, so the new name does not disturb them.
    o->setName(name ? *name : std::string(templateName));
    made = o->handle();
  }
  return made;
}

// Names the engine's layers from layers.json; without that file the table stays as it is. It has
// to run before scenes that give layers by name, since applyHeader looks those names up in this
// table.
void Content::loadLayers() {
  const fs::path file = root() / "layers.json";
  if (!fs::is_regular_file(file)) return;
  const Parsed& p = parsed(file);
  const std::string shown = folders_.shown(file);
  if (!p.doc.is_object() || !p.doc.contains("layers") || !p.doc["layers"].is_object())
    throw SceneLoadError(shown + ": expected { \"layers\": { \"index\": \"name\" } }");
  for (const auto& [key, value] : p.doc["layers"].items()) {
    // stoi throws on a key that is no number or is too large; the index then stays at -1 and the
    // range test below reports the key.
    int index = -1;
    try {
      index = std::stoi(key);
    } catch (...) {
    }
    if (index < 0 || index >= LayerTable::kCount || !value.is_string())
      throw SceneLoadError(shown + ": layer '" + key + "' needs an index 0..31 and a name");
    engine_.layers().setName(index, value.get<std::string>());
  }
}

}  // namespace stuntline
