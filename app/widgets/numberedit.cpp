// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/numberedit.h"

#include "app/widgets/calculator.h"
#include "platform/text/gbkrefusal.h"
#include "platform/ui/uiservices.h"
#include "platform/value/numbertext.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>

namespace pemvora::widgets {

namespace {

// A cheque form's eleven boxes hold "￥" and ten digits of fen: eight digits
// before the point, 99,999,999.99 at most. The box takes no more, so that it,
// the amount grid and the capitals always show the same amount.
constexpr qsizetype kMostIntegerDigits = 8;

// The drop-down calculator: a display over a keypad; "=" or "OK" hands the
// result back and closes it.
class CalculatorPopup : public QFrame {
public:
    CalculatorPopup(double start, std::function<void(double)> accept, QWidget* parent)
        : QFrame(parent, Qt::Popup), calc_(start), accept_(std::move(accept))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        display_ = new QLabel(this);
        display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        display_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* grid = new QGridLayout(this);
        grid->setSpacing(2);
        grid->setContentsMargins(3, 3, 3, 3);
        grid->addWidget(display_, 0, 0, 1, 4);
        const char* keys[] = {"C", "<", "/", "*", "7", "8", "9", "-", "4", "5", "6", "+",
                              "1", "2", "3", "=", "0", ".", "OK"};
        int i = 0;
        for (const char* key : keys) {
            auto* b = new QPushButton(QString::fromLatin1(key), this);
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(key == std::string("OK") ? 58 : 28, 22);
            const int row = 1 + i / 4, col = i % 4;
            grid->addWidget(b, row, col, 1, key == std::string("OK") ? 2 : 1);
            i += key == std::string("OK") ? 2 : 1;
            const std::string k = key;
            connect(b, &QPushButton::clicked, this, [this, k] { pressed(k); });
        }
        refresh();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString t = event->text();
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) pressed("OK");
        else if (event->key() == Qt::Key_Backspace) pressed("<");
        else if (event->key() == Qt::Key_Escape) close();
        else if (t.size() == 1 && QString("0123456789.+-*/=").contains(t)) pressed(t.toStdString());
        else if (t.compare("c", Qt::CaseInsensitive) == 0) pressed("C");
        else QFrame::keyPressEvent(event);
    }

private:
    void pressed(const std::string& key)
    {
        if (key == "OK") {
            calc_.press('=');
            if (const auto v = calc_.value()) accept_(*v);
            close();
            return;
        }
        calc_.press(key[0]);
        refresh();
    }
    void refresh() { display_->setText(QString::fromStdString(calc_.display())); }

    Calculator calc_;
    std::function<void(double)> accept_;
    QLabel* display_;
};

// The digits of a whole number after its leading zeros: "00120" has three.
qsizetype significantDigits(const QString& digits)
{
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == u'0') ++zeros;
    return digits.size() - zeros;
}

} // namespace

AmountTyping readTypedAmount(const QString& input, int cursor)
{
    AmountTyping typed;
    typed.cursor = cursor;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char32_t c = input[i].isHighSurrogate() && i + 1 < input.size()
                               ? QChar::surrogateToUcs4(input[i], input[i + 1])
                               : char32_t(input[i].unicode());
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        QChar kept;
        if (c >= u'0' && c <= u'9') kept = QChar(char16_t(c));
        else if (c >= 0xFF10 && c <= 0xFF19) kept = QChar(char16_t(u'0' + (c - 0xFF10)));   // ０..９
        else if (c == u'.' || c == 0xFF0E || c == 0x3002) kept = u'.';                      // ． 。
        // Thousands separators, the currency sign and spaces are how amounts are written, not the number.
        // A minus sign is refused as any other character: a cheque's amount is never below zero.
        else if (!(c == u',' || c == 0xFF0C || c == 0xFFE5 || c == 0x00A5 || c == 0x3000 || QChar::isSpace(c))) {
            typed.refusal = "字符" + text::characterName(c) + "不是数字,不能输入金额!";
            return typed;
        }
        if (kept.isNull()) {
            if (i < cursor) typed.cursor -= int(units);
        } else {
            typed.text += kept;
        }
        i += units - 1;
    }
    static const QRegularExpression number(QStringLiteral(R"(^(\d*)(\.(\d*))?$)"));
    const QRegularExpressionMatch m = number.match(typed.text);
    if (!m.hasMatch()) typed.refusal = "“" + input.toStdString() + "”不是金额,不能输入!";
    else if (m.captured(3).size() > 2) typed.refusal = "金额“" + typed.text.toStdString() + "”超过两位小数,不能输入!";
    else if (significantDigits(m.captured(1)) > kMostIntegerDigits)
        typed.refusal = "支票金额最多只能填写 99,999,999.99 元,不能输入“" + typed.text.toStdString() + "”!";
    return typed;
}

// Keeps the box's text a plain number and says why a change is refused.
class AmountValidator : public QValidator {
public:
    explicit AmountValidator(NumberEdit* box) : QValidator(box), box_(box) {}

    State validate(QString& input, int& pos) const override
    {
        // A value the program shows (one another program stored: 12.345) is shown as it is.
        if (box_->settingValue_) return Acceptable;
        const AmountTyping typed = readTypedAmount(input, pos);
        if (typed.refusal.empty()) {
            input = typed.text;
            pos = std::clamp(typed.cursor, 0, int(input.size()));
            return Acceptable;
        }
        // Told once the box has gone back to what it held, outside its key handling.
        QTimer::singleShot(0, this, [refusal = typed.refusal] {
            ui::services().message(refusal, "提示", ui::Icon::Information, ui::Buttons::Ok);
        });
        return Invalid;
    }

private:
    NumberEdit* box_;
};

NumberEdit::NumberEdit(QWidget* parent) : QWidget(parent)
{
    edit_ = new QLineEdit(this);
    edit_->setValidator(new AmountValidator(this));
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("▾"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setFixedWidth(16);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textEdited, this, &NumberEdit::textEdited);
    connect(button_, &QToolButton::clicked, this, &NumberEdit::showCalculator);
}

std::optional<double> NumberEdit::value() const
{
    return parseNumber(edit_->text().toStdString());
}

void NumberEdit::setValue(std::optional<double> value)
{
    if (value == this->value()) return;
    settingValue_ = true;
    edit_->setText(value ? QString::fromStdString(formatNumber(*value)) : QString());
    settingValue_ = false;
}

void NumberEdit::textEdited()
{
    emit valueEdited(value());
}

void NumberEdit::showCalculator()
{
    auto* popup = new CalculatorPopup(value().value_or(0),
                                      [this](double result) {
                                          // The result is taken as a typed amount would be, or refused as one.
                                          const QString text = QString::fromStdString(formatNumber(result));
                                          const AmountTyping typed = readTypedAmount(text, int(text.size()));
                                          if (!typed.refusal.empty()) {
                                              ui::services().message(typed.refusal, "提示", ui::Icon::Information,
                                                                     ui::Buttons::Ok);
                                              return;
                                          }
                                          edit_->setText(typed.text);
                                          emit valueEdited(value());
                                      },
                                      this);
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

} // namespace pemvora::widgets
