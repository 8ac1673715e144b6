// The web addresses the menu opens, from content/links.json:
//   { "rateUs": "https://..." }
// A missing file or field, or a value that is not a plain https address, leaves the
// address empty and says why in one message naming the file: the game runs on without
// the link. Installed as a service by the menu module.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Service.hpp"

namespace stuntline {

struct LinkSettings : public Service {
  static constexpr std::size_t kMaxAddressLength = 2000;
  std::string rateUs;   // the store page of RATE US; empty when none is set
  std::string problem;  // why an address is empty; empty when the file is sound

  static LinkSettings read(const std::filesystem::path& contentRoot);
  // An address the link opener may be handed: "https://" and a host, at most
  // kMaxAddressLength characters, with no spaces, quotes, angle brackets, backslashes or
  // control characters (nothing a shell or a browser would read as more than one address).
  static bool isWebAddress(std::string_view address);
};

}  // namespace stuntline
