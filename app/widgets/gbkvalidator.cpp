// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/gbkvalidator.h"

#include "platform/text/gbk.h"
#include "platform/text/gbkrefusal.h"
#include "platform/ui/uiservices.h"

#include <QLineEdit>
#include <QTimer>

namespace pemvora::widgets {

std::optional<char32_t> insertedCharacterGbkCannotHold(const QString& before, const QString& after)
{
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    // A surrogate pair is split by neither end of the inserted part.
    if (prefix > 0 && after[prefix - 1].isHighSurrogate()) --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && after[after.size() - suffix].isLowSurrogate()) --suffix;
    return text::firstCharacterGbkCannotHold(after.mid(prefix, after.size() - prefix - suffix));
}

GbkTextValidator::GbkTextValidator(QLineEdit* edit) : QValidator(edit), before_(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State GbkTextValidator::validate(QString& input, int&) const
{
    const std::optional<char32_t> refused = insertedCharacterGbkCannotHold(before_, input);
    if (!refused) return Acceptable;
    // Told once the box has settled back to what it held, outside its key handling.
    const char32_t c = *refused;
    QTimer::singleShot(0, this, [c] {
        ui::services().message(text::gbkCannotHoldMessage(c), "提示", ui::Icon::Information, ui::Buttons::Ok);
    });
    return Invalid;
}

void refuseTextGbkCannotHold(QLineEdit* edit)
{
    edit->setValidator(new GbkTextValidator(edit));
}

} // namespace pemvora::widgets
