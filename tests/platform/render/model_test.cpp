// glTF models: the test rig read from its .gltf (with .bin and .png beside it) and from
// its .glb (all inside), each broken model refused with a message naming the file, a scene
// drawing the rig through a MeshRenderer (node objects, bones found and moved, skin
// matrices, the renderer's "_MainTex" over the model's texture), and the scene load
// stopping at a broken model or a missing node. The models are made by
// tests/models/make_test_models.py.
#include "platform/render/Model.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "core/SceneObject.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderModule.hpp"
#include "platform/render/RenderService.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Both folders are only read, straight from the source tree; the tests work on copies in the temp
// folder.
const fs::path kRigDir = fs::path(STUNTLINE_TEST_SOURCE_DIR) / "tests/window/content/models";
const fs::path kBrokenDir = fs::path(STUNTLINE_TEST_SOURCE_DIR) / "tests/models/broken";

// A content folder in the temp folder holding the rig and the broken models under models/.
class ModelTest : public ::testing::Test {
 protected:
  // The folder carries the running test's name, so two different tests never share one. What an
  // earlier run left there is cleared first, because copy_file throws when its target already
  // exists.
  ModelTest() {
    base =
        fs::temp_directory_path() /
        ("stuntline-model-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(base);
    root = base / "content";
    fs::create_directories(root / "models");
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "textures");
    // Both folders are flattened into one, so a file name may appear in only one of them, and each
    // entry has to be a regular file, or copy_file throws.
    for (const fs::path& dir : {kRigDir, kBrokenDir})
      for (const auto& e : fs::directory_iterator(dir))
        fs::copy_file(e.path(), root / "models" / e.path().filename());
    // Moved one level above the content root, so that outside_content.gltf names a file that does
    // exist. The refusal then has to come from where the file lies, not from its absence.
    fs::rename(root / "models/outside.bin", base / "outside.bin");
  }
  // Removing base rather than root takes outside.bin along too.
  ~ModelTest() override { fs::remove_all(base); }

  // Goes straight to the loader, without an engine or a scene. The root is the only content folder
  // given, so anything above it counts as outside.
  Model load(const std::string& name) { return loadModel(root / "models" / name, ContentFolders(root)); }

  // The renderer's JSON is spliced in as it stands. The stream is a temporary, closed at the end
  // of the statement, so the file is complete before buildScene reads it; a second call replaces
  // the scene.
  void scene(const std::string& renderer) {
    std::ofstream(root / "scenes/S.json")
        << R"({"objects": [{"name": "Rider", "position": [1, 0, 0], "components": [)" << renderer << "]}]}";
  }

  // root lies inside base; base itself holds only what must stay outside the content.
  fs::path base, root;
};

// glm stores matrices by column, so the first index is the column. Each entry is compared by
// itself, and a failure names its place.
void expectNear(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << "column " << c << ", row " << r;
}

// One set of expectations runs over both files, so the two readers cannot drift apart; the trace
// says which file failed.
TEST_F(ModelTest, TheRigReadsTheSameFromGltfAndGlb) {
  for (const char* file : {"rig.gltf", "rig.glb"}) {
    SCOPED_TRACE(file);
    const Model m = load(file);
    EXPECT_EQ(m.file, std::string("content/models/") + file);
    ASSERT_EQ(m.nodes.size(), 5u);
    ASSERT_EQ(m.roots, std::vector<int>{0});
    // Nodes are looked up by name and compared by index, which leaves the expectations independent
    // of the order of nodes in the file, apart from the root at 0.
    const int rig = m.findNode("Rig"), column = m.findNode("Column"), rootJoint = m.findNode("Root"),
              upper = m.findNode("Upper"), hat = m.findNode("Hat");
    EXPECT_EQ(m.nodes[rig].children, (std::vector<int>{column, rootJoint}));
    EXPECT_EQ(m.nodes[upper].parent, rootJoint);
    EXPECT_EQ(m.nodes[hat].parent, upper);
    EXPECT_EQ(m.findNode("Nobody"), -1);

    // Mirrored into the game's left-handed frame: z and the rotation's x and y turn.
    const float half = glm::radians(15.0f);
    // The rig is turned 30 degrees about y, so its quaternion has sin 15 = 0.259 in y and cos 15 =
    // 0.966 in w. The mirror negates y and leaves w, just as it negates the position's z and
    // leaves x.
    EXPECT_NEAR(m.nodes[rig].position.z, -0.5f, 1e-6f);
    EXPECT_NEAR(m.nodes[rig].position.x, 0.25f, 1e-6f);
    EXPECT_NEAR(m.nodes[rig].rotation.y, -std::sin(half), 1e-6f);
    EXPECT_NEAR(m.nodes[rig].rotation.w, std::cos(half), 1e-6f);
    // Scale has no direction to mirror and comes through unchanged.
    EXPECT_EQ(m.nodes[hat].scale, Vec3(1.5f, 0.5f, 1.5f));

    const ModelMesh& columnMesh = m.meshes[m.nodes[column].mesh];
    EXPECT_EQ(columnMesh.name, "ColumnMesh");
    ASSERT_EQ(columnMesh.primitives.size(), 2u);
    for (const ModelPrimitive& p : columnMesh.primitives) {
      // Each half has 54 / 3 = 18 triangles, and one skin entry for each vertex: the two arrays
      // run in parallel.
      EXPECT_EQ(p.mesh->vertices.size(), 28u);
      EXPECT_EQ(p.mesh->indices.size(), 54u);
      EXPECT_EQ(p.mesh->skin.size(), 28u);
    }
    // The ring at y = 1 is half one joint, half the other.
    const MeshData& lower = *columnMesh.primitives[0].mesh;
    // A vertex on the ring at y = 1 is shared evenly by both joints; one below it belongs wholly
    // to the first. The bound of 0.99 only absorbs rounding.
    for (std::size_t v = 0; v < lower.vertices.size(); ++v) {
      const float y = lower.vertices[v].position.y;
      const Vec4 want = y > 0.99f ? Vec4(0.5f, 0.5f, 0, 0) : Vec4(1, 0, 0, 0);
      EXPECT_NEAR(lower.skin[v].weights.x, want.x, 1e-6f);
      EXPECT_NEAR(lower.skin[v].weights.y, want.y, 1e-6f);
    }
    // A box needs 24 vertices, four for each of six faces, for every face to have a flat normal of
    // its own. The empty skin marks a mesh that moves rigidly with its node.
    const MeshData& hatMesh = *m.meshes[m.nodes[hat].mesh].primitives[0].mesh;
    EXPECT_EQ(hatMesh.vertices.size(), 24u);
    EXPECT_TRUE(hatMesh.skin.empty());
    // The hat has no normals in the file: made from its faces, pointing out of the box.
    for (const Vertex& v : hatMesh.vertices) EXPECT_GT(glm::dot(v.normal, v.position), 0);

    // The first material draws with the model's only image, under the name the model gives it; the
    // second has just a colour, and its empty texture says so.
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].texture, m.imageName(0));
    ASSERT_EQ(m.images.size(), 1u);
    EXPECT_EQ(m.images[0]->width, 16);
    EXPECT_EQ(m.images[0]->rgba[0], 235);  // the checker's orange corner
    EXPECT_TRUE(m.materials[1].texture.empty());
    EXPECT_EQ(m.materials[1].baseColor, (Color{0.2f, 0.7f, 0.3f, 1}));

    // Upper is bound one unit above Root, so its inverse bind matrix moves down by one: the
    // column's top at (0, 2, 0) is (0, 1, 0) as seen from Upper. Root is bound at the mesh origin,
    // hence the identity.
    ASSERT_EQ(m.skins.size(), 1u);
    EXPECT_EQ(m.skins[0].joints, (std::vector<int>{rootJoint, upper}));
    expectNear(m.skins[0].inverseBindMatrices[0], glm::mat4(1));
    expectNear(m.skins[0].inverseBindMatrices[1], glm::translate(glm::mat4(1), Vec3(0, -1, 0)));
  }
}

// Negating z alone turns every triangle's winding around, so the loader has to reverse the index
// order as well. This fails if either is done without the other.
TEST_F(ModelTest, MirroredTrianglesStillFaceOutwards) {
  const Model m = load("rig.gltf");
  const MeshData& hat = *m.meshes[m.nodes[m.findNode("Hat")].mesh].primitives[0].mesh;
  // The box surrounds its own origin, so the sum of a triangle's corners points outwards, and the
  // normal from its winding has to point the same way.
  for (std::size_t i = 0; i < hat.indices.size(); i += 3) {
    const Vec3 a = hat.vertices[hat.indices[i]].position, b = hat.vertices[hat.indices[i + 1]].position,
               c = hat.vertices[hat.indices[i + 2]].position;
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0) << "triangle " << i / 3;
  }
}

TEST_F(ModelTest, BrokenModelsAreRefusedWithTheFileNamed) {
  // Each entry pairs a file with a piece of the message it must cause. The numbers belong to the
  // test files: at 12 bytes a position, a view of 36 bytes holds three, while reaching byte 360
  // would take thirty.
  const struct {
    const char* file;
    const char* why;
  } cases[] = {
      {"absent.gltf", "no such file"},
      {"not_gltf.gltf", "content/models/not_gltf.gltf: "},
      {"missing_buffer.gltf", "names content/models/missing.bin, which is missing"},
      {"outside_content.gltf", "outside.bin, which lies outside the content folders"},
      {"accessor_past_view.gltf",
       "accessor 0 (primitive 0 of mesh 0 POSITION) reaches byte 360 of buffer view 0, "
       "which holds 36"},
      {"view_past_buffer.gltf", "buffer view 0 reaches byte 400 of buffer 0, which holds 44"},
      {"index_past_vertices.gltf", "index 2 is 7, past its 3 vertices"},
      {"required_extension.gltf", "requires the extension KHR_draco_mesh_compression"},
      {"points.gltf", "draws points; the game draws triangle lists only"},
      {"morph_targets.gltf", "has morph targets"},
      {"node_loop.gltf", "lies on a loop of nodes"},
      {"too_many_joints.gltf", "skin 0 has 65 joints; the game draws at most 64"},
      {"missing_image.gltf",
       "image 0 ('nothere.png') cannot be read: names content/models/nothere.png, which is missing"},
  };
  // Only ModelError counts as a refusal. Any other exception leaves the loop and fails the test,
  // and a file that loads reaches ADD_FAILURE.
  for (const auto& c : cases) {
    try {
      load(c.file);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const ModelError& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the very start, so the message has to open with
      // the file's name, not merely mention it.
      EXPECT_EQ(what.rfind(std::string("content/models/") + c.file + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
  }
}

// --- drawn through a MeshRenderer --------------------------------------------------------

class ModelSceneTest : public ModelTest {
 protected:
  // The base constructor has already filled the content folder, so content starts on a complete
  // one. The scene file is still to be written by each test.
  ModelSceneTest() {
    content = std::make_unique<Content>(engine, registry, root);
    installRender(engine, registry, *content, true);
  }
  // Call scene(), or write S.json, first. The reference belongs to the engine's object and is good
  // only until the renderer is destroyed.
  MeshRenderer& rider() {
    content->buildScene("S");
    auto o = engine.findByName("Rider");
    return *o->getComponent<MeshRenderer>();
  }
  // Gathers what stands now without running a frame, so a change made just before shows up at
  // once, and nothing due at the end of a frame has happened yet.
  FrameScene frame() { return engine.service<RenderService>()->gather(engine); }

  // content was built on the engine and the registry, so it is declared after them and destroyed
  // before them. The base class removes the files last.
  Engine engine;
  ComponentRegistry registry;
  std::unique_ptr<Content> content;
};

TEST_F(ModelSceneTest, TheModelsNodesBecomeObjectsAndItsPrimitivesAreDrawnAtThem) {
  scene(R"({"type": "MeshRenderer", "model": "models/rig.glb"})");
  MeshRenderer& r = rider();
  SceneObject& host = r.object();
  // The path starts below the renderer's own object: the model's root becomes a child of it.
  auto upper = host.findChild("Rig/Root/Upper");
  ASSERT_TRUE(upper.exists());
  EXPECT_EQ(r.modelNode("Upper"), upper);
  EXPECT_TRUE(host.findChild("Rig/Root/Upper/Hat").exists());
  EXPECT_TRUE(host.findChild("Rig/Column").exists());
  EXPECT_NEAR(upper->transform().localPosition().y, 1, 1e-6f);

  const FrameScene f = frame();
  // The tests below rely on this order: 0 is the textured column half, 1 the plain one, 2 the hat.
  ASSERT_EQ(f.meshes.size(), 3u);  // two column halves, one hat
  EXPECT_EQ(f.meshes[0].texture, r.model()->model().imageName(0));
  EXPECT_TRUE(f.meshes[1].texture.empty());
  EXPECT_NEAR(f.meshes[1].color.g, 0.7f, 1e-6f);
  ASSERT_NE(f.meshes[0].joints, nullptr);
  EXPECT_EQ(f.meshes[0].jointCount, 2u);
  EXPECT_EQ(f.meshes[2].joints, nullptr);  // the hat rides its bone rigidly
  expectNear(f.meshes[2].model, upper->findChild("Hat")->transform().localToWorld());
  // At rest every joint is where it was bound: no vertex moves.
  for (std::size_t j = 0; j < 2; ++j) expectNear(glm::mat4(f.meshes[0].joints[j]), glm::mat4(1));
}

TEST_F(ModelSceneTest, TurningABoneBendsTheSkinAndCarriesWhatHangsFromIt) {
  scene(R"({"type": "MeshRenderer", "model": "models/rig.gltf"})");
  MeshRenderer& r = rider();
  Handle<SceneObject> upper = r.modelNode("Upper");
  // Taken before the turn, though turning a bone about its own origin does not move that origin.
  const Vec3 elbow = upper->transform().position();
  upper->transform().setLocalEulerAngles({0, 0, 90});
  const FrameScene f = frame();
  ASSERT_NE(f.meshes[1].joints, nullptr);
  // A vertex at the column's top centre (mesh space (0, 2, 0)), wholly on Upper, ends up
  // one unit from the elbow along Upper's turned y axis.
  const glm::mat4 mesh = f.meshes[1].model;
  // The joint matrix takes the vertex from (0, 2, 0) to (0, 1, 0) in Upper's space, turns it to
  // (-1, 0, 0) and lifts it back to (-1, 1, 0), all in mesh space; the model matrix then places it
  // in the world. The joint product has three components, so w = 1 is added again.
  const Vec3 top = Vec3(mesh * glm::vec4(f.meshes[1].joints[1] * glm::vec4(0, 2, 0, 1), 1));
  const Vec3 want = elbow + upper->transform().rotation() * Vec3(0, 1, 0);
  EXPECT_NEAR(glm::distance(top, want), 0, 1e-4f);
  // Had the bone not turned, the expected point would be the resting one and the check above would
  // still pass. A quarter turn moves the top by about 1.41.
  EXPECT_GT(glm::distance(top, elbow + Vec3(0, 1, 0)), 0.5f);
  // Root did not turn: its joint still leaves its vertices alone.
  expectNear(glm::mat4(f.meshes[1].joints[0]), glm::mat4(1));
}

TEST_F(ModelSceneTest, TheRenderersMainTextureAndColourPaintOverTheModel) {
  scene(R"({"type": "MeshRenderer", "model": "models/rig.gltf", "color": [0.5, 1, 1, 1]})");
  MeshRenderer& r = rider();
  r.material().setTexture(kMainTexture, "textures/outfit2.png");  // as the bike's paint job does
  const FrameScene f = frame();
  ASSERT_EQ(f.meshes.size(), 3u);
  EXPECT_EQ(f.meshes[0].texture, "textures/outfit2.png");
  EXPECT_TRUE(f.meshes[1].texture.empty()) << "a plain-coloured material stays plain";
  EXPECT_TRUE(f.meshes[2].texture.empty());
  EXPECT_NEAR(f.meshes[1].color.r, 0.1f, 1e-6f);  // 0.5 of the paint's 0.2
  // An empty name takes the override away and brings the model's own texture back.
  r.material().setTexture(kMainTexture, "");
  EXPECT_EQ(frame().meshes[0].texture, r.model()->model().imageName(0));
}

TEST_F(ModelSceneTest, ANamedNodeDrawsItsSubtreeAtTheRenderersObject) {
  scene(R"({"type": "MeshRenderer", "model": "models/rig.gltf", "node": "Upper"})");
  MeshRenderer& r = rider();
  // The renderer's object stands in for the named node itself, so no child called Upper is made
  // and Hat hangs directly below.
  EXPECT_EQ(r.modelNode("Upper").get(), &r.object());
  ASSERT_TRUE(r.object().findChild("Hat").exists());
  EXPECT_FALSE(r.modelNode("Column").exists());
  const FrameScene f = frame();
  // Only the hat is drawn: the column lies outside Upper's subtree.
  ASSERT_EQ(f.meshes.size(), 1u);
  expectNear(f.meshes[0].model, r.object().findChild("Hat")->transform().localToWorld());
}

TEST_F(ModelSceneTest, ASceneCanNameABoneAsAChildAndTheModelTakesItOver) {
  std::ofstream(root / "scenes/S.json") << R"({"objects": [{"name": "Rider",
      "components": [{"type": "MeshRenderer", "model": "models/rig.gltf"}],
      "children": [{"name": "Rig", "children": [{"name": "Root", "children": [{"name": "Upper"}]}]}]}]})";
  MeshRenderer& r = rider();
  auto named = r.object().findChild("Rig/Root/Upper");
  EXPECT_EQ(r.modelNode("Upper"), named);
  EXPECT_EQ(named->childCount(), 1u);                           // the hat, made under the scene's own object
  EXPECT_NEAR(named->transform().localPosition().y, 1, 1e-6f);  // posed by the model
  // Still one child: the scene's Rig was matched by name, not given a twin beside it.
  EXPECT_EQ(r.object().childCount(), 1u);
}

TEST_F(ModelSceneTest, AnotherModelTakesTheRenderersPlaceWithFreshObjects) {
  scene(R"({"type": "MeshRenderer", "model": "models/rig.gltf"})");
  MeshRenderer& r = rider();
  const auto old = r.modelNode("Upper");
  // New objects are made at once, while the old ones wait for the end of a frame. Until then both
  // sets hang under the host, so nodes must not be matched by name with the outgoing ones.
  r.setModel({"models/rig.glb"});
  EXPECT_EQ(r.modelPath().path, "models/rig.glb");
  const auto now = r.modelNode("Upper");
  ASSERT_TRUE(now.exists());
  EXPECT_NE(now, old) << "the old model's objects are on their way out, not taken over";
  // Three and not six, although the old objects still exist.
  EXPECT_EQ(frame().meshes.size(), 3u);
  engine.runFrame(1.0 / 60);
  EXPECT_EQ(r.object().childCount(), 1u);
  EXPECT_THROW(r.setModel({"models/none.glb"}), std::exception);
  EXPECT_TRUE(r.modelNode("Upper").exists()) << "a missing file leaves the model drawn";
}

TEST_F(ModelSceneTest, RemovingTheRendererTakesTheObjectsItMade) {
  scene(R"({"type": "MeshRenderer", "model": "models/rig.gltf"})");
  MeshRenderer& r = rider();
  // Fetched while the renderer is alive: after the next frame r may no longer be used to reach it.
  SceneObject& host = r.object();
  engine.destroy(r);
  // Destruction is carried out by the frame, so the children are counted only after one has run.
  engine.runFrame(1.0 / 60);
  EXPECT_EQ(host.childCount(), 0u);
}

TEST_F(ModelSceneTest, ASceneLoadStopsAtABrokenModelOrAMissingNode) {
  // The Column case names a node that does exist, but its skin is moved by Root, which is Column's
  // sibling and would not be made.
  const struct {
    const char* renderer;
    const char* why;
  } cases[] = {
      {R"({"type": "MeshRenderer", "model": "models/points.gltf"})",
       "field 'model': unreadable file content/models/points.gltf: primitive 0 of mesh 0 draws points"},
      {R"({"type": "MeshRenderer", "model": "models/absent.glb"})", "missing file content/models/absent.glb"},
      {R"({"type": "MeshRenderer", "model": "models/rig.gltf", "node": "Tail"})",
       "field 'MeshRenderer.node': content/models/rig.gltf has no node 'Tail'"},
      {R"({"type": "MeshRenderer", "model": "models/rig.gltf", "node": "Column"})",
       "whose skin has the joint 'Root' outside that node"},
      {R"({"type": "MeshRenderer", "node": "Hat"})", "a node is drawn from a model"},
  };
  for (const auto& c : cases) {
    // Every pass rewrites the same S.json, so buildScene has to read the file afresh each time.
    scene(c.renderer);
    try {
      content->buildScene("S");
      ADD_FAILURE() << c.renderer << " loaded";
    } catch (const SceneLoadError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("content/scenes/S.json: object 'Rider'"), std::string::npos) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
    // A failed load leaves nothing behind. A half-built Rider would also be there to be found in
    // the next pass.
    EXPECT_FALSE(engine.findByName("Rider").exists());
  }
}

}  // namespace
}  // namespace stuntline
