// The Scilab 5 gateway's own state, alive from load to unload, and the one way it reports errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "channel/texts.h"

namespace qm::gateway5 {

struct State {
  std::int32_t compounds = 0;  // N, as the script last gave it
  // Copies of the texts of the latest text-valued compound constant not yet fetched; emptied as
  // soon as another request is written.
  TextCopy strings;
  // The phase numbers of the latest equilibrium reply; grows to the largest count seen.
  std::int32_t* phases = nullptr;
  std::int32_t phase_capacity = 0;
  std::string message;  // the text handed to cerro, reused from call to call
};

State& state();

// Raises a Scilab error with exactly this text. cerro reads its text as a printf format, so every
// '%' is doubled first.
void raise(std::string_view text);

}  // namespace qm::gateway5
