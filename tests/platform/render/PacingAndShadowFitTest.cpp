// Frame pacing keeps a steady beat (no drift from rounding the waits), and the sun's shadow
// map is fitted to the view: never over the old box's size, whole texels that stay put in
// the world as the camera glides, a map that does not shrink once made, and one that covers
// only what takes the shadow when that is known.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/render/ShadowFit.hpp"
#include "platform/render/WindowRunner.hpp"

namespace stuntline {
namespace {

using Clock = WindowRunner::Clock;
using std::chrono::microseconds;

TEST(FramePacing, DeadlinesKeepABeatAndStartAgainAfterAStall) {
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 54));
  const Clock::time_point start{};
  Clock::time_point deadline = start + period;
  // Frames that finish anywhere inside their period: the deadlines stay on the beat, so
  // 54 frames take one second to within a microsecond, not 55.2 of them.
  for (int i = 1; i < 54; ++i) {
    const Clock::time_point finished = deadline - period + microseconds(100 * (i % 7));
    deadline = nextDeadline(deadline, finished, period);
  }
  EXPECT_LT(std::chrono::abs(deadline - (start + std::chrono::seconds(1))), microseconds(1));
  // A frame a little late is made up for by the next one's shorter wait.
  const Clock::time_point late = deadline + period / 2;
  EXPECT_EQ(nextDeadline(deadline, late, period), deadline + period);
  // A stall of several periods starts the beat again rather than rushing frames out.
  const Clock::time_point stalled = deadline + 5 * period;
  EXPECT_EQ(nextDeadline(deadline, stalled, period), stalled);
}

ShadowView sideView(float x) {
  ShadowView v;
  v.eye = {x, 2, -8};
  v.lightDirection = glm::normalize(Vec3(0.4f, -1.0f, 0.3f));
  return v;
}

TEST(ShadowFit, FittedToTheViewWithinTheOldBoxAndOnWholeTexels) {
  const ShadowFit a = fitShadow(sideView(10.0f));
  EXPECT_GE(a.mapSize.x, kShadowMapStep);
  EXPECT_LE(a.mapSize.x, kShadowMapMax);
  EXPECT_LE(a.mapSize.y, kShadowMapMax);
  EXPECT_EQ(a.mapSize.x % kShadowMapStep, 0);
  EXPECT_EQ(a.mapSize.y % kShadowMapStep, 0);
  // The point the camera looks at, and the ground below the camera, are in the map.
  for (const Vec3 world : {Vec3(10, 2, 0), Vec3(10, 0, 0), Vec3(4, 0, 0), Vec3(16, 0, 0)}) {
    const glm::vec4 p = a.lightViewProj * glm::vec4(world, 1);
    EXPECT_LT(std::abs(p.x), 1.0f) << world.x;
    EXPECT_LT(std::abs(p.y), 1.0f) << world.x;
    EXPECT_LT(std::abs(p.z), 1.0f) << world.x;
  }
  // Moved by a fraction of a texel, the map's texel grid stays where it was in the world.
  const ShadowFit b = fitShadow(sideView(10.0f + kShadowTexel * 0.3f));
  ASSERT_EQ(a.mapSize, b.mapSize);
  const Vec3 ground(12, 0, 0);
  const glm::vec4 pa = a.lightViewProj * glm::vec4(ground, 1), pb = b.lightViewProj * glm::vec4(ground, 1);
  const float texelsA = (pa.x * 0.5f + 0.5f) * static_cast<float>(a.mapSize.x);
  const float texelsB = (pb.x * 0.5f + 0.5f) * static_cast<float>(b.mapSize.x);
  const float shift = texelsA - texelsB;  // whole texels when the grid held still
  EXPECT_NEAR(shift, std::round(shift), 1e-2f);
}

TEST(ShadowFit, AMapOnceMadeIsNotAskedSmaller) {
  ShadowView wide = sideView(0);
  wide.fieldOfView = 90;
  ShadowView narrow = sideView(0);
  narrow.fieldOfView = 20;
  const ShadowFit big = fitShadow(wide);
  const ShadowFit small = fitShadow(narrow);
  EXPECT_LE(small.mapSize.x * small.mapSize.y, big.mapSize.x * big.mapSize.y);
  narrow.mapSize = big.mapSize;
  EXPECT_EQ(fitShadow(narrow).mapSize, glm::max(big.mapSize, small.mapSize));
}

// A side-on track: what takes the shadow is a band 4 m deep, so the map covers only the
// view's part of that band, in fewer texels, and still every point of it the camera sees.
TEST(ShadowFit, FittedToWhatTakesTheShadowWhenThatIsKnown) {
  ShadowView banded = sideView(10.0f);
  banded.receivers = WorldBox{{-500, -20, -2}, {500, 20, 2}};
  const ShadowFit whole = fitShadow(sideView(10.0f)), band = fitShadow(banded);
  EXPECT_LT(band.mapSize.x * band.mapSize.y * 2, whole.mapSize.x * whole.mapSize.y);
  for (const Vec3 world : {Vec3(10, 0, 0), Vec3(4, -1, 2), Vec3(16, 3, -2), Vec3(10, 2, 1.5f)}) {
    const glm::vec4 p = band.lightViewProj * glm::vec4(world, 1);
    EXPECT_LT(std::abs(p.x), 1.0f) << world.x << " " << world.z;
    EXPECT_LT(std::abs(p.y), 1.0f) << world.x << " " << world.z;
  }
  // Nothing that takes a shadow in the view: the smallest map.
  banded.receivers = WorldBox{{-500, -20, 80}, {500, 20, 84}};
  EXPECT_EQ(fitShadow(banded).mapSize, glm::ivec2(kShadowMapStep));
}

}  // namespace
}  // namespace stuntline
