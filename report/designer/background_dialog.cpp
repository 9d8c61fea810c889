// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/background_dialog.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemvora::report {

namespace {

// An offset box: -50 to 50 mm in steps of 0.1, one decimal shown.
QDoubleSpinBox* millimetres(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(-50, 50);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

} // namespace

// `current` is the picture already set, or nullopt; `shown` receives the picture each time the
// displayed state changes, once already during construction.
BackgroundDialog::BackgroundDialog(std::optional<BackgroundPicture> current,
                                   std::function<void(const std::optional<BackgroundPicture>&)> shown, QWidget* parent)
    : QDialog(parent), background_(std::move(current)), shown_(std::move(shown))
{
    setObjectName(QStringLiteral("BackgroundDialog"));
    setWindowTitle(tr("Background picture"));
    description = new QLabel(this);
    description->setObjectName(QStringLiteral("backgroundDescription"));
    pictureButton = new QPushButton(tr("&Picture..."), this);
    pictureButton->setObjectName(QStringLiteral("backgroundPicture"));
    offsetX = millimetres(this);
    offsetX->setObjectName(QStringLiteral("backgroundOffsetX"));
    offsetY = millimetres(this);
    offsetY->setObjectName(QStringLiteral("backgroundOffsetY"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout;
    form->addRow(description);
    form->addRow(pictureButton);
    form->addRow(tr("Move right:"), offsetX);
    form->addRow(tr("Move down:"), offsetY);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("A scanned blank form, shown behind the page at its true size.\n"
                                    "It is never printed; the template file stays as it is."),
                                 this));
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The offsets are filled in before the signals are connected, so these calls do not run
    // offsetChanged.
    if (background_) {
        offsetX->setValue(background_->offsetX);
        offsetY->setValue(background_->offsetY);
    }
    connect(pictureButton, &QPushButton::clicked, this, &BackgroundDialog::choosePicture);
    connect(offsetX, &QDoubleSpinBox::valueChanged, this, &BackgroundDialog::offsetChanged);
    connect(offsetY, &QDoubleSpinBox::valueChanged, this, &BackgroundDialog::offsetChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Brings the description, the enabled offsets and the `shown` callback in line with the
    // starting picture.
    showState();
}

void BackgroundDialog::choosePicture()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Background picture"), QString(),
                                                      tr("Pictures (*.png *.jpg *.jpeg);;All files (*)"));
    // An empty name means the file dialog was cancelled; the current picture stays.
    if (file.isEmpty()) return;
    std::string gbkName;
    // Picture names are handled in GBK; a name with no GBK form is refused with an error, and the
    // current picture is kept.
    if (!text::tryUtf8ToGbk(file.toStdString(), gbkName)) {
        ui::services().error(tr("The file name cannot be used: %1").arg(file).toStdString());
        return;
    }
    takePicture(gbkName);
}

bool BackgroundDialog::takePicture(const std::string& gbkName)
{
    const QString file = QString::fromStdString(text::gbkToUtf8(gbkName));
    // The first read gives no resolution; only when the file lacks one is the user asked (300 by
    // default, limited to kLeastDotsPerInch..kMostDotsPerInch), and the file is read again with
    // that value.
    PictureReading reading = readPicture(gbkName, std::nullopt);
    if (reading.needsResolution) {
        bool ok = false;
        const int dpi = QInputDialog::getInt(this, tr("Background picture"),
                                             tr("The picture does not say its resolution.\nDots per inch of the scan:"),
                                             300, int(kLeastDotsPerInch), int(kMostDotsPerInch), 1, &ok);
        // Cancelling the prompt keeps the previous picture and reports false.
        if (!ok) return false;
        reading = readPicture(gbkName, dpi);
    }
    if (!reading.picture) {
        ui::services().error(tr("%1 cannot be used as a background: %2").arg(file, QString::fromStdString(reading.error)).toStdString());
        return false;
    }
    background_ = std::move(reading.picture);
    // The new picture takes the offsets already entered in the dialog.
    background_->offsetX = offsetX->value();
    background_->offsetY = offsetY->value();
    showState();
    return true;
}

void BackgroundDialog::offsetChanged()
{
    // Without a picture there is nothing to hold the offsets; the boxes are disabled then anyway.
    if (!background_) return;
    background_->offsetX = offsetX->value();
    background_->offsetY = offsetY->value();
    showState();
}

void BackgroundDialog::showState()
{
    // Only the horizontal resolution is shown, without decimals, e.g. "2480 x 3508 pixels at 300
    // dots per inch".
    description->setText(background_ ? tr("%1 x %2 pixels at %3 dots per inch")
                                           .arg(background_->image.width())
                                           .arg(background_->image.height())
                                           .arg(background_->dotsPerInchX, 0, 'f', 0)
                                     : tr("No picture yet."));
    offsetX->setEnabled(background_.has_value());
    offsetY->setEnabled(background_.has_value());
    // `shown_` may be empty; when set, it sees every change of picture or offset before the dialog
    // is accepted or cancelled.
    if (shown_) shown_(background_);
}

} // namespace pemvora::report
