// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/altkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace pemvora::widgets {

namespace {

class AltKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Alt with Ctrl is AltGr on some keyboards, which types characters.
        const Qt::KeyboardModifiers held = key->modifiers();
        if (!(held & Qt::AltModifier) || held & (Qt::ControlModifier | Qt::MetaModifier)) return false;
        if (key->text().isEmpty() || !key->text().at(0).isPrint()) return false;
        // Shortcuts were matched before the key was sent, so it is one nobody took.
        // Every control that takes typed text accepts input methods.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
    }
};

} // namespace

void keepAltKeysOutOfTextBoxes()
{
    constexpr const char* kName = "pemvora-alt-key-filter";
    if (qApp->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new AltKeyFilter(qApp);
    filter->setObjectName(kName);
    qApp->installEventFilter(filter);
}

} // namespace pemvora::widgets
