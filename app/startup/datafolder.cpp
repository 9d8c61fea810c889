// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/datafolder.h"

#include "app/data/filewritetext.h"
#include "app/data/tdata.h"
#include "app/templates/chequeform.h"
#include "platform/text/gbk.h"
#include "platform/text/gbkrefusal.h"
#include "platform/ui/uiservices.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <system_error>

namespace pemvora::app {

namespace fs = std::filesystem;

namespace {

// An XDG base folder: the variable when it holds an absolute path, else HOME
// joined with the default; the XDG rules ignore relative values.
fs::path baseFolder(const std::string& xdgValue, const std::string& home, const char* defaultBelowHome,
                    const char* variable)
{
    // The XDG value is used only when it is absolute. For example, XDG_DATA_HOME="data" is
    // ignored, and HOME=/home/u then gives /home/u/.local/share.
    if (!xdgValue.empty() && fs::path(xdgValue).is_absolute()) return fs::path(xdgValue);
    // A relative HOME is refused as well, so a path returned from here is absolute.
    if (home.empty() || !fs::path(home).is_absolute())
        throw DataFolderError(fmt::format("无法确定数据文件夹：HOME 与 {} 都没有给出", variable));
    return fs::path(home) / defaultBelowHome;
}

// Only a regular file of the database's name counts. A folder of that name, or an error while
// looking, reads as no database.
bool holdsDatabase(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_regular_file(folder / data::kDatabaseFileName, ec);
}

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

DataFolder chooseDataFolder(const DataFolderInputs& in)
{
    DataFolder chosen;
    try {
        // A missing HOME only leaves settingsFolder empty. The same failure below, for the data
        // folder, does propagate.
        chosen.settingsFolder = baseFolder(in.xdgConfigHome, in.home, ".config", "XDG_CONFIG_HOME") / "pemvora";
    } catch (const DataFolderError&) {
        // Without a home the settings stay where Qt keeps them; the data does not depend on it.
    }
    // --data-dir wins even when the current folder holds a database. An empty option is refused
    // rather than read as the current folder.
    if (in.dataDirOption) {
        if (in.dataDirOption->empty()) throw DataFolderError("--data-dir 没有给出文件夹");
        chosen.kind = DataFolder::Kind::ChosenFolder;
        // A relative option is taken from the current folder: /srv with ../shared gives /shared.
        // An absolute option replaces the current folder outright.
        chosen.folder = (in.currentFolder / *in.dataDirOption).lexically_normal();
    } else if (holdsDatabase(in.currentFolder)) {
        chosen.kind = DataFolder::Kind::CurrentFolder;
        chosen.folder = in.currentFolder;
    } else {
        chosen.kind = DataFolder::Kind::UserFolder;
        chosen.folder = baseFolder(in.xdgDataHome, in.home, ".local/share", "XDG_DATA_HOME") / "pemvora";
    }
    return chosen;
}

DataFolderInputs inputsOfThisProcess(std::optional<fs::path> dataDirOption)
{
    DataFolderInputs in;
    std::error_code ec;
    // The error_code form turns a vanished or unreadable current folder into a DataFolderError,
    // not a filesystem_error.
    in.currentFolder = fs::current_path(ec);
    if (ec) throw DataFolderError(fmt::format("无法确定当前文件夹：{}", ec.message()));
    in.dataDirOption = std::move(dataDirOption);
    // An unset variable becomes an empty string, which baseFolder treats as not given.
    in.home = env("HOME");
    in.xdgDataHome = env("XDG_DATA_HOME");
    in.xdgConfigHome = env("XDG_CONFIG_HOME");
    return in;
}

std::optional<fs::path> shippedTemplatesFolder(const fs::path& program)
{
    std::error_code ec;
    fs::path dir = program.parent_path();
    // Looks in the program's own folder and up to four parents. For /usr/bin/pemvora it tries
    // /usr/bin/share/pemvora/templates, then finds /usr/share/pemvora/templates at level 1.
    for (int level = 0; level < 5 && !dir.empty(); ++level) {
        const fs::path candidate = dir / "share" / "pemvora" / "templates";
        if (fs::is_directory(candidate, ec)) return candidate;
        // At the root the parent is the folder itself, so the walk stops there.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

namespace {

// Copies `from` to `to` unless `to` exists: written beside it under a
// temporary name, then linked, which never replaces a file. True when copied.
bool copyIfMissing(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    // symlink_status makes a dangling link at `to` count as present, so it too is left alone.
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    std::random_device random;
    // The process id and a random number keep two starts copying the same template from sharing
    // one temporary file.
    const fs::path temporary = fmt::format("{}.tmp-{}-{:08x}", to.string(), ::getpid(), random());
    const auto fail = [&](const std::string& why) {
        fs::remove(temporary, ec);
        return DataFolderError(fmt::format("无法复制模板 {} 到 {}：{}", from.string(), to.string(), why));
    };
    {
        std::ifstream in(from, std::ios::binary);
        if (!in) throw fail("无法读取");
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) throw fail("无法读取");
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw fail(std::strerror(errno));
        // Written as a whole: a stream copy that stops half-way (a full disk)
        // would pass for a whole one, and a template cut short be linked in.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            // A disk with no room left is said as such, naming the template.
            if (const std::optional<std::string> full = data::writeFailureText(to.string(), errno)) {
                fs::remove(temporary, ec);
                throw DataFolderError(*full);
            }
            throw fail("写入失败");
        }
    }
    // link fails with EEXIST when `to` has appeared, where a rename would overwrite it. errno is
    // saved before remove can change it.
    const bool linked = ::link(temporary.c_str(), to.c_str()) == 0;
    const int linkError = errno;
    // The temporary name goes either way. After a successful link the data stays under `to`.
    fs::remove(temporary, ec);
    if (linked) return true;
    if (linkError == EEXIST) return false;   // another start copied it meanwhile
    throw fail(std::strerror(linkError));
}

} // namespace

TemplateCopy copyMissingTemplates(const fs::path& shipped, const fs::path& folder)
{
    std::error_code ec;
    std::vector<fs::path> templates;
    for (const auto& entry : fs::directory_iterator(shipped, ec))
        if (entry.path().extension() == ".frf" && entry.is_regular_file(ec)) templates.push_back(entry.path());
    if (ec) throw DataFolderError(fmt::format("无法读取模板文件夹 {}：{}", shipped.string(), ec.message()));
    // Sorting gives copied and kept in name order, whatever order the directory lists them in.
    std::sort(templates.begin(), templates.end());

    TemplateCopy result;
    for (const fs::path& file : templates) {
        const std::string name = file.filename().string();
        // A failing copy throws and stops the rest. Templates already copied stay in place.
        if (copyIfMissing(file, folder / name)) result.copied.push_back(name);
        else result.kept.push_back(name);
    }
    return result;
}

std::optional<std::string> characterGbkCannotHoldIn(const fs::path& folder)
{
    std::string gbk;
    // When the whole path converts, no character search is needed.
    if (text::tryUtf8ToGbk(folder.string(), gbk)) return std::nullopt;
    const std::optional<char32_t> c = text::firstCharacterGbkCannotHold(std::string_view(folder.string()));
    // The name is empty when the conversion fails but no single character is found.
    return c ? text::characterName(*c) : std::string();
}

std::optional<std::string> unusableFolderNameText(const fs::path& folder)
{
    const std::optional<std::string> c = characterGbkCannotHoldIn(folder);
    if (!c) return std::nullopt;
    return fmt::format(startuptext::kFolderNameUnusable, folder.string(), *c);
}

void completeTemplatesAtStart(const fs::path& folder, const std::function<void(const fs::path&)>& writeTemplates,
                              ui::UiServices& ui)
{
    // Returns before writeTemplates, so nothing is written into a folder the engine could not
    // name.
    if (const std::optional<std::string> unusable = unusableFolderNameText(folder)) return ui.error(*unusable);
    try {
        writeTemplates(folder);
    } catch (const DataFolderError& e) {
        ui.error(e.what());   // in the operator's words already
    } catch (const templates::TemplateWriteError& e) {
        // When writeFailureText has words for this errno (a full disk, say), only those are shown.
        // Otherwise the generic message carries the details.
        if (const std::optional<std::string> said = data::writeFailureText(e.file(), e.code())) return ui.error(*said);
        ui.error(fmt::format(startuptext::kTemplatesNotWritten, folder.string()) +
                 fmt::format(startuptext::kDetails, e.what()));
    } catch (const std::exception& e) {
        ui.error(fmt::format(startuptext::kTemplatesNotWritten, folder.string()) +
                 fmt::format(startuptext::kDetails, e.what()));
    }
}

} // namespace pemvora::app
