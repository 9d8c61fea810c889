// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alt and a letter presses a button or opens a menu; it never types the
// letter. Qt hands an Alt key that no shortcut takes (a disabled button's
// letter, or a letter no control answers) to the box that has the focus,
// which types it: Alt+P over a disabled 增加收款单位(P) put a "p" at the end of
// the file name being typed. Once installed, such keys reach no control that
// takes typed text (edit boxes, spin boxes, editable lists, text editors).

namespace pemvora::widgets {

// Installs the filter on the application; again does nothing. Call it after
// the QApplication exists.
void keepAltKeysOutOfTextBoxes();

} // namespace pemvora::widgets
