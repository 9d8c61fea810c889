// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/object_inspector.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "platform/value/numbertext.h"
#include "report/designer/designer_geometry.h"
#include "report/model/pixel_limits.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

#include <fmt/format.h>

#include <cmath>

namespace pemvora::report {

namespace {

QString q(std::string_view gbk) { return text::toQString(gbk); }

bool has(std::uint16_t bits, std::uint16_t bit) { return (bits & bit) != 0; }

QString colorText(Color c)
{
    if (c == kNoColor) return QStringLiteral("clNone");
    // Packs the value as eight upper-case hex digits after a dollar sign, so 255 shows as
    // "$000000FF"; kNoColor alone shows as "clNone".
    return QString::fromStdString(fmt::format("${:08X}", c));
}

// Reads the forms colorText writes and also plain C-style numbers. "clNone" matches in any case,
// and "$00FF0000" becomes "0x00FF0000", which parses as 16711680. Anything unparsable or above 32
// bits gives nullopt.
std::optional<Color> parseColor(QString t)
{
    t = t.trimmed();
    if (t.compare(QStringLiteral("clNone"), Qt::CaseInsensitive) == 0) return kNoColor;
    if (t.startsWith('$')) t = "0x" + t.mid(1);
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, 0);
    if (!ok || v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<Color>(v);
}

// The editors the designer has; properties with another editor show their value only.
bool editorAvailable(PropertyEditor e)
{
    return e == PropertyEditor::Memo || e == PropertyEditor::Script || e == PropertyEditor::Tag
        || e == PropertyEditor::Font || e == PropertyEditor::Restrictions || e == PropertyEditor::Picture;
}

// Pairs values with names only up to the shorter of the two lists and skips null values. The first
// value whose text matches gives its name; with no match the raw text is shown.
QString enumText(const TfrPropRec& p, const Value& v)
{
    for (std::size_t i = 0; i < p.EnumValues.size() && i < p.EnumNames.size(); ++i)
        if (!p.EnumValues[i].isNull() && p.EnumValues[i].toText() == v.toText()) return q(p.EnumNames[i]);
    return q(v.toText());
}

} // namespace

ObjectInspector::ObjectInspector(DesignerDocument& document, QWidget* parent)
    : QTableWidget(0, 2, parent), doc_(document)
{
    setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // itemChanged also fires while refresh fills the table, so filling_ drops those calls. Only
    // the value column commits.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != 1) return;
        // Here the view is inside its editor's commit: no rebuild until it returns.
        committing_ = true;
        commit(item->row(), item->text());
        committing_ = false;
        // The deferred rebuild is queued rather than run, because the view's editor commit has not
        // yet returned at this point.
        if (refreshAfterCommit_) {
            refreshAfterCommit_ = false;
            scheduleRefresh();
        }
    });
    // Every observer callback only schedules a refresh. The destructor unregisters, so the
    // document never calls back into a destroyed inspector.
    doc_.addObserver(this);
    refresh();
}

ObjectInspector::~ObjectInspector() { doc_.removeObserver(this); }

// Coalesces any number of notifications into one rebuild on the next event-loop turn. Because the
// timer's context object is this inspector, the rebuild is dropped if the inspector is destroyed
// first.
void ObjectInspector::scheduleRefresh()
{
    // Commands run from the inspector's own widgets: rebuild after they return.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

// The property list comes from the first selected view. With nothing selected the page is both the
// subject and the only object edited.
TfrObject* ObjectInspector::subject() const
{
    const std::vector<TfrView*> selected = doc_.selection();
    if (selected.empty()) return &doc_.page();
    return selected.front();
}

// Matches property names case-insensitively and tolerates empty cells in the name column.
int ObjectInspector::rowOf(const QString& name) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text().compare(name, Qt::CaseInsensitive) == 0) return r;
    return -1;
}

// A property gets a row only if every selected view has it. Single-selection properties are left
// out when more than one view is selected. With the page as subject the selection is empty, so
// both checks pass. Differing values show as an empty cell.
void ObjectInspector::refresh()
{
    if (committing_) {
        refreshAfterCommit_ = true;
        return;
    }
    filling_ = true;
    clearContents();
    setRowCount(0);
    const std::vector<TfrView*> selected = doc_.selection();
    TfrObject* first = subject();
    first->EnsureProperties();
    // With units 0, a non-Float Length shows the stored integer, for example "12". Float lengths
    // show one decimal, and other units show two decimals of the converted value.
    const int units = doc_.options().Units;
    for (const TfrPropRec& p : first->Properties()) {
        if (p.TypeBits == 0) continue;
        if (has(p.TypeBits, prop::SingleSelection) && selected.size() > 1) continue;
        bool everywhere = true;
        for (TfrView* v : selected) {
            v->EnsureProperties();
            if (!v->FindProperty(p.Name)) everywhere = false;
        }
        if (!everywhere) continue;

        Value value = first->GetProperty(p.Name);
        bool same = true;
        for (TfrView* v : selected)
            if (!(v->GetProperty(p.Name) == value)) same = false;

        const int row = rowCount();
        insertRow(row);
        auto* nameItem = new QTableWidgetItem(q(p.Name));
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, 0, nameItem);

        QString shown;
        if (!same) shown.clear();
        else if (has(p.TypeBits, prop::Enumeration)) shown = enumText(p, value);
        else if (has(p.TypeBits, prop::Boolean)) shown = value.toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
        else if (has(p.TypeBits, prop::Color)) shown = colorText(toColor(value));
        else if (has(p.TypeBits, prop::Length)) {
            const double v = pixelsToUnits(value.toNumber(), units);
            shown = units == 0 && !has(p.TypeBits, prop::Float) ? QString::number(value.toInteger())
                                                                 : QString::number(v, 'f', units == 0 ? 1 : 2);
        } else if (!value.isEmptyOrNull()) {
            shown = q(value.toText());
            // Multi-line text is shown on one row, with each CRLF replaced by " | ".
            shown.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
        }
        auto* valueItem = new QTableWidgetItem(shown);
        // Enumerations and booleans are not typed into; they get a combo box below. Other
        // text-like types are edited in the cell.
        const bool editableText = !has(p.TypeBits, prop::Enumeration) && !has(p.TypeBits, prop::Boolean)
            && (has(p.TypeBits, prop::Text) || has(p.TypeBits, prop::Integer) || has(p.TypeBits, prop::Float)
                || has(p.TypeBits, prop::Length) || has(p.TypeBits, prop::Color));
        valueItem->setFlags(editableText ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                                         : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        setItem(row, 1, valueItem);

        // The name and the record are copied because the lambdas run later, after this refresh's
        // property list may have been rebuilt.
        const std::string name = p.Name;
        if (has(p.TypeBits, prop::Enumeration) || has(p.TypeBits, prop::Boolean)) {
            auto* combo = new QComboBox;
            if (has(p.TypeBits, prop::Boolean)) combo->addItems({QStringLiteral("False"), QStringLiteral("True")});
            else
                for (const std::string& n : p.EnumNames) combo->addItem(q(n));
            // Mixed values, or a value whose text is not in the list, leave the combo with no
            // current item.
            combo->setCurrentIndex(same ? combo->findText(shown) : -1);
            const TfrPropRec record = p;
            // For booleans, index 1 is True. For enumerations, the index picks the stored value,
            // then the name if values run out, and otherwise leaves an empty Value.
            connect(combo, &QComboBox::activated, this, [this, record, name](int index) {
                Value v;
                if (has(record.TypeBits, prop::Boolean)) v = Value(index == 1);
                else if (std::size_t(index) < record.EnumValues.size()) v = record.EnumValues[std::size_t(index)];
                else if (std::size_t(index) < record.EnumNames.size()) v = Value(record.EnumNames[std::size_t(index)]);
                commitValue(name, v);
            });
            setCellWidget(row, 1, combo);
        } else if (has(p.TypeBits, prop::HasEditor) && editorAvailable(p.Editor)) {
            auto* button = new QPushButton(shown.isEmpty() ? QStringLiteral("...") : shown + QStringLiteral("  ..."));
            button->setStyleSheet(QStringLiteral("text-align: left"));
            const PropertyEditor editor = p.Editor;
            connect(button, &QPushButton::clicked, this,
                    [this, editor, name] { emit editorRequested(editor, QString::fromStdString(name)); });
            setCellWidget(row, 1, button);
        } else if (has(p.TypeBits, prop::Color)) {
            auto* button = new QPushButton(shown);
            connect(button, &QPushButton::clicked, this, [this, name, value] {
                const Color c = resolveColor(toColor(value));
                const QColor chosen = QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)),
                                                             this, tr("Color"));
                if (chosen.isValid()) commitValue(name, colorValue(rgb(chosen.red(), chosen.green(), chosen.blue())));
            });
            setCellWidget(row, 1, button);
        }
    }
    resizeColumnToContents(0);
    filling_ = false;
}

// Nothing selected means the page's property is set; otherwise the document sets it on the
// selection. A rebuild is scheduled either way, so the row shows what was actually stored.
void ObjectInspector::commitValue(const std::string& name, const Value& value)
{
    const std::optional<std::string> refused =
        doc_.selectedCount() == 0 ? doc_.setPageProperty(name, value) : doc_.setProperty(name, value);
    if (refused) refuse(*refused);
    scheduleRefresh();
}

void ObjectInspector::refuse(const std::string& message)
{
    // Told once the editor, combo box or button that committed the value has
    // returned: the message box's event loop runs the rebuild queued by now,
    // which destroys that widget.
    QTimer::singleShot(0, this, [message] {
        ui::services().message(message, tr("Error").toStdString(), ui::Icon::Error);
    });
    scheduleRefresh();
}

// The property is found by the row's name on the current subject. If it no longer exists, the
// typed text is dropped without a message.
void ObjectInspector::commit(int row, const QString& text)
{
    TfrObject* first = subject();
    const std::string name = text::fromQString(item(row, 0)->text());
    const TfrPropRec* p = first->FindProperty(name);
    if (!p) return;
    Value value;
    if (has(p->TypeBits, prop::Color)) {
        const std::optional<Color> c = parseColor(text);
        if (!c) return refuse(tr("\"%1\" is not a colour").arg(text).toStdString());
        value = colorValue(*c);
    } else if (has(p->TypeBits, prop::Length)) {
        QString t = text.trimmed();
        // Commas are read as decimal points, so "1,5" parses as 1.5.
        t.replace(',', '.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok) return refuse(tr("\"%1\" is not a number").arg(text).toStdString());
        const double pixels = unitsToPixels(v, doc_.options().Units);
        if (!(std::abs(pixels) <= double(pixels::kCoordinateLimit)))   // NaN and infinities too
            return refuse(tr("\"%1\" is out of range").arg(text).toStdString());
        // Non-Float lengths are rounded half to even, so 2.5 pixels store 2 and 3.5 store 4.
        value = has(p->TypeBits, prop::Float) ? Value(pixels) : Value(static_cast<long long>(roundHalfEven(pixels)));
    } else {
        std::string gbk;
        // Text is stored as GBK. Characters outside that set refuse the whole value instead of
        // being replaced.
        if (!text::tryUtf8ToGbk(text.toStdString(), gbk))
            return refuse(tr("The text holds characters that a template cannot store (GBK)").toStdString());
        value = Value(gbk);
    }
    commitValue(name, value);
}

} // namespace pemvora::report
