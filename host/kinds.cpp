#include "host/kinds.h"

#include <iterator>

#include "channel/catalogue.h"
#include "host/responder.h"

namespace qm::host {

using R = Responder;

// The catalogue's codes run from 1 without a gap.
const RequestKind RequestKinds::table[] = {
    // kFeedProperty
    {{{"feed number", Read::i32}, {"property name", Read::text}},
     &R::feed_property, nullptr, &layout::shaped},
    // kSetProduct
    {{{"product number", Read::i32}, {"amount", Read::real, Sign::amount}, {"composition", Read::composition},
      {"specifications", Read::specifications}},
     &R::set_product, &R::keep_product, &layout::none},
    // kReport
    {{{"report text", Read::text}}, &R::acknowledge, &R::keep_report, &layout::none},
    // kGetParameter
    {{{"parameter name", Read::text}}, &R::get_parameter, nullptr, &layout::parameter},
    // kSetParameter
    {{{"parameter name", Read::text}, {"value type", Read::i32}, {"value", Read::value}},
     &R::set_parameter, &R::keep_parameter, &layout::none},
    // kCompoundConstant
    {{{"constant name", Read::text}}, &R::compound_constant, nullptr, &layout::constant},
    // kTDependentProperty
    {{{"temperature", Read::real}, {"property name", Read::text}},
     &R::t_dependent_property, nullptr, &layout::reals},
    // kPDependentProperty
    {{{"pressure", Read::real, Sign::pressure}, {"property name", Read::text}},
     &R::p_dependent_property, nullptr, &layout::reals},
    // kSinglePhaseProperty
    {{{"argument 3", Read::real}, {"argument 4", Read::real}, {"composition", Read::composition},
      {"property name", Read::text}, {"phase label", Read::text}},
     &R::single_phase_property, nullptr, &layout::shaped},
    // kTwoPhaseProperty
    {{{"argument 4", Read::real}, {"argument 5", Read::real}, {"first composition", Read::composition},
      {"second composition", Read::composition}, {"property name", Read::text},
      {"first phase label", Read::text}, {"second phase label", Read::text}},
     &R::two_phase_property, nullptr, &layout::two_phase},
    // kUnitOfMeasure
    {{{"property name", Read::text}}, &R::unit_of_measure, nullptr, &layout::unit},
    // kUnitOperationName
    {{}, &R::unit_operation_name, nullptr, &layout::name},
    // kNumberOfFeeds
    {{}, &R::number_of_feeds, nullptr, &layout::count},
    // kNumberOfProducts
    {{}, &R::number_of_products, nullptr, &layout::count},
    // kFeedEquilibrium
    {{{"feed number", Read::i32}}, &R::feed_equilibrium, nullptr, &layout::equilibrium},
    // kEquilibrium
    {{{"composition", Read::composition}, {"specifications", Read::specifications}},
     &R::equilibrium, nullptr, &layout::equilibrium},
    // kEquilibriumProperty
    {{{"composition", Read::composition}, {"specifications", Read::specifications}, {"property name", Read::text}},
     &R::equilibrium_property, nullptr, &layout::real},
    // kLogMessage
    {{{"message", Read::text}}, &R::acknowledge, &R::keep_log, &layout::none},
};
static_assert(std::size(RequestKinds::table) == kLastCode);

}  // namespace qm::host
