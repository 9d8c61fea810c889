// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Refuses, where it is typed or pasted, text that GBK cannot hold (한, 😀, a
// lone surrogate): the box keeps what it had and the operator is told which
// character, in a message of the UI services. Cheques print through GBK
// text; a character the form cannot print must never reach a stored record.

#include <QValidator>

#include <optional>

class QLineEdit;

namespace pemvora::widgets {

// The first character GBK cannot hold among those that turning `before` into
// `after` inserts; characters that `before` already held are not refused
// again, so a name stored by another program can still be corrected.
std::optional<char32_t> insertedCharacterGbkCannotHold(const QString& before, const QString& after);

class GbkTextValidator : public QValidator {
    Q_OBJECT
public:
    // Watches `edit` (its parent); a combo box's edit line is one too.
    explicit GbkTextValidator(QLineEdit* edit);
    State validate(QString& input, int& pos) const override;

private:
    // What the box held before the change being validated: while it is
    // validated the box already reports the new text.
    QString before_;
};

// Installs a GbkTextValidator on `edit`.
void refuseTextGbkCannotHold(QLineEdit* edit);

} // namespace pemvora::widgets
