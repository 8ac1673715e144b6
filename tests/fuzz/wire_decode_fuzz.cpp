// libFuzzer target for the room service's message decoder: any bytes either decode to a
// message that encodes back to the same bytes, or are refused with a reason. Built and
// run by scripts/fuzz-wire.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/Messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stuntline::net;
  const DecodeResult r = decode(std::span(data, size));
  if (r.message) {
    const auto again = encode(*r.message);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  } else if (r.error.empty()) {
    std::abort();
  }
  return 0;
}
