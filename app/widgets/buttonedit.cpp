// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/buttonedit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace pemvora::widgets {

// Builds a line edit with a tool button at its right that takes no focus, laid out edge to edge,
// and forwards the button's clicks and the user's typing as this widget's own signals. The widget
// filters its own edit's keys so that F4 or Alt+Down emit buttonClicked while the button is
// enabled.
ButtonEdit::ButtonEdit(QWidget* parent) : QWidget(parent)
{
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("…"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    // Focus given to the widget passes to the edit, so tabbing in lands in the text.
    setFocusProxy(edit_);
    connect(button_, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    // textEdited fires only for the user's edits, so text set by setText emits nothing.
    connect(edit_, &QLineEdit::textEdited, this, &ButtonEdit::textEdited);
    // Without this, eventFilter would never see the edit's key presses before the edit handles
    // them.
    edit_->installEventFilter(this);
}

bool ButtonEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The button takes no focus: F4 or Alt+Down in the box press it, as they
    // open a drop-down list.
    if (watched == edit_ && event->type() == QEvent::KeyPress && button_->isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) ||
            (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            emit buttonClicked();
            // Consumed, so the edit does not also act on the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString ButtonEdit::text() const
{
    return edit_->text();
}

void ButtonEdit::setText(const QString& text)
{
    // QLineEdit::setText moves the caret to the end, so an unchanged text is not written.
    if (edit_->text() != text) edit_->setText(text);
}

} // namespace pemvora::widgets
