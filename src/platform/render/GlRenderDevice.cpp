#include "platform/render/GlRenderDevice.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/BackgroundJob.hpp"
#include "platform/render/GlShaders.hpp"
#include "platform/render/MeshDetail.hpp"
#include "platform/render/MipLevels.hpp"
#include "platform/render/Model.hpp"
#include "platform/render/ParallelFor.hpp"
#include "platform/render/SdlWindow.hpp"
#include "platform/render/ShadowFit.hpp"
#include "platform/render/ShadowProxy.hpp"
#include "platform/render/ShadowRaster.hpp"
#include "platform/render/ShadowReach.hpp"
#include "platform/render/StaticBatch.hpp"
#include "platform/render/TextCaret.hpp"
#include "platform/render/TextPixels.hpp"

namespace stuntline {

namespace {

// --- owned OpenGL names -----------------------------------------------------------------
template <void (*Delete)(GLsizei, const GLuint*)>
struct GlName {
  // 0 means no object is owned, and the destructor then deletes nothing.
  GLuint id = 0;
  GlName() = default;
  explicit GlName(GLuint i) : id(i) {}
  // Leaves 0 in the source, so that exactly one owner deletes the object.
  GlName(GlName&& o) noexcept : id(std::exchange(o.id, 0)) {}
  // Swaps instead of deleting: when a temporary is assigned, it takes the old name and deletes it
  // at the end of the statement.
  GlName& operator=(GlName&& o) noexcept {
    std::swap(id, o.id);
    return *this;
  }
  ~GlName() {
    if (id) Delete(1, &id);
  }
};
// These wrappers give each kind of object its own GlName type, so a Buffer cannot be assigned to a
// Texture by mistake.
void deleteBuffers(GLsizei n, const GLuint* ids) { glDeleteBuffers(n, ids); }
void deleteArrays(GLsizei n, const GLuint* ids) { glDeleteVertexArrays(n, ids); }
void deleteTextures(GLsizei n, const GLuint* ids) { glDeleteTextures(n, ids); }
void deleteFramebuffers(GLsizei n, const GLuint* ids) { glDeleteFramebuffers(n, ids); }
void deleteRenderbuffers(GLsizei n, const GLuint* ids) { glDeleteRenderbuffers(n, ids); }
using Buffer = GlName<deleteBuffers>;
using VertexArray = GlName<deleteArrays>;
using Texture = GlName<deleteTextures>;
using Framebuffer = GlName<deleteFramebuffers>;
using Renderbuffer = GlName<deleteRenderbuffers>;

GLuint genBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return id;
}
GLuint genArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return id;
}
GLuint genTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return id;
}

// A linked shader program together with the uniform locations looked up so far. It cannot be
// copied, since two owners would delete the same program.
class Program {
 public:
  Program(const char* vs, const char* fs) : id_(glCreateProgram()) {
    const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // A shader still attached to a program is only marked for deletion here and goes away with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024];
      glGetProgramInfoLog(id_, sizeof log, nullptr, log);
      throw std::runtime_error(std::string("render: shader program does not link: ") + log);
    }
  }
  ~Program() { glDeleteProgram(id_); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  void use() const { glUseProgram(id_); }
  // Asks the driver once per name and keeps the answer. A name the program does not use gives -1,
  // which is kept too, and the glUniform calls ignore that location.
  GLint at(const char* name) {
    auto it = uniforms_.find(name);
    if (it == uniforms_.end()) it = uniforms_.emplace(name, glGetUniformLocation(id_, name)).first;
    return it->second;
  }

 private:
  static GLuint compile(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024];
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      glDeleteShader(s);
      throw std::runtime_error(std::string("render: shader does not compile: ") + log);
    }
    return s;
  }
  GLuint id_;
  std::map<std::string, GLint> uniforms_;
};

struct GpuMesh {
  std::weak_ptr<const MeshData> source;
  VertexArray vao;
  Buffer vbo, ibo, skin;  // `skin` only for a skinned mesh
  GLsizei count = 0;
  std::vector<DetailLevel> levels;  // the triangles drawn nearby first, then fewer for further off
  Vec3 centre{0, 0, 0};             // a sphere round the vertices, in the mesh's own space
  float radius = 0;
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};  // and the box round them
};

MeshDetail detailOf(const MeshData& data) {
  return makeDetailLevels(data.indices, data.vertices.empty() ? nullptr : &data.vertices[0].position.x,
                          data.vertices.size(), sizeof(Vertex));
}

// Puts a mesh's vertices and triangles (every level of `detail`) in buffers of `m`, with
// its skin when it has one.
void upload(GpuMesh& m, const MeshData& data, const MeshDetail& detail) {
  m.vao = VertexArray(genArray());
  m.vbo = Buffer(genBuffer());
  m.ibo = Buffer(genBuffer());
  m.count = static_cast<GLsizei>(data.indices.size());
  m.levels = detail.levels;
  glBindVertexArray(m.vao.id);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo.id);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo.id);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(detail.indices.size() * sizeof(std::uint32_t)), detail.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  if (data.skin.size() == data.vertices.size() && !data.skin.empty()) {
    m.skin = Buffer(genBuffer());
    glBindBuffer(GL_ARRAY_BUFFER, m.skin.id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.skin.size() * sizeof(VertexSkin)),
                 data.skin.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, sizeof(VertexSkin),
                           reinterpret_cast<void*>(offsetof(VertexSkin, joints)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(VertexSkin),
                          reinterpret_cast<void*>(offsetof(VertexSkin, weights)));
  }
  glBindVertexArray(0);
}

// The six planes of a view's clip space (left, right, bottom, top, near, far), each as
// (normal, distance) with the inside positive.
std::array<glm::vec4, 6> clipPlanes(const glm::mat4& viewProj) {
  const glm::mat4 m = glm::transpose(viewProj);
  return {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
}

// Whether a mesh drawn with `model` may show inside the view: false only when its bounding
// sphere lies wholly outside one of the planes. A skinned mesh moves its vertices away
// from the rest pose, so it is always drawn.
bool sphereShows(const std::array<glm::vec4, 6>& planes, const Vec3& c, float r) {
  for (const glm::vec4& p : planes) {
    const float len = glm::length(Vec3(p));
    if (len > 0 && (glm::dot(Vec3(p), c) + p.w) / len < -r) return false;
  }
  return true;
}
bool mayShow(const std::array<glm::vec4, 6>& planes, const GpuMesh& g, const glm::mat4& model) {
  if (g.skin.id) return true;
  const float scale =
      std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  return sphereShows(planes, Vec3(model * glm::vec4(g.centre, 1)), g.radius * scale);
}

// A chunk of merged still scenery on the device.
struct GpuChunk {
  VertexArray vao;
  Buffer vbo, ibo;
  std::vector<DetailLevel> levels;  // as a mesh's: all the triangles first, then fewer
  Vec3 centre{0, 0, 0};
  float radius = 0;
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};
};

// The depth along the view (`fwd` from `eye`) of the nearest corner of a box, no less than
// `nearest`: where the box's detail shows the most.
float nearestDepth(const Vec3& lo, const Vec3& hi, const Vec3& eye, const Vec3& fwd, float nearest) {
  float depth = INFINITY;
  for (int k = 0; k < 8; ++k) {
    const Vec3 corner(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
    depth = std::min(depth, glm::dot(corner - eye, fwd));
  }
  return std::max(depth, nearest);
}

// Grows `box` to take in a mesh's box drawn with `model`. A skinned mesh's joints move its
// vertices away from the rest pose, so its box is taken a metre wider.
void include(std::optional<WorldBox>& box, const GpuMesh& g, const glm::mat4& model) {
  const Vec3 pad(g.skin.id ? 1.0f : 0.0f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 local((i & 1) ? g.hi.x : g.lo.x, (i & 2) ? g.hi.y : g.lo.y, (i & 4) ? g.hi.z : g.lo.z);
    const Vec3 w(model * glm::vec4(local, 1));
    if (!box) box = WorldBox{w, w};
    box->lo = glm::min(box->lo, w - pad);
    box->hi = glm::max(box->hi, w + pad);
  }
}

// Copied to the vertex buffer as it stands. The attribute pointers set in the Gl constructor
// follow this order (position, texture coordinate, colour), so the two must change together.
struct SpriteVertex {
  float x, y, z, u, v, r, g, b, a;
};

// A text already rendered, with its size in pixels, by which drawInterface places it. `lastUsed`
// is the number of the frame that last asked for it, read by trimTexts.
struct TextTexture {
  Texture texture;
  int width = 0, height = 0;
  std::uint64_t lastUsed = 0;
};

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// Leaves the texture binding as it was: the interface pass uploads new texts between
// quads that are batched for the texture bound before, and draws them later. A texture
// that is only ever drawn one texel to one pixel (a text) needs no smaller levels: it is
// read the same without them, and the renderer neither makes them nor works out which
// level each pixel wants.
Texture upload(const PixelImage& img, bool repeat, bool mipmapped = true) {
  GLint before = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
  Texture t(genTexture());
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.rgba.data());
  // The smaller levels made here, not by the renderer (see MipLevels.hpp).
  if (mipmapped) {
    GLint level = 0;
    for (const PixelImage& smaller : mipLevels(img))
      glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, smaller.width, smaller.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, smaller.rgba.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(before));
  return t;
}

// A program's source with `defines` put after its first line (the version line).
std::string variant(const char* source, const char* defines) {
  std::string s(source);
  s.insert(s.find('\n') + 1, defines);
  return s;
}

static_assert(kMaxJoints == 64, "the skinning shaders keep 64 joint matrices (uJoints)");

}  // namespace

struct GlRenderDevice::Gl {
  std::shared_ptr<SdlWindow> window;  // drawn into; kept open while the device lives
  std::filesystem::path fontPath;
  // The lit programs by variant: mesh[textured][ghost], scenery[textured].
  Program mesh[2][2] = {
      {{shaders::kMeshVertex, variant(shaders::kMeshFragment, "").c_str()},
       {shaders::kMeshVertex, variant(shaders::kMeshFragment, "#define GHOST\n").c_str()}},
      {{shaders::kMeshVertex, variant(shaders::kMeshFragment, "#define TEXTURED\n").c_str()},
       {shaders::kMeshVertex, variant(shaders::kMeshFragment, "#define TEXTURED\n#define GHOST\n").c_str()}}};
  Program scenery[2] = {
      {shaders::kMeshVertex, variant(shaders::kSceneryFragment, "").c_str()},
      {shaders::kMeshVertex, variant(shaders::kSceneryFragment, "#define TEXTURED\n").c_str()}};
  Program sky{shaders::kSkyVertex, shaders::kSkyFragment};
  Program batch{shaders::kBatchVertex, shaders::kBatchFragment};
  Program flat{shaders::kSpriteVertex, shaders::kFlatFragment};
  Program textured{shaders::kSpriteVertex, shaders::kTexturedFragment};
  Program particle{shaders::kSpriteVertex, shaders::kParticleFragment};
  VertexArray emptyVao{genArray()};
  VertexArray spriteVao{genArray()};
  Buffer spriteVbo{genBuffer()};
  Texture white;
  // The sun's shadow map, made when shadows are first drawn, at the size the view needs.
  Texture shadowMap;
  ShadowRaster shadowRaster;     // what the map holds, drawn on the CPU
  std::vector<Vec3> shadowClip;  // a caster's stand-in in the sun's clip space, reused
  glm::ivec2 shadowSize{0, 0};
  std::vector<float> shadowDrawn;  // what the map holds: the sun's view and every caster's pose
  // The texels of the map each caster was last drawn on (x0, y0, x1, y1, ends excluded):
  // the rest of the map is clear, so only these and the new ones are cleared and sent up.
  std::vector<glm::ivec4> shadowRects;
  std::optional<WorldBox> shadowCasters;  // where the casters in the map stand, in the world
  // The map is drawn on `shadowJob`'s thread while this one issues the draws that take no
  // shadow; until finishShadowMap() waits for it, that thread alone touches the raster,
  // `shadowClip`, `shadowRects` and `shadowSent` (the texels to send up). Declared after
  // what it uses, so it ends first.
  std::vector<glm::ivec4> shadowSent;
  bool shadowPending = false;
  BackgroundJob shadowJob;
  glm::ivec2 frameSize{0, 0};  // of the last frame drawn
  // Only while screenshots are wanted: the off-screen frame (colour texture and depth, the
  // window's size) each frame is drawn into and copied to the window from, so that a
  // screenshot reads the last whole frame.
  bool keepFrames = false;
  Framebuffer frameFbo;
  Texture frameColor;
  Renderbuffer frameDepth;
  glm::ivec2 targetSize{0, 0};
  bool drewFrame = false;

  std::unordered_map<const MeshData*, GpuMesh> meshes;
  std::vector<GpuChunk> chunks;  // the merged still scenery, and what it was made from
  std::uint64_t chunksKey = 0;
  bool chunksMade = false;
  std::map<std::string, Texture, std::less<>> textures;  // by name; id 0: could not be had
  // One face for every text size, set to the size asked for: each face opened keeps its
  // own copy of the font's shaping tables and glyph cache, near a megabyte apiece.
  std::unique_ptr<TTF_Font, FontCloser> face;
  int faceSize = 0;
  std::map<std::tuple<int, DrawItem::Align, std::string>, TextTexture> texts;
  std::uint64_t frameNo = 0;
  // Quads waiting to be drawn, six vertices each. Filled by quad(), emptied by flushSprites().
  std::vector<SpriteVertex> sprites;

  Gl(std::shared_ptr<SdlWindow> w, std::filesystem::path font)
      : window(std::move(w)), fontPath(std::move(font)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
      throw std::runtime_error(std::string("render: ") + TTF_GetError());
    if (!std::filesystem::is_regular_file(fontPath))
      throw std::runtime_error("render: missing font " + fontPath.string());
    this->font(32);  // an unreadable font fails here, not mid-game
    PixelImage px;
    px.width = px.height = 1;
    px.rgba = {255, 255, 255, 255};
    white = upload(px, true);

    glBindVertexArray(spriteVao.id);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
    glBindVertexArray(0);
  }

  ~Gl() {
    texts.clear();
    face.reset();
    TTF_Quit();
  }

  TTF_Font* font(int size) {
    if (!face) {
      face.reset(TTF_OpenFont(fontPath.c_str(), size));
      if (!face)
        throw std::runtime_error("render: unreadable font " + fontPath.string() + ": " + TTF_GetError());
      faceSize = size;
    }
    if (size != faceSize) {
      if (TTF_SetFontSize(face.get(), size) != 0)
        throw std::runtime_error("render: font " + fontPath.string() + " cannot be set to size " +
                                 std::to_string(size) + ": " + TTF_GetError());
      faceSize = size;
    }
    return face.get();
  }

  // The framebuffer this frame is drawn into: the window's, or the kept off-screen frame.
  GLuint frameTarget(glm::ivec2 size) {
    if (!keepFrames) return 0;
    if (size == targetSize && frameFbo.id) return frameFbo.id;
    targetSize = size;
    frameColor = Texture(genTexture());
    glBindTexture(GL_TEXTURE_2D, frameColor.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    frameDepth = Renderbuffer(rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    frameFbo = Framebuffer(fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw std::runtime_error("render: the off-screen frame target is incomplete");
    return fbo;
  }

  // Shows a frame drawn off-screen: copies it to the window.
  void showFrame(GLuint target, glm::ivec2 size) {
    if (target == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  bool uploaded(const std::shared_ptr<const MeshData>& data) const {
    auto it = meshes.find(data.get());
    return it != meshes.end() && it->second.source.lock() == data;
  }

  // The mesh in buffers, sent the first time it is asked for; `detail`, when given, is
  // its levels made already.
  GpuMesh& gpu(const std::shared_ptr<const MeshData>& data, const MeshDetail* detail = nullptr) {
    auto it = meshes.find(data.get());
    if (it != meshes.end() && it->second.source.lock() == data) return it->second;
    GpuMesh m;
    m.source = data;
    if (!data->vertices.empty()) {
      Vec3 lo(data->vertices.front().position), hi = lo;
      for (const Vertex& v : data->vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
      m.centre = (lo + hi) * 0.5f;
      m.lo = lo;
      m.hi = hi;
      for (const Vertex& v : data->vertices)
        m.radius = std::max(m.radius, glm::distance(v.position, m.centre));
    }
    upload(m, *data, detail ? *detail : detailOf(*data));
    return meshes[data.get()] = std::move(m);
  }

  // The meshes this frame will send for the first time (a scene just loaded) get their
  // levels of detail made side by side, then are sent in the order they came.
  void sendNewMeshes(const FrameScene& f, ImageSource& images) {
    const bool shadows = f.hasLight && f.shadows;
    std::vector<std::shared_ptr<const MeshData>> fresh;
    for (const auto& m : f.meshes) {
      const bool drawnAlone = m.receiveShadows || !batchable(m) || (shadows && m.castShadows);
      if (drawnAlone && m.mesh && !uploaded(m.mesh) &&
          std::find(fresh.begin(), fresh.end(), m.mesh) == fresh.end())
        fresh.push_back(m.mesh);
    }
    // Their textures are read side by side too.
    std::vector<std::string> textureNames;
    for (const auto& m : f.meshes)
      if (!m.texture.empty() && !textures.contains(m.texture) &&
          std::find(textureNames.begin(), textureNames.end(), m.texture) == textureNames.end())
        textureNames.emplace_back(m.texture);
    if (textureNames.size() >= 2) images.prepare(textureNames);
    if (fresh.size() < 2) return;  // one is made as it is asked for
    std::vector<MeshDetail> details(fresh.size());
    parallelFor(fresh.size(), [&](std::size_t i) { details[i] = detailOf(*fresh[i]); });
    for (std::size_t i = 0; i < fresh.size(); ++i) gpu(fresh[i], &details[i]);
  }

  GLuint texture(std::string_view name, ImageSource& images) {
    if (name.empty()) return white.id;
    auto it = textures.find(name);
    if (it == textures.end()) {
      const PixelImage* img = images.image(std::string(name));
      it = textures.emplace(std::string(name), img ? upload(*img, true) : Texture()).first;
      if (img) images.release(std::string(name));
    }
    return it->second.id ? it->second.id : white.id;
  }

  // A text with line breaks is set line under line, each line placed by `align`.
  TextTexture* text(const std::string& s, int size, DrawItem::Align align) {
    const bool lines = s.find('\n') != std::string::npos;
    auto key = std::make_tuple(size, lines ? align : DrawItem::Align::Left, s);
    auto it = texts.find(key);
    if (it == texts.end()) {
      TTF_Font* f = font(size);
      std::unique_ptr<SDL_Surface, SurfaceFree> raw;
      if (lines) {
        TTF_SetFontWrappedAlign(f, align == DrawItem::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : align == DrawItem::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                     : TTF_WRAPPED_ALIGN_LEFT);
        raw.reset(TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), {255, 255, 255, 255}, 0));
      } else {
        raw.reset(TTF_RenderUTF8_Blended(f, s.c_str(), {255, 255, 255, 255}));
      }
      if (!raw) return nullptr;
      std::unique_ptr<SDL_Surface, SurfaceFree> rgba(
          SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ABGR8888, 0));
      if (!rgba) return nullptr;
      PixelImage img;
      img.width = rgba->w;
      img.height = rgba->h;
      img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
      for (int y = 0; y < img.height; ++y)
        std::memcpy(
            &img.rgba[static_cast<std::size_t>(y) * img.width * 4],
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
            static_cast<std::size_t>(img.width) * 4);
      TextTexture t;
      t.texture = upload(img, false, false);  // drawn on whole pixels at its own size
      t.width = img.width;
      t.height = img.height;
      it = texts.emplace(std::move(key), std::move(t)).first;
    }
    it->second.lastUsed = frameNo;
    return &it->second;
  }

  // Texts not drawn in the last two frames are let go once a few dozen are kept, so a
  // label that changes every frame (the ride's clock) keeps only a handful of textures
  // alive instead of hundreds.
  void trimTexts() {
    if (texts.size() < 32) return;
    std::erase_if(texts, [&](const auto& e) { return e.second.lastUsed + 2 < frameNo; });
  }

  // Draws the waiting quads with the program, uniforms, texture and clip rectangle in force now.
  // Callers must therefore flush before changing any of them.
  void flushSprites(GLenum mode = GL_TRIANGLES) {
    if (sprites.empty()) return;
    glBindVertexArray(spriteVao.id);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo.id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteVertex)),
                 sprites.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(sprites.size()));
    sprites.clear();
  }

  // Takes the corners counter-clockwise from the bottom left and adds the triangles a-b-c and
  // a-c-d. Image rows are stored from the top, so the bottom corners get uv1.y: by default v is 1
  // at the bottom and 0 at the top.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Color& col, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) {
    auto v = [&](Vec3 p, float u, float w) {
      sprites.push_back({p.x, p.y, p.z, u, w, col.r, col.g, col.b, col.a});
    };
    v(a, uv0.x, uv1.y);
    v(b, uv1.x, uv1.y);
    v(c, uv1.x, uv0.y);
    v(a, uv0.x, uv1.y);
    v(c, uv1.x, uv0.y);
    v(d, uv0.x, uv0.y);
  }

  // A skinned item's joint matrices go to `program`; a rigid one switches skinning off.
  static void skin(Program& program, const FrameScene::MeshItem& m, const GpuMesh& g) {
    // The flag is set for every item, since a uniform keeps its value and a rigid mesh would
    // otherwise inherit skinning from the one before. `program` must be in use. Joints past
    // kMaxJoints are not sent: of 70, the first 64 go.
    const bool skinned = m.joints && m.jointCount > 0 && g.skin.id;
    glUniform1i(program.at("uSkinned"), skinned ? 1 : 0);
    if (skinned)
      glUniformMatrix4x3fv(program.at("uJoints"),
                           static_cast<GLsizei>(std::min<std::size_t>(m.jointCount, kMaxJoints)), GL_FALSE,
                           glm::value_ptr(m.joints[0]));
  }

  void ensureShadowMap(glm::ivec2 size) {
    finishShadowMap();  // a map still being drawn is done with before it can change
    if (size == shadowSize && shadowMap.id) return;
    shadowSize = size;
    shadowDrawn.clear();
    shadowRects.clear();
    shadowRaster.resize(size);  // all clear, and so is the texture made from it
    shadowMap = Texture(genTexture());
    glBindTexture(GL_TEXTURE_2D, shadowMap.id);
#ifdef __EMSCRIPTEN__
    constexpr GLint kShadowFormat = GL_DEPTH_COMPONENT32F;  // WebGL 2 takes float depth texels only as this
#else
    constexpr GLint kShadowFormat = GL_DEPTH_COMPONENT24;
#endif
    glTexImage2D(GL_TEXTURE_2D, 0, kShadowFormat, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 shadowRaster.texels());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // What the shadow map shows this frame: the sun's view, then each caster's mesh, model
  // matrix and joints. The map is drawn again only when this differs from what it holds.
  static std::vector<float> shadowKey(const FrameScene& f, const glm::mat4& lightViewProj) {
    std::vector<float> key(glm::value_ptr(lightViewProj), glm::value_ptr(lightViewProj) + 16);
    for (const auto& m : f.meshes) {
      if (!m.castShadows) continue;
      const auto id = reinterpret_cast<std::uintptr_t>(m.mesh.get());
      key.push_back(static_cast<float>(id & 0xffffffu));
      key.push_back(static_cast<float>(id >> 24));
      key.insert(key.end(), glm::value_ptr(m.model), glm::value_ptr(m.model) + 16);
      if (m.joints && m.jointCount > 0) {
        const float* j = glm::value_ptr(m.joints[0]);
        key.insert(key.end(), j, j + 12 * std::min<std::size_t>(m.jointCount, kMaxJoints));
      }
    }
    return key;
  }

  // What casters that move together put in the shadow map, as one draw: the parts of a
  // model node share its model matrix (a skinned one its joints too), and each part's
  // lighter stand-in (cells of two texels, sized for the scale the group is first drawn
  // at: a caster's scale does not change as it rides) is merged with the others.
  struct CasterGroup {
    const FrameScene::MeshItem* item;  // the first part, whose matrix and joints all share
    bool skinned;
    std::vector<const FrameScene::MeshItem*> parts;
  };
  struct MergedProxy {
    std::vector<std::weak_ptr<const MeshData>> sources;
    MeshData mesh;
  };
  std::map<std::vector<const MeshData*>, MergedProxy> shadowProxies;

  const MeshData& shadowProxy(const CasterGroup& group) {
    std::vector<const MeshData*> key;
    key.reserve(group.parts.size());
    for (const auto* part : group.parts) key.push_back(part->mesh.get());
    auto it = shadowProxies.find(key);
    const auto current = [&](const MergedProxy& merged) {
      for (std::size_t i = 0; i < merged.sources.size(); ++i)
        if (merged.sources[i].lock() != group.parts[i]->mesh) return false;
      return true;
    };
    if (it != shadowProxies.end() && current(it->second)) return it->second.mesh;
    // Stand-ins of meshes that are gone go too, before a new one is made.
    std::erase_if(shadowProxies, [](const auto& e) {
      return std::any_of(e.second.sources.begin(), e.second.sources.end(),
                         [](const auto& w) { return w.expired(); });
    });
    const glm::mat4& model = group.item->model;
    const float scale = std::max(
        {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])), 1e-4f});
    MergedProxy proxy;
    for (const auto* part : group.parts) {
      appendMesh(proxy.mesh, makeShadowProxy(*part->mesh, 2.0f * kShadowTexel / scale));
      proxy.sources.push_back(part->mesh);
    }
    return (shadowProxies[std::move(key)] = std::move(proxy)).mesh;
  }

  // Starts the shadow map of this frame: what casts and where is found here (the stand-ins
  // are made here too, into a cache this thread owns), the texels are drawn on the job's
  // thread, and finishShadowMap() sends them up.
  void beginShadowMap(const FrameScene& f, const ShadowFit& fit) {
    ensureShadowMap(fit.mapSize);
    std::vector<float> key = shadowKey(f, fit.lightViewProj);
    if (key == shadowDrawn) return;  // nothing in the sun's view moved
    shadowDrawn = std::move(key);
    const auto planes = clipPlanes(fit.lightViewProj);
    // The casters in the sun's view, and the parts of them that move together.
    std::optional<WorldBox> casting;
    std::vector<CasterGroup> groups;
    for (const auto& m : f.meshes) {
      if (!m.castShadows) continue;
      const GpuMesh& g = gpu(m.mesh);
      if (!mayShow(planes, g, m.model)) continue;
      include(casting, g, m.model);
      const bool skinned = m.joints && m.jointCount > 0 && g.skin.id;
      const auto together = [&](const CasterGroup& c) {
        return c.skinned == skinned && c.item->model == m.model &&
               (!skinned || (c.item->joints == m.joints && c.item->jointCount == m.jointCount));
      };
      const auto group = std::find_if(groups.begin(), groups.end(), together);
      if (group != groups.end())
        group->parts.push_back(&m);
      else
        groups.push_back({&m, skinned, {&m}});
    }
    shadowCasters = casting;
    struct Caster {
      const MeshData* proxy;
      const FrameScene::MeshItem* item;  // in `f`, which outlives the frame's draws
      bool skinned;
    };
    std::vector<Caster> casters;
    for (const CasterGroup& group : groups)
      casters.push_back({&shadowProxy(group), group.item, group.skinned});
    shadowPending = true;
    shadowJob.start([this, casters = std::move(casters), lightViewProj = fit.lightViewProj] {
      // The casters (the bike and its rider) cover a small part of the map: only the texels
      // each was drawn on last time are cleared, and those and the ones drawn on now sent up.
      for (const glm::ivec4& r : shadowRects) shadowRaster.clear(r);
      shadowSent = std::move(shadowRects);
      shadowRects.clear();
      for (const Caster& c : casters) {
        casterClip(*c.proxy, *c.item, c.skinned, lightViewProj, shadowClip);
        const glm::ivec4 r = shadowRaster.texelsOf(shadowClip);
        if (empty(r)) continue;
        shadowRaster.draw(shadowClip, c.proxy->indices, r);
        shadowRects.push_back(r);
      }
      shadowSent.insert(shadowSent.end(), shadowRects.begin(), shadowRects.end());
    });
  }

  // Waits for the shadow map begun this frame and sends up the texels that changed.
  void finishShadowMap() {
    if (!shadowPending) return;
    shadowPending = false;
    shadowJob.wait();
    if (shadowSent.empty()) return;
    glBindTexture(GL_TEXTURE_2D, shadowMap.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, shadowSize.x);
    for (const glm::ivec4& r : shadowSent)
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.z - r.x, r.w - r.y, GL_DEPTH_COMPONENT, GL_FLOAT,
                      shadowRaster.texels() + static_cast<std::size_t>(r.y) * shadowSize.x + r.x);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // A caster's stand-in moved into the sun's clip space: posed by its joints when skinned
  // (the weighted sum of their matrices, as the lit programs pose the drawn mesh), then by
  // its model matrix.
  static void casterClip(const MeshData& proxy, const FrameScene::MeshItem& m, bool skinned,
                         const glm::mat4& lightViewProj, std::vector<Vec3>& out) {
    const glm::mat4 toClip = lightViewProj * m.model;
    const std::size_t joints = std::min<std::size_t>(m.jointCount, kMaxJoints);
    out.resize(proxy.vertices.size());
    for (std::size_t i = 0; i < proxy.vertices.size(); ++i) {
      glm::vec4 p(proxy.vertices[i].position, 1);
      if (skinned && i < proxy.skin.size()) {
        const VertexSkin& s = proxy.skin[i];
        glm::mat4x3 pose(0.0f);
        for (int k = 0; k < 4; ++k)
          if (s.joints[k] < joints) pose += s.weights[k] * m.joints[s.joints[k]];
        p = glm::vec4(pose * p, 1);
      }
      const glm::vec4 c = toClip * p;
      out[i] = Vec3(c) / c.w;
    }
  }

  // Rectangles of texels (x0, y0, x1, y1, ends excluded; empty when x1 <= x0 or y1 <= y0).
  static bool empty(const glm::ivec4& r) { return r.z <= r.x || r.w <= r.y; }
  static void scissor(const glm::ivec4& r) {
    glScissor(r.x, r.y, std::max(0, r.z - r.x), std::max(0, r.w - r.y));
  }

  // Unit 1 holds the shadow map, or a depth texture of one texel when there is none, so
  // that the shadow sampler always has a depth texture to compare against.
  void bindShadowMap(bool shadows) {
    if (!shadows && !shadowMap.id) ensureShadowMap({1, 1});
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap.id);
    glActiveTexture(GL_TEXTURE0);
  }

  // A lit program's sky light and haze: the ambient light from the sky above (tinted by
  // its colour) and the darker, warmer bounce from the ground below, and the fog's colour
  // and reach.
  static void setAtmosphere(Program& p, const FrameScene& f, const Vec3& ambient) {
    const Vec3 sky = ambient * glm::mix(Vec3(1.05f), Vec3(f.skyTop.r, f.skyTop.g, f.skyTop.b) * 1.8f, 0.3f);
    const Vec3 ground = ambient * Vec3(0.72f, 0.66f, 0.58f);
    glUniform3fv(p.at("uAmbientSky"), 1, glm::value_ptr(sky));
    glUniform3fv(p.at("uAmbientGround"), 1, glm::value_ptr(ground));
    glUniform3f(p.at("uFogColor"), f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b);
    glUniform2f(p.at("uFog"), f.fogStart, std::max(f.fogEnd, f.fogStart + 1));
  }

  // The sky on the far plane, after the world and behind it: with the depth test on, only
  // the pixels nothing covers are shaded, which on a software rasteriser spares the work
  // of a whole screen's pixels that the world paints over again.
  void drawSky(const FrameScene& f) {
    glDisable(GL_CULL_FACE);
    if (f.hasCamera) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    sky.use();
    glUniform3f(sky.at("uTop"), f.skyTop.r, f.skyTop.g, f.skyTop.b);
    glUniform3f(sky.at("uHorizon"), f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b);
    glBindVertexArray(emptyVao.id);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }

  // The still scenery's chunks, made again when what they hold has changed.
  void updateChunks(const FrameScene& f) {
    const std::uint64_t key = batchKey(f.meshes);
    if (chunksMade && key == chunksKey) return;
    chunksMade = true;
    chunksKey = key;
    chunks.clear();
    const std::vector<BatchChunk> merged = mergeStatic(f.meshes, kChunkWidth);
    // Each chunk's levels of detail are its own work: made side by side.
    std::vector<MeshDetail> details(merged.size());
    parallelFor(merged.size(), [&](std::size_t i) {
      const BatchChunk& c = merged[i];
      details[i] = makeDetailLevels(c.indices, c.vertices.empty() ? nullptr : &c.vertices[0].position.x,
                                    c.vertices.size(), sizeof(BatchVertex));
    });
    for (std::size_t i = 0; i < merged.size(); ++i) {
      const BatchChunk& c = merged[i];
      const MeshDetail& detail = details[i];
      GpuChunk g;
      g.vao = VertexArray(genArray());
      g.vbo = Buffer(genBuffer());
      g.ibo = Buffer(genBuffer());
      g.levels = detail.levels;
      g.centre = c.centre;
      g.radius = c.radius;
      g.lo = c.lo;
      g.hi = c.hi;
      glBindVertexArray(g.vao.id);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo.id);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.vertices.size() * sizeof(BatchVertex)),
                   c.vertices.data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo.id);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(detail.indices.size() * sizeof(std::uint32_t)),
                   detail.indices.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), nullptr);
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                            reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                            reinterpret_cast<void*>(offsetof(BatchVertex, color)));
      glBindVertexArray(0);
      chunks.push_back(std::move(g));
    }
  }
  static constexpr float kChunkWidth = 40;

  // The still scenery's chunks that show, nearest things first as they came.
  void drawChunks(const FrameScene& f, const std::array<glm::vec4, 6>& planes, const glm::mat4& viewProj,
                  int screenHeight, const Vec3& lightDir, const Vec3& lightColor, const Vec3& ambient) {
    updateChunks(f);
    if (chunks.empty()) return;
    batch.use();
    glUniformMatrix4fv(batch.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(batch.at("uLightDir"), 1, glm::value_ptr(lightDir));
    glUniform3fv(batch.at("uLightColor"), 1, glm::value_ptr(lightColor));
    setAtmosphere(batch, f, ambient);
    const Vec3 eye = f.cameraPosition, fwd = f.cameraRotation * Vec3(0, 0, 1);
    for (const GpuChunk& c : chunks) {
      if (!sphereShows(planes, c.centre, c.radius)) continue;
      glBindVertexArray(c.vao.id);
      // The chunk's vertices are in the world: its scale is one.
      const float depth = nearestDepth(c.lo, c.hi, eye, fwd, f.nearClip);
      const DetailLevel& level =
          c.levels[pickDetail(c.levels, 1, pixelsPerUnit(depth, f.fieldOfView, screenHeight))];
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(level.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(level.first * sizeof(std::uint32_t)));
    }
  }

  void drawFrame(const FrameScene& f, ImageSource& images);
  void drawInterface(const DrawList& list, glm::ivec2 size, ImageSource& images);
};

void GlRenderDevice::Gl::drawFrame(const FrameScene& f, ImageSource& images) {
  ++frameNo;
  const glm::ivec2 size = glm::max(window->drawableSize(), glm::ivec2(1));
  frameSize = size;

  // The world is left-handed as the game sees it (x right, y up, z away from a camera
  // looking along +z), so the view and projection are the left-handed ones; that mirrors
  // triangle winding, hence clockwise front faces.
  const Vec3 eye = f.cameraPosition;
  const Vec3 fwd = f.cameraRotation * Vec3(0, 0, 1), up = f.cameraRotation * Vec3(0, 1, 0);
  const glm::mat4 view = glm::lookAtLH(eye, eye + fwd, up);
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(f.fieldOfView), aspect, f.nearClip, f.farClip);
  const glm::mat4 viewProj = proj * view;

  // Shadow map: an orthographic view from the sun over the part of the view near the camera.
  const Vec3 lightDir =
      glm::normalize(glm::length(f.lightDirection) > 1e-5f ? f.lightDirection : Vec3(0, -1, 0));
  const bool shadows = f.hasLight && f.shadows;
  const auto planes = clipPlanes(viewProj);
  if (f.hasCamera) sendNewMeshes(f, images);
  // The map need only cover what takes the shadow and shows in the view.
  std::optional<WorldBox> receiving;
  if (shadows)
    for (const auto& m : f.meshes)
      if (m.receiveShadows) {
        const GpuMesh& g = gpu(m.mesh);
        if (mayShow(planes, g, m.model)) include(receiving, g, m.model);
      }
  const ShadowFit fit = fitShadow(
      {eye, f.cameraRotation, f.fieldOfView, aspect, f.nearClip, f.lightDirection, shadowSize, receiving});
  const glm::mat4& lightViewProj = fit.lightViewProj;
  // However the frame ends (a draw that throws too), the shadow job is done with the
  // frame's casters by then.
  struct ShadowJobDone {
    BackgroundJob& job;
    ~ShadowJobDone() {
      try {
        job.wait();
      } catch (...) {  // the frame's own failure is on its way out already
      }
    }
  } const shadowJobDone{shadowJob};
  if (shadows) beginShadowMap(f, fit);

  // Straight into the window's back buffer, unless screenshots are wanted.
  const GLuint target = frameTarget(size);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, size.x, size.y);
  // Depth only: the sky is drawn on every pixel the world leaves, so every pixel gets its
  // colour this frame and clearing it first would be a screen's fill for nothing.
  glClear(GL_DEPTH_BUFFER_BIT);

  glDisable(GL_BLEND);
  if (f.hasCamera) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    const Vec3 lightColor = f.hasLight ? Vec3(f.lightColor.r, f.lightColor.g, f.lightColor.b) : Vec3(0.6f);
    const Vec3 ambient = f.hasLight ? Vec3(f.ambient.r, f.ambient.g, f.ambient.b) : Vec3(0.5f);
    Program* const lit[] = {&mesh[0][0], &mesh[0][1], &mesh[1][0], &mesh[1][1], &scenery[0], &scenery[1]};
    for (Program* v : lit) {
      Program& p = *v;
      p.use();
      glUniformMatrix4fv(p.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniformMatrix4fv(p.at("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
      glUniform3fv(p.at("uLightDir"), 1, glm::value_ptr(lightDir));
      glUniform3fv(p.at("uLightColor"), 1, glm::value_ptr(lightColor));
      setAtmosphere(p, f, ambient);
      glUniform1i(p.at("uTex"), 0);
      if (v < &scenery[0]) {
        glUniform1i(p.at("uUseShadow"), shadows ? 1 : 0);
        glUniform1i(p.at("uShadow"), 1);
      }
    }
    bindShadowMap(shadows);
    // Where the casters' shadow can fall this frame: a surface wholly outside it needs no
    // lookup, and a long one (the track) looks it up only inside its pixels on the screen.
    const bool anyShadow = shadows && shadowCasters.has_value();
    const std::optional<WorldBox> shade =
        anyShadow ? shadowVolume(*shadowCasters, receiving ? receiving->lo.y : shadowCasters->lo.y, lightDir,
                                 2 * kShadowTexel)
                  : std::nullopt;
    const std::optional<glm::ivec4> shadePixels =
        shade ? pixelsCovered(*shade, viewProj, size) : std::nullopt;

    Program* current = lit[5];
    auto draw = [&](const FrameScene::MeshItem& m, GpuMesh& g, Program& p) {
      if (&p != current) p.use();
      current = &p;
      const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(m.model)));
      glUniformMatrix4fv(p.at("uModel"), 1, GL_FALSE, glm::value_ptr(m.model));
      glUniformMatrix3fv(p.at("uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
      glUniform4f(p.at("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
      glUniform1f(p.at("uTiling"), m.texture.empty() ? 0.0f : m.tiling);
      skin(p, m, g);
      glBindTexture(GL_TEXTURE_2D, texture(m.texture, images));
      glBindVertexArray(g.vao.id);
      // As few triangles as show the same picture from here: the scale the model matrix
      // gives the mesh, and the depth of the nearest point of its sphere.
      const float scale = std::max(
          {glm::length(Vec3(m.model[0])), glm::length(Vec3(m.model[1])), glm::length(Vec3(m.model[2]))});
      const float depth = glm::dot(Vec3(m.model * glm::vec4(g.centre, 1)) - eye, fwd) - g.radius * scale;
      const DetailLevel& level = g.levels[pickDetail(
          g.levels, scale, pixelsPerUnit(std::max(depth, f.nearClip), f.fieldOfView, size.y))];
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(level.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(level.first * sizeof(std::uint32_t)));
    };
    // What takes no shadow first (scenery, the track's bank), with the program that does
    // not look it up, while the shadow map is drawn on its own thread; then what takes it.
    for (const bool receivers : {false, true}) {
      // The still scenery merged in chunks first, nearest things first as they came.
      if (!receivers) {
        drawChunks(f, planes, viewProj, size.y, lightDir, lightColor, ambient);
        current = nullptr;  // the chunks' program is in use now
      } else {
        finishShadowMap();
      }
      for (const auto& m : f.meshes) {
        if (m.receiveShadows != receivers || (!receivers && batchable(m))) continue;
        GpuMesh& g = gpu(m.mesh);
        if (!mayShow(planes, g, m.model)) continue;  // off the screen
        const bool tex = !m.texture.empty(), ghost = m.color.a < 0.99f;
        if (!receivers) {
          draw(m, g, scenery[tex]);
          continue;
        }
        std::optional<WorldBox> box;
        include(box, g, m.model);
        if (anyShadow && !ghost && shade && !overlaps(*box, *shade)) {
          draw(m, g, scenery[tex]);  // lit alike, with no lookup
        } else if (anyShadow && !ghost && shadePixels &&
                   box->hi.x - box->lo.x > 4 * (shade->hi.x - shade->lo.x)) {
          // The shadowed pixels first; then the rest, whose pixels inside the rectangle
          // are at the depth drawn there already and so fail the test unshaded.
          glEnable(GL_SCISSOR_TEST);
          scissor(*shadePixels);
          draw(m, g, mesh[tex][0]);
          glDisable(GL_SCISSOR_TEST);
          draw(m, g, scenery[tex]);
        } else {
          draw(m, g, mesh[tex][ghost]);
        }
      }
    }

    drawSky(f);

    // Particles: camera-facing soft quads, blended, not writing depth.
    if (!f.particles.empty()) {
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      particle.use();
      glUniformMatrix4fv(particle.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
      const Vec3 right = f.cameraRotation * Vec3(1, 0, 0);
      for (const auto& p : f.particles) {
        const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, p.color);
      }
      flushSprites();
      glDepthMask(GL_TRUE);
    }
  }
  // The shadow job reads the frame's casters: it is done with them before the frame ends,
  // even when nothing this frame looked the map up (no camera).
  finishShadowMap();

  if (!f.hasCamera) drawSky(f);
  if (f.interface) drawInterface(*f.interface, size, images);

  showFrame(target, size);
  drewFrame = true;
  trimTexts();
}

void GlRenderDevice::Gl::drawInterface(const DrawList& list, glm::ivec2 size, ImageSource& images) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Screen pixels, x right and y up from the bottom-left corner.
  const glm::mat4 screen = glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y));
  for (Program* p : {&flat, &textured}) {
    p->use();
    glUniformMatrix4fv(p->at("uViewProj"), 1, GL_FALSE, glm::value_ptr(screen));
  }
  glUniform1i(textured.at("uTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  // Two passes: every quad of the interface goes into one vertex list first, cut into runs
  // that share a texture (0: flat rectangles, drawn with the flat program) and a clip
  // rectangle; then the list goes to the buffer once and each run is one draw of its part.
  // Making the text textures in the first pass binds textures as it goes, which the
  // second pass does not mind.
  struct Run {
    GLint first = 0;
    GLsizei count = 0;
    GLuint texture = 0;
    bool clipped = false;
    glm::ivec2 clipLo{0}, clipHi{0};
  };
  std::vector<Run> runs;
  sprites.clear();
  Run open;
  auto cut = [&](GLuint tex, bool clipped, glm::ivec2 lo, glm::ivec2 hi) {
    const bool same = open.texture == tex && open.clipped == clipped &&
                      (!clipped || (open.clipLo == lo && open.clipHi == hi));
    if (same) return;
    open.count = static_cast<GLsizei>(sprites.size()) - open.first;
    if (open.count > 0) runs.push_back(open);
    open = Run{static_cast<GLint>(sprites.size()), 0, tex, clipped, lo, hi};
  };
  bool started = false;  // the first run opens with whatever the first quad wants
  for (const DrawItem& item : list.items) {
    // A wholly see-through item blends to what is under it: it is not drawn at all (an
    // empty bar's fill, say), which spares its pixels.
    if (item.color.a <= 0) continue;
    // A scroll view's contents show only inside its viewport.
    const glm::ivec2 lo = item.clipped ? glm::ivec2(glm::floor(item.clipMin)) : glm::ivec2(0);
    const glm::ivec2 hi = item.clipped ? glm::ivec2(glm::ceil(item.clipMax)) : glm::ivec2(0);
    auto use = [&](GLuint tex) {
      if (!started) {
        open = Run{static_cast<GLint>(sprites.size()), 0, tex, item.clipped, lo, hi};
        started = true;
        return;
      }
      cut(tex, item.clipped, lo, hi);
    };
    if (item.kind == DrawItem::Kind::Rect) {
      use(item.texture.empty() ? 0 : texture(item.texture, images));
      quad({item.min.x, item.min.y, 0}, {item.max.x, item.min.y, 0}, {item.max.x, item.max.y, 0},
           {item.min.x, item.max.y, 0}, item.color);
      continue;
    }
    if (item.text.empty() && item.caret < 0) continue;
    const std::optional<int> size = textPixels(item.fontSize);
    if (!size) continue;  // shrunk below the smallest text drawn
    const int px = *size;
    TextTexture* t = item.text.empty() ? nullptr : text(item.text, px, item.align);
    if (!t && !item.text.empty()) continue;
    // An empty text field's caret stands where its first glyph would.
    const float w = t ? static_cast<float>(t->width) : 0;
    const float h = t ? static_cast<float>(t->height) : static_cast<float>(TTF_FontHeight(font(px)));
    float x = item.min.x;
    if (item.align == DrawItem::Align::Center) x = (item.min.x + item.max.x - w) / 2;
    if (item.align == DrawItem::Align::Right) x = item.max.x - w;
    const float y = (item.min.y + item.max.y - h) / 2;
    x = std::round(x);
    const float yy = std::round(y);
    if (t) {
      use(t->texture.id);
      quad({x, yy, 0}, {x + w, yy, 0}, {x + w, yy + h, 0}, {x, yy + h, 0}, item.color);
    }
    if (item.caret >= 0) {
      // A bar one sixteenth of the font size wide, at the cursor as the font sets the text.
      const float cx =
          x + static_cast<float>(caretAdvance(font(px), item.text, static_cast<std::size_t>(item.caret)));
      const float bar = std::max(2.0f, std::round(static_cast<float>(px) / 16));
      use(0);
      quad({cx, yy, 0}, {cx + bar, yy, 0}, {cx + bar, yy + h, 0}, {cx, yy + h, 0}, item.color);
    }
  }
  open.count = static_cast<GLsizei>(sprites.size()) - open.first;
  if (started && open.count > 0) runs.push_back(open);
  if (!runs.empty()) {
    glBindVertexArray(spriteVao.id);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo.id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteVertex)),
                 sprites.data(), GL_STREAM_DRAW);
    Program* current = nullptr;
    GLuint bound = 0;
    bool scissor = false;
    glm::ivec2 clipLo{0}, clipHi{0};
    for (const Run& r : runs) {
      Program* wanted = r.texture ? &textured : &flat;
      if (wanted != current) wanted->use();
      current = wanted;
      if (r.texture && r.texture != bound) glBindTexture(GL_TEXTURE_2D, r.texture);
      if (r.texture) bound = r.texture;
      if (r.clipped != scissor || (r.clipped && (r.clipLo != clipLo || r.clipHi != clipHi))) {
        if (r.clipped) {
          glEnable(GL_SCISSOR_TEST);
          glScissor(r.clipLo.x, r.clipLo.y, std::max(0, r.clipHi.x - r.clipLo.x),
                    std::max(0, r.clipHi.y - r.clipLo.y));
        } else {
          glDisable(GL_SCISSOR_TEST);
        }
        scissor = r.clipped;
        clipLo = r.clipLo;
        clipHi = r.clipHi;
      }
      glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    sprites.clear();
  }
  glDisable(GL_SCISSOR_TEST);
}

GlRenderDevice::GlRenderDevice(std::shared_ptr<SdlWindow> window, std::filesystem::path font)
    : gl_(std::make_unique<Gl>(std::move(window), std::move(font))) {
  // An unskinned mesh leaves the joints attribute off, so the program reads its constant
  // value; WebGL draws nothing unless that value is unsigned like the attribute (uvec4).
  glVertexAttribI4ui(3, 0, 0, 0, 0);
}

// Defined here, where Gl is a complete type, as unique_ptr needs in order to delete it.
GlRenderDevice::~GlRenderDevice() = default;

void GlRenderDevice::draw(const FrameScene& frame, ImageSource& images) { gl_->drawFrame(frame, images); }

void GlRenderDevice::keepFramesForScreenshots() { gl_->keepFrames = true; }

std::string GlRenderDevice::screenshot(const std::filesystem::path& file) {
  if (!gl_->keepFrames) return "screenshots were not asked for before the frames were drawn";
  if (!gl_->drewFrame || !gl_->frameFbo.id) return "no frame has been drawn yet";
  const glm::ivec2 size = gl_->targetSize;
  PixelImage img;
  img.width = size.x;
  img.height = size.y;
  img.rgba.resize(static_cast<std::size_t>(size.x) * size.y * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->frameFbo.id);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // OpenGL rows run bottom to top; PNG rows top to bottom. The frame is opaque.
  const std::size_t row = static_cast<std::size_t>(size.x) * 4;
  for (int y = 0; y < size.y / 2; ++y)
    std::swap_ranges(img.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                     img.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     img.rgba.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  try {
    writePng(file, img);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace stuntline
