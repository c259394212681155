#include "host/serve.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "channel/catalogue.h"
#include "host/reply.h"

namespace qm::host {

namespace {

// Bytes of an undecodable request kept in the record.
constexpr std::size_t kUndecodedBytes = 256;

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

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
  while (keep_going()) {
    switch (channel_.wait_request(slice_ms)) {
      case os::Wait::timed_out: break;
      case os::Wait::failed: throw std::runtime_error("waiting for a request of the script failed");
      case os::Wait::signalled: serve_one(keep_going, slice_ms); break;
    }
  }
}

void Server::serve_one(const std::function<bool()>& keep_going, std::uint32_t slice_ms) {
  Mailbox mb = channel_.mailbox();
  const std::int32_t n = responder_.scenario().n;
  Json line = Json::object();
  line["seq"] = ++seq_;

  Request request;
  std::string error;
  if (!decode_request(mb, n, request, error)) {
    ++counts_[0];
    line["code"] = request.code;
    line["request"] = request_name(request.code);
    line["bytes"] = hex(mb.base, std::min(mb.size, kUndecodedBytes));
    line["status"] = 1;
    line["error"] = error;
    write_error(mb, 1, "qmhost: " + error);
    // Recorded before the reply goes, so that a script reading the record after its call finds it.
    if (record_) *record_ << dump(line) << std::endl;
    channel_.send_reply();
    if (trace_) *trace_ << "qmhost: #" << seq_ << " " << error << std::endl;
    return;
  }
  ++counts_[request.code];
  std::string bytes = hex(mb.base, request.length);  // before the reply overwrites them

  Answer answer = responder_.answer(request);
  line["code"] = request.code;
  line["request"] = request_name(request.code);
  line["fields"] = request.fields;
  line["bytes"] = bytes;
  if (answer.delay > 0 && !pause(answer.delay, keep_going, slice_ms)) {
    line["status"] = nullptr;
    line["error"] = "not answered: the run ended during the delay";
    if (record_) *record_ << dump(line) << std::endl;
    return;
  }
  if (answer.status == 0 && !write_reply(mb, request.code, answer.reply, error)) {
    answer.status = 1;
    answer.text = "qmhost: cannot answer " + std::string(request_name(request.code)) + ": " + error;
  }
  if (answer.status != 0) write_error(mb, answer.status, answer.text);

  line["status"] = answer.status;
  if (answer.status == 0) line["reply"] = decode_reply(mb, request.code, n);
  else line["error"] = answer.text;
  if (record_) *record_ << dump(line) << std::endl;
  channel_.send_reply();

  if (trace_) {
    *trace_ << "qmhost: #" << seq_ << " " << request_name(request.code) << " " << dump(request.fields) << " -> ";
    if (answer.status == 0) *trace_ << dump(line["reply"]) << std::endl;
    else *trace_ << "status " << answer.status << ": " << answer.text << std::endl;
  }
}

}  // namespace qm::host
