// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/templates/payeeroom.h"

#include "app/templates/chequeform.h"
#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/model/engine_context.h"
#include "report/model/memo.h"
#include "report/model/page.h"
#include "report/model/report.h"
#include "report/script/expandline.h"

#include <QList>
#include <QString>

#include <vector>

namespace pemvora::app::templates {

namespace {

// The report variable the cheque window hands the payee in.
constexpr std::string_view kPayeeVariable = "dskdw";

// Only spaces are stripped, not tabs or line breaks, so "[ dskdw ]" still names the payee
// variable.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The loader's messages stay here: a template that cannot be read is
// measured on the reference form instead, and printing says what is wrong with it.
class QuietUi : public ui::UiServices {
public:
    ui::Answer message(const std::string&, const std::string&, ui::Icon, ui::Buttons) override
    {
        // Any message or error raised during a load is answered Ok without being shown. It also
        // sets `spoke`, which makes loadQuietly count the template as unreadable.
        spoke = true;
        return ui::Answer::Ok;
    }
    void error(const std::string&) override { spoke = true; }
    bool spoke = false;
};

bool loadQuietly(report::TfrReport& form, const std::filesystem::path& file)
{
    std::string gbkName;
    // Fails early for a name GBK cannot hold or a path that is not a regular file.
    if (!text::tryUtf8ToGbk(file.string(), gbkName) || !std::filesystem::is_regular_file(file)) return false;
    QuietUi quiet;
    ui::UiServices* before = ui::installServices(&quiet);
    // The engine's current report points at the form only while it loads. The previous report and
    // UI services are put back afterwards, even when loading throws a std::exception.
    report::TfrReport* current = report::engine().CurrentReport;
    report::engine().CurrentReport = &form;
    bool loaded = false;
    try {
        // A load counts only if it returned true, raised no failure flag, said nothing and left at
        // least one page.
        loaded = form.LoadFromFile(gbkName) && !form.LoadFailed && !quiet.spoke && form.Pages.Count() > 0;
    } catch (const std::exception&) {
        loaded = false;
    }
    report::engine().CurrentReport = current;
    ui::installServices(before);
    return loaded;
}

} // namespace

PayeeRoom::PayeeRoom(std::filesystem::path folder) : folder_(std::move(folder)) {}

PayeeRoom::~PayeeRoom()
{
    // The engine must not keep pointing at a template that is gone.
    for (const auto& [name, form] : loaded_)
        if (report::engine().CurrentReport == form.get()) report::engine().CurrentReport = nullptr;
}

report::TfrReport& PayeeRoom::templateOf(std::string_view templateBank, TemplateFamily family)
{
    const std::optional<std::string> file = templateFileName(templateBank, family);
    // The key is the file name, or "*" plus the family name when the bank has none. Once cached, a
    // form is reused, even one built from the reference, so a file appearing later is not read
    // during this object's life.
    const std::string key = file ? *file : std::string("*") + familyName(family);
    if (const auto known = loaded_.find(key); known != loaded_.end()) return *known->second;
    auto form = std::make_unique<report::TfrReport>();
    // A fresh report replaces one whose load failed partway. The reference of the family's kind is
    // built instead: the slip description for deposit, the cheque description otherwise.
    if (!file || !loadQuietly(*form, folder_ / *file)) {
        form = std::make_unique<report::TfrReport>();
        buildTemplate(family == TemplateFamily::Deposit ? referenceSlipDescription() : referenceDescription(), family,
                      *form);
    }
    return *loaded_.emplace(key, std::move(form)).first->second;
}

bool PayeeRoom::hasTemplateFile(std::string_view templateBank, TemplateFamily family) const
{
    const std::optional<std::string> file = templateFileName(templateBank, family);
    std::error_code error;
    // Any error from the check counts as no file.
    return file && std::filesystem::is_regular_file(folder_ / *file, error);
}

bool PayeeRoom::fits(report::TfrReport& form, const std::string& gbkPayee)
{
    for (int p = 0; p < form.Pages.Count(); ++p)
        for (const auto& view : form.Pages[p].PageObjects) {
            auto* memo = dynamic_cast<report::TfrMemoView*>(view.get());
            if (memo == nullptr) continue;
            // The object's lines as printing expands them, the payee in its
            // brackets; other brackets print nothing here.
            bool printsPayee = false;
            report::StringList lines;
            for (const std::string& line : memo->Memo)
                lines.push_back(report::ExpandLine(line, [&](std::string_view inner) {
                    if (trimmed(inner) != kPayeeVariable) return std::string();
                    printsPayee = true;
                    return gbkPayee;
                }));
            if (!printsPayee) continue;
            // The expanded lines are swapped in just for the measurement and swapped back, so the
            // template's own text is left unchanged.
            std::swap(memo->Memo, lines);
            const bool whole = memo->TextFitsItsBox();
            std::swap(memo->Memo, lines);
            // One object too small for the payee decides the result. Objects that do not show the
            // payee are skipped, so a form with none of them fits any payee.
            if (!whole) return false;
        }
    return true;
}

std::size_t PayeeRoom::charactersThatFit(std::string_view templateBank, std::span<const TemplateFamily> families,
                                         std::string_view payee)
{
    const QString name = QString::fromUtf8(payee.data(), qsizetype(payee.size()));
    // Counts Unicode code points, so the result is a number of characters, not of bytes.
    const QList<uint> characters = name.toUcs4();
    const auto fitsEveryForm = [&](qsizetype count) {
        const std::string gbk = text::utf8ToGbk(QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.data()), count).toStdString());
        for (const TemplateFamily family : families)
            if (!fits(templateOf(templateBank, family), gbk)) return false;
        return true;
    };
    if (fitsEveryForm(characters.size())) return std::size_t(characters.size());
    // The longest beginning that fits: a shorter text never takes more room.
    qsizetype fitting = 0, cut = characters.size();
    // Invariant: a length of `fitting` fits (0 is assumed to) and a length of `cut` does not.
    // Example with 10 characters that do not fit whole: middle 5 fits, so fitting becomes 5;
    // middle 7 fails, so cut becomes 7; middle 6 fits, and 6 is returned.
    while (cut - fitting > 1) {
        const qsizetype middle = (fitting + cut) / 2;
        (fitsEveryForm(middle) ? fitting : cut) = middle;
    }
    return std::size_t(fitting);
}

} // namespace pemvora::app::templates
