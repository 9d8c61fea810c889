// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

namespace pemvora::widgets {

namespace {

struct Face {
    const char* glyph;
    const char* hint;
};

// Gives each button its glyph and its tooltip; the empty face is returned only for a value that
// matches none of the enumerators.
Face faceOf(Navigator::Button b)
{
    switch (b) {
    case Navigator::Button::First: return {"|◀", "第一条"};
    case Navigator::Button::Prior: return {"◀", "上一条"};
    case Navigator::Button::Next: return {"▶", "下一条"};
    case Navigator::Button::Last: return {"▶|", "最后一条"};
    case Navigator::Button::Insert: return {"+", "增加"};
    case Navigator::Button::Delete: return {"−", "删除"};
    case Navigator::Button::Post: return {"✓", "保存"};
    }
    return {"", ""};
}

// A button of the navigator: never a tab stop of its own; it draws the
// focus mark when the navigator has the focus and this is the marked button.
class NavigatorButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    void setMarked(bool on)
    {
        if (marked_ == on) return;
        marked_ = on;
        update();
    }

protected:
    // Draws the ordinary button first and then lays the focus frame over it, inset 3 pixels on
    // each side, so that the mark sits inside the button's own frame.
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (!marked_) return;
        QStylePainter p(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }

private:
    bool marked_ = false;
};

} // namespace

// The navigator is the only tab stop: it takes the focus by Tab alone, and its buttons take none.
// Buttons are laid out in the order given, and each one keeps the position it was given in
// buttons_.
Navigator::Navigator(std::vector<Button> buttons, QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Button b : buttons) {
        const Face face = faceOf(b);
        auto* tb = new NavigatorButton(this);
        tb->setText(QString::fromUtf8(face.glyph));
        tb->setToolTip(QString::fromUtf8(face.hint));
        tb->setFocusPolicy(Qt::NoFocus);
        tb->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(tb);
        // Read before emplace_back, so it is the new button's own position; a click moves the mark
        // there before clicked is emitted.
        const std::size_t index = buttons_.size();
        buttons_.emplace_back(b, tb);
        connect(tb, &QToolButton::clicked, this, [this, b, index] {
            mark(index);
            emit clicked(b);
        });
    }
}

// Returns nullptr for a button that was not in the list given to the constructor.
QToolButton* Navigator::button(Button b) const
{
    for (const auto& [which, tb] : buttons_)
        if (which == b) return tb;
    return nullptr;
}

// The index is stored even while the navigator has no focus. Every button is refreshed, so at most
// one shows the mark, and none does while the focus is elsewhere. The index is not checked against
// the size.
void Navigator::mark(std::size_t index)
{
    marked_ = index;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        static_cast<NavigatorButton*>(buttons_[i].second)->setMarked(hasFocus() && i == marked_);
}

// Ctrl and Alt combinations, and any key on an empty navigator, go to the base class. Left on the
// first button and Right on the last leave the mark where it is; marked_ is unsigned, so the > 0
// test is what stops it wrapping around.
void Navigator::keyPressEvent(QKeyEvent* event)
{
    if (buttons_.empty() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        if (marked_ > 0) mark(marked_ - 1);
        break;
    case Qt::Key_Right:
        if (marked_ + 1 < buttons_.size()) mark(marked_ + 1);
        break;
    case Qt::Key_Space:
        buttons_[marked_].second->click();   // does nothing while disabled
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Only the three handled keys reach here; every other key has already gone to the base class.
    event->accept();
}

// The base handler runs first, so hasFocus() already reports the new state. Re-marking the same
// index then shows the mark on focus in.
void Navigator::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    mark(marked_);
}

void Navigator::focusOutEvent(QFocusEvent* event)
{
    // Here the same re-marking hides the mark when the focus leaves.
    QWidget::focusOutEvent(event);
    mark(marked_);
}

} // namespace pemvora::widgets
