// What each of the four programs sets for its whole process before anything else runs.
#pragma once

// Ignores SIGPIPE: a write to a pipe or socket whose reader has gone (a closed terminal, a viewer
// that quit) fails with EPIPE like any failed write, and the program goes on instead of ending,
// with whatever it had not yet written or saved. Call first in main, before any thread starts.
void InstallProcessSettings();
