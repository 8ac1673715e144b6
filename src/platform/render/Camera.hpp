// The camera the world is drawn from (the first live one), with its lens and the sky
// behind everything: a gradient from the horizon colour up to the top colour, and the
// haze that fades far things into the horizon colour.
#pragma once

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/render/CameraProjection.hpp"

namespace stuntline {

class Camera : public Component {
 public:
  static constexpr std::string_view kTypeName = "Camera";
  static void describe(FieldList<Camera>& f) {
    f.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("skyTop", &Camera::skyTop)
        .field("skyHorizon", &Camera::skyHorizon)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd);
  }

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  Color skyTop{0.23f, 0.45f, 0.78f, 1};
  Color skyHorizon{0.78f, 0.87f, 0.95f, 1};
  // Far things fade into the horizon colour from fogStart to fogEnd metres away.
  float fogStart = 60;
  float fogEnd = 700;

  // Where and how this camera looks from now.
  CameraView view() const;
  // The world point at a screen pixel of a screen `screenSize` pixels large, `screen.z`
  // in front of the camera (see screenToWorld).
  Vec3 screenToWorldPoint(const Vec3& screen, Vec2 screenSize) const {
    return screenToWorld(view(), screenSize, screen);
  }

  void onBecameLive() override;
  void onBecameDormant() override;
};

// The sun: parallel light along its object's forward axis, with an ambient fill. The
// first live one lights the scene and casts the shadows.
class DirectionalLight : public Component {
 public:
  static constexpr std::string_view kTypeName = "DirectionalLight";
  static void describe(FieldList<DirectionalLight>& f) {
    f.field("color", &DirectionalLight::color)
        .field("intensity", &DirectionalLight::intensity)
        .field("ambient", &DirectionalLight::ambient)
        .field("shadows", &DirectionalLight::shadows);
  }

  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  Color ambient{0.35f, 0.38f, 0.45f, 1};
  bool shadows = true;

  void onBecameLive() override;
  void onBecameDormant() override;
};

}  // namespace stuntline
