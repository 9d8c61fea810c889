// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calibration sheet: printed on plain paper of the form's size (a cheque's
// or a deposit slip's) through the printer and the offsets the form would get, it shows where the printer
// puts the reference form's boxes (outlined, with their names), a millimetre
// ruler along the top and the left edge, and cross marks at known points. The
// operator lays it on a real cheque form against the light and reads how far
// to move (calibrationAdvice says how).

#include "app/cheque/printoffsets.h"
#include "app/templates/chequeform.h"

#include <string>
#include <vector>

namespace pemvora::report {
class Canvas;
class PrintingContext;
} // namespace pemvora::report

namespace pemvora::app {

struct CalibrationBox {
    std::string label;   // what the operator reads: "收款人", "年", "万" ...
    templates::MillimetreBox box;
};

// The boxes of the reference form that a family's cheques (or slips) fill.
std::vector<CalibrationBox> calibrationBoxes(FormFamily family);

// The cross marks, millimetres from the top-left corner of the paper.
struct CalibrationCross {
    double x, y;
};
const std::vector<CalibrationCross>& calibrationCrosses(FormFamily family = FormFamily::Transfer);

// The sheet's paper: the cheque's, 225 x 80 mm (tenths of a millimetre); a
// deposit slip's as its reference form says.
inline constexpr int kCalibrationPaperWidth = 2250;
inline constexpr int kCalibrationPaperHeight = 800;
struct CalibrationPaper {
    int width, height;   // tenths of a millimetre
};
CalibrationPaper calibrationPaper(FormFamily family);
// Ruler ticks: 1 mm long each millimetre, 2 mm each 5 mm, 3 mm each 10 mm.
inline constexpr double kRulerTick = 1.0, kRulerTick5 = 2.0, kRulerTick10 = 3.0;
// Half the length of a cross's arms, in millimetres.
inline constexpr double kCrossArm = 2.5;

// How a difference seen on the form turns into an offset, in Chinese, for
// the calibration window.
std::string calibrationAdvice();

// Draws the sheet on a printer page: `dpi` the page's resolution, the origin
// of the canvas `printableLeft`/`printableTop` device pixels from the paper's
// corner. `caption` is printed under the form (the family, printer, offsets).
void drawCalibrationSheet(report::Canvas& canvas, FormFamily family, int dpi, int printableLeft, int printableTop,
                          const std::string& caption);

// Prints the sheet as one job on the current printer of `printing`, the page
// moved by the page offset of that printer (the caller installs the source).
// Throws report::PrinterError when the printer cannot print it.
void printCalibrationSheet(report::PrintingContext& printing, FormFamily family);

} // namespace pemvora::app
