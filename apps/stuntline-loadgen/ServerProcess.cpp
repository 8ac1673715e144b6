/*
 * Reads Linux's /proc to tie a UDP port to a process and to measure that process. The port leads
 * to a socket inode in the kernel's tables, and the inode is then matched against the descriptors
 * of the running processes. The pid found that way is what the CPU and memory readers take.
 * Nothing is kept between calls, so two CPU readings must be subtracted by the caller.
 */
#include "ServerProcess.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace stuntline::loadgen {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> socketInode(const char* table, std::uint16_t port) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string slot, local, remote, st, queues, timer, retr, uid, timeout, inode;
    row >> slot >> local >> remote >> st >> queues >> timer >> retr >> uid >> timeout >> inode;
    const auto colon = local.rfind(':');
    if (colon == std::string::npos) continue;
    // The port is in hex after the last colon: 1CB6 is 7350. The address is not compared, so the
    // first row with the port wins.
    if (std::stoul(local.substr(colon + 1), nullptr, 16) == port) return inode;
  }
  return std::nullopt;
}

}  // namespace

std::optional<pid_t> findUdpOwner(std::uint16_t port) {
  auto inode = socketInode("/proc/net/udp", port);
  if (!inode) inode = socketInode("/proc/net/udp6", port);
  if (!inode) return std::nullopt;
  const std::string wanted = "socket:[" + *inode + "]";
  std::error_code ec;
  for (const auto& proc : fs::directory_iterator("/proc", ec)) {
    const std::string name = proc.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code fdEc;
    // A descriptor directory that cannot be opened gives an empty range through fdEc, and the scan
    // goes on.
    for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
      std::error_code linkEc;
      if (fs::read_symlink(fd.path(), linkEc).string() == wanted) return static_cast<pid_t>(std::stol(name));
    }
  }
  return std::nullopt;
}

std::optional<double> cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // The name may itself hold spaces or a ')', so fields are counted from the last one.
  const auto close = all.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  // Fields after the name: state(3) ... utime(14) stime(15).
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<long> residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return std::nullopt;
}

}  // namespace stuntline::loadgen
