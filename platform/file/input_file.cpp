// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file/input_file.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pemvora::file {

namespace {

// What a file that is not a regular one is, for the message.
std::string notAFileReason(mode_t mode)
{
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a FIFO (a named pipe), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

[[noreturn]] void failWithErrno(const std::string& path, int code)
{
    throw InputFileError(path, code == ENOENT || code == ENOTDIR ? InputFault::Missing : InputFault::Unreadable,
                         std::strerror(code));
}

void requireRegular(const std::string& path, const struct stat& st)
{
    if (!S_ISREG(st.st_mode)) throw InputFileError(path, InputFault::NotAFile, notAFileReason(st.st_mode));
}

class InputDescriptor {
public:
    // Refuses what is not a regular file before opening it (opening a device
    // may itself do something), then opens without waiting: a FIFO put in
    // the file's place meanwhile is found by the second look, not waited on.
    explicit InputDescriptor(const std::string& path) : path_(path)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) failWithErrno(path, errno);
        requireRegular(path, st);
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) failWithErrno(path, errno);
        if (::fstat(fd_, &st) != 0) failWithErrno(path, errno);
        requireRegular(path, st);
        size_ = static_cast<std::size_t>(st.st_size);
    }
    ~InputDescriptor() { ::close(fd_); }
    InputDescriptor(const InputDescriptor&) = delete;
    InputDescriptor& operator=(const InputDescriptor&) = delete;

    std::size_t size() const { return size_; }

    // Up to `count` bytes from where the last read ended; fewer at the end.
    std::string read(std::size_t count)
    {
        std::string bytes;
        bytes.resize(std::min<std::size_t>(count, std::max<std::size_t>(size_, 1) + 1));
        std::size_t done = 0;
        while (done < count) {
            if (done == bytes.size()) bytes.resize(std::min(count, bytes.size() * 2));
            const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failWithErrno(path_, errno);
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
        return bytes;
    }

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

std::string tooLarge(std::size_t maxBytes) { return fmt::format("it has more than the {} bytes it may have", maxBytes); }

} // namespace

InputFileError::InputFileError(const std::string& path, InputFault fault, const std::string& reason)
    : std::runtime_error(fmt::format("Cannot read \"{}\": {}", path, reason)), fault_(fault), reason_(reason)
{
}

void requireRegularFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) failWithErrno(path, errno);
    requireRegular(path, st);
}

std::string readInputFile(const std::string& path, std::size_t maxBytes)
{
    InputDescriptor in(path);
    if (in.size() > maxBytes) throw InputFileError(path, InputFault::TooLarge, tooLarge(maxBytes));
    // One byte past the limit tells a file that grew while it was read.
    std::string bytes = in.read(maxBytes == kNoSizeLimit ? maxBytes : maxBytes + 1);
    if (bytes.size() > maxBytes) throw InputFileError(path, InputFault::TooLarge, tooLarge(maxBytes));
    return bytes;
}

std::string readInputStart(const std::string& path, std::size_t count)
{
    InputDescriptor in(path);
    return in.read(count);
}

} // namespace pemvora::file
