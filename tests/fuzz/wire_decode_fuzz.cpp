// libFuzzer target for the room service's message decoder: any bytes either decode to a
// message that encodes back to the same bytes, or are refused with a reason. The compact
// bike state a decoded BikeState carries goes on through the game's reader: it reads back
// as values that pack to the same bytes, or is refused with a reason. Built and run by
// scripts/fuzz-wire.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "multiplayer/BikeStateFormat.hpp"
#include "platform/net/Messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stuntline::net;
  const DecodeResult r = decode(std::span(data, size));
  if (r.message) {
    const auto again = encode(*r.message);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    if (r.message->type == MessageType::BikeState || r.message->type == MessageType::BikeStateRelay) {
      const stuntline::race::BikeStatePacker packer;
      std::string why;
      if (const auto values = packer.unpack(r.message->packed, &why)) {
        if (packer.pack(*values) != r.message->packed) std::abort();
      } else if (why.empty()) {
        std::abort();
      }
    }
  } else if (r.error.empty()) {
    std::abort();
  }
  return 0;
}
