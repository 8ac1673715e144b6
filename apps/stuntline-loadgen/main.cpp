// stuntline-loadgen: N rooms of four players against a room server. Every player joins,
// sends what a racing game sends for S seconds (its bike state once a frame of the race's
// 40 a second, and a reliable probe call twice a second), then leaves. Prints one JSON
// line with what was sent, what arrived, how long the relay took, what a player put on
// the wire (counted at its socket) and, when the server runs on this machine, how much
// CPU it used.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoadRoom.hpp"
#include "ServerProcess.hpp"

namespace {

// Drives a load run through one atomic phase that the client threads share. main() divides the
// rooms among LoadRooms objects, gives each a thread, waits until the players are in full rooms,
// then moves the phase through Measuring, Draining, Leaving and Done. While the threads run it
// reads just the atomic counters of LoadRooms; the detailed figures are gathered after the threads
// are joined. Rates come from the difference of two readings of those counters, losses from
// expected minus received.
constexpr const char* kUsage =
    "usage: stuntline-loadgen [--server HOST:PORT] [--rooms N] [--seconds S] [--threads T]\n"
    "\n"
    "  --server H:P   a room server (default 127.0.0.1:7350); give it again, or give\n"
    "                 H:P,H:P,..., for several: room r goes to server r mod count\n"
    "  --rooms N      rooms of four players (default 10)\n"
    "  --seconds S    how long the players stream and call, 2 or more (default 10)\n"
    "  --threads T    client threads (default 8)\n"
    "  --first-room K number the rooms from K (default 0), so that a second, small\n"
    "                 loadgen can run beside a big one as a latency probe\n"
    "  --read-per-frame  read once a frame, right before sending, as the game does:\n"
    "                 acknowledgements ride in the frame's datagram, and the relay\n"
    "                 times include the wait for the frame\n"
    "  --join-elsewhere  the three joiners of a room first connect to the server after\n"
    "                 the room's, which sends them on to it\n"
    "  --churn        the last player of each room (a quarter of all) drops out at random\n"
    "                 (8 s in the room on average; one drop in three without a word) and\n"
    "                 comes back 0.5 to 3 s later; stayers_reliable_lost counts the calls\n"
    "                 lost between the players who stay\n"
    "  --memory-every S  print the server processes' resident memory every S seconds\n"
    "  --spin         the client threads never sleep waiting for datagrams. On one machine\n"
    "                 the server's sends wake a sleeping client thread, and on loopback\n"
    "                 the server pays for that wake-up; with --spin (and the load generator\n"
    "                 on cores of its own) the server's figures are its own\n";

// from_chars writes `out` before the range is checked, so a false result can leave an out-of-range
// number there: "70000" for a port returns false with 70000 stored. The callers end the program on
// false, so that number is not used.
bool number(const std::string& s, long min, long max, long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= min && out <= max;
}

// Takes the value at rank p * (n - 1), rounded down, without interpolating: for four samples and p
// = 0.5 the rank is 1.5, so the second smallest is returned. nth_element reorders `v` instead of
// sorting it fully, which is why the vector is not const. No samples give 0.
double percentile(std::vector<float>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

}  // namespace

// The exit status is 2 for a bad command line, 1 when the sockets cannot be set up or the rooms do
// not fill in time, and 0 after a completed run, however many messages were lost.
int main(int argc, char** argv) {
  using namespace stuntline::loadgen;
  std::vector<Endpoint> servers;
  long rooms = 10, seconds = 10, threads = 8, firstRoom = 0;
  bool readPerFrame = false, joinElsewhere = false, churn = false, spin = false;
  long memoryEvery = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances the loop's own `i`, so the value is not read again as an option. A missing value
    // ends the process here, and callers need no check for it.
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
    } else if (a == "--spin") {
      spin = true;
    } else if (a == "--churn") {
      churn = true;
    } else if (a == "--memory-every") {
      const std::string v = value();
      if (!number(v, 1, 3600, memoryEvery)) {
        std::cerr << "stuntline-loadgen: --memory-every takes 1..3600 seconds, not '" << v << "'\n";
        return 2;
      }
    } else if (a == "--join-elsewhere") {
      joinElsewhere = true;
    } else if (a == "--read-per-frame") {
      readPerFrame = true;
    } else if (a == "--server") {
      const std::string list = value();
      // The `<=` gives an empty last item its turn, so "a:1," is refused: after the first item
      // `at` is 4, the length of the list, and the item read there is empty. After a proper last
      // item `at` is one past the length and the loop ends.
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string v = list.substr(at, comma - at);
        // The last colon separates the port, so a host may contain colons itself; an empty host is
        // refused.
        const auto colon = v.rfind(':');
        long port = 0;
        if (colon == std::string::npos || colon == 0 || !number(v.substr(colon + 1), 1, 65535, port)) {
          std::cerr << "stuntline-loadgen: --server takes HOST:PORT, not '" << v << "'\n";
          return 2;
        }
        // Each further --server appends to the list, and the order counts, since a room's number
        // modulo the list's size picks its server.
        servers.push_back({v.substr(0, colon), static_cast<std::uint16_t>(port)});
        at = comma + 1;
      }
    } else if (a == "--rooms" || a == "--seconds" || a == "--threads" || a == "--first-room") {
      const std::string v = value();
      // A reference to the chosen variable lets one check and one message serve four options.
      long& target = a == "--rooms"     ? rooms
                     : a == "--seconds" ? seconds
                     : a == "--threads" ? threads
                                        : firstRoom;
      // --seconds starts at 2 because the first second is left out of the datagram and byte
      // counts; a run of 1 would leave `seconds - 1` = 0 seconds to count over.
      if (!number(v,
                  a == "--first-room" ? 0
                  : a == "--seconds"  ? 2
                                      : 1,
                  a == "--threads" ? 64 : 100000, target)) {
        std::cerr << "stuntline-loadgen: " << a << " takes a whole number in range, not '" << v << "'\n";
        return 2;
      }
    } else {
      std::cerr << "stuntline-loadgen: unknown option '" << a << "'\n" << kUsage;
      return 2;
    }
  }
  // With no more threads than rooms, each LoadRooms below gets at least one room.
  threads = std::min(threads, rooms);
  if (servers.empty()) servers.push_back({"127.0.0.1", 7350});

  std::vector<std::unique_ptr<LoadRooms>> groups;
  try {
    // Sockets are numbered from the first room on, so a second loadgen beside this one
    // (--first-room) takes other loopback addresses.
    int socket = static_cast<int>(firstRoom) * 4 / LoadRooms::kPlayersPerSocket + 1;
    for (long t = 0, first = firstRoom; t < threads; ++t) {
      // The first rooms % threads threads take one room more: 10 rooms on 8 threads give 2, 2, 1,
      // 1, 1, 1, 1, 1.
      const long n = rooms / threads + (t < rooms % threads ? 1 : 0);
      groups.push_back(
          std::make_unique<LoadRooms>(servers, first, n, socket, readPerFrame, joinElsewhere, churn));
      // Advances by the sockets really opened, since a small group opens more than its player
      // count needs: 2 rooms are 8 players and would fit one socket, but take four. The next group
      // then starts at number 5 when this one started at 1.
      socket += groups.back()->sockets();
      first += n;
    }
  } catch (const std::exception& e) {
    // No thread has been started yet, so returning here leaves nothing to stop or join.
    std::cerr << "stuntline-loadgen: " << e.what() << '\n';
    return 1;
  }
  std::atomic<int> phase{static_cast<int>(Phase::Joining)};
  std::vector<std::thread> workers;
  // The threads hold references to elements of `groups` and to `phase`, so `groups` must not grow
  // or shrink from here on, and both must outlive the joins.
  for (auto& g : groups) workers.emplace_back([&g, &phase, spin] { g->run(phase, spin ? 0 : 1); });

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
    // Going straight to Done makes run() return. The joins must come before the return, as
    // destroying a thread that is still joinable ends the program.
    phase = static_cast<int>(Phase::Done);
    for (auto& w : workers) w.join();
    return 1;
  }

  // The server processes on this machine, each once, however many of its ports we use.
  std::vector<pid_t> serverPids;
  // A port whose owner is not found is skipped, so the list can cover fewer processes than there
  // are servers.
  for (const auto& s : servers)
    if (s.address.starts_with("127.") || s.address == "localhost")
      if (auto pid = findUdpOwner(s.port);
          pid && std::find(serverPids.begin(), serverPids.end(), *pid) == serverPids.end())
        serverPids.push_back(*pid);
  // One unreadable process makes the whole sum empty, so a partial sum is never reported as the
  // servers' CPU time.
  auto serverCpu = [&]() -> std::optional<double> {
    if (serverPids.empty()) return std::nullopt;
    double sum = 0;
    for (pid_t pid : serverPids) {
      const auto c = cpuSeconds(pid);
      if (!c) return std::nullopt;
      sum += *c;
    }
    return sum;
  };
  auto datagrams = [&] {
    std::uint64_t n = 0;
    for (auto& g : groups) n += g->datagramsSent();
    return n;
  };
  auto wireOut = [&] {
    std::uint64_t n = 0;
    for (auto& g : groups) n += g->wireBytesSent();
    return n;
  };
  auto wireIn = [&] {
    std::uint64_t n = 0;
    for (auto& g : groups) n += g->wireBytesReceived();
    return n;
  };
  // CPU and wall time span the whole measuring phase, while the datagram and byte counts start a
  // second later; each is divided by its own duration.
  const auto cpuStart = serverCpu();
  const auto wallStart = Clock::now();
  phase = static_cast<int>(Phase::Measuring);
  // The first second settles the frames; the datagram count is taken over the rest.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::uint64_t datagramsStart = datagrams();
  const std::uint64_t wireOutStart = wireOut(), wireInStart = wireIn();
  const auto countStart = Clock::now();
  if (memoryEvery > 0) {
    // The servers' resident memory now and then, to see it stay flat over a long run.
    const auto end = Clock::now() + std::chrono::seconds(seconds - 1);
    // `next` moves in fixed steps from the start, so the time spent printing does not add up. With
    // 10 seconds and a step of 4, lines come about 1, 5 and 9 seconds into the measuring.
    for (auto next = Clock::now(); next < end; next += std::chrono::seconds(memoryEvery)) {
      std::this_thread::sleep_until(std::min(next, end));
      std::cerr << "stuntline-loadgen: at "
                << static_cast<long>(std::chrono::duration<double>(Clock::now() - wallStart).count())
                << " s server memory (kB):";
      // A process that can no longer be read prints 0, which keeps the columns in place.
      for (pid_t pid : serverPids) std::cerr << ' ' << residentKb(pid).value_or(0);
      std::cerr << '\n';
    }
    std::this_thread::sleep_until(end);
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(seconds - 1));
  }
  // The closing readings are taken before the phase changes, so that draining and leaving do not
  // count in the rates.
  const std::uint64_t datagramsEnd = datagrams();
  const std::uint64_t wireOutEnd = wireOut(), wireInEnd = wireIn();
  const double countWall = std::chrono::duration<double>(Clock::now() - countStart).count();
  const auto cpuEnd = serverCpu();
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
  // In this phase the players stop sending but still count what arrives, so messages under way at
  // the end are not taken for lost.
  phase = static_cast<int>(Phase::Draining);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // The players send their leave and disconnect in this phase. The pause gives that time to go
  // out, because run() stops servicing its sockets once it sees Done.
  phase = static_cast<int>(Phase::Leaving);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  phase = static_cast<int>(Phase::Done);
  for (auto& w : workers) w.join();

  LoadFigures total;
  std::vector<float> relay, reliableRelay;
  for (auto& g : groups) {
    LoadFigures f = g->figures();
    total.clients += f.clients;
    total.joined += f.joined;
    total.reliableSent += f.reliableSent;
    total.reliableExpected += f.reliableExpected;
    total.reliableReceived += f.reliableReceived;
    total.outOfOrder += f.outOfOrder;
    total.stateSent += f.stateSent;
    total.stateExpected += f.stateExpected;
    total.stateReceived += f.stateReceived;
    total.bytesSent += f.bytesSent;
    total.redirects += f.redirects;
    total.stayersExpected += f.stayersExpected;
    total.stayersReceived += f.stayersReceived;
    total.drops += f.drops;
    // The first pass grows the empty vectors with zeros; later passes find the same size, as the
    // groups share one server list, and keep the sums.
    total.expectedByServer.resize(f.expectedByServer.size());
    total.receivedByServer.resize(f.receivedByServer.size());
    for (std::size_t i = 0; i < f.expectedByServer.size(); ++i) {
      total.expectedByServer[i] += f.expectedByServer[i];
      total.receivedByServer[i] += f.receivedByServer[i];
    }
    // Assigned rather than added: it is the size of one sample message, the same in each group.
    total.stateMessageBytes = f.stateMessageBytes;
    // The samples are pooled because the percentiles of separate threads cannot be combined into
    // one for the whole run.
    relay.insert(relay.end(), f.relayMs.begin(), f.relayMs.end());
    reliableRelay.insert(reliableRelay.end(), f.reliableRelayMs.begin(), f.reliableRelayMs.end());
  }
  // The counts are unsigned, so receiving more than expected would wrap to a huge number without
  // this floor at 0.
  const std::uint64_t lost =
      total.reliableExpected > total.reliableReceived ? total.reliableExpected - total.reliableReceived : 0;
  std::string lostByServer;
  for (std::size_t i = 0; i < total.expectedByServer.size(); ++i) {
    const auto e = total.expectedByServer[i], r = total.receivedByServer[i];
    // Each server has its own floor at 0, so the list need not add up to `lost`: 10 expected and 8
    // received on one server, 10 and 11 on another, give "2, 0" while `lost` is 1.
    lostByServer += (i ? ", " : "") + std::to_string(e > r ? e - r : 0);
  }
  std::string cpu = "null";
  if (cpuStart && cpuEnd) {
    char buf[32];
    // 100 stands for one core fully used, and the sum over several processes or threads can pass
    // it: 15 CPU seconds in 10 seconds print 150.0.
    std::snprintf(buf, sizeof buf, "%.1f", 100.0 * (*cpuEnd - *cpuStart) / wall);
    cpu = buf;
  }
  // What one racing player put on the wire and took off it, counted at the sockets over
  // the counted seconds: everything ENet sent and received, and the IPv4 and UDP headers
  // of every datagram.
  const double perPlayer = countWall * static_cast<double>(std::max<std::uint64_t>(1, total.clients));
  // Bytes per player-second: 40 players over 9 seconds make 360, so 1440000 bytes come to 4000 a
  // second for each.
  const double bikeBytesPerSecond = static_cast<double>(wireOutEnd - wireOutStart) / perPlayer;
  const double bikeBytesInPerSecond = static_cast<double>(wireInEnd - wireInStart) / perPlayer;
  const double p50 = percentile(relay, 0.50), p99 = percentile(relay, 0.99);
  const double reliableP99 = percentile(reliableRelay, 0.99);
  const std::uint64_t stateLost =
      total.stateExpected > total.stateReceived ? total.stateExpected - total.stateReceived : 0;
  // The CPU figure goes in unquoted, as a number or the JSON word null. stayers_reliable_lost is a
  // signed difference without a floor, unlike the other losses, and is 0 without --churn because
  // neither of its counts moves then.
  std::printf(
      "{\"clients\": %llu, \"rooms\": %ld, \"seconds\": %ld, \"reliable_sent\": %llu, \"reliable_lost\": "
      "%llu, "
      "\"reliable_out_of_order\": %llu, \"state_sent\": %llu, \"state_received\": %llu, \"relay_p50_ms\": "
      "%.3f, "
      "\"relay_p99_ms\": %.3f, \"reliable_relay_p99_ms\": %.3f, \"state_lost\": %llu, "
      "\"server_cpu_percent\": %s, \"state_message_bytes\": %zu, "
      "\"player_wire_bytes_sent_per_second\": %.0f, \"player_wire_bytes_received_per_second\": %.0f, "
      "\"client_datagrams_per_second\": %.0f, \"servers\": %zu, \"redirects\": %llu, "
      "\"reliable_lost_by_server\": [%s], \"drops\": %llu, \"stayers_reliable_lost\": %lld}\n",
      static_cast<unsigned long long>(total.clients), rooms, seconds,
      static_cast<unsigned long long>(total.reliableSent), static_cast<unsigned long long>(lost),
      static_cast<unsigned long long>(total.outOfOrder), static_cast<unsigned long long>(total.stateSent),
      static_cast<unsigned long long>(total.stateReceived), p50, p99, reliableP99,
      static_cast<unsigned long long>(stateLost), cpu.c_str(), total.stateMessageBytes, bikeBytesPerSecond,
      bikeBytesInPerSecond, static_cast<double>(datagramsEnd - datagramsStart) / countWall, servers.size(),
      static_cast<unsigned long long>(total.redirects), lostByServer.c_str(),
      static_cast<unsigned long long>(total.drops),
      static_cast<long long>(total.stayersExpected) - static_cast<long long>(total.stayersReceived));
  return 0;
}
