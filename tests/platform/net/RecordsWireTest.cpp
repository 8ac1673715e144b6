// The records service's messages: each kind read back as it was written, and what is not
// a message of the service (cut short, left over, unknown kind, out of range) refused with
// the reason; and the checks a claim passes before it is queued.
#include <gtest/gtest.h>

#include "platform/net/RecordsWire.hpp"

namespace stuntline::net {
namespace {

// A claim that passes every check of claimFault, so a test can change one field and know that the
// refusal comes from that change. It leaves `end` at its default, which must therefore count as a
// won ride.
RecordClaim aClaim() {
  RecordClaim c;
  c.player = std::string(32, 'a');
  c.nick = "Ada";
  c.level = "Level12";
  c.version = "0123456789abcdef";
  c.score = 2241;
  c.timeMs = 25900;
  c.hash = "fedcba9876543210";
  // The explicit length keeps the zero byte after SLRIDE, where a plain literal would end the
  // string. The 22 bytes are the 21 written ones and the literal's closing zero.
  c.ride = std::string("SLRIDE\0\x01 and the rest", 22);
  return c;
}

TEST(RecordsWire, EveryRequestAndAnswerReadsBackAsWritten) {
  const RecordRequest requests[] = {{7, SubmitRequest{aClaim()}},
                                    {8, VerdictRequest{"1798995585706-2"}},
                                    {9, BoardRequest{"Level3", Board::Time, std::string(32, 'b')}},
                                    {10, RideRequest{"Level3", Board::Score, 20}}};
  for (const RecordRequest& r : requests) {
    std::string why;
    const auto back = decodeRecordRequest(encodeRecordRequest(r), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->number, r.number);
    // The index shows only that the same kind of request came back; the fields inside are compared
    // for the submit request alone.
    EXPECT_EQ(back->body.index(), r.body.index());
    if (const auto* s = std::get_if<SubmitRequest>(&back->body)) {
      EXPECT_EQ(s->claim, aClaim());
    }
  }
  Standings s{3, 2, 2000, {{1, "Ada", 2241, false}, {2, "Bo", 2000, true}}};
  std::string why;
  auto back = decodeRecordAnswer(encodeRecordAnswer({5, s}), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(std::get<Standings>(back->body).rows, s.rows);
  EXPECT_EQ(std::get<Standings>(back->body).playerRank, 2u);
  // A ride is raw bytes: a zero and a byte that is not valid UTF-8 must both survive, so it cannot
  // be read as zero-terminated text.
  back = decodeRecordAnswer(encodeRecordAnswer({6, RideFound{true, "Ada", 25900, std::string("\0\xff", 2)}}),
                            &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(std::get<RideFound>(back->body).ride, std::string("\0\xff", 2));
  back = decodeRecordAnswer(encodeRecordAnswer({7, Submitted{false, "refused: too many", true}}), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_TRUE(std::get<Submitted>(back->body).later);
}

TEST(RecordsWire, WhatIsNotARequestIsRefusedWithTheReason) {
  auto bytes = [](std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
  };
  // The player is left empty but still takes up space at the end of the message, which is why
  // dropping the last byte below is refused over the player.
  std::vector<std::uint8_t> board = encodeRecordRequest({1, BoardRequest{"Level1", Board::Score, ""}});
  std::vector<std::uint8_t> leftOver = board;
  leftOver.push_back(0);
  std::vector<std::uint8_t> badBoard = board;
  // With "Level1", the kind is at 0, the number at 1 to 4, the level's length at 5 and 6 and its
  // text at 7 to 12, so the board is at 13. Another level name would move it.
  badBoard[4 + 1 + 2 + 6] = 2;  // the board byte after kind, number and the level
  const std::vector<std::uint8_t> rankZero = encodeRecordRequest({1, RideRequest{"Level1", Board::Score, 0}});
  // The bytes 3, 1, 0 end two bytes into the four-byte number; kind 99 comes with a whole number,
  // so only the kind can be at fault.
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {{}, "kind"},
      {bytes({3, 1, 0}), "request number"},
      {bytes({99, 1, 0, 0, 0}), "unknown request kind 99"},
      {std::vector<std::uint8_t>(board.begin(), board.end() - 1), "player"},
      {leftOver, "1 bytes left over"},
      {badBoard, "neither 0 (score) nor 1 (time)"},
      {rankZero, "rank 0"},
  };
  for (const auto& [message, reason] : cases) {
    std::string why;
    EXPECT_FALSE(decodeRecordRequest(message, &why)) << reason;
    EXPECT_NE(why.find(reason), std::string::npos) << reason << ": " << why;
  }
}

TEST(RecordsWire, AClaimIsCheckedBeforeItIsQueued) {
  EXPECT_EQ(claimFault(aClaim()), std::nullopt);
  const std::pair<void (*)(RecordClaim&), const char*> cases[] = {
      {[](RecordClaim& c) { c.ride.assign(kLargestRecordRide + 1, 'x'); }, "bytes; the most a record takes"},
      {[](RecordClaim& c) { c.player = std::string(32, 'A'); }, "identity"},
      {[](RecordClaim& c) { c.nick = std::string(33, 'n'); }, "nick name"},
      {[](RecordClaim& c) {
         // The literal is in two parts because a hex escape takes every hex digit that follows,
         // and A, d and a are all hex digits.
         c.nick =
             "\xe2\x80\x8f"
             "Ada";
       },
       "nick name"},
      {[](RecordClaim& c) { c.level = "Level0"; }, "not the name of a level"},
      {[](RecordClaim& c) { c.level = "Level1000"; }, "not the name of a level"},
      {[](RecordClaim& c) { c.level = "level1"; }, "not the name of a level"},
      {[](RecordClaim& c) { c.version = "0123"; }, "version"},
      {[](RecordClaim& c) { c.end = 0; }, "only a won ride"},
      {[](RecordClaim& c) { c.timeMs = -5; }, "run time of 0 or less"},
      {[](RecordClaim& c) { c.hash = "not a hash at all"; }, "hash"},
  };
  for (const auto& [change, reason] : cases) {
    // A fresh claim for each case, so that no earlier change is still in it.
    RecordClaim c = aClaim();
    change(c);
    const auto fault = claimFault(c);
    ASSERT_TRUE(fault) << reason;
    EXPECT_NE(fault->find(reason), std::string::npos) << *fault;
  }
  // The upper limits themselves are allowed: this ride is one byte shorter than the refused one,
  // and Level999 is the last name before the refused Level1000.
  RecordClaim longest = aClaim();
  longest.ride.assign(kLargestRecordRide, 'x');
  longest.level = "Level999";
  EXPECT_EQ(claimFault(longest), std::nullopt);
}

}  // namespace
}  // namespace stuntline::net
