// Collider components: the shapes that touch. A collider belongs to the nearest rigid body
// among its object and the object's ancestors; without one it is static, and a static
// collider whose transform moves follows it at the next step. A trigger collider never
// pushes; it reports entry and exit. The shape is sized by the object's scale when it
// enters the world (a later scale change needs a disable and enable).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/physics/PhysicsTypes.hpp"

namespace stuntline {

namespace detail {
struct ColliderRecord;
}  // namespace detail

// A collider's shape with the object's scale applied, in the collider's own frame
// (the object's frame moved to `center`).
struct ShapeSpec {
  enum class Kind { Box, Sphere, Capsule, Cylinder, Mesh };
  Kind kind = Kind::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule, cylinder
  float halfHeight = 0.5f;             // capsule: of the straight part; cylinder: whole
  int axis = 1;                        // capsule and cylinder: 0 x, 1 y, 2 z
  std::vector<Vec3> vertices;          // mesh
  std::vector<int> indices;            // mesh, three per triangle
  float volume() const;
};

class Collider : public Component {
 public:
  static constexpr std::string_view kTypeName = "Collider";
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  // Offset of the shape in the object's local frame.
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& local);
  float friction() const { return friction_; }
  float bounciness() const { return bounciness_; }

  // The world box around the shape, where it is now.
  Bounds bounds() const;
  // The rigid body this collider moves with; empty while it is static.
  Handle<RigidBody> attachedBody() const;
  bool inWorld() const { return !record_.expired(); }

  virtual ShapeSpec shapeSpec(const Vec3& scale) const = 0;

  void onBecameLive() override;
  void onBecameDormant() override;
  void onDestroying() override;

 protected:
  template <class C>
  static void describeCommon(FieldList<C>& f) {
    f.field("isTrigger", &Collider::isTrigger_)
        .field("center", &Collider::center_)
        .field("friction", &Collider::friction_)
        .field("bounciness", &Collider::bounciness_);
  }
  std::optional<FieldFault> validateCommon() const;
  // Rebuilds the collider in the world after a change of shape.
  void shapeChanged();

 private:
  detail::ColliderRecord* record() const { return record_.lock().get(); }

  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};
  float friction_ = 0.6f;
  float bounciness_ = 0;
  std::weak_ptr<detail::ColliderRecord> record_;  // the world's record while the collider is in it
};

class BoxCollider : public Collider {
 public:
  static constexpr std::string_view kTypeName = "BoxCollider";
  static void describe(FieldList<BoxCollider>& f) {
    describeCommon(f);
    f.field("size", &BoxCollider::size_);
  }
  std::optional<FieldFault> validate() const;
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& size) {
    size_ = size;
    shapeChanged();
  }
  ShapeSpec shapeSpec(const Vec3& scale) const override;

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  static constexpr std::string_view kTypeName = "SphereCollider";
  static void describe(FieldList<SphereCollider>& f) {
    describeCommon(f);
    f.field("radius", &SphereCollider::radius_);
  }
  std::optional<FieldFault> validate() const;
  float radius() const { return radius_; }
  void setRadius(float r) {
    radius_ = r;
    shapeChanged();
  }
  ShapeSpec shapeSpec(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

// A cylinder with half-sphere caps; `height` includes the caps, `direction` is the long
// axis (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
 public:
  static constexpr std::string_view kTypeName = "CapsuleCollider";
  static void describe(FieldList<CapsuleCollider>& f) {
    describeCommon(f);
    f.field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
  }
  std::optional<FieldFault> validate() const;
  ShapeSpec shapeSpec(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// A round cylinder of `height` along `direction` (0 x, 1 y, 2 z): wheels use z.
class CylinderCollider : public Collider {
 public:
  static constexpr std::string_view kTypeName = "CylinderCollider";
  static void describe(FieldList<CylinderCollider>& f) {
    describeCommon(f);
    f.field("radius", &CylinderCollider::radius_)
        .field("height", &CylinderCollider::height_)
        .field("direction", &CylinderCollider::direction_);
  }
  std::optional<FieldFault> validate() const;
  ShapeSpec shapeSpec(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 1;
  int direction_ = 1;
};

// A static triangle mesh, in the object's local frame. Either `vertices` and `indices`
// (three per triangle), or a track ribbon: `profile` is a polyline of points whose x and y
// are used; the ribbon runs from z = -width/2 to +width/2 along it, two triangles per
// segment, facing up for a profile drawn left to right. It cannot belong to a rigid body.
class MeshCollider : public Collider {
 public:
  static constexpr std::string_view kTypeName = "MeshCollider";
  static void describe(FieldList<MeshCollider>& f) {
    describeCommon(f);
    f.field("vertices", &MeshCollider::vertices_)
        .field("indices", &MeshCollider::indices_)
        .field("profile", &MeshCollider::profile_)
        .field("width", &MeshCollider::width_);
  }
  std::optional<FieldFault> validate() const;
  void setMesh(std::vector<Vec3> vertices, std::vector<int> indices);
  void setRibbon(std::vector<Vec3> profile, float width);
  std::size_t triangleCount() const;
  ShapeSpec shapeSpec(const Vec3& scale) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
  std::vector<Vec3> profile_;
  float width_ = 4;
};

}  // namespace stuntline
