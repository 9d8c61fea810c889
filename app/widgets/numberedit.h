// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An edit box for an amount with a button that drops down a small calculator.
// It reports every change the user makes (typing or the calculator's result)
// and gives its value as a number; an empty box holds no value.
//
// It takes an amount as it is written elsewhere: pasted or typed with
// thousands separators, the currency sign, spaces or full-width digits
// ("￥50,000,000.00", "５０００"), it keeps the plain number. Anything else
// it refuses where it is typed or pasted, saying why: the character that is
// no part of a number (named as the other boxes name one; a minus sign too),
// a third decimal, more than a cheque holds (99,999,999.99).

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QLineEdit;
class QToolButton;

namespace pemvora::widgets {

// What the box makes of its text after a change: the plain number it keeps
// (and where the cursor goes in it), or why the change is refused.
struct AmountTyping {
    QString text;
    int cursor = 0;
    std::string refusal;   // empty: taken
};
// `input` is the whole text the change would leave, `cursor` the cursor in it.
AmountTyping readTypedAmount(const QString& input, int cursor);

class NumberEdit : public QWidget {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }
    // Empty or unreadable text (such as a lone "-") has no value.
    std::optional<double> value() const;
    // Set by the program: no valueEdited. Left alone when it already shows
    // that value, so that text being typed ("12.") is not rewritten.
    void setValue(std::optional<double> value);
    void showCalculator();

signals:
    void valueEdited(std::optional<double> value);   // by the user; nothing for an empty box

private:
    friend class AmountValidator;
    void textEdited();

    QLineEdit* edit_;
    QToolButton* button_;
    bool settingValue_ = false;   // the program's own value is shown as it is
};

} // namespace pemvora::widgets
