/*
 * Maps each request code to the CaseAnswers member that answers it and, where a status-0 answer
 * leaves something for the summary, to the member that keeps it. request_kind reads row code - 1,
 * so the first row serves code 1.
 */
#include "host/kinds.h"

#include <iterator>

#include "channel/catalogue.h"
#include "host/case_answers.h"

namespace qm::host {

using R = CaseAnswers;

// The catalogue's codes run from 1 without a gap, in the order of record/layouts.cpp.
const RequestKind kRequestKinds[] = {
    {&R::feed_property, nullptr},
    {&R::set_product, &R::keep_product},
    {&R::acknowledge, &R::keep_report},
    {&R::get_parameter, nullptr},
    {&R::set_parameter, &R::keep_parameter},
    {&R::compound_constant, nullptr},
    {&R::t_dependent_property, nullptr},
    {&R::p_dependent_property, nullptr},
    {&R::single_phase_property, nullptr},
    {&R::two_phase_property, nullptr},
    {&R::unit_of_measure, nullptr},
    {&R::unit_operation_name, nullptr},
    {&R::number_of_feeds, nullptr},
    {&R::number_of_products, nullptr},
    {&R::feed_equilibrium, nullptr},
    {&R::equilibrium, nullptr},
    {&R::equilibrium_property, nullptr},
    {&R::acknowledge, &R::keep_log},
};
// A row too few or too many stops the build.
static_assert(std::size(kRequestKinds) == kLastCode);

}  // namespace qm::host
