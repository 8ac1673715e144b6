// The command line the records front and its workers share: the common options, numbers
// held to their range, the words after an option, and how a fault or --help ends the read.
#include <gtest/gtest.h>

#include <sstream>

#include "CommandLine.hpp"

namespace stuntline {
namespace {

struct Read {
  RedisServiceOptions common;
  long port = 7360;
  std::vector<std::string> claims;
  std::optional<int> status;
  std::string out, err;
};

// A process with one number option (--port) and one taking the words after it (--claim).
Read read(std::vector<std::string> args) {
  std::ostringstream out, err;
  CommandLine cli("prog", "USAGE\n", std::move(args), out, err);
  Read r;
  while (cli.next()) {
    if (cli.common(r.common)) continue;
    if (cli.is("--port"))
      cli.number(0, 65535, r.port);
    else if (cli.is("--claim"))
      r.claims = cli.words(false);
    else
      cli.unknown();
  }
  r.status = cli.exitStatus();
  r.out = out.str();
  r.err = err.str();
  return r;
}

TEST(ServiceCommandLine, ReadsTheCommonOptionsAndTheProcesssOwn) {
  const Read r = read({"--redis", "127.0.0.1:6379", "--claim", "a.ride", "b.ride", "--redis-prefix", "t",
                       "--port", "7361", "--log", "x.log"});
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.common.redis, "127.0.0.1:6379");
  EXPECT_EQ(r.common.prefix, "t");
  EXPECT_EQ(r.common.logFile, "x.log");
  EXPECT_EQ(r.port, 7361);
  EXPECT_EQ(r.claims, (std::vector<std::string>{"a.ride", "b.ride"}));
  EXPECT_EQ(r.err, "");
}

TEST(ServiceCommandLine, AFaultIsToldOnceAndEndsTheRead) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--port", "70000", "--redis", "h:1"}, "prog: --port takes 0 to 65535\n"},
      {{"--port", "12x"}, "prog: --port takes 0 to 65535\n"},
      {{"--port", "-1"}, "prog: --port takes 0 to 65535\n"},
      {{"--redis"}, "prog: --redis needs a value\nUSAGE\n"},
      {{"--bogus", "--port", "nope"}, "prog: unknown option '--bogus'\nUSAGE\n"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.args);
    EXPECT_EQ(r.status, 2) << c.args.front();
    EXPECT_EQ(r.err, c.err) << c.args.front();
    EXPECT_EQ(r.port, 7360) << "a rejected number is not kept";
    EXPECT_EQ(r.common.redis, "") << "nothing after the fault is read";
  }
}

TEST(ServiceCommandLine, HelpPrintsTheUsageAndEndsWell) {
  const Read r = read({"--help", "--bogus"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "USAGE\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace stuntline
