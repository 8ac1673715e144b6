// Inside the physics module only: the Bullet objects behind the components and the world
// that steps them. Each rigid body is one btRigidBody whose shape is its solid colliders
// (one shape, or a compound when there are several or they sit off the centre of mass);
// each static collider and each trigger is a btCollisionObject of its own, so a trigger on
// a body is a shape that follows the body after every step.
//
// The world owns one record per component in it; the component keeps a weak reference to
// its record, which reads empty once the world lets the record go. The world reads the
// components' settings through their public accessors. The world's work is spread over
// the BulletWorld*.cpp files, one topic each.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Engine.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/RigidBody.hpp"

namespace stuntline::detail {

struct ColliderRecord;
struct JointRecord;

enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct BodyRecord {
  RigidBody* component = nullptr;
  SceneObject* object = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // null while the single solid is used as it is
  std::unique_ptr<btEmptyShape> empty;        // a body without solid colliders
  std::vector<ColliderRecord*> solids;        // compound child i is solids[i]
  std::vector<ColliderRecord*> triggers;
  Vec3 com{0, 0, 0};      // centre of mass in the object frame
  Vec3 autoCom{0, 0, 0};  // the volume-weighted centre of the solids
  btVector3 inertia{1, 1, 1};
  Vec3 lastPosition{0, 0, 0};  // the object's pose as last written or read
  Quat lastRotation = kIdentityRotation;
  btTransform lastGood = btTransform::getIdentity();  // centre-of-mass pose after the last sound step
  btVector3 velocityBefore{0, 0, 0};                  // as the step began, for the speed of a new contact
  btVector3 spinBefore{0, 0, 0};
  btVector3 centreBefore{0, 0, 0};
  bool frozen = false;
  bool leaving = false;  // on its way out of the world: its solids leave without rebuilding it
};

struct ColliderRecord {
  Collider* component = nullptr;
  SceneObject* object = nullptr;
  std::uint64_t id = 0;
  BodyRecord* body = nullptr;  // null: static
  bool waiting = false;        // belongs to a body that is not in the world yet
  bool trigger = false;
  int layer = 0;
  ShapeSpec outline;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btCollisionObject> own;          // static colliders and triggers
  btTransform local = btTransform::getIdentity();  // in the body object's frame
  Vec3 lastPosition{0, 0, 0};
  Quat lastRotation = kIdentityRotation;
};

struct JointRecord {
  Joint* component = nullptr;
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;  // null: the world
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback;
  btTransform frameA = btTransform::getIdentity();  // in A's object frame
  btTransform frameB = btTransform::getIdentity();  // in B's object frame (or the world)
  bool framesKnown = false;
};

class BulletWorld {
 public:
  explicit BulletWorld(Engine& engine);
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  Engine& engine() { return engine_; }

  // Each add returns the new record, which the world keeps until the matching remove.
  std::weak_ptr<BodyRecord> addBody(RigidBody& c);
  void removeBody(BodyRecord& b);
  void bodySettingsChanged(BodyRecord& b);
  void kinematicChanged(BodyRecord& b);
  void setCentreOfMass(BodyRecord& b, const Vec3& local);
  void teleport(BodyRecord& b, const Vec3& position, const Quat& rotation);

  std::weak_ptr<ColliderRecord> addCollider(Collider& c);
  void removeCollider(ColliderRecord& r);
  void forgetCollider(const Collider& c);
  // Takes the collider out and puts it back in with its shape built afresh: a new record.
  std::weak_ptr<ColliderRecord> refreshCollider(ColliderRecord& r);

  std::weak_ptr<JointRecord> addJoint(Joint& j);
  void removeJoint(JointRecord& j);
  void refreshJoint(JointRecord& j);

  void step(double dt);

  std::optional<RayHit> rayCast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                std::uint32_t layerMask, bool hitTriggers) const;
  void ignoreCollision(const Collider& a, const Collider& b, bool ignore);
  bool collisionIgnored(const Collider& a, const Collider& b) const;
  void ignoreLayerCollision(int a, int b, bool ignore);
  bool layerCollisionIgnored(int a, int b) const;
  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& g);

  // Where the collider's shape is now (its own frame in world space).
  btTransform colliderTransform(const ColliderRecord& c) const;
  Bounds bounds(const ColliderRecord& c) const;
  std::optional<Bounds> staticBounds() const;

  std::size_t bodyCount() const { return bodies_.size(); }
  std::size_t colliderCount() const;
  std::size_t jointCount() const;
  btDiscreteDynamicsWorld& dynamics() { return *world_; }

  // For the broadphase filter and the contact pass.
  bool pairAllowed(const ColliderRecord& a, const ColliderRecord& b) const;
  bool objectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const;
  ColliderRecord* colliderAt(const btCollisionObject* o, int childIndex) const;
  bool pointFilterNeeded() const { return pointFilterNeeded_; }

 private:
  class Dynamics;
  class Dispatcher;
  struct Filter;
  struct Pair {
    std::uint64_t lo, hi;
    ColliderRecord* a;
    ColliderRecord* b;
    bool trigger;
  };
  // A contact event with everything it names kept alive until it is delivered.
  struct Event {
    enum Kind { TriggerEntry, TriggerExit, CollisionEntry } kind;
    std::shared_ptr<Component> colliderA, colliderB;
    std::shared_ptr<SceneObject> objectA, bodyObjectA, objectB, bodyObjectB;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};            // from B towards A
    Vec3 relativeVelocity{0, 0, 0};  // A's minus B's
  };

  // Makes Bullet's parts (anew).
  void build();
  // Starts Bullet afresh when nothing is in the world any more.
  void renewIfEmpty();
  std::uint64_t idOf(const Collider& c);
  RigidBody* ownerOf(const Collider& c, const RigidBody* excluding) const;
  BodyRecord* recordOf(const RigidBody* c) const;
  void placeCollider(ColliderRecord& r, const RigidBody* excluding);
  void enterAsStatic(ColliderRecord& r);
  void enterOnBody(ColliderRecord& r, BodyRecord& b);
  void leaveWorld(ColliderRecord& r);
  void buildShape(ColliderRecord& r);
  // Rebuilds the body about its centre of mass: the given one, else the component's choice.
  void rebuildBody(BodyRecord& b, std::optional<Vec3> centre = std::nullopt);
  void applySettings(BodyRecord& b);
  void placeTriggers(BodyRecord& b);
  void refreshObject(btCollisionObject* o);
  void freeze(BodyRecord& b, const std::string& why);
  void detachJoints(BodyRecord& b);
  void tryBuild(JointRecord& j);
  void unbuild(JointRecord& j);
  void updateJointFrames(BodyRecord& b);
  void endPairsOf(ColliderRecord& r);
  void applyFilterChanges();
  void preStep(double dt);
  void postStep();
  void breakJoints();
  void collectContacts(std::vector<Event>& events);
  void deliver(std::vector<Event>& events);

  Engine& engine_;
  Vec3 gravity_{0, -9.81f, 0};
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<Filter> filter_;

  std::vector<std::shared_ptr<BodyRecord>> bodies_;  // parents before children
  std::vector<std::shared_ptr<ColliderRecord>> colliders_;
  std::vector<std::shared_ptr<JointRecord>> joints_;
  std::unordered_map<const Collider*, std::uint64_t> ids_;  // kept until the collider is freed
  std::uint64_t nextId_ = 1;

  std::array<std::uint32_t, 32> layerIgnores_{};
  std::set<std::pair<std::uint64_t, std::uint64_t>> pairIgnores_;
  std::vector<std::uint64_t> refilter_;  // colliders whose pairs are to be found again
  bool refilterAll_ = false;
  bool pointFilterNeeded_ = false;
  bool used_ = false;  // something has been in Bullet's parts since they were made

  std::vector<Pair> active_;  // sorted by (lo, hi)
  std::vector<Event> pendingExits_;
};

// The collider's own frame (object frame moved to the scaled centre) in world space.
btTransform colliderWorldPose(const Collider& c);

}  // namespace stuntline::detail
