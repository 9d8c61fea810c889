// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/shortcut.h"

#include "platform/file/safe_file.h"

#include <QFile>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace pemvora::desktop {

namespace fs = std::filesystem;

namespace {

// Gives an empty string both when the variable is unset and when it is set to nothing, so callers
// cannot tell the two apart.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Reads XDG_DESKTOP_DIR="$HOME/Desktop" style lines; the value may start with $HOME.
std::optional<fs::path> desktopFromUserDirs(const fs::path& file, const fs::path& home)
{
    // A missing or unreadable file gives no lines, and the search falls through to nullopt.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        const auto start = line.find_first_not_of(" \t");
        // Leading spaces and tabs are skipped; lines with another key, or with the key not at
        // their start, are passed over.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // For example "$HOME/Desktop" leaves "/Desktop", whose relative_path "Desktop" is joined
        // under home; without relative_path the leading slash would replace home.
        if (value.rfind("$HOME", 0) == 0) return home / fs::path(value.substr(5)).relative_path();
        if (!value.empty() && value.front() == '/') return fs::path(value);
        // Only the first XDG_DESKTOP_DIR line counts; later ones are never read.
        return std::nullopt;   // relative paths are not allowed in user-dirs.dirs
    }
    return std::nullopt;
}

// Desktop entry values escape backslashes, and Exec arguments need quoting;
// a literal "%" is written "%%" so that it is not read as a field code.
std::string execQuoted(const std::string& path)
{
    // For example a%b becomes "a%%b" with its quotes, and a"b becomes "a\"b".
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

std::string execLine(const ShortcutSpec& spec)
{
    std::string line = execQuoted(spec.target.string());
    for (const std::string& argument : spec.arguments) line += ' ' + execQuoted(argument);
    return line;
}

std::string escaped(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

} // namespace

std::optional<fs::path> desktopFolder()
{
    const std::string home = env("HOME");
    if (home.empty()) return std::nullopt;
    const std::string configHome = env("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME, when set, is used as it stands, without a check that it is absolute.
    const fs::path config = configHome.empty() ? fs::path(home) / ".config" : fs::path(configHome);
    // When the file gives no usable value, ~/Desktop is returned whether or not that folder
    // exists.
    if (auto d = desktopFromUserDirs(config / "user-dirs.dirs", home)) return d;
    return fs::path(home) / "Desktop";
}

bool FreedesktopShortcutWriter::write(const ShortcutSpec& spec) noexcept
{
    try {
        const auto folder = desktopFolder();
        std::error_code ec;
        // A failing is_directory check only sets ec, which counts as not a folder.
        if (!folder || !fs::is_directory(*folder, ec)) return false;
        const fs::path path = *folder / (spec.name + ".desktop");
        std::ostringstream text;
        // The Exec value goes through escaped after execQuoted, so one backslash in a path becomes
        // four in the file: two from the quoting, then doubled by the value escape.
        text << "[Desktop Entry]\n"
             << "Type=Application\n"
             << "Version=1.0\n"
             << "Name=" << escaped(spec.name) << '\n'
             << "Comment=" << escaped(spec.description) << '\n'
             << "Exec=" << escaped(execLine(spec)) << '\n'
             << "Path=" << escaped(spec.workingFolder.string()) << '\n'
             << "Icon=" << escaped(spec.icon.string()) << '\n'
             << "Terminal=false\n"
             << "Categories=Office;Finance;\n";
        try {
            file::writeWholeFile(QFile::decodeName(path.c_str()), text.str());
        } catch (const file::FileWriteError&) {
            return false;
        }
        // Sets the launcher to 0755. A failure here makes write return false even though the file
        // is already written.
        fs::permissions(path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::replace, ec);
        return !ec;
    } catch (...) {
        return false;
    }
}

ShortcutSpec shortcutForThisProgram(const fs::path& icon)
{
    ShortcutSpec spec;
    std::error_code ec;
    // On failure ec is set and target stays empty, so workingFolder is empty too.
    spec.target = fs::read_symlink("/proc/self/exe", ec);
    spec.workingFolder = spec.target.parent_path();
    spec.icon = icon;
    return spec;
}

} // namespace pemvora::desktop
