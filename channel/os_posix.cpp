// POSIX side of the seam: shm_open/mmap for the mailbox, named semaphores for the events, the
// controlling terminal for the prompt. Object names are "/" + the channel's names.
#include "channel/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "channel/wait_spin.h"

namespace qm::os {

namespace {

// The shm descriptor lives in the pointer-sized slot as fd + 1, so that descriptor 0 is not "empty".
void* fd_to_native(int fd) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1); }
int native_to_fd(void* native) { return static_cast<int>(reinterpret_cast<std::intptr_t>(native) - 1); }

std::string posix_name(const std::string& name) { return "/" + name; }

std::int64_t now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// True when the semaphore was taken before `end`; a yield that ends after it gives up at once.
bool poll(sem_t* sem, std::int64_t end) {
  for (;;) {
    for (int i = 0; i < spin::kPollsPerYield; ++i)
      if (sem_trywait(sem) == 0) return true;
    sched_yield();
    if (now_ns() >= end) return false;
  }
}

// An absolute deadline makes a restart after EINTR wait only for the time left.
Wait block(sem_t* sem, std::int64_t deadline_ns) {
  timespec deadline{static_cast<time_t>(deadline_ns / 1000000000), static_cast<long>(deadline_ns % 1000000000)};
  for (;;) {
    if (sem_clockwait(sem, CLOCK_MONOTONIC, &deadline) == 0) return Wait::signalled;
    if (errno == EINTR) continue;
    return errno == ETIMEDOUT ? Wait::timed_out : Wait::failed;
  }
}

Event event_from(sem_t* sem, Error* error = nullptr) {
  Event event;
  if (sem != SEM_FAILED) Access::native(event) = sem;
  else if (error) *error = last_error();
  return event;
}

// Keeps why the call that has just failed failed, when the caller asked; returns `result`.
template <class Result>
Result failed(Result result, Error* error) {
  if (error) *error = last_error();
  return result;
}

}  // namespace

Error system_error(long number) { return errno_error(static_cast<int>(number)); }

Error last_error() { return errno_error(errno); }

void close_mapping(void* native) { ::close(native_to_fd(native)); }

void unmap_view(void* base, const std::size_t& size) { munmap(base, size); }

void close_event(void* native) { sem_close(static_cast<sem_t*>(native)); }

Mapping open_mapping(const std::string& name) {
  Mapping mapping;
  int fd = shm_open(posix_name(name).c_str(), O_RDWR, 0);
  if (fd >= 0) Access::native(mapping) = fd_to_native(fd);
  return mapping;
}

View map_view(const Mapping& mapping, Error* error) {
  View view;
  if (!mapping) return view;
  int fd = native_to_fd(Access::native(mapping));
  struct stat st {};
  if (fstat(fd, &st) != 0) return failed(std::move(view), error);
  // mmap refuses an empty object with EINVAL; said as what it is.
  if (st.st_size <= 0) {
    if (error) *error = Error{Errc::other, EINVAL, "the object is empty"};
    return view;
  }
  void* base = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) return failed(std::move(view), error);
  Access::native(view) = base;
  Access::size(view) = static_cast<std::size_t>(st.st_size);
  return view;
}

Event open_event(const std::string& name) { return event_from(sem_open(posix_name(name).c_str(), 0)); }

bool set_event(Event& event) {
  // An auto-reset event that is already set stays set once: post only from 0.
  sem_t* sem = static_cast<sem_t*>(Access::native(event));
  int value = 0;
  if (sem_getvalue(sem, &value) != 0) return false;
  return value > 0 || sem_post(sem) == 0;
}

Wait wait_event(Event& event, std::uint32_t timeout_ms) {
  sem_t* sem = static_cast<sem_t*>(Access::native(event));
  return spin::wait(
      Access::history(event), timeout_ms, now_ns, [sem](std::int64_t end) { return poll(sem, end); },
      [sem](std::int64_t deadline) { return block(sem, deadline); });
}

bool clear_event(Event& event) {
  // Drained to 0: a peer that posted the semaphore twice leaves no signal behind either.
  sem_t* sem = static_cast<sem_t*>(Access::native(event));
  bool taken = false;
  for (;;) {
    if (sem_trywait(sem) == 0) taken = true;
    else if (errno != EINTR) return taken;
  }
}

bool ask_retry(const char* text, const char* caption) {
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return false;
  std::fprintf(tty, "\n%s %s\n[R]etry or [C]ancel? ", caption, text);
  std::fflush(tty);
  char answer[64] = {};
  bool retry = std::fgets(answer, sizeof answer, tty) && (answer[0] == 'r' || answer[0] == 'R');
  std::fclose(tty);
  return retry;
}

Mapping create_mapping(const std::string& name, std::size_t size, Error* error) {
  Mapping mapping;
  int fd = shm_open(posix_name(name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return failed(std::move(mapping), error);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (error) *error = last_error();
    ::close(fd);
    shm_unlink(posix_name(name).c_str());
    return mapping;
  }
  Access::native(mapping) = fd_to_native(fd);
  return mapping;
}

Event create_event(const std::string& name, Error* error) {
  return event_from(sem_open(posix_name(name).c_str(), O_CREAT | O_EXCL, 0600, 0), error);
}

void remove_mapping_name(const std::string& name) { shm_unlink(posix_name(name).c_str()); }
void remove_event_name(const std::string& name) { sem_unlink(posix_name(name).c_str()); }

NewFile write_new_file(const std::string& path, const std::string& text, Error* error) {
  static std::atomic<unsigned> counter{0};
  std::string draft = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return failed(NewFile::failed, error);
  ssize_t wrote = ::write(fd, text.data(), text.size());
  Error why = wrote < 0 ? last_error() : Error{};
  // A short write with no errno: the device is full.
  if (wrote >= 0 && wrote != static_cast<ssize_t>(text.size())) why = errno_error(ENOSPC);
  if (::close(fd) != 0 && !why) why = last_error();
  // A link, unlike a rename, fails where a file already is.
  NewFile result = NewFile::written;
  if (why) result = NewFile::failed;
  else if (::link(draft.c_str(), path.c_str()) != 0) {
    why = last_error();
    result = why.code == Errc::exists ? NewFile::exists : NewFile::failed;
  }
  ::unlink(draft.c_str());
  if (error && result == NewFile::failed) *error = why;
  return result;
}

namespace {

// The first line of an open file (without its line end), of at most 4 KiB read.
std::string first_line(int fd) {
  char text[4096];
  ssize_t got;
  do got = ::read(fd, text, sizeof text);
  while (got < 0 && errno == EINTR);
  std::string line(text, got > 0 ? static_cast<std::size_t>(got) : 0);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

Stale remove_stale_id(const std::string& path, std::string& name, Error* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Stale::gone : failed(Stale::failed, error);
  Stale result;
  // Every host that removes a stale file holds its lock, so while we hold it the path goes on
  // naming the file we read unless it no longer did when we took the lock.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    result = errno == EWOULDBLOCK ? Stale::busy : failed(Stale::failed, error);
  } else {
    name = first_line(fd);
    struct stat held {}, named {};
    if (fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
      result = Stale::gone;
    else if (!channel_owner_ended(name))
      result = Stale::kept;
    else
      result = ::unlink(path.c_str()) == 0 ? Stale::removed : failed(Stale::failed, error);
  }
  ::close(fd);
  return result;
}

std::string unique_channel_name() {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char name[64];
  std::snprintf(name, sizeof name, "qm_%d_%lx_%u", static_cast<int>(getpid()),
                static_cast<unsigned long>(now.tv_nsec), counter++);
  return name;
}

namespace {

// The process id in a name that unique_channel_name made ("qm_<pid>_<hex>_<counter>"), or 0 for
// any other name.
pid_t channel_owner(const std::string& name) {
  auto run = [&](std::size_t& at, int (*is)(int)) {
    std::size_t start = at;
    while (at < name.size() && is(static_cast<unsigned char>(name[at]))) ++at;
    return at > start && at - start <= 16;
  };
  std::size_t at = 3;
  if (name.compare(0, 3, "qm_") != 0 || !run(at, isdigit)) return 0;
  std::size_t pid_end = at;
  if (at - 3 > 9 || name[at++] != '_' || !run(at, isxdigit) || at >= name.size() || name[at++] != '_' ||
      !run(at, isdigit) || at != name.size())
    return 0;
  return static_cast<pid_t>(std::stol(name.substr(3, pid_end - 3)));
}

}  // namespace

bool process_ended(unsigned long pid) {
  // A process that we may not signal still exists; only "no such process" means it has ended.
  return pid > 0 && pid <= static_cast<unsigned long>(INT32_MAX) && kill(static_cast<pid_t>(pid), 0) != 0 &&
         errno == ESRCH;
}

bool channel_owner_ended(const std::string& name) {
  pid_t owner = channel_owner(name);
  return owner > 0 && process_ended(static_cast<unsigned long>(owner));
}

std::vector<std::string> remove_ended_channels() {
  // glibc keeps shared memory objects in /dev/shm under their own names and semaphores there as
  // "sem." + name.
  std::set<std::string> removed;
  DIR* dir = opendir("/dev/shm");
  if (!dir) return {};
  while (const dirent* entry = readdir(dir)) {
    std::string file = entry->d_name;
    bool semaphore = file.compare(0, 4, "sem.") == 0;
    std::string object = semaphore ? file.substr(4) : file;
    std::string channel = object;
    if (semaphore) {
      for (const char* suffix : {"_in", "_out"}) {
        std::size_t length = std::strlen(suffix);
        if (object.size() > length && object.compare(object.size() - length, length, suffix) == 0)
          channel = object.substr(0, object.size() - length);
      }
      if (channel == object) continue;
    }
    if (!channel_owner_ended(channel)) continue;
    if (semaphore) remove_event_name(object);
    else remove_mapping_name(object);
    removed.insert(channel);
  }
  closedir(dir);
  return {removed.begin(), removed.end()};
}

bool environment(const char* name, std::string& value) {
  const char* text = std::getenv(name);
  if (!text) return false;
  value = text;
  return true;
}

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace qm::os
