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

void printMessage(std::string_view message)
{
    while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    // QString reads each invalid sequence as U+FFFD.
    const QByteArray utf8 = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())).toUtf8();
    std::cout.flush();
    std::cerr.write(utf8.constData(), utf8.size()) << '\n';
}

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
    CLI::App app{"Pemvora command-line tools", "pemvora-cli"};
    app.require_subcommand(1);
    app.fallthrough(false);
    app.set_version_flag("--version", std::string("pemvora-cli ") + PEMVORA_VERSION);
    for (const AttachFn& attach : registeredCommands()) attach(app);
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
    } catch (const CLI::ParseError& e) {
        printMessage(std::string(e.what()) + "\n\n" + app.help());
        return 2;
    } catch (const std::exception& e) {   // CommandFailure and any other
        printMessage(e.what());
        return 1;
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
