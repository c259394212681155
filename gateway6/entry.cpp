// The entry Scilab calls once per function name, the registry of the nineteen functions with
// their argument counts (written from functions.table), the prologue they share, and qmInit.
#include <cwchar>
#include <exception>

#include "gateway6/functions.h"
#include "gateway6/outputs.h"
#include "gateway6/readers.h"
#include "messages.h"

#ifdef _WIN32
#define QM_EXPORT __declspec(dllexport)
#else
#define QM_EXPORT __attribute__((visibility("default")))
#endif

namespace qm::gw {

namespace {

using Body = void (*)(const Call&);

// Output range 0..0 stands for "checked after the reply" (getTwoPhaseProperty).
constexpr int kByReply = 0;
// The request code of a function that talks to no host (qmInit), and so runs on a channel that
// is not usable.
constexpr std::int32_t kNoRequest = 0;

// A function sending request code `request`: what that request carries decides what must hold
// before its arguments are read.
template <Body body, int in, int out_min, int out_max, std::int32_t request>
int registered(char* name, void* ctx) {
  if (!checkInputArgument(ctx, in, in)) return 0;
  if (out_max != kByReply && !outputs_accepted(ctx, out_min, out_max)) return 0;
  const Call c{name, ctx};
  try {
    if (request == kNoRequest || host_ready(c, per_compound(request))) body(c);
  } catch (const std::exception&) {  // out of memory: never let it reach Scilab's interpreter
    internal_error(c);
  }
  withdraw(channel());  // a request that the call wrote and did not send
  return 0;
}

struct Registered {
  const wchar_t* name;
  OLDGW_FUNC function;
};

// The nineteen functions, from functions.table.
const Registered kRegistry[] = {
#include "gateway6_registry.inc"
};

}  // namespace

// Records the compound count and the phase labels. It never talks to the host; a failure makes
// the library unusable for the rest of its life, whatever state the channel is in.
void qm_init(const Call& c) {
  GatewayState& s = state();
  if (read_integer(c, 1, s.compound_count) && read_string_vector(c, 2, s.phase_labels)) return;
  channel().init_error = messages::kInitFailed;
}

}  // namespace qm::gw

extern "C" QM_EXPORT int QuillmereFunctions(wchar_t* name) {
  for (const qm::gw::Registered& entry : qm::gw::kRegistry)
    if (std::wcscmp(name, entry.name) == 0) addCStackFunction(name, entry.function, L"QuillmereFunctions");
  return 1;
}
