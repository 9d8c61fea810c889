// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/dosmove.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <stdexcept>

namespace pemvora::widgets {

DosMove::DosMove(QWidget* window) : QObject(window), window_(window)
{
    for (QObject* child : window->children())
        if (child != this && qobject_cast<DosMove*>(child))
            throw std::logic_error("TDosMove can have only one instance per form");
    // Key preview: the application's keys are seen before the focused control gets them.
    qApp->installEventFilter(this);
}

DosMove::~DosMove()
{
    qApp->removeEventFilter(this);
}

QWidget* DosMove::nextTabStop(QWidget* window, QWidget* from, bool forward)
{
    if (!from) return nullptr;
    QWidget* w = from;
    // Walk the focus chain the way Tab does: focusable, visible, enabled
    // widgets of this window that are not merely a proxy for another.
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return nullptr;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->window() == window && w->isVisibleTo(window) && w->isEnabled())
            return w;
    }
}

bool DosMove::keepsUpDown(const QWidget* control)
{
    const auto arrowsChange = [](const QWidget* w) {
        return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
    };
    if (!control) return false;
    if (arrowsChange(control)) return true;
    // The edit line of a list box or a spin box.
    return qobject_cast<const QLineEdit*>(control) && control->parentWidget() && arrowsChange(control->parentWidget());
}

bool DosMove::eventFilter(QObject* watched, QEvent* event)
{
    if (!active_ || event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || widget != QApplication::focusWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool inEdit = qobject_cast<QLineEdit*>(widget) != nullptr;
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    bool forward = false, move = false;
    // Alt or Ctrl with an arrow is the control's own (Alt+Down opens a drop-down).
    const bool plainArrow = !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && plainArrow) {
        // A control whose value the arrows change keeps them.
        move = options_.testFlag(MoveOnUpDown) && !keepsUpDown(widget);
        forward = key->key() == Qt::Key_Down;
    } else if (isReturn && options_.testFlag(MoveOnEnter)) {
        move = forward = true;
    }
    if (!move) return isReturn && inEdit && editNoBeep_;   // Return never reaches an edit box
    if (QWidget* target = nextTabStop(window_, widget, forward)) target->setFocus(Qt::TabFocusReason);
    // The key that moved the focus goes no further: it must not also change
    // the control it left.
    return true;
}

} // namespace pemvora::widgets
