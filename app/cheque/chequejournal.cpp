/*
 * Builds the print journal's entries and reads them back, and turns them into the operator's
 * messages and the lines of the command-line journal. ChequeJournal::record stamps every PrintOut
 * of one call with a single time, the operator's name asked once, and the journal's origin, then
 * appends them through data::appendPrints. lastPrint and lastPrints look up the last entry per
 * cheque number. Entries whose origin is the import's are shown with their time marked as before
 * the import and their place as the old program, not their printer or file.
 */
#include "app/cheque/chequejournal.h"

#include "app/cheque/printoffsets.h"
#include "app/oldfile/oldimport.h"
#include "report/printer/printing_context.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <QString>

#include <filesystem>

namespace pemvora::app {

// printedWhen and printedWhere recognise imported entries by this text, so a mismatch with what
// the import stores would show imported cheques as ordinary prints; the build fails instead.
static_assert(std::string_view(journaltext::kFromImport) == oldfile::importtext::kJournalOrigin,
              "the journal shows imported cheques by the origin the import records");

namespace {

std::string journalTime(DateTime when)
{
    const DateParts d = decodeDate(when);
    const TimeParts t = decodeTime(when);
    // Zero-padded to a fixed nineteen characters, so printedWhen can cut the seconds off by
    // length.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", d.year, d.month, d.day, t.hour, t.minute, t.second);
}

// A field of a journal line: UTF-8 on one line, whatever another program stored.
std::string oneLine(const std::string& stored)
{
    // Invalid UTF-8 becomes replacement characters in the conversion. Tabs and line breaks become
    // spaces so each entry stays one line and its tab-separated columns stay aligned.
    std::string text = QString::fromUtf8(stored.data(), qsizetype(stored.size())).toStdString();
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

std::string PrintDestination::shown() const
{
    // A non-empty pdfFile wins; otherwise the printer's name is shown as it is.
    return pdfFile.empty() ? printer : journaltext::kPdfPrefix + pdfFile;
}

PrintDestination currentDestination()
{
    const report::DeviceIdentity device = report::printing().backend().identity();
    // The PDF file printer, or a system printer told to print into a file,
    // names the file as its port.
    const bool toFile = device.driver == QLatin1String("PDF") ||
                        (device.driver == QLatin1String("CUPS") && !device.port.isEmpty());
    // The port is resolved against the current directory; if that fails, the port text is kept as
    // given rather than dropping the file's name.
    if (toFile) {
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::absolute(device.port.toStdString(), ec);
        return {{}, ec ? device.port.toStdString() : file.lexically_normal().string()};
    }
    // Any other device is a printer, with pdfFile left empty.
    return {device.device.toStdString(), {}};
}

std::string printedValuesJson(const std::vector<std::pair<std::string, std::string>>& values)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // ordered_json keeps the variables' order; a repeated name overwrites the earlier value but
    // keeps its first position.
    for (const auto& [name, value] : values) object[name] = value;
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string printedWhen(const data::PrintEntry& entry)
{
    // The first 16 characters of journalTime's text are the date, hours and minutes; a shorter
    // stored text is kept whole.
    const std::string when = entry.printedAt.substr(0, 16);
    return entry.origin == journaltext::kFromImport ? fmt::format(journaltext::kBeforeImport, when) : when;
}

std::string printedWhere(const data::PrintEntry& entry)
{
    if (entry.origin == journaltext::kFromImport) return journaltext::kOldProgram;
    return PrintDestination{entry.printer, entry.pdfFile}.shown();
}

std::string reprintQuestion(const data::PrintEntry& last)
{
    return fmt::format(journaltext::kReprintQuestion, last.chequeNumber, printedWhen(last), printedWhere(last));
}

std::string printedBeforeRefusal(const data::PrintEntry& last)
{
    return fmt::format(journaltext::kPrintedBefore, last.chequeNumber, printedWhen(last), printedWhere(last));
}

std::string journalLine(const data::PrintEntry& e)
{
    // Columns: id, time, number, operator, origin, place, template, then x and y offsets joined by
    // a comma, then the values' JSON; only the stored texts go through oneLine.
    return fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{},{}\t{}", e.id, oneLine(e.printedAt), oneLine(e.chequeNumber),
                       oneLine(e.operatorName), oneLine(e.origin), oneLine(printedWhere(e)), oneLine(e.templateFile),
                       formatOffset(e.offsetX), formatOffset(e.offsetY), oneLine(e.values));
}

ChequeJournal::ChequeJournal(data::Connection& db, std::function<std::string()> operatorName, std::string origin,
                             std::function<DateTime()> now)
    : db_(db), operatorName_(std::move(operatorName)), origin_(std::move(origin)),
      now_(now ? std::move(now) : std::function<DateTime()>(localDateTimeNow))
{
}

void ChequeJournal::record(const std::vector<PrintOut>& prints)
{
    const std::string at = journalTime(now_());
    // Asked once per call, so every entry of a batch gets the same operator; no function means an
    // empty name.
    const std::string who = operatorName_ ? operatorName_() : std::string();
    std::vector<data::PrintEntry> entries;
    for (const PrintOut& p : prints) {
        data::PrintEntry e;
        e.chequeNumber = p.chequeNumber;
        e.printedAt = at;
        e.operatorName = who;
        e.origin = origin_;
        e.printer = p.destination.printer;
        e.pdfFile = p.destination.pdfFile;
        e.templateFile = p.templateFile;
        e.offsetX = p.offset.x;
        e.offsetY = p.offset.y;
        e.values = printedValuesJson(p.values);
        entries.push_back(std::move(e));
    }
    data::appendPrints(db_, entries);
}

std::optional<data::PrintEntry> ChequeJournal::lastPrint(const std::string& number)
{
    auto found = lastPrints({number});
    if (found.empty()) return std::nullopt;
    // lastPrints was asked for one number, so a non-empty result holds exactly that entry.
    return std::move(found.begin()->second);
}

std::unordered_map<std::string, data::PrintEntry> ChequeJournal::lastPrints(const std::vector<std::string>& numbers)
{
    return data::lastPrints(db_, numbers);
}

} // namespace pemvora::app
