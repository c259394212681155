#include "host/serve.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "channel/catalogue.h"
#include "host/checks.h"
#include "host/reply.h"

namespace qm::host {

namespace {

// Waits the given seconds in slices; false when told to stop meanwhile.
bool pause(double seconds, const std::function<bool()>& keep_going, std::uint32_t slice_ms) {
  using Clock = std::chrono::steady_clock;
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    if (!keep_going()) return false;
    Clock::duration left = end - Clock::now();
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(slice_ms)));
  }
  return true;
}

}  // namespace

void Server::serve(const std::function<bool()>& keep_going, std::uint32_t slice_ms) {
  // keep_going() may cost a system call (qmhost asks whether Scilab has ended): it is asked when a
  // wait for a request times out, and while requests keep coming, once a slice.
  using Clock = std::chrono::steady_clock;
  const auto slice = std::chrono::milliseconds(slice_ms);
  auto next_ask = Clock::now() + slice;
  for (bool going = keep_going(); going;) {
    switch (channel_.wait_request(slice_ms)) {
      case os::Wait::timed_out: break;
      case os::Wait::failed:
        throw std::runtime_error("waiting for a request of the script failed: " + os::last_error().reason());
      case os::Wait::signalled:
        serve_one(keep_going, slice_ms);
        if (Clock::now() < next_ask) continue;
        break;
    }
    going = keep_going();
    next_ask = Clock::now() + slice;
  }
  // A request posted after the last wait but before the end was decided is served all the same (a
  // delay it meets is cut short at once), so that the record holds every request the script sent.
  if (channel_.wait_request(0) == os::Wait::signalled) serve_one(keep_going, slice_ms);
}

// Without a record or a trace nothing here allocates for a request the case answers: the request is
// read where it lies and the reply is copied from the case's prepared data.
void Server::serve_one(const std::function<bool()>& keep_going, std::uint32_t slice_ms) {
  Mailbox mb = channel_.mailbox();
  const std::int32_t n = responder_.scenario().n;
  ++seq_;
  std::string error;
  if (!decode_request(mb, n, request_, error)) return refuse(mb, error);
  ++counts_[request_.code];
  const bool unsent = look_at(mb);
  Answer answer = responder_.answer(request_);
  if (traffic_) traffic_->request(seq_, request_, mb);  // before the reply overwrites it
  if (answer.delay > 0 && !pause(answer.delay, keep_going, slice_ms)) {
    if (traffic_) traffic_->unanswered();
    return;
  }
  const std::size_t reply_end = write_answer(mb, answer);
  // Only what this request and the previous reply used is cleared. Once a request was longer than
  // read, the verdict is in and the rest of the run is neither cleared nor looked at.
  if (unsent) leftover_.cleared_all(mb, reply_end);
  else if (!leftover_seen_) leftover_.cleared(mb, reply_end, request_.length);
  if (traffic_) traffic_->answered(mb, n, answer);
  channel_.send_reply();
}

void Server::refuse(Mailbox mb, const std::string& error) {
  ++counts_[0];
  if (traffic_) traffic_->refused(seq_, request_.code, mb, error);  // before the reply overwrites it
  std::string text = "qmhost: " + error;
  leftover_.cleared_all(mb, reply::error(mb, 1, text));
  responder_.failed(seq_, 0, text);
  channel_.send_reply();
}

// Before anything is written over the request. Bytes after a request without a composition say
// nothing of the compound count: the library laid out a request it did not send (a report whose
// file could not be written), and they are cleared the slow way. True for such a request.
bool Server::look_at(Mailbox mb) {
  const bool leftover = !leftover_seen_ && leftover_.after(mb, request_.length);
  const bool unsent = leftover && !carries_composition(request_);
  leftover_seen_ = leftover_seen_ || (leftover && !unsent);
  responder_.inspect(seq_, request_, leftover && !unsent);
  return unsent;
}

// Writes the answer's reply, or its error (also when the reply cannot be written); returns where
// the reply ends.
std::size_t Server::write_answer(Mailbox mb, Answer& answer) {
  std::size_t end = 0;
  std::string error;
  if (answer.status == 0 && !write_reply(mb, answer.reply, error, &end)) {
    answer.status = 1;
    answer.text = "qmhost: cannot answer " + std::string(request_name(request_.code)) + ": " + error;
  }
  if (answer.status != 0) {
    end = reply::error(mb, answer.status, answer.text);
    responder_.failed(seq_, request_.code, answer.text);
  }
  return end;
}

}  // namespace qm::host
