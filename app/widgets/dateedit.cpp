// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/dateedit.h"

#include "platform/ui/uiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <utility>

namespace pemvora::widgets {

namespace {

constexpr int kPartLength[3] = {4, 2, 2};

bool isDateSeparator(QChar c) { return c == u'-' || c == u'/' || c == u'.'; }

} // namespace

// ---- WholeDateTyping ----

bool WholeDateTyping::type(QChar c)
{
    if (c.isDigit() && c.unicode() < 0x80) {
        if (parts_[part_].size() == kPartLength[part_]) {
            if (part_ == 2) return false;
            ++part_;
        }
        parts_[part_] += c;
        // A full year or month ends by itself: 20260110 reads as 2026-01-10.
        if (parts_[part_].size() == kPartLength[part_] && part_ < 2) ++part_;
        return true;
    }
    if (isDateSeparator(c)) {
        // A separator after a part that ended by itself is the one already shown.
        if (part_ > 0 && parts_[part_].isEmpty() && parts_[part_ - 1].size() == kPartLength[part_ - 1]) return true;
        if (parts_[part_].isEmpty() || part_ == 2) return false;
        ++part_;
        return true;
    }
    return false;
}

void WholeDateTyping::backspace()
{
    if (parts_[part_].isEmpty() && part_ > 0) --part_;
    parts_[part_].chop(1);
}

QString WholeDateTyping::text() const
{
    QString t = parts_[0];
    for (int i = 1; i <= part_; ++i) t += u'-' + parts_[i];
    return t;
}

std::optional<WholeDateTyping::Parts> WholeDateTyping::parts() const
{
    for (const QString& p : parts_)
        if (p.isEmpty()) return std::nullopt;
    return Parts{parts_[0].toInt(), parts_[1].toInt(), parts_[2].toInt()};
}

bool WholeDateTyping::full() const
{
    return part_ == 2 && parts_[2].size() == kPartLength[2];
}

std::optional<WholeDateTyping::Parts> WholeDateTyping::read(const QString& text)
{
    static const QRegularExpression separated(QStringLiteral(R"(^\s*(\d{4})([-/.])(\d{1,2})\2(\d{1,2})\s*$)"));
    static const QRegularExpression joined(QStringLiteral(R"(^\s*(\d{4})(\d{2})(\d{2})\s*$)"));
    if (const QRegularExpressionMatch m = separated.match(text); m.hasMatch())
        return Parts{m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
    if (const QRegularExpressionMatch m = joined.match(text); m.hasMatch())
        return Parts{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    return std::nullopt;
}

// ---- DateEdit ----

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat("yyyy-M-d");
    restyle();
}

std::string DateEdit::noSuchDateMessage(const QString& typed)
{
    return "日期“" + typed.toStdString() + "”不存在,请重新输入!";
}

void DateEdit::restyle()
{
    // A thin frame, no padding and a 12-pixel button leave the text 67 of
    // the box's 81 pixels. A styled box paints its own background: in the
    // palette's base colour, as an unstyled one would.
    const QString sheet = QString("QDateEdit { padding: 0px; border: 1px solid palette(dark); border-radius: 2px;"
                                  " background: %1; }"
                                  "QDateEdit::drop-down { width: 12px; }")
                              .arg(palette().color(QPalette::Base).name());
    if (sheet != styleSheet()) setStyleSheet(sheet);
}

void DateEdit::changeEvent(QEvent* event)
{
    QDateEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Past the date's own sections: straight to the neighbouring control.
    return QWidget::focusNextPrevChild(next);
}

void DateEdit::tell(const QString& typed) const
{
    ui::services().message(noSuchDateMessage(typed), "提示", ui::Icon::Information, ui::Buttons::Ok);
}

void DateEdit::takeWholeDate(const WholeDateTyping::Parts& p, const QString& typed)
{
    const QDate taken(p.year, p.month, p.day);
    if (taken.isValid() && taken > minimumDate() && taken <= maximumDate()) {
        setDate(taken);
        lineEdit()->setText(textFromDateTime(dateTime()));   // also when it was the date already
        return;
    }
    setDate(before_);
    lineEdit()->setText(textFromDateTime(dateTime()));
    tell(typed);
}

void DateEdit::endWholeDate(bool take)
{
    if (!typing_) return;
    const WholeDateTyping typed = *typing_;
    typing_.reset();
    setKeyboardTracking(true);
    if (take) {
        if (const auto parts = typed.parts()) {
            takeWholeDate(*parts, typed.text());
            return;
        }
    }
    // Cancelled or left unfinished: the date from before.
    setDate(before_);
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const QChar c = text.size() == 1 ? text[0] : QChar();
    if (typing_) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: endWholeDate(true); event->accept(); return;
        case Qt::Key_Escape: endWholeDate(false); event->accept(); return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: endWholeDate(true); QDateEdit::keyPressEvent(event); return;
        case Qt::Key_Backspace: typing_->backspace(); break;
        default:
            if (!typing_->type(c)) {
                event->accept();   // nothing else has a place in a date
                return;
            }
        }
        lineEdit()->setText(typing_->text());
        if (typing_->full()) endWholeDate(true);
        event->accept();
        return;
    }
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        const QString pasted = QApplication::clipboard()->text().trimmed();
        before_ = date();
        if (const auto parts = WholeDateTyping::read(pasted)) takeWholeDate(*parts, pasted);
        event->accept();
        return;
    }
    if (c == u'-' || c == u'/') {
        // The next part of the date; the last part keeps the caret. After a
        // part that was full and moved on by itself, the "-" typed is the one shown.
        if (std::exchange(advanced_, false)) {
            event->accept();
            return;
        }
        const int next = std::min(currentSectionIndex() + 1, sectionCount() - 1);
        setCurrentSectionIndex(next);
        setSelectedSection(sectionAt(next));
        event->accept();
        return;
    }
    const bool allSelected = !lineEdit()->text().trimmed().isEmpty() && lineEdit()->selectedText() == lineEdit()->text();
    const bool empty = date() == minimumDate();   // shown as an empty box
    if (c.isDigit() && c.unicode() < 0x80 && (allSelected || empty)) {
        // A whole date from its first digit; the box holds what is typed until it is complete.
        before_ = date();
        typing_.emplace();
        typing_->type(c);
        setKeyboardTracking(false);
        lineEdit()->setText(typing_->text());
        event->accept();
        return;
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    advanced_ = c.isDigit() && currentSectionIndex() > section;
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    endWholeDate(true);
    QDateEdit::focusOutEvent(event);
}

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    // Typing a part can make a date that does not exist (the day 30 in
    // February); it is refused, never moved to the month's last day.
    if (!typing_) {
        if (const auto p = WholeDateTyping::read(input); p && !QDate::isValid(p->year, p->month, p->day)) {
            if (!telling_) {
                telling_ = true;
                const QString typed = input;
                QTimer::singleShot(0, this, [this, typed] {
                    telling_ = false;
                    tell(typed);
                });
            }
            return QValidator::Invalid;
        }
    }
    return QDateEdit::validate(input, pos);
}

} // namespace pemvora::widgets
