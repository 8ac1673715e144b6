// Progress of work that finishes on a later frame (an asynchronous scene load); a timed
// sequence can wait on it.
#pragma once

namespace stuntline {

struct AsyncOperation {
  float progress = 0;  // 0..1
  bool done = false;
  bool failed = false;
};

}  // namespace stuntline
