// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much of a payee's name a cheque prints. A name cut at the edge of its
// box makes a cheque the bank refuses, so printing refuses it (report::
// TextsBeyondTheirBoxes); a cheque stored with such a name could never be
// printed. Here the name is measured before it is stored: put into every
// text object of a template that prints the payee ([dskdw]), it must lie
// wholly inside the object's box, by the same measure printing takes
// (TfrMemoView::TextFitsItsBox). Measuring needs a QGuiApplication.

#include "app/templates/templatechoice.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace pemvora::report {
class TfrReport;
}

namespace pemvora::app::templates {

class PayeeRoom {
public:
    // The templates are the files printing loads from `folder` (empty: the
    // current folder). Where the file is missing, cannot be read, or the
    // account's template bank is none of the five, the name is measured on
    // the reference form (the reference deposit slip for the deposit
    // family), which "打印修改" creates the missing file from.
    explicit PayeeRoom(std::filesystem::path folder = {});
    ~PayeeRoom();
    PayeeRoom(const PayeeRoom&) = delete;
    PayeeRoom& operator=(const PayeeRoom&) = delete;

    // The characters at the beginning of `payee` (UTF-8, GBK characters) that
    // print whole in every payee box of the template bank's templates of
    // `families`: the name's length when the whole name does.
    std::size_t charactersThatFit(std::string_view templateBank, std::span<const TemplateFamily> families,
                                  std::string_view payee);
    // Whether the template bank's file of the family is in the folder (a
    // deposit slip prints only from its own file; "打印修改" makes a missing one).
    bool hasTemplateFile(std::string_view templateBank, TemplateFamily family) const;

private:
    report::TfrReport& templateOf(std::string_view templateBank, TemplateFamily family);
    bool fits(report::TfrReport& form, const std::string& gbkPayee);

    std::filesystem::path folder_;
    // The templates read, by file name ("*family" for the reference form's).
    std::map<std::string, std::unique_ptr<report::TfrReport>> loaded_;
};

} // namespace pemvora::app::templates
