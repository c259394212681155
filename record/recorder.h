// The gateway's traffic record. When the environment variable QUILLMERE_RECORD names a file, every
// request that the gateway sends is appended to it with its reply, decoded, one line each in the
// form of qmhost's --record (record/line.h), flushed as written. The variable is read once, when
// the first request is sent: a script sets it with setenv before it calls any function, and under
// qmhost the library is loaded before the script starts. Without it the recorder stops watching
// the channel, and a call costs one test of a null pointer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "channel/channel.h"
#include "record/line.h"
#include "record/request.h"

namespace qm::record {

// The variable that names the record file.
inline constexpr const char* kRecordVariable = "QUILLMERE_RECORD";

class Recorder final : public Watcher {
 public:
  // compounds gives the script's compound count (replies and compositions are sized by it); warn
  // shows a line on Scilab's console.
  Recorder(std::int32_t (*compounds)(), void (*warn)(const char* text)) : compounds_(compounds), warn_(warn) {}
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void sending(Channel& ch) override;
  void answered(Channel& ch, bool ok) override;

 private:
  // Reads the variable and opens the file: false when there is nothing to record.
  bool start();
  // Stops recording for the rest of the run, saying why when there is a reason.
  void stop(Channel& ch, const std::string& reason);

  std::int32_t (*compounds_)();
  void (*warn_)(const char* text);
  bool started_ = false;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::int64_t seq_ = 0;  // requests sent, as qmhost counts the requests it serves
  Request request_;
  Line line_;
};

}  // namespace qm::record
