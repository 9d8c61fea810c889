#pragma once
// The window "打印校准": a thin view over PrintCalibration (the printer, the
// form family, the two offsets, a test print of the calibration sheet, save).

#include "app/cheque/printcalibration.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pemvora::app {

class PrintCalibrationWindow : public QDialog {
public:
    PrintCalibrationWindow(PrintCalibration& logic, QWidget* parent = nullptr);

    QComboBox* printerBox = nullptr;
    QComboBox* familyBox = nullptr;
    QLineEdit* horizontalEdit = nullptr;
    QLineEdit* verticalEdit = nullptr;
    QPushButton* testButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;

private:
    void chosen();
    void typed();
    void show_();

    PrintCalibration& logic_;
};

} // namespace pemvora::app
