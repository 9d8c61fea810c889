// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Batch print: several stored cheques printed in one go, in the order chosen,
// each on its own template (its account's template bank, its type and the
// print mode), as "打印" would print it when that cheque is shown: the same
// controller chooses the template and refuses what cannot be printed, and the
// same report component prepares it. The pages go to the engine's current
// printer in one print job, a new job only when the paper changes (a file
// takes every paper in one job).
//
// A refused cheque (no template bank, a missing template file, an amount the
// form cannot take, a reference no longer listed) is named with the reason
// "打印" gives and the others still print. Cancel in the progress window stops
// between cheques: the job ends with the cheques printed so far, each whole.
//
// With a journal, the cheques of each job are recorded, in one transaction,
// once the job has ended whole: Cancel half-way records the whole cheques
// printed, never those left out, and a job the printer failed records none.
//
// A batch may print each transfer cheque's deposit slip (进账单) after it, or
// the slips alone: each slip on its bank's deposit-slip template and paper,
// as "打印进账单" prints it. A slip that cannot print (a payee without account
// or bank) is named and its cheque still prints; slips are journaled as slips.

#include "app/cheque/chequejournal.h"
#include "app/data/tdata.h"
#include "platform/ui/uiservices.h"
#include "report/printer/page_offset.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pemvora::report {
class ProgressWindow;
}

namespace pemvora::app {

namespace batchtext {
inline constexpr const char* kCaption = "批量打印";
// The progress window while the batch prints.
inline constexpr const char* kProgressCaption = "批量打印 - 正在打印";
// {0}: the place in the batch, {1}: the batch's size, {2}: the cheque number.
inline constexpr const char* kProgress = "正在打印第 {0} 张,共 {1} 张";
inline constexpr const char* kProgressCheque = "支票号码:{0}";
inline constexpr const char* kNoSuchCheque = "没有号码为“{0}”的支票!";
inline constexpr const char* kNumberShared = "有 {1} 张支票的号码都是“{0}”,无法确定打印哪一张,请先在支票窗口中更正号码!";
inline constexpr const char* kNothingPrinted = "模板没有生成任何页面,未打印!";
// {0}: the printer, {1}: why.
inline constexpr const char* kPrinterFailed = "打印机“{0}”打印失败:{1}";
inline constexpr const char* kNoPrinter = "没有安装打印机,未打印!";
inline constexpr const char* kPrinterRefusesJobs = "打印机不接受打印任务";
// The end of a batch. {0}: cheques printed, {1}: cheques in the batch.
inline constexpr const char* kSummary = "共 {1} 张支票,已打印 {0} 张。";
// {0}: the cheque number, {1}: the reason.
inline constexpr const char* kRefusedLine = "支票 {0} 未打印:{1}";
// {0}: cheques left out.
inline constexpr const char* kCancelledLine = "打印已取消,其余 {0} 张未打印。";
// {0}: slips printed, {1}: slips in the batch.
inline constexpr const char* kSlipSummary = "共 {1} 张进账单,已打印 {0} 张。";
// {0}: the cheque number, {1}: the reason.
inline constexpr const char* kSlipRefusedLine = "支票 {0} 的进账单未打印:{1}";
inline constexpr const char* kChequeNotPrinted = "支票未打印,进账单也不打印!";
} // namespace batchtext

struct BatchRefusal {
    std::string number;
    std::string reason;   // what "打印" says, several messages one per line
};

// What a batch prints of each cheque.
enum class BatchSlips {
    None,          // the cheques
    WithCheques,   // each cheque, then the deposit slip of a transfer cheque
    Only,          // the deposit slips alone (a cash cheque's is refused)
};

struct BatchResult {
    int chequeCount = 0;                    // cheques in the batch (0 when only slips print)
    std::vector<std::string> printed;       // numbers, in the order they went out
    std::vector<BatchRefusal> refused;
    int slipCount = 0;                      // deposit slips the batch was to print
    std::vector<std::string> slipsPrinted;  // their cheques' numbers, in the order they went out
    std::vector<BatchRefusal> slipsRefused;
    std::vector<std::string> notReached;    // left out by Cancel or by a printer failure
    bool cancelled = false;
    std::string failure;                    // the printer's failure, which ended the batch
    std::string journalFailure;             // why printed cheques went unrecorded in the journal
    // What the end of the batch says: how many printed, each refusal, Cancel, a failure.
    std::string summary() const;
};

// The one question of a batch about its cheques printed before, each named
// with when and where it was printed last: nothing (Cancel) to print none,
// true to print them again, false to leave them out. False, without a
// question, when none was printed before.
std::optional<bool> askToPrintAgain(ui::UiServices& ui, ChequeJournal& journal, const std::vector<std::string>& numbers);

// The numbers of the stored cheques dated from `fromDate` to `toDate`
// (YYYY-MM-DD, both days included; an empty text leaves that end open), by
// date, then in table order.
std::vector<std::string> chequesDated(data::TData& data, const std::string& fromDate, const std::string& toDate);

class BatchPrint {
public:
    explicit BatchPrint(data::TData& data) : data_(data) {}

    // Where the template files are; empty: the current folder.
    void setTemplateFolder(std::filesystem::path folder) { templateFolder_ = std::move(folder); }
    // "普通" (0) or "特殊" (1), for every transfer cheque of the batch.
    void setPrintMode(int mode) { printMode_ = mode; }
    void setSlips(BatchSlips slips) { slips_ = slips; }
    // An offset over the ones stored per printer (print-cheque --offset).
    void setOffsetOverride(std::optional<report::PageOffset> offset) { offsetOverride_ = offset; }
    // The journal the printed cheques are recorded in (not owned; nullptr:
    // none). A cheque printed before prints again only with `printAgain`;
    // otherwise it is refused, named with when and where it was printed.
    void setJournal(ChequeJournal* journal, bool printAgain)
    {
        journal_ = journal;
        printAgain_ = printAgain;
    }

    // Prints the cheques in the order given on the engine's current printer.
    // `progress` (may be null) is shown modally while the batch runs; its
    // Cancel is looked at after every page and stops before the next cheque.
    // The controller's messages are gathered into the result, never shown.
    BatchResult run(const std::vector<std::string>& numbers, report::ProgressWindow* progress = nullptr);

private:
    data::TData& data_;
    std::filesystem::path templateFolder_;
    int printMode_ = 0;
    BatchSlips slips_ = BatchSlips::None;
    std::optional<report::PageOffset> offsetOverride_;
    ChequeJournal* journal_ = nullptr;
    bool printAgain_ = false;
};

} // namespace pemvora::app
