/*
 * Turns collider settings into scaled shapes and keeps each live collider registered with the
 * physics world. The lifecycle hooks add and remove the world's record, which the component holds
 * only weakly, so an expired record means it is not in the world. Setters store the new value and
 * then call shapeChanged, which has the world refresh the record if there is one. Each validate
 * checks its own fields before the shared ones, and shapeSpec derives the dimensions from a scale
 * passed in by the caller.
 */
#include "platform/physics/Colliders.hpp"

#include <cmath>
#include <numbers>

#include "core/Engine.hpp"
#include "platform/physics/BulletWorld.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace stuntline {

// A capsule is its straight part plus one full sphere for the two caps: radius 0.5 and halfHeight
// 0.5 give about 0.785 + 0.524 = 1.309. A mesh is treated as a surface and counts as 0.
float ShapeSpec::volume() const {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (kind) {
    case Kind::Box:
      return 8 * halfExtents.x * halfExtents.y * halfExtents.z;
    case Kind::Sphere:
      return 4.0f / 3.0f * pi * radius * radius * radius;
    case Kind::Capsule:
      return pi * radius * radius * 2 * halfHeight + 4.0f / 3.0f * pi * radius * radius * radius;
    case Kind::Cylinder:
      return pi * radius * radius * 2 * halfHeight;
    case Kind::Mesh:
      return 0;
  }
  return 0;
}

namespace {
detail::BulletWorld* worldOf(const Component& c) {
  auto* w = c.engine().service<PhysicsWorld>();
  if (!w) throw std::runtime_error("no physics world service is installed");
  return &w->internals();
}

// NaN fails the comparison and infinity fails the second test, so both are refused along with 0
// and negatives.
bool positive(float v) { return v > 0 && std::isfinite(v); }
float largest(float a, float b) { return a > b ? a : b; }
// Scale of the two axes across `axis`.
float across(const Vec3& scale, int axis) {
  // A round cross-section cannot be stretched unevenly, so the larger scale wins: scale (1, 2, 3)
  // with axis 1 gives 3.
  return axis == 0   ? largest(scale.y, scale.z)
         : axis == 1 ? largest(scale.x, scale.z)
                     : largest(scale.x, scale.y);
}
std::optional<FieldFault> checkDirection(int direction) {
  if (direction < 0 || direction > 2) return FieldFault{"direction", "must be 0 (x), 1 (y) or 2 (z)"};
  return std::nullopt;
}
}  // namespace

Collider::~Collider() = default;

void Collider::onBecameLive() {
  auto* world = worldOf(*this);
  if (!inWorld()) record_ = world->addCollider(*this);
}
void Collider::onBecameDormant() {
  if (auto* r = record()) worldOf(*this)->removeCollider(*r);
}
// forgetCollider runs even when there is no record, as a dormant collider may already have been
// removed.
void Collider::onDestroying() {
  auto* w = worldOf(*this);
  if (auto* r = record()) w->removeCollider(*r);
  w->forgetCollider(*this);
}

void Collider::setTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setCenter(const Vec3& local) {
  center_ = local;
  shapeChanged();
}

// Does nothing outside the world, where the next onBecameLive picks up the new values. The
// returned record must be stored, since record() and inWorld() go by it.
void Collider::shapeChanged() {
  if (auto* r = record()) record_ = worldOf(*this)->refreshCollider(*r);
}

std::optional<FieldFault> Collider::validateCommon() const {
  // Written as a negated comparison so that NaN is refused too; the same form is used for
  // bounciness.
  if (!(friction_ >= 0)) return FieldFault{"friction", "cannot be negative"};
  if (!(bounciness_ >= 0 && bounciness_ <= 1)) return FieldFault{"bounciness", "must lie in [0, 1]"};
  return std::nullopt;
}

// Uses the world's record when there is one. Otherwise it fills a temporary record from the
// current transform, without adding anything to the world.
Bounds Collider::bounds() const {
  if (const auto* r = record()) return worldOf(*this)->bounds(*r);
  // Not in the world: the shape where the transform puts it.
  detail::ColliderRecord probe;
  probe.component = const_cast<Collider*>(this);
  probe.object = &object();
  probe.outline = shapeSpec(glm::abs(transform().lossyScale()));
  probe.waiting = true;
  if (probe.outline.kind == ShapeSpec::Kind::Mesh) {
    // Starts inside out so that the first vertex sets both corners.
    Bounds b{Vec3(INFINITY), Vec3(-INFINITY)};
    for (const Vec3& v : probe.outline.vertices) {
      // The vertices were already scaled by shapeSpec, so only the centre offset is scaled here,
      // before rotation and translation.
      const Vec3 w =
          transform().position() + transform().rotation() * (v + center_ * transform().lossyScale());
      b.min = glm::min(b.min, w);
      b.max = glm::max(b.max, w);
    }
    // Without vertices the inside-out infinite box would be returned, so an empty mesh gives
    // default bounds instead.
    return probe.outline.vertices.empty() ? Bounds{} : b;
  }
  return worldOf(*this)->bounds(probe);
}

Handle<RigidBody> Collider::attachedBody() const {
  const auto* r = record();
  if (!r || !r->body) return {};
  return r->body->component->handleAs<RigidBody>();
}

// --- shapes ------------------------------------------------------------------------------

std::optional<FieldFault> BoxCollider::validate() const {
  if (!positive(size_.x) || !positive(size_.y) || !positive(size_.z))
    return FieldFault{"size", "every side of a box must be above 0"};
  return validateCommon();
}
ShapeSpec BoxCollider::shapeSpec(const Vec3& scale) const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Box;
  // Full sides become half sides: size 2 at scale 3 gives 3.
  s.halfExtents = size_ * scale * 0.5f;
  return s;
}

std::optional<FieldFault> SphereCollider::validate() const {
  if (!positive(radius_)) return FieldFault{"radius", "a sphere needs a radius above 0"};
  return validateCommon();
}
ShapeSpec SphereCollider::shapeSpec(const Vec3& scale) const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Sphere;
  // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1, 2,
  // 3) becomes 1.5.
  s.radius = radius_ * largest(scale.x, largest(scale.y, scale.z));
  return s;
}

std::optional<FieldFault> CapsuleCollider::validate() const {
  if (!positive(radius_)) return FieldFault{"radius", "a capsule needs a radius above 0"};
  if (!positive(height_)) return FieldFault{"height", "a capsule needs a height above 0"};
  if (auto f = checkDirection(direction_)) return f;
  return validateCommon();
}
ShapeSpec CapsuleCollider::shapeSpec(const Vec3& scale) const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Capsule;
  s.axis = direction_;
  s.radius = radius_ * across(scale, direction_);
  const float full = height_ * scale[direction_];
  // The caps are taken out of the full height. Height 2 with radius 0.5 leaves a half height of
  // 0.5; height 0.8 is less than the two caps, so it becomes 0 and the shape is a sphere of radius
  // 0.5.
  s.halfHeight = full > 2 * s.radius ? full / 2 - s.radius : 0;
  return s;
}

std::optional<FieldFault> CylinderCollider::validate() const {
  if (!positive(radius_)) return FieldFault{"radius", "a cylinder needs a radius above 0"};
  if (!positive(height_)) return FieldFault{"height", "a cylinder needs a height above 0"};
  if (auto f = checkDirection(direction_)) return f;
  return validateCommon();
}
ShapeSpec CylinderCollider::shapeSpec(const Vec3& scale) const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Cylinder;
  s.axis = direction_;
  s.radius = radius_ * across(scale, direction_);
  s.halfHeight = height_ * scale[direction_] / 2;
  return s;
}

// --- triangle meshes ---------------------------------------------------------------------

std::optional<FieldFault> MeshCollider::validate() const {
  if (!profile_.empty()) {
    if (!vertices_.empty() || !indices_.empty())
      return FieldFault{"profile", "give either a profile or vertices and indices, not both"};
    if (profile_.size() < 2) return FieldFault{"profile", "a ribbon needs at least two points"};
    if (!positive(width_)) return FieldFault{"width", "a ribbon needs a width above 0"};
  } else {
    // The empty case needs its own test because 0 is also divisible by 3.
    if (indices_.empty() || indices_.size() % 3 != 0)
      return FieldFault{"indices", "a mesh needs three indices per triangle and at least one triangle"};
    for (int i : indices_)
      if (i < 0 || static_cast<std::size_t>(i) >= vertices_.size())
        return FieldFault{"indices", "index " + std::to_string(i) + " is not a vertex"};
  }
  // Looks through every ancestor, since a body anywhere above would claim this collider; the
  // object itself is checked after the loop.
  for (const SceneObject* o = object().parent(); o; o = o->parent())
    if (o->getComponent<RigidBody>())
      return FieldFault{"vertices", "a triangle mesh cannot belong to a rigid body"};
  if (object().getComponent<RigidBody>())
    return FieldFault{"vertices", "a triangle mesh cannot belong to a rigid body"};
  return validateCommon();
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // A non-empty profile takes precedence in shapeSpec and triangleCount, so it has to go for the
  // new mesh to be used.
  profile_.clear();
  shapeChanged();
}

void MeshCollider::setRibbon(std::vector<Vec3> profile, float width) {
  profile_ = std::move(profile);
  width_ = width;
  vertices_.clear();
  indices_.clear();
  shapeChanged();
}

std::size_t MeshCollider::triangleCount() const {
  // Each segment between neighbouring points gives two triangles, so 4 points give 6. The
  // subtraction is reached only with at least one point.
  return profile_.empty() ? indices_.size() / 3 : 2 * (profile_.size() - 1);
}

ShapeSpec MeshCollider::shapeSpec(const Vec3& scale) const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Mesh;
  if (profile_.empty()) {
    s.vertices.reserve(vertices_.size());
    for (const Vec3& v : vertices_) s.vertices.push_back(v * scale);
    s.indices = indices_;
    return s;
  }
  // Point i at the back edge is 2i, at the front edge 2i + 1; each segment is two
  // triangles wound so that, for a profile running towards +x, they face +y.
  const float half = width_ / 2;
  for (const Vec3& p : profile_) {
    s.vertices.push_back(Vec3(p.x, p.y, -half) * scale);
    s.vertices.push_back(Vec3(p.x, p.y, half) * scale);
  }
  // The first segment yields (0, 1, 2) and (2, 1, 3), sharing the edge between 1 and 2. Reordering
  // the indices would turn the surface to face down.
  for (int i = 0; i + 1 < static_cast<int>(profile_.size()); ++i) {
    const int b0 = 2 * i, f0 = 2 * i + 1, b1 = 2 * i + 2, f1 = 2 * i + 3;
    s.indices.insert(s.indices.end(), {b0, f0, b1, b1, f0, f1});
  }
  return s;
}

}  // namespace stuntline
