#include "record/layouts.h"

#include <iterator>

#include "record/reply.h"

namespace qm::record {

// The catalogue's codes run from 1 without a gap.
const RequestLayout kRequestLayouts[] = {
    {"getFeedProp", {{"feed number", Read::i32}, {"property name", Read::text}}, replies::shaped},
    {"setProduct",
     {{"product number", Read::i32}, {"amount", Read::real, Sign::amount}, {"composition", Read::composition},
      {"specifications", Read::specifications}},
     replies::none},
    {"setReport", {{"report text", Read::text}}, replies::none},
    {"getParameter", {{"parameter name", Read::text}}, replies::parameter},
    {"setParameter", {{"parameter name", Read::text}, {"value type", Read::i32}, {"value", Read::value}},
     replies::none},
    {"getCompoundConstant", {{"constant name", Read::text}}, replies::constant},
    {"getTDependentProperty", {{"temperature", Read::real}, {"property name", Read::text}}, replies::reals},
    {"getPDependentProperty", {{"pressure", Read::real, Sign::pressure}, {"property name", Read::text}},
     replies::reals},
    {"getSinglePhaseProperty",
     {{"argument 3", Read::real}, {"argument 4", Read::real}, {"composition", Read::composition},
      {"property name", Read::text}, {"phase label", Read::text}},
     replies::shaped},
    {"getTwoPhaseProperty",
     {{"argument 4", Read::real}, {"argument 5", Read::real}, {"first composition", Read::composition},
      {"second composition", Read::composition}, {"property name", Read::text},
      {"first phase label", Read::text}, {"second phase label", Read::text}},
     replies::two_phase},
    {"getPropertyUnitOfMeasure", {{"property name", Read::text}}, replies::unit},
    {"getUnitOperationName", {}, replies::name},
    {"getNumberOfFeeds", {}, replies::count},
    {"getNumberOfProducts", {}, replies::count},
    {"getFeedEquilibrium", {{"feed number", Read::i32}}, replies::equilibrium},
    {"getEquilibrium", {{"composition", Read::composition}, {"specifications", Read::specifications}},
     replies::equilibrium},
    {"getEquilibriumProperty",
     {{"composition", Read::composition}, {"specifications", Read::specifications}, {"property name", Read::text}},
     replies::real},
    {"logMessage", {{"message", Read::text}}, replies::none},
};
static_assert(std::size(kRequestLayouts) == kLastCode);

}  // namespace qm::record
