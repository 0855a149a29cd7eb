// Tests that could hang, or that change what the whole process shares (its descriptor limit, its
// mounts), run their body in a child process of their own.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// Runs body in a child process and waits at most limit for it: the test fails with what fails
// there, and when the child has not ended by then, it is killed and the test fails saying so.
void InChildWithin(std::chrono::seconds limit, const std::function<void()>& body);

// Runs body as InChildWithin does, in a mount namespace of the child's own (as root; as another
// user, in a user namespace of its own that maps the user to itself), where body may bind and
// mount without touching the machine's mounts. False, with why set, when the system gives the
// child no such namespace; body has not run then.
bool InPrivateMounts(const std::function<void()>& body, std::string& why);

// Binds what stands at from onto the file or folder at onto, in the child's mount namespace; the
// test fails saying why when it cannot.
void Bind(const std::string& from, const std::string& onto);
void Unmount(const std::string& at);
