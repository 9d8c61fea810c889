// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/oldfile/isolatedread.h"

#include "app/oldfile/jetfile.h"
#include "app/oldfile/jetreader.h"
#include "app/oldfile/oldfilejson.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// AddressSanitizer reserves a large address space, so the memory limit below is left out under it.
#define PEMVORA_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PEMVORA_UNDER_ASAN 1
#endif

namespace pemvora::oldfile {

namespace {

using Clock = std::chrono::steady_clock;

// Output beyond this is no cheque register: the process is stopped.
constexpr std::size_t kMostOutput = std::size_t(1) << 30;

// The file descriptors are opened with O_CLOEXEC so that no pipe end leaks into the executed
// program. The descriptors that dup2 makes in the child lose that flag, so the program's stdout
// and stderr stay open.
struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw OldFileError(fmt::format("无法建立管道:{}", std::strerror(errno)));
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    // The parent closes its write ends so that read() sees end-of-file once the child exits.
    // Setting -1 keeps the destructor from closing the descriptor a second time.
    void closeWrite()
    {
        ::close(write);
        write = -1;
    }
};

// The last line of what the process said on its standard error (its
// message; libmdb's warnings come before it).
std::string lastLine(const std::string& text)
{
    // Example: "warn\nbad file\n" gives end at the last 'e' and start at index 4, so the result is
    // "bad file".
    std::size_t end = text.find_last_not_of("\r\n ");
    if (end == std::string::npos) return {};
    std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

} // namespace

std::filesystem::path programBesideThisOne()
{
    std::error_code ec;
    // If the link cannot be read, `folder` is empty and the candidates become relative paths.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    // The build tree keeps each program in its own folder.
    for (const std::filesystem::path& candidate :
         {folder / "pemvora-cli", folder / ".." / "tools" / "pemvora-cli" / "pemvora-cli"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    // The fallback is returned even when it is not executable; execv then fails, and the child
    // exits with 127.
    return folder / "pemvora-cli";
}

OldFile readOldFileApart(const std::filesystem::path& file, const ReadingProcess& process)
{
    const std::string shown = file.string();
    // Non-Jet files are refused here, before any process is started.
    if (jetFormatOfFile(file) == JetFormat::NotJet) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) throw OldFileError(fmt::format("“{}”不存在或不是文件。", shown));
        throw OldFileError(fmt::format("“{}”不是 Jet 数据库文件(旧版支票程序的 banck.mdb)。", shown));
    }
    const std::string program = (process.program.empty() ? programBesideThisOne() : process.program).string();
    const std::string absolute = std::filesystem::absolute(file).string();
    std::string command = "read-old", inThisProcess = kReadInThisProcess;
    // argv is built before fork, so the child only makes system calls.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), command.data(), inThisProcess.data(),
                               const_cast<char*>(absolute.c_str()), nullptr};
    // Whole seconds, rounded up, at least 1: 1500 ms gives 2, and 0 ms gives 1.
    const auto seconds = std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(process.timeLimit).count());

    Pipe out, err;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) throw OldFileError(fmt::format("无法启动读取进程:{}", std::strerror(errno)));
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the child has a different parent and exits
        // at once.
        if (::getppid() != parent) ::_exit(126);
        // The soft limit sends SIGXCPU after `seconds` of CPU time, and the hard limit one second
        // later kills the child.
        const rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds + 1)};
        ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef PEMVORA_UNDER_ASAN
        if (process.memoryLimit) {
            const rlimit memory{process.memoryLimit, process.memoryLimit};
            ::setrlimit(RLIMIT_AS, &memory);
        }
#endif
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::dup2(out.write, STDOUT_FILENO);
        ::dup2(err.write, STDERR_FILENO);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    out.closeWrite();
    err.closeWrite();

    // This deadline is on the wall clock, separate from the child's CPU limit.
    const Clock::time_point deadline = Clock::now() + process.timeLimit;
    std::string output, errors;
    bool timedOut = false, tooMuch = false;
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // Each wait lasts at most a second, so the deadline is checked again at least once per
        // second.
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                std::string& into = i == 0 ? output : errors;
                // Output over 1 GiB stops the read. Standard error over 64 KiB is dropped, but it
                // is still drained so that the child does not block on a full pipe.
                if (into.size() + static_cast<std::size_t>(n) > (i == 0 ? kMostOutput : 65536)) {
                    if (i == 0) tooMuch = true;
                    continue;
                }
                into.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
        if (tooMuch) break;
    }
    if (timedOut || tooMuch) ::kill(child, SIGKILL);

    int status = 0;
    // Reaping does not block; the child is killed 5 s past the deadline if it has still not ended.
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) break;
        if (Clock::now() > deadline + std::chrono::seconds(5)) {
            ::kill(child, SIGKILL);
            timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    if (timedOut)
        throw OldFileError(fmt::format("读取“{}”超过 {} 秒仍未结束,已停止。文件可能已损坏。", shown, seconds));
    if (tooMuch) throw OldFileError(fmt::format("读取“{}”得到的数据太多,已停止。文件可能已损坏。", shown));
    // A child killed by the CPU limit or by our SIGKILL after a hang ends up here unless it was
    // already counted as timed out.
    if (WIFSIGNALED(status))
        throw OldFileError(fmt::format("读取“{}”的进程异常终止({}),文件可能已损坏。", shown,
                                       ::strsignal(WTERMSIG(status))));
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 127) throw OldFileError(fmt::format("无法启动读取程序 {}。", program));
    // The child's last line on standard error is its message; without one, the exit code is shown.
    if (code != 0) {
        const std::string message = lastLine(errors);
        throw OldFileError(message.empty() ? fmt::format("读取“{}”失败(退出码 {})。", shown, code) : message);
    }
    // The JSON on standard output is parsed and checked as any other input.
    return fromJson(output);
}

} // namespace pemvora::oldfile
