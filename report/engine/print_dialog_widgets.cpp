// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/engine/print_dialog_widgets.h"

#include "platform/ui/uiservices.h"
#include "report/model/report.h"
#include "report/printer/printing_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <vector>

namespace pemvora::report {

namespace {

// The sheets as they come out of the printer: two sets of 1, 2, 3 when
// collated, each page twice in a row otherwise. Each stack fans out so that
// the number in the corner of every sheet shows.
QPixmap collationPicture(bool collated)
{
    // Collated copies come out as two stacks of 1, 2, 3; uncollated ones as three stacks holding
    // the same page twice. The caller only chooses which of these two pictures to draw.
    const std::vector<std::vector<int>> stacks =
        collated ? std::vector<std::vector<int>>{{1, 2, 3}, {1, 2, 3}} : std::vector<std::vector<int>>{{1, 1}, {2, 2}, {3, 3}};
    // The sizes fit the widest case. Collated stacks start at x = 2 and 62, and a three-sheet
    // stack reaches 2*7 + 20 = 34 pixels wide. Uncollated stacks start at 2, 44 and 86 and reach
    // 27 wide, so the last ends at 113. The lowest sheet ends at y = 2 + 2*5 + 26 = 38, inside the
    // height of 40.
    QPixmap picture(130, 40);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    int x = 2;
    for (const std::vector<int>& stack : stacks) {
        // Sheets are painted from the back of the stack to the front, so sheet 0, painted last,
        // lies on top at the stack's top-left corner.
        for (int k = int(stack.size()) - 1; k >= 0; --k) {
            const QRect sheet(x + k * 7, 2 + k * 5, 20, 26);
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(sheet);
            p.drawText(sheet.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(stack[std::size_t(k)]));
        }
        // This is the step from one stack to the next: 60 pixels for the two collated stacks, 42
        // for the three uncollated ones.
        x += collated ? 60 : 42;
    }
    return picture;
}

} // namespace

// The printer index is read before any control exists, so done() can compare against the printer
// that was current at opening.
TfrPrintForm::TfrPrintForm(TfrReport& report, int currentPage, QWidget* parent)
    : QDialog(parent), currentPage_(currentPage), printerAtOpen_(printing().printer().PrinterIndex)
{
    setObjectName(QStringLiteral("TfrPrintForm"));
    // Its message boxes speak the locale's language, as it does.
    setProperty(ui::kFollowsLocaleProperty, true);
    setWindowTitle(tr("Print"));

    // Printer
    auto* printerBox = new QGroupBox(tr("Printer"), this);
    printers_ = new QComboBox(printerBox);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("printer"));
    const TfrPrinter& printer = printing().printer();
    // Combo rows are in printer-index order, one per platform name. The row at VirtualPrinterIndex
    // shows a translated label instead. printerChosen and setCurrentIndex rely on a row number
    // being the printer index.
    for (int i = 0; i < int(printer.PlatformNames.size()); ++i)
        printers_->addItem(icon, i == printer.VirtualPrinterIndex ? tr("Virtual printer")
                                                                    : printer.PlatformNames[std::size_t(i)]);
    printers_->setCurrentIndex(printer.PrinterIndex);
    auto* properties = new QPushButton(tr("Properties"), printerBox);
    auto* nameLabel = new QLabel(tr("&Name:"), printerBox);
    nameLabel->setBuddy(printers_);
    auto* printerRow = new QHBoxLayout(printerBox);
    printerRow->addWidget(nameLabel);
    printerRow->addWidget(printers_, 1);
    printerRow->addWidget(properties);
    // activated fires only on a user's choice, so the programmatic setCurrentIndex calls do not
    // select a printer again.
    connect(printers_, qOverload<int>(&QComboBox::activated), this, &TfrPrintForm::printerChosen);
    // The properties dialog is opened for whatever printer the wrapper has selected at that
    // moment.
    connect(properties, &QPushButton::clicked, this, [] { printing().printer().ShowPropertiesDialog(); });

    // Page range
    auto* rangeBox = new QGroupBox(tr("Page range"), this);
    all_ = new QRadioButton(tr("&All"), rangeBox);
    current_ = new QRadioButton(tr("Current pa&ge"), rangeBox);
    range_ = new QRadioButton(tr("&Pages:"), rangeBox);
    rangeEdit_ = new QLineEdit(rangeBox);
    auto* hint = new QLabel(
        tr("Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12"), rangeBox);
    hint->setWordWrap(true);
    all_->setChecked(true);
    auto* rangeLayout = new QGridLayout(rangeBox);
    rangeLayout->addWidget(all_, 0, 0, 1, 2);
    rangeLayout->addWidget(current_, 1, 0, 1, 2);
    rangeLayout->addWidget(range_, 2, 0);
    rangeLayout->addWidget(rangeEdit_, 2, 1);
    rangeLayout->addWidget(hint, 3, 0, 1, 2);
    // Together with the event filter installed below, the link runs both ways: clicking Pages
    // focuses the edit, and focusing the edit checks Pages.
    connect(range_, &QRadioButton::clicked, rangeEdit_, [this] { rangeEdit_->setFocus(); });
    rangeEdit_->installEventFilter(this);

    // Copies
    auto* copiesBox = new QGroupBox(tr("Copies"), this);
    copies_ = new QSpinBox(copiesBox);
    copies_->setRange(1, 9999);
    // A report DefaultCopies of 0 or a negative value presets 1, the lower end of the spin box.
    copies_->setValue(std::max(1, report.DefaultCopies));
    collate_ = new QCheckBox(tr("Co&llate"), copiesBox);
    collate_->setChecked(report.DefaultCollate);
    collationPicture_ = new QLabel(copiesBox);
    auto* copiesLabel = new QLabel(tr("Number of &copies:"), copiesBox);
    copiesLabel->setBuddy(copies_);
    auto* copiesLayout = new QGridLayout(copiesBox);
    copiesLayout->addWidget(copiesLabel, 0, 0);
    copiesLayout->addWidget(copies_, 0, 1);
    copiesLayout->addWidget(collationPicture_, 1, 0);
    copiesLayout->addWidget(collate_, 1, 1);
    connect(collate_, &QCheckBox::toggled, this, &TfrPrintForm::showCollation);
    // This is called once here so the picture matches the initial Collate state before any toggle.
    showCollation();

    // Print
    printPages_ = new QComboBox(this);
    // The row index becomes PrintPagesMode: 0 is all pages, 1 odd pages, 2 even pages.
    printPages_->addItems({tr("All pages"), tr("Odd pages"), tr("Even pages")});
    auto* printLabel = new QLabel(tr("P&rint"), this);
    printLabel->setBuddy(printPages_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(rangeBox, 1);
    middle->addWidget(copiesBox);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(printLabel);
    bottom->addWidget(printPages_);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addLayout(middle);
    layout->addLayout(bottom);
}

// When All is checked, Pages keeps PrintChoice's default. Current page writes currentPage_ in
// decimal, for example 3 gives "3". Pages passes the edit's text on unchecked.
PrintChoice TfrPrintForm::Choice() const
{
    PrintChoice c;
    if (current_->isChecked()) c.Pages = std::to_string(currentPage_);
    else if (range_->isChecked()) c.Pages = rangeEdit_->text().toStdString();
    c.Copies = copies_->value();
    c.Collate = collate_->isChecked();
    c.PrintPagesMode = printPages_->currentIndex();
    return c;
}

// Cancel, Escape and closing the window all arrive here with a result other than Accepted. The
// opening printer is selected again only if the selection changed. If that printer can no longer
// be selected, the error is swallowed.
void TfrPrintForm::done(int result)
{
    if (result != QDialog::Accepted && printing().printer().PrinterIndex != printerAtOpen_) {
        try {
            printing().printer().SelectPrinter(printerAtOpen_);
        } catch (const PrinterError&) {
            // The printer is gone since; the one chosen stays.
        }
    }
    QDialog::done(result);
}

bool TfrPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter's answer is still returned, so the focus event reaches the edit normally.
    if (watched == rangeEdit_ && event->type() == QEvent::FocusIn) range_->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

// If the selection fails, the user sees the printer error and the combo is reset to the wrapper's
// current index. That keeps the combo and the wrapper in agreement.
void TfrPrintForm::printerChosen(int index)
{
    TfrPrinter& printer = printing().printer();
    try {
        printer.SelectPrinter(index);
    } catch (const PrinterError& e) {
        ui::services().message(e.what(), tr("Error").toStdString(), ui::Icon::Error);
        printers_->setCurrentIndex(printer.PrinterIndex);
    }
}

void TfrPrintForm::showCollation() { collationPicture_->setPixmap(collationPicture(collate_->isChecked())); }

// The form lives only for this call, so Choice is read before it is destroyed. Anything but OK
// yields nullopt.
std::optional<PrintChoice> QtPrintDialog::Run(TfrReport& report, int currentPage)
{
    TfrPrintForm form(report, currentPage, parent_);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Choice();
}

} // namespace pemvora::report
