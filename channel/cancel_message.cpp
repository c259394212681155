// The one wording that differs between builds: Scilab 5.1 to 5.3 builds say "cancelled".
#include "channel/channel.h"
#include "messages.h"

namespace qm {
#ifdef QM_CANCEL_CANCELLED
const char* const kCancelMessage = messages::kCancelCancelled;
#else
const char* const kCancelMessage = messages::kCancel;
#endif
}  // namespace qm
