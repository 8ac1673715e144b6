// Physics benchmarks: one world step of 25 jointed bodies (five carts) on a 2,000-triangle
// track through the game's physics layer and through raw Bullet with the same bodies, and a
// batch of 10,000 ray casts. The step ratio (layer / raw) is the layer's overhead.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/Engine.hpp"
#include "platform/physics/PhysicsModule.hpp"
#include "platform/scene/Content.hpp"

namespace {

using namespace stuntline;

// Both worlds loop to this count, and each cart has five bodies and four joints, so the raw world
// holds 25 bodies and 20 joints.
constexpr int kCarts = 5;
constexpr int kTrackPoints = 1001;  // 1,000 segments, two triangles each
constexpr float kStep = 0.02f;
// Untimed steps: 50 of 0.02 s make one second. The wheels start at most 1.3 above the track, a
// fall of about half a second under 9.81, so timing begins with the carts in contact rather than
// in free fall.
constexpr int kWarmUp = 50;

float trackHeight(float x) { return 0.3f * std::sin(x * 0.3f); }
// Carts stand at x = 0, 20, 40, 60 and 80, inside the track's span of -10 to 990 and too far apart
// to touch at the start.
float cartX(int i) { return 20.0f * static_cast<float>(i); }

// Writes the scene as text: the track first, then each cart with joints that name their partner by
// path, such as "Cart0/Body". Sizes, masses, offsets and anchors are repeated by hand in
// RawWorld::addCart, so a change here needs the same change there or the two step times stop being
// comparable.
std::string sceneJson() {
  std::ostringstream s;
  s << R"({"objects": [{"name": "Track", "components": [{"type": "MeshCollider", "width": 4, "profile": [)";
  // The comma goes before each point but the first, which keeps the array valid JSON; x runs from
  // -10 to 990 in steps of 1.
  for (int i = 0; i < kTrackPoints; ++i) {
    const float x = -10.0f + static_cast<float>(i);
    s << (i ? "," : "") << "[" << x << "," << trackHeight(x) << ",0]";
  }
  // Closes the profile, the collider, the component list and the track object, but leaves the
  // object array open for the carts, each of which brings its own leading comma.
  s << "]}]}";
  for (int c = 0; c < kCarts; ++c) {
    const std::string n = "Cart" + std::to_string(c);
    s << R"(, {"name": ")" << n << R"(", "position": [)" << cartX(c) << R"(, 1, 0], "children": [
      {"name": "Body", "position": [0, 1.2, 0], "components": [{"type": "BoxCollider", "size": [2, 0.3, 0.6]},
        {"type": "RigidBody", "mass": 20, "constraints": 56}]},
      {"name": "RearFork", "position": [-0.8, 0.8, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.6, 0.2]},
        {"type": "RigidBody", "mass": 2, "constraints": 56},
        {"type": "HingeJoint", "connectedBody": ")"
      << n << R"(/Body", "anchor": [0, 0.3, 0], "axis": [0, 0, 1],
         "useLimits": true, "lowerLimit": -5, "upperLimit": 5}]},
      {"name": "FrontFork", "position": [0.8, 0.8, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.6, 0.2]},
        {"type": "RigidBody", "mass": 2, "constraints": 56},
        {"type": "ConfigurableJoint", "connectedBody": ")"
      << n << R"(/Body", "anchor": [0, 0.3, 0],
         "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
         "angularXMotion": "locked", "angularYMotion": "locked", "angularZMotion": "locked"}]},
      {"name": "RearWheel", "position": [-0.8, 0.5, 0], "components": [{"type": "CylinderCollider", "radius": 0.5, "height": 0.3, "direction": 2},
        {"type": "RigidBody", "mass": 5, "constraints": 56, "maxAngularVelocity": 60},
        {"type": "ConfigurableJoint", "connectedBody": ")"
      << n << R"(/RearFork", "axis": [0, 0, 1],
         "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
         "angularXMotion": "free", "angularYMotion": "locked", "angularZMotion": "locked"}]},
      {"name": "FrontWheel", "position": [0.8, 0.5, 0], "components": [{"type": "CylinderCollider", "radius": 0.5, "height": 0.3, "direction": 2},
        {"type": "RigidBody", "mass": 5, "constraints": 56, "maxAngularVelocity": 60},
        {"type": "ConfigurableJoint", "connectedBody": ")"
      << n << R"(/FrontFork", "axis": [0, 0, 1],
         "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
         "angularXMotion": "free", "angularYMotion": "locked", "angularZMotion": "locked"}]}]})";
  }
  s << "]}";
  return s.str();
}

// The carts through the game's layer: a scene file loaded into an engine.
struct LayerWorld {
  // The process id in the name keeps two benchmark runs at the same time from sharing, or
  // deleting, each other's folder.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("stuntline-bench-" + std::to_string(::getpid()));
  // Members are built in the order declared: the world needs the engine, and the content needs the
  // engine, the registry and the folder, so these lines can't be reordered freely.
  Engine engine;
  ComponentRegistry registry;
  PhysicsWorld& world = installPhysicsWorld(engine);
  Content content{engine, registry, dir};
  LayerWorld() {
    // The component types have to be in the registry before buildScene meets their names in the
    // file.
    addPhysicsComponents(registry);
    std::filesystem::create_directories(dir / "scenes");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before buildScene is called.
    std::ofstream(dir / "scenes" / "Bench.json") << sceneJson();
    content.buildScene("Bench");
  }
  ~LayerWorld() {
    // The loop walks a copy of the root list, so it stays valid if destroying changes the
    // original. The flush then frees the objects while the engine and the world still exist, since
    // members are destroyed only after this body.
    for (const auto& r : std::vector(engine.roots())) engine.destroy(*r);
    engine.flushDestroys();
    std::filesystem::remove_all(dir);
  }
  void step() { world.physicsStep(engine, kStep); }
};

// The same carts built straight on Bullet.
struct RawWorld {
  // Bullet keeps plain pointers to what it is given, so the order matters: the world comes after
  // the parts it is built from, and the vertex and index arrays outlive the mesh that points into
  // them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  RawWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    for (int i = 0; i < kTrackPoints; ++i) {
      const float x = -10.0f + static_cast<float>(i);
      // Two vertices per point, at z = -2 and z = 2, give the width of 4 that the scene file asks
      // for.
      vertices.insert(vertices.end(), {x, trackHeight(x), -2, x, trackHeight(x), 2});
    }
    // Segment i joins vertices 2i to 2i + 3: segment 0 gives triangles 0,1,2 and 2,1,3. The 1,000
    // segments make 6,000 indices, or 2,000 triangles.
    for (int i = 0; i + 1 < kTrackPoints; ++i)
      indices.insert(indices.end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 2, 2 * i + 1, 2 * i + 3});
    // The array refers to both vectors without copying them, so neither may grow after this point.
    mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
        kTrackPoints * 2, vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
    shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true));
    auto track = std::make_unique<btCollisionObject>();
    track->setCollisionShape(shapes.back().get());
    track->setFriction(0.6f);
    world.addCollisionObject(track.get());
    objects.push_back(std::move(track));
    for (int c = 0; c < kCarts; ++c) addCart(btVector3(cartX(c), 1, 0));
  }
  ~RawWorld() {
    // Joints leave the world before the bodies they refer to; the owning pointers free both only
    // after this body has run.
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  // Builds a body, adds it to the world and keeps ownership of it and its shape here. The returned
  // pointer stays valid as the vectors grow, because only the owning pointers move.
  btRigidBody* body(std::unique_ptr<btCollisionShape> shape, float mass, const btVector3& at) {
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_friction = 0.6f;
    auto b = std::make_unique<btRigidBody>(info);
    // A sleeping cart would cost almost nothing to step, so sleep is turned off to keep the load
    // the same in each timed step.
    b->setActivationState(DISABLE_DEACTIVATION);
    // Movement is held to the x-y plane and rotation to the z axis.
    b->setLinearFactor(btVector3(1, 1, 0));
    b->setAngularFactor(btVector3(0, 0, 1));
    b->setDamping(0, 0.05f);
    btRigidBody* raw = b.get();
    world.addRigidBody(raw);
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(b));
    return raw;
  }
  // Frames at `anchor` (world) with the given basis, in each body's frame.
  void link(std::unique_ptr<btTypedConstraint> j) {
    // True stops linked bodies colliding with each other. They overlap by design: a wheel reaches
    // 1.0 above the cart's root while its fork starts at 0.5.
    world.addConstraint(j.get(), true);
    joints.push_back(std::move(j));
  }
  // The inverse body transform turns a world frame into a local one: a fork centred at y = 1.8
  // with its anchor at y = 2.1 gets a local anchor of 0.3, as in the scene file.
  static btTransform frameIn(const btRigidBody& b, const btMatrix3x3& basis, const btVector3& anchor) {
    return b.getCenterOfMassTransform().inverse() * btTransform(basis, anchor);
  }
  void addCart(const btVector3& root) {
    // Bullet boxes and cylinders take half extents, so the scene's 2 x 0.3 x 0.6 body becomes 1,
    // 0.15, 0.3.
    btRigidBody* frame =
        body(std::make_unique<btBoxShape>(btVector3(1, 0.15f, 0.3f)), 20, root + btVector3(0, 1.2f, 0));
    btRigidBody* rearFork =
        body(std::make_unique<btBoxShape>(btVector3(0.1f, 0.3f, 0.1f)), 2, root + btVector3(-0.8f, 0.8f, 0));
    btRigidBody* frontFork =
        body(std::make_unique<btBoxShape>(btVector3(0.1f, 0.3f, 0.1f)), 2, root + btVector3(0.8f, 0.8f, 0));
    btRigidBody* rearWheel = body(std::make_unique<btCylinderShapeZ>(btVector3(0.5f, 0.5f, 0.15f)), 5,
                                  root + btVector3(-0.8f, 0.5f, 0));
    btRigidBody* frontWheel = body(std::make_unique<btCylinderShapeZ>(btVector3(0.5f, 0.5f, 0.15f)), 5,
                                   root + btVector3(0.8f, 0.5f, 0));
    const btMatrix3x3 hingeBasis(0, -1, 0, 1, 0, 0, 0, 0, 1);  // z along the hinge axis
    const btMatrix3x3 wheelBasis(0, 0, -1, 0, 1, 0, 1, 0, 0);  // x along the axle
    const btVector3 rearTop = root + btVector3(-0.8f, 1.1f, 0), frontTop = root + btVector3(0.8f, 1.1f, 0);
    auto hinge = std::make_unique<btHingeConstraint>(
        *rearFork, *frame, frameIn(*rearFork, hingeBasis, rearTop), frameIn(*frame, hingeBasis, rearTop));
    hinge->setLimit(-5 * SIMD_RADS_PER_DEG, 5 * SIMD_RADS_PER_DEG);
    link(std::move(hinge));
    auto fork = std::make_unique<btGeneric6DofSpring2Constraint>(
        *frontFork, *frame, frameIn(*frontFork, btMatrix3x3::getIdentity(), frontTop),
        frameIn(*frame, btMatrix3x3::getIdentity(), frontTop));
    // Equal limits lock an axis. The linear limits are left alone because this constraint starts
    // with them at zero, already locked.
    fork->setAngularLowerLimit(btVector3(0, 0, 0));
    fork->setAngularUpperLimit(btVector3(0, 0, 0));
    link(std::move(fork));
    for (auto [wheel, holder] : {std::pair{rearWheel, rearFork}, std::pair{frontWheel, frontFork}}) {
      const btVector3 at = wheel->getCenterOfMassPosition();
      auto axle = std::make_unique<btGeneric6DofSpring2Constraint>(
          *wheel, *holder, frameIn(*wheel, wheelBasis, at), frameIn(*holder, wheelBasis, at));
      // A lower limit above the upper one frees an axis, so the wheel spins about x, the axle,
      // while y and z stay locked.
      axle->setAngularLowerLimit(btVector3(1, 0, 0));
      axle->setAngularUpperLimit(btVector3(-1, 0, 0));
      link(std::move(axle));
    }
  }
  // Time step and fixed step are equal, so a call advances one whole step with no remainder to
  // carry over.
  void step() { world.stepSimulation(kStep, 1, kStep); }
};

void BM_StepThroughLayer(benchmark::State& state) {
  LayerWorld w;
  for (int i = 0; i < kWarmUp; ++i) w.step();
  for (auto _ : state) w.step();
  state.counters["bodies"] = static_cast<double>(w.world.bodyCount());
  state.counters["joints"] = static_cast<double>(w.world.jointCount());
}
BENCHMARK(BM_StepThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_StepRawBullet(benchmark::State& state) {
  RawWorld w;
  for (int i = 0; i < kWarmUp; ++i) w.step();
  for (auto _ : state) w.step();
  // The track is a collision object too, so it is taken off to leave the carts' bodies.
  state.counters["bodies"] = static_cast<double>(w.world.getNumCollisionObjects() - 1);
  state.counters["joints"] = static_cast<double>(w.world.getNumConstraints());
}
BENCHMARK(BM_StepRawBullet)->Unit(benchmark::kMicrosecond);

void BM_TenThousandRayCasts(benchmark::State& state) {
  LayerWorld w;
  for (int i = 0; i < kWarmUp; ++i) w.step();
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int i = 0; i < 10000; ++i) {
      // x runs from -5 to 894.9 and the last 1,000 rays repeat the first. Each ray falls from y =
      // 5 to -5, across the track, and z = 0.5 passes beside the carts, whose widest part reaches
      // only 0.3.
      const float x = -5.0f + static_cast<float>(i % 9000) * 0.1f;
      hits += w.world.rayCast({x, 5, 0.5f}, {0, -1, 0}, 10).has_value();
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_TenThousandRayCasts)->Unit(benchmark::kMillisecond);

}  // namespace
