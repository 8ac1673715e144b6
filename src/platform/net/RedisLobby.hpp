// The lobby shared by server processes on one machine or many, kept in Redis. Each
// process has an id and a liveness key that it renews every second; a process whose key
// has run out (it died without a word) has its rooms taken out of the lobby by the next
// live process that looks, so they are gone within a few seconds.
//
// The shards' requests run in order on one worker thread of the lobby. Changes that need
// no answer (a room released, a room's joinable flag) are queued and the shard goes on at
// once; the worker sends every change waiting in the queue in one pipelined round trip.
// Questions (claim, find, a joinable room, a less loaded place) wait for their answer,
// and are answered after every change queued before them, so a shard always sees its own
// changes.
//
// Redis going away. Each process also keeps in memory what it has put in the lobby: its
// shards and its open rooms with their joinable flags. When Redis stops answering, the
// rooms play on; questions are answered at once (a shard thread never waits on a dead
// Redis): a room of this process's own shards from memory, anything else as "cannot be
// reached", and changes are only kept in memory. When Redis answers again, or turns out
// to have lost this process's keys (restarted without its files), the process writes its
// shards and rooms again and deletes the records of rooms it closed meanwhile, before any
// later request of its own. A room whose name another process took in between (possible
// only when Redis lost its data) stays with that other process: this process's room
// plays on for its players but is left out of the lobby, and is listed again as soon as
// the name is free. For a few seconds after Redis comes back no process takes another's
// rooms out, so that every live one has time to renew its liveness key.
// Both the outage and the recovery are logged.
//
// Keys, under a prefix ("stuntline" unless told otherwise):
//   PREFIX:room:NAME          "PROCESS\nADDRESS\nPORT" of the open room NAME (SET NX claims it)
//   PREFIX:joinable           set of room names that take players joining at random
//   PREFIX:load               sorted set: "ADDRESS|PORT" of every shard by its room count
//   PREFIX:placeproc          hash: "ADDRESS|PORT" -> PROCESS
//   PREFIX:procs              set of the processes that have been seen
//   PREFIX:alive:PROCESS      present while PROCESS lives (expires after aliveSeconds)
//   PREFIX:procrooms:PROCESS  set of the room names PROCESS holds
//   PREFIX:procplaces:PROCESS set of the shards PROCESS runs
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/Lobby.hpp"
#include "platform/net/RedisConnection.hpp"

namespace stuntline::net {

struct RedisLobbyOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 6379;
  std::string prefix = "stuntline";
  int aliveSeconds = 3;
  std::function<void(std::string_view)> log;
  // How often the heartbeat runs; well below aliveSeconds.
  int beatMilliseconds = 1000;
};

class RedisLobby final : public Lobby {
 public:
  // Null and `error` set when Redis does not answer.
  static std::unique_ptr<RedisLobby> connect(RedisLobbyOptions options, std::string* error);
  ~RedisLobby() override;
  RedisLobby(const RedisLobby&) = delete;
  RedisLobby& operator=(const RedisLobby&) = delete;

  void addPlace(const RoomPlace& place) override;
  Claim claim(const std::string& name, const RoomPlace& place) override;
  void release(const std::string& name, const RoomPlace& place) override;
  void setJoinable(const std::string& name, const RoomPlace& place, bool joinable) override;
  RoomLookup lookup(const std::string& name) override;
  std::optional<LobbyRoom> findJoinable(const RoomPlace& here) override;
  std::optional<RoomPlace> lessLoaded(const RoomPlace& here) override;

  const std::string& processId() const { return id_; }
  // Renews this process's liveness, writes its rooms again when Redis has come back or
  // lost them, and takes the rooms of dead processes out; the heartbeat thread does this
  // every second.
  void heartbeat();

 private:
  class Worker;
  // What this process has put in the lobby: an open room, where it is and whether it
  // takes random joiners; not listed while another process holds its name.
  struct HeldRoom {
    RoomPlace place;
    bool joinable = false;
    bool listed = true;
  };
  // The outcome of writing this process's rooms again.
  struct Rewrite {
    bool answered = false;
    std::size_t listed = 0;
    std::vector<std::string> unlisted, relisted;
  };
  explicit RedisLobby(RedisLobbyOptions options);
  std::string key(std::string_view kind, std::string_view name) const;
  std::string where() const;
  bool alive(RedisConnection& c, const std::string& process);
  bool reap(RedisConnection& c, const std::string& process);
  RoomLookup roomPlace(RedisConnection& c, const std::string& name, bool* stale);
  Rewrite rewrite(RedisConnection& c, bool everything);
  bool anyUnlisted();
  void lost();
  void log(const std::string& line) const;

  RedisLobbyOptions options_;
  std::string id_;
  std::mutex heldMutex_;
  std::vector<RoomPlace> places_;
  std::map<std::string, HeldRoom> held_;
  std::atomic<bool> down_{false};    // Redis did not answer; cleared once the rooms are written again
  std::atomic<unsigned> breaks_{0};  // connections found broken since the last heartbeat
  bool beaten_ = false;              // the heartbeat thread's own
  std::chrono::steady_clock::time_point reapAfter_{};  // likewise
  RedisConnection requests_;                           // the shards' requests, used by the worker only
  std::unique_ptr<Worker> worker_;
  RedisConnection beats_;  // the heartbeat thread's own
  std::mutex beatMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread beater_;
};

}  // namespace stuntline::net
