// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli make-templates DIR [--force] [--layout FILE] [--slip-layout FILE]:
// writes the fifteen cheque templates on the reference cheque form into DIR,
// the five deposit-slip templates on the reference slip, and the register's
// template register.frf after them.
//
// A template that exists is kept unless --force: operators move fields to fit
// their printer and must not lose that. --layout reads another description in
// the form of app/templates/cheque-form.json instead of the built-in one,
// --slip-layout one of app/templates/deposit-slip.json.
//
// pemvora-cli make-templates --add-missing DIR completes the templates there
// instead: each gets the objects of its family that it lacks, moved as its
// own fields were moved, and nothing it has changes; a missing template is
// written.

#include "app/register/registerreport.h"
#include "app/templates/addmissing.h"
#include "app/templates/chequeform.h"
#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/files_read.h"
#include "tools/pemvora-cli/gui_session.h"
#include "tools/pemvora-cli/template_session.h"

#include "platform/file/input_file.h"
#include "report/model/engine_context.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace pemvora::cli {
namespace {

namespace fs = std::filesystem;
using namespace pemvora::app::templates;

struct Options {
    std::string folder;
    bool force = false;
    bool addMissing = false;
    std::string layout;
    std::string slipLayout;
};

ChequeFormDescription description(const std::string& layoutFile, bool slip)
{
    if (layoutFile.empty()) return slip ? referenceSlipDescription() : referenceDescription();
    // A description is a few kilobytes; anything far larger is not one.
    constexpr std::size_t kMaxDescriptionBytes = 1 << 20;
    std::string json;
    try {
        json = file::readInputFile(layoutFile, kMaxDescriptionBytes);
    } catch (const file::InputFileError& e) {
        if (e.fault() == file::InputFault::TooLarge) throw CommandFailure(layoutFile + " is too large for a description");
        throw CommandFailure("Cannot read " + layoutFile + ": " + e.reason());
    }
    try {
        return slip ? parseSlipDescription(json) : parseDescription(json);
    } catch (const DescriptionError& e) {
        throw CommandFailure(layoutFile + ": " + e.what());
    }
}

std::string millimetres(int pixels)
{
    return fmt::format("{:+.1f}", pixelsToMillimetres(pixels));
}

void addMissing(const Options& o, const ChequeFormDescription& cheques, const ChequeFormDescription& slips)
{
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec)) throw CommandFailure("There is no folder " + o.folder);
    ensureGuiSession();
    report::resetEngine();
    struct Cleanup {
        ~Cleanup() { report::resetEngine(); }
    } cleanup;
    bool failed = false;
    for (const CompletedTemplate& c : addMissingToTemplates(cheques, slips, o.folder)) {
        const std::string path = (fs::path(o.folder) / c.fileName).string();
        switch (c.outcome) {
        case CompletedTemplate::Outcome::Written: std::cout << "wrote " << path << '\n'; break;
        case CompletedTemplate::Outcome::Complete: std::cout << "complete " << path << '\n'; break;
        case CompletedTemplate::Outcome::Completed:
            std::cout << fmt::format("added {} to {} (moved {} mm, {} mm as its fields were)\n",
                                     fmt::join(c.added.names, " "), path, millimetres(c.added.shiftX),
                                     millimetres(c.added.shiftY));
            break;
        case CompletedTemplate::Outcome::Failed:
            printMessage(path + ": " + c.failure);
            failed = true;
            break;
        }
    }
    if (failed) throw CommandFailure("Some templates were left as they were");
}

void run(const Options& o)
{
    // No template is written over a description being read.
    const FilesRead read({o.layout, o.slipLayout});
    std::vector<std::string> written = chequeTemplateFiles(o.folder);
    written.push_back((fs::path(o.folder) / app::kRegisterTemplateFile).string());
    FilesRead::refuseOutputs(written);
    const ChequeFormDescription layout = description(o.layout, false);
    const ChequeFormDescription slipLayout = description(o.slipLayout, true);
    if (o.addMissing) return addMissing(o, layout, slipLayout);
    std::error_code ec;
    fs::create_directories(o.folder, ec);
    if (!fs::is_directory(o.folder, ec)) throw CommandFailure("Cannot make the folder " + o.folder);

    // Pages take their paper through the engine's printer.
    ensureGuiSession();
    report::resetEngine();
    struct Cleanup {
        ~Cleanup() { report::resetEngine(); }
    } cleanup;
    std::vector<MadeTemplate> made;
    try {
        made = makeTemplates(layout, o.folder, o.force);
        for (MadeTemplate& m : makeSlipTemplates(slipLayout, o.folder, o.force)) made.push_back(std::move(m));
        const fs::path registerFile = fs::path(o.folder) / app::kRegisterTemplateFile;
        if (!o.force && fs::exists(registerFile, ec)) {
            made.push_back({app::kRegisterTemplateFile, false});
        } else {
            app::writeRegisterTemplate(registerFile);
            made.push_back({app::kRegisterTemplateFile, true});
        }
    } catch (const TemplateWriteError& e) {
        throw CommandFailure(e.what());
    } catch (const app::RegisterPrintError& e) {
        throw CommandFailure(e.what());
    }
    for (const MadeTemplate& m : made) {
        const std::string path = (fs::path(o.folder) / m.fileName).string();
        if (m.written) std::cout << "wrote " << path << '\n';
        else std::cout << "kept " << path << " (it exists; --force replaces it)\n";
    }
}

Registration reg{[](CLI::App& root) {
    auto options = std::make_shared<Options>();
    CLI::App* cmd = root.add_subcommand("make-templates",
                                        "Write the fifteen cheque templates on the reference cheque form, the five "
                                        "deposit-slip templates and the register's");
    cmd->add_option("DIR", options->folder, "folder to write carry.frf ... cash4.frf, deposit.frf ... deposit4.frf into")
        ->required()
        ->check(gbkFileNameCheck());
    auto* force = cmd->add_flag("--force", options->force, "replace templates that exist");
    cmd->add_flag("--add-missing", options->addMissing,
                  "add to the templates in DIR the objects they lack, moved as their fields were; change nothing else")
        ->excludes(force);
    cmd->add_option("--layout", options->layout, "a description to use instead of the built-in one (JSON)");
    cmd->add_option("--slip-layout", options->slipLayout,
                    "a deposit-slip description to use instead of the built-in one (JSON)");
    cmd->callback([options] { run(*options); });
}};

} // namespace
} // namespace pemvora::cli
