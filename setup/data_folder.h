// Where setup finds what it installs from: "data.fd", "Language.lng" and the licence lie side by
// side with it. Started from a file manager or a launcher, its working folder can be anywhere, but
// its own folder holds them.
#pragma once

#include <string>

// Makes the folder that holds "data.fd" the working folder: the working folder itself when it
// holds one, else the folder of program (the program's file, absolute). False, the working folder
// unchanged, when neither holds it.
bool EnterDataFolder(const std::string& program);

// The file of the running program, links resolved; empty when it cannot be known.
std::string RunningProgram();
