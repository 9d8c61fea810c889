// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/chequereport.h"

#include "app/cheque/formboxes.h"
#include "app/cheque/jobtitle.h"
#include "app/cheque/printoffsets.h"
#include "app/data/databaseerrortext.h"

#include "platform/text/gbk.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/printed_notice.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/printer/printing_context.h"

#include <fmt/format.h>

#include <cctype>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

namespace pemvora::app {

ChequeReport::ChequeReport(data::Dataset& cheques, ui::UiServices& ui)
    : ui_(ui), cheques_(cheques), chequeQuery_(cheques, "ZPJE")
{
    frDBDataSet1_.SetDataSet(&chequeQuery_);
    form_.add(&frDBDataSet1_);
    bbdy_.Owner = &form_;
    bbdy_.Dataset = &frDBDataSet1_;
    bbdy_.InitialZoom = report::TfrPreviewZoom::pzDefault;
    bbdy_.ModifyPrepared = false;
    // Saved from the preview, a cheque is a PDF file, journaled as a print.
    bbdy_.SavePrepared = false;
    // No Open button: pages loaded from a file into a cheque's preview would
    // print, and be journaled, as this cheque.
    bbdy_.PreviewButtons = report::previewbutton::pbZoom | report::previewbutton::pbSave
        | report::previewbutton::pbPrint | report::previewbutton::pbFind | report::previewbutton::pbHelp
        | report::previewbutton::pbExit;
    bbdy_.ShowPrintDialog = false;
    bbdy_.RebuildPrinter = false;
}

ChequeReport::~ChequeReport()
{
    report::EngineContext& e = report::engine();
    if (e.CurrentReport == &bbdy_) e.CurrentReport = nullptr;
}

void ChequeReport::SetVariable(const std::string& name, const std::string& value)
{
    report::engine().Variables.SetVariable(text::utf8ToGbk(name), Value(text::utf8ToGbk(value)));
    const auto known = std::find_if(variables_.begin(), variables_.end(), [&](const auto& v) { return v.first == name; });
    if (known != variables_.end()) known->second = value;
    else variables_.emplace_back(name, value);
}

namespace {

// The loader's own messages while a cheque's template is read: they name no
// file and follow the locale, so they are kept for the detail line of the
// operator's message. A password the template asks for is still asked.
class LoaderMessages : public ui::UiServices {
public:
    explicit LoaderMessages(ui::UiServices& asks) : asks_(asks) {}

    ui::Answer message(const std::string& text, const std::string& caption, ui::Icon icon,
                       ui::Buttons buttons) override
    {
        if (icon == ui::Icon::Question) return asks_.message(text, caption, icon, buttons);
        said.push_back(text);
        return ui::Answer::Ok;
    }
    void error(const std::string& text) override { said.push_back(text); }
    std::optional<std::string> password(const std::string& caption, const std::string& prompt) override
    {
        return asks_.password(caption, prompt);
    }

    std::string joined() const
    {
        std::string all;
        for (std::string line : said) {
            std::replace(line.begin(), line.end(), '\r', ' ');
            all += (all.empty() ? "" : " ") + line;
        }
        return all;
    }

    std::vector<std::string> said;

private:
    ui::UiServices& asks_;
};

} // namespace

ReportRunner::Load ChequeReport::LoadFromFile(const std::string& fileName)
{
    loadFault_.clear();
    std::string gbkName;
    // A name GBK cannot hold cannot name a template of ours either.
    if (!text::tryUtf8ToGbk(fileName, gbkName) || !std::filesystem::is_regular_file(fileName)) return Load::Missing;
    report::engine().CurrentReport = &bbdy_;
    LoaderMessages loader(ui::services());
    ui::UiServices* const before = ui::installServices(&loader);
    struct PutBack {
        ui::UiServices* before;
        ~PutBack() { ui::installServices(before); }
    } putBack{before};
    try {
        if (!bbdy_.LoadFromFile(gbkName)) return Load::Missing;
    } catch (const std::exception& e) {
        // The loader's refusals are UTF-8 (naming the file); older engine text is GBK.
        std::string gbk;
        loader.said.push_back(text::tryUtf8ToGbk(e.what(), gbk) ? std::string(e.what()) : text::gbkToUtf8(e.what()));
    }
    if (!loader.said.empty() || (bbdy_.LoadFailed && !bbdy_.PasswordRefused) || bbdy_.Pages.Count() == 0) {
        loadFault_ = loader.said.empty() ? templatetext::kNoPage : loader.joined();
        return Load::Failed;
    }
    // The operator refused the template's password: nothing more to say.
    if (bbdy_.LoadFailed) return Load::Failed;
    loadedFile_ = std::filesystem::path(fileName).filename().string();
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    loadedPath_ = ec ? fileName : full.lexically_normal().string();
    return Load::Loaded;
}

void ChequeReport::runTellingOutputs(const std::function<void()>& run, bool copiesToo)
{
    const auto ours = [this, copiesToo](const report::TfrReport& report) { return copiesToo || &report == &bbdy_; };
    // Printed from the preview, the pages move by the offset of the printer
    // for the form the template prints on.
    const report::ScopedPageOffsetSource offsets(chequeOffsetSource(formFamilyOfTemplateFile(loadedFile_), offsetOverride_));
    // Pages shown a while ago go out only while they are still the cheque stored.
    const report::ScopedOutputGate gate([this, ours](report::TfrReport& report) {
        if (!ours(report) || !outputCheck_) return true;
        try {
            return outputCheck_();
        } catch (const std::exception& e) {
            ui_.error(data::operatorText(e));
            return false;
        }
    });
    // Each print that goes out whole is told with what it put on paper.
    const report::ScopedPrintedListener printed([this, ours](report::TfrReport& report) {
        if (!ours(report) || !printed_) return;
        // The print's caller (the preview's button) must not meet an exception.
        try {
            printed_(printOut());
        } catch (const std::exception& e) {
            ui_.error(fmt::format(journaltext::kNotRecorded, data::operatorText(e)));
        }
    });
    // A cheque saved as a PDF file from the preview is an output like a
    // print: it is journaled as one, with no printer's offset.
    const report::ScopedExportedListener exported(
        [this, ours](report::TfrReport& report, const std::string& fileName, const std::string& extension) {
            if (!ours(report) || !printed_) return;
            std::string lower = extension;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower != ".pdf") return;
            try {
                PrintOut out = printOut();
                std::error_code ec;
                const std::filesystem::path file = std::filesystem::absolute(text::gbkToUtf8(fileName), ec);
                out.destination = {std::string(), ec ? text::gbkToUtf8(fileName) : file.lexically_normal().string()};
                out.offset = {};
                printed_(out);
            } catch (const std::exception& e) {
                ui_.error(fmt::format(journaltext::kNotRecorded, data::operatorText(e)));
            }
        });
    run();
}

void ChequeReport::ShowReport() { runTellingOutputs([this] { prepareAndShow(); }); }

void ChequeReport::prepareAndShow()
{
    // The job says which cheque it is, in the printer's queue and in the name
    // of a file a printer writes; the template keeps its own title.
    struct Titled {
        report::TfrReport& report;
        std::string kept;
        ~Titled() { report.Title = std::move(kept); }
    } titled{bbdy_, std::exchange(bbdy_.Title, text::utf8ToGbkNamingTheRest(
                                                   formFamilyOfTemplateFile(loadedFile_) == FormFamily::DepositSlip
                                                       ? depositSlipJobTitle(currentNumber())
                                                       : chequeJobTitle(currentNumber())))};
    report::PrepareReport(bbdy_);
    // A name cut at the edge of its box, or of the paper, makes a cheque the
    // bank refuses: it is not printed at all.
    const auto quoted = [](const std::vector<std::string>& cut) {
        std::string texts;
        for (const std::string& t : cut) texts += fmt::format("{}“{}”", texts.empty() ? "" : "、", text::gbkToUtf8(t));
        return texts;
    };
    if (const std::vector<std::string> cut = report::TextsOffTheirPage(bbdy_); !cut.empty()) {
        ui_.message(fmt::format(formtext::kTextOffThePage, quoted(cut)), "提示", ui::Icon::Warning);
        return;
    }
    if (const std::vector<std::string> cut = report::TextsBeyondTheirBoxes(bbdy_); !cut.empty()) {
        ui_.message(fmt::format(formtext::kTextBeyondItsBox, quoted(cut)), "提示", ui::Icon::Warning);
        return;
    }
    report::ShowPreparedReport(bbdy_);
}

std::string ChequeReport::currentNumber() const
{
    return cheques_.isOpen() && !cheques_.isEmpty() ? cheques_.text("zphm") : std::string();
}

PrintOut ChequeReport::printOut() const
{
    PrintOut out;
    out.destination = currentDestination();
    out.templateFile = loadedPath_;
    // The offset in force is the one the pages got: the source installed for them.
    out.offset = report::pageOffsetFor(report::printing().backend().identity());
    out.values = variables_;
    return out;
}

bool ChequeReport::CanDesign() const
{
    return static_cast<bool>(report::engine().Presenters.Designer);
}

void ChequeReport::DesignReport()
{
    // The designer's preview prints the cheque with its values as the
    // window's does: its prints and PDFs are told too. It prints a copy of
    // the template as designed; the designer is modal, so whatever prints
    // meanwhile is that copy.
    runTellingOutputs([this] { report::DesignReport(bbdy_); }, true);
}

} // namespace pemvora::app
