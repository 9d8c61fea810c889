// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The object inspector: the registered properties of the selected objects
// (those every selected object has; single-selection ones only for one), or
// of the page when nothing is selected, with their values, edited in place
// through the document's commands. Lengths show in the designer's units.

#include "report/designer/designer_document.h"

#include <QTableWidget>

namespace pemvora::report {

class ObjectInspector : public QTableWidget, public DocumentObserver {
    Q_OBJECT
public:
    ObjectInspector(DesignerDocument& document, QWidget* parent = nullptr);
    ~ObjectInspector() override;

    void pageChanged() override { scheduleRefresh(); }
    void selectionChanged() override { scheduleRefresh(); }
    void documentChanged() override { scheduleRefresh(); }

    // Rebuilds the rows now.
    void refresh();
    // The row of a property, or -1.
    int rowOf(const QString& name) const;

signals:
    // A property with an editor of its own ("..." pressed).
    void editorRequested(PropertyEditor editor, QString propertyName);

private:
    void scheduleRefresh();
    void commit(int row, const QString& text);
    void commitValue(const std::string& name, const Value& value);
    // Shows why a value was refused, after the commit, and shows the property as it is.
    void refuse(const std::string& message);
    TfrObject* subject() const;

    DesignerDocument& doc_;
    bool refreshPending_ = false;
    bool filling_ = false;
    bool committing_ = false;          // an editor's commit is running
    bool refreshAfterCommit_ = false;  // a rebuild asked for while it ran
};

} // namespace pemvora::report
