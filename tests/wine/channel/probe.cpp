// Loads a real Windows build of functions.dll with LoadLibrary, next to our stand-ins of Scilab's
// DLLs, and makes one real call of getUnitOperationName (Scilab 6: registered through
// QuillmereFunctions; Scilab 5: qmfuncs_ with the interface index 14) against a host of ours in
// this process, over the real Win32 mapping and events, and its traffic record. One case per run:
//   probe.exe FUNCTIONS_DLL STANDIN_DIR CASE
// Prints what it saw; exit status 0 when the case held.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "channel/catalogue.h"
#include "channel/os.h"
#include "host/host_channel.h"
#include "tests/wine/channel/gateway_call.h"

namespace {

constexpr const char* kUnitName = "Reactor R-101";
constexpr std::size_t kMailboxSize = 64 * 1024;

int failures = 0;
void expect(bool ok, std::string what) {
  for (std::string::size_type at; (at = what.find('\n')) != std::string::npos;) what.replace(at, 1, "\\n");
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) failures++;
}

// A fresh working directory: the library looks for "ID" in the current one.
struct Workdir {
  std::string path;
  Workdir() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path = std::string(temp) + "qmprobe_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    SetCurrentDirectoryA(path.c_str());
  }
  ~Workdir() {
    DeleteFileA((path + "\\ID").c_str());
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);
    RemoveDirectoryA(path.c_str());
  }
};

void write_id(const std::string& content) {
  std::FILE* f = std::fopen("ID", "wb");
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

// Serves the one request of a call: code 12 answered with the name (status 0), or with an error.
// Gives up when the caller is done without having sent anything.
void serve(qm::host::HostChannel& host, std::int32_t status, std::uint32_t delay_ms, const std::atomic<bool>& done) {
  qm::os::Wait wait;
  while ((wait = host.wait_request(100)) == qm::os::Wait::timed_out && !done) {
  }
  if (wait != qm::os::Wait::signalled) return;
  qm::Mailbox mb = host.mailbox();
  std::int32_t code;
  std::memcpy(&code, mb.base, 4);
  if (delay_ms) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  if (code != qm::kUnitOperationName) {
    qm::reply::error(mb, 99, "probe host: unexpected request " + std::to_string(code));
  } else if (status != 0) {
    qm::reply::error(mb, status, "no unit operation here: 100% sure");
  } else {
    qm::Writer w(mb.base, mb.size);
    w.i32(0);
    w.text(kUnitName);
  }
  host.send_reply();
}

// The named objects of a channel can be created afresh only when nobody holds them any more.
bool names_free(const std::string& name, bool mapping, bool in, bool out) {
  qm::os::Mapping m;
  qm::os::Event e_in, e_out;
  if (mapping) m = qm::os::create_mapping(name, 4096);
  if (in) e_in = qm::os::create_event(name + "_in");
  if (out) e_out = qm::os::create_event(name + "_out");
  return (!mapping || m) && (!in || e_in) && (!out || e_out);
}

// The host answers, with status 0 or an error text; a late answer after a Retry is accepted.
void answered(Probe& probe, std::int32_t status, std::uint32_t delay_ms, const std::string& want) {
  std::string name;
  {
    qm::host::HostChannel host(".", kMailboxSize);
    name = host.name();
    std::atomic<bool> done{false};
    std::thread server(serve, std::ref(host), status, delay_ms, std::cref(done));
    Outcome got = probe.load_and_call();
    done = true;
    server.join();
    if (status == 0) {
      expect(got.called && got.result == want && got.error.empty(),
             "result \"" + got.result + "\" (want \"" + want + "\")" + (got.error.empty() ? "" : ", error \"" + got.error + "\""));
    } else {
      expect(got.called && got.result.empty() && got.error == probe.host_error(want),
             "error \"" + got.error + "\"");
    }
    probe.unload();
  }
  // Both ends closed: the host's objects are gone with their names only if the library closed its
  // handles at detach.
  expect(names_free(name, true, true, true), "after FreeLibrary the mapping and both events can be recreated");
}

// The host never answers; the user answers the time-out prompt with Cancel.
void cancelled(Probe& probe) {
  qm::host::HostChannel host(".", kMailboxSize);
  Outcome got = probe.load_and_call();
  expect(got.called && got.result.empty() && got.error == probe.host_error(QM_PROBE_CANCEL_MESSAGE),
         "error \"" + got.error + "\"");
  probe.unload();
}

// QUILLMERE_RECORD set in the process's environment as Scilab's setenv sets it: the call goes into
// the record, decoded, in the record's form and with an LF line end; the unload closes the file.
void recorded(Probe& probe) {
  SetEnvironmentVariableA("QUILLMERE_RECORD", "calls.jsonl");
  answered(probe, 0, 0, kUnitName);
  SetEnvironmentVariableA("QUILLMERE_RECORD", nullptr);
  std::string text;
  if (std::FILE* f = std::fopen("calls.jsonl", "rb")) {
    char buffer[1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  expect(text == std::string(R"({"seq":1,"code":12,"request":"unit-operation name","fields":{},"bytes":"0c000000",)") +
                     R"("status":0,"reply":{"name":")" + kUnitName + "\"}}\n",
         "record \"" + text + "\"");
  expect(DeleteFileA("calls.jsonl") != 0, "the record's file is closed after FreeLibrary");
}

enum class Held { nothing, mapping_and_in, mapping_and_out };

// The set-up failures: what the ID file holds ("-": there is none; "NAME": the channel's name), what
// the host side has made of the channel, and the error the call reports.
struct SetUpFailure {
  const char* name;
  const char* id;
  Held held;
  const char* message;
};

const SetUpFailure* set_up_failure(const std::string& name) {
  static const char kNoMapping[] =
      "Internal error: failed to open shared memory object to communicate with unit operation";
  static const char kNoEvents[] = "Internal error: failed to create events for communication with unit operation";
  static const SetUpFailure table[] = {
      {"no-id", "-", Held::nothing, "Internal error: Failed to open ID file"},
      {"empty-id", "", Held::nothing, kNoMapping},
      {"no-mapping", "NAME", Held::nothing, kNoMapping},
      {"only-in-event", "NAME", Held::mapping_and_in, kNoEvents},
      {"only-out-event", "NAME", Held::mapping_and_out, kNoEvents},
  };
  for (const SetUpFailure& f : table)
    if (name == f.name) return &f;
  return nullptr;
}

// A set-up that fails: the call reports the recorded text and sends nothing; detach closes what
// the set-up held.
void failed_set_up(Probe& probe, const SetUpFailure& failure) {
  const std::string id = failure.id;
  const Held held = failure.held;
  const std::string name = qm::os::unique_channel_name();
  qm::os::Mapping mapping;
  qm::os::Event in, out;
  if (held != Held::nothing) mapping = qm::os::create_mapping(name, kMailboxSize);
  if (held == Held::mapping_and_in) in = qm::os::create_event(name + "_in");
  if (held == Held::mapping_and_out) out = qm::os::create_event(name + "_out");
  if (id != "-") write_id(id == "NAME" ? name + "\r\n" : id);

  Outcome got = probe.load_and_call();
  expect(got.called && got.error == probe.init_error(failure.message), "error \"" + got.error + "\"");
  if (in) expect(qm::os::wait_event(in, 0) == qm::os::Wait::timed_out, "nothing was signalled to the host");
  probe.unload();
  DeleteFileA("ID");
  if (held != Held::nothing) {
    mapping.close();
    in.close();
    out.close();
    expect(names_free(name, true, held == Held::mapping_and_in, held == Held::mapping_and_out),
           "after FreeLibrary what the set-up held can be recreated");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: probe.exe FUNCTIONS_DLL STANDIN_DIR CASE\n");
    return 2;
  }
  // The paths are taken before the probe moves to its own working directory.
  char dll[MAX_PATH], standins[MAX_PATH];
  if (!GetFullPathNameA(argv[1], MAX_PATH, dll, nullptr) || !GetFullPathNameA(argv[2], MAX_PATH, standins, nullptr)) {
    std::fprintf(stderr, "probe: bad path\n");
    return 2;
  }
  std::unique_ptr<Probe> probe = gateway_probe(dll, standins);
  const std::string which = argv[3];
  Workdir dir;
  if (which == "reply") {
    answered(*probe, 0, 0, kUnitName);
  } else if (which == "host-error") {
    answered(*probe, 3, 0, "no unit operation here: 100% sure");
  } else if (which == "record") {
    recorded(*probe);
  } else if (which == "late-reply") {  // the prompt is answered Retry from outside before this
    answered(*probe, 0, 75000, kUnitName);
  } else if (which == "cancel") {  // the prompt is answered Cancel from outside
    cancelled(*probe);
  } else if (const SetUpFailure* failure = set_up_failure(which)) {
    failed_set_up(*probe, *failure);
  } else {
    std::fprintf(stderr, "probe: unknown case %s\n", which.c_str());
    return 2;
  }
  return failures ? 1 : 0;
}
