// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/oldfileoffer.h"

#include "app/data/databaseerror.h"
#include "app/oldfile/jetfile.h"
#include "app/oldfile/jetreader.h"
#include "app/oldfile/oldimport.h"
#include "platform/file/safe_file.h"
#include "platform/ui/uiservices.h"

#include <fmt/format.h>

#include <cerrno>
#include <exception>
#include <sstream>

namespace pemvora::app {

namespace {

constexpr const char* kCaption = "提示";
// A message box holds the report's first lines; the file holds them all.
constexpr int kShownLines = 30;

std::string firstLines(const std::string& text)
{
    std::istringstream in(text);
    std::string shown, line;
    int count = 0, more = 0;
    while (std::getline(in, line)) {
        if (count < kShownLines) {
            shown += line + '\n';
            ++count;
        } else {
            ++more;
        }
    }
    if (more > 0) shown += fmt::format(offertext::kMoreInFile, more);
    return shown;
}

// Why the import failed, for the operator. The reader's and the import's
// refusals are said in the operator's words already; a fault of writing the
// new file beside the old one is said as the folder's, with the system's or
// the engine's own words on a last line.
std::string failureText(const std::exception& error, const std::filesystem::path& database)
{
    if (dynamic_cast<const oldfile::OldFileError*>(&error) || dynamic_cast<const oldfile::ImportRefused*>(&error))
        return fmt::format(offertext::kFailed, error.what(), database.string());
    const auto* fault = dynamic_cast<const data::DatabaseError*>(&error);
    const auto* write = dynamic_cast<const file::FileWriteError*>(&error);
    const int code = write ? write->code() : 0;
    const char* text = offertext::kNotImported;
    if ((fault && fault->kind() == data::DbErrorKind::DiskFull) || code == ENOSPC || code == EDQUOT)
        text = offertext::kDiskFull;
    else if ((fault && fault->kind() == data::DbErrorKind::ReadOnly) || code == EACCES || code == EPERM ||
             code == EROFS)
        text = offertext::kNotWritable;
    const std::string details = fault && !fault->engineText().empty() ? fault->engineText() : error.what();
    return fmt::format(fmt::runtime(text), database.parent_path().string(), database.string()) +
           fmt::format(offertext::kDetails, details);
}

} // namespace

OfferOutcome offerOldFileImport(const std::filesystem::path& database, ui::UiServices& ui,
                                const oldfile::ReadingProcess& reader, const std::function<DateTime()>& now)
{
    const DateTime at = now();
    const std::filesystem::path aside = oldfile::asideName(database, at);
    const std::string format = oldfile::formatName(oldfile::jetFormatOfFile(database));
    if (ui.question(fmt::format(offertext::kQuestion, database.string(), format, aside.filename().string()), kCaption) !=
        ui::Answer::Yes)
        return OfferOutcome::Declined;
    try {
        const oldfile::OldFile old = oldfile::readOldFileApart(database, reader);
        oldfile::ImportOptions options;
        options.now = [at] { return at; };
        const oldfile::ImportReport report = oldfile::importInPlaceOfOldFile(old, database, aside, options);
        std::string kept;
        try {
            kept = fmt::format(offertext::kKept,
                               oldfile::keepReport(report, database.parent_path(), database.stem().string(), at).string());
        } catch (const std::exception& e) {
            // The data is in: the report is still shown.
            kept = fmt::format(offertext::kNotKept, database.parent_path().string(), e.what());
        }
        ui.message(fmt::format(offertext::kDone, firstLines(report.text()), kept), kCaption, ui::Icon::Information);
        return OfferOutcome::Imported;
    } catch (const std::exception& e) {
        ui.error(failureText(e, database));
        return OfferOutcome::Failed;
    }
}

} // namespace pemvora::app
