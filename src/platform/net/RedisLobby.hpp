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
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/net/Lobby.hpp"

namespace stuntline::net {

struct RedisLobbyOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 6379;
  std::string prefix = "stuntline";
  int aliveSeconds = 3;
  std::function<void(std::string_view)> log;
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
  std::optional<RoomPlace> find(const std::string& name) override;
  std::optional<LobbyRoom> findJoinable(const RoomPlace& here) override;
  std::optional<RoomPlace> lessLoaded(const RoomPlace& here) override;

  const std::string& processId() const { return id_; }
  // Renews this process's liveness and takes the rooms of dead processes out; the
  // heartbeat thread does this every second.
  void heartbeat();

 private:
  class Connection;
  explicit RedisLobby(RedisLobbyOptions options);
  std::string key(std::string_view kind, std::string_view name) const;
  bool alive(Connection& c, const std::string& process);
  void reap(Connection& c, const std::string& process);
  std::optional<RoomPlace> roomPlace(Connection& c, const std::string& name, bool* stale);
  void log(const std::string& line) const;

  RedisLobbyOptions options_;
  std::string id_;
  class Worker;
  std::unique_ptr<Connection> requests_;  // the shards' requests, used by the worker only
  std::unique_ptr<Worker> worker_;
  std::unique_ptr<Connection> beats_;  // the heartbeat thread's own
  std::mutex beatMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread beater_;
};

}  // namespace stuntline::net
