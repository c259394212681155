#include "record/layouts.h"

#include <iterator>

#include "record/reply.h"

namespace qm::record {

// The catalogue's codes run from 1 without a gap. The function that sends each comes from the
// table of functions (function_name).
const RequestLayout kRequestLayouts[] = {
    // kFeedProperty
    {{{"feed number", Read::i32}, {"property name", Read::text}}, replies::shaped},
    // kSetProduct
    {{{"product number", Read::i32}, {"amount", Read::real, Sign::amount}, {"composition", Read::composition},
      {"specifications", Read::specifications}},
     replies::none},
    // kReport
    {{{"report text", Read::text}}, replies::none},
    // kGetParameter
    {{{"parameter name", Read::text}}, replies::parameter},
    // kSetParameter
    {{{"parameter name", Read::text}, {"value type", Read::i32}, {"value", Read::value}},
     replies::none},
    // kCompoundConstant
    {{{"constant name", Read::text}}, replies::constant},
    // kTDependentProperty
    {{{"temperature", Read::real}, {"property name", Read::text}}, replies::reals},
    // kPDependentProperty
    {{{"pressure", Read::real, Sign::pressure}, {"property name", Read::text}},
     replies::reals},
    // kSinglePhaseProperty
    {{{"argument 3", Read::real}, {"argument 4", Read::real}, {"composition", Read::composition},
      {"property name", Read::text}, {"phase label", Read::text}},
     replies::shaped},
    // kTwoPhaseProperty
    {{{"argument 4", Read::real}, {"argument 5", Read::real}, {"first composition", Read::composition},
      {"second composition", Read::composition}, {"property name", Read::text},
      {"first phase label", Read::text}, {"second phase label", Read::text}},
     replies::two_phase},
    // kUnitOfMeasure
    {{{"property name", Read::text}}, replies::unit},
    // kUnitOperationName
    {{}, replies::name},
    // kNumberOfFeeds
    {{}, replies::count},
    // kNumberOfProducts
    {{}, replies::count},
    // kFeedEquilibrium
    {{{"feed number", Read::i32}}, replies::equilibrium},
    // kEquilibrium
    {{{"composition", Read::composition}, {"specifications", Read::specifications}},
     replies::equilibrium},
    // kEquilibriumProperty
    {{{"composition", Read::composition}, {"specifications", Read::specifications}, {"property name", Read::text}},
     replies::real},
    // kLogMessage
    {{{"message", Read::text}}, replies::none},
};
static_assert(std::size(kRequestLayouts) == kLastCode);

}  // namespace qm::record
