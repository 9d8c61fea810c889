// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a command reads (its template, prepared report, CSV data, payment
// list, the templates a cheque prints from), held while it runs: no output
// of the command is written over one of them by any name, and an output
// named as one is refused before anything is printed, journaled or stored.

#include "tools/pemvora-cli/command.h"

#include "app/templates/templatechoice.h"
#include "platform/file/safe_file.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemvora::cli {

class FilesRead {
public:
    FilesRead() = default;
    explicit FilesRead(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths) add(path);
    }
    FilesRead(const FilesRead&) = delete;
    FilesRead& operator=(const FilesRead&) = delete;

    void add(const std::string& path)
    {
        if (!path.empty()) held_.push_back(std::make_unique<file::InputInUse>(QString::fromStdString(path)));
    }

    // Fails the command (exit 1) when one of `outputs` may not be written:
    // it is a file being read, or the database open, or a backup of it.
    static void refuseOutputs(const std::vector<std::string>& outputs)
    {
        for (const std::string& output : outputs) {
            if (output.empty()) continue;
            const QString path = QString::fromStdString(output);
            if (const std::string reason = file::protectedTargetReason(path); !reason.empty())
                throw CommandFailure(file::cannotWrite(path, reason));
        }
    }

private:
    std::vector<std::unique_ptr<file::InputInUse>> held_;
};

// The files of the cheque and deposit-slip templates in `folder` (by
// default the current one, where the cheques print from), there or not.
inline std::vector<std::string> chequeTemplateFiles(const std::filesystem::path& folder = {})
{
    std::vector<std::string> files;
    for (const char* bank : app::kTemplateBanks)
        for (app::TemplateFamily family : {app::TemplateFamily::Carry, app::TemplateFamily::ACarry,
                                           app::TemplateFamily::Cash, app::TemplateFamily::Deposit})
            if (const std::optional<std::string> name = app::templateFileName(bank, family))
                files.push_back((folder / *name).string());
    return files;
}

// The file of a --data NAME=FILE.csv argument; empty when it names none.
inline std::string dataFileOf(const std::string& argument)
{
    const std::size_t eq = argument.find('=');
    return eq == std::string::npos ? std::string() : argument.substr(eq + 1);
}

} // namespace pemvora::cli
