// Handles: every reference from one component to an object or component. A handle reads
// empty once its target is destroyed, and using an empty handle throws EmptyHandleError,
// which the frame loop catches per hook, so nothing ever dangles.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace stuntline {

class EmptyHandleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  explicit Handle(const std::shared_ptr<T>& target) : weak_(target), raw_(target.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : weak_(other.weak_), raw_(other.raw_) {}

  // True while the target lives and has not been asked to be destroyed.
  bool exists() const { return !weak_.expired() && !raw_->markedForDestroy(); }
  explicit operator bool() const { return exists(); }
  // True once the target is gone for good (freed), or never was set.
  bool empty() const { return weak_.expired(); }

  // The target; it still answers between the destroy call and the end of the frame.
  T* get() const {
    if (weak_.expired()) throw EmptyHandleError(std::string("empty handle to ") + kindName());
    return raw_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // The target or null, without throwing (for code that tests before use).
  T* tryGet() const { return exists() ? raw_ : nullptr; }
  std::shared_ptr<T> lock() const { return weak_.lock(); }

  template <class U>
  Handle<U> as() const {
    if (weak_.expired()) return {};
    return Handle<U>(std::dynamic_pointer_cast<U>(weak_.lock()));
  }

  template <class U>
  bool operator==(const Handle<U>& other) const {
    return !weak_.owner_before(other.weak_) && !other.weak_.owner_before(weak_) && raw_ == other.raw_;
  }
  bool refersTo(const T* target) const { return !weak_.expired() && raw_ == target; }
  void reset() {
    weak_.reset();
    raw_ = nullptr;
  }

 private:
  template <class U>
  friend class Handle;
  static std::string kindName() {
    if constexpr (requires { T::kTypeName; }) {
      return std::string(T::kTypeName);
    } else {
      return "object";
    }
  }
  std::weak_ptr<T> weak_;
  T* raw_ = nullptr;
};

}  // namespace stuntline
