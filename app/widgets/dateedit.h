// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A date box with a calendar drop-down, for a narrow place in a form: one tab
// stop (Tab goes on to the next control, not to the next part of the date;
// the arrow keys, a click, a typed "-" or "/" move between year, month and
// day, and "-" or "/" never leave the box), and a slim drop-down button, so
// that a ten-character date such as 2026-12-20 shows whole in a box some 80
// pixels wide.
//
// A whole date is taken as well as its parts: typed after selecting all
// (Ctrl+A, then 2026-01-10 or 20260110) or pasted. A date that does not exist
// (2008-02-30) is refused with a message; it is never turned into another day.

#include <QDateEdit>

#include <optional>

namespace pemvora::widgets {

// A whole date as the operator types it, character by character: four digits
// of year, then month and day of one or two digits each; "-", "/" or "."
// end a part, and a full part ends by itself.
class WholeDateTyping {
public:
    struct Parts {
        int year = 0, month = 0, day = 0;
    };
    // False for a character that has no place (a letter, a fourth part).
    bool type(QChar c);
    void backspace();
    // What the box shows meanwhile: "2026-1", "2026-01-1".
    QString text() const;
    // The three numbers, once every part has a digit (whether the date exists or not).
    std::optional<Parts> parts() const;
    // Whether the day has both digits: nothing more can be typed.
    bool full() const;
    // A whole date in a text (a paste): "2026-01-10", "2026/1/10", "2026.1.10", "20260110".
    static std::optional<Parts> read(const QString& text);

private:
    QString parts_[3];
    int part_ = 0;
};

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The message for a date that does not exist: 日期“2008-2-30”不存在,请重新输入!
    static std::string noSuchDateMessage(const QString& typed);

protected:
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    void restyle();
    // Takes a whole date typed or pasted: set when it exists, else told and
    // the date before kept.
    void takeWholeDate(const WholeDateTyping::Parts& parts, const QString& typed);
    void endWholeDate(bool take);
    void tell(const QString& typed) const;

    std::optional<WholeDateTyping> typing_;   // a whole date being typed
    QDate before_;                            // the date when it began
    bool advanced_ = false;                   // the last digit filled its part and moved on
    mutable bool telling_ = false;            // a refusal is about to be shown
};

} // namespace pemvora::widgets
