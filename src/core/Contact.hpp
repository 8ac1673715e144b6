// What a trigger or collision event tells the components involved: the other collider,
// its object, and the object of the rigid body it belongs to.
#pragma once

#include "core/Handle.hpp"
#include "core/Math.hpp"

namespace stuntline {

class SceneObject;
class Component;

struct Contact {
  Handle<Component> ownCollider;
  Handle<Component> otherCollider;
  Handle<SceneObject> otherObject;      // object of the other collider
  Handle<SceneObject> otherBodyObject;  // object of the other collider's rigid body, or otherObject
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec3 relativeVelocity{0, 0, 0};
};

}  // namespace stuntline
