// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/amountgrid/amounteditmodel.h"

#include <algorithm>

namespace pemvora::amountgrid {

namespace {

constexpr int kMostCells = 18;
constexpr int kMostIntegerDigits = 18;

// The point takes no cell of its own; picture skips it when placing characters. For example,
// "12.34" needs 4 cells, and "-12.34" needs 5.
int countCells(const std::string& text) {
    return static_cast<int>(text.size()) - (text.find('.') != std::string::npos ? 1 : 0);
}

}  // namespace

AmountEditModel::AmountEditModel(std::shared_ptr<const TextMeasure> font,
                                 std::shared_ptr<const TextMeasure> negativeFont)
    : font_(std::move(font)), negativeFont_(std::move(negativeFont)) {}

void AmountEditModel::setMeasures(std::shared_ptr<const TextMeasure> font,
                                  std::shared_ptr<const TextMeasure> negativeFont) {
    font_ = std::move(font);
    negativeFont_ = std::move(negativeFont);
    invalidateAll();
}

void AmountEditModel::setClientSize(QSize size) {
    client_ = size;
    invalidateAll();
}

// ---- properties -----------------------------------------------------------

bool AmountEditModel::setDigitalNumber(int n) {
    // At least one integer cell: the units cell must exist.
    if (n <= style_.decimalNumber || n < 1 || n > kMostCells) return false;
    style_.digitalNumber = n;
    // Shrinking the grid can leave the caret past the last cell, so it is clamped back.
    caret_ = std::clamp(caret_, 0, lastCell());
    invalidateAll();
    return true;
}

bool AmountEditModel::setDecimalNumber(int n) {
    // The decimals must leave at least one integer cell. This is the same rule setDigitalNumber
    // enforces from the other side.
    if (n < 0 || n > style_.digitalNumber - 1) return false;
    style_.decimalNumber = n;
    invalidateAll();
    return true;
}

bool AmountEditModel::setMaxLength(int n) {
    // No repaint is needed. The value only limits what typeDigit accepts.
    if (n < 0 || n > kMostIntegerDigits) return false;
    maxLength_ = n;
    return true;
}

void AmountEditModel::setCellWidth(int width) { style_.cellWidth = width; invalidateAll(); }
// Negative widths are stored as 0.
void AmountEditModel::setGridLineWidth(int width) { style_.gridLineWidth = std::max(width, 0); invalidateAll(); }
void AmountEditModel::setGridLineColor(const QColor& c) { style_.gridLineColor = c; invalidateAll(); }
void AmountEditModel::setKilobitSeparatorColor(const QColor& c) { style_.kilobitSeparatorColor = c; invalidateAll(); }
void AmountEditModel::setDecimalSeparatorColor(const QColor& c) { style_.decimalSeparatorColor = c; invalidateAll(); }
void AmountEditModel::setColor(const QColor& c) { color_ = c; invalidateAll(); }
void AmountEditModel::setFocusedColor(const QColor& c) { focusedColor_ = c; invalidateAll(); }
void AmountEditModel::setNegativeColor(const QColor& c) { negativeColor_ = c; invalidateAll(); }
void AmountEditModel::setCurrencySymbol(const QString& s) { currencySymbol_ = s; invalidateAll(); }
void AmountEditModel::setCurrencySymbolAligned(bool on) { currencySymbolAligned_ = on; invalidateAll(); }
void AmountEditModel::setShowNegativeColor(bool on) { showNegativeColor_ = on; invalidateAll(); }
void AmountEditModel::setShowNegativeFont(bool on) { showNegativeFont_ = on; invalidateAll(); }
void AmountEditModel::setShowNegativeSign(bool on) { showNegativeSign_ = on; invalidateAll(); }
void AmountEditModel::setZeroEmpty(bool on) { zeroEmpty_ = on; invalidateAll(); }
void AmountEditModel::setTextLayout(TextLayout layout) { textLayout_ = layout; invalidateAll(); }

// ---- value and text -------------------------------------------------------

Amount AmountEditModel::value() const { return sign_ < 0 ? magnitude_.negated() : magnitude_; }

// The sign is kept in sign_, apart from the magnitude. changeBegun_ is reset, so the next user
// edit raises onBeforeChange again.
void AmountEditModel::setValue(const Amount& value) {
    magnitude_ = value.abs();
    sign_ = value.isNegative() ? -1 : 1;
    // A caret left of the cell just before the first digit would sit among blank cells after the
    // new text is laid out, so it is moved back to the units cell.
    if (caret_ < firstCell() - 1) caret_ = unitsCell();
    changeBegun_ = false;
    invalidateAll();
}

// The stored magnitude keeps all its digits; only the text is rounded. For example, 1.005 with 2
// decimals gives "1.01".
std::string AmountEditModel::text() const { return magnitude_.magnitudeText(style_.decimalNumber); }

// The text is right-aligned in the grid. With 10 cells and the text "12.34", the first digit sits
// in cell 6.
int AmountEditModel::firstCell() const { return style_.digitalNumber - countCells(text()); }

QString AmountEditModel::shownText() const {
    // A zero is blanked only while the field is unfocused, so an empty field still shows "0.00"
    // for editing.
    if (zeroEmpty_ && !focused_ && magnitude_.isZero()) return {};
    const int n = style_.digitalNumber;
    const int decimals = style_.decimalNumber;
    std::string shown = text();
    // A value that rounds to nothing shows no "-": there is nothing to be negative.
    bool showsZero = shown.find_first_not_of("0.") == std::string::npos;
    if (isNegative() && showNegativeSign_ && !showsZero) shown.insert(0, 1, '-');

    // A currency symbol takes one cell, so the digits get one less. If they do not fit, every cell
    // is filled with '*' and the point stays in place. For example, with 6 cells, 2 decimals and a
    // symbol, "1234.56" becomes "***.**".
    int room = currencySymbol_.isEmpty() ? n : n - 1;
    if (countCells(shown) > room) {
        shown.assign(static_cast<std::size_t>(room - decimals), '*');
        if (decimals > 0) {
            shown += '.';
            shown.append(static_cast<std::size_t>(decimals), '*');
        }
    }
    // The text holds only digits, '-', '.' and '*', so Latin-1 reads it unchanged.
    return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
}

// ---- geometry and picture -------------------------------------------------

GridGeometry AmountEditModel::geometry() const { return GridGeometry(style_, client_.width(), 0); }

const TextMeasure& AmountEditModel::currentMeasure() const {
    return isNegative() && showNegativeFont_ ? *negativeFont_ : *font_;
}

int AmountEditModel::verticalOffset(int textHeight) const {
    switch (textLayout_) {
    case TextLayout::Top: return 0;
    // The Centre offset is measured from the middle of the client height.
    case TextLayout::Centre: return (client_.height() - textHeight) / 2 + 1;
    case TextLayout::Bottom: return client_.height() - textHeight;
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

int AmountEditModel::cellAt(int x) const {
    GridGeometry g = geometry();
    // Cell 0 stretches to the left edge of the control, so a click before its grid position still
    // counts as cell 0.
    if (g.cellCount() > 0 && x >= 0 && x < g.cellLeft(0)) return 0;  // the widened cell 0
    // A negative result means a separator line. mousePress ignores such clicks.
    return g.cellAt(x);
}

QRect AmountEditModel::caretRect() const {
    GridGeometry g = geometry();
    const TextMeasure& m = currentMeasure();
    int width = m.width(QStringLiteral("0")) + 2;
    int zeroHeight = m.height(QStringLiteral("0"));
    // The caret is a 2-pixel bar drawn under a "0" glyph. It is clamped so it never goes below the
    // client area.
    int y = std::min(zeroHeight + verticalOffset(zeroHeight), client_.height() - 2);
    int x = g.cellLeft(caret_) + (g.cellWidth() - width) / 2;
    return QRect(x, y, width, 2);
}

EditPicture AmountEditModel::picture() const {
    EditPicture pic;
    GridGeometry g = geometry();
    const int n = g.cellCount();
    const int height = client_.height();
    const bool negative = isNegative();
    pic.background = focused_ ? focusedColor_ : (negative && showNegativeColor_ ? negativeColor_ : color_);
    pic.negativeFont = negative && showNegativeFont_;
    pic.separators = g.separators();
    pic.lineWidth = g.lineWidth();
    for (int k = 0; k < n; ++k) {
        // Cell 0 starts at x = 0, which matches the widened hit area in cellAt.
        int left = k == 0 ? 0 : g.cellLeft(k);
        pic.cells.push_back({QRect(left, 0, g.cellLeft(k) + g.cellWidth() - left, height), {}, {}});
    }
    pic.caretVisible = caretShown();
    pic.caret = caretRect();

    const QString shown = shownText();
    if (shown.isEmpty() || n == 0) return pic;

    const TextMeasure& m = currentMeasure();
    const QString zero = QStringLiteral("0");
    const int zeroWidth = m.width(zero);
    const int t = verticalOffset(m.height(zero));
    // f is recomputed from the shown text, not taken from firstCell. That text may carry a '-' or
    // be filled with '*'. Cells left of f stay empty.
    const int f = n - (shown.size() - (shown.contains(QLatin1Char('.')) ? 1 : 0));

    if (!currencySymbol_.isEmpty()) {
        // The symbol goes just left of the first character when not aligned. When aligned, or when
        // no cell is free before the text (f ≤ 1), it goes in cell 0. The reduced room in
        // shownText keeps f at least 1.
        int signCell = (!currencySymbolAligned_ && f > 1) ? f - 1 : 0;
        EditCell& cell = pic.cells[signCell];
        cell.text = currencySymbol_;
        cell.textPos = QPoint(cell.rect.left() + (cell.rect.width() - m.width(currencySymbol_)) / 2, t);
    }
    int k = f;
    for (QChar ch : shown) {
        if (ch == QLatin1Char('.')) continue;
        if (k >= 0 && k < n) {
            EditCell& cell = pic.cells[k];
            cell.text = ch;
            cell.textPos = QPoint(g.cellLeft(k) + (g.cellWidth() - zeroWidth) / 2, t);
        }
        ++k;
    }
    return pic;
}

// ---- focus, caret, mouse --------------------------------------------------

void AmountEditModel::invalidateAll() {
    // The whole client area is repainted. Every property setter relies on this.
    if (host_) host_->invalidate(QRect(QPoint(0, 0), client_));
}

// Entering the field always puts the caret on the units cell.
void AmountEditModel::enter() { caret_ = unitsCell(); }

void AmountEditModel::exit() {}

void AmountEditModel::gainFocus() {
    focused_ = true;
    caretShown_ = true;
    invalidateAll();
}

void AmountEditModel::loseFocus() {
    focused_ = false;
    caretShown_ = false;
    invalidateAll();
}

// Only the caret's rectangle is repainted, so blinking does not redraw the digits.
void AmountEditModel::blink() {
    if (!focused_) return;
    caretShown_ = !caretShown_;
    if (host_) host_->invalidate(caretRect());
}

void AmountEditModel::moveCaret(int cell) {
    cell = std::clamp(cell, 0, lastCell());
    if (cell == caret_) return;
    // The old and new caret rectangles are both repainted, so no stale bar is left behind.
    if (host_ && caretShown()) host_->invalidate(caretRect());
    caret_ = cell;
    if (host_ && caretShown()) host_->invalidate(caretRect());
}

void AmountEditModel::mousePress(int x, bool hadFocus) {
    int cell = cellAt(x);
    if (cell < 0) return;  // a separator line keeps the caret where it was
    // A click left of the digits snaps to the first digit. If the field already had focus, one
    // more cell to the left is allowed, where typing puts a new leading digit.
    moveCaret(std::max(cell, hadFocus ? firstCell() - 1 : firstCell()));
}

// ---- changes --------------------------------------------------------------

bool AmountEditModel::doBeforeChange() {
    // onBeforeChange runs once per run of edits: userChange calls this only while changeBegun_ is
    // false, and setValue resets that flag.
    if (host_) host_->onBeforeChange();
    return true;
}

void AmountEditModel::doMoveOut(int key, Qt::KeyboardModifiers shift) {
    if (host_) host_->onMoveOut(key, shift);
}

void AmountEditModel::doChange() {
    if (host_) host_->onChange();
}

// The magnitude and sign are replaced together. onChange is raised on every edit, and
// onBeforeChange only at the start of a run.
bool AmountEditModel::userChange(const Amount& magnitude, int sign) {
    if (!changeBegun_) {
        if (!doBeforeChange()) return false;
        changeBegun_ = true;
    }
    magnitude_ = magnitude.abs();
    sign_ = sign;
    invalidateAll();
    doChange();
    return true;
}

// This maps a grid cell to an index in text, or returns -1 for a blank cell. Example: 8 cells, 2
// decimals, text "12.34", units at cell 5. Cell 6 gives j = 6 − 4 = 2, which steps past the point
// to 3, the '3'.
int AmountEditModel::charIndexOfCell(const std::string& text, int cell) const {
    const bool hasPoint = style_.decimalNumber > 0;
    int count = countCells(text);
    int j = cell - (style_.digitalNumber - count);
    if (j < 0 || j >= count) return -1;
    if (hasPoint && cell > unitsCell()) ++j;  // step over the "."
    return j;
}

bool AmountEditModel::typeDigit(int digit) {
    if (readOnly_ || digit < 0 || digit > 9) return false;
    const int n = style_.digitalNumber;
    const int decimals = style_.decimalNumber;
    std::string t = text();
    // text() always holds digits, so this parse cannot fail.
    const int oldIntegerDigits = Amount::parse(t)->integerDigits();

    // The position is 1-based, counted from the caret's distance to the right end. Example: 8
    // cells, 2 decimals, text "12.34". At the units cell (5) the digit goes in at index 2, so
    // typing 5 gives "125.34" and the integer digits shift left. At cell 6 it goes in at index 3,
    // giving "12.534".
    int position = caret_ + static_cast<int>(t.size()) - n - (decimals > 0 ? 1 : 0) + 2;
    position = std::clamp(position, 1, static_cast<int>(t.size()) + 1);
    t.insert(static_cast<std::size_t>(position - 1), 1, static_cast<char>('0' + digit));
    // One decimal too many results, so the last decimal is dropped. In the cell-6 example,
    // "12.534" becomes "12.53".
    if (decimals > 0 && static_cast<int>(t.size() - t.find('.') - 1) > decimals) t.pop_back();

    Amount typed = Amount::parse(t).value_or(Amount());
    // MaxLength bounds the integer digits typing produces; a value already
    // longer (set from outside) may still have its other digits edited.
    int integerDigits = typed.integerDigits();
    if (integerDigits > maxLength_ && integerDigits > oldIntegerDigits) return false;

    if (!userChange(typed, sign_)) return false;
    // The caret moves right only inside the decimals. In the integer cells it stays put while the
    // digits move left.
    if (caret_ > unitsCell() && caret_ < lastCell()) moveCaret(caret_ + 1);
    return true;
}

bool AmountEditModel::deleteAtCell(int cell) {
    std::string t = text();
    int index = charIndexOfCell(t, cell);
    if (index < 0) return false;
    t.erase(static_cast<std::size_t>(index), 1);
    Amount rest = Amount::parse(t).value_or(Amount());  // nothing left counts as 0
    return userChange(rest, sign_);
}

// In the integer part, this deletes the digit left of the caret. At the first digit it deletes
// that digit and moves toward the units cell. In the blank cells it only steps right. On the first
// decimal the left neighbour is the point, so the digit under the caret is deleted instead.
void AmountEditModel::keyBackspace() {
    const int f = firstCell();
    const int firstDecimal = unitsCell() + 1;
    if (caret_ <= unitsCell()) {
        if (caret_ > f) {
            deleteAtCell(caret_ - 1);
        } else if (caret_ == f) {
            // Towards the units, but the caret stays in the integer cells.
            if (deleteAtCell(caret_)) moveCaret(std::min(caret_ + 1, unitsCell()));
        } else {
            moveCaret(caret_ + 1);
        }
    } else if (caret_ == firstDecimal) {
        deleteAtCell(caret_);
    } else if (deleteAtCell(caret_ - 1)) {
        moveCaret(caret_ - 1);
    }
}

// Deleting an integer digit shifts the digits on its left one cell right. The caret then steps to
// the next digit, which did not move. In the decimals, later digits shift left and a zero fills
// the end, so the caret stays where it is.
void AmountEditModel::keyDelete() {
    if (caret_ <= unitsCell()) {
        deleteAtCell(caret_);
        if (caret_ != unitsCell()) moveCaret(caret_ + 1);
    } else {
        deleteAtCell(caret_);
    }
}

KeyResult AmountEditModel::moveOut(int key, Qt::KeyboardModifiers shift) {
    // When moving out is not allowed, the key is consumed and nothing happens.
    if (!moveOutAllowed_) return KeyResult::Handled;
    doMoveOut(key, shift);
    return KeyResult::PassedOn;
}

KeyResult AmountEditModel::keyLeft(bool ctrl, Qt::KeyboardModifiers shift, int key) {
    // lowest is the cell just left of the first digit, where a new leading digit can be typed.
    const int lowest = std::max(firstCell() - 1, 0);
    const int units = unitsCell();
    const int firstDecimal = units + 1;
    if (caret_ <= lowest) return moveOut(key, shift);
    if (!ctrl) {
        moveCaret(caret_ - 1);
    } else if (caret_ <= units) {
        int distance = units - caret_;
        // Ctrl jumps by groups of three, counted from the units cell. From the units cell it goes
        // to units − 3; from units − 4 it goes to units − 6. It never goes past lowest.
        moveCaret(std::max(units - (distance / 3 + 1) * 3, lowest));
    } else if (caret_ == firstDecimal) {
        moveCaret(units);
    } else {
        // Decimal groups start at the first decimal and every three cells after it. From the first
        // decimal + 4, the caret goes to the first decimal + 3.
        moveCaret(firstDecimal + ((caret_ - firstDecimal - 1) / 3) * 3);
    }
    return KeyResult::Handled;
}

KeyResult AmountEditModel::keyRight(bool ctrl, Qt::KeyboardModifiers shift, int key) {
    const int units = unitsCell();
    const int firstDecimal = units + 1;
    if (caret_ >= lastCell()) return moveOut(key, shift);
    if (!ctrl) {
        moveCaret(caret_ + 1);
    } else if (caret_ < units) {
        int distance = units - caret_;
        // From units − 4 the caret goes to units − 3. From units − 3 it goes to the units cell.
        moveCaret(units - ((distance - 1) / 3) * 3);
    } else if (caret_ == units) {
        moveCaret(firstDecimal);
    } else {
        // The caret goes to the start of the next decimal group, but no further than the last
        // cell.
        moveCaret(std::min(firstDecimal + ((caret_ - firstDecimal) / 3 + 1) * 3, lastCell()));
    }
    return KeyResult::Handled;
}

KeyResult AmountEditModel::keyDown(int key, Qt::KeyboardModifiers shift) {
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    const bool shifted = shift.testFlag(Qt::ShiftModifier);
    const bool keypad = shift.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Left: return keyLeft(ctrl, shift, key);
    case Qt::Key_Right: return keyRight(ctrl, shift, key);
    case Qt::Key_Up:
    case Qt::Key_Down: return moveOut(key, shift);
    case Qt::Key_Home: moveCaret(std::max(firstCell() - 1, 0)); return KeyResult::Handled;
    case Qt::Key_End: moveCaret(lastCell()); return KeyResult::Handled;
    case Qt::Key_Period:
        // Shift with the main-keyboard period key is passed on; only the keypad period counts
        // here.
        if (shifted && !keypad) return KeyResult::PassedOn;
        // The point switches the caret between the two parts: from the integers to the first
        // decimal, and from the decimals back to the units cell.
        if (style_.decimalNumber > 0) moveCaret(caret_ <= unitsCell() ? unitsCell() + 1 : unitsCell());
        return KeyResult::Handled;
    default: break;
    }

    switch (key) {
    case Qt::Key_Backspace:
        if (!readOnly_) keyBackspace();
        return KeyResult::Handled;
    case Qt::Key_Delete:
        if (readOnly_) return KeyResult::Handled;
        if (ctrl) {
            // Ctrl+Delete clears the value to zero but keeps the sign in sign_.
            if (userChange(Amount(), sign_)) moveCaret(unitsCell());
        } else {
            keyDelete();
        }
        return KeyResult::Handled;
    case Qt::Key_Plus:  // Shift with "=", or the keypad's +
        // Plus only makes a negative value positive. Pressed again, it does nothing.
        if (!readOnly_ && sign_ < 0) userChange(magnitude_, 1);
        return KeyResult::Handled;
    case Qt::Key_Minus:
        if (shifted && !keypad) return KeyResult::PassedOn;
        // Minus flips the sign each time. sign_ can be -1 even while the magnitude is zero.
        if (!readOnly_) userChange(magnitude_, -sign_);
        return KeyResult::Handled;
    default:
        return KeyResult::PassedOn;
    }
}

}  // namespace pemvora::amountgrid
