// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its data. Started in a folder that holds banck.mdb
// it works there; otherwise in the user's data folder
// ($XDG_DATA_HOME/pemvora, by default ~/.local/share/pemvora), or in the folder
// --data-dir names (a shared network folder, say). The database, the cheque
// templates and the backups live together in that folder, which becomes the
// working folder; settings go to $XDG_CONFIG_HOME/pemvora.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::ui {
class UiServices;
}

namespace pemvora::app {

// A data or settings folder that cannot be worked out or made; the message is
// for the operator.
class DataFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the choice depends on, gathered by the caller (the environment's
// variables are passed in so that tests choose them).
struct DataFolderInputs {
    std::filesystem::path currentFolder;
    std::optional<std::filesystem::path> dataDirOption;   // --data-dir
    std::string home;                                     // $HOME
    std::string xdgDataHome;                              // $XDG_DATA_HOME
    std::string xdgConfigHome;                            // $XDG_CONFIG_HOME
};

struct DataFolder {
    enum class Kind {
        CurrentFolder,   // started where banck.mdb is
        UserFolder,      // $XDG_DATA_HOME/pemvora
        ChosenFolder,    // --data-dir
    };
    Kind kind = Kind::UserFolder;
    std::filesystem::path folder;           // absolute; it need not exist yet
    std::filesystem::path settingsFolder;   // $XDG_CONFIG_HOME/pemvora; empty without HOME and XDG_CONFIG_HOME
};

// --data-dir first, then a current folder that holds banck.mdb, then the
// user's data folder. Relative paths and XDG values that are not absolute are
// handled as the XDG rules say (the latter are ignored); DataFolderError when
// the user's data folder is needed and neither HOME nor XDG_DATA_HOME gives it.
DataFolder chooseDataFolder(const DataFolderInputs& inputs);

// The inputs of this process: its current folder and environment.
DataFolderInputs inputsOfThisProcess(std::optional<std::filesystem::path> dataDirOption);

// The templates shipped with the program: share/pemvora/templates beside or a
// few levels above the folder of `program` (the build tree keeps them in
// <build>/share/pemvora/templates, a package in /usr/share/pemvora/templates).
// Nothing when there is no such folder.
std::optional<std::filesystem::path> shippedTemplatesFolder(const std::filesystem::path& program);

struct TemplateCopy {
    std::vector<std::string> copied;   // file names copied into the data folder
    std::vector<std::string> kept;     // already there (perhaps changed by an operator): left alone
};

// Copies every template (*.frf) of `shipped` that `folder` lacks. A file that
// is there is never replaced, whatever it holds; each copy is written under a
// temporary name and linked into place, so no half-copied template is ever
// seen and a file that appears meanwhile wins. DataFolderError when a file
// cannot be read or written.
TemplateCopy copyMissingTemplates(const std::filesystem::path& shipped, const std::filesystem::path& folder);

// The report engine names the templates it reads in GBK: the first character
// of the folder's path that GBK cannot hold, named as “한”(U+D55C) (empty
// for bytes that are no UTF-8), or nothing when every one can be.
std::optional<std::string> characterGbkCannotHoldIn(const std::filesystem::path& folder);

namespace startuptext {
// {0}: the data folder, {1}: the character, as “한”(U+D55C).
inline constexpr const char* kFolderNameUnusable =
    "数据文件夹“{0}”的名称中有本程序不能使用的字符{1},无法在那里读取和建立支票模板,不能打印支票!\n"
    "请退出本程序,把数据文件夹改为名称中没有这个字符的文件夹,再启动本程序"
    "(用 --data-dir 文件夹 指定)。";
// {0}: the data folder.
inline constexpr const char* kTemplatesNotWritten =
    "无法在数据文件夹“{0}”中建立缺少的支票模板,打印时会提示缺少的模板!\n"
    "请检查该文件夹是否可以写入,然后再启动本程序。";
inline constexpr const char* kDetails = "\n\n详细信息:{0}";
} // namespace startuptext

// The message for a data folder whose name has such a character, or nothing.
std::optional<std::string> unusableFolderNameText(const std::filesystem::path& folder);

// At a start in a data folder that holds its database: the templates the
// folder lacks are put there by `writeTemplates`. A folder whose name the
// engine cannot hold is said before anything is written, and a template that
// cannot be written (a full disk, a folder that cannot be written) is said in
// the operator's words through `ui`; the program goes on either way.
void completeTemplatesAtStart(const std::filesystem::path& folder,
                              const std::function<void(const std::filesystem::path&)>& writeTemplates,
                              ui::UiServices& ui);

} // namespace pemvora::app
