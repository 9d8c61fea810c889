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
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

} // namespace pemvora::app
