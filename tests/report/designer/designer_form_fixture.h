// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The designer window without a screen, opened on the cheque template, on
// the virtual printer, with the UI's questions recorded and answered; its
// settings in Qt's test folders.

#include "tests/report/designer/cheque_template.h"

#include "report/designer/designer_form.h"
#include "report/designer/designer_session.h"
#include "report/model/engine_context.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace pemvora::report::test {

class DesignerFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::testApplication();
        QStandardPaths::setTestModeEnabled(true);
        resetEngine();
        resetPrinting(std::make_unique<VirtualPrinterBackend>());
        resetDesignerSession();
        buildChequeTemplate(report);
        form = std::make_unique<TfrDesignerForm>(report);
        payee = report.FindObject("Payee");
    }
    void TearDown() override
    {
        if (form) form->document().setModified(false);
    }

    testsupport::ScopedRecordingUi ui;
    TfrReport report;
    std::unique_ptr<TfrDesignerForm> form;
    TfrView* payee = nullptr;   // the cheque's payee field
};

} // namespace pemvora::report::test
