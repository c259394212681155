/*
 * Fills the table that request_layout indexes by code minus one, with one row per catalogue code
 * in code order. Each row lists its fields in the order they lie in the mailbox. A row's unused
 * slots stay default FieldLayouts, whose name none ends the list, so kSetProduct's seven fields
 * leave one slot empty. Each row also pairs a reply reader with its writer, and codes with the
 * same reply form share a pair, such as kNumberOfFeeds and kNumberOfProducts. A field read as
 * value takes its form from the value type field read just before it.
 */
#include "record/layouts.h"

#include <iterator>

#include "record/reply.h"

namespace qm::record {

namespace {

using N = FieldName;

// An equilibrium's two specifications: both values, then both names.
constexpr FieldLayout kValue1{N::first_specification_value, Read::real};
// Both specification values keep the default Sign::any, so a negative one draws no warning, unlike
// the amount and pressure fields in the rows below.
constexpr FieldLayout kValue2{N::second_specification_value, Read::real};
constexpr FieldLayout kName1{N::first_specification_name, Read::text};
constexpr FieldLayout kName2{N::second_specification_name, Read::text};

}  // namespace

// The catalogue's codes run from 1 without a gap. The function that sends each comes from the
// table of functions (function_name).
const RequestLayout kRequestLayouts[] = {
    // kFeedProperty
    {{{N::feed_number, Read::i32}, {N::property_name, Read::text}}, replies::shaped, replies::write_shaped},
    // kSetProduct
    {{{N::product_number, Read::i32}, {N::amount, Read::real, Sign::amount}, {N::composition, Read::composition},
      kValue1, kValue2, kName1, kName2},
     replies::none, replies::write_none},
    // kReport
    {{{N::report_text, Read::text}}, replies::none, replies::write_none},
    // kGetParameter
    {{{N::parameter_name, Read::text}}, replies::parameter, replies::write_parameter},
    // kSetParameter
    {{{N::parameter_name, Read::text}, {N::value_type, Read::i32}, {N::value, Read::value}},
     replies::none, replies::write_none},
    // kCompoundConstant
    {{{N::constant_name, Read::text}}, replies::constant, replies::write_constant},
    // kTDependentProperty
    {{{N::temperature, Read::real}, {N::property_name, Read::text}}, replies::reals, replies::write_reals},
    // kPDependentProperty
    {{{N::pressure, Read::real, Sign::pressure}, {N::property_name, Read::text}}, replies::reals, replies::write_reals},
    // kSinglePhaseProperty
    {{{N::argument_3, Read::real}, {N::argument_4, Read::real}, {N::composition, Read::composition},
      {N::property_name, Read::text}, {N::phase_label, Read::text}},
     replies::shaped, replies::write_shaped},
    // kTwoPhaseProperty
    {{{N::argument_4, Read::real}, {N::argument_5, Read::real}, {N::first_composition, Read::composition},
      {N::second_composition, Read::composition}, {N::property_name, Read::text}, {N::first_phase_label, Read::text},
      {N::second_phase_label, Read::text}},
     replies::two_phase, replies::write_two_phase},
    // kUnitOfMeasure
    {{{N::property_name, Read::text}}, replies::unit, replies::write_unit},
    // kUnitOperationName
    {{}, replies::name, replies::write_name},
    // kNumberOfFeeds
    {{}, replies::count, replies::write_count},
    // kNumberOfProducts
    {{}, replies::count, replies::write_count},
    // kFeedEquilibrium
    {{{N::feed_number, Read::i32}}, replies::equilibrium, replies::write_equilibrium},
    // kEquilibrium
    {{{N::composition, Read::composition}, kValue1, kValue2, kName1, kName2},
     replies::equilibrium, replies::write_equilibrium},
    // kEquilibriumProperty
    {{{N::composition, Read::composition}, kValue1, kValue2, kName1, kName2, {N::property_name, Read::text}},
     replies::real, replies::write_real},
    // kLogMessage
    {{{N::message, Read::text}}, replies::none, replies::write_none},
};
// Ties the table to the catalogue: with 18 rows here, the build fails unless kLastCode is also 18,
// so a code added to the catalogue needs its row here too.
static_assert(std::size(kRequestLayouts) == kLastCode);

}  // namespace qm::record
