/*
 * Fills the connection settings in two layers: read() starts from the defaults and replaces the
 * fields net.json names, and applyServerOption() can overwrite address and port on top, leaving
 * localServer alone. Both check a value before storing it, but a bad file throws while a bad
 * option comes back as false with a message. isLocal() judges the address by its text, without
 * resolving a name.
 */
#include "platform/net/ConnectionSettings.hpp"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/scene/JsonText.hpp"

namespace stuntline::net {

bool ConnectionSettings::isLocal() const {
  return address == "localhost" || address == "::1" || address.starts_with("127.");
}

ConnectionSettings ConnectionSettings::read(const std::filesystem::path& contentRoot) {
  ConnectionSettings s;
  const auto file = contentRoot / "net.json";
  if (!std::filesystem::is_regular_file(file)) return s;
  const std::string shown = "content/net.json";
  const nlohmann::json doc = readJsonFile(file, shown);
  if (!doc.is_object()) throw std::runtime_error(shown + ": expected an object");
  for (const auto& [key, value] : doc.items()) {
    if (key == "address") {
      if (!value.is_string() || value.get<std::string>().empty() ||
          value.get<std::string>().size() > kMaxAddressLength)
        throw std::runtime_error(shown + ": \"address\" needs a host name or address of at most " +
                                 std::to_string(kMaxAddressLength) + " characters");
      s.address = value.get<std::string>();
    } else if (key == "port") {
      // Compared as long long, so 70000 is refused; narrowed to 16 bits first, it would pass as
      // 4464.
      if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 65535)
        throw std::runtime_error(shown + ": \"port\" needs a whole number 1..65535");
      s.port = static_cast<std::uint16_t>(value.get<int>());
    } else if (key == "localServer") {
      if (!value.is_boolean()) throw std::runtime_error(shown + ": \"localServer\" needs true or false");
      s.localServer = value.get<bool>();
    } else {
      throw std::runtime_error(shown + ": unknown field \"" + key + "\"");
    }
  }
  return s;
}

bool ConnectionSettings::applyServerOption(std::string_view hostPort, ConnectionSettings& settings,
                                           std::string* error) {
  // The last colon splits, so ::1:7350 gives the address ::1 and port 7350.
  const auto colon = hostPort.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == hostPort.size()) {
    if (error) *error = "--server takes HOST:PORT, not '" + std::string(hostPort) + "'";
    return false;
  }
  int port = 0;
  const auto digits = hostPort.substr(colon + 1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars stops at the first character that is no digit, so 73x parses as 73 and only the end
  // check refuses it. Port 0 passes here and is judged below, once the address is known.
  if (ec != std::errc() || end != digits.data() + digits.size() || port < 0 || port > 65535) {
    if (error) *error = "--server port must be 1..65535, not '" + std::string(digits) + "'";
    return false;
  }
  // A copy, so that a refused port 0 leaves the caller's settings untouched.
  ConnectionSettings s = settings;
  s.address = std::string(hostPort.substr(0, colon));
  s.port = static_cast<std::uint16_t>(port);
  if (port == 0 && !s.isLocal()) {
    if (error) *error = "--server port 0 (a room server of this game on a free port) needs a local address";
    return false;
  }
  settings = std::move(s);
  return true;
}

}  // namespace stuntline::net
