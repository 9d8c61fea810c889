// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window, its toolbar and commands, the find dialog and the
// embedded preview control.

#include "report/preview/preview_widgets.h"

#include "platform/icons/icons.h"
#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/pdf_export_qt.h"
#include "report/engine/print_dialog_widgets.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/preview/preview_keys.h"
#include "report/printer/printing_context.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>
#include <filesystem>

namespace pemvora::report {

namespace {

QString engineQString(const std::string& gbk)
{
    // Falls back to the raw bytes as Latin-1, cut at the first NUL by c_str, so a title that is
    // not valid GBK still gives a caption.
    try {
        return text::toQString(gbk);
    } catch (const std::exception&) {
        return QString::fromLatin1(gbk.c_str());
    }
}

// A file name from a dialog as the engine takes it (GBK); nullopt when it
// cannot be held in GBK.
std::optional<std::string> engineFileName(const QString& name)
{
    try {
        // Also used for the search text in Find, which therefore has to be representable in GBK as
        // well.
        return text::fromQString(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// QT_TRANSLATE_NOOP only marks the string for the translator in the PreviewCommands context; tr()
// translates it where it is used.
const char* const kReportFileFilter = QT_TRANSLATE_NOOP("pemvora::report::PreviewCommands", "Report file (*.frp)");

} // namespace

QString previewCaption(const TfrReport& report)
{
    QString caption = QCoreApplication::translate("pemvora::report::TfrPreviewForm", "Preview");
    // With an empty title the caption is just the translated "Preview".
    if (!report.Title.empty()) caption += QStringLiteral(" - ") + engineQString(report.Title);
    return caption;
}

// ---------------------------------------------------------------- find dialog

TfrPreviewSearchForm::TfrPreviewSearchForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrPreviewSearchForm"));
    setWindowTitle(tr("Find text"));
    auto* label = new QLabel(tr("Text to &find"), this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("FindText"));
    // The buddy lets the label's Alt+F mnemonic move the focus into the text field.
    label->setBuddy(text_);

    auto* options = new QGroupBox(tr("Options"), this);
    caseSensitive_ = new QCheckBox(tr("&Case sensitive"), options);
    (new QVBoxLayout(options))->addWidget(caseSensitive_);

    auto* origin = new QGroupBox(tr("Origin"), this);
    firstPage_ = new QRadioButton(tr("&1st page"), origin);
    auto* currentPage = new QRadioButton(tr("Current &page"), origin);
    // A new search starts from the first page unless the user picks the current page.
    firstPage_->setChecked(true);
    auto* originLayout = new QVBoxLayout(origin);
    originLayout->addWidget(firstPage_);
    originLayout->addWidget(currentPage);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button texts are set again so that they come from this class's translations.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(options);
    groups->addWidget(origin);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(text_);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

bool TfrPreviewSearchForm::CaseSensitive() const { return caseSensitive_->isChecked(); }
bool TfrPreviewSearchForm::FromFirstPage() const { return firstPage_->isChecked(); }

void TfrPreviewSearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus goes into the text field, with its text selected, once the dialog is shown.
    text_->setFocus();
    text_->selectAll();
}

// ---------------------------------------------------------------- commands

PreviewCommands::PreviewCommands(PreviewSession& session, PreviewArea& area, QWidget& toolbarParent, bool inWindow,
                                 std::function<void()> close)
    : session_(session), area_(area), inWindow_(inWindow), close_(std::move(close))
{
    // The PDF filter is the first export filter, so in Save it is listed right after the
    // prepared-report file entry.
    ExportFilters.push_back([] { return std::make_unique<TfrPdfExportFilter>(); });
    toolbar_ = new QWidget(&toolbarParent);
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setFixedHeight(33);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);

    zoomButton_ = addButton("Zoom", QStringLiteral("100%"), tr("Scale"), Qt::ToolButtonTextOnly);
    zoomButton_->setFixedWidth(53);
    zoomButton_->setWhatsThis(tr("Scale: shows the zoom and opens the zoom menu."));
    addSeparator("Separator1");
    addButton("Open", tr("Open"), tr("Open report"), Qt::ToolButtonIconOnly, "document-open")
        ->setWhatsThis(tr("Open report: reads a prepared report file (.frp) in place of the pages shown."));
    addButton("Save", tr("Save"), tr("Save report"), Qt::ToolButtonIconOnly, "document-save")
        ->setWhatsThis(tr("Save report: writes the pages as a prepared report file (.frp)."));
    addButton("Print", tr("Print"), tr("Print report"), Qt::ToolButtonIconOnly, "document-print")
        ->setWhatsThis(tr("Print report: prints the pages on the selected printer."));
    addButton("PageSetup", tr("Page setup"), tr("Page setup"), Qt::ToolButtonIconOnly, "document-page-setup")
        ->setWhatsThis(tr("Page setup: paper and margins of the report."));
    addSeparator("Separator2");
    addButton("Find", tr("Find"), tr("Find text"), Qt::ToolButtonIconOnly, "edit-find")
        ->setWhatsThis(tr("Find text: searches the pages for a text; F3 finds the next one."));
    addButton("Help", tr("Help"), tr("Show help"), Qt::ToolButtonIconOnly, "help-contents");
    addSeparator("Separator3");
    addButton("Exit", tr("Exit"), tr("Close preview"), Qt::ToolButtonIconOnly, "window-close")
        ->setWhatsThis(tr("Close preview: closes this window."));
    bar->addStretch(1);

    zoomMenu_ = new QMenu(toolbar_);
    zoomMenu_->setObjectName(QStringLiteral("ZoomMenu"));
    zoomGroup_ = new QActionGroup(zoomMenu_);
    zoomGroup_->setExclusive(true);
    // Each zoom action keeps its tag as data; Refresh checks the action whose data equals
    // checkedZoomTag of the current zoom.
    const auto addZoom = [&](const QString& caption, int tag) {
        QAction* action = zoomMenu_->addAction(caption);
        action->setCheckable(true);
        action->setData(tag);
        zoomGroup_->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag] { Zoom(tag); });
    };
    for (const int percent : kZoomPercentTags) addZoom(QStringLiteral("%1%").arg(percent), percent);
    // Tags 1, 2 and 3 are the same numbers ConfigureButtons writes to PreviewZoomMode for page
    // width, one page and two pages.
    addZoom(tr("&Page width"), 1);
    addZoom(tr("&Whole page"), 2);
    addZoom(tr("&Two pages"), 3);
    // The separator and the three editing actions are shown or hidden together by ConfigureButtons
    // and PopupZoomMenu.
    editSeparator_ = zoomMenu_->addSeparator();
    editPage_ = zoomMenu_->addAction(tr("Edit page"), this, &PreviewCommands::EditPage);
    addPage_ = zoomMenu_->addAction(tr("Add page"), this, &PreviewCommands::AddPage);
    deletePage_ = zoomMenu_->addAction(tr("Delete page"), this, &PreviewCommands::DeletePage);

    connect(zoomButton_, &QToolButton::clicked, this, [this] {
        // The menu opens at the bottom-left corner of the zoom button, just below it.
        PopupZoomMenu(zoomButton_->mapToGlobal(QPoint(0, zoomButton_->height())), false);
    });
    connect(Button("Open"), &QToolButton::clicked, this, &PreviewCommands::Open);
    connect(Button("Save"), &QToolButton::clicked, this, &PreviewCommands::Save);
    connect(Button("Print"), &QToolButton::clicked, this, &PreviewCommands::Print);
    connect(Button("Find"), &QToolButton::clicked, this, &PreviewCommands::Find);
    connect(Button("Help"), &QToolButton::clicked, this, &PreviewCommands::Help);
    connect(Button("Exit"), &QToolButton::clicked, this, [this] {
        if (close_) close_();
    });
    connect(&area_, &PreviewArea::contextMenuWanted, this, [this](const QPoint& at) {
        // An embedding menu replaces the zoom menu on a right click, editing actions included.
        if (EmbeddingMenu) EmbeddingMenu->popup(at);
        else PopupZoomMenu(at, true);
    });
    connect(&area_, &PreviewArea::editWanted, this, [this] {
        if (editPage_->isVisible()) EditPage();
    });
}

QToolButton* PreviewCommands::addButton(const char* name, const QString& text, const QString& hint, int style,
                                        const char* icon)
{
    auto* button = new QToolButton(toolbar_);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    if (icon) {
        button->setIcon(icons::themeIcon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(20, 20));
    }
    button->setToolTip(hint);
    // The style is passed as an int and cast back to Qt::ToolButtonStyle.
    button->setToolButtonStyle(static_cast<Qt::ToolButtonStyle>(style));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(27);
    // Buttons and separators appear on the toolbar in the order the constructor adds them.
    toolbar_->layout()->addWidget(button);
    return button;
}

void PreviewCommands::addSeparator(const char* name)
{
    auto* line = new QFrame(toolbar_);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    toolbar_->layout()->addWidget(line);
}

QToolButton* PreviewCommands::Button(const char* name) const
{
    // The lookup goes by object name, so every name passed here has to be one given to addButton;
    // ConfigureButtons and HandleKey use the result directly.
    return toolbar_->findChild<QToolButton*>(QString::fromLatin1(name));
}

bool PreviewCommands::editingAllowed() const
{
    // Editing needs both a page editor registered with the engine and a report that allows
    // changing its prepared pages.
    return static_cast<bool>(engine().PreparedPageEditor) && session_.Report().ModifyPrepared;
}

// An empty printer list sends Print to PrintIntoPdf instead of the print dialog.
bool PreviewCommands::hasPrinters() const { return !printing().backend().printerNames().empty(); }

void PreviewCommands::ConfigureButtons()
{
    const TfrReport& report = session_.Report();
    // PreviewButtons is a bit mask; each pb flag shows one button.
    const unsigned buttons = report.PreviewButtons;
    const auto show = [&](const char* name, bool visible) {
        if (QWidget* w = toolbar_->findChild<QWidget*>(QString::fromLatin1(name))) w->setVisible(visible);
    };
    using namespace previewbutton;
    show("Zoom", buttons & pbZoom);
    show("Separator1", buttons & pbZoom);
    show("Open", buttons & pbLoad);
    show("Save", buttons & pbSave);
    show("Print", buttons & pbPrint);
    show("PageSetup", buttons & pbPageSetup);
    show("Find", buttons & pbFind);
    // Help and Exit appear only in the preview window, never in the embedded control.
    const bool help = (buttons & pbHelp) && inWindow_;
    show("Help", help);
    show("Exit", (buttons & pbExit) && inWindow_);
    // Separator3 stays while Find or Help is visible; Separator2 is never hidden.
    show("Separator3", (buttons & pbFind) || help);
    // Without a printer the pages print into a PDF file: the button says so.
    Button("Print")->setToolTip(hasPrinters() ? tr("Print report")
                                              : tr("Print report: no printer is installed, the pages go into a PDF file"));
    // Page setup needs the platform's page setup dialog over the printer
    // wrapper, which this system does not have yet: the button stays off.
    Button("PageSetup")->setEnabled(false);

    const bool editing = editingAllowed();
    // Editing actions follow editingAllowed here; PopupZoomMenu sets them again each time the menu
    // opens.
    for (QAction* a : {editSeparator_, editPage_, addPage_, deletePage_}) a->setVisible(editing);

    EngineContext& e = engine();
    switch (report.InitialZoom) {
    case TfrPreviewZoom::pzPageWidth: e.PreviewZoomMode = 1; break;
    case TfrPreviewZoom::pzOnePage: e.PreviewZoomMode = 2; break;
    case TfrPreviewZoom::pzTwoPages: e.PreviewZoomMode = 3; break;
    // pzDefault leaves the engine's PreviewZoomMode as it was.
    case TfrPreviewZoom::pzDefault: break;
    }
}

void PreviewCommands::Refresh()
{
    const int tag = checkedZoomTag(session_.CurrentZoom());
    for (QAction* a : zoomGroup_->actions()) a->setChecked(a->data().toInt() == tag);
    // If the group's checked action still differs from the current tag, it is cleared so the menu
    // does not show a stale zoom.
    if (QAction* checked = zoomGroup_->checkedAction(); checked && checked->data().toInt() != tag)
        checked->setChecked(false);
    zoomButton_->setText(QString::fromStdString(zoomCaption(session_.CurrentZoom().factor)));
    deletePage_->setEnabled(session_.CanDeletePage());
    // Refresh ends with Sync, so the bars and the page label match the session after every
    // command.
    area_.Sync();
}

void PreviewCommands::Zoom(int tag)
{
    session_.PickZoom(tag);
    Refresh();
}

void PreviewCommands::PopupZoomMenu(const QPoint& globalPosition, bool withEditing)
{
    const bool editing = withEditing && editingAllowed();
    for (QAction* a : {editSeparator_, editPage_, addPage_, deletePage_}) a->setVisible(editing);
    zoomMenu_->popup(globalPosition);
}

void PreviewCommands::Open()
{
    if (!session_.HasPages()) return;
    const QString name = QFileDialog::getOpenFileName(area_.window(), tr("Open"), QString(),
                                                      tr(kReportFileFilter));
    if (name.isEmpty()) return;
    const std::optional<std::string> file = engineFileName(name);
    try {
        // An unconvertible name goes through the same catch as a failed open and is shown as an
        // error.
        if (!file) throw PreparedReportError("The file name cannot be held in GBK");
        session_.Open(*file);
    } catch (const std::exception& e) {
        // Engine messages are GBK and are converted to UTF-8 for the message box.
        ui::services().error(text::gbkToUtf8(e.what()));
    }
    // Refresh runs after a failure too, so the view matches whatever state the session kept.
    Refresh();
}

void PreviewCommands::Save()
{
    if (!session_.HasPages()) return;
    // The prepared-report file first (where the report offers it), then one
    // entry per export filter.
    const bool preparedFile = session_.Report().SavePrepared;
    std::vector<std::unique_ptr<TfrExportFilter>> filters;
    QStringList entries;
    if (preparedFile) entries << tr(kReportFileFilter);
    for (const auto& make : ExportFilters) {
        filters.push_back(make());
        entries << QStringLiteral("%1 (*%2)")
                       .arg(QCoreApplication::translate("ExportFilter", filters.back()->Description().c_str()),
                            engineQString(filters.back()->Extension()));
    }
    QString selected = entries.front();
    const QString name = QFileDialog::getSaveFileName(area_.window(), tr("Save"), QString(), entries.join(";;"),
                                                      &selected);
    if (name.isEmpty()) return;
    const std::optional<std::string> file = engineFileName(name);
    // With the report file offered, entries are ["Report file", "PDF"]: picking PDF gives 1 - 1 =
    // 0, filters[0], and picking the report file gives -1, a prepared save; an unknown selection
    // counts as the first entry.
    const qsizetype entry = std::max<qsizetype>(entries.indexOf(selected), 0) - (preparedFile ? 1 : 0);
    try {
        if (!file) throw PreparedReportError("The file name cannot be held in GBK");
        if (entry < 0) {
            session_.Save(*file);
        } else {
            TfrExportFilter& filter = *filters[static_cast<std::size_t>(entry)];
            std::filesystem::path path(*file);
            // The extension is always replaced by the filter's, whatever the user typed.
            path.replace_extension(filter.Extension());
            // The export runs inside RunOnReportPages, as printing and editing do.
            session_.RunOnReportPages([&] { ExportPreparedPages(session_.Report(), filter, path.string()); });
        }
    } catch (const std::exception& e) {
        ui::services().error(text::gbkToUtf8(e.what()));
    }
    Refresh();
}

void PreviewCommands::Print()
{
    if (!session_.HasPages()) return;
    if (!hasPrinters()) {
        PrintIntoPdf();
        return;
    }
    TfrReport& report = session_.Report();
    // The current page is taken before the dialog opens and handed to PrintFromPreview.
    const int page = session_.CurrentPage();
    QtPrintDialog dialog(area_.window());
    try {
        session_.RunOnReportPages([&] { PrintFromPreview(report, page, dialog); });
    } catch (const std::exception& e) {
        ui::services().error(text::gbkToUtf8(e.what()));
    }
    Refresh();
}

void PreviewCommands::PrintIntoPdf()
{
    ui::UiServices& ui = ui::services();
    // Only a Yes answer goes on to the PDF route.
    if (ui.question(tr("No printer is installed: the pages cannot be printed.\n"
                       "Print them into a PDF file instead?").toStdString(),
                    tr("Print").toStdString()) != ui::Answer::Yes)
        return;
    TfrReport& report = session_.Report();
    // The suggested name is the report title, or "Report" without one, plus ".pdf", placed in the
    // home directory.
    const QString name = (report.Title.empty() ? tr("Report") : engineQString(report.Title)) + QStringLiteral(".pdf");
    const std::optional<std::string> chosen =
        ui.saveFileName(tr("Print into a PDF file").toStdString(), QDir::home().filePath(name).toStdString(),
                        {tr("PDF file (*.pdf)").toStdString()});
    if (!chosen) return;
    QString file = QString::fromStdString(*chosen);
    // The check ignores case: "out" becomes "out.pdf" while "OUT.PDF" is kept as it is.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
    try {
        bool printed = false;
        {
            // The PDF file is the printer: what a print tells (a cheque
            // program's journal) hears it went there.
            const ScopedPdfPrinting pdf(file);
            session_.RunOnReportPages([&] { printed = PrintPreparedReport(report, {}, 1, false); });
        }
        // The message appears only when PrintPreparedReport reports that it printed.
        if (printed)
            ui.message(tr("The pages were printed into %1.").arg(file).toStdString(), tr("Print").toStdString(),
                       ui::Icon::Information);
    } catch (const std::exception& e) {
        ui.error(text::gbkToUtf8(e.what()));
    }
    Refresh();
}

void PreviewCommands::Find()
{
    if (!session_.HasPages()) return;
    TfrPreviewSearchForm form(area_.window());
    if (form.exec() != QDialog::Accepted) return;
    const std::optional<std::string> text = engineFileName(form.TextEdit().text());
    // A text that cannot be held in GBK, or an empty one, ends the search with no message.
    if (!text || text->empty()) return;
    showFound(session_.Find(*text, form.CaseSensitive(), form.FromFirstPage()));
}

void PreviewCommands::FindNext()
{
    if (!session_.HasSearchText()) return;
    showFound(session_.FindNext());
}

void PreviewCommands::showFound(bool found)
{
    (void)found;   // a text that does not occur shows nothing
    QCoreApplication::processEvents();
    Refresh();
}

// What's This mode makes the next click show the setWhatsThis text of the toolbar buttons, the
// page box or the labels.
void PreviewCommands::Help() { QWhatsThis::enterWhatsThisMode(); }

void PreviewCommands::EditPage()
{
    if (!editingAllowed() || !session_.HasPages()) return;
    // The session's page is 1-based while the editor takes a 0-based index.
    const int index = session_.CurrentPage() - 1;
    try {
        session_.RunOnReportPages([&] { engine().PreparedPageEditor(session_.Report(), index); });
    } catch (const std::exception& e) {
        ui::services().error(text::gbkToUtf8(e.what()));
    }
    Refresh();
}

void PreviewCommands::AddPage()
{
    if (!editingAllowed()) return;
    session_.AddPage();
    Refresh();
}

void PreviewCommands::DeletePage()
{
    // A page is removed only when the session allows it and the user answers Yes.
    if (!editingAllowed() || !session_.CanDeletePage()) return;
    if (ui::services().question(tr("Remove this page?").toStdString(), tr("Confirm").toStdString()) != ui::Answer::Yes)
        return;
    session_.DeletePage();
    Refresh();
}

bool PreviewCommands::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    PreviewKeyState state;
    state.hasPages = session_.HasPages();
    // Print counts as available only when the button is shown on the toolbar and enabled.
    state.printEnabled = Button("Print")->isVisibleTo(toolbar_) && Button("Print")->isEnabled();
    state.editShown = editingAllowed();
    state.hasSearchText = session_.HasSearchText();
    QScrollBar& v = area_.VerticalBar();
    QScrollBar& h = area_.HorizontalBar();
    using C = PreviewCommand;
    switch (previewCommandForKey(key, modifiers, state)) {
    case C::None: return false;
    // Line and screen scrolling go through the bars, whose valueChanged handlers move the session,
    // so the bars' ranges clamp them.
    case C::LineUp: v.setValue(v.value() - v.singleStep()); break;
    case C::LineDown: v.setValue(v.value() + v.singleStep()); break;
    case C::LineLeft: h.setValue(h.value() - h.singleStep()); break;
    case C::LineRight: h.setValue(h.value() + h.singleStep()); break;
    case C::ScreenUp: v.setValue(v.value() - v.pageStep()); break;
    case C::ScreenDown: v.setValue(v.value() + v.pageStep()); break;
    // Page moves go to the session directly and are followed by Sync for the bars and the label.
    case C::PreviousPage: session_.GoToPage(session_.CurrentPage() - 1); area_.Sync(); break;
    case C::NextPage: session_.GoToPage(session_.CurrentPage() + 1); area_.Sync(); break;
    case C::FirstPage: session_.GoToPage(1); area_.Sync(); break;
    case C::LastPage: session_.GoToPage(session_.PageCount()); area_.Sync(); break;
    case C::ZoomMenu: PopupZoomMenu(zoomButton_->mapToGlobal(QPoint(0, zoomButton_->height())), false); break;
    case C::Exit: if (close_) close_(); break;
    case C::FindNext: FindNext(); break;
    case C::Open: Open(); break;
    case C::Save: Save(); break;
    case C::Print: Print(); break;
    case C::Find: Find(); break;
    case C::EditPage: EditPage(); break;
    }
    // Every command other than None counts as handled, so the event filter consumes the key.
    return true;
}

// ---------------------------------------------------------------- the window

TfrPreviewForm::TfrPreviewForm(TfrReport& report, QWidget* parent) : QDialog(parent), session_(report)
{
    setObjectName(QStringLiteral("TfrPreviewForm"));
    // Its message boxes speak the locale's language, as it does.
    setProperty(ui::kFollowsLocaleProperty, true);
    setWindowTitle(previewCaption(report));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    area_ = new PreviewArea(session_, this);
    commands_ = std::make_unique<PreviewCommands>(session_, *area_, *this, true, [this] {
        // A modal preview ends its exec through accept; a non-modal one closes and, with
        // WA_DeleteOnClose, deletes itself.
        if (session_.Report().ModalPreview) accept();
        else close();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&commands_->Toolbar());
    layout->addWidget(area_, 1);
    resize(800, 600);

    // Key preview: the window sees every key first, wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
}

TfrPreviewForm::~TfrPreviewForm() = default;

void TfrPreviewForm::Show()
{
    restoreGeometryFromSettings();
    // ConfigureButtons writes the engine's PreviewZoomMode before ResetView and Refresh run.
    session_.TakePages();
    commands_->ConfigureButtons();
    session_.ResetView(true);
    commands_->Refresh();
    if (session_.Report().ModalPreview) {
        // exec blocks until the preview closes; InstallPreview deletes a modal form after Show
        // returns.
        exec();
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
}

bool TfrPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // Keys of the window's own controls; the zoom menu and dialogs keep theirs.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of other windows, such as the zoom menu and dialogs, go to their normal handling.
    if (widget == nullptr || widget->window() != this) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (commands_->HandleKey(key->key(), key->modifiers())) return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the preview handles are not shortcuts of the focused control.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override keeps Escape from acting as a shortcut, so it reaches this filter
        // as a key press and goes to HandleKey.
        if (key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The page box takes the focus so keys and the wheel act on the pages from the start.
    area_->PageBox().setFocus();
}

void TfrPreviewForm::done(int result)
{
    // Accept, reject and closing the dialog all pass through done, so the geometry is saved
    // however the preview ends.
    saveGeometryToSettings();
    QDialog::done(result);
}

namespace {

const QString kFormGroup = QStringLiteral("Form/TfrPreviewForm");

} // namespace

void TfrPreviewForm::restoreGeometryFromSettings()
{
    QSettings settings(QStringLiteral("Vorlentrix"), QCoreApplication::applicationName());
    settings.beginGroup(kFormGroup);
    // Without a screen a 1024 by 768 area is assumed.
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The first time the window takes the whole screen, also where no window
    // manager maximises it.
    const int x = settings.value(QStringLiteral("XPosition"), available.left()).toInt();
    const int y = settings.value(QStringLiteral("YPosition"), available.top()).toInt();
    const int w = settings.value(QStringLiteral("Width"), available.width()).toInt();
    const int h = settings.value(QStringLiteral("Height"), available.height()).toInt();
    const bool maximized = settings.value(QStringLiteral("Maximized"), true).toBool();
    // Positions from another screen layout are brought back onto this one.
    QRect normal(x, y, std::clamp(w, 200, std::max(200, available.width())),
                 std::clamp(h, 150, std::max(150, available.height())));
    // A window lying wholly off this screen is moved to its top-left corner, keeping its size.
    if (!available.intersects(normal)) normal.moveTopLeft(available.topLeft());
    setGeometry(normal);
    if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrPreviewForm::saveGeometryToSettings()
{
    QSettings settings(QStringLiteral("Vorlentrix"), QCoreApplication::applicationName());
    settings.beginGroup(kFormGroup);
    // When maximised, normalGeometry holds the restored size, which is what the next start wants;
    // without it the current geometry is saved.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    settings.setValue(QStringLiteral("XPosition"), normal.x());
    settings.setValue(QStringLiteral("YPosition"), normal.y());
    settings.setValue(QStringLiteral("Width"), normal.width());
    settings.setValue(QStringLiteral("Height"), normal.height());
    settings.setValue(QStringLiteral("Maximized"), isMaximized());
}

// ---------------------------------------------------------------- embedded control

TfrPreview::TfrPreview(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("TfrPreview")); }

TfrPreview::~TfrPreview() = default;

void TfrPreview::Connect(TfrReport& report)
{
    Disconnect();
    // Each Connect builds a new session, area and command set after Disconnect has removed the old
    // ones.
    session_ = std::make_unique<PreviewSession>(report);
    area_ = new PreviewArea(*session_, this);
    // The embedded control scrolls three times as far per wheel notch.
    area_->WheelMultiplier = 3;
    area_->ShowBars(ScrollBars == ssVertical || ScrollBars == ssBoth,
                    ScrollBars == ssHorizontal || ScrollBars == ssBoth);
    commands_ = std::make_unique<PreviewCommands>(*session_, *area_, *this, false, nullptr);
    commands_->Toolbar().setVisible(ShowToolbar);
    // A PopupMenu of the control replaces the zoom menu on a right click.
    commands_->EmbeddingMenu = PopupMenu;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&commands_->Toolbar());
    layout->addWidget(area_, 1);
    connect(area_, &PreviewArea::pageChanged, this, [this](int page) {
        if (OnPageChanged) OnPageChanged(*this, page);
    });
    // The filter on the parent lets the embedding window's mouse wheel scroll the pages.
    if (parentWidget()) parentWidget()->installEventFilter(this);

    // Same order as TfrPreviewForm::Show: pages, buttons and zoom mode, view, then Refresh.
    session_->TakePages();
    commands_->ConfigureButtons();
    session_->ResetView(true);
    commands_->Refresh();
}

void TfrPreview::Disconnect()
{
    if (!session_) return;
    // The teardown runs in reverse: the parent filter goes and the pages are given back before any
    // widget is deleted.
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    session_->GiveBackPages();
    delete layout();
    // The toolbar is a child of this control, so it is deleted here explicitly.
    delete &commands_->Toolbar();
    commands_.reset();
    // The area holds a reference to the session, so it is deleted before the session is reset.
    delete area_;
    area_ = nullptr;
    session_.reset();
}

// 0 while no report is connected.
int TfrPreview::CurrentPage() const { return session_ ? session_->CurrentPage() : 0; }

bool TfrPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The embedding window's mouse wheel scrolls the pages.
    if (area_ && watched == parentWidget() && event->type() == QEvent::Wheel) {
        // The wheel event is handed to the page box and consumed, so the parent does not handle it
        // as well.
        QCoreApplication::sendEvent(&area_->PageBox(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- presenter

void InstallPreview()
{
    engine().Presenters.Preview = [](TfrReport& report, const std::string& caption) {
        if (report.Preview != nullptr) {
            // A report with an embedded preview shows its pages there and opens no window.
            report.Preview->Connect(report);
            return;
        }
        auto* form = new TfrPreviewForm(report);
        // The caption given to the presenter replaces the one the constructor built from the
        // report title.
        form->setWindowTitle(engineQString(caption));
        if (report.ModalPreview) {
            form->Show();
            // Show returns only after exec for a modal preview, so the form can be deleted here.
            delete form;
        } else {
            form->Show();   // deletes itself when closed
        }
    };
}

} // namespace pemvora::report
