// stuntline-loadgen: N rooms of four players against a room server. Every player joins,
// streams one bike state at 60 Hz and sends one remote call at 40 Hz for S seconds, then
// leaves. Prints one JSON line with what was sent, what arrived, how long the relay took
// and, when the server runs on this machine, how much CPU it used.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadRoom.hpp"
#include "ServerProcess.hpp"

namespace {

constexpr const char* kUsage =
    "usage: stuntline-loadgen [--server HOST:PORT] [--rooms N] [--seconds S] [--threads T]\n"
    "\n"
    "  --server H:P   the room server (default 127.0.0.1:7350)\n"
    "  --rooms N      rooms of four players (default 10)\n"
    "  --seconds S    how long the players stream and call (default 10)\n"
    "  --threads T    client threads (default 8)\n"
    "  --first-room K number the rooms from K (default 0), so that a second, small\n"
    "                 loadgen can run beside a big one as a latency probe\n";

bool number(const std::string& s, long min, long max, long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= min && out <= max;
}

double percentile(std::vector<float>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stuntline::loadgen;
  std::string address = "127.0.0.1";
  long port = 7350, rooms = 10, seconds = 10, threads = 8, firstRoom = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "stuntline-loadgen: " << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--server") {
      const std::string v = value();
      const auto colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0 || !number(v.substr(colon + 1), 1, 65535, port)) {
        std::cerr << "stuntline-loadgen: --server takes HOST:PORT, not '" << v << "'\n";
        return 2;
      }
      address = v.substr(0, colon);
    } else if (a == "--rooms" || a == "--seconds" || a == "--threads" || a == "--first-room") {
      const std::string v = value();
      long& target = a == "--rooms"     ? rooms
                     : a == "--seconds" ? seconds
                     : a == "--threads" ? threads
                                        : firstRoom;
      if (!number(v, a == "--first-room" ? 0 : 1, a == "--threads" ? 64 : 100000, target)) {
        std::cerr << "stuntline-loadgen: " << a << " takes a whole number in range, not '" << v << "'\n";
        return 2;
      }
    } else {
      std::cerr << "stuntline-loadgen: unknown option '" << a << "'\n" << kUsage;
      return 2;
    }
  }
  threads = std::min(threads, rooms);

  std::vector<std::unique_ptr<LoadRooms>> groups;
  try {
    for (long t = 0, first = firstRoom; t < threads; ++t) {
      const long n = rooms / threads + (t < rooms % threads ? 1 : 0);
      groups.push_back(std::make_unique<LoadRooms>(address, static_cast<std::uint16_t>(port), first, n));
      first += n;
    }
  } catch (const std::exception& e) {
    std::cerr << "stuntline-loadgen: " << e.what() << '\n';
    return 1;
  }
  std::atomic<int> phase{static_cast<int>(Phase::Joining)};
  std::vector<std::thread> workers;
  for (auto& g : groups) workers.emplace_back([&g, &phase] { g->run(phase); });

  using Clock = std::chrono::steady_clock;
  auto ready = [&] {
    std::uint64_t n = 0;
    for (auto& g : groups) n += g->ready();
    return n;
  };
  const auto clients = static_cast<std::uint64_t>(rooms * 4);
  const auto joinDeadline = Clock::now() + std::chrono::seconds(30);
  while (ready() < clients && Clock::now() < joinDeadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ready() < clients) {
    std::cerr << "stuntline-loadgen: only " << ready() << " of " << clients
              << " players got into full rooms in 30 s; no load run\n";
    phase = static_cast<int>(Phase::Done);
    for (auto& w : workers) w.join();
    return 1;
  }

  const auto serverPid = address.starts_with("127.") || address == "localhost"
                             ? findUdpOwner(static_cast<std::uint16_t>(port))
                             : std::nullopt;
  const auto cpuStart = serverPid ? cpuSeconds(*serverPid) : std::nullopt;
  const auto wallStart = Clock::now();
  phase = static_cast<int>(Phase::Measuring);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const auto cpuEnd = serverPid ? cpuSeconds(*serverPid) : std::nullopt;
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
  phase = static_cast<int>(Phase::Draining);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  phase = static_cast<int>(Phase::Leaving);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  phase = static_cast<int>(Phase::Done);
  for (auto& w : workers) w.join();

  LoadFigures total;
  std::vector<float> relay;
  for (auto& g : groups) {
    LoadFigures f = g->figures();
    total.clients += f.clients;
    total.joined += f.joined;
    total.reliableSent += f.reliableSent;
    total.reliableExpected += f.reliableExpected;
    total.reliableReceived += f.reliableReceived;
    total.outOfOrder += f.outOfOrder;
    total.stateSent += f.stateSent;
    total.stateReceived += f.stateReceived;
    total.bytesSent += f.bytesSent;
    total.stateMessageBytes = f.stateMessageBytes;
    relay.insert(relay.end(), f.relayMs.begin(), f.relayMs.end());
  }
  const std::uint64_t lost =
      total.reliableExpected > total.reliableReceived ? total.reliableExpected - total.reliableReceived : 0;
  std::string cpu = "null";
  if (cpuStart && cpuEnd) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 100.0 * (*cpuEnd - *cpuStart) / wall);
    cpu = buf;
  }
  // What one bike's stream costs its owner: the message, plus ENet's 8-byte command
  // header for an unreliable sequenced send, 60 times a second (datagram headers are
  // shared with everything else that peer sends in the same flush).
  const double bikeBytesPerSecond = 60.0 * static_cast<double>(total.stateMessageBytes + 8);
  const double p50 = percentile(relay, 0.50), p99 = percentile(relay, 0.99);
  std::printf(
      "{\"clients\": %llu, \"rooms\": %ld, \"seconds\": %ld, \"reliable_sent\": %llu, \"reliable_lost\": "
      "%llu, "
      "\"reliable_out_of_order\": %llu, \"state_sent\": %llu, \"state_received\": %llu, \"relay_p50_ms\": "
      "%.3f, "
      "\"relay_p99_ms\": %.3f, \"server_cpu_percent\": %s, \"state_message_bytes\": %zu, "
      "\"bike_stream_bytes_per_second\": %.0f, \"client_sent_bytes_per_second\": %.0f}\n",
      static_cast<unsigned long long>(total.clients), rooms, seconds,
      static_cast<unsigned long long>(total.reliableSent), static_cast<unsigned long long>(lost),
      static_cast<unsigned long long>(total.outOfOrder), static_cast<unsigned long long>(total.stateSent),
      static_cast<unsigned long long>(total.stateReceived), p50, p99, cpu.c_str(), total.stateMessageBytes,
      bikeBytesPerSecond,
      static_cast<double>(total.bytesSent) / (wall + 2.0) /
          static_cast<double>(std::max<std::uint64_t>(1, total.clients)));
  return 0;
}
