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

}  // namespace stuntline
