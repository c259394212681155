#include "record/layouts.h"

#include <iterator>

#include "record/reply.h"

namespace qm::record {

// The catalogue's codes run from 1 without a gap. The function that sends each comes from the
// table of functions (function_name).
const RequestLayout kRequestLayouts[] = {
    // kFeedProperty
    {{{"feed number", Read::i32}, {"property name", Read::text}}, replies::shaped, replies::write_shaped},
    // kSetProduct
    {{{"product number", Read::i32}, {"amount", Read::real, Sign::amount}, {"composition", Read::composition},
      {"specifications", Read::specifications}},
     replies::none, replies::write_none},
    // kReport
    {{{"report text", Read::text}}, replies::none, replies::write_none},
    // kGetParameter
    {{{"parameter name", Read::text}}, replies::parameter, replies::write_parameter},
    // kSetParameter
    {{{"parameter name", Read::text}, {"value type", Read::i32}, {"value", Read::value}},
     replies::none, replies::write_none},
    // kCompoundConstant
    {{{"constant name", Read::text}}, replies::constant, replies::write_constant},
    // kTDependentProperty
    {{{"temperature", Read::real}, {"property name", Read::text}}, replies::reals, replies::write_reals},
    // kPDependentProperty
    {{{"pressure", Read::real, Sign::pressure}, {"property name", Read::text}},
     replies::reals, replies::write_reals},
    // kSinglePhaseProperty
    {{{"argument 3", Read::real}, {"argument 4", Read::real}, {"composition", Read::composition},
      {"property name", Read::text}, {"phase label", Read::text}},
     replies::shaped, replies::write_shaped},
    // kTwoPhaseProperty
    {{{"argument 4", Read::real}, {"argument 5", Read::real}, {"first composition", Read::composition},
      {"second composition", Read::composition}, {"property name", Read::text},
      {"first phase label", Read::text}, {"second phase label", Read::text}},
     replies::two_phase, replies::write_two_phase},
    // kUnitOfMeasure
    {{{"property name", Read::text}}, replies::unit, replies::write_unit},
    // kUnitOperationName
    {{}, replies::name, replies::write_name},
    // kNumberOfFeeds
    {{}, replies::count, replies::write_count},
    // kNumberOfProducts
    {{}, replies::count, replies::write_count},
    // kFeedEquilibrium
    {{{"feed number", Read::i32}}, replies::equilibrium, replies::write_equilibrium},
    // kEquilibrium
    {{{"composition", Read::composition}, {"specifications", Read::specifications}},
     replies::equilibrium, replies::write_equilibrium},
    // kEquilibriumProperty
    {{{"composition", Read::composition}, {"specifications", Read::specifications}, {"property name", Read::text}},
     replies::real, replies::write_real},
    // kLogMessage
    {{{"message", Read::text}}, replies::none, replies::write_none},
};
static_assert(std::size(kRequestLayouts) == kLastCode);

}  // namespace qm::record
