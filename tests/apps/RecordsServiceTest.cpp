// The records service end to end on loopback: a real Redis (the test run's, or one of the
// test's own), the records front in-process on a free port, the game's records client,
// and verification workers (in-process, and as processes for the one killed mid-ride).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "RideVerifier.hpp"
#include "WorkerLoop.hpp"
#include "platform/net/RecordStore.hpp"
#include "platform/net/RecordsClient.hpp"
#include "platform/net/RecordsServer.hpp"
#include "replay/Ride.hpp"
#include "testing/ChildProcess.hpp"
#include "testing/RedisServer.hpp"

namespace stuntline {
namespace {

using namespace std::chrono_literals;
using net::Board;
using net::RecordClaim;

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path rides() { return std::filesystem::path(STUNTLINE_TEST_SOURCE_DIR) / "tests/rides"; }

GameOptions contentOptions() {
  GameOptions o;
  o.content = std::filesystem::path(STUNTLINE_TEST_CONTENT_DIR);
  o.generated = std::filesystem::path(STUNTLINE_TEST_GENERATED_DIR);
  return o;
}

// One verifier for the whole binary: it boots a game.
RideVerifier& verifier() {
  static RideVerifier v(contentOptions());
  return v;
}

// The claim a truthful game makes for a ride file, under a player of the test's.
RecordClaim truthful(const std::filesystem::path& file, const std::string& player, const std::string& nick) {
  std::string why;
  auto claim = verifier().measure(readFile(file), &why);
  EXPECT_TRUE(claim) << why;
  claim->player = player;
  claim->nick = nick;
  return *claim;
}

std::string playerId(int n) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n);
  return id;
}

class RecordsService : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(redis_.ready(&why)) << why;
    startFront();
  }
  void TearDown() override { stopFront(); }

  void startFront(int perMinute = 6) {
    std::string error;
    auto frontStore = net::RecordStore::connect({redis_.host, redis_.port, prefix_}, &error);
    ASSERT_TRUE(frontStore) << error;
    net::RecordsServerOptions options;
    options.submissionsPerMinute = perMinute;
    front_ = net::RecordsServer::listen(options, std::move(frontStore), &error);
    ASSERT_TRUE(front_) << error;
    stop_ = false;
    thread_ = std::thread([this] { front_->run(stop_); });
    client_ = net::RecordsClient::connect("127.0.0.1", front_->port(), &error);
    ASSERT_TRUE(client_) << error;
    store_ = net::RecordStore::connect({redis_.host, redis_.port, prefix_}, &error);
    ASSERT_TRUE(store_) << error;
  }
  void stopFront() {
    client_.reset();
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    front_.reset();
  }

  template <class Answer>
  Answer ask(net::RecordRequestBody request) {
    std::optional<Answer> got;
    client_->ask(std::move(request), [&](const net::RecordAnswerBody& a) {
      if (const auto* x = std::get_if<Answer>(&a)) got = *x;
    });
    EXPECT_TRUE(client_->pollUntil([&] { return got.has_value(); }, 10000))
        << "no answer from the records service";
    return got.value_or(Answer{});
  }
  net::Submitted submit(const RecordClaim& c) { return ask<net::Submitted>(net::SubmitRequest{c}); }
  net::Judged verdictOf(const std::string& id) { return ask<net::Judged>(net::VerdictRequest{id}); }
  net::Standings board(const std::string& level, Board b, const std::string& player = {}) {
    return ask<net::Standings>(net::BoardRequest{level, b, player});
  }
  // Verifies everything queued, in-process, as one worker.
  WorkerTally drain(const std::string& name = "in-test") {
    WorkerTally tally;
    WorkerOptions options;
    options.name = name;
    std::ostringstream log;
    while (verifyOne(*store_, verifier(), options, 50ms, tally, log)) {
    }
    return tally;
  }

  net::testing::RedisServer redis_;
  std::string prefix_ = "rectest-" + std::to_string(getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::unique_ptr<net::RecordsServer> front_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::unique_ptr<net::RecordsClient> client_;
  std::unique_ptr<net::RecordStore> store_;
};

TEST_F(RecordsService, ATrueRideIsAcceptedAndRankedOnBothBoards) {
  const RecordClaim mine = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  const net::Submitted s = submit(mine);
  ASSERT_TRUE(s.queued) << s.idOrReason;
  EXPECT_EQ(verdictOf(s.idOrReason).state, net::JudgedState::Waiting);
  EXPECT_EQ(drain().accepted, 1u);
  const net::Judged j = verdictOf(s.idOrReason);
  EXPECT_EQ(j.state, net::JudgedState::Accepted) << j.reason;

  const net::Standings byScore = board("Level1", Board::Score, mine.player);
  EXPECT_EQ(byScore.entries, 1u);
  EXPECT_EQ(byScore.playerRank, 1u);
  EXPECT_EQ(byScore.playerValue, mine.score);
  ASSERT_EQ(byScore.rows.size(), 1u);
  EXPECT_EQ(byScore.rows[0], (net::BoardRow{1, "Ada", mine.score, true}));
  const net::Standings byTime = board("Level1", Board::Time, mine.player);
  EXPECT_EQ(byTime.playerRank, 1u);
  EXPECT_EQ(byTime.playerValue, mine.timeMs);
  // Another player's view: the same row, not theirs; no rank of their own.
  const net::Standings other = board("Level1", Board::Score, playerId(2));
  EXPECT_EQ(other.playerRank, 0u);
  ASSERT_EQ(other.rows.size(), 1u);
  EXPECT_FALSE(other.rows[0].mine);
}

// Each forgery is queued (nothing about it shows before it is played) and refused by the
// worker, with a reason the player can read; none reaches a board.
TEST_F(RecordsService, ForgedRidesAreRefusedWithTheirReason) {
  const RecordClaim honest = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  const RecordClaim level2 = truthful(rides() / "levels/Level2.ride", playerId(1), "Ada");
  const Ride ride = decodeRide(honest.ride, "Level1.ride");
  struct Case {
    const char* what;
    RecordClaim claim;
    const char* reason;
  };
  std::vector<Case> cases;
  {
    // The score raised in the file and the claim alike (the file's checksum made right).
    Ride r = ride;
    r.score += 500;
    RecordClaim c = honest;
    c.ride = encodeRide(r);
    c.score = r.score;
    cases.push_back({"score raised", c, "played again, the ride scores 2241, not the claimed 2741"});
  }
  {
    // The ride's level changed to Level2, claimed for Level2 with Level2's version.
    Ride r = ride;
    r.level = "Level2";
    RecordClaim c = honest;
    c.ride = encodeRide(r);
    c.level = "Level2";
    c.version = level2.version;
    cases.push_back({"level changed", c, "the ride does not end as claimed"});
  }
  {
    // A Level2 ride claimed for Level1.
    RecordClaim c = level2;
    c.level = "Level1";
    c.version = honest.version;
    cases.push_back({"another level's ride", c, "the ride is of Level2, not of Level1 as claimed"});
  }
  {
    // Throttle let go for two seconds in the middle of the ride.
    Ride r = ride;
    for (std::size_t i = r.frames.size() / 3; i < r.frames.size() / 3 + 80; ++i)
      r.frames[i].sample.buttons.bAccelrate = false;
    RecordClaim c = honest;
    c.ride = encodeRide(r);
    cases.push_back(
        {"inputs edited", c, "the ride does not end as claimed: played again, it stops short of the finish"});
  }
  {
    RecordClaim c = honest;
    c.timeMs -= 1000;
    cases.push_back({"time cut", c, "played again, the ride takes 0:25.90, not the claimed 0:24.90"});
  }
  {
    // (Another recording of Level1: the first's bytes are queued already, by the case above.)
    RecordClaim c = truthful(rides() / "levels/Level1_3star.ride", playerId(1), "Ada");
    c.version = "0123456789abcdef";
    cases.push_back({"another version", c, "another version of Level1"});
  }
  {
    RecordClaim c = honest;
    c.ride[c.ride.size() / 2] ^= 0x5a;
    cases.push_back({"damaged", c, "the ride file is damaged"});
  }
  {
    RecordClaim c = truthful(rides() / "Level1-crash.ride", playerId(1), "Ada");
    c.end = 1;
    cases.push_back({"a loss claimed as a win", c, "the ride does not end in a win"});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    cases[i].claim.player = playerId(static_cast<int>(10 + i));  // clear of the rate per player
    const net::Submitted s = submit(cases[i].claim);
    ASSERT_TRUE(s.queued) << cases[i].what << ": " << s.idOrReason;
    EXPECT_EQ(drain().refused, 1u) << cases[i].what;
    const net::Judged j = verdictOf(s.idOrReason);
    EXPECT_EQ(j.state, net::JudgedState::Refused) << cases[i].what;
    EXPECT_NE(j.reason.find(cases[i].reason), std::string::npos) << cases[i].what << ": " << j.reason;
  }
  EXPECT_EQ(board("Level1", Board::Score).entries, 0u);
  EXPECT_EQ(board("Level2", Board::Score).entries, 0u);
}

// What the front refuses before anything is queued, each with its reason.
TEST_F(RecordsService, TheFrontRefusesWhatCannotBeARecord) {
  const RecordClaim honest = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  struct Case {
    const char* what;
    RecordClaim claim;
    const char* reason;
  };
  std::vector<Case> cases;
  auto with = [&](auto change) {
    RecordClaim c = honest;
    change(c);
    return c;
  };
  cases.push_back({"oversized", with([](RecordClaim& c) { c.ride.resize(net::kLargestRecordRide + 1); }),
                   "the ride file is 15361 bytes; the most a record takes is 15360"});
  cases.push_back({"no ride", with([](RecordClaim& c) { c.ride.clear(); }), "holds no ride"});
  cases.push_back(
      {"nick of control characters", with([](RecordClaim& c) { c.nick = "a\x01z"; }), "nick name"});
  cases.push_back({"empty nick", with([](RecordClaim& c) { c.nick = ""; }), "nick name"});
  cases.push_back({"identity", with([](RecordClaim& c) { c.player = "me"; }), "identity"});
  cases.push_back(
      {"level name", with([](RecordClaim& c) { c.level = "Level01"; }), "not the name of a level"});
  cases.push_back({"a loss", with([](RecordClaim& c) { c.end = 2; }), "only a won ride"});
  cases.push_back({"negative score", with([](RecordClaim& c) { c.score = -1; }), "below 0"});
  cases.push_back({"no time", with([](RecordClaim& c) { c.timeMs = 0; }), "run time of 0"});
  for (const Case& c : cases) {
    const net::Submitted s = submit(c.claim);
    EXPECT_FALSE(s.queued) << c.what;
    EXPECT_FALSE(s.later) << c.what;
    EXPECT_NE(s.idOrReason.find(c.reason), std::string::npos) << c.what << ": " << s.idOrReason;
  }
  EXPECT_EQ(store_->queued(), 0u);
}

TEST_F(RecordsService, ADuplicateRideIsRefusedEvenUnderAnotherPlayer) {
  const RecordClaim mine = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  ASSERT_TRUE(submit(mine).queued);
  RecordClaim copied = mine;
  copied.player = playerId(2);
  copied.nick = "Copycat";
  for (const RecordClaim& again : {mine, copied}) {
    const net::Submitted s = submit(again);
    EXPECT_FALSE(s.queued);
    EXPECT_NE(s.idOrReason.find("submitted before"), std::string::npos) << s.idOrReason;
  }
  EXPECT_EQ(store_->queued(), 1u);
}

TEST_F(RecordsService, TooManySubmissionsFromOnePlayerAreRefused) {
  const RecordClaim honest = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  // Six a minute: the seventh is refused, whatever it holds.
  for (int i = 0; i < 7; ++i) {
    RecordClaim c = honest;
    c.ride += std::string(static_cast<std::size_t>(i + 1), 'x');  // a ride of its own bytes each
    const net::Submitted s = submit(c);
    EXPECT_EQ(s.queued, i < 6) << i << ": " << s.idOrReason;
    if (i == 6) {
      EXPECT_NE(s.idOrReason.find("too many submissions"), std::string::npos) << s.idOrReason;
    }
  }
  RecordClaim other = honest;
  other.player = playerId(2);
  EXPECT_TRUE(submit(other).queued);
}

// A worker that took a submission and stopped answering: another takes it over after the
// claim time and verifies it; when the first wakes and settles it too, nothing counts twice.
TEST_F(RecordsService, ASubmissionHeldTooLongIsTakenOverAndCountsOnce) {
  const RecordClaim mine = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  const net::Submitted s = submit(mine);
  ASSERT_TRUE(s.queued);
  const auto held = store_->next("sleeper", 60s, 1s);
  ASSERT_TRUE(held);
  EXPECT_FALSE(store_->next("second", 60s, 10ms))
      << "taken by the sleeper, it is not given out again at once";
  std::this_thread::sleep_for(300ms);
  const auto taken = store_->next("second", 200ms, 10ms);
  ASSERT_TRUE(taken);
  EXPECT_TRUE(taken->reclaimed);
  EXPECT_EQ(taken->id, held->id);
  EXPECT_TRUE(store_->settle(*taken, true, "verified"));
  EXPECT_FALSE(store_->settle(*held, false, "late and wrong"));
  EXPECT_EQ(verdictOf(s.idOrReason).state, net::JudgedState::Accepted);
  EXPECT_EQ(board("Level1", Board::Score).entries, 1u);
  EXPECT_EQ(store_->queued(), 0u);
}

// The worker program killed while it holds a submission (it waits before replaying); a
// second worker program takes it over and verifies it.
TEST_F(RecordsService, AWorkerKilledMidVerificationLeavesItsEntryToAnother) {
  const RecordClaim mine = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  const net::Submitted s = submit(mine);
  ASSERT_TRUE(s.queued);
  const std::string redis = redis_.host + ":" + std::to_string(redis_.port);
  const auto dir = std::filesystem::temp_directory_path() / ("records-kill-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto worker = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args = {
        "--redis", redis,       "--redis-prefix",           prefix_,       "--name",
        name,      "--content", STUNTLINE_TEST_CONTENT_DIR, "--generated", STUNTLINE_TEST_GENERATED_DIR};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<net::testing::ChildProcess>(STUNTLINE_VERIFIER_BIN, args,
                                                        (dir / (name + ".log")).string());
  };
  auto first = worker("doomed", {"--hold-ms", "600000"});
  // Wait until it has taken the submission, then kill it without a word.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (readFile(dir / "doomed.log").find("took") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  ASSERT_NE(readFile(dir / "doomed.log").find("took"), std::string::npos) << readFile(dir / "doomed.log");
  first->stop(SIGKILL);
  EXPECT_EQ(verdictOf(s.idOrReason).state, net::JudgedState::Waiting);

  auto second = worker("heir", {"--claim-after-ms", "300", "--until-empty"});
  while (verdictOf(s.idOrReason).state == net::JudgedState::Waiting &&
         std::chrono::steady_clock::now() < until + 60s)
    std::this_thread::sleep_for(50ms);
  const net::Judged j = verdictOf(s.idOrReason);
  EXPECT_EQ(j.state, net::JudgedState::Accepted) << j.reason << "\n" << readFile(dir / "heir.log");
  EXPECT_NE(readFile(dir / "heir.log").find("from a worker that held it too long"), std::string::npos);
  EXPECT_EQ(board("Level1", Board::Score, mine.player).playerRank, 1u);
  second.reset();
  std::filesystem::remove_all(dir);
}

// A message that is not a request ends its connection with "malformed"; the service goes on
// serving the others.
TEST_F(RecordsService, AMalformedMessageEndsItsConnectionAndNothingElse) {
  std::string error;
  auto raw = net::NetHost::client(1, &error);
  ASSERT_TRUE(raw) << error;
  const auto peer = raw->connect("127.0.0.1", front_->port(), 3000, &error);
  ASSERT_NE(peer, 0u) << error;
  bool connected = false;
  std::optional<std::uint32_t> endedWith;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!endedWith && std::chrono::steady_clock::now() < until) {
    raw->service(10, [&](const net::NetHost::Event& e) {
      if (e.kind == net::NetHost::Event::Kind::Connected) {
        connected = true;
        const std::uint8_t junk[] = {1, 0, 0, 0, 0, 0xff};  // a submission cut inside its player
        raw->send(peer, junk, net::Delivery::Reliable);
      } else if (e.kind == net::NetHost::Event::Kind::Disconnected) {
        endedWith = e.code;
      }
    });
  }
  EXPECT_TRUE(connected);
  EXPECT_EQ(endedWith, static_cast<std::uint32_t>(net::DisconnectCode::Malformed));
  EXPECT_EQ(board("Level1", Board::Score).entries, 0u) << "the others are still served";
  EXPECT_EQ(store_->queued(), 0u);
}

// A better ride improves the player's entry; a worse one leaves it. The top 20 and the
// player's neighbours come back with the player's own rank.
TEST_F(RecordsService, BoardsKeepEachPlayersBestAndShowTheNeighbours) {
  const RecordClaim base = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  // Straight into the store: 30 players' entries, player n scoring 1000 + n, riding 60000 - n ms.
  for (int n = 1; n <= 30; ++n) {
    net::QueuedClaim q;
    q.claim = base;
    q.claim.player = playerId(100 + n);
    q.claim.nick = "Rider " + std::to_string(n);
    q.claim.score = 1000 + n;
    q.claim.timeMs = 60000 - n;
    q.id = store_->enqueue(q.claim);
    ASSERT_TRUE(store_->settle(q, true, "verified"));
  }
  // Rider 5 again, lower: their entry stays.
  net::QueuedClaim worse;
  worse.claim = base;
  worse.claim.player = playerId(105);
  worse.claim.nick = "Rider 5";
  worse.claim.score = 10;
  worse.claim.timeMs = 99999;
  worse.id = store_->enqueue(worse.claim);
  ASSERT_TRUE(store_->settle(worse, true, "verified"));

  const net::Standings s = board("Level1", Board::Score, playerId(105));
  EXPECT_EQ(s.entries, 30u);
  EXPECT_EQ(s.playerRank, 26u);
  EXPECT_EQ(s.playerValue, 1005);
  ASSERT_EQ(s.rows.size(), 25u);  // the top 20, then ranks 24 to 28
  EXPECT_EQ(s.rows[0], (net::BoardRow{1, "Rider 30", 1030, false}));
  EXPECT_EQ(s.rows[19].rank, 20u);
  EXPECT_EQ(s.rows[20].rank, 24u);
  EXPECT_EQ(s.rows[22], (net::BoardRow{26, "Rider 5", 1005, true}));
  EXPECT_EQ(s.rows[24].rank, 28u);
  const net::Standings t = board("Level1", Board::Time, playerId(130));
  EXPECT_EQ(t.playerRank, 1u);
  EXPECT_EQ(t.rows[0].value, 59970);
  EXPECT_EQ(t.rows.size(), 20u);
}

// Boards, rides and verdicts are in Redis's append-only file: a Redis stopped and started
// again has them all.
TEST_F(RecordsService, BoardsAreKeptThroughARedisRestart) {
  stopFront();
  net::testing::RestartableRedis redis(true);
  std::string why;
  ASSERT_TRUE(redis.start(&why)) << why;
  redis_.host = redis.host;
  redis_.port = redis.port;
  startFront();
  const RecordClaim mine = truthful(rides() / "Level1.ride", playerId(1), "Ada");
  const net::Submitted s = submit(mine);
  ASSERT_TRUE(s.queued);
  EXPECT_EQ(drain().accepted, 1u);
  stopFront();
  store_.reset();
  redis.stop();
  ASSERT_TRUE(redis.start(&why)) << why;
  startFront();
  EXPECT_EQ(board("Level1", Board::Score, mine.player).playerRank, 1u);
  EXPECT_EQ(board("Level1", Board::Time, mine.player).playerValue, mine.timeMs);
  EXPECT_EQ(verdictOf(s.idOrReason).state, net::JudgedState::Accepted);
  const auto found = ask<net::RideFound>(net::RideRequest{"Level1", Board::Time, 1});
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.ride, mine.ride);
  // Still a duplicate after the restart.
  EXPECT_FALSE(submit(mine).queued);
  stopFront();
  store_.reset();
}

}  // namespace
}  // namespace stuntline
