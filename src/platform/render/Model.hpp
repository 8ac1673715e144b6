// Models read from glTF 2.0 files (.gltf with its buffers and images, or one .glb): the
// node tree with names and rest poses, the meshes (one MeshData per primitive), the
// materials (base-colour factor and texture) and the skins (joints and inverse bind
// matrices, with JOINTS_0 / WEIGHTS_0 per vertex).
//
// glTF is right-handed; the game's world is left-handed (x right, y up, z away from the
// camera). The loader mirrors z on the way in, so a model looks the same as in the tool
// that made it, its right hand still on its right: positions and normals (x, y, -z),
// rotations (-x, -y, z, w) as a quaternion, matrices S·M·S with S = diag(1, 1, -1), and
// each triangle's winding turned so that it stays counter-clockwise seen from outside.
// Texture coordinates turn from glTF's (v down from the image's top) to MeshData's (v up).
#pragma once

#include <filesystem>
#include <glm/mat4x4.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/PixelImage.hpp"
#include "platform/scene/ContentFolders.hpp"

namespace stuntline {

// What is wrong with a model file: `file` as messages show it, `reason` alone (for
// callers that name the file themselves); what() gives "FILE: REASON".
class ModelError : public std::runtime_error {
 public:
  ModelError(std::string file, std::string reason)
      : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(std::move(reason)) {}
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// Vertex shaders keep this many joint matrices; a skin with more is refused.
inline constexpr std::size_t kMaxJoints = 64;

struct ModelMaterial {
  std::string name;
  Color baseColor;      // the base-colour factor
  std::string texture;  // the base-colour texture's image name (see Model::imageName), or empty
};

struct ModelPrimitive {
  std::shared_ptr<const MeshData> mesh;  // with `skin` filled when the primitive has JOINTS_0
  int material = -1;                     // index into Model::materials; -1: plain white
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;                     // node indices
  std::vector<glm::mat4> inverseBindMatrices;  // one per joint
};

struct ModelNode {
  std::string name;  // the file's name, or "Node N" for an unnamed node
  Vec3 position{0};
  Quat rotation = kIdentityRotation;
  Vec3 scale{1};
  int parent = -1;
  std::vector<int> children;
  int mesh = -1;  // index into Model::meshes
  int skin = -1;  // index into Model::skins; the mesh is drawn skinned when both are set
};

struct Model {
  std::string file;  // as messages show it ("content/models/Bike.glb")
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // the nodes of the file's scene, in order
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelSkin> skins;
  // The decoded images, RGBA; a material names image i as imageName(i).
  std::vector<std::shared_ptr<const PixelImage>> images;

  // The first node of that name, or -1.
  int findNode(std::string_view name) const;
  // How the renderer's texture cache names image i of this model.
  std::string imageName(std::size_t i) const { return "model:" + file + "#" + std::to_string(i); }
};

// Reads a model. `file` and every buffer or image file it names must lie inside one of
// `folders` (links followed), so a model cannot read outside the content folders. Throws
// ModelError naming the file: a missing or unreadable file, a bad buffer (an accessor or
// buffer view reaching past its data, an index past the vertices), or a feature the game
// does not support (a required extension, points or lines, morph targets, sparse
// accessors, more than kMaxJoints joints in a skin, a second texture-coordinate set).
Model loadModel(const std::filesystem::path& file, const ContentFolders& folders);

}  // namespace stuntline
