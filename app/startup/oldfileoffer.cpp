// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/oldfileoffer.h"

#include "app/oldfile/jetfile.h"
#include "app/oldfile/oldimport.h"
#include "platform/ui/uiservices.h"

#include <fmt/format.h>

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
            kept = fmt::format(offertext::kNotKept, e.what());
        }
        ui.message(fmt::format(offertext::kDone, firstLines(report.text()), kept), kCaption, ui::Icon::Information);
        return OfferOutcome::Imported;
    } catch (const std::exception& e) {
        ui.error(fmt::format(offertext::kFailed, e.what(), database.string()));
        return OfferOutcome::Failed;
    }
}

} // namespace pemvora::app
