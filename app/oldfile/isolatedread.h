// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a Jet file in a process of its own. libmdb is C code and the file
// may be damaged or hostile, so the program runs `pemvora-cli read-old
// --in-this-process FILE` with a limit on its time and its memory and takes
// the tables from what it prints (JSON, checked as any input is): a crash, a hang or a runaway
// allocation in the library ends that process, never the program, and is
// reported as a file that cannot be read.

#include "app/oldfile/oldtables.h"

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace pemvora::oldfile {

// The option of `pemvora-cli read-old` that reads the file in that process
// (without it, read-old reads through readOldFileApart too).
inline constexpr const char* kReadInThisProcess = "--in-this-process";

struct ReadingProcess {
    std::filesystem::path program;                 // pemvora-cli; empty: the one beside this program
    std::chrono::milliseconds timeLimit{60'000};   // on the clock, and as much processor time
    std::size_t memoryLimit = std::size_t(2) << 30;   // its address space; 0 for none
};

// pemvora-cli in the folder of the running program, as the package installs
// them (or in its folder of the build tree).
std::filesystem::path programBesideThisOne();

// Throws OldFileError (jetreader.h) naming the file and why: not a Jet file,
// a file the reading process could not read (its message), a process that
// crashed, ran out of time or memory, or whose output is malformed.
OldFile readOldFileApart(const std::filesystem::path& file, const ReadingProcess& process = {});

} // namespace pemvora::oldfile
