// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ChequeReport: the cheque window's report component `bbdy` with its data
// source `frDBDataSet1` over the cheque query, behind the ReportRunner
// interface the controller prints through. The window and `pemvora-cli
// print-cheque` both print through it; they differ only in the preview the
// program installs in the engine (the modal preview window, or one that
// prints the pages at once).

#include "app/binding/reportdataset.h"
#include "app/cheque/reportrunner.h"
#include "app/data/tdata.h"
#include "platform/ui/uiservices.h"
#include "report/data/datacomponent.h"
#include "report/data/datasource.h"
#include "report/model/report.h"
#include "report/printer/page_offset.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemvora::app {

class ChequeReport : public ReportRunner {
public:
    ChequeReport(data::TData& data, ui::UiServices& ui) : ChequeReport(data.ZPJE, ui) {}
    // Over another query of the cheques (a batch print's own, say).
    ChequeReport(data::Dataset& cheques, ui::UiServices& ui);
    ~ChequeReport() override;
    ChequeReport(const ChequeReport&) = delete;
    ChequeReport& operator=(const ChequeReport&) = delete;

    void SetVariable(const std::string& name, const std::string& value) override;
    // An empty file, one the loader cannot read whole and one with no page
    // fail; the loader's own messages become loadFault(), said by the caller.
    Load LoadFromFile(const std::string& fileName) override;
    std::string loadFault() const override { return loadFault_; }
    // Prepares the loaded template and hands the pages to the program's
    // preview; their print job is titled with the cheque's number ("支票 N",
    // a deposit slip's "进账单 N").
    void ShowReport() override;
    // Whether the program installed a designer.
    bool CanDesign() const override;
    void DesignReport() override;
    void setPrintedHandler(PrintedHandler handler) override { printed_ = std::move(handler); }
    void setOutputCheck(OutputCheck check) override { outputCheck_ = std::move(check); }

    report::TfrReport& report() { return bbdy_; }
    // The bare name of the template last loaded.
    const std::string& loadedFile() const { return loadedFile_; }
    // What a print of the pages prepared last puts on paper on the engine's
    // current printer: the template loaded (its path), the variables as set,
    // the offset the printer's pages get and where they go.
    PrintOut printOut() const;
    // An offset for every page this component prints, to printers and files
    // alike, over the offsets stored per printer (print-cheque --offset).
    void setOffsetOverride(std::optional<report::PageOffset> offset) { offsetOverride_ = offset; }

private:
    // Runs `run` (the preview, the designer) with the offsets of the form's
    // printer and every print and PDF of the cheque told to the handler: of
    // this component's report, or with `copiesToo` of any report.
    void runTellingOutputs(const std::function<void()>& run, bool copiesToo = false);
    void prepareAndShow();
    // The number of the cheque current in the cheques, or nothing.
    std::string currentNumber() const;

    ui::UiServices& ui_;
    // The cheques, the one printed current: its number titles the print job.
    data::Dataset& cheques_;
    // The window the component sits on: templates find frDBDataSet1 by name.
    report::ComponentContainer form_{"Form1"};
    ReportDataSet chequeQuery_;
    report::TfrDBDataSet frDBDataSet1_{"frDBDataSet1"};
    report::TfrReport bbdy_;
    // The bare name of the template last loaded: its form family chooses the offsets.
    std::string loadedFile_;
    std::optional<report::PageOffset> offsetOverride_;
    // The template's path as loaded, and the variables in the order first set.
    std::string loadedPath_;
    std::string loadFault_;
    std::vector<std::pair<std::string, std::string>> variables_;
    PrintedHandler printed_;
    OutputCheck outputCheck_;
};

} // namespace pemvora::app
