// Several hosts that start in one working directory at once, over an "ID" left by a host that has
// ended: exactly one of them takes the directory, every round.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_channel.h"
#include "host/process.h"

namespace {

// What a claimer tells the test.
struct Outcome {
  char kind;  // 'W' took the directory, 'R' refused as in use, 'E' any other error
  pid_t pid;
};

// A pid that no process has: a child that has ended and been reaped.
pid_t ended_pid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Blocks until the other end of the pipe is closed.
void wait_for_close(int fd) {
  char byte;
  while (read(fd, &byte, 1) != 0 && errno == EINTR) {
  }
}

// A claimer: waits for the start, makes a host channel in dir, tells how that went and, when it
// took the directory, holds it until released, so that every other claimer meets it.
[[noreturn]] void claim(const std::string& dir, int go, int results, int release) {
  wait_for_close(go);
  Outcome outcome{'E', getpid()};
  try {
    qm::host::HostChannel channel(dir, 4096);
    outcome.kind = 'W';
    if (write(results, &outcome, sizeof outcome) != sizeof outcome) _exit(1);
    wait_for_close(release);
  } catch (const std::exception& e) {
    outcome.kind = std::string(e.what()).find(" is in use: its ID file names the channel \"qm_") != std::string::npos ? 'R' : 'E';
    if (write(results, &outcome, sizeof outcome) != sizeof outcome) _exit(1);
  }
  _exit(0);
}

TEST(Claim, OfHostsRacingForAFolderWithAStaleIdExactlyOneWinsEachRound) {
  qm::host::TempDir dir;
  const std::string id = dir.path() + "/ID";
  constexpr int kRounds = 150, kClaimers = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::ofstream(id, std::ios::binary) << "qm_" << ended_pid() << "_1a2b_0\r\n";
    int go[2], results[2], release[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(release), 0);
    std::vector<pid_t> claimers;
    for (int i = 0; i < kClaimers; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        close(go[1]);
        close(results[0]);
        close(release[1]);
        claim(dir.path(), go[0], results[1], release[0]);
      }
      claimers.push_back(pid);
    }
    close(go[0]);
    close(results[1]);
    close(release[0]);
    close(go[1]);  // all start at once

    std::vector<Outcome> outcomes;
    for (Outcome outcome; outcomes.size() < kClaimers;) {
      pollfd ready{results[0], POLLIN, 0};
      if (poll(&ready, 1, 60000) != 1 || read(results[0], &outcome, sizeof outcome) != sizeof outcome) break;
      outcomes.push_back(outcome);
    }
    // While the winner still holds it, "ID" names the winner's channel.
    std::string held = qm::host::read_id_name(id);
    close(release[1]);
    close(results[0]);
    for (pid_t pid : claimers) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kClaimers));
    std::vector<pid_t> winners;
    int refused = 0;
    for (const Outcome& o : outcomes) {
      if (o.kind == 'W') winners.push_back(o.pid);
      refused += o.kind == 'R';
    }
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(refused, kClaimers - 1);
    EXPECT_EQ(held.rfind("qm_" + std::to_string(winners[0]) + "_", 0), 0u) << held;
    // The winner removed its own at its end, and no claimer left anything.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

}  // namespace
