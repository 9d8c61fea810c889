// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Offsets per printer: how far each printer must move a cheque so that the
// values land in the boxes of the pre-printed form it feeds. Every printer
// feeds a form a little differently (1 to 3 mm is usual), and transfer and
// cash forms may sit differently in the same printer, so an offset is kept
// per printer name and per form family (转帐, 现金), in the program's
// settings. Printing to that printer moves each page by it; the template and
// the preview stay as designed. A PDF file gets no offset unless one is asked
// for.

#include "app/templates/templatechoice.h"
#include "report/printer/page_offset.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace pemvora::app {

// The kinds of form: carry and acarry templates print on transfer cheque
// forms, cash templates on cash cheque forms, deposit templates on deposit
// slips (进账单), each fed by a printer in its own way.
enum class FormFamily { Transfer, Cash, DepositSlip };
inline constexpr FormFamily kFormFamilies[] = {FormFamily::Transfer, FormFamily::Cash, FormFamily::DepositSlip};

// "转帐", "现金", "进账单".
const char* formFamilyName(FormFamily family);
std::optional<FormFamily> formFamilyByName(std::string_view name);
FormFamily formFamilyOf(TemplateFamily family);
// The form a template file prints on, from its bare name ("acarry1.frf" a
// transfer form, "cash.frf" a cash form, "deposit2.frf" a deposit slip);
// nothing for any other file.
std::optional<FormFamily> formFamilyOfTemplateFile(std::string_view fileName);

// Offsets are tenths of a millimetre, from -20.0 mm to +20.0 mm.
inline constexpr int kMaxOffsetTenths = 200;

// An offset typed in millimetres: "1.5", "-0.8", "+2", "0"; at most one
// decimal, within ±20.0 mm. Anything else (empty, letters, 한, "1.55", "25")
// gives nothing and, when `why` is given, the reason in Chinese.
std::optional<int> parseOffsetMillimetres(std::string_view text, std::string* why = nullptr);
// "X,Y" in millimetres, as print-cheque --offset takes it.
std::optional<report::PageOffset> parseOffsetPair(std::string_view text, std::string* why = nullptr);
// Tenths of a millimetre as the offset boxes show them: "1.5", "-0.8", "0.0".
std::string formatOffset(int tenths);

class PrintOffsets {
public:
    // The program's settings, or (for tests) an INI file of its own.
    PrintOffsets();
    explicit PrintOffsets(const QString& iniFile);

    // The stored offset; {0, 0} when none is stored. A stored value out of
    // range or not a number (an edited settings file) counts as 0.
    report::PageOffset offset(std::string_view printer, FormFamily family) const;
    // Stores an offset; false (nothing stored) when either value is out of range.
    bool setOffset(std::string_view printer, FormFamily family, report::PageOffset offset);

private:
    QString iniFile_;
};

// The page offset source for printing a cheque of `family`: `override` for
// every printer and file when given; otherwise the stored offset of the
// printer, and none for a file or without a family.
report::PageOffsetSource chequeOffsetSource(std::optional<FormFamily> family,
                                            std::optional<report::PageOffset> override);

} // namespace pemvora::app
