// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/calculator.h"

#include "platform/value/numbertext.h"

namespace pemvora::widgets {

// Implements a left-to-right pocket calculator over a text display. Digits build the display, and
// each operator key first folds the shown number into the accumulator with the pending operator,
// then becomes the pending one itself. fresh_ makes the next digit replace the display, and error_
// blocks every key but C. For example, 2 + 3 * 4 = shows 5 at '*' and 20 at '='.
Calculator::Calculator(double start) : display_(formatNumber(start)), accumulator_(start) {}

std::optional<double> Calculator::value() const
{
    if (error_) return std::nullopt;
    return parseNumber(display_);
}

void Calculator::apply()
{
    // A display that cannot be read counts as zero.
    const double operand = parseNumber(display_).value_or(0);
    switch (pending_) {
    case '+': accumulator_ += operand; break;
    case '-': accumulator_ -= operand; break;
    case '*': accumulator_ *= operand; break;
    case '/':
        if (operand == 0) {
            error_ = true;
            display_ = "Error";
            return;
        }
        accumulator_ /= operand;
        break;
    default: accumulator_ = operand; break;
    }
    pending_ = 0;
    display_ = formatNumber(accumulator_);
}

void Calculator::press(char key)
{
    if (key == 'C') {
        *this = Calculator(0);
        return;
    }
    if (error_) return;
    if ((key >= '0' && key <= '9') || key == '.') {
        if (fresh_) {
            display_.clear();
            // A leading point gets a zero: '.' then '5' shows 0.5.
            if (key == '.') display_.push_back('0');
            display_.push_back(key);
            fresh_ = false;
        } else if (key != '.' || display_.find('.') == std::string::npos) {
            // A lone 0 is replaced rather than extended: 0 then 7 shows 7.
            if (display_ == "0" && key != '.') display_.clear();
            display_ += key;
        }
        return;
    }
    if (key == '<') {
        if (!fresh_ && !display_.empty()) display_.pop_back();
        if (display_.empty() || display_ == "-") display_.assign(1, '0');
        return;
    }
    if (key == '+' || key == '-' || key == '*' || key == '/' || key == '=') {
        // Operators pressed in a row only swap the pending one, so 2 + * 3 = gives 6; with nothing
        // pending, the shown number is always taken in.
        if (!fresh_ || pending_ == 0) apply();
        if (error_) return;
        // '=' leaves nothing pending, so a digit typed next starts a new calculation.
        pending_ = key == '=' ? 0 : key;
        fresh_ = true;
    }
}

} // namespace pemvora::widgets
