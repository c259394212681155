// The entry Scilab calls once per function name, the registry of the nineteen functions with
// their argument counts, the prologue they share, and qmInit.
#include <cwchar>
#include <exception>

#include "gateway6/functions.h"
#include "gateway6/outputs.h"
#include "gateway6/readers.h"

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

const Registered kRegistry[] = {
    {L"qmInit", registered<qm_init, 2, 1, 1, kNoRequest>},
    {L"getFeedProp", registered<get_feed_prop, 2, 1, 1, kFeedProperty>},
    {L"setProduct", registered<set_product, 7, 1, 1, kSetProduct>},
    {L"setReport", registered<set_report, 2, 1, 1, kReport>},
    {L"getParameter", registered<get_parameter, 1, 1, 1, kGetParameter>},
    {L"setParameter", registered<set_parameter, 2, 1, 1, kSetParameter>},
    {L"logMessage", registered<log_message, 1, 1, 1, kLogMessage>},
    {L"getCompoundConstant", registered<get_compound_constant, 1, 1, 1, kCompoundConstant>},
    {L"getTDependentProperty", registered<get_t_dependent_property, 2, 1, 1, kTDependentProperty>},
    {L"getPDependentProperty", registered<get_p_dependent_property, 2, 1, 1, kPDependentProperty>},
    {L"getSinglePhaseProperty", registered<get_single_phase_property, 5, 1, 1, kSinglePhaseProperty>},
    {L"getTwoPhaseProperty", registered<get_two_phase_property, 7, kByReply, kByReply, kTwoPhaseProperty>},
    {L"getPropertyUnitOfMeasure", registered<get_property_unit_of_measure, 1, 1, 1, kUnitOfMeasure>},
    {L"getUnitOperationName", registered<get_unit_operation_name, 0, 1, 1, kUnitOperationName>},
    {L"getNumberOfFeeds", registered<get_number_of_feeds, 0, 1, 1, kNumberOfFeeds>},
    {L"getNumberOfProducts", registered<get_number_of_products, 0, 1, 1, kNumberOfProducts>},
    {L"getFeedEquilibrium", registered<get_feed_equilibrium, 1, 1, 5, kFeedEquilibrium>},
    {L"getEquilibrium", registered<get_equilibrium, 5, 1, 5, kEquilibrium>},
    {L"getEquilibriumProperty", registered<get_equilibrium_property, 6, 1, 1, kEquilibriumProperty>},
};

}  // namespace

// Records the compound count and the phase labels. It never talks to the host; a failure makes
// the library unusable for the rest of its life, whatever state the channel is in.
void qm_init(const Call& c) {
  GatewayState& s = state();
  if (read_integer(c, 1, s.compound_count) && read_string_vector(c, 2, s.phase_labels)) return;
  channel().init_error = "Failed to initialize script DLL";
}

}  // namespace qm::gw

extern "C" QM_EXPORT int QuillmereFunctions(wchar_t* name) {
  for (const qm::gw::Registered& entry : qm::gw::kRegistry)
    if (std::wcscmp(name, entry.name) == 0) addCStackFunction(name, entry.function, L"QuillmereFunctions");
  return 1;
}
