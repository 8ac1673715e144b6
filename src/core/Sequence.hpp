// Timed sequences: C++20 coroutines owned by the component that starts them. Inside one,
//   co_await waitSeconds(2.0);   // game time
//   co_await nextFrame();
//   co_await waitFor(loadOperation);
// A sequence runs at once up to its first wait when started, is resumed by the engine
// between frame ticks and the late work, and stops when its component is destroyed or its
// object deactivated.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "core/AsyncOperation.hpp"

namespace stuntline {

enum class WaitKind { None, Seconds, Frame, Operation };

class Sequence {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    std::shared_ptr<AsyncOperation> operation;
    std::exception_ptr error;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using CoroHandle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool finished() const { return !handle_ || handle_.done(); }
  promise_type& promise() const { return handle_.promise(); }
  // Runs to the next wait (or the end). Any exception is kept in the promise.
  void resume() {
    if (handle_ && !handle_.done()) {
      handle_.promise().wait = WaitKind::None;
      handle_.resume();
    }
  }

 private:
  explicit Sequence(CoroHandle h) : handle_(h) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  CoroHandle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::shared_ptr<AsyncOperation> operation;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::CoroHandle h) noexcept {
    auto& p = h.promise();
    p.wait = kind;
    p.seconds = seconds;
    p.operation = operation;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits until at least `seconds` of game time have passed (never less than one frame).
inline detail::WaitAwaiter waitSeconds(double seconds) { return {WaitKind::Seconds, seconds, nullptr}; }
// Waits until the next frame.
inline detail::WaitAwaiter nextFrame() { return {WaitKind::Frame, 0, nullptr}; }
// Waits until the operation reports done (checked from the next frame on).
inline detail::WaitAwaiter waitFor(std::shared_ptr<AsyncOperation> op) {
  return {WaitKind::Operation, 0, std::move(op)};
}

}  // namespace stuntline
