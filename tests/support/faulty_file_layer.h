// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file layer that passes every call to the system's and fails one chosen
// call, the nth of its kind, with a chosen errno; it counts the calls of each
// kind, so that a test can first learn what a writer does, then fail each step.

#include "platform/file/safe_file.h"

#include <array>
#include <cerrno>
#include <string>

namespace pemvora::file::test {

enum class FileCall { Create, OpenToSync, Write, Sync, Close, Rename, Link, Remove };
inline constexpr std::array kFileCalls{FileCall::Create, FileCall::OpenToSync, FileCall::Write, FileCall::Sync,
                                FileCall::Close,  FileCall::Rename,     FileCall::Link};

inline const char* nameOf(FileCall call)
{
    switch (call) {
    case FileCall::Create: return "create";
    case FileCall::OpenToSync: return "open";
    case FileCall::Write: return "write";
    case FileCall::Sync: return "fsync";
    case FileCall::Close: return "close";
    case FileCall::Rename: return "rename";
    case FileCall::Link: return "link";
    case FileCall::Remove: return "remove";
    }
    return "?";
}

class FaultyFileLayer final : public FileLayer {
public:
    // No fault: counts only.
    FaultyFileLayer() = default;
    // Fails the `nth` (from 1) call of `call` with `code`.
    FaultyFileLayer(FileCall call, int nth, int code) : faulty_(call), nth_(nth), code_(code) {}

    int calls(FileCall call) const { return counts_[std::size_t(call)]; }
    bool failed() const { return failed_; }

    int create(const std::string& path, unsigned mode, int& fd) override
    {
        if (fault(FileCall::Create)) return code_;
        return system().create(path, mode, fd);
    }
    int openToSync(const std::string& path, int& fd) override
    {
        if (fault(FileCall::OpenToSync)) return code_;
        return system().openToSync(path, fd);
    }
    int write(int fd, const char* data, std::size_t size, std::size_t& written) override
    {
        if (fault(FileCall::Write)) {
            // A full disk takes what fits and then refuses: half goes in first.
            if (size > 1) system().write(fd, data, size / 2, written);
            written = 0;
            return code_;
        }
        return system().write(fd, data, size, written);
    }
    int sync(int fd) override { return fault(FileCall::Sync) ? code_ : system().sync(fd); }
    int close(int fd) override
    {
        // The descriptor goes whatever close says, as on Linux.
        const int code = system().close(fd);
        return fault(FileCall::Close) ? code_ : code;
    }
    int rename(const std::string& from, const std::string& to) override
    {
        return fault(FileCall::Rename) ? code_ : system().rename(from, to);
    }
    int link(const std::string& from, const std::string& to) override
    {
        return fault(FileCall::Link) ? code_ : system().link(from, to);
    }
    int remove(const std::string& path) override
    {
        fault(FileCall::Remove);
        return system().remove(path);
    }

private:
    static FileLayer& system() { return systemFileLayer(); }
    bool fault(FileCall call)
    {
        const int n = ++counts_[std::size_t(call)];
        if (call != faulty_ || n != nth_) return false;
        failed_ = true;
        return true;
    }

    FileCall faulty_ = FileCall::Remove;
    int nth_ = 0;
    int code_ = 0;
    std::array<int, 8> counts_{};
    bool failed_ = false;
};

} // namespace pemvora::file::test
