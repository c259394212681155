// The gateway's module-level state, alive from load to unload and reused from call to call. The
// channel's own state (handles, initialisation error, call error) lives in channel/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::gw {

struct GatewayState {
  std::int32_t compound_count = 0;        // N, set by qmInit
  std::vector<std::string> phase_labels;  // set by qmInit; replies name phases by 1-based position
  std::vector<char> text[3];              // single-string arguments; each only grows
  std::vector<const char*> result_texts;  // addresses of the texts of a string result
  struct {
    std::vector<std::vector<char>> lines;
    std::vector<int> lengths;
    std::vector<char*> pointers;
  } report;  // setReport's lines
};

GatewayState& state();

}  // namespace qm::gw
