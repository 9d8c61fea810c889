/*
 * Builds the 打印校准 dialog over a PrintCalibration held by reference, so that object must outlive
 * the window. The printer and form-family boxes feed choose(), after which show_() copies the
 * offsets the logic now holds into the two edits. Each keystroke in an edit goes the other way:
 * typed() copies both texts back into the logic's horizontal and vertical fields. The test-print
 * and save buttons act on those fields, and the status line then shows what the logic reports.
 * When no printer is installed, the printer box, both edits and the save button are disabled.
 */
#include "app/windows/printcalibrationwindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemvora::app {

PrintCalibrationWindow::PrintCalibrationWindow(PrintCalibration& logic, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      logic_(logic)
{
    setObjectName("PrintCalibration");
    setWindowTitle(QString::fromUtf8("打印校准"));

    printerBox = new QComboBox(this);
    printerBox->setObjectName("cprinter");
    // Printers are listed in the logic's order; chosen() passes on the current text, not the
    // index.
    for (const std::string& name : logic_.printers()) printerBox->addItem(QString::fromStdString(name));
    familyBox = new QComboBox(this);
    familyBox->setObjectName("cfamily");
    // chosen() treats index 1 as Cash and any other index as Transfer, so the second entry of
    // kFormFamilies must be the cash family.
    for (FormFamily f : kFormFamilies) familyBox->addItem(QString::fromUtf8(formFamilyName(f)));
    horizontalEdit = new QLineEdit(this);
    horizontalEdit->setObjectName("cx");
    verticalEdit = new QLineEdit(this);
    verticalEdit->setObjectName("cy");
    for (QLineEdit* e : {horizontalEdit, verticalEdit}) {
        // The text goes to the logic unparsed; these limits only bound what can be typed.
        e->setMaxLength(8);
        e->setFixedWidth(80);
    }
    // Puts the unit caption to the right of a fixed-width edit, and the stretch keeps both at the
    // left of the form row.
    const auto withUnit = [this](QLineEdit* edit, const char* unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QString::fromUtf8(unit), this));
        row->addStretch();
        return row;
    };

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("打印机:"), printerBox);
    form->addRow(QString::fromUtf8("支票类型:"), familyBox);
    form->addRow(QString::fromUtf8("水平偏移:"), withUnit(horizontalEdit, "毫米（正数向右）"));
    form->addRow(QString::fromUtf8("垂直偏移:"), withUnit(verticalEdit, "毫米（正数向下）"));

    auto* advice = new QLabel(QString::fromStdString(PrintCalibration::advice()), this);
    advice->setObjectName("advice");
    advice->setWordWrap(true);
    advice->setFixedWidth(430);
    advice->setFrameShape(QFrame::StyledPanel);
    advice->setMargin(6);

    testButton = new QPushButton(QString::fromUtf8("测试打印"), this);
    testButton->setObjectName("BitBtn1");
    saveButton = new QPushButton(QString::fromUtf8("保存"), this);
    saveButton->setObjectName("BitBtn2");
    closeButton = new QPushButton(QString::fromUtf8("退出"), this);
    closeButton->setObjectName("BitBtn3");
    for (QPushButton* b : {testButton, saveButton, closeButton}) b->setAutoDefault(false);
    // Without a printer there is nothing to calibrate; the test print still
    // gives the sheet of the family chosen, as a PDF file.
    const bool anyPrinter = !logic_.printers().empty();
    // The casts give the initializer list one element type for four different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(printerBox), static_cast<QWidget*>(horizontalEdit),
                       static_cast<QWidget*>(verticalEdit), static_cast<QWidget*>(saveButton)})
        w->setEnabled(anyPrinter);
    // chosen() checks the printer list, not the box, so this caption is never passed on as a
    // printer name.
    if (!anyPrinter) printerBox->addItem(QString::fromUtf8("（没有安装打印机）"));

    // What was done last, or why nothing can be.
    statusLine = new QLabel(this);
    statusLine->setObjectName("status");
    statusLine->setWordWrap(true);
    statusLine->setFixedWidth(430);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(testButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(advice);
    layout->addLayout(buttons);
    layout->addWidget(statusLine);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // setText does not emit textEdited, so filling the edits here and in chosen() never loops back
    // into typed().
    show_();
    connect(printerBox, &QComboBox::activated, this, [this] { chosen(); });
    connect(familyBox, &QComboBox::activated, this, [this] { chosen(); });
    // Both fields are copied on every edit, so testPrint() and save() always use exactly what is
    // shown.
    connect(horizontalEdit, &QLineEdit::textEdited, this, [this] { typed(); });
    connect(verticalEdit, &QLineEdit::textEdited, this, [this] { typed(); });
    connect(testButton, &QPushButton::clicked, this, [this] {
        logic_.testPrint();
        showStatus();
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        logic_.save();
        showStatus();
    });
    // The first status may already say why nothing can be done, for example when no printer is
    // installed.
    showStatus();
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
}

void PrintCalibrationWindow::chosen()
{
    logic_.choose(logic_.printers().empty() ? std::string() : printerBox->currentText().toStdString(),
                  familyBox->currentIndex() == 1 ? FormFamily::Cash : FormFamily::Transfer);
    // The edits are refilled after choose(), so they show whatever offsets the logic holds for the
    // new printer and family.
    show_();
}

void PrintCalibrationWindow::showStatus() { statusLine->setText(QString::fromStdString(logic_.status())); }

void PrintCalibrationWindow::typed()
{
    logic_.horizontal = horizontalEdit->text().toStdString();
    logic_.vertical = verticalEdit->text().toStdString();
}

void PrintCalibrationWindow::show_()
{
    horizontalEdit->setText(QString::fromStdString(logic_.horizontal));
    verticalEdit->setText(QString::fromStdString(logic_.vertical));
}

} // namespace pemvora::app
