// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/qtuiservices.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace pemvora::ui {

namespace {

// Qt reads the std::string as UTF-8, the encoding every text of these services uses.
QString q(const std::string& s) { return QString::fromStdString(s); }

// The Chinese of the standard buttons, with the keys that answer them (Y, N;
// Esc and Enter for 取消 and 确定) as the locale's texts have them.
void speakChinese(QMessageBox& box)
{
    // Each standard button is paired with its Chinese text; the & before Y and N makes that letter
    // the button's keyboard accelerator.
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } texts[] = {{QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"}, {QMessageBox::Cancel, "取消"},
                 {QMessageBox::Ok, "确定"}};
    // A box shows only some of these buttons; button() gives null for the others, which are
    // skipped.
    for (const auto& t : texts)
        if (QAbstractButton* b = box.button(t.button)) b->setText(QString::fromUtf8(t.text));
}

} // namespace

// The services live in a function-local static, so the pointer handed to setProgramServices stays
// valid until the program exits; a second call only changes the language of the same object.
void useQtServices(ProgramLanguage language)
{
    static QtUiServices qtServices;
    qtServices.setLanguage(language);
    setProgramServices(&qtServices);
}

// Chinese only when the program speaks it and no window from parent up through its ancestors
// carries kFollowsLocaleProperty; with no active window, parent is null, the loop does not run and
// the answer is Chinese.
bool QtUiServices::chinese(const QWidget* parent) const
{
    if (language_ != ProgramLanguage::Chinese) return false;
    for (const QWidget* w = parent; w; w = w->parentWidget())
        if (w->property(kFollowsLocaleProperty).toBool()) return false;
    return true;
}

Answer QtUiServices::message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons)
{
    // The box is parented to the active window, so chinese() judges by that window's ancestry.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(q(caption));
    box.setText(q(text));
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    // Yes and No as for YesNo, but Enter presses No.
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // The texts are set after setStandardButtons, because the buttons only exist once they are
    // set.
    if (chinese(box.parentWidget())) speakChinese(box);
    // exec blocks until the box closes; any result other than Yes, No or Ok is read as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

void QtUiServices::error(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), q(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    if (chinese(box.parentWidget())) speakChinese(box);
    box.exec();
}

namespace {

// Only the two button texts change for Chinese; an exec that is not accepted reads as a cancel.
std::optional<std::string> askText(QInputDialog& dialog, bool chinese)
{
    if (chinese) {
        dialog.setOkButtonText(QString::fromUtf8("确定"));
        dialog.setCancelButtonText(QString::fromUtf8("取消"));
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

} // namespace

std::optional<std::string> QtUiServices::password(const std::string& caption, const std::string& prompt)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(q(caption));
    dialog.setLabelText(q(prompt));
    dialog.setTextEchoMode(QLineEdit::Password);
    return askText(dialog, chinese(dialog.parentWidget()));
}

std::optional<std::string> QtUiServices::input(const std::string& caption, const std::string& prompt,
                                               const std::string& initial)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(q(caption));
    dialog.setLabelText(q(prompt));
    dialog.setTextValue(q(initial));
    return askText(dialog, chinese(dialog.parentWidget()));
}

std::optional<std::string> QtUiServices::saveFileName(const std::string& caption, const std::string& proposed,
                                                      const std::vector<std::string>& filters)
{
    QStringList nameFilters;
    for (const std::string& f : filters) nameFilters << q(f);
    // QFileDialog takes its filters as one string with ;; between them, e.g. "PDF 文件 (*.pdf)" and
    // "All (*)" become "PDF 文件 (*.pdf);;All (*)".
    QFileDialog dialog(QApplication::activeWindow(), q(caption), QString(), nameFilters.join(QStringLiteral(";;")));
    // The proposed path splits into folder and name: "/tmp/out.pdf" opens in /tmp with out.pdf
    // filled in; a relative path's folder is taken against the current directory.
    const QFileInfo start(q(proposed));
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const bool inChinese = chinese(dialog.parentWidget());
    if (inChinese) {
        // Qt's own dialog, whose labels can be given; its question before
        // replacing a file would speak the locale's language: ours asks.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8("保存在:"));
        dialog.setLabelText(QFileDialog::FileName, QString::fromUtf8("文件名:"));
        dialog.setLabelText(QFileDialog::FileType, QString::fromUtf8("保存类型:"));
        dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8("保存"));
        dialog.setLabelText(QFileDialog::Reject, QString::fromUtf8("取消"));
    }
    // The first filter is the one chosen at first; with no filters none is selected.
    if (!nameFilters.isEmpty()) dialog.selectNameFilter(nameFilters.front());
    // Each accepted file is returned unless, in Chinese mode, it exists and the user answers No to
    // our question; then the dialog opens again. A cancel, or an accept with no file, ends with
    // nullopt.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString file = dialog.selectedFiles().front();
        // In locale mode Qt has already asked before replacing an existing file, so its answer
        // stands.
        if (!inChinese || !QFileInfo::exists(file)) return file.toStdString();
        const std::string question = "文件“" + file.toStdString() + "”已存在,是否替换?";
        // The question uses YesNo, so Enter replaces the file; No loops back to the dialog.
        if (message(question, caption, Icon::Question, Buttons::YesNo) == Answer::Yes) return file.toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> QtUiServices::openFileName(const std::string& caption, const std::string& folder,
                                                      const std::vector<std::string>& filters)
{
    QStringList nameFilters;
    for (const std::string& f : filters) nameFilters << q(f);
    QFileDialog dialog(QApplication::activeWindow(), q(caption), q(folder), nameFilters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets the dialog accept only a file that already exists; the dialog starts in
    // `folder`.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (chinese(dialog.parentWidget())) {
        // Qt's own dialog, whose labels can be given.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8("查找范围:"));
        dialog.setLabelText(QFileDialog::FileName, QString::fromUtf8("文件名:"));
        dialog.setLabelText(QFileDialog::FileType, QString::fromUtf8("文件类型:"));
        dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8("打开"));
        dialog.setLabelText(QFileDialog::Reject, QString::fromUtf8("取消"));
    }
    if (!nameFilters.isEmpty()) dialog.selectNameFilter(nameFilters.front());
    // A cancel, or an accept with no selected file, gives nullopt; otherwise the first selected
    // file's full path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace pemvora::ui
