// The shared object's load and unload: the set-up never makes the load fail.
#include "channel/attach.h"

__attribute__((constructor)) static void qm_library_loaded() { qm::on_load(); }
__attribute__((destructor)) static void qm_library_unloaded() { qm::on_unload(); }
