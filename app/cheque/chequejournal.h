#pragma once
// The print journal as the cheque window, batch print and print-cheque keep
// it: what a print put on paper (the report component knows the template, the
// offset and the values; the printer the destination), stamped with the
// operator, the time and how it was printed, and recorded in the database
// only once the pages went out. Before a cheque is printed again the operator
// is told when and where it was printed last.

#include "app/data/connection.h"
#include "app/data/printjournal.h"
#include "platform/value/datetime.h"
#include "report/printer/page_offset.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pemvora::app {

namespace journaltext {
// How a cheque was printed.
inline constexpr const char* kFromWindow = "打印";
inline constexpr const char* kFromBatch = "批量打印";
inline constexpr const char* kFromCommandLine = "命令行";
// A cheque imported from the old program's file, printed by that program
// before the import (the entry's time is the import's).
inline constexpr const char* kFromImport = "导入";
inline constexpr const char* kOldProgram = "旧版程序";
inline constexpr const char* kBeforeImport = "{0} 导入之前";
// {0}: the cheque number, {1}: when ("2026-12-13 10:15"), {2}: where ("PDF: /x/y.pdf", a printer's name).
inline constexpr const char* kReprintQuestion = "支票“{0}”已于 {1} 打印到“{2}”,是否再次打印?";
inline constexpr const char* kPrintedBefore = "支票“{0}”已于 {1} 打印到“{2}”,未再次打印!";
inline constexpr const char* kPrintedBeforeLine = "支票“{0}”已于 {1} 打印到“{2}”";
// {0}: how many more than the lines name.
inline constexpr const char* kMorePrintedBefore = "……另有 {0} 张";
// {0}: how many, {1}: a line per cheque (kPrintedBeforeLine).
inline constexpr const char* kBatchReprintQuestion =
    "以下 {0} 张支票已经打印过:\n{1}\n是否再次打印?\n“是”全部打印,“否”只打印未打印过的支票,“取消”不打印。";
// {0}: why the journal could not be written.
inline constexpr const char* kNotRecorded = "支票已打印,但打印记录未能写入数据库:{0}";
inline constexpr const char* kPdfPrefix = "PDF: ";
} // namespace journaltext

// Where a print went: a printer, or a PDF file.
struct PrintDestination {
    std::string printer;
    std::string pdfFile;   // absolute
    // "PDF: /x/y.pdf", or the printer's name.
    std::string shown() const;
};

// The engine's current printer as a destination (a file printer gives its file).
PrintDestination currentDestination();

// What one print of a cheque put on paper.
struct PrintOut {
    std::string chequeNumber;
    PrintDestination destination;
    std::string templateFile;
    report::PageOffset offset;   // as applied to its pages
    std::vector<std::pair<std::string, std::string>> values;   // the report variables as drawn
};

// The variables as a JSON object, in their order; text that is not UTF-8 is
// kept with replacement characters.
std::string printedValuesJson(const std::vector<std::pair<std::string, std::string>>& values);

// "2026-12-13 10:15" of a journal entry, and where it went as the messages say it
// (an imported cheque's: "2026-12-13 10:15 导入之前", "旧版程序").
std::string printedWhen(const data::PrintEntry& entry);
std::string printedWhere(const data::PrintEntry& entry);
std::string reprintQuestion(const data::PrintEntry& last);
std::string printedBeforeRefusal(const data::PrintEntry& last);
// One line of `pemvora-cli journal`.
std::string journalLine(const data::PrintEntry& entry);

class ChequeJournal {
public:
    // `operatorName` is asked at every record (the operator may log in after
    // the window was made); `origin` is one of journaltext::kFrom*.
    ChequeJournal(data::Connection& db, std::function<std::string()> operatorName, std::string origin,
                  std::function<DateTime()> now = {});

    // Records the prints, all or none, in one transaction. Throws DatabaseError.
    void record(const std::vector<PrintOut>& prints);
    // The last print of the number, when it was printed before.
    std::optional<data::PrintEntry> lastPrint(const std::string& number);
    // The last print of each number printed before.
    std::unordered_map<std::string, data::PrintEntry> lastPrints(const std::vector<std::string>& numbers);

private:
    data::Connection& db_;
    std::function<std::string()> operatorName_;
    std::string origin_;
    std::function<DateTime()> now_;
};

} // namespace pemvora::app
