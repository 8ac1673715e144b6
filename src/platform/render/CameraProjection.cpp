// Screen to world (see CameraProjection.hpp).
#include "platform/render/CameraProjection.hpp"

#include <algorithm>
#include <cmath>

namespace stuntline {

Vec3 screenToWorld(const CameraView& view, Vec2 screenSize, const Vec3& screen) {
  const float width = std::max(screenSize.x, 1.0f), height = std::max(screenSize.y, 1.0f);
  // Normalised device coordinates, -1 to 1 across the screen.
  const float ndcX = 2 * screen.x / width - 1, ndcY = 2 * screen.y / height - 1;
  // At a depth d the view is 2 d tan(fov / 2) high and as wide as the screen's aspect.
  const float halfHeight = screen.z * std::tan(glm::radians(view.fieldOfView) / 2);
  const Vec3 inView{ndcX * halfHeight * (width / height), ndcY * halfHeight, screen.z};
  return view.position + view.rotation * inView;
}

std::optional<Vec2> screenPointOf(const CameraView& view, Vec2 screenSize, const Vec3& world) {
  const Vec3 p = glm::conjugate(view.rotation) * (world - view.position);
  if (p.z <= 1e-4f) return std::nullopt;
  const float width = std::max(screenSize.x, 1.0f), height = std::max(screenSize.y, 1.0f);
  const float halfHeight = p.z * std::tan(glm::radians(view.fieldOfView) / 2);
  const float ndcX = p.x / (halfHeight * (width / height)), ndcY = p.y / halfHeight;
  return Vec2((ndcX + 1) / 2 * width, (ndcY + 1) / 2 * height);
}

}  // namespace stuntline
