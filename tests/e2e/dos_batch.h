// The batch file that runs a batch of cases under DOS, for the runners that start a DOS once for all
// of them (DOSBox, FreeDOS): each case runs in its own folder with standard input from a file and
// standard output to a file, and IF ERRORLEVEL lines write its exit status to a file. Those files
// are in a data folder at the drive's root.
#pragma once

#include <string>
#include <vector>

#include "e2e/runner.h"

namespace sfx::e2e {

inline constexpr const char* kDosDataFolder = "RUNDATA";

// The rooted DOS path (\C001) of a folder under `root`.
std::string DosPath(const std::string& root, const std::string& folder);

// Writes each run's keys into the data folder under `root` and returns the batch lines that run them.
std::string DosCaseLines(const std::string& root, const std::vector<Invocation>& runs);

// What each run left in the data folder; a run that left no status fails with `whyNot` and the
// DOS's own output.
std::vector<Outcome> ReadDosOutcomes(const std::string& root, size_t runs, const std::string& whyNot,
                                     const std::string& output);

// Whether PATH has the program.
bool OnPath(const std::string& program);

// The last 2000 bytes of a long output, for failure messages.
std::string Tail(const std::string& text);

}  // namespace sfx::e2e
