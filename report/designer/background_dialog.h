// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The designer's page command "Background picture...": a scanned blank form
// chosen (PNG or JPEG; its resolution from the file, or asked) and moved by
// an offset in millimetres until it lies under the page as the form lies in
// the printer. The page shows each change at once; OK keeps it beside the
// template, Cancel puts back what was there.

#include "report/designer/designer_background.h"

#include <QDialog>

#include <functional>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace pemvora::report {

class BackgroundDialog : public QDialog {
    Q_OBJECT
public:
    // `shown` is told every change, to show it behind the page.
    BackgroundDialog(std::optional<BackgroundPicture> current,
                     std::function<void(const std::optional<BackgroundPicture>&)> shown, QWidget* parent = nullptr);

    const std::optional<BackgroundPicture>& background() const { return background_; }
    // Takes the picture file (GBK name) as "Picture..." takes the one chosen:
    // its resolution asked when the file has none; false, told, when it cannot be used.
    bool takePicture(const std::string& gbkFile);

    QPushButton* pictureButton = nullptr;
    QDoubleSpinBox* offsetX = nullptr;
    QDoubleSpinBox* offsetY = nullptr;
    QLabel* description = nullptr;

private:
    void choosePicture();
    void offsetChanged();
    void showState();

    std::optional<BackgroundPicture> background_;
    std::function<void(const std::optional<BackgroundPicture>&)> shown_;
};

} // namespace pemvora::report
