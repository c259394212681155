// The one wording that differs between builds: Scilab 5.1 to 5.3 builds say "cancelled".
#include "channel/channel.h"

namespace qm {
#ifdef QM_CANCEL_CANCELLED
const char* const kCancelMessage = "Function call cancelled on time-out";
#else
const char* const kCancelMessage = "Function call canceled on time-out";
#endif
}  // namespace qm
