// Where the game finds the room service: content/net.json
//   { "address": "127.0.0.1", "port": 7350, "localServer": true }
// overridden by --server HOST:PORT. With localServer on, a game that finds nothing
// answering at a local address starts the server inside itself. Port 0 at a local
// address starts that server at once, on a free port the log names ("on port N"), for
// games started together that must not pick a port and hope it stays free.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stuntline::net {

struct ConnectionSettings {
  static constexpr std::uint16_t kDefaultPort = 7350;
  // The longest host name there can be.
  static constexpr std::size_t kMaxAddressLength = 253;
  std::string address = "127.0.0.1";
  std::uint16_t port = kDefaultPort;
  bool localServer = true;

  // 127.x.x.x, ::1 or localhost.
  bool isLocal() const;

  // The settings file under the content folder; defaults when it is missing. Throws
  // std::runtime_error naming the file and the field when it is broken.
  static ConnectionSettings read(const std::filesystem::path& contentRoot);
  // "HOST:PORT" into `settings`; false with `error` set when it is not one (port 0 only
  // at a local address).
  static bool applyServerOption(std::string_view hostPort, ConnectionSettings& settings, std::string* error);
};

}  // namespace stuntline::net
