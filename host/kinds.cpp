#include "host/kinds.h"

#include <iterator>

#include "channel/catalogue.h"
#include "host/case_answers.h"

namespace qm::host {

using R = CaseAnswers;

// The catalogue's codes run from 1 without a gap, in the order of record/layouts.cpp.
const RequestKind kRequestKinds[] = {
    {&R::feed_property, nullptr, writers::shaped},
    {&R::set_product, &R::keep_product, writers::none},
    {&R::acknowledge, &R::keep_report, writers::none},
    {&R::get_parameter, nullptr, writers::parameter},
    {&R::set_parameter, &R::keep_parameter, writers::none},
    {&R::compound_constant, nullptr, writers::constant},
    {&R::t_dependent_property, nullptr, writers::reals},
    {&R::p_dependent_property, nullptr, writers::reals},
    {&R::single_phase_property, nullptr, writers::shaped},
    {&R::two_phase_property, nullptr, writers::two_phase},
    {&R::unit_of_measure, nullptr, writers::unit},
    {&R::unit_operation_name, nullptr, writers::name},
    {&R::number_of_feeds, nullptr, writers::count},
    {&R::number_of_products, nullptr, writers::count},
    {&R::feed_equilibrium, nullptr, writers::equilibrium},
    {&R::equilibrium, nullptr, writers::equilibrium},
    {&R::equilibrium_property, nullptr, writers::real},
    {&R::acknowledge, &R::keep_log, writers::none},
};
static_assert(std::size(kRequestKinds) == kLastCode);

}  // namespace qm::host
