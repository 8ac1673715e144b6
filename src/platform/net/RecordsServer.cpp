// The records service's front (see RecordsServer.hpp).
#include "platform/net/RecordsServer.hpp"

#include <stdexcept>

namespace stuntline::net {

RecordsServer::RecordsServer(RecordsServerOptions options, std::unique_ptr<RecordStore> store,
                             std::unique_ptr<NetHost> host)
    : options_(std::move(options)), store_(std::move(store)), host_(std::move(host)) {}

std::unique_ptr<RecordsServer> RecordsServer::listen(RecordsServerOptions options,
                                                     std::unique_ptr<RecordStore> store, std::string* error) {
  // Binds before `options` is moved into the server below, as the address, port and peer limit are
  // read from it here.
  auto host = NetHost::listen(options.address, options.port, options.maxPeers, error);
  if (!host) return nullptr;
  return std::unique_ptr<RecordsServer>(
      new RecordsServer(std::move(options), std::move(store), std::move(host)));
}

void RecordsServer::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

void RecordsServer::serve(int timeoutMs) {
  // Connections and disconnections need no handling because the server keeps nothing per peer.
  // Answers are sent from within the callback and flushed after it, so they don't wait for the
  // next round.
  host_->service(timeoutMs, [this](const NetHost::Event& e) {
    if (e.kind == NetHost::Event::Kind::Received) received(e.peer, e.data);
  });
  host_->flush();
}

void RecordsServer::run(const std::atomic<bool>& stop) {
  while (!stop) serve(50);
  host_->service(0, [](const NetHost::Event&) {});
  host_->flush();
}

// Handles one message from decoding to reply. `requests` counts malformed messages too, so it is
// not the sum of the other figures plus the reads.
void RecordsServer::received(NetHost::PeerId peer, std::span<const std::uint8_t> bytes) {
  ++figures_.requests;
  std::string why;
  const auto request = decodeRecordRequest(bytes, &why);
  if (!request) {
    ++figures_.malformed;
    log("records: a message from peer " + std::to_string(peer) + " is not a request (" + why +
        "); its connection is ended");
    host_->disconnect(peer, DisconnectCode::Malformed);
    return;
  }
  // The request's own number goes back unchanged; the client finds the waiting handler by it.
  const RecordAnswer reply{request->number, answer(request->body)};
  host_->send(peer, encodeRecordAnswer(reply), Delivery::Reliable);
}

// Turns a decoded request into its answer. A std::runtime_error from the store becomes an answer
// of the matching type, so a Redis outage neither stops the server nor leaves the game without a
// reply.
RecordAnswerBody RecordsServer::answer(const RecordRequestBody& body) {
  try {
    if (const auto* submit = std::get_if<SubmitRequest>(&body)) {
      // Checked before admit(), so a faulty claim does not use up the player's submissions for the
      // minute or mark its ride as seen.
      if (auto fault = claimFault(submit->claim)) {
        ++figures_.refused;
        return Submitted{false, "refused: " + *fault, false};
      }
      Submitted s = store_->admit(submit->claim, options_.submissionsPerMinute);
      if (s.queued) {
        ++figures_.queued;
      } else {
        ++figures_.refused;
        s.idOrReason = "refused: " + s.idOrReason;
      }
      return s;
    }
    if (const auto* verdict = std::get_if<VerdictRequest>(&body)) return store_->verdict(verdict->id);
    if (const auto* board = std::get_if<BoardRequest>(&body)) {
      // Only names of the form recordLevelNumber accepts become part of a Redis key; another name
      // gets empty standings without a query.
      if (!recordLevelNumber(board->level)) return Standings{};
      return store_->standings(board->level, board->board, board->player);
    }
    // The last alternative of the variant: the three others have returned by now.
    const auto& ride = std::get<RideRequest>(body);
    if (!recordLevelNumber(ride.level)) return RideFound{};
    return store_->ride(ride.level, ride.board, ride.rank);
  } catch (const std::runtime_error& e) {
    log(std::string("records: ") + e.what());
    if (std::holds_alternative<SubmitRequest>(body))
      return Submitted{
          // The `true` sets `later`, which tells the game that this is a passing failure. The
          // refusals above leave it false, as sending the same claim again straight away would not
          // help. This case counts as neither queued nor refused.
          false, "the records service cannot keep submissions just now; the game tries again later", true};
    if (std::holds_alternative<VerdictRequest>(body)) return Judged{};
    if (std::holds_alternative<BoardRequest>(body)) return Standings{};
    return RideFound{};
  }
}

}  // namespace stuntline::net
