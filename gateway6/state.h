// The gateway's module-level state, alive from load to unload and reused from call to call. The
// channel's own state (handles, initialisation error, call error) lives in channel/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "channel/texts.h"

namespace qm::gw {

struct GatewayState {
  std::int32_t compound_count = 0;        // N, set by qmInit
  std::vector<std::string> phase_labels;  // set by qmInit; replies name phases by 1-based position
  std::vector<char> text[3];              // a call's single-string arguments (three at most); each only grows
  std::vector<const char*> result_texts;  // addresses of the texts of a string result
  std::vector<std::string> report_lines;  // setReport's lines
  TextCopy text_copy;                     // texts of the latest reply, copied out of the mailbox
  struct {
    std::vector<wchar_t> area;
    std::vector<int> lengths;
    std::vector<wchar_t*> texts;
  } wide;  // the string argument being read, as Scilab holds it; each only grows
};

GatewayState& state();

}  // namespace qm::gw
