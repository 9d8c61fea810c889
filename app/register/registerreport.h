// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printed register: the register template (register.frf, A4) run by the
// report engine over the rows the register shows, into the preview, onto a
// printer or into a PDF file.
//
// The template holds a page header with the unit's name (使用单位) and the
// filter in words, the column titles, one row per cheque (支票号码 to 打印次数,
// amounts #,##0.00), the month's count and subtotal after each month when
// asked, the count and the total of every row shown at the end, and
// "第 N 页 共 M 页" at the foot of each page (a two-pass run: the page count is
// known when the pages are made). It is written by code (writeRegisterTemplate,
// `pemvora-cli make-templates`), ships with the cheque templates, and is
// copied into the data folder, where an operator may move its fields in the
// designer; without a file there the built-in template is run.
//
// What the engine prints is GBK: a character GBK cannot hold (한, 😀) is
// printed as its code point (U+D55C), never dropped, and a text longer than
// kRegisterCellLimit characters is cut there with "…" so that one cheque
// cannot fill pages. The total is worked out in whole fen, not by the engine.

#include "app/register/chequeregister.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::report {
class TfrReport;
class PrintDialog;
} // namespace pemvora::report

namespace pemvora::app {

inline constexpr const char* kRegisterTemplateFile = "register.frf";
// The most characters of one cell the printed register shows.
inline constexpr std::size_t kRegisterCellLimit = 80;

// A register template that cannot be read or written; the message says why (UTF-8).
class RegisterPrintError : public std::runtime_error {
public:
    explicit RegisterPrintError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    // The errno value of the file write that failed (0 when none did).
    int code() const { return code_; }

private:
    int code_;
};

// The filter in words, as the page header shows it: "出票日期 2008-03-01 至
// 2008-03-31，收款单位 北京瑞丰科技有限公司"; "全部支票" for no filter.
std::string registerFilterText(const RegisterFilter& filter);

// The unit's name from 使用单位; empty when none is recorded.
std::string registerUnitName(data::Connection& db);

// Fills `report` (cleared first) with the register's page.
void buildRegisterTemplate(report::TfrReport& report);
// Writes the register template to `file` through the template writer.
void writeRegisterTemplate(const std::filesystem::path& file);

// What a printed register shows above and below its rows.
struct RegisterHeading {
    std::string unitName;     // UTF-8
    std::string filterText;   // UTF-8, registerFilterText
    bool monthTotals = false; // a count and subtotal after each month; the rows then go in date order
};

// One printing of a register: its rows held by the report's data source, the
// template, the run.
class RegisterReport {
public:
    // `rows` in the order shown; `totals` theirs.
    RegisterReport(const std::vector<RegisterRow>& rows, const RegisterTotals& totals, RegisterHeading heading);
    ~RegisterReport();
    RegisterReport(const RegisterReport&) = delete;
    RegisterReport& operator=(const RegisterReport&) = delete;

    // Loads `file` when it exists, else builds the template in memory. A
    // file that cannot be read raises RegisterPrintError.
    void loadTemplate(const std::filesystem::path& file);

    // Runs the engine into prepared pages (the progress window when the
    // program installed one): false when stopped by Cancel or by an error,
    // which the engine has told through the UI services.
    bool prepare();
    int pageCount() const;

    // The prepared pages in the program's preview (printing and exporting
    // from there); NoPresenterError without one.
    void showPreview();
    // The prepared pages to a printer through `dialog` (the printer, the
    // pages, the copies): false when nothing was printed.
    bool print(report::PrintDialog& dialog);
    // The prepared pages into a PDF file, written under a temporary name and
    // renamed when whole; RegisterPrintError when it cannot be written.
    void writePdf(const std::string& path);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    RegisterHeading heading_;
    RegisterTotals totals_;
};

} // namespace pemvora::app
