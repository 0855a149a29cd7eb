// Tests that could hang, or that change what the whole process shares (its descriptor limit, its
// mounts, a disk it fills), run their body in a child process of their own.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

// How many failures the running test has had so far: a child, which inherits them, fails by its
// own only when this grows.
int FailuresSoFar();

// Runs body in a child process and waits at most limit for it: the test fails with what fails
// there, and when the child has not ended by then, it is killed and the test fails saying so.
void InChildWithin(std::chrono::seconds limit, const std::function<void()>& body);
// Runs body in a child process as a run of its own, which a signal may end: its exit status (128 +
// the signal's number then; 1 when a check failed there), or -1 when it still ran after limit and
// was killed.
int ChildStatus(std::chrono::seconds limit, const std::function<void()>& body);

// Runs body as InChildWithin does, in a mount namespace of the child's own (as root; as another
// user, in a user namespace of its own that maps the user to itself), where body may bind and
// mount without touching the machine's mounts. False, with why set, when the system gives the
// child no such namespace; body has not run then.
bool InPrivateMounts(const std::function<void()>& body, std::string& why);

// Binds what stands at from onto the file or folder at onto, in the child's mount namespace; the
// test fails saying why when it cannot.
void Bind(const std::string& from, const std::string& onto);
void Unmount(const std::string& at);
// Mounts a tmpfs of bytes at the folder at (hiding what it holds), in the child's mount namespace;
// source is what the mount names as its source.
void MountTmpfs(const std::filesystem::path& at, size_t bytes, const std::string& source = "tmpfs");
// Fills the disk that holds folder with a file of its own there, up to left bytes (whole pages).
void FillDisk(const std::filesystem::path& folder, size_t left);
