// What the library does when the system loads and unloads it. The load hooks (DllMain on Windows,
// constructor and destructor of the shared object elsewhere) are part of each gateway library.
#pragma once

namespace qm {

// Defined by each gateway: sets up what the gateway adds to the channel once it is open at load
// (its traffic record's watcher).
void start_gateway();
// Defined by each gateway: releases what the gateway holds beyond the channel, before the channel
// closes at unload.
void release_gateway();

void on_load();
void on_unload();

}  // namespace qm
