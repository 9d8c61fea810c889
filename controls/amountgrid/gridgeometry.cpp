// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/amountgrid/gridgeometry.h"

namespace pemvora::amountgrid {

// Negative cell counts and line widths count as 0.
GridGeometry::GridGeometry(const GridStyle& style, int width, int frame)
    : count_(style.digitalNumber > 0 ? style.digitalNumber : 0),
      line_(style.gridLineWidth > 0 ? style.gridLineWidth : 0),
      frame_(frame),
      width_(width) {
    if (count_ == 0) return;
    // Width 121, 10 cells, 1-pixel lines, frame 2: 9 + 4 = 13.
    int linesAndFrame = (count_ - 1) * line_ + 2 * frame_;
    if (style.cellWidth < 0) {
        int room = width - linesAndFrame;
        if (room < 0) room = 0;  // a control narrower than its lines: cells of no width
        // Continuing: room 108, cell 10, leftover 8 pixels, which cellLeft places left of cell 0.
        cell_ = room / count_;
        leftover_ = room - count_ * cell_;
    } else {
        cell_ = style.cellWidth;
        // A fixed cell width overrides the given width.
        width_ = count_ * cell_ + linesAndFrame;
    }
    // Separator i sits left of cell i. With 10 cells and 2 decimals, integerCells is 8: i = 8
    // takes the decimal colour, i = 5 and i = 2 the kilobit colour, the rest the grid colour.
    int integerCells = count_ - style.decimalNumber;
    for (int i = 1; i < count_; ++i) {
        QColor color = style.gridLineColor;
        if (i == integerCells)
            color = style.decimalSeparatorColor;
        else if ((integerCells - i) % 3 == 0)
            color = style.kilobitSeparatorColor;
        separators_.push_back({cellLeft(i) - line_, color});
    }
}

// Linear scan; x in the leftover strip, on a separator or outside every cell returns -1.
int GridGeometry::cellAt(int x) const {
    for (int k = 0; k < count_; ++k) {
        int left = cellLeft(k);
        if (x >= left && x < left + cell_) return k;
    }
    return -1;
}

}  // namespace pemvora::amountgrid
