// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli: the command-line companion of Pemvora.
// Exit codes: 0 success, 1 a failure of the command, 2 bad usage.

#include "tools/pemvora-cli/command.h"

#include "app/startup/datafolder.h"

#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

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
        std::cerr << e.what() << "\n\n" << app.help();
        return 2;
    } catch (const CommandFailure& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        return 1;
    }
    // What a command printed must have reached its reader: a full disk or a
    // closed pipe behind the standard output is a failure, not a success.
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "Cannot write the output" << (errno != 0 ? std::string(": ") + std::strerror(errno) : "") << '\n';
        return 1;
    }
    return 0;
}
