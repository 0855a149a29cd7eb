// Whether the game's programs could run from an install folder: a drive mounted noexec, or one that
// keeps no execute permission on files (FAT drives mounted with showexec, as desktops mount them),
// would take the install and then refuse to start every program in it. Asked before anything is
// written, of the folder, or where it is not there yet, of the nearest folder above it, where it
// will be made.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "setup/setup_words.h"

// Called with the probe file made in the folder looked at and the drive's mount flags (statvfs's
// f_flag), before they are judged: tests stand in for drives they cannot mount (a flag added, the
// probe's execute bits taken away).
using ProbeHook = std::function<void(int probeFd, unsigned long& mountFlags)>;

// The probe's name where the drive makes no file without one (FAT, exFAT, FUSE drives): one only
// setup makes, by one run of a user's at a time (the install room's lock), so that one a killed run
// left is taken away by the next look.
inline constexpr const char* kProbeName = ".Vondrel.setup-probe";

// Why programs could not run from folder (absolute, in real form, as CheckInstallFolder takes it):
// Text::DriveRunsNoPrograms for a drive mounted noexec, Text::DriveKeepsNoExecBits where a probe
// file made with mode 0755 does not keep an execute bit the user may run it by. Nothing when they
// could, or when it cannot be told (no folder of the way is there, or the probe cannot be made):
// the install then says itself why it cannot write there. The probe has no name where the drive
// allows (nothing of it can stay), else it is removed at once.
std::optional<Text> WhyProgramsCannotRun(const std::string& folder, const ProbeHook& hook = {});
