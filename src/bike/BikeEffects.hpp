// The small per-frame effects of the bike, as plain formulas: the engine-sound pitch that
// follows the rear wheel's spin under throttle, the exhaust emitter's rate, the length of
// the visible rear springs and when the tyre-landing sound is due.
#pragma once

namespace stuntline::effects {

inline constexpr float kMinPitch = 0.5f;
inline constexpr float kMaxPitch = 1.8f;
inline constexpr float kExhaustRate = 50;  // particles per second of the running bike

// The controlled bike's pitch: under throttle 1 + 2 dt |omega|^2 / speed, else falling by 2 dt.
float controlledPitch(float pitch, bool accelerate, float wheelSpin, float speed, double dt);
// Every frame tick, controlled or not: the pitch falls by a further 2 dt.
float settledPitch(float pitch, double dt);
// 0 while rolling backwards or out of control, else kExhaustRate (standing still included).
float exhaustRate(bool controllable, float bodyVelocityX);
// The y scale of the rear springs for the distance between the rear wheel and the frame.
float springScale(float distance);
// The landing sound plays once, in the first frame tick after air time: true then.
bool tyreLandingDue(bool inAir, bool& canPlayTireSound);

}  // namespace stuntline::effects
