// Host and library in two processes, as in real use: the library side opens the channel from the
// ID file in a child process and asks for the unit-operation name and a property.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "bytes.h"
#include "channel/catalogue.h"
#include "channel/channel.h"
#include "host/host_channel.h"
#include "temp_dir.h"

using namespace qmtest;

namespace {

// The prompt refuses every retry, so a time-out in the child fails its call at once instead of
// waiting again.
bool never_retry(const char*, const char*) { return false; }

// Runs in the child; the exit code names the step that failed: 10 for opening the channel, 11 for
// the name exchange, 12 for the property exchange, 0 when all passed.
int library_side(const std::string& id_path) {
  qm::Channel ch;
  qm::set_up(ch, id_path.c_str());
  if (!ch.init_error.empty()) return 10;
  std::string_view name;
  if (!qm::request::unit_operation_name(ch.mailbox()) || !qm::call(ch, qm::Waiting{5000, never_retry}) ||
      qm::reply::text(ch.mailbox(), name) != qm::Parse::ok || name != "Mixer")
    return 11;
  qm::Reals values;
  if (!qm::request::t_dependent_property(ch.mailbox(), "abc", 300) || !qm::call(ch, qm::Waiting{5000, never_retry}) ||
      qm::reply::reals(ch.mailbox(), 3, values) != qm::Parse::ok || values.at(2) != 3.5)
    return 12;
  return 0;
}

TEST(TwoProcesses, RequestsAndRepliesCrossTheProcessBoundary) {
  TempDir dir;
  qm::host::HostChannel host(dir.path(), 4096);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit skips the parent's destructors and gtest's exit handlers, so the child cannot remove the
  // shared temp directory.
  if (child == 0) _exit(library_side(host.id_path()));

  qm::Mailbox mb = host.mailbox();
  ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled);
  // The first request must start with code 12.
  EXPECT_EQ(Bytes(mb.base, mb.base + 4), Bytes(Build().i32(12)));
  Bytes name = Build().i32(0).text("Mixer");
  std::memcpy(mb.base, name.data(), name.size());
  host.send_reply();

  ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled);
  // The second request is code 7, then the 300 the child passed, then "abc" with its zero byte: 4
  // + 8 + 4 = 16 bytes.
  EXPECT_EQ(Bytes(mb.base, mb.base + 16), hex("07000000 0000000000c07240 61626300"));
  Bytes values = Build().i32(0).reals({1.5, 2.5, 3.5});
  std::memcpy(mb.base, values.data(), values.size());
  host.send_reply();

  // A non-zero exit status points to the child's failed step.
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
