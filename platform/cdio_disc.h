// Discs through libcdio: a CD drive, or an image that stands in for one (".cue" with its ".bin",
// ".toc", ".nrg"). libcdio's own messages do not reach stderr: the last warning of an open that
// fails is part of its problem text.
#pragma once

#include <memory>
#include <string>

#include "platform/cd_disc.h"
#include "platform/cd_player.h"

// The variable that names the disc to play: a device or an image file.
inline constexpr const char* kCdVariable = "VONDREL_CD";

// source: a device or an image; "" for the system's default drive. Null, with why in problem, when
// there is no disc there or its table of contents fails CheckCdTracks.
std::unique_ptr<CdDisc> OpenCdioDisc(const std::string& source, std::string* problem);

// How log lines name the disc of source.
std::string CdDiscName(const std::string& source);

// The player of the disc that kCdVariable names, or of the default drive when it is unset or empty.
std::unique_ptr<CdPlayer> MakeCdPlayerFromEnvironment();
