/*
 * Runs a channel host in a forked child that answers each request from a fixed script and sends a
 * copy of each request back over a pipe. The constructor makes a temporary folder and three pipes,
 * forks, then blocks until the child reports that its HostChannel exists. finish closes the done
 * pipe, which the child polls to stop. It then drains the length-prefixed snapshots, reaps the
 * child and removes the folder. After the first finish, child_ is -1, so later calls, the
 * destructor's included, return an empty list.
 */
#include "tests/gateway5/scripted_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "channel/catalogue.h"
#include "host/host_channel.h"

namespace gateway5_test {

namespace {

bool write_all(int fd, const void* data, std::size_t size) {
  auto* p = static_cast<const unsigned char*>(data);
  while (size) {
    ssize_t n = ::write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool parent_gone(int done) {
  pollfd p{done, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;  // readable only at end of file: we never write to it
}

// Runs only in the child and ends with _exit rather than a return, so the child never runs the
// parent's code after fork.
[[noreturn]] void serve(const std::string& dir, std::size_t size, const std::vector<Bytes>& replies, bool races,
                        int ready, int done, int requests) {
  int status = 0;
  try {
    qm::host::HostChannel host(dir, size);
    char ok = 1;
    write_all(ready, &ok, 1);
    ::close(ready);
    std::size_t served = 0;
    while (!parent_gone(done)) {
      if (host.wait_request(20) != qm::os::Wait::signalled) continue;
      qm::Mailbox mb = host.mailbox();
      // The copy is capped at kSnapshot: a 4096-byte mailbox gives a 2304-byte copy, and a
      // 1000-byte mailbox gives its whole 1000 bytes.
      std::uint32_t length = static_cast<std::uint32_t>(std::min(mb.size, ScriptedHost::kSnapshot));
      write_all(requests, &length, 4);
      write_all(requests, mb.base, length);
      if (served < replies.size()) {
        const Bytes& reply = replies[served++];
        // A reply longer than the mailbox is cut to the mailbox size. A shorter one overwrites
        // only its own length, and the request's later bytes stay behind it.
        std::memcpy(mb.base, reply.data(), std::min(reply.size(), mb.size));
      } else {
        qm::reply::error(mb, 1, "unexpected request");
      }
      host.send_reply();
      if (races) static_cast<volatile unsigned char*>(mb.base)[mb.size - 1] = 'x';
    }
  } catch (const std::exception&) {
    // If HostChannel cannot be made, no ready byte is written, so the parent sees end of file on
    // the ready pipe and fails to start.
    status = 1;
  }
  ::_exit(status);
}

}  // namespace

ScriptedHost::ScriptedHost(std::vector<Bytes> replies, std::size_t mailbox_size, bool races) {
  char pattern[] = "/tmp/qm-gateway5-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  id_path_ = dir_ + "/ID";
  int ready[2], done[2], requests[2];
  if (::pipe(ready) || ::pipe(done) || ::pipe(requests)) throw std::runtime_error("pipe failed");
  // Room for the copies of a few hundred requests, which are read only at the end.
  ::fcntl(requests[1], F_SETPIPE_SZ, 1 << 20);
  child_ = ::fork();
  if (child_ == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    ::close(requests[0]);
    serve(dir_, mailbox_size, replies, races, ready[1], done[0], requests[1]);
  }
  ::close(ready[1]);
  ::close(done[0]);
  ::close(requests[1]);
  done_ = done[1];
  requests_ = requests[0];
  char ok = 0;
  // This read can end with 0 only because the parent closed its own write end of ready first. Once
  // the child exits without writing, no writer is left.
  bool started = ::read(ready[0], &ok, 1) == 1 && ok == 1;
  ::close(ready[0]);
  if (!started) {
    // Closes done_ and reaps the child before the throw, since the destructor does not run for a
    // constructor that throws.
    finish();
    throw std::runtime_error("the scripted host did not start");
  }
}

ScriptedHost::~ScriptedHost() { finish(); }

std::vector<Bytes> ScriptedHost::finish() {
  std::vector<Bytes> seen;
  if (child_ < 0) return seen;
  ::close(done_);
  for (;;) {
    std::uint32_t length = 0;
    // The child's exit closes the write end, so this read returns 0 and ends the loop once every
    // snapshot is read.
    if (::read(requests_, &length, 4) != 4) break;
    Bytes snapshot(length);
    std::size_t got = 0;
    while (got < length) {
      ssize_t n = ::read(requests_, snapshot.data() + got, length - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    seen.push_back(std::move(snapshot));
  }
  ::close(requests_);
  int status = 0;
  ::waitpid(child_, &status, 0);
  child_ = -1;
  ::rmdir(dir_.c_str());
  return seen;
}

}  // namespace gateway5_test
