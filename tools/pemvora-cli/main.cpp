// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli: the command-line companion of Pemvora.
// Exit codes: 0 success, 1 a failure of the command, 2 bad usage.

#include "tools/pemvora-cli/command.h"

#include "app/startup/datafolder.h"

#include <QSettings>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <streambuf>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace pemvora::cli {

std::vector<AttachFn>& registeredCommands()
{
    static std::vector<AttachFn> commands;
    return commands;
}

std::set<std::string>& textArgumentCommands()
{
    static std::set<std::string> commands;
    return commands;
}

std::vector<std::string> withTextArguments(std::vector<std::string> args)
{
    // args[0] is the program, args[1] the subcommand, args[2] its first argument.
    if (args.size() < 3 || !textArgumentCommands().count(args[1])) return args;
    const std::string& first = args[2];
    if (first.size() > 1 && first[0] == '-' && first != "--" && first != "-h" && first != "--help")
        args.insert(args.begin() + 2, "--");
    return args;
}

std::string validUtf8(std::string_view text)
{
    // QString reads each invalid sequence as U+FFFD.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

void refuseEmptyValues(CLI::App& app)
{
    static constexpr const char* kNamingOptions[] = {
        "--db",     "--to",          "--from",     "--pdf",    "--csv",        "--xlsx",      "--png",
        "--record", "--output",      "--refused-csv", "--layout", "--slip-layout", "--data",  "--account",
        "--cheque", "--first",       "--date",     "--today",  "--from-date",  "--to-date",   "--taken-on",
        "FILE",     "IN",            "OUT",        "PATH",     "DIR",          "JETFILE",     "NUMBER",
        "DATE",
    };
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        for (CLI::Option* option : command->get_options([](CLI::Option* o) { return o->get_expected_min() > 0; }))
            for (const char* name : kNamingOptions)
                if (option->check_name(name)) option->check(notEmpty());
        refuseEmptyValues(*command);
    }
}

void printMessage(std::string_view message)
{
    while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    const std::string utf8 = validUtf8(message);
    std::cout.flush();
    std::cerr.write(utf8.data(), static_cast<std::streamsize>(utf8.size())) << '\n';
}

namespace {

// Standard output through validUtf8, a line at a time: a sequence is never
// cut where the line is cut. What is left of a line when the output is
// flushed goes out too, but for the bytes of a character it may still
// complete; they go with the next write, or as U+FFFD at the end.
class Utf8Output : public std::streambuf {
public:
    explicit Utf8Output(std::streambuf* out) : out_(out) {}
    ~Utf8Output() override { pass(pending_.size()); }
    Utf8Output(const Utf8Output&) = delete;
    Utf8Output& operator=(const Utf8Output&) = delete;

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_ += traits_type::to_char_type(c);
        if (c == '\n' && !passLines()) return traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        pending_.append(s, static_cast<std::size_t>(n));
        if (std::memchr(s, '\n', static_cast<std::size_t>(n)) && !passLines()) return 0;
        return n;
    }
    int sync() override { return pass(pending_.size() - incompleteTail()) && out_->pubsync() == 0 ? 0 : -1; }

private:
    bool passLines()
    {
        const std::size_t newline = pending_.rfind('\n');
        return newline == std::string::npos || pass(newline + 1);
    }
    // Writes the first `count` bytes pending; false when the output fails.
    bool pass(std::size_t count)
    {
        if (count == 0) return true;
        const std::string utf8 = validUtf8(std::string_view(pending_).substr(0, count));
        pending_.erase(0, count);
        return out_->sputn(utf8.data(), static_cast<std::streamsize>(utf8.size())) ==
               static_cast<std::streamsize>(utf8.size());
    }
    // The bytes at the end that begin a character without ending it.
    std::size_t incompleteTail() const
    {
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const auto c = static_cast<unsigned char>(pending_[pending_.size() - back]);
            if ((c & 0xC0) == 0x80) continue;   // a continuation byte: look further back
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return length > back && c < 0xF8 ? back : 0;
        }
        return 0;
    }

    std::streambuf* out_;
    std::string pending_;
};

} // namespace

// The settings the windowed program keeps (the offsets stored per printer in
// 打印校准) are read where it keeps them, below $XDG_CONFIG_HOME/pemvora.
void useTheProgramsSettings()
{
    try {
        const std::filesystem::path folder = app::chooseDataFolder(app::inputsOfThisProcess({})).settingsFolder;
        if (folder.empty()) return;
        const QString path = QString::fromStdString(folder.string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    } catch (const std::exception&) {
        // No current folder: the settings stay where Qt keeps them.
    }
}

} // namespace pemvora::cli

int main(int argc, char** argv)
{
    using namespace pemvora::cli;
    // Whatever a command writes to standard output stays UTF-8.
    std::streambuf* const original = std::cout.rdbuf();
    Utf8Output utf8Output(original);
    std::cout.rdbuf(&utf8Output);
    struct Restore {
        std::streambuf* original;
        ~Restore() { std::cout.rdbuf(original); }
    } restore{original};
    CLI::App app{"Pemvora command-line tools", "pemvora-cli"};
    // At most one; none is said after the parse, so that a word that names
    // no subcommand is named as such rather than taken for none at all.
    app.require_subcommand(0, 1);
    app.fallthrough(false);
    app.set_version_flag("--version", std::string("pemvora-cli ") + PEMVORA_VERSION);
    for (const AttachFn& attach : registeredCommands()) attach(app);
    refuseEmptyValues(app);
    useTheProgramsSettings();

    std::vector<std::string> args = withTextArguments(std::vector<std::string>(argv, argv + argc));
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());

    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        const bool unknownWord = app.get_subcommands().empty() && args.size() > 1 && !args[1].starts_with('-');
        printMessage((unknownWord ? "There is no subcommand '" + args[1] + "'" : std::string(e.what())) + "\n\n" +
                     app.help());
        return 2;
    } catch (const CLI::ParseError& e) {
        printMessage(std::string(e.what()) + "\n\n" + app.help());
        return 2;
    } catch (const std::exception& e) {   // CommandFailure and any other
        printMessage(e.what());
        return 1;
    }
    if (app.get_subcommands().empty()) {
        printMessage(std::string(CLI::RequiredError::Subcommand(1).what()) + "\n\n" + app.help());
        return 2;
    }
    // What a command printed must have reached its file or device: a full
    // disk behind the standard output is a failure, not a success. A pipe
    // whose reader stopped reading (grep -q, head) took what it wanted.
    errno = 0;
    std::cout.flush();
    struct stat out {};
    const bool pipe = ::fstat(STDOUT_FILENO, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
    if (!std::cout && !pipe) {
        printMessage(std::string("Cannot write the output") + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
        return 1;
    }
    return 0;
}
