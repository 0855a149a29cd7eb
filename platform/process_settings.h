// What each of the four programs sets for its whole process before anything else runs.
#pragma once

// Call first in main, before any thread starts or any file is opened:
// - Opens "/dev/null" on each of the standard descriptors 0, 1 and 2 that is closed (a launcher may
//   start a program with them closed): else the next files and connections the program opens take
//   those numbers, and what it writes to its standard output or error would go into them. Where
//   "/dev/null" cannot be opened, the root folder is held there instead (O_PATH), on which every
//   read and write fails.
// - Ignores SIGPIPE: a write to a pipe or socket whose reader has gone (a closed terminal, a viewer
//   that quit) fails with EPIPE like any failed write, and the program goes on instead of ending,
//   with whatever it had not yet written or saved.
void InstallProcessSettings();
