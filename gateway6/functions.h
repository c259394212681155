// The bodies of the registered functions. The entry runs the prologue (argument counts, the
// initialisation error, then the compound count where the request carries values per compound)
// before any of them; each reads its arguments in order and stops at the first failure, so
// nothing is sent after an argument error.
#pragma once

#include "gateway6/call.h"

namespace qm::gw {

void qm_init(const Call& c);

// Unit operation and streams.
void get_unit_operation_name(const Call& c);
void get_number_of_feeds(const Call& c);
void get_number_of_products(const Call& c);
void get_feed_prop(const Call& c);
void set_product(const Call& c);

// Physical properties.
void get_compound_constant(const Call& c);
void get_t_dependent_property(const Call& c);
void get_p_dependent_property(const Call& c);
void get_single_phase_property(const Call& c);
void get_two_phase_property(const Call& c);
void get_property_unit_of_measure(const Call& c);

// Equilibria.
void get_feed_equilibrium(const Call& c);
void get_equilibrium(const Call& c);
void get_equilibrium_property(const Call& c);

// Parameters, report and log.
void get_parameter(const Call& c);
void set_parameter(const Call& c);
void set_report(const Call& c);
void log_message(const Call& c);

}  // namespace qm::gw
