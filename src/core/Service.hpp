// Engine services: the platform parts (input, network, physics world, scene manager,
// drawing) that take part in the phases of a frame. Each phase calls the services in
// the order they were added; one added during a frame joins from the next frame on.
#pragma once

namespace stuntline {

class Engine;

class Service {
 public:
  virtual ~Service() = default;
  // Phase 1: the frame's input snapshot; interface pointer events.
  virtual void inputPhase(Engine&) {}
  // Phase 2: network events, remote calls and state streams.
  virtual void networkPhase(Engine&) {}
  // Phase 4, once per fixed step after the components' physics step: step the world
  // and deliver contact events.
  virtual void physicsStep(Engine&, double /*step*/) {}
  // Phase 7, after the components' late work.
  virtual void latePhase(Engine&) {}
  // Phase 8, after the interface pass.
  virtual void drawPhase(Engine&) {}
  // Phase 9, after deferred destroys.
  virtual void endOfFrame(Engine&) {}
};

}  // namespace stuntline
