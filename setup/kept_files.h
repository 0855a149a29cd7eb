// While setup replaces a file that is there (an earlier install's, or the user's after a yes), the
// file is kept beside it, renamed, until the install is recorded: a setup that does not finish puts
// it back, and one that finishes deletes it. The run's journal names each kept file before the
// rename, and only a file a journal names is ever put back or deleted as a kept one: a file of the
// same name that the user made is never touched.
#pragma once

#include <functional>
#include <string>

// A name beside path that taken says nothing has: "NAME:setup-kept", else "NAME:setup-kept-2", and
// so on. Empty when none of a hundred is free.
std::string FreeKeptPath(const std::string& path, const std::function<bool(const std::string& kept)>& taken);

// Whether kept is a name FreeKeptPath gives for path.
bool IsKeptPathOf(const std::string& path, const std::string& kept);
