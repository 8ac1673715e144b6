// Registers the physics component types with a component registry and installs the
// physics world service, for the game and for tests that load scenes.
#pragma once

#include <memory>

#include "core/Engine.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace stuntline {

inline void addPhysicsComponents(ComponentRegistry& registry) {
  registry.add<RigidBody>()
      .add<BoxCollider>()
      .add<SphereCollider>()
      .add<CapsuleCollider>()
      .add<CylinderCollider>()
      .add<MeshCollider>()
      .add<HingeJoint>()
      .add<ConfigurableJoint>();
}

inline PhysicsWorld& installPhysicsWorld(Engine& engine) {
  return engine.addService(std::make_shared<PhysicsWorld>(engine));
}

}  // namespace stuntline
