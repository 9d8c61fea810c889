// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/designer_form.h"

#include "platform/icons/icons.h"
#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/canvas/fontmap.h"
#include "report/designer/background_dialog.h"
#include "report/designer/designer_dialogs.h"
#include "report/designer/designer_page.h"
#include "report/designer/designer_ruler.h"
#include "report/designer/designer_settings.h"
#include "report/designer/text_editor_window.h"
#include "report/designer/object_inspector.h"
#include "report/designer/tfr_designer.h"
#include "report/designer/designer_preview.h"
#include "report/model/engine_context.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemvora::report {

namespace {

QString q(std::string_view gbk) { return text::toQString(gbk); }

// The file dialogs of the window, on GBK names.
class QtFileDialogs : public DesignerFileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}

    // Offers templates and dictionary files in one dialog; openFile tells them apart by extension.
    // Gives nullopt both when the user cancels and when the chosen name cannot be held in GBK, so
    // callers treat both the same way.
    std::optional<std::string> openFileName(const std::string& startDir) override
    {
        // The static QFileDialog call blocks until the user answers and returns an empty string on
        // cancel, which toGbk turns into nullopt.
        const QString name = QFileDialog::getOpenFileName(
            parent_, TfrDesignerForm::tr("Open"), q(startDir),
            TfrDesignerForm::tr("Vorlentrix form (*.frf)") + QStringLiteral(";;")
                + TfrDesignerForm::tr("Vorlentrix dictionary (*.frd)"));
        return toGbk(name);
    }
    // The proposed name, when there is one, is preferred over the start folder as the dialog's
    // starting point.
    std::optional<std::string> saveFileName(const std::string& startDir, const std::string& proposed) override
    {
        // The chosen filter gives the name its extension, and so the form written.
        static const struct {
            const char* filter;
            const char* extension;
        } kForms[] = {
            {"Vorlentrix form (*.frf)", ".frf"},
            {"Vorlentrix3 form (*.fr3)", ".fr3"},
            {"Vorlentrix template (*.frt)", ".frt"},
            {"Vorlentrix dictionary (*.frd)", ".frd"},
        };
        // The filters are listed in table order, so the first entry, the template form, is both
        // the first shown and the default selection.
        QStringList filters;
        for (const auto& f : kForms) filters << QString::fromLatin1(f.filter);
        // Qt writes the filter the user picked back into this variable through the pointer, so
        // after the call it holds the chosen filter rather than the initial one.
        QString selected = filters.front();
        const QString start = q(proposed.empty() ? startDir : proposed);
        const QString name =
            QFileDialog::getSaveFileName(parent_, TfrDesignerForm::tr("Save as"), start, filters.join(";;"), &selected);
        // A cancel or a name outside GBK returns here, before any extension is applied.
        std::optional<std::string> gbk = toGbk(name);
        if (!gbk) return gbk;
        // Matches the chosen filter's text against the table and gives the name that filter's
        // extension through WithExtension. saveAs picks the form to write from the extension, so
        // the filter decides the form.
        for (const auto& f : kForms)
            if (selected == QString::fromLatin1(f.filter)) return WithExtension(*gbk, f.extension);
        // Reached only when the selected filter text matches none of the table's entries; the name
        // is returned unchanged.
        return gbk;
    }

private:
    // Qt names are UTF-16; they go through UTF-8 to GBK because the model holds GBK names. A name
    // with a character GBK cannot hold is reported in an error box and treated like a cancel, so
    // no file is opened or written under a name that could not be stored.
    static std::optional<std::string> toGbk(const QString& name)
    {
        if (name.isEmpty()) return std::nullopt;
        std::string gbk;
        if (!text::tryUtf8ToGbk(name.toStdString(), gbk)) {
            ui::services().message(TfrDesignerForm::tr("A template's file name must be one that GBK can hold: %1").arg(name).toStdString(),
                                   TfrDesignerForm::tr("Error").toStdString(), ui::Icon::Error);
            return std::nullopt;
        }
        return gbk;
    }
    QWidget* parent_;
};

// Maps the options' unit code to the status bar's label: 1 gives millimetres, 2 inches, and any
// other value pixels.
QString unitsName(int units)
{
    return units == 1 ? TfrDesignerForm::tr("MM") : units == 2 ? TfrDesignerForm::tr("Inches") : TfrDesignerForm::tr("Pixels");
}

// Pixels are shown as a whole number. Other units go through pixelsToUnits with one decimal for
// millimetres and two for inches. For example, units 0 and 37 pixels give "37".
QString inUnits(int pixels, int units)
{
    if (units == 0) return QString::number(pixels);
    return QString::number(pixelsToUnits(pixels, units), 'f', units == 1 ? 1 : 2);
}

// Drops the alpha channel and packs only red, green and blue into the model's colour.
Color colorOf(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

// The installed families, GBK. Arial counts as installed when our font
// configuration gives it its metric-compatible face.
std::vector<std::string> installedFamilies()
{
    // The list is in GBK because the new-object font is chosen by model font names.
    std::vector<std::string> families;
    // Asks the font configuration which face actually serves the requested family. The family is
    // listed first only when it resolves to itself or to one of the two compatible faces named
    // here.
    const QString arial = resolveFontFamily(QStringLiteral("Arial"));
    if (arial == QLatin1String("Arial") || arial == QLatin1String("Liberation Sans") || arial == QLatin1String("Arimo"))
        families.emplace_back("Arial");
    // Every family from Qt's font database is added when GBK can hold its name; the others are
    // skipped without notice.
    for (const QString& f : QFontDatabase::families()) {
        std::string gbk;
        if (text::tryUtf8ToGbk(f.toStdString(), gbk)) families.push_back(gbk);
    }
    return families;
}

} // namespace

// ---------------------------------------------------------------- construction

TfrDesignerForm::TfrDesignerForm(TfrReport& report, TfrDesigner* component, QWidget* parent)
    : QMainWindow(parent), report_(report), component_(component), doc_(report), mouse_(doc_)
{
    // The object name identifies the window among Qt objects. The toolbars and the dock get their
    // own names later because saveState and restoreState match them by name.
    setObjectName(QStringLiteral("TfrDesignerForm"));
    // Its message boxes speak the locale's language, as it does.
    setProperty(ui::kFollowsLocaleProperty, true);
    // The form owns the dialogs object; the document only gets a raw pointer to it, through which
    // it asks for file names.
    fileDialogs_ = std::make_unique<QtFileDialogs>(this);
    doc_.setFileDialogs(fileDialogs_.get());
    // Without a component the hooks keep their defaults: the close question stays on, the folders
    // stay empty, and there are no load or save events.
    if (component_) {
        DesignerHooks& hooks = doc_.hooks();
        hooks.CloseQuery = component_->CloseQuery;
        hooks.OpenDir = component_->OpenDir;
        hooks.SaveDir = component_->SaveDir;
        hooks.TemplateDir = component_->TemplateDir;
        hooks.OnLoadReport = component_->OnLoadReport;
        hooks.OnSaveReport = component_->OnSaveReport;
    }
    // Grid and options are copied into the document before the toolbars are built, because
    // updateActions, run at the end of construction, reads them.
    const DesignerWindowSettings settings = readDesignerSettings();
    doc_.grid() = settings.Grid;
    doc_.options() = settings.Options;
    // Gives resetNewObjectFont the installed families computed above, in GBK.
    resetNewObjectFont(installedFamilies());
    // The mouse handler calls this when a band is inserted. The band dialog gets the 22 flags of
    // enabledBandKinds for the page shown at that moment.
    mouse_.chooseBandKind = [this] { return BandDialog::ask(enabledBandKinds(report_, doc_.currentPageIndex()), this); };

    // The order is required. buildCentre creates page_ and scroll_, which menu lambdas use.
    // buildMenus creates the actions and the "toolbarsMenu" child that buildToolbars looks up by
    // name.
    buildCentre();
    buildMenus();
    buildToolbars();

    // The inspector observes the same document. Its dock's object name lets the saved window state
    // place it again.
    inspector_ = new ObjectInspector(doc_);
    inspectorDock_ = new QDockWidget(tr("Object Inspector"), this);
    inspectorDock_->setObjectName(QStringLiteral("TfrInspForm"));
    inspectorDock_->setWidget(inspector_);
    addDockWidget(Qt::RightDockWidgetArea, inspectorDock_);
    // Visibility comes from the settings first; the restored window state below may then override
    // it.
    inspectorDock_->setVisible(settings.InspectorVisible);
    connect(inspector_, &ObjectInspector::editorRequested, this, &TfrDesignerForm::editProperty);

    unitsPanel_ = new QLabel;
    positionPanel_ = new QLabel;
    sizePanel_ = new QLabel;
    // Fixed widths keep the panels from resizing as the position and size texts change length.
    unitsPanel_->setFixedWidth(75);
    positionPanel_->setFixedWidth(230);
    sizePanel_->setFixedWidth(50 + 80);
    statusBar()->addWidget(unitsPanel_);
    statusBar()->addWidget(positionPanel_);
    statusBar()->addWidget(sizePanel_);

    // restoreState needs the toolbars and the dock to exist already with their object names. An
    // empty state, such as on the first run, keeps the default layout built above.
    if (!settings.WindowState.isEmpty()) restoreState(settings.WindowState);
    // The form registers as an observer only after every widget exists, so no notice reaches a
    // half-built window. The four update calls then sync the views once by hand.
    doc_.addObserver(this);
    updateTabs();
    updateCaption();
    updateActions();
    updateStatus();
}

TfrDesignerForm::~TfrDesignerForm()
{
    // Settings are also written in closeEvent. Writing them here as well covers a form that is
    // destroyed without going through a close.
    writeSettings();
    doc_.removeObserver(this);
    // The page and the inspector observe the document: they go before it does
    // (child widgets would otherwise outlive the members).
    delete inspectorDock_;
    // takeCentralWidget hands back the centre, with the page, rulers and tab bar in it. Deleting
    // it here destroys the page while the document it observes still exists.
    delete takeCentralWidget();
}

void TfrDesignerForm::buildCentre()
{
    // The layout is a grid with an empty corner cell, the horizontal ruler above, the vertical
    // ruler to the left and the scrolling area in the remaining cell, with the page tabs below it
    // all.
    auto* centre = new QWidget;
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar;
    // The tabs sit at the bottom edge, under the page.
    tabs_->setShape(QTabBar::RoundedSouth);
    // A tab switch shows that page only if it is not already current. updateTabs blocks the tab
    // bar's signals while it rebuilds, so this does not fire then.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != doc_.currentPageIndex()) doc_.showPage(index);
    });

    page_ = new TfrDesignerPage(doc_, mouse_);
    // Key presses on the page go to handleKey first; a true result means the key was consumed.
    page_->keyHandler = [this](QKeyEvent* e) { return handleKey(e); };
    // The rulers follow the page wherever the scrolling area puts it.
    page_->installEventFilter(this);
    scroll_ = new QScrollArea;
    scroll_->setWidget(page_);
    // Centres the page in the viewport when it is smaller than the visible area.
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Mid);
    horizontalRuler_ = new DesignerRuler(Qt::Horizontal);
    verticalRuler_ = new DesignerRuler(Qt::Vertical);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    // An empty widget fills the corner where the two rulers meet, so each ruler lines up with the
    // scrolling area.
    grid->addWidget(new QWidget, 0, 0);
    grid->addWidget(horizontalRuler_, 0, 1);
    grid->addWidget(verticalRuler_, 1, 0);
    grid->addWidget(scroll_, 1, 1);
    // Stretch 1 gives the rulers and the page all spare height; the tab bar keeps its natural
    // height.
    layout->addLayout(grid, 1);
    layout->addWidget(tabs_);
    setCentralWidget(centre);

    // Scrolling moves the page's origin on screen, so the rulers' zero has to be computed again on
    // every value change.
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateRulers(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateRulers(); });
    // The "Stretched" item and its separator are shown only when the last object in the selection
    // vector exists and is not a subreport. For example, an empty selection, or a memo followed by
    // a subreport, hides both.
    connect(page_, &TfrDesignerPage::popupMenuRequested, this, [this](QPoint at) {
        const std::vector<TfrView*> selected = doc_.selection();
        const bool stretchable = !selected.empty() && selected.back()->ObjectKind != kind::SubReport;
        stretchedItem_->setVisible(stretchable);
        stretchedSeparator_->setVisible(stretchable);
        if (stretchable) stretchedItem_->setChecked(selected.back()->IsStretched());
        popup_->popup(at);
    });
    connect(page_, &TfrDesignerPage::editRequested, this, &TfrDesignerForm::openEditor);
    // Dialog pages have no page options, so the request is ignored there.
    connect(page_, &TfrDesignerPage::pageOptionsRequested, this, [this] {
        if (!doc_.isDialogPage()) showPageOptions();
    });
    // Checks the objects-bar button of whatever tool the mouse handler holds after the insert, so
    // the bar matches it. The cursor goes back to the arrow, and the editor opens only when the
    // page asks for it.
    connect(page_, &TfrDesignerPage::objectInserted, this, [this](TfrView*, bool openEditorNow) {
        if (toolActions_.count(mouse_.tool())) toolActions_[mouse_.tool()]->setChecked(true);
        page_->setCursor(Qt::ArrowCursor);
        if (openEditorNow) openEditor(false);
    });
}

// Registers the action under its untranslated caption and, if given, its hint, both mapping to the
// same action. A later action with the same text replaces the earlier one in the map. The form is
// the parent, so the action lives as long as the window.
QAction* TfrDesignerForm::makeAction(const char* caption, const QKeySequence& shortcut, std::function<void()> run,
                                     const char* hint)
{
    // Shown translated; found by the English texts, whatever the language.
    auto* a = new QAction(tr(caption), this);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    if (hint) a->setToolTip(tr(hint));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    actions_[QString::fromUtf8(caption)] = a;
    if (hint) actions_[QString::fromUtf8(hint)] = a;
    return a;
}

// Returns nullptr for a text that was never registered through makeAction.
QAction* TfrDesignerForm::action(const QString& name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TfrDesignerForm::buildMenus()
{
    // Captions are marked with QT_TR_NOOP so they are extracted for translation but passed
    // untranslated; makeAction translates them and keys the map by the English text.
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(makeAction(QT_TR_NOOP("&New..."), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { doc_.newReport(); },
                               QT_TR_NOOP("New report")));
    file->addAction(makeAction(QT_TR_NOOP("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { doc_.open(); },
                               QT_TR_NOOP("Open report")));
    file->addAction(makeAction(QT_TR_NOOP("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { doc_.save(); },
                               QT_TR_NOOP("Save report")));
    file->addAction(makeAction(QT_TR_NOOP("Save &as..."), {}, [this] { doc_.saveAs(); }));
    file->addSeparator();
    // Placeholder items are created disabled with empty handlers, so they show in the menu but do
    // nothing.
    QAction* dictionary = makeAction(QT_TR_NOOP("&Data dictionary..."), {}, [] {});
    dictionary->setEnabled(false);
    file->addAction(dictionary);
    QAction* reportOptions = makeAction(QT_TR_NOOP("&Report options..."), {}, [] {});
    reportOptions->setEnabled(false);
    file->addAction(reportOptions);
    file->addAction(makeAction(QT_TR_NOOP("&Page options..."), {}, [this] { showPageOptions(); },
                               QT_TR_NOOP("Page options")));
    file->addAction(makeAction(QT_TR_NOOP("Pre&view"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { preview(); },
                               QT_TR_NOOP("Preview report")));
    file->addSeparator();
    // Exit goes through close(), so closeEvent still runs the save question.
    file->addAction(makeAction(QT_TR_NOOP("E&xit"), {}, [this] { close(); }));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(makeAction(QT_TR_NOOP("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { doc_.undo(); },
                               QT_TR_NOOP("Undo last action")));
    edit->addAction(makeAction(QT_TR_NOOP("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { doc_.redo(); },
                               QT_TR_NOOP("Redo cancelled action")));
    edit->addSeparator();
    edit->addAction(makeAction(QT_TR_NOOP("C&ut"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { doc_.cutSelection(); },
                               QT_TR_NOOP("Cut")));
    // Copying changes no template, so no observer notice arrives; updateActions is called by hand
    // so Paste becomes enabled now that the clipboard is filled.
    edit->addAction(makeAction(QT_TR_NOOP("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
        doc_.copySelection();
        updateActions();
    }, QT_TR_NOOP("Copy")));
    edit->addAction(makeAction(QT_TR_NOOP("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] {
        // The visible area's start on the page is the scroll position minus the page's border,
        // clamped to zero. For example, with no scrolling the value is negative and becomes 0, so
        // pasted objects land at the page's top left.
        const int left = scroll_->horizontalScrollBar()->value() - TfrDesignerPage::kBorder;
        const int top = scroll_->verticalScrollBar()->value() - TfrDesignerPage::kBorder;
        doc_.paste(std::max(0, left), std::max(0, top));
    }, QT_TR_NOOP("Paste")));
    edit->addAction(makeAction(QT_TR_NOOP("&Delete"), {}, [this] { doc_.deleteSelection(); }));
    edit->addAction(makeAction(QT_TR_NOOP("&Select all"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { doc_.selectAll(); },
                               QT_TR_NOOP("Select all")));
    edit->addAction(makeAction(QT_TR_NOOP("&Edit..."), {}, [this] { openEditor(false); }));
    edit->addSeparator();
    edit->addAction(makeAction(QT_TR_NOOP("&Add page"), {}, [this] { doc_.addPage(); }, QT_TR_NOOP("Add page")));
    edit->addAction(makeAction(QT_TR_NOOP("Add dialog &form"), {}, [this] { doc_.addDialogPage(); },
                               QT_TR_NOOP("Add dialog form")));
    edit->addAction(makeAction(QT_TR_NOOP("&Remove page"), {}, [this] { removePage(); }, QT_TR_NOOP("Remove page")));
    edit->addAction(makeAction(QT_TR_NOOP("Back&ground picture..."), {}, [this] { chooseBackground(); }));
    edit->addAction(makeAction(QT_TR_NOOP("Remove background p&icture"), {}, [this] { removeBackgroundPicture(); }));
    edit->addSeparator();
    edit->addAction(makeAction(QT_TR_NOOP("Bring to &front"), {}, [this] { doc_.bringToFront(); },
                               QT_TR_NOOP("Bring to front")));
    edit->addAction(makeAction(QT_TR_NOOP("Send to &back"), {}, [this] { doc_.sendToBack(); },
                               QT_TR_NOOP("Send to back")));

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    QMenu* toolbars = tools->addMenu(tr("&Toolbars"));
    toolbars->setObjectName(QStringLiteral("toolbarsMenu"));
    QMenu* extra = tools->addMenu(tr("Too&ls"));
    extra->setEnabled(false);
    tools->addAction(makeAction(QT_TR_NOOP("&Options..."), {}, [this] { showOptions(); }));

    QMenu* help = menuBar()->addMenu(tr("?"));
    QAction* contents = makeAction(QT_TR_NOOP("&Help contents"), QKeySequence(Qt::Key_F1), [] {});
    contents->setEnabled(false);
    help->addAction(contents);
    QAction* helpTool = makeAction(QT_TR_NOOP("Help &tool"), QKeySequence(Qt::SHIFT | Qt::Key_F1), [] {});
    helpTool->setEnabled(false);
    help->addAction(helpTool);
    help->addAction(makeAction(QT_TR_NOOP("&About..."), {}, [] {
        ui::services().message(tr("Pemvora report designer").toStdString(), tr("About").toStdString(), ui::Icon::Information);
    }));

    // The popup reuses the menu's Cut, Copy, Paste and Edit actions, found by their captions, so
    // enabling them in updateActions also affects the popup.
    popup_ = new QMenu(this);
    popup_->addAction(action(QStringLiteral("C&ut")));
    popup_->addAction(action(QStringLiteral("&Copy")));
    popup_->addAction(action(QStringLiteral("&Paste")));
    QAction* popupDelete = new QAction(tr("&Delete"), popup_);
    // The widget shortcut context keeps this Delete from acting as a window-wide shortcut; on the
    // page the Delete key reaches handleKey instead.
    popupDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    popupDelete->setShortcutContext(Qt::WidgetShortcut);
    connect(popupDelete, &QAction::triggered, this, [this] { doc_.deleteSelection(); });
    popup_->addAction(popupDelete);
    QAction* popupAll = new QAction(tr("Select &all"), popup_);
    connect(popupAll, &QAction::triggered, this, [this] { doc_.selectAll(); });
    popup_->addAction(popupAll);
    popup_->addAction(action(QStringLiteral("&Edit...")));
    // The separator and the "Stretched" item are kept so the popup handler can hide them and set
    // the check mark for each opening.
    stretchedSeparator_ = popup_->addSeparator();
    stretchedItem_ = popup_->addAction(tr("Stretched"));
    stretchedItem_->setCheckable(true);
    // Qt passes the item's new checked state, so the click sets the flag to that state on every
    // selected object.
    connect(stretchedItem_, &QAction::triggered, this, [this](bool on) { doc_.setStretched(on); });
}

void TfrDesignerForm::chooseTool(DesignTool tool)
{
    // Holding Shift while choosing a tool passes keep to the mouse handler. Focus then returns to
    // the page so keys go on reaching handleKey.
    const bool keep = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    mouse_.setTool(tool, keep);
    page_->setFocus();
}

void TfrDesignerForm::buildToolbars()
{
    // Each toolbar gets an object name for the saved window state, and its show/hide toggle joins
    // the "&Toolbars" menu in the order the toolbars are created.
    const auto bar = [this](const QString& title, const QString& name) {
        QToolBar* b = addToolBar(title);
        b->setObjectName(name);
        b->setIconSize(QSize(20, 20));
        if (QMenu* menu = menuBar()->findChild<QMenu*>(QStringLiteral("toolbarsMenu"))) {
            QAction* toggle = b->toggleViewAction();
            toggle->setText(title);
            menu->addAction(toggle);
        }
        return b;
    };
    const auto icon = [](const char* name) { return icons::themeIcon(QString::fromLatin1(name)); };

    // The "&Toolbars" menu lists them in this order.
    rectangleBar_ = bar(tr("&Rectangle"), QStringLiteral("RectangleBar"));
    standardBar_ = bar(tr("&Standard"), QStringLiteral("StandardBar"));
    textBar_ = bar(tr("&Text"), QStringLiteral("TextBar"));
    objectsBar_ = bar(tr("&Objects"), QStringLiteral("ObjectsBar"));
    if (QMenu* menu = menuBar()->findChild<QMenu*>(QStringLiteral("toolbarsMenu"))) {
        // The inspector's F11 toggle is added between the Objects and Alignment entries of the
        // toolbars menu.
        QAction* inspectorToggle = makeAction(QT_TR_NOOP("Object &Inspector"), QKeySequence(Qt::Key_F11), [this] {
            inspectorDock_->setVisible(!inspectorDock_->isVisible());
        });
        menu->addAction(inspectorToggle);
    }
    alignmentBar_ = bar(tr("&Alignment palette"), QStringLiteral("AlignmentBar"));
    toolsBar_ = bar(tr("Too&ls"), QStringLiteral("ToolsBar"));
    toolsBar_->hide();
    // removeToolBar hides the toolbar, so after it is re-added in the left area it must be shown
    // again.
    removeToolBar(objectsBar_);
    addToolBar(Qt::LeftToolBarArea, objectsBar_);
    objectsBar_->show();
    // Puts a break before the text toolbar so it starts a new row under the ones created before
    // it.
    insertToolBarBreak(textBar_);

    // Standard
    const auto add = [](QToolBar* b, QAction* a, const QIcon& i) {
        a->setIcon(i);
        b->addAction(a);
    };
    // The standard bar reuses the menu actions by their hint texts, so a button and its menu item
    // share enabled state and shortcut.
    add(standardBar_, action(QStringLiteral("New report")), icon("document-new"));
    add(standardBar_, action(QStringLiteral("Open report")), icon("document-open"));
    add(standardBar_, action(QStringLiteral("Save report")), icon("document-save"));
    add(standardBar_, action(QStringLiteral("Preview report")), icon("document-print-preview"));
    standardBar_->addSeparator();
    add(standardBar_, action(QStringLiteral("Cut")), icon("edit-cut"));
    add(standardBar_, action(QStringLiteral("Copy")), icon("edit-copy"));
    add(standardBar_, action(QStringLiteral("Paste")), icon("edit-paste"));
    standardBar_->addSeparator();
    add(standardBar_, action(QStringLiteral("Undo last action")), icon("edit-undo"));
    add(standardBar_, action(QStringLiteral("Redo cancelled action")), icon("edit-redo"));
    standardBar_->addSeparator();
    add(standardBar_, action(QStringLiteral("Bring to front")), icon("object-order-front"));
    add(standardBar_, action(QStringLiteral("Send to back")), icon("object-order-back"));
    add(standardBar_, action(QStringLiteral("Select all")), icon("edit-select-all"));
    standardBar_->addSeparator();
    add(standardBar_, action(QStringLiteral("Add page")), icon("pemvora-page-add"));
    add(standardBar_, action(QStringLiteral("Remove page")), icon("pemvora-page-remove"));
    add(standardBar_, action(QStringLiteral("Page options")), icon("document-page-setup"));
    add(standardBar_, action(QStringLiteral("Add dialog form")), icon("pemvora-dialog-add"));
    standardBar_->addSeparator();
    // Grid settings are not part of the template, so toggling them records no undo entry. Showing
    // the grid needs a repaint; the align toggle affects only later placement and does not.
    QAction* gridShow = makeAction(QT_TR_NOOP("Grid"), QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        doc_.grid().Show = !doc_.grid().Show;
        updateActions();
        page_->update();
    }, QT_TR_NOOP("Grid"));
    gridShow->setCheckable(true);
    add(standardBar_, gridShow, icon("pemvora-grid"));
    QAction* gridAlign = makeAction(QT_TR_NOOP("Grid align"), {}, [this] {
        doc_.grid().Align = !doc_.grid().Align;
        updateActions();
    }, QT_TR_NOOP("Grid align"));
    gridAlign->setCheckable(true);
    add(standardBar_, gridAlign, icon("pemvora-grid-align"));
    add(standardBar_, makeAction(QT_TR_NOOP("Fit to grid"), {}, [this] { doc_.fitToGrid(); }, QT_TR_NOOP("Fit to grid")),
        icon("pemvora-grid-fit"));
    QAction* showHelp = makeAction(QT_TR_NOOP("Show help"), {}, [] {}, QT_TR_NOOP("Show help"));
    showHelp->setEnabled(false);
    add(standardBar_, showHelp, icon("help-contents"));
    // The Close action is added to the bar without an icon.
    QAction* closeButton = makeAction(QT_TR_NOOP("Close"), {}, [this] { close(); }, QT_TR_NOOP("Close designer"));
    standardBar_->addAction(closeButton);

    buildTextToolbar();
    buildRectangleToolbar();

    // Objects
    toolGroup_ = new QActionGroup(this);
    // Each tool registers its hint as both the action's caption and its lookup key. toolActions_
    // maps the tool to its button so Escape and inserts can check it again.
    const auto tool = [&](DesignTool t, const char* hint, const char* iconName) {
        QAction* a = makeAction(hint, {}, [this, t] { chooseTool(t); }, hint);
        a->setCheckable(true);
        a->setIcon(icon(iconName));
        toolGroup_->addAction(a);
        objectsBar_->addAction(a);
        toolActions_[t] = a;
    };
    tool(DesignTool::Select, QT_TR_NOOP("Select object"), "pemvora-tool-select");
    tool(DesignTool::Text, QT_TR_NOOP("Insert rectangle object"), "pemvora-tool-text");
    tool(DesignTool::Band, QT_TR_NOOP("Insert band"), "pemvora-tool-band");
    tool(DesignTool::Picture, QT_TR_NOOP("Insert picture"), "insert-image");
    tool(DesignTool::SubReport, QT_TR_NOOP("Insert subreport"), "pemvora-tool-subreport");
    tool(DesignTool::Line, QT_TR_NOOP("Draw lines"), "pemvora-tool-line");
    // The Select tool starts checked, as the mouse handler starts with it.
    toolActions_[DesignTool::Select]->setChecked(true);

    // Alignment palette
    const auto align = [&](Alignment how, const char* hint, const char* iconName) {
        // The action just made is found again by its hint text to set its icon.
        alignmentBar_->addAction(makeAction(hint, {}, [this, how] { doc_.align(how); }, hint));
        action(QString::fromLatin1(hint))->setIcon(icon(iconName));
    };
    align(Alignment::LeftEdges, QT_TR_NOOP("Align left edges"), "align-horizontal-left");
    align(Alignment::HorizontalCenters, QT_TR_NOOP("Align horizontal centers"), "align-horizontal-center");
    align(Alignment::CenterInWindowHorizontally, QT_TR_NOOP("Center horizontally in window"), "pemvora-center-horizontal");
    align(Alignment::SpaceEquallyHorizontally, QT_TR_NOOP("Space equally, horizontally"), "distribute-horizontal");
    align(Alignment::RightEdges, QT_TR_NOOP("Align right edges"), "align-horizontal-right");
    align(Alignment::Tops, QT_TR_NOOP("Align tops"), "align-vertical-top");
    align(Alignment::VerticalCenters, QT_TR_NOOP("Align vertical centers"), "align-vertical-center");
    align(Alignment::CenterInWindowVertically, QT_TR_NOOP("Center vertically in window"), "pemvora-center-vertical");
    align(Alignment::SpaceEquallyVertically, QT_TR_NOOP("Space equally, vertically"), "distribute-vertical");
    align(Alignment::Bottoms, QT_TR_NOOP("Align bottoms"), "align-vertical-bottom");
}

void TfrDesignerForm::buildTextToolbar()
{
    using namespace toolbaraction;
    // The action's own handler is empty. The real work is connected separately so it runs after Qt
    // has flipped the checked state and can pass the new state as the value. textActions_ keeps
    // the button by its code so updateActions can show the selection's state.
    const auto button = [this](int code, const char* hint, const QIcon& icon, bool checkable) {
        QAction* a = makeAction(hint, {}, [] {}, hint);
        a->setIcon(icon);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, code, a] { runToolbarAction(code, a->isChecked()); });
        textBar_->addAction(a);
        textActions_[code] = a;
        return a;
    };
    // The exclusive horizontal group holds left, right, centre and, added further down, justify,
    // so only one of them is checked at a time.
    auto* horizontal = new QActionGroup(this);
    horizontal->addAction(button(AlignLeft, QT_TR_NOOP("Left align"), icons::themeIcon(QStringLiteral("format-justify-left")), true));
    horizontal->addAction(button(AlignRight, QT_TR_NOOP("Right align"), icons::themeIcon(QStringLiteral("format-justify-right")), true));
    horizontal->addAction(button(AlignCenter, QT_TR_NOOP("Center align"), icons::themeIcon(QStringLiteral("format-justify-center")), true));
    button(Rotate, QT_TR_NOOP("Normal text / 90 degrees"), icons::themeIcon(QStringLiteral("pemvora-text-rotate")), true);
    // The vertical group: one code, the value by the button that is down.
    auto* vertical = new QActionGroup(this);
    // All three vertical buttons send the same code; the value is the alignment bits, with 0
    // standing for top.
    const auto verticalButton = [&](const char* hint, const QString& iconName, int bits) {
        QAction* a = makeAction(hint, {}, [this, bits] { runToolbarAction(VerticalAlign, bits); }, hint);
        a->setIcon(icons::themeIcon(iconName));
        a->setCheckable(true);
        vertical->addAction(a);
        textBar_->addAction(a);
        return a;
    };
    verticalButton(QT_TR_NOOP("Vertical center"), QStringLiteral("pemvora-text-middle"), int(textalign::Middle));
    verticalButton(QT_TR_NOOP("Top align"), QStringLiteral("pemvora-text-top"), 0);
    verticalButton(QT_TR_NOOP("Bottom align"), QStringLiteral("pemvora-text-bottom"), int(textalign::Bottom));
    // The justify button joins the horizontal group, although it comes after the vertical buttons
    // on the bar.
    horizontal->addAction(button(AlignJustify, QT_TR_NOOP("Width align"), icons::themeIcon(QStringLiteral("format-justify-fill")), true));
    textBar_->addSeparator();
    button(Bold, QT_TR_NOOP("Bold"), icons::themeIcon(QStringLiteral("format-text-bold")), true);
    button(Italic, QT_TR_NOOP("Italic"), icons::themeIcon(QStringLiteral("format-text-italic")), true);
    button(Underline, QT_TR_NOOP("Underline"), icons::themeIcon(QStringLiteral("format-text-underline")), true);
    QAction* fontColor = makeAction(QT_TR_NOOP("Font color"), {}, [this] { chooseColor(FontColor, false); },
                                    QT_TR_NOOP("Font color"));
    fontColor->setIcon(icons::themeIcon(QStringLiteral("format-text-color")));
    textBar_->addAction(fontColor);
    QAction* highlight = makeAction(QT_TR_NOOP("Conditional highlightning"), {}, [] {},
                                    QT_TR_NOOP("Conditional highlightning"));
    highlight->setIcon(icons::themeIcon(QStringLiteral("pemvora-highlight")));
    highlight->setEnabled(false);
    textBar_->addAction(highlight);

    fontSize_ = new QComboBox;
    fontSize_->setEditable(true);
    fontSize_->setToolTip(tr("Font size"));
    for (int s : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        fontSize_->addItem(QString::number(s));
    fontSize_->setMaximumWidth(60);
    // The text is trimmed and parsed as an integer, and only 1 to 999 is passed on. For example,
    // "12.5" fails toInt and nothing changes.
    const auto applySize = [this] {
        bool ok = false;
        const int size = fontSize_->currentText().trimmed().toInt(&ok);
        if (ok && size > 0 && size < 1000) runToolbarAction(FontSize, size);
    };
    // Both picking from the list and pressing Return in the edit field apply the size.
    connect(fontSize_, &QComboBox::activated, this, applySize);
    connect(fontSize_->lineEdit(), &QLineEdit::returnPressed, this, applySize);
    textBar_->addWidget(fontSize_);

    fontName_ = new QFontComboBox;
    fontName_->setToolTip(tr("Font name"));
    fontName_->setMaximumWidth(180);
    // The model holds GBK font names, so a family GBK cannot hold is ignored.
    connect(fontName_, &QFontComboBox::activated, this, [this] {
        std::string gbk;
        if (text::tryUtf8ToGbk(fontName_->currentText().toStdString(), gbk)) runToolbarAction(FontName, gbk);
    });
    textBar_->addWidget(fontName_);
}

void TfrDesignerForm::buildRectangleToolbar()
{
    using namespace toolbaraction;
    const auto frameButton = [this](int code, const char* hint, const QString& iconName, bool checkable) {
        QAction* a = makeAction(hint, {}, [] {}, hint);
        a->setIcon(icons::themeIcon(iconName));
        a->setCheckable(checkable);
        // AllFrames and NoFrame change all four sides at once, so updateActions runs after them to
        // set the four side buttons from the object's new frame.
        connect(a, &QAction::triggered, this, [this, code, a] {
            runToolbarAction(code, a->isChecked());
            if (code == AllFrames || code == NoFrame) updateActions();
        });
        rectangleBar_->addAction(a);
        // The frame buttons share textActions_ with the text buttons; their codes differ, so no
        // entry is overwritten.
        textActions_[code] = a;
    };
    frameButton(TopFrame, QT_TR_NOOP("Top frame line"), QStringLiteral("pemvora-frame-top"), true);
    frameButton(LeftFrame, QT_TR_NOOP("Left frame line"), QStringLiteral("pemvora-frame-left"), true);
    frameButton(BottomFrame, QT_TR_NOOP("Bottom frame line"), QStringLiteral("pemvora-frame-bottom"), true);
    frameButton(RightFrame, QT_TR_NOOP("Right frame line"), QStringLiteral("pemvora-frame-right"), true);
    rectangleBar_->addSeparator();
    frameButton(AllFrames, QT_TR_NOOP("All frame lines"), QStringLiteral("pemvora-frame-all"), false);
    frameButton(NoFrame, QT_TR_NOOP("No frame"), QStringLiteral("pemvora-frame-none"), false);
    rectangleBar_->addSeparator();
    QAction* fill = makeAction(QT_TR_NOOP("Background color"), {}, [this] { chooseColor(FillColor, true); },
                               QT_TR_NOOP("Background color"));
    fill->setIcon(icons::themeIcon(QStringLiteral("format-fill-color")));
    rectangleBar_->addAction(fill);
    QAction* frameColor = makeAction(QT_TR_NOOP("Frame color"), {}, [this] { chooseColor(FrameColor, false); },
                                     QT_TR_NOOP("Frame color"));
    frameColor->setIcon(icons::themeIcon(QStringLiteral("pemvora-frame-color")));
    rectangleBar_->addAction(frameColor);

    frameWidth_ = new QComboBox;
    frameWidth_->setEditable(true);
    frameWidth_->setToolTip(tr("Frame width"));
    // The list uses a decimal comma. applyWidth swaps the comma for a point before parsing, so
    // "1,5" becomes 1.5, and it accepts 0 to 100 only.
    frameWidth_->addItems({"0,1", "0,5", "1", "1,5", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    frameWidth_->setMaximumWidth(60);
    const auto applyWidth = [this] {
        QString t = frameWidth_->currentText().trimmed();
        t.replace(',', '.');
        bool ok = false;
        const double w = t.toDouble(&ok);
        if (ok && w >= 0 && w <= 100) runToolbarAction(FrameWidth, w);
    };
    connect(frameWidth_, &QComboBox::activated, this, applyWidth);
    connect(frameWidth_->lineEdit(), &QLineEdit::returnPressed, this, applyWidth);
    rectangleBar_->addWidget(frameWidth_);

    auto* styleButton = new QToolButton;
    styleButton->setToolTip(tr("Line style"));
    styleButton->setIcon(icons::themeIcon(QStringLiteral("pemvora-line-style")));
    styleButton->setPopupMode(QToolButton::InstantPopup);
    auto* styles = new QMenu(styleButton);
    const char* names[] = {QT_TR_NOOP("Solid"), QT_TR_NOOP("Dash"), QT_TR_NOOP("Dot"), QT_TR_NOOP("Dash dot"),
                           QT_TR_NOOP("Dash dot dot"), QT_TR_NOOP("Double")};
    // The six styles map to codes LineStyleFirst to LineStyleFirst + 5, which is 25 to 30, and
    // send an empty value.
    for (int i = 0; i < 6; ++i)
        connect(styles->addAction(tr(names[i])), &QAction::triggered, this,
                [this, i] { runToolbarAction(LineStyleFirst + i, Value()); });
    styleButton->setMenu(styles);
    rectangleBar_->addWidget(styleButton);
}

// ---------------------------------------------------------------- commands

void TfrDesignerForm::runToolbarAction(int code, const Value& value)
{
    // The changed or unchanged result is not needed here; focus goes back to the page so the keys
    // keep working.
    doc_.applyToolbarAction(code, value);
    page_->setFocus();
}

void TfrDesignerForm::chooseColor(int code, bool offerNone)
{
    // With offerNone a small menu comes first. "No color" applies kNoColor, "Other color..." goes
    // on to the dialog, and dismissing the menu, which returns nullptr, changes nothing.
    if (offerNone) {
        QMenu menu(this);
        QAction* none = menu.addAction(tr("No color"));
        QAction* other = menu.addAction(tr("Other color..."));
        QAction* chosen = menu.exec(QCursor::pos());
        if (chosen == none) {
            runToolbarAction(code, colorValue(kNoColor));
            return;
        }
        if (chosen != other) return;
    }
    // The dialog starts at black. Cancelling returns an invalid colour, so nothing is applied.
    const QColor c = QColorDialog::getColor(Qt::black, this, tr("Color"));
    if (c.isValid()) runToolbarAction(code, colorValue(colorOf(c)));
}

void TfrDesignerForm::removePage()
{
    // removeCurrentPage requires more than one page, and the question is asked before it.
    if (doc_.pageCount() <= 1) return;
    if (ui::services().question(tr("Remove this page?").toStdString(), tr("Confirm").toStdString(), ui::Buttons::YesNo) == ui::Answer::Yes)
        doc_.removeCurrentPage();
}

void TfrDesignerForm::preview()
{
    // The button is off without a preview window; a key press may still come.
    if (!previewAvailable()) return;
    // The page is repainted after the preview returns.
    previewReport(report_);
    page_->update();
}

void TfrDesignerForm::showOptions()
{
    // The dialog edits copies. Only on Accept are grid and options copied back, and then the grid
    // buttons, the unit label, the rulers' units and the page are all refreshed.
    DesignerOptionsDialog dialog(doc_.grid(), doc_.options(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    doc_.grid() = dialog.grid();
    doc_.options() = dialog.options();
    updateActions();
    updateStatus();
    updateRulers();
    page_->update();
}

void TfrDesignerForm::showPageOptions()
{
    if (doc_.isDialogPage()) return;
    // The dialog gets the document itself and applies its changes there. The page size is
    // refreshed whether it was accepted or not.
    PageOptionsDialog dialog(doc_, this);
    dialog.exec();
    page_->updatePageSize();
}

void TfrDesignerForm::chooseBackground()
{
    const std::string templateFile = doc_.report().TemplateFileName;
    // Kept beside the template: a template never saved has no place for it.
    if (!QFileInfo::exists(QString::fromStdString(text::gbkToUtf8(templateFile)))) {
        ui::services().message(tr("Save the template first: the background picture is kept beside its file.").toStdString(),
                               tr("Background picture").toStdString(), ui::Icon::Information);
        return;
    }
    const std::optional<BackgroundPicture> before = page_->background();
    // The dialog's callback shows each choice on the page while the dialog is open. Cancelling, or
    // accepting without a picture, restores the picture shown before.
    BackgroundDialog dialog(before, [this](const std::optional<BackgroundPicture>& b) { page_->setBackground(b); },
                            this);
    if (dialog.exec() != QDialog::Accepted || !dialog.background()) {
        page_->setBackground(before);
        return;
    }
    try {
        // writeBackground may throw BackgroundError. In that case the previous picture is shown
        // again and the user is told why it was not kept.
        writeBackground(templateFile, *dialog.background());
    } catch (const BackgroundError& e) {
        ui::services().error(tr("The background picture was not kept: %1").arg(QString::fromStdString(e.what())).toStdString());
        page_->setBackground(before);
        return;
    }
    // On success the page reloads the picture from disk, so it shows what was actually written.
    page_->reloadBackground();
}

void TfrDesignerForm::removeBackgroundPicture()
{
    // The background file is removed directly, not through a document command, so no undo entry is
    // recorded and no question is asked.
    removeBackground(doc_.report().TemplateFileName);
    page_->reloadBackground();
}

void TfrDesignerForm::editLines(TfrView& view, bool script)
{
    // The text editor holds both the lines and the script; each pane is
    // read-only where the object's restrictions say so.
    TextEditorWindow editor(doc_, view, this);
    // With script set, the script pane gets the focus, so the editor opens on the script.
    if (script) editor.scriptBox()->setFocus();
    editor.exec();
}

void TfrDesignerForm::openEditor(bool textEditor)
{
    // A single selected object is required; without one nothing opens.
    TfrView* view = doc_.singleSelected();
    if (!view) return;
    // Ctrl+Enter opens the text editor for any single object, before the DontModify check below.
    if (textEditor) {
        editLines(*view, false);
        return;
    }
    // Otherwise a DontModify object opens nothing. A subreport shows its page, a text object opens
    // the text editor, a picture the picture chooser, and any other kind nothing.
    if (view->Restrictions & restrict::DontModify) return;
    if (auto* sub = dynamic_cast<TfrSubReportView*>(view)) {
        doc_.showPage(sub->SubPageIndex);
        return;
    }
    if (dynamic_cast<TfrMemoView*>(view)) editLines(*view, false);
    else if (dynamic_cast<TfrPictureView*>(view)) editProperty(PropertyEditor::Picture, QStringLiteral("Picture"));
}

void TfrDesignerForm::editProperty(PropertyEditor editor, const QString& name)
{
    TfrView* view = doc_.singleSelected();
    switch (editor) {
    case PropertyEditor::Memo:
        if (view) editLines(*view, false);
        break;
    case PropertyEditor::Script:
        if (view) {
            editLines(*view, true);
        } else {
            // With nothing selected, the Script editor edits the current page's script; setScript
            // with nullptr targets the page.
            TextLinesDialog dialog(tr("Script"), doc_.page().ScriptLines, this);
            if (dialog.exec() == QDialog::Accepted)
                if (const auto lines = dialog.lines()) doc_.setScript(nullptr, *lines);
        }
        break;
    case PropertyEditor::Tag:
        if (view) {
            // The tag is edited as a one-line list and joined back with joinLines before
            // setProperty applies it.
            TextLinesDialog dialog(tr("Tag"), {view->Tag}, this);
            if (dialog.exec() == QDialog::Accepted)
                if (const auto lines = dialog.lines()) doc_.setProperty("Tag", joinLines(*lines));
        }
        break;
    case PropertyEditor::Restrictions:
        if (view) {
            RestrictionsDialog dialog(view->Restrictions, this);
            if (dialog.exec() == QDialog::Accepted) doc_.setRestrictions(*view, dialog.restrictions());
        }
        break;
    case PropertyEditor::Font: {
        const std::vector<TfrView*> selected = doc_.selection();
        // The font dialog starts from the last object in the selection, and only when it is a text
        // object whose contents may be edited.
        auto* reference = selected.empty() ? nullptr : dynamic_cast<TfrMemoView*>(selected.back());
        if (!reference || (reference->Restrictions & restrict::DontEditContents)) break;
        QFont start(q(reference->Font.Name));
        start.setPointSize(reference->Font.Size);
        start.setBold(reference->Font.Style & fontstyle::Bold);
        start.setItalic(reference->Font.Style & fontstyle::Italic);
        start.setUnderline(reference->Font.Style & fontstyle::Underline);
        start.setStrikeOut(reference->Font.Style & fontstyle::StrikeOut);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, start, this, tr("Font"));
        if (!ok) break;
        TfrFont result = reference->Font;
        std::string family;
        // A family name GBK cannot hold keeps the reference's name. A font without a point size,
        // where pointSize is 0 or less, keeps the reference's size.
        if (text::tryUtf8ToGbk(chosen.family().toStdString(), family)) result.Name = family;
        result.Size = chosen.pointSize() > 0 ? chosen.pointSize() : result.Size;
        result.Style = (chosen.bold() ? fontstyle::Bold : 0) | (chosen.italic() ? fontstyle::Italic : 0)
            | (chosen.underline() ? fontstyle::Underline : 0) | (chosen.strikeOut() ? fontstyle::StrikeOut : 0);
        // Only attributes that differ from the reference reach the other objects. For example,
        // with a bold 10-point reference and a bold 12-point choice, only the size changes, and
        // each object keeps its own boldness.
        doc_.applyFontChange(reference->Font, result);
        break;
    }
    case PropertyEditor::Picture:
        if (auto* picture = dynamic_cast<TfrPictureView*>(view)) {
            const QString file = QFileDialog::getOpenFileName(
                this, tr("Picture"), {}, tr("Pictures (*.bmp *.jpg *.jpeg *.ico *.wmf *.emf)"));
            if (file.isEmpty()) break;
            try {
                // The picture is loaded into a temporary object first, so a load that throws
                // leaves the document untouched and shows the error.
                TfrPictureView loaded;
                loaded.LoadFromFile(text::fromQString(file));
                doc_.setPicture(*picture, loaded.Picture);
            } catch (const std::exception& failure) {
                ui::services().message(failure.what(), "Error", ui::Icon::Error);
            }
        }
        break;
    default: break;
    }
    (void)name;
    // Focus returns to the page so keys reach handleKey again after the dialog.
    page_->setFocus();
}

// ---------------------------------------------------------------- keys

bool TfrDesignerForm::handleKey(QKeyEvent* e)
{
    // The tests run in a fixed order: Escape, Delete, Insert combinations, Enter, Ctrl+digit,
    // frame and style keys, page keys, then arrows. Only keys matching none of them return false,
    // so the page can handle them itself.
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool ctrl = m.testFlag(Qt::ControlModifier);
    const bool shift = m.testFlag(Qt::ShiftModifier);
    const bool alt = m.testFlag(Qt::AltModifier);
    const int key = e->key();

    if (key == Qt::Key_Escape) {
        // Escape cancels any mouse action in progress and checks the Select button again.
        mouse_.cancel();
        toolActions_[DesignTool::Select]->setChecked(true);
        return true;
    }
    // The comma operator runs the call and then returns true.
    if (key == Qt::Key_Delete && shift) return doc_.cutSelection(), true;
    if (key == Qt::Key_Delete) return doc_.deleteSelection(), true;
    if (key == Qt::Key_Insert && ctrl) return doc_.copySelection(), updateActions(), true;
    if (key == Qt::Key_Insert && shift) {
        // Shift+Insert triggers the Paste action, so it uses the same visible-area computation as
        // Ctrl+V.
        action(QStringLiteral("Paste"))->trigger();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        openEditor(ctrl);
        return true;
    }
    if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Ctrl+digit sets the frame width to that digit; for example, Ctrl+3 gives 3.0.
        doc_.applyToolbarAction(toolbaraction::FrameWidth, double(key - Qt::Key_0));
        return true;
    }
    if (ctrl && key == Qt::Key_F) return doc_.applyToolbarAction(toolbaraction::AllFrames, true), true;
    if (ctrl && key == Qt::Key_D) return doc_.applyToolbarAction(toolbaraction::NoFrame, true), true;
    // The value is taken from the last text object in the selection. For example, if it is not
    // bold, Ctrl+B sends true and sets bold; if it is bold, it sends false.
    if (ctrl && (key == Qt::Key_B || key == Qt::Key_I || key == Qt::Key_U)) {
        const int code = key == Qt::Key_B ? toolbaraction::Bold : key == Qt::Key_I ? toolbaraction::Italic
                                                                                  : toolbaraction::Underline;
        const int bit = key == Qt::Key_B ? fontstyle::Bold : key == Qt::Key_I ? fontstyle::Italic : fontstyle::Underline;
        const std::vector<TfrView*> selected = doc_.selection();
        TfrMemoView* last = nullptr;
        for (TfrView* v : selected)
            if (auto* memo = dynamic_cast<TfrMemoView*>(v)) last = memo;
        if (last) doc_.applyToolbarAction(code, (last->Font.Style & bit) == 0);
        return true;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        QScrollBar* bar = scroll_->verticalScrollBar();
        // PageUp and PageDown scroll by a fixed 200 pixels and change nothing in the document.
        bar->setValue(bar->value() + (key == Qt::Key_PageUp ? -200 : 200));
        return true;
    }
    Direction d;
    switch (key) {
    case Qt::Key_Left: d = Direction::Left; break;
    case Qt::Key_Right: d = Direction::Right; break;
    case Qt::Key_Up: d = Direction::Up; break;
    case Qt::Key_Down: d = Direction::Down; break;
    default: return false;
    }
    // The arrows become unit steps; for example, Left gives dx -1 and dy 0.
    const int dx = d == Direction::Left ? -1 : d == Direction::Right ? 1 : 0;
    const int dy = d == Direction::Up ? -1 : d == Direction::Down ? 1 : 0;
    // Ctrl wins over Shift, which wins over Alt, so Ctrl+Shift+Left moves the selection rather
    // than resizing it.
    if (ctrl) doc_.moveSelection(dx, dy);
    else if (shift) doc_.resizeSelection(dx, dy);
    else if (alt) doc_.moveToTouch(d);
    else doc_.selectNearest(d);
    return true;
}

// ---------------------------------------------------------------- views

void TfrDesignerForm::pageChanged()
{
    // Objects or the selection changed: the status panels and the enabled state of the buttons
    // follow.
    updateStatus();
    updateActions();
}

void TfrDesignerForm::selectionChanged()
{
    updateStatus();
    updateActions();
}

void TfrDesignerForm::documentChanged()
{
    // A page switch, a page added or removed, or a new name or modified flag also needs the tabs,
    // the caption, the page's size and the rulers updated.
    updateTabs();
    updateCaption();
    updateActions();
    page_->updatePageSize();
    updateRulers();
}

void TfrDesignerForm::updateCaption()
{
    setWindowTitle(q(doc_.caption()));
}

void TfrDesignerForm::updateTabs()
{
    // Blocking signals stops currentChanged from calling showPage while tabs are removed, renamed
    // or added.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > doc_.pageCount()) tabs_->removeTab(tabs_->count() - 1);
    for (int i = 0; i < doc_.pageCount(); ++i) {
        const std::string& name = report_.Pages.Items(i).Name;
        // An unnamed page is titled by its 1-based position, so the first page shows as "Page1".
        const QString title = name.empty() ? tr("Page%1").arg(i + 1) : q(name);
        if (i < tabs_->count()) tabs_->setTabText(i, title);
        else tabs_->addTab(title);
    }
    tabs_->setCurrentIndex(doc_.currentPageIndex());
}

void TfrDesignerForm::updateStatus()
{
    const int units = doc_.options().Units;
    unitsPanel_->setText(unitsName(units));
    // The position and size panels show only when a single object is selected, as "Left; Top" and
    // "W x H" in the chosen units.
    if (const TfrView* v = doc_.singleSelected()) {
        positionPanel_->setText(inUnits(v->Left, units) + QStringLiteral("; ") + inUnits(v->Top, units));
        sizePanel_->setText(inUnits(v->Width, units) + QStringLiteral(" x ") + inUnits(v->Height, units));
    } else {
        positionPanel_->clear();
        sizePanel_->clear();
    }
}

void TfrDesignerForm::updateRulers()
{
    // The page's origin is mapped to global coordinates and then into each ruler's own
    // coordinates, so each ruler's zero follows the page as it scrolls.
    const QPoint origin = page_->mapToGlobal(page_->pageOrigin());
    horizontalRuler_->setUnits(doc_.options().Units);
    verticalRuler_->setUnits(doc_.options().Units);
    horizontalRuler_->setOrigin(horizontalRuler_->mapFromGlobal(origin).x());
    verticalRuler_->setOrigin(verticalRuler_->mapFromGlobal(origin).y());
}

void TfrDesignerForm::updateActions()
{
    const std::vector<TfrView*> selected = doc_.selection();
    const bool any = !selected.empty();
    bool texts = false, framed = false;
    TfrMemoView* lastText = nullptr;
    TfrView* lastFramed = nullptr;
    for (TfrView* v : selected) {
        // Bands are skipped. Any other selected object enables the frame buttons, and a text
        // object also enables the text buttons. The last one of each kind in the vector sets the
        // buttons' state.
        if (v->ObjectKind == kind::Band) continue;
        framed = true;
        lastFramed = v;
        if (auto* memo = dynamic_cast<TfrMemoView*>(v)) {
            texts = true;
            lastText = memo;
        }
    }
    const auto enable = [this](const QString& name, bool on) {
        if (QAction* a = action(name)) a->setEnabled(on);
    };
    enable(QStringLiteral("Cut"), any);
    enable(QStringLiteral("Copy"), any);
    enable(QStringLiteral("&Delete"), any);
    // Paste is enabled from the designer session's clipboard, which copySelection fills, not from
    // the system clipboard.
    enable(QStringLiteral("Paste"), !designerSession().Clipboard.empty());
    enable(QStringLiteral("Undo last action"), doc_.canUndo());
    enable(QStringLiteral("Redo cancelled action"), doc_.canRedo());
    enable(QStringLiteral("Bring to front"), any);
    enable(QStringLiteral("Send to back"), any);
    enable(QStringLiteral("Remove page"), doc_.pageCount() > 1);
    enable(QStringLiteral("Fit to grid"), any);
    enable(QStringLiteral("&Edit..."), selected.size() == 1);
    enable(QStringLiteral("Page options"), !doc_.isDialogPage());
    // A program without the preview window cannot show a report: say why.
    if (QAction* a = action(QStringLiteral("Preview report"))) {
        const bool canPreview = previewAvailable();
        a->setEnabled(canPreview);
        a->setToolTip(canPreview ? tr("Preview report")
                                 : tr("Preview report (not available: this program has no preview window)"));
    }
    // Aligning to each other and spacing need at least two objects; centring in the window needs
    // only one.
    for (const char* name : {"Align left edges", "Align horizontal centers", "Space equally, horizontally",
                             "Align right edges", "Align tops", "Align vertical centers", "Space equally, vertically",
                             "Align bottoms"})
        enable(QString::fromLatin1(name), selected.size() >= 2);
    enable(QStringLiteral("Center horizontally in window"), any);
    enable(QStringLiteral("Center vertically in window"), any);
    for (QAction* a : textBar_->actions())
        if (a != action(QStringLiteral("Conditional highlightning"))) a->setEnabled(texts);
    fontName_->setEnabled(texts);
    fontSize_->setEnabled(texts);
    for (QAction* a : rectangleBar_->actions()) a->setEnabled(framed);
    frameWidth_->setEnabled(framed);
    if (QAction* a = action(QStringLiteral("Grid"))) a->setChecked(doc_.grid().Show);
    if (QAction* a = action(QStringLiteral("Grid align"))) a->setChecked(doc_.grid().Align);

    // The buttons show the state of the last selected object.
    using namespace toolbaraction;
    if (lastText) {
        const TfrFont& f = lastText->Font;
        textActions_[Bold]->setChecked(f.Style & fontstyle::Bold);
        textActions_[Italic]->setChecked(f.Style & fontstyle::Italic);
        textActions_[Underline]->setChecked(f.Style & fontstyle::Underline);
        const std::uint32_t h = lastText->Alignment & textalign::HorizontalMask;
        textActions_[AlignLeft]->setChecked(h == textalign::Left);
        textActions_[AlignRight]->setChecked(h == textalign::Right);
        textActions_[AlignCenter]->setChecked(h == textalign::Center);
        textActions_[AlignJustify]->setChecked(h == textalign::Justify);
        textActions_[Rotate]->setChecked(lastText->Alignment & textalign::Rotated);
        const std::uint32_t v = lastText->Alignment & textalign::VerticalMask;
        // A vertical value that is neither Middle nor Bottom checks the top button.
        if (QAction* a = action(v == textalign::Middle ? QStringLiteral("Vertical center")
                                : v == textalign::Bottom ? QStringLiteral("Bottom align") : QStringLiteral("Top align")))
            a->setChecked(true);
        // The blockers keep the combos from emitting signals while they are set to show the
        // object's state.
        const QSignalBlocker b1(fontName_), b2(fontSize_);
        fontName_->setCurrentFont(QFont(q(f.Name)));
        fontSize_->setEditText(QString::number(f.Size));
    }
    if (lastFramed) {
        textActions_[TopFrame]->setChecked(lastFramed->FrameTyp & frame::Top);
        textActions_[LeftFrame]->setChecked(lastFramed->FrameTyp & frame::Left);
        textActions_[BottomFrame]->setChecked(lastFramed->FrameTyp & frame::Bottom);
        textActions_[RightFrame]->setChecked(lastFramed->FrameTyp & frame::Right);
        const QSignalBlocker b(frameWidth_);
        // The width is shown with a decimal comma to match the list; for example, 1.5 becomes
        // "1,5".
        frameWidth_->setEditText(QString::number(double(lastFramed->FrameWidth)).replace('.', ','));
    }

    // Hidden instead of grey, unless the component says otherwise.
    const bool hide = component_ ? component_->HideDisabledButtons : false;
    for (QToolBar* bar : {standardBar_, textBar_, rectangleBar_, alignmentBar_})
        for (QAction* a : bar->actions())
            if (QWidget* w = bar->widgetForAction(a)) w->setVisible(!hide || a->isEnabled() || a->isSeparator());
    updateCaption();
}

// ---------------------------------------------------------------- window

void TfrDesignerForm::showDesigner()
{
    // The window is first sized to the screen's available area, then maximised.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    showMaximized();
}

ModalResult TfrDesignerForm::execModal()
{
    setWindowModality(Qt::ApplicationModal);
    // The form must survive its own close so that result_ can still be read after the loop ends.
    setAttribute(Qt::WA_DeleteOnClose, false);
    showDesigner();
    QEventLoop loop;
    // closeEvent emits closed only when the close is accepted, so the loop runs until the user
    // actually gets out of the window.
    connect(this, &TfrDesignerForm::closed, &loop, &QEventLoop::quit);
    loop.exec();
    return result_;
}

void TfrDesignerForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Deferred to the next event loop pass, when the layout has placed the page, so the rulers use
    // its final position.
    QTimer::singleShot(0, this, [this] { updateRulers(); });
    page_->setFocus();
    // The component's OnShow runs only on the first show.
    if (!shownOnce_) {
        shownOnce_ = true;
        if (component_ && component_->OnShow) component_->OnShow();
    }
}

bool TfrDesignerForm::eventFilter(QObject* watched, QEvent* event)
{
    // Page moves and resizes, caught through the event filter installed on the page, also shift
    // the rulers' origin.
    if (watched == page_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) updateRulers();
    return QMainWindow::eventFilter(watched, event);
}

void TfrDesignerForm::closeEvent(QCloseEvent* event)
{
    // Any drag in progress is cancelled before the save question, so no half-done gesture stays
    // open.
    mouse_.cancel();
    // A value-initialised ModalResult is 0, neither Ok nor Cancel, until mayClose sets it.
    ModalResult result{};
    if (!doc_.mayClose(result)) {
        // Ignoring the event keeps the window open when the user chose to stay, and nothing is
        // written.
        event->ignore();
        return;
    }
    result_ = result;
    writeSettings();
    event->accept();
    // Ends the local event loop of execModal, which then returns result_.
    emit closed();
}

void TfrDesignerForm::writeSettings()
{
    DesignerWindowSettings s;
    s.Grid = doc_.grid();
    s.Options = doc_.options();
    // isVisibleTo checks the dock's own visibility relative to the window, so it holds even when
    // the window itself is hidden.
    s.InspectorVisible = inspectorDock_ && inspectorDock_->isVisibleTo(this);
    s.WindowState = saveState();
    writeDesignerSettings(s);
}

} // namespace pemvora::report
