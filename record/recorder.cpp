#include "record/recorder.h"

#include <exception>

#include "channel/catalogue.h"
#include "channel/os.h"

namespace qm::record {

Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

void Recorder::sending(Channel& ch) {
  try {
    if (!started_ && !start()) return stop(ch, {});
    Mailbox mb = ch.mailbox();
    std::string error;
    ++seq_;
    if (!decode_request(mb, compounds_(), request_, error)) return line_.undecoded(seq_, request_.code, mb);
    // The report's lines exist only while its request is outstanding, where qmhost reads them too.
    if (request_.code == kReport) read_report_lines("Report.txt", request_);
    line_.request(seq_, request_, mb);
  } catch (const std::exception& e) {
    stop(ch, e.what());
  }
}

void Recorder::answered(Channel& ch, bool ok) {
  try {
    Mailbox mb = ch.mailbox();
    if (ok) {
      line_.reply(mb, compounds_());
    } else if (ch.reply_owed) {
      line_.error(nullptr, ch.call_error);  // cancelled: the host's reply comes later, unread
    } else {
      std::int32_t status = 0;
      Reader r(mb.base, mb.size, 0);
      line_.error(r.i32(status) ? Json(status) : Json(nullptr), ch.call_error);
    }
    if (!line_.write(file_)) stop(ch, "it cannot be written to any more");
  } catch (const std::exception& e) {
    stop(ch, e.what());
  }
}

bool Recorder::start() {
  started_ = true;
  if (!os::environment(kRecordVariable, path_) || path_.empty()) return false;
  std::string reason;
  file_ = open_record(path_, reason);
  if (file_) return true;
  warn_(("Quillmere gateway: QUILLMERE_RECORD names \"" + path_ + "\", which cannot be opened (" + reason +
         "): the calls are not recorded.\n")
            .c_str());
  return false;
}

void Recorder::stop(Channel& ch, const std::string& reason) {
  ch.watcher = nullptr;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (reason.empty()) return;
  try {
    warn_(("Quillmere gateway: recording to \"" + path_ + "\" stopped: " + reason + ".\n").c_str());
  } catch (const std::exception&) {
    // Not even memory to say so: the recording stops silently and the call goes on.
  }
}

}  // namespace qm::record
