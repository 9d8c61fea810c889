#pragma once
// The window "打印校准": a thin view over PrintCalibration (the printer, the
// form family, the two offsets, a test print of the calibration sheet, save,
// and a status line saying what was done last).

#include "app/cheque/printcalibration.h"

#include <QDialog>

class QComboBox;
class QLabel;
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
    QLabel* statusLine = nullptr;

private:
    void chosen();
    void typed();
    void show_();
    void showStatus();

    PrintCalibration& logic_;
};

} // namespace pemvora::app
