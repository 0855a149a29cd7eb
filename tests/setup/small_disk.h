// A small disk for the tests of what the setup tools do when one is full: a tmpfs mounted over a
// folder, seen by a child process alone (a mount namespace of its own; as another user than root,
// inside a user namespace as well).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

// The status OnSmallDisk gives when no mount can be made here.
inline constexpr int kNoSmallDisk = 77;

// Runs body in a child process that sees a tmpfs of bytes mounted at folder (which it hides); its
// exit status: 0 when body's expectations held, kNoSmallDisk when the mount cannot be made (not
// root, and no user namespace to be had), else what failed.
int OnSmallDisk(const std::filesystem::path& folder, size_t bytes, const std::function<void()>& body);

// Fills the disk that holds folder with a file of its own there, up to left bytes (whole pages).
void FillDisk(const std::filesystem::path& folder, size_t left);
