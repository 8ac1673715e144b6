// Turns what tinygltf parsed into a Model, checking every index and byte range on the way,
// since tinygltf leaves most of them to its caller.
#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <sstream>

#include "core/StreamBytes.hpp"
#include "platform/render/Model.hpp"

namespace stuntline {

namespace fs = std::filesystem;
namespace tg = tinygltf;

// The scan runs in file order, so where several nodes share a name the lowest index wins. It
// compares every name in turn, which costs one pass over the nodes per call.
int Model::findNode(std::string_view name) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Far beyond any model the game draws; keeps a damaged count from asking for gigabytes.
constexpr std::size_t kMaxElements = 1u << 24;
// Roots count as depth 0, so a chain of 49 nodes passes and one of 50 is refused by readNodes.
constexpr int kMaxNodeDepth = 48;
// At this limit on both sides an RGBA image takes 8192 * 8192 * 4 bytes, which is 256 MiB.
constexpr int kMaxImageSide = 8192;

// What the file-system callbacks may read: files inside the content folders only.
struct FileAccess {
  // Borrowed from loadModel's caller, never owned here; it has to outlive the parse, since the
  // callbacks read it through their `user` pointer.
  const ContentFolders* folders;
  // Each refusal overwrites the one before, and a later success does not clear it. loadModel
  // prefers this text to tinygltf's own, and Converter adds it when an image arrives without
  // bytes.
  std::string refused;  // why the last file the model names could not be had, for the message
};

// Answers tinygltf's question whether a file is there, and notes in `refused` why not.
// readWholeFile asks it again before opening, so the folder rule lives in this one place.
bool fileExists(const std::string& name, void* user) {
  auto& access = *static_cast<FileAccess*>(user);
  // Folding "." and ".." first means the folder check and the messages see the path that would
  // really be opened: "/c/models/../x.png" becomes "/c/x.png".
  const fs::path file = fs::path(name).lexically_normal();
  // tinygltf looks beside the model (an absolute folder here) and then in the working
  // folder; only the first counts.
  if (file.is_relative()) return false;
  // The folder test comes before the test on disk, so a path outside the folders is refused with
  // the same words whether or not a file exists there.
  if (!access.folders->holds(file)) {
    access.refused = "names " + file.string() + ", which lies outside the content folders";
    return false;
  }
  // With an error code the test returns false on a file-system error instead of throwing through
  // tinygltf.
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    access.refused = "names " + access.folders->shown(file) + ", which is missing";
    return false;
  }
  return true;
}

// Paths pass through unchanged: no home directory or environment variable is expanded, so the name
// checked in fileExists is the name the file gave.
std::string expandPath(const std::string& file, void*) { return file; }

// The existence and folder check is repeated here rather than left to an earlier call, so a read
// obeys it in whatever order tinygltf uses its callbacks. Errors are appended to `err`, which may
// be null.
bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
  if (!fileExists(file, user)) {
    if (err) *err += "cannot read " + file + "\n";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (err) *err += "cannot open " + file + "\n";
    return false;
  }
  readRest(in, *out);
  return true;
}

bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are read, never written\n";
  return false;
}

// Images are decoded after the buffers are checked: here the encoded bytes of an image
// from a URI are kept as they are; an image in a buffer view is read later from its view.
bool keepImageBytes(tg::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
  // An image that ends up with no bytes is not an error yet: true is returned, the parse goes on,
  // and readImages reports it with the image's name and the reason kept in FileAccess.
  if (image->bufferView < 0 && bytes && size > 0) image->image.assign(bytes, bytes + size);
  image->as_is = true;
  return true;
}

// tinygltf's messages end lines with '\n' and sometimes repeat; one line reads better.
std::string oneLine(std::string s) {
  // Line ends become spaces and the trailing ones are dropped, so "a\nb\n" gives "a b" and a text
  // of nothing but line ends gives an empty string, which loadModel replaces with its own words.
  std::replace(s.begin(), s.end(), '\n', ' ');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Builds one Model from one parsed file. It keeps a reference to the tinygltf model, whose buffers
// the Elements point into, so that model must outlive it. The per-mesh joint counts pile up in
// members, so run() is meant for a single call on each Converter.
class Converter {
 public:
  // `refused`: why the file system refused a file the model names, if it did.
  Converter(const tg::Model& m, std::string file, std::string refused)
      : m_(m), file_(std::move(file)), refused_(std::move(refused)) {}

  // The order of the steps matters. Materials look up images already read, and image names are
  // built from `out.file`, so that is set first. Skins check their joints against the nodes, and
  // the last check needs the meshes, nodes and skins together. The first problem met throws, so no
  // half-read model is returned.
  Model run() {
    Model out;
    out.file = file_;
    for (const std::string& ext : m_.extensionsRequired)
      fail("the model requires the extension " + ext + ", which the game does not support");
    readImages(out);
    readMaterials(out);
    readMeshes(out);
    readNodes(out);
    readSkins(out);
    checkSkinnedMeshes(out);
    return out;
  }

 private:
  // Never returns, so the code after a failed check can use the index or size as valid without an
  // else branch.
  [[noreturn]] void fail(const std::string& reason) const { throw ModelError(file_, reason); }

  // Gives the words messages use for a part of the file: named("mesh", 2, "Wheel") is "mesh 2
  // ('Wheel')", and without a name just "mesh 2".
  static std::string named(const char* kind, std::size_t i, const std::string& name) {
    return std::string(kind) + " " + std::to_string(i) + (name.empty() ? "" : " ('" + name + "')");
  }

  // The bytes of buffer view `v`, checked against its buffer.
  std::pair<const unsigned char*, std::size_t> view(int v, const std::string& what) const {
    if (v < 0 || static_cast<std::size_t>(v) >= m_.bufferViews.size())
      fail(what + " names buffer view " + std::to_string(v) + ", but the file has " +
           std::to_string(m_.bufferViews.size()));
    const tg::BufferView& bv = m_.bufferViews[static_cast<std::size_t>(v)];
    if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= m_.buffers.size())
      fail("buffer view " + std::to_string(v) + " names buffer " + std::to_string(bv.buffer) +
           ", but the file has " + std::to_string(m_.buffers.size()));
    const auto& data = m_.buffers[static_cast<std::size_t>(bv.buffer)].data;
    // The offset is tested first so that the subtraction cannot wrap, and the two are not added,
    // since that sum could. With 100 bytes of data, offset 90 and length 20, the test is 20 > 10
    // and the view is refused.
    if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
      fail("buffer view " + std::to_string(v) + " reaches byte " +
           std::to_string(bv.byteOffset + bv.byteLength) + " of buffer " + std::to_string(bv.buffer) +
           ", which holds " + std::to_string(data.size()));
    return {data.data() + bv.byteOffset, bv.byteLength};
  }

  // Describes where an accessor's numbers lie without copying them: element i starts at base + i *
  // stride. It is only valid while the parsed model's buffers live, and accessor() has checked the
  // last element's end before handing it out.
  struct Element {
    const unsigned char* base = nullptr;  // null: an accessor without a view reads zeros
    std::size_t count = 0, stride = 0;
    int componentType = 0, components = 0;
    bool normalized = false;
  };

  // Bytes per component; 0 for a type not listed. accessor() refuses types its caller did not name
  // before it asks for a size.
  static std::size_t componentSize(int type) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_BYTE:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
      case TINYGLTF_COMPONENT_TYPE_SHORT:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
      default:
        return 0;
    }
  }

  // Accessor `a`, which must hold `components` numbers per element of one of `types`.
  Element accessor(int a, int components, std::initializer_list<int> types, const std::string& what) const {
    if (a < 0 || static_cast<std::size_t>(a) >= m_.accessors.size())
      fail(what + " names accessor " + std::to_string(a) + ", but the file has " +
           std::to_string(m_.accessors.size()));
    const tg::Accessor& acc = m_.accessors[static_cast<std::size_t>(a)];
    const std::string self = "accessor " + std::to_string(a) + " (" + what + ")";
    if (acc.sparse.isSparse) fail(self + " is sparse, which the game does not support");
    if (tg::GetNumComponentsInType(static_cast<std::uint32_t>(acc.type)) != components)
      fail(self + " holds " +
           std::to_string(tg::GetNumComponentsInType(static_cast<std::uint32_t>(acc.type))) +
           " numbers per element, not " + std::to_string(components));
    if (std::find(types.begin(), types.end(), acc.componentType) == types.end())
      fail(self + " has component type " + std::to_string(acc.componentType) + ", which does not fit it");
    // An empty accessor is refused here, which is what lets the end be worked out below from count
    // - 1 without wrapping.
    if (acc.count == 0 || acc.count > kMaxElements)
      fail(self + " has " + std::to_string(acc.count) + " elements");
    Element e;
    e.count = acc.count;
    e.componentType = acc.componentType;
    e.components = components;
    e.normalized = acc.normalized;
    const std::size_t size = componentSize(acc.componentType) * static_cast<std::size_t>(components);
    // An accessor without a view leaves base null and stride 0; each reader tests base before it
    // computes an address, and yields zeros.
    if (acc.bufferView < 0) return e;
    const auto [bytes, length] = view(acc.bufferView, self);
    const std::size_t declared = m_.bufferViews[static_cast<std::size_t>(acc.bufferView)].byteStride;
    // A declared stride of 0 means the elements are packed, so the stride is the element's own
    // size: 12 bytes for three floats.
    e.stride = declared ? declared : size;
    if (e.stride < size)
      fail(self + " has elements of " + std::to_string(size) + " bytes in a stride of " +
           std::to_string(e.stride));
    // The last element needs only its own size, not a full stride. Three positions of 12 bytes
    // interleaved at stride 32 end at 32 * 2 + 12 = 76, so a view that stops there is still
    // accepted.
    const std::size_t end = acc.byteOffset + e.stride * (e.count - 1) + size;
    // The offset is tested by itself as well, because a huge one could make `end` wrap round to a
    // small number that passes.
    if (acc.byteOffset > length || end > length)
      fail(self + " reaches byte " + std::to_string(end) + " of buffer view " +
           std::to_string(acc.bufferView) + ", which holds " + std::to_string(length));
    e.base = bytes + acc.byteOffset;
    return e;
  }

  // Component c of element i as stored.
  static double raw(const Element& e, std::size_t i, int c) {
    if (!e.base) return 0;
    const unsigned char* p =
        e.base + i * e.stride + componentSize(e.componentType) * static_cast<std::size_t>(c);
    // The value's bytes are copied out rather than read through a cast pointer, as nothing here
    // guarantees that the data is aligned for its type. A double holds each of these types
    // exactly, 32-bit integers included.
    auto read = [p](auto v) -> double {
      std::memcpy(&v, p, sizeof v);
      return v;
    };
    switch (e.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return read(float{});
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return read(std::uint8_t{});
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return read(std::uint16_t{});
      case TINYGLTF_COMPONENT_TYPE_BYTE:
        return read(std::int8_t{});
      case TINYGLTF_COMPONENT_TYPE_SHORT:
        return read(std::int16_t{});
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return read(std::uint32_t{});
      default:
        return 0;
    }
  }
  // As a number: normalised integers scaled to [0, 1] (unsigned) or [-1, 1] (signed).
  static double number(const Element& e, std::size_t i, int c) {
    const double v = raw(e, i, c);
    if (!e.normalized) return v;
    switch (e.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return v / 255.0;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return v / 65535.0;
      case TINYGLTF_COMPONENT_TYPE_BYTE:
        // Signed types have one more negative value than positive ones: -128 / 127 is about
        // -1.008, so it is held at -1.
        return std::max(v / 127.0, -1.0);
      case TINYGLTF_COMPONENT_TYPE_SHORT:
        return std::max(v / 32767.0, -1.0);
      default:
        return v;
    }
  }
  // Reads the stored integer and ignores `normalized`, as joint numbers and indices must not be
  // scaled to fractions.
  static std::uint32_t whole(const Element& e, std::size_t i, int c) {
    return static_cast<std::uint32_t>(raw(e, i, c));
  }
  // The first N components of element i as number() reads them, taken straight from the
  // bytes for floats (which are never scaled), the common case of a model's vertices.
  template <std::size_t N>
  static std::array<double, N> numbers(const Element& e, std::size_t i) {
    std::array<double, N> out{};
    // The float path copies N floats at once, so N must equal the component count the accessor was
    // checked for; a larger N could read past the checked range.
    if (e.base && e.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
      std::array<float, N> f;
      std::memcpy(f.data(), e.base + i * e.stride, sizeof f);
      for (std::size_t c = 0; c < N; ++c) out[c] = f[c];
    } else {
      for (std::size_t c = 0; c < N; ++c) out[c] = number(e, i, static_cast<int>(c));
    }
    return out;
  }
  // Every element's whole number, read with its type known once for the list.
  static void wholes(const Element& e, std::vector<std::uint32_t>& out) {
    // `out` ends with exactly e.count entries whatever it held before. The stride is followed for
    // each element, so indices that are not packed are read correctly too.
    out.resize(e.count);
    auto read = [&](auto type) {
      for (std::size_t k = 0; k < e.count; ++k) {
        std::memcpy(&type, e.base + k * e.stride, sizeof type);
        out[k] = type;
      }
    };
    if (!e.base)
      std::fill(out.begin(), out.end(), 0u);
    else if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
      read(std::uint8_t{});
    else if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
      read(std::uint16_t{});
    else if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
      read(std::uint32_t{});
    else
      for (std::size_t k = 0; k < e.count; ++k) out[k] = whole(e, k, 0);
  }

  void readImages(Model& out) {
    // Each image is either added or stops the load, so out.images keeps the file's numbering and a
    // texture's source index can be used on it directly.
    for (std::size_t i = 0; i < m_.images.size(); ++i) {
      const tg::Image& img = m_.images[i];
      // A URI can be the whole image written out as data, so one of 80 characters or more is left
      // out of messages and the image's name is used instead.
      const std::string what = named("image", i, img.uri.size() < 80 ? img.uri : img.name);
      const unsigned char* bytes = img.image.data();
      std::size_t size = img.image.size();
      // An image in a buffer view takes its bytes from there, range-checked by view(); the others
      // use what keepImageBytes stored.
      if (img.bufferView >= 0) std::tie(bytes, size) = view(img.bufferView, what);
      if (!bytes || size == 0) fail(what + " cannot be read" + (refused_.empty() ? "" : ": " + refused_));
      if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) fail(what + " is too large");
      int w = 0, h = 0, n = 0;
      // Asking for 4 channels makes the pixels RGBA whatever the file holds; `n` only receives the
      // file's own channel count. The pointer's deleter frees the pixels also when a check below
      // throws.
      std::unique_ptr<unsigned char, void (*)(void*)> px(
          stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4), stbi_image_free);
      if (!px)
        fail(what + " is not an image the game can read (" +
             (stbi_failure_reason() ? stbi_failure_reason() : "unknown format") + ")");
      if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        fail(what + " is " + std::to_string(w) + " by " + std::to_string(h) + " pixels");
      auto p = std::make_shared<PixelImage>();
      p->width = w;
      p->height = h;
      p->rgba.assign(px.get(), px.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
      out.images.push_back(std::move(p));
    }
  }

  void readMaterials(Model& out) {
    for (std::size_t i = 0; i < m_.materials.size(); ++i) {
      const tg::Material& mat = m_.materials[i];
      ModelMaterial mm;
      mm.name = mat.name;
      const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
      // A factor that does not have four numbers leaves ModelMaterial's default colour in place.
      if (f.size() == 4)
        mm.baseColor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                        static_cast<float>(f[3])};
      const tg::TextureInfo& t = mat.pbrMetallicRoughness.baseColorTexture;
      if (t.index >= 0) {
        const std::string what = named("material", i, mat.name);
        if (static_cast<std::size_t>(t.index) >= m_.textures.size())
          fail(what + " names texture " + std::to_string(t.index) + ", but the file has " +
               std::to_string(m_.textures.size()));
        if (t.texCoord != 0)
          fail(what + " reads texture coordinates set " + std::to_string(t.texCoord) +
               "; the game supports set 0 only");
        const int source = m_.textures[static_cast<std::size_t>(t.index)].source;
        // Images are counted in `out`, not in the parsed file, which is why readImages has to come
        // first. A negative source, a texture that names no image, is refused here as well.
        if (source < 0 || static_cast<std::size_t>(source) >= out.images.size())
          fail("texture " + std::to_string(t.index) + " names image " + std::to_string(source) +
               ", but the file has " + std::to_string(out.images.size()));
        mm.texture = out.imageName(static_cast<std::size_t>(source));
      }
      out.materials.push_back(std::move(mm));
    }
  }

  void readMeshes(Model& out) {
    for (std::size_t i = 0; i < m_.meshes.size(); ++i) {
      const tg::Mesh& mesh = m_.meshes[i];
      ModelMesh mm;
      mm.name = mesh.name;
      for (std::size_t k = 0; k < mesh.primitives.size(); ++k)
        mm.primitives.push_back(readPrimitive(
            mesh.primitives[k], named("primitive", k, "") + " of " + named("mesh", i, mesh.name)));
      out.meshes.push_back(std::move(mm));
      // Pushed once per mesh, also for unskinned ones (as 0), so jointsUsed_ has the same indices
      // as the meshes. The running value is then reset, or the next mesh would inherit this one's
      // joints.
      jointsUsed_.push_back(jointsUsedNow_);
      jointsUsedNow_ = 0;
    }
  }

  // Reads one primitive in the game's axes. POSITION is read first because its count fixes the
  // number of vertices, and every other attribute and index is checked against it. The highest
  // weighted joint is noted in jointsUsedNow_ for readMeshes to collect.
  ModelPrimitive readPrimitive(const tg::Primitive& p, const std::string& what) {
    // A mode of -1 is accepted as a triangle list along with the explicit one.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
      static const std::map<int, std::string> kModes{{0, "points"},           {1, "lines"},
                                                     {2, "a line loop"},      {3, "a line strip"},
                                                     {5, "a triangle strip"}, {6, "a triangle fan"}};
      auto it = kModes.find(p.mode);
      fail(what + " draws " + (it == kModes.end() ? "in mode " + std::to_string(p.mode) : it->second) +
           "; the game draws triangle lists only");
    }
    if (!p.targets.empty()) fail(what + " has morph targets, which the game does not support");
    // Only the upper end is checked: a negative material passes through as it is, and in
    // ModelPrimitive -1 means plain white.
    if (p.material >= static_cast<int>(m_.materials.size()))
      fail(what + " names material " + std::to_string(p.material) + ", but the file has " +
           std::to_string(m_.materials.size()));
    // Returns -1 for an attribute the primitive lacks, so "absent" and a negative accessor index
    // are treated alike by the tests below.
    auto attribute = [&](const char* name) {
      auto it = p.attributes.find(name);
      return it == p.attributes.end() ? -1 : it->second;
    };
    if (attribute("POSITION") < 0) fail(what + " has no POSITION");
    auto mesh = std::make_shared<MeshData>();
    const Element pos =
        accessor(attribute("POSITION"), 3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, what + " POSITION");
    mesh->vertices.resize(pos.count);
    for (std::size_t v = 0; v < pos.count; ++v) {
      const auto p = numbers<3>(pos, v);
      mesh->vertices[v].position = {p[0], p[1], -p[2]};
    }
    auto sameCount = [&](const Element& e, const char* name) {
      if (e.count != pos.count)
        fail(what + " has " + std::to_string(e.count) + " " + name + " for " + std::to_string(pos.count) +
             " positions");
    };
    const bool hasNormals = attribute("NORMAL") >= 0;
    if (hasNormals) {
      const Element n = accessor(attribute("NORMAL"), 3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, what + " NORMAL");
      sameCount(n, "normals");
      for (std::size_t v = 0; v < n.count; ++v) {
        const auto d = numbers<3>(n, v);
        mesh->vertices[v].normal = {d[0], d[1], -d[2]};
      }
    }
    if (attribute("TEXCOORD_0") >= 0) {
      const Element t = accessor(attribute("TEXCOORD_0"), 2,
                                 {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                 what + " TEXCOORD_0");
      sameCount(t, "texture coordinates");
      for (std::size_t v = 0; v < t.count; ++v) {
        const auto uv = numbers<2>(t, v);
        // The v axis is turned over: a v of 0.25 from the image's top becomes 0.75 from its
        // bottom.
        mesh->vertices[v].uv = {uv[0], 1 - uv[1]};
      }
    }

    if (p.indices >= 0) {
      const Element ix =
          accessor(p.indices, 1,
                   {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                   what + " indices");
      wholes(ix, mesh->indices);
      for (std::size_t k = 0; k < ix.count; ++k) {
        // This has to come before faceNormals, which looks vertices up by these indices without
        // checking them again.
        if (mesh->indices[k] >= pos.count)
          fail(what + " index " + std::to_string(k) + " is " + std::to_string(mesh->indices[k]) +
               ", past its " + std::to_string(pos.count) + " vertices");
      }
    } else {
      // Without an index list the vertices are taken in order, three to a triangle, so 6 vertices
      // give the indices 0 to 5.
      mesh->indices.resize(pos.count);
      for (std::size_t k = 0; k < pos.count; ++k) mesh->indices[k] = static_cast<std::uint32_t>(k);
    }
    if (mesh->indices.size() % 3 != 0)
      fail(what + " has " + std::to_string(mesh->indices.size()) + " indices, not whole triangles");
    // Mirroring z turns the winding; swapping two corners turns it back.
    for (std::size_t k = 0; k + 2 < mesh->indices.size(); k += 3)
      std::swap(mesh->indices[k + 1], mesh->indices[k + 2]);
    // Done after the corners are swapped, since the cross product's direction depends on their
    // order; computed earlier, the normals would point inwards.
    if (!hasNormals) faceNormals(*mesh);

    if (attribute("JOINTS_0") >= 0 || attribute("WEIGHTS_0") >= 0) {
      if (attribute("JOINTS_0") < 0 || attribute("WEIGHTS_0") < 0)
        fail(what + " needs both JOINTS_0 and WEIGHTS_0 to be skinned");
      const Element j =
          accessor(attribute("JOINTS_0"), 4,
                   {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                   what + " JOINTS_0");
      const Element w = accessor(attribute("WEIGHTS_0"), 4,
                                 {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                 what + " WEIGHTS_0");
      sameCount(j, "joint sets");
      sameCount(w, "weight sets");
      if (w.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !w.normalized)
        fail(what + " WEIGHTS_0 holds integers that are not normalised");
      mesh->skin.resize(pos.count);
      for (std::size_t v = 0; v < pos.count; ++v) {
        VertexSkin& s = mesh->skin[v];
        float sum = 0;
        for (int c = 0; c < 4; ++c) {
          const std::uint32_t joint = whole(j, v, c);
          const float weight = static_cast<float>(number(w, v, c));
          // Written as a negated comparison so that a NaN weight is refused too.
          if (!(weight >= 0)) fail(what + " has a negative weight at vertex " + std::to_string(v));
          if (weight > 0) {
            // Only a joint with a weight above 0 is checked and counted, so unused slots may hold
            // any number. The limit of 64 also guarantees that the index fits in the 8 bits it is
            // stored in.
            if (joint >= kMaxJoints)
              fail(what + " moves vertex " + std::to_string(v) + " by joint " + std::to_string(joint) +
                   "; a skin has at most " + std::to_string(kMaxJoints) + " joints");
            jointsUsedNow_ = std::max(jointsUsedNow_, static_cast<std::size_t>(joint) + 1);
          }
          s.joints[static_cast<std::size_t>(c)] = weight > 0 ? static_cast<std::uint8_t>(joint) : 0;
          s.weights[c] = weight;
          sum += weight;
        }
        // Weights are scaled to sum to 1: 0.5 and 0.25 become about 0.667 and 0.333. With no
        // weight at all the vertex follows joint 0 in full; its joints were all set to 0 above,
        // and readSkins makes sure that a skin has at least one.
        s.weights = sum > 0 ? s.weights / sum : Vec4(1, 0, 0, 0);
      }
    }
    return {std::move(mesh), p.material};
  }

  // Normals for a mesh that has none: each vertex gets the sum of its faces' normals.
  static void faceNormals(MeshData& mesh) {
    for (auto& v : mesh.vertices) v.normal = Vec3(0);
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
      Vertex& a = mesh.vertices[mesh.indices[k]];
      Vertex& b = mesh.vertices[mesh.indices[k + 1]];
      Vertex& c = mesh.vertices[mesh.indices[k + 2]];
      // The cross product is left unnormalised: its length is twice the triangle's area, so larger
      // faces pull a shared vertex's normal harder, and a face with no area adds nothing.
      const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      a.normal += n;
      b.normal += n;
      c.normal += n;
    }
    for (auto& v : mesh.vertices) {
      const float len = glm::length(v.normal);
      // A vertex in no triangle, or one whose faces cancel out, has a sum of about zero; it gets
      // straight up instead of a division by zero.
      v.normal = len > 1e-12f ? v.normal / len : Vec3(0, 1, 0);
    }
  }

  // The mirror is its own inverse, so mirroring two matrices and multiplying them gives the same
  // as mirroring their product. That keeps node poses and inverse bind matrices consistent. A
  // translation of (1, 2, 3) becomes (1, 2, -3).
  static glm::mat4 mirrored(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1), Vec3(1, 1, -1));
    return s * m * s;
  }

  void readNodes(Model& out) {
    const std::size_t count = m_.nodes.size();
    // All nodes exist before any is filled, because a node may name a child that comes later in
    // the list and set its parent at once. The list must not grow after this, as `node` below is a
    // reference into it.
    out.nodes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const tg::Node& n = m_.nodes[i];
      ModelNode& node = out.nodes[i];
      const std::string what = named("node", i, n.name);
      node.name = n.name.empty() ? "Node " + std::to_string(i) : n.name;
      if (n.mesh >= static_cast<int>(m_.meshes.size()))
        fail(what + " names mesh " + std::to_string(n.mesh) + ", but the file has " +
             std::to_string(m_.meshes.size()));
      if (n.skin >= static_cast<int>(m_.skins.size()))
        fail(what + " names skin " + std::to_string(n.skin) + ", but the file has " +
             std::to_string(m_.skins.size()));
      node.mesh = n.mesh;
      node.skin = n.skin;
      // A full matrix takes precedence: when there is one, the separate translation, rotation and
      // scale are not looked at. It is mirrored as a whole, while the separate parts are mirrored
      // one by one.
      if (n.matrix.size() == 16) {
        glm::dmat4 dm = glm::make_mat4(n.matrix.data());
        pose(node, mirrored(glm::mat4(dm)), what);
      } else {
        if (n.translation.size() == 3)
          node.position = {n.translation[0], n.translation[1], -n.translation[2]};
        if (n.rotation.size() == 4) {
          // The file stores x, y, z, w, but this constructor takes w first. Mirroring z negates x
          // and y: a quarter turn about y, (0, 0.707, 0, 0.707), becomes w = 0.707, y = -0.707.
          const Quat q(static_cast<float>(n.rotation[3]), static_cast<float>(-n.rotation[0]),
                       static_cast<float>(-n.rotation[1]), static_cast<float>(n.rotation[2]));
          // A quaternion of length 0 has no direction to normalise; the negated comparison catches
          // NaN as well.
          if (!(glm::length(q) > 1e-6f)) fail(what + " has a rotation of length 0");
          node.rotation = glm::normalize(q);
        }
        // Scale runs along the node's own axes, so mirroring leaves it unchanged.
        if (n.scale.size() == 3) node.scale = {n.scale[0], n.scale[1], n.scale[2]};
      }
      for (int c : n.children) {
        if (c < 0 || static_cast<std::size_t>(c) >= count)
          fail(what + " names child node " + std::to_string(c) + ", but the file has " +
               std::to_string(count));
        // Allowing one parent at most is what makes the walk below simple: it reaches a node by
        // one path only, so it ends and gives each node one depth. A child listed twice, or a node
        // listed as its own child, is stopped here too.
        if (out.nodes[static_cast<std::size_t>(c)].parent >= 0 || static_cast<std::size_t>(c) == i)
          fail(named("node", static_cast<std::size_t>(c), m_.nodes[static_cast<std::size_t>(c)].name) +
               " is a child of more than one node");
        out.nodes[static_cast<std::size_t>(c)].parent = static_cast<int>(i);
        node.children.push_back(c);
      }
    }
    // Every node must hang from a root, at most kMaxNodeDepth deep: a loop reaches none.
    std::vector<int> depth(count, -1);
    std::vector<int> stack;
    // The walk starts at every parentless node, including those no scene names, so nodes outside
    // the scene are held to the same rules.
    for (std::size_t i = 0; i < count; ++i)
      if (out.nodes[i].parent < 0) {
        depth[i] = 0;
        stack.push_back(static_cast<int>(i));
      }
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      for (int c : out.nodes[static_cast<std::size_t>(at)].children) {
        depth[static_cast<std::size_t>(c)] = depth[static_cast<std::size_t>(at)] + 1;
        if (depth[static_cast<std::size_t>(c)] > kMaxNodeDepth)
          fail("nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        stack.push_back(c);
      }
    }
    // A depth still at -1 means no root leads to the node. If node 0 has child 1 and node 1 has
    // child 0, both have a parent, neither starts the walk, and node 0 is reported.
    for (std::size_t i = 0; i < count; ++i)
      if (depth[i] < 0) fail(named("node", i, m_.nodes[i].name) + " lies on a loop of nodes");

    if (!m_.scenes.empty()) {
      // When the file names no default scene its first one is used. Nodes outside the chosen scene
      // stay in the node list but are not reached from the roots.
      const int s = m_.defaultScene >= 0 ? m_.defaultScene : 0;
      if (static_cast<std::size_t>(s) >= m_.scenes.size())
        fail("the default scene is " + std::to_string(s) + ", but the file has " +
             std::to_string(m_.scenes.size()));
      for (int r : m_.scenes[static_cast<std::size_t>(s)].nodes) {
        if (r < 0 || static_cast<std::size_t>(r) >= count)
          fail("the scene names node " + std::to_string(r) + ", but the file has " + std::to_string(count));
        // A root with a parent would be reached twice, once as a root and once under that parent.
        if (out.nodes[static_cast<std::size_t>(r)].parent >= 0)
          fail("the scene names " +
               named("node", static_cast<std::size_t>(r), m_.nodes[static_cast<std::size_t>(r)].name) +
               ", which is the child of another node");
        out.roots.push_back(r);
      }
    } else {
      // A file without scenes has every parentless node as a root, in file order.
      for (std::size_t i = 0; i < count; ++i)
        if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    }
  }

  // A node given as a matrix, split into position, rotation and scale (no shear).
  void pose(ModelNode& node, const glm::mat4& m, const std::string& what) const {
    node.position = Vec3(m[3]);
    // The columns of the matrix are the node's axes, each as long as the scale along it.
    Vec3 axes[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    for (int k = 0; k < 3; ++k) {
      node.scale[k] = glm::length(axes[k]);
      // Checked before the division below; an axis of length 0 has no direction, and so no
      // rotation could be found.
      if (!(node.scale[k] > 1e-12f)) fail(what + " has a matrix that flattens it");
      axes[k] /= node.scale[k];
    }
    // A negative triple product means the matrix mirrors, which no quaternion can express, so the
    // flip moves into the x scale. For a first column of (-2, 0, 0) with plain y and z axes, the
    // length is 2 and the axis (-1, 0, 0); the flip gives a scale of -2, axis (1, 0, 0) and no
    // rotation.
    if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0) {
      node.scale.x = -node.scale.x;
      axes[0] = -axes[0];
    }
    node.rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
  }

  void readSkins(Model& out) {
    for (std::size_t i = 0; i < m_.skins.size(); ++i) {
      const tg::Skin& s = m_.skins[i];
      const std::string what = named("skin", i, s.name);
      ModelSkin skin;
      skin.name = s.name;
      // A skin needs at least one joint, because vertices without any weight are bound to joint 0.
      if (s.joints.empty()) fail(what + " has no joints");
      if (s.joints.size() > kMaxJoints)
        fail(what + " has " + std::to_string(s.joints.size()) + " joints; the game draws at most " +
             std::to_string(kMaxJoints));
      for (int j : s.joints) {
        if (j < 0 || static_cast<std::size_t>(j) >= out.nodes.size())
          fail(what + " names joint node " + std::to_string(j) + ", but the file has " +
               std::to_string(out.nodes.size()));
        skin.joints.push_back(j);
      }
      // Joints start with identity matrices, which stand when the file gives none; the list thus
      // always has one matrix per joint.
      skin.inverseBindMatrices.assign(s.joints.size(), glm::mat4(1));
      if (s.inverseBindMatrices >= 0) {
        const Element e = accessor(s.inverseBindMatrices, 16, {TINYGLTF_COMPONENT_TYPE_FLOAT},
                                   what + " inverse bind matrices");
        // More matrices than joints are accepted and the extra ones ignored; fewer are refused.
        if (e.count < s.joints.size())
          fail(what + " has " + std::to_string(e.count) + " inverse bind matrices for " +
               std::to_string(s.joints.size()) + " joints");
        for (std::size_t j = 0; j < s.joints.size(); ++j) {
          glm::mat4 m;
          // The numbers come column by column, as glm stores them: number 14 lands in m[3][2], the
          // z of the translation.
          for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = static_cast<float>(number(e, j, c));
          skin.inverseBindMatrices[j] = mirrored(m);
        }
      }
      out.skins.push_back(std::move(skin));
    }
  }

  // A skinned node's mesh may only name joints its skin has.
  void checkSkinnedMeshes(const Model& out) const {
    for (std::size_t i = 0; i < out.nodes.size(); ++i) {
      const ModelNode& n = out.nodes[i];
      // Both indices were checked against the file's counts in readNodes, and readMeshes and
      // readSkins add one entry for each, so the lookups below are in range.
      if (n.mesh < 0 || n.skin < 0) continue;
      const std::size_t used = jointsUsed_[static_cast<std::size_t>(n.mesh)];
      const std::size_t has = out.skins[static_cast<std::size_t>(n.skin)].joints.size();
      if (used > has)
        fail(named("node", i, n.name) + " draws mesh " + std::to_string(n.mesh) + " with joint " +
             std::to_string(used - 1) + ", but its skin has " + std::to_string(has) + " joints");
    }
  }

  const tg::Model& m_;
  std::string file_;
  std::string refused_;
  std::vector<std::size_t> jointsUsed_;  // per mesh: the highest joint index used, plus one
  // The running value for the mesh being read, raised by readPrimitive across all its primitives
  // and moved to jointsUsed_ by readMeshes.
  std::size_t jointsUsedNow_ = 0;
};

}  // namespace

// Reads the whole file into memory, lets tinygltf parse it through the callbacks above, and hands
// the result to Converter. Files the model names go through those callbacks; the model file itself
// is opened here, so it gets its own folder check.
Model loadModel(const fs::path& file, const ContentFolders& folders) {
  const std::string shown = folders.shown(file);
  std::error_code ec;
  // The test follows links, so a link to a real file passes here and is judged by the folder check
  // next.
  if (!fs::is_regular_file(file, ec)) throw ModelError(shown, "no such file");
  if (!folders.holds(file))
    throw ModelError(shown, "is a link that leads outside " + folders.shownFolder(file));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ModelError(shown, "cannot open the file");
  std::vector<unsigned char> bytes;
  readRest(in, bytes);
  // tinygltf takes the length as an unsigned int; a larger size would be cut short by the casts
  // below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) throw ModelError(shown, "is too large");

  // The reader's callbacks keep a pointer to this, so it has to stay alive and in place until the
  // parse is over.
  FileAccess access{&folders, {}};
  tg::TinyGLTF reader;
  reader.SetFsCallbacks({fileExists, expandPath, readWholeFile, refuseWrite, &access});
  reader.SetImageLoader(keepImageBytes, nullptr);
  tg::Model parsed;
  std::string err, warn;
  // The folder is made absolute because fileExists turns relative paths down; with a relative
  // base, every buffer and image beside the model would be reported as absent.
  const std::string base = fs::absolute(file).parent_path().string();
  // The form is decided by the file's first four bytes, not by its extension, so a binary model
  // with a .gltf name still loads.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  const bool ok =
      binary ? reader.LoadBinaryFromMemory(&parsed, &err, &warn, bytes.data(),
                                           static_cast<unsigned>(bytes.size()), base)
             : reader.LoadASCIIFromString(&parsed, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<unsigned>(bytes.size()), base);
  if (!ok) {
    // A refused file is the more useful cause, so it comes before the parser's own text; warnings
    // are used only when there is no error text.
    const std::string why = !access.refused.empty() ? access.refused : oneLine(err.empty() ? warn : err);
    throw ModelError(shown, why.empty() ? "not a glTF 2.0 file" : why);
  }
  // The refusal is handed on although the parse succeeded, since an image that could not be had
  // may only come to light when its bytes are found to be empty.
  return Converter(parsed, shown, access.refused).run();
}

}  // namespace stuntline
