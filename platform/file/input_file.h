// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file the operator named (a template, a prepared report, a CSV
// file, a statement, a script, an old program's file): only a regular file is
// read. A device never ends (/dev/zero) and a FIFO that nothing writes to
// never answers, so both are refused before a byte is read, as is a folder;
// the file is opened without waiting and checked again once open, so that a
// name changed in between is refused too. Where the reader states a largest
// size, no more than one byte past it is ever read.

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace pemvora::file {

enum class InputFault {
    Missing,      // no such file
    NotAFile,     // a folder, a device, a FIFO, a socket
    TooLarge,     // more bytes than the reader takes
    Unreadable,   // the system refused to open or read it
};

class InputFileError : public std::runtime_error {
public:
    // what(): Cannot read "PATH": REASON.
    InputFileError(const std::string& path, InputFault fault, const std::string& reason);
    InputFault fault() const { return fault_; }
    // The reason alone, in plain ASCII words ("it is a FIFO, not a file").
    const std::string& reason() const { return reason_; }

private:
    InputFault fault_;
    std::string reason_;
};

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// Throws InputFileError unless `path` names a regular file (a link is
// followed); nothing is opened. For readers that hand the name to a library.
void requireRegularFile(const std::string& path);

// The whole of the regular file at `path`; throws InputFileError, with
// InputFault::TooLarge when it has more than `maxBytes` bytes.
std::string readInputFile(const std::string& path, std::size_t maxBytes = kNoSizeLimit);

// The first `count` bytes of the regular file at `path` (fewer when it is
// shorter); throws InputFileError as readInputFile does.
std::string readInputStart(const std::string& path, std::size_t count);

} // namespace pemvora::file
