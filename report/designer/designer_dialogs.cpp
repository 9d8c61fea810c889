// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/designer_dialogs.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/designer/text_editing.h"
#include "report/printer/printing_context.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pemvora::report {

namespace {

// OK and Cancel are wired to the dialog's virtual accept and reject, so an overriding accept (as
// in PageOptionsDialog and TextLinesDialog) runs on OK and can keep the dialog open.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A number as typed: a comma or a point as the decimal separator.
std::optional<double> parseNumber(const QString& text)
{
    // Surrounding blanks are dropped and a comma becomes a point, so "12,5" gives 12.5; "1,234.5"
    // becomes "1.234.5" and fails, and an empty box gives nullopt.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

QString mmText(double mm) { return QString::fromStdString(formatMillimetres(mm)); }

} // namespace

// ---------------------------------------------------------------- band

BandDialog::BandDialog(const std::array<bool, 22>& enabled, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Insert new band"));
    auto* box = new QGroupBox(tr("Band type"), this);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(20);
    group_ = new QButtonGroup(this);
    // Only the first enabled kind is checked, so OK has a choice whenever any kind is enabled;
    // with none enabled no button is checked and checkedId() is -1.
    bool first = true;
    for (int k = 0; k < 22; ++k) {
        auto* radio = new QRadioButton(text::toQString(bandkind::shownName(k)), box);
        radio->setEnabled(enabled[std::size_t(k)]);
        if (enabled[std::size_t(k)] && first) {
            radio->setChecked(true);
            first = false;
        }
        // The button id is the band kind itself, so checkedId() returns the kind directly.
        group_->addButton(radio, k);
        // Kinds 0..10 fill the first column and 11..21 the second: kind 13 lands in row 2, column
        // 1.
        grid->addWidget(radio, k % 11, k / 11);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(okCancel(this));
}

int BandDialog::chosenKind() const { return group_->checkedId(); }

std::optional<int> BandDialog::ask(const std::array<bool, 22>& enabled, QWidget* parent)
{
    BandDialog dialog(enabled, parent);
    // Cancel, or OK with no button checked (id -1), both give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenKind() < 0) return std::nullopt;
    return dialog.chosenKind();
}

// ---------------------------------------------------------------- page options

PageOptionsDialog::PageOptionsDialog(DesignerDocument& document, QWidget* parent) : QDialog(parent), doc_(document)
{
    setWindowTitle(tr("Page options"));
    const TfrPage& page = doc_.page();
    // The boxes start from the page's current settings plus the document's unlimited-height
    // option, which lives outside the page.
    const PageOptionsRequest shown = pageOptionsOf(page, doc_.options().UnlimitedHeight);
    const TfrPrinter& printer = printing().printer();
    auto* tabs = new QTabWidget(this);

    // Paper
    auto* paperTab = new QWidget;
    auto* orientation = new QGroupBox(tr("Orientation"));
    portrait_ = new QRadioButton(tr("&Portrait"));
    landscape_ = new QRadioButton(tr("&Landscape"));
    (shown.Orientation == 1 ? landscape_ : portrait_)->setChecked(true);
    auto* orientationLayout = new QVBoxLayout(orientation);
    orientationLayout->addWidget(portrait_);
    orientationLayout->addWidget(landscape_);
    orientationLayout->addStretch(1);
    auto* size = new QGroupBox(tr("Size"));
    paper_ = new QComboBox;
    // Names and ids are paired by index, and the loop stops at the shorter list, so an unpaired
    // name is left out.
    for (std::size_t i = 0; i < printer.PaperNames.size() && i < printer.PaperIds.size(); ++i)
        paper_->addItem(text::toQString(printer.PaperNames[i]), printer.PaperIds[i]);
    int paperIndex = paper_->findData(shown.PaperSize);
    // A paper id the printer does not list falls back to the custom entry; if that is missing too,
    // index -1 leaves the list with no current item.
    if (paperIndex < 0) paperIndex = paper_->findData(kCustomPaper);
    paper_->setCurrentIndex(paperIndex);
    width_ = new QLineEdit;
    height_ = new QLineEdit;
    // Width and height are filled only for custom paper; for a named size they stay empty and,
    // through paperChosen, disabled.
    if (shown.PaperSize == kCustomPaper) {
        width_->setText(mmText(shown.WidthMm));
        height_->setText(mmText(shown.HeightMm));
    }
    auto* sizeLayout = new QFormLayout(size);
    sizeLayout->addRow(paper_);
    sizeLayout->addRow(tr("&Width, mm"), width_);
    sizeLayout->addRow(tr("&Height, mm"), height_);
    auto* paperLayout = new QHBoxLayout(paperTab);
    paperLayout->addWidget(orientation);
    paperLayout->addWidget(size, 1);
    tabs->addTab(paperTab, tr("Paper"));
    connect(paper_, &QComboBox::currentIndexChanged, this, &PageOptionsDialog::paperChosen);
    // Called once by hand so the width and height boxes start in the right enabled state; the
    // signal only covers later changes.
    paperChosen();

    // Source
    auto* sourceTab = new QWidget;
    auto* source = new QGroupBox(tr("Paper source"));
    bins_ = new QListWidget;
    for (std::size_t i = 0; i < printer.BinNames.size() && i < printer.BinIds.size(); ++i) {
        auto* item = new QListWidgetItem(text::toQString(printer.BinNames[i]), bins_);
        item->setData(Qt::UserRole, printer.BinIds[i]);
        // A bin is chosen on an exact id match, or when both ids are default bins; each match
        // replaces the previous one, so the last matching item wins.
        if (printer.BinIds[i] == shown.Bin || (isDefaultBin(shown.Bin) && isDefaultBin(printer.BinIds[i])))
            bins_->setCurrentItem(item);
    }
    // With no match the first bin is selected, so readBoxes finds a current item whenever the
    // printer lists any bin.
    if (!bins_->currentItem() && bins_->count() > 0) bins_->setCurrentRow(0);
    (new QVBoxLayout(source))->addWidget(bins_);
    (new QVBoxLayout(sourceTab))->addWidget(source);
    tabs->addTab(sourceTab, tr("Source"));

    // Margins
    auto* marginsTab = new QWidget;
    auto* marginsBox = new QGroupBox(tr("Page margins"));
    auto* marginsLayout = new QFormLayout(marginsBox);
    const std::array<double, 4> values{shown.LeftMm, shown.TopMm, shown.RightMm, shown.BottomMm};
    // QT_TR_NOOP only marks the captions for translation; tr() translates them here. readBoxes
    // keeps the same four captions, so both lists must change together.
    const std::array<const char*, 4> captions{QT_TR_NOOP("&Left, mm"), QT_TR_NOOP("&Top, mm"), QT_TR_NOOP("&Right, mm"),
                                              QT_TR_NOOP("&Bottom, mm")};
    for (std::size_t i = 0; i < 4; ++i) {
        // The boxes are kept as left, top, right, bottom; marginBox(side) and readBoxes use the
        // same order.
        margins_[i] = new QLineEdit(mmText(values[i]));
        marginsLayout->addRow(tr(captions[i]), margins_[i]);
    }
    (new QVBoxLayout(marginsTab))->addWidget(marginsBox);
    tabs->addTab(marginsTab, tr("Margins"));

    // Options
    auto* optionsTab = new QWidget;
    auto* options = new QGroupBox(tr("Options"));
    printToPrev_ = new QCheckBox(tr("&Print to previous page"));
    stretch_ = new QCheckBox(tr("&Stretch to print area"));
    unlimited_ = new QCheckBox(tr("&Unlimited height"));
    printToPrev_->setChecked(shown.PrintToPrevPage);
    stretch_->setChecked(shown.StretchToPrintArea);
    unlimited_->setChecked(shown.UnlimitedHeight);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(printToPrev_);
    optionsLayout->addWidget(stretch_);
    optionsLayout->addWidget(unlimited_);
    auto* columns = new QGroupBox(tr("Columns"));
    columns_ = new QLineEdit(QString::number(shown.Columns));
    columnGap_ = new QLineEdit(mmText(shown.ColumnGapMm));
    auto* columnsLayout = new QFormLayout(columns);
    columnsLayout->addRow(tr("&Number"), columns_);
    columnsLayout->addRow(tr("&Column gap, mm"), columnGap_);
    auto* optionsTabLayout = new QHBoxLayout(optionsTab);
    optionsTabLayout->addWidget(options);
    optionsTabLayout->addWidget(columns);
    tabs->addTab(optionsTab, tr("Options"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(okCancel(this));
}

void PageOptionsDialog::paperChosen()
{
    // The size boxes can be edited only while the custom paper entry is chosen.
    const bool custom = paper_->currentData().toInt() == kCustomPaper;
    width_->setEnabled(custom);
    height_->setEnabled(custom);
}

std::optional<PageOptionsRequest> PageOptionsDialog::readBoxes()
{
    PageOptionsRequest r;
    r.PrintToPrevPage = printToPrev_->isChecked();
    r.StretchToPrintArea = stretch_->isChecked();
    r.UnlimitedHeight = unlimited_->isChecked();
    r.Orientation = landscape_->isChecked() ? 1 : 0;
    r.PaperSize = paper_->currentData().toInt();
    // No selected bin, as when the printer lists none, asks for the default bin.
    r.Bin = bins_->currentItem() ? bins_->currentItem()->data(Qt::UserRole).toInt() : kDefaultBin;

    // Parses one box; on failure it names the field (its shortcut ampersand removed), focuses the
    // box and returns false, so reading stops at the first bad value.
    const auto number = [&](QLineEdit* box, const QString& caption, double& out) {
        const std::optional<double> v = parseNumber(box->text());
        if (!v) {
            QString name = caption;
            name.remove(QLatin1Char('&'));
            ui::services().message(tr("\"%1\" is not a number (%2)").arg(box->text(), name).toStdString(), tr("Error").toStdString(),
                                   ui::Icon::Error);
            box->setFocus();
            return false;
        }
        out = *v;
        return true;
    };
    // Width and height are read only for custom paper; for a named size their boxes are ignored
    // even if they hold text.
    if (r.PaperSize == kCustomPaper) {
        if (!number(width_, tr("Width, mm"), r.WidthMm)) return std::nullopt;
        if (!number(height_, tr("Height, mm"), r.HeightMm)) return std::nullopt;
    }
    const std::array<const char*, 4> captions{QT_TR_NOOP("&Left, mm"), QT_TR_NOOP("&Top, mm"), QT_TR_NOOP("&Right, mm"),
                                              QT_TR_NOOP("&Bottom, mm")};
    double* targets[] = {&r.LeftMm, &r.TopMm, &r.RightMm, &r.BottomMm};
    for (std::size_t i = 0; i < 4; ++i)
        if (!number(margins_[i], tr(captions[i]), *targets[i])) return std::nullopt;
    if (!number(columnGap_, tr("Column gap, mm"), r.ColumnGapMm)) return std::nullopt;
    bool ok = false;
    // Columns must be a whole number: "2.5" or an empty box is refused here; ranges are left to
    // the document.
    r.Columns = columns_->text().trimmed().toInt(&ok);
    if (!ok) {
        ui::services().message(tr("\"%1\" is not a valid integer value").arg(columns_->text()).toStdString(), tr("Error").toStdString(),
                               ui::Icon::Error);
        columns_->setFocus();
        return std::nullopt;
    }
    return r;
}

void PageOptionsDialog::accept()
{
    const std::optional<PageOptionsRequest> request = readBoxes();
    // A value that cannot be parsed has already been reported; the dialog stays open with the bad
    // box focused.
    if (!request) return;
    // The document returns a reason when it refuses the request; the dialog then stays open so the
    // operator can correct it.
    if (const std::optional<std::string> refused = doc_.setPageOptions(*request)) {
        ui::services().message(*refused, tr("Page options").toStdString(), ui::Icon::Warning);
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- lines

TextLinesDialog::TextLinesDialog(const QString& caption, const StringList& lines, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    edit_ = new QPlainTextEdit(this);
    // The lines are joined for editing; lines() splits and converts them back.
    edit_->setPlainText(text::toQString(joinLines(lines)));
    // No wrapping, so each visible line is one line of the object.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(okCancel(this));
    resize(480, 320);
}

void TextLinesDialog::accept()
{
    // Text a template cannot hold keeps the dialog open, so nothing typed is lost.
    if (!lines()) return;
    QDialog::accept();
}

// Each call converts the edit's text again; after a successful accept the same text converts again
// without a message.
std::optional<StringList> TextLinesDialog::lines() const
{
    std::string refused;
    std::optional<StringList> lines = gbkLines(edit_->toPlainText().toStdString(), refused);
    // The message names the character a template cannot store.
    if (!lines) ui::services().message(refused, tr("Error").toStdString(), ui::Icon::Error);
    return lines;
}

// ---------------------------------------------------------------- restrictions

RestrictionsDialog::RestrictionsDialog(std::uint8_t restrictions, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Object's restrictions"));
    static constexpr std::array<const char*, 7> captions{
        QT_TR_NOOP("Don't edit &memo"),   QT_TR_NOOP("Don't edit &script"), QT_TR_NOOP("Don't edit &contents"),
        QT_TR_NOOP("Don't mo&dify"),      QT_TR_NOOP("Don't change si&ze"), QT_TR_NOOP("Don't mo&ve"),
        QT_TR_NOOP("Don't de&lete")};
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(tr(captions[i]), this);
        // Bit i is box i: restrictions 0x21 (bits 0 and 5) checks "Don't edit memo" and "Don't
        // move". Only bits 0..6 have a box, so restrictions() returns bit 7 cleared.
        boxes_[i]->setChecked((restrictions & (1u << i)) != 0);
        layout->addWidget(boxes_[i]);
    }
    layout->addWidget(okCancel(this));
}

std::uint8_t RestrictionsDialog::restrictions() const
{
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked()) bits = static_cast<std::uint8_t>(bits | (1u << i));
    return bits;
}

// ---------------------------------------------------------------- options

DesignerOptionsDialog::DesignerOptionsDialog(const GridSettings& grid, const DesignerOptions& options, QWidget* parent)
    : QDialog(parent), base_(options)
{
    setWindowTitle(tr("Designer options"));
    auto* gridBox = new QGroupBox(tr("Grid"));
    showGrid_ = new QCheckBox(tr("Show &grid"));
    alignGrid_ = new QCheckBox(tr("&Align to grid"));
    gridSize_ = new QComboBox;
    gridSize_->addItem(tr("4 pixels"), 4);
    gridSize_->addItem(tr("8 pixels"), 8);
    // Each entry's data is the grid step in pixels; grid() returns it.
    gridSize_->addItem(tr("18 pixels (5mm)"), 18);
    showGrid_->setChecked(grid.Show);
    alignGrid_->setChecked(grid.Align);
    // A grid size not among 4, 8 and 18 makes findData give -1, and the first entry (4 pixels) is
    // shown.
    gridSize_->setCurrentIndex(std::max(0, gridSize_->findData(grid.Size)));
    auto* gridLayout = new QVBoxLayout(gridBox);
    gridLayout->addWidget(showGrid_);
    gridLayout->addWidget(alignGrid_);
    gridLayout->addWidget(gridSize_);

    auto* other = new QGroupBox(tr("Options"));
    units_ = new QComboBox;
    units_->addItems({tr("Pixels"), tr("MM"), tr("Inches")});
    // The units index is used as is: 0 pixels, 1 millimetres, 2 inches.
    units_->setCurrentIndex(options.Units);
    editAfterInsert_ = new QCheckBox(tr("&Editing after insert"));
    disableUndo_ = new QCheckBox(tr("&Disable undo"));
    bandTitles_ = new QCheckBox(tr("Show &band titles"));
    grayButtons_ = new QCheckBox(tr("&Colored buttons"));
    editAfterInsert_->setChecked(options.EditAfterInsert);
    disableUndo_->setChecked(options.DisableUndo);
    bandTitles_->setChecked(options.BandTitles);
    // The box asks for coloured buttons, the inverse of GrayButtons; options() inverts it back.
    grayButtons_->setChecked(!options.GrayButtons);
    auto* otherLayout = new QFormLayout(other);
    otherLayout->addRow(tr("&Units"), units_);
    otherLayout->addRow(editAfterInsert_);
    otherLayout->addRow(disableUndo_);
    otherLayout->addRow(bandTitles_);
    otherLayout->addRow(grayButtons_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gridBox);
    layout->addWidget(other);
    layout->addWidget(okCancel(this));
}

GridSettings DesignerOptionsDialog::grid() const
{
    return {showGrid_->isChecked(), alignGrid_->isChecked(), gridSize_->currentData().toInt()};
}

DesignerOptions DesignerOptionsDialog::options() const
{
    // Starts from the stored options so unshown fields keep their values.
    DesignerOptions o = base_;
    o.Units = units_->currentIndex();
    o.EditAfterInsert = editAfterInsert_->isChecked();
    o.DisableUndo = disableUndo_->isChecked();
    o.BandTitles = bandTitles_->isChecked();
    o.GrayButtons = !grayButtons_->isChecked();
    return o;
}

} // namespace pemvora::report
