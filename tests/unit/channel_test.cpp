// The ID file rule and the set-up at load with what it leaves held after each failure.
#include <gtest/gtest.h>

#include "channel/channel.h"
#include "host/host_channel.h"
#include "temp_dir.h"

using qmtest::TempDir;

namespace {

// The name is the content up to the first byte that, read as a signed char, is below 32. Control
// characters end it and 0x7F stays, while bytes from 0x80 up are negative and end it too. An empty
// file or a leading line end gives an empty name but still succeeds; only a file that cannot be
// opened returns false.
TEST(IdFile, NameEndsAtTheFirstByteBelowThirtyTwoTakenAsSigned) {
  struct Case {
    const char* what;
    std::string content;
    std::string name;
  } cases[] = {
      {"CR LF", "abc\r\nrest", "abc"},
      {"no line end", "abc", "abc"},
      {"space inside", "a b c\n", "a b c"},
      {"tab ends", "ab\tc", "ab"},
      {"0x7F belongs", "ab\x7f" "c", "ab\x7f" "c"},
      {"0x80 ends", "ab\x80" "c", "ab"},
      {"0xFF ends", "ab\xff" "c", "ab"},
      {"empty file", "", ""},
      {"leading line end", "\nabc", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    dir.write("ID", c.content);
    // Starting from "stale" shows the name is replaced every time, even by an empty one.
    std::string name = "stale";
    ASSERT_TRUE(qm::read_id_file(dir.file("ID").c_str(), name)) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
  }
  std::string name;
  EXPECT_FALSE(qm::read_id_file(dir.file("missing").c_str(), name));
}

// The host's objects made one by one, so that each failing step of the set-up can be met.
struct PartialHost {
  // Each case gets a fresh name, so objects left over from one case cannot satisfy another.
  std::string name = qm::os::unique_channel_name();
  qm::os::Mapping mapping;
  qm::os::Event in, out;
  // All three names are removed whether or not each object was made, so no case leaves anything
  // behind.
  ~PartialHost() {
    qm::os::remove_mapping_name(name);
    qm::os::remove_event_name(name + "_in");
    qm::os::remove_event_name(name + "_out");
  }
};

TEST(SetUp, EachFailureRecordsItsMessageAndHoldsWhatOpened) {
  struct Case {
    const char* what;
    bool id_file;
    std::size_t mapping_size;  // 0: no mapping; 1: a mapping of size zero, which cannot be mapped
    bool in, out;
    const char* error;
    bool holds_mapping, holds_view, holds_in, holds_out;
  } cases[] = {
      {"no ID file", false, 0, false, false, "Internal error: Failed to open ID file", false, false, false, false},
      {"no mapping", true, 0, true, true,
       "Internal error: failed to open shared memory object to communicate with unit operation", false, false, false,
       false},
      {"mapping of size zero", true, 1, true, true,
       "Internal error: failed to map shared memory object to communicate with unit operation", true, false, false,
       false},
      {"only the _in event", true, 4096, true, false,
       "Internal error: failed to create events for communication with unit operation", true, true, true, false},
      {"only the _out event", true, 4096, false, true,
       "Internal error: failed to create events for communication with unit operation", true, true, false, true},
      {"everything there", true, 4096, true, true, "", true, true, true, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    PartialHost host;
    // A mapping_size of 1 is a marker meaning "create the mapping with size zero".
    if (c.mapping_size) host.mapping = qm::os::create_mapping(host.name, c.mapping_size == 1 ? 0 : c.mapping_size);
    if (c.in) host.in = qm::os::create_event(host.name + "_in");
    if (c.out) host.out = qm::os::create_event(host.name + "_out");
    // The name is written with a CR LF ending, which read_id_file stops at.
    if (c.id_file) dir.write("ID", host.name + "\r\n");

    qm::Channel ch;
    qm::set_up(ch, dir.file("ID").c_str());
    EXPECT_EQ(ch.init_error, c.error) << c.what;
    EXPECT_EQ(bool(ch.mapping), c.holds_mapping) << c.what;
    EXPECT_EQ(bool(ch.view), c.holds_view) << c.what;
    EXPECT_EQ(bool(ch.request), c.holds_in) << c.what;
    EXPECT_EQ(bool(ch.reply), c.holds_out) << c.what;
    if (c.holds_view) {
      EXPECT_EQ(ch.view.size(), 4096u) << "the mailbox size is learnt at set-up";
    }

    // After shut_down every handle is released, even after a partial set-up.
    qm::shut_down(ch);
    EXPECT_FALSE(ch.mapping || ch.view || ch.request || ch.reply) << c.what;
    qm::shut_down(ch);  // a second shut-down finds nothing left to close
  }
}

TEST(SetUp, EmptyIdFileFailsAtTheMapping) {
  TempDir dir;
  // An empty first line gives an empty name, so set-up gets past the ID file and fails only when
  // opening the mapping.
  dir.write("ID", "\r\n");
  qm::Channel ch;
  qm::set_up(ch, dir.file("ID").c_str());
  EXPECT_EQ(ch.init_error, "Internal error: failed to open shared memory object to communicate with unit operation");
}

TEST(SetUp, HostChannelIsFoundThroughItsIdFile) {
  TempDir dir;
  // The host writes the ID file and creates the mapping and both events, and the client learns the
  // 8192-byte size from the mapping.
  qm::host::HostChannel host(dir.path(), 8192);
  qm::Channel ch;
  qm::set_up(ch, host.id_path().c_str());
  EXPECT_EQ(ch.init_error, "");
  EXPECT_EQ(ch.view.size(), 8192u);
  // Both sides see the same bytes.
  host.mailbox().base[100] = 42;
  EXPECT_EQ(ch.view.data()[100], 42);
}

TEST(SetUp, HostRemovesEverythingWhenDone) {
  TempDir dir;
  std::string name;
  {
    qm::host::HostChannel host(dir.path(), 4096);
    name = host.name();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("ID")));
  EXPECT_FALSE(qm::os::open_mapping(name));
  EXPECT_FALSE(qm::os::open_event(name + "_in"));
  EXPECT_FALSE(qm::os::open_event(name + "_out"));
}

}  // namespace
