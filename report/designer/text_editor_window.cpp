// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/text_editor_window.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/designer/designer_session.h"
#include "report/designer/designer_settings.h"
#include "report/designer/text_editing.h"
#include "report/model/engine_context.h"
#include "report/model/report_dictionary_host.h"
#include "report/script/displayformat.h"
#include "report/script/functions.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pemvora::report {

namespace {

// Settings group under which the editor's fonts, the default-font choice and the splitter position
// are read and written; the constructor and saveSettings both open it.
constexpr const char* kEditorSection = "Form/TfrDesignerForm";

// Builds the OK/Cancel row wired to the dialog's accept and reject slots, parented to the dialog
// so Qt deletes it with it; every dialog here uses it.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Converts widget text to the GBK bytes the report model stores; when conversion fails the result
// is an empty string, which callers treat like nothing chosen, e.g. an empty name() makes the
// builder skip its insert.
std::string gbkOf(const QString& s)
{
    std::string out;
    return text::tryUtf8ToGbk(s.toStdString(), out) ? out : std::string();
}

// Replaces the list's contents with the given GBK strings converted for display, keeping their
// order.
void fill(QListWidget* list, const std::vector<std::string>& gbkItems)
{
    list->clear();
    for (const std::string& item : gbkItems) list->addItem(text::toQString(item));
}

// Selects the item whose text matches exactly, else the first row; on an empty list item(0) is
// null, so nothing becomes current. Selecting emits currentRowChanged, which is why callers
// connect their handlers first.
void selectText(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    list->setCurrentItem(found.isEmpty() ? list->item(0) : found.front());
}

// Keywords and comments of the script language in colour.
class ScriptHighlighter : public QSyntaxHighlighter {
public:
    explicit ScriptHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc)
    {
        keyword_.setFontWeight(QFont::Bold);
        keyword_.setForeground(Qt::darkBlue);
        comment_.setForeground(Qt::darkGreen);
        comment_.setFontItalic(true);
        literal_.setForeground(Qt::darkMagenta);
    }

protected:
    // Qt calls this for each line separately, so no colour carries over to the next line. Formats
    // go on in the order keywords, literals, comment, each later one overwriting earlier ones on
    // the same characters.
    void highlightBlock(const QString& line) override
    {
        // Whole words in any letter case, so "BEGIN" is bold but "beginning" is not; the static
        // regexes are compiled once for all calls.
        static const QRegularExpression keywords(
            QStringLiteral("\\b(begin|end|if|then|else|while|do|repeat|until|for|to|downto|goto|and|or|not|mod)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        // Quoted text such as 'abc' and numbers such as 12 or 3.5.
        static const QRegularExpression literals(QStringLiteral("'[^']*'|\\b\\d+(\\.\\d+)?\\b"));
        for (auto it = keywords.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), keyword_);
        }
        for (auto it = literals.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), literal_);
        }
        // Everything from the first "//" to the end of the line becomes comment, overriding the
        // keyword and literal formats set above.
        if (const int slashes = int(line.indexOf(QStringLiteral("//"))); slashes >= 0)
            setFormat(slashes, int(line.size()) - slashes, comment_);
    }

private:
    QTextCharFormat keyword_, comment_, literal_;
};

} // namespace

// ---------------------------------------------------------------- data field

DataFieldDialog::DataFieldDialog(const TfrReport& report, QWidget* parent) : QDialog(parent), report_(report)
{
    setWindowTitle(tr("Insert data field"));
    sources_ = new QListWidget(this);
    fields_ = new QListWidget(this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(sources_);
    lists->addWidget(fields_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(okCancel(this));
    // The dictionary host lives only for this query; showFields builds its own each time it lists
    // fields.
    const ReportDictionaryHost host(report_);
    fill(sources_, report_.Dictionary.ListDataSets(host));
    // This is connected before selectText, so the initial selection already fills the field list.
    connect(sources_, &QListWidget::currentRowChanged, this, [this] { showFields(); });
    connect(fields_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // The dialog reopens on the data set last chosen in this designer session, or on the first one
    // when that name is no longer listed.
    selectText(sources_, text::toQString(designerSession().TextEditor.DataSet));
    resize(420, 300);
}

// With no data set current the field list is emptied; otherwise the chosen name is remembered in
// the session for the next opening and that data set's fields are listed.
void DataFieldDialog::showFields()
{
    const ReportDictionaryHost host(report_);
    const QListWidgetItem* source = sources_->currentItem();
    if (!source) {
        fields_->clear();
        return;
    }
    designerSession().TextEditor.DataSet = gbkOf(source->text());
    fill(fields_, report_.Dictionary.ListFields(gbkOf(source->text()), host));
}

// Empty unless both a data set and a field are current; fieldReference joins the two names, and
// TextEditorWindow wraps the result in square brackets.
std::string DataFieldDialog::reference() const
{
    const QListWidgetItem* source = sources_->currentItem();
    const QListWidgetItem* field = fields_->currentItem();
    if (!source || !field) return {};
    return fieldReference(gbkOf(source->text()), gbkOf(field->text()));
}

// ---------------------------------------------------------------- variables

VariablesDialog::VariablesDialog(const TfrReport& report, QWidget* parent) : QDialog(parent), report_(report)
{
    setWindowTitle(tr("Variables"));
    categories_ = new QListWidget(this);
    variables_ = new QListWidget(this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(categories_);
    lists->addWidget(variables_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(okCancel(this));
    // Row order is dictionary categories, then the optional program row, then the system row last;
    // systemListShown and programListShown depend on this order.
    fill(categories_, report_.Dictionary.ListCategories());
    // The variables the program hands the report (a cheque's dskdw, dzfmm ...), when it set them.
    if (engine().Variables.Count() > 0) categories_->addItem(tr("Program variables"));
    categories_->addItem(tr("System variables"));
    connect(categories_, &QListWidget::currentRowChanged, this, [this] { showVariables(); });
    connect(variables_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    selectText(categories_, text::toQString(designerSession().TextEditor.VariableCategory));
    resize(420, 300);
}

// The system row is always last. Example: two dictionary categories plus the program and system
// rows give count 4, so row 3 is the system list.
bool VariablesDialog::systemListShown() const { return categories_->currentRow() == categories_->count() - 1; }

bool VariablesDialog::programListShown() const
{
    // The program row exists only while the engine holds variables and then sits just before the
    // system row, row 2 in the four-row example.
    return engine().Variables.Count() > 0 && categories_->currentRow() == categories_->count() - 2;
}

void VariablesDialog::showVariables()
{
    // The three cases below fill the list from different sources: the fixed system table, the
    // engine's variable names, or the dictionary category named by the selected row.
    variables_->clear();
    const QListWidgetItem* category = categories_->currentItem();
    if (!category) return;
    designerSession().TextEditor.VariableCategory = gbkOf(category->text());
    if (systemListShown()) {
        // Captions are shown, but name() maps the chosen row back to the same table by index, so
        // both must walk systemVariables() in the same order.
        for (const SystemVariable& v : systemVariables()) variables_->addItem(QString::fromLatin1(v.shown));
        return;
    }
    if (programListShown()) {
        std::vector<std::string> names;
        // Program variables are listed by name in the engine's own order.
        for (int i = 0; i < engine().Variables.Count(); ++i) names.push_back(engine().Variables.NameAt(i));
        fill(variables_, names);
        return;
    }
    fill(variables_, report_.Dictionary.ListCategoryVariables(gbkOf(category->text())));
}

std::string VariablesDialog::name() const
{
    const int row = variables_->currentRow();
    // For the system list the stored name, not the caption, is returned, falling back to the first
    // system variable when no row is chosen; other lists return the row's text, or empty with
    // nothing chosen.
    if (systemListShown()) return systemVariables().at(row >= 0 ? std::size_t(row) : 0).name;
    return row >= 0 ? gbkOf(variables_->item(row)->text()) : std::string();
}

// ---------------------------------------------------------------- functions

FunctionsDialog::FunctionsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Functions"));
    categories_ = new QListWidget(this);
    functions_ = new QListWidget(this);
    description_ = new QLabel(this);
    description_->setWordWrap(true);
    description_->setMinimumHeight(48);
    auto* lists = new QHBoxLayout;
    lists->addWidget(categories_);
    lists->addWidget(functions_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(description_);
    layout->addWidget(okCancel(this));
    // Row 0 is the all-functions category; functionsOfCategory is asked for it by its name like
    // any other row.
    categories_->addItem(QString::fromLatin1(kAllFunctions.data(), qsizetype(kAllFunctions.size())));
    for (const std::string& c : functionRegistry().Installed.GetFunctionCategories())
        categories_->addItem(text::toQString(c));
    connect(categories_, &QListWidget::currentRowChanged, this, [this] { showFunctions(); });
    // The label follows the selected function, showing its registered description, or nothing when
    // no function is current.
    connect(functions_, &QListWidget::currentRowChanged, this,
            [this] { description_->setText(text::toQString(description())); });
    connect(functions_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // This fires showFunctions through the connection above, so the function list is full when the
    // dialog opens.
    categories_->setCurrentRow(0);
    resize(480, 340);
}

void FunctionsDialog::showFunctions()
{
    const QListWidgetItem* category = categories_->currentItem();
    functions_->clear();
    if (!category) return;
    for (const FunctionEntry& f : functionsOfCategory(functionRegistry().Installed, gbkOf(category->text())))
        functions_->addItem(text::toQString(f.name));
}

std::string FunctionsDialog::name() const
{
    const QListWidgetItem* item = functions_->currentItem();
    return item ? gbkOf(item->text()) : std::string();
}

std::string FunctionsDialog::description() const
{
    const std::string n = name();
    // No registry lookup is made when no function is chosen.
    return n.empty() ? std::string() : functionRegistry().Installed.GetDescription(n);
}

// ---------------------------------------------------------------- builder

ExpressionBuilder::ExpressionBuilder(const TfrReport& report, QWidget* parent) : QDialog(parent), report_(report)
{
    setWindowTitle(tr("Expression builder"));
    auto* expressionGroup = new QGroupBox(tr("Expression"), this);
    edit_ = new QLineEdit(expressionGroup);
    (new QVBoxLayout(expressionGroup))->addWidget(edit_);

    auto* insertGroup = new QGroupBox(tr("Insert"), this);
    auto* grid = new QGridLayout(insertGroup);
    auto* field = new QPushButton(tr("&Data field..."), insertGroup);
    auto* variable = new QPushButton(tr("&Variable..."), insertGroup);
    auto* function = new QPushButton(tr("&Function..."), insertGroup);
    // Enter in the edit box is OK, never one of the insert buttons.
    for (QPushButton* b : {field, variable, function}) b->setAutoDefault(false);
    // The three picker buttons each span two grid columns, filling the six columns above the
    // operators.
    grid->addWidget(field, 0, 0, 1, 2);
    grid->addWidget(variable, 0, 2, 1, 2);
    grid->addWidget(function, 0, 4, 1, 2);
    const QStringList operators{"+", "-", "*", "/", "(", ")", "=", "<>", "<", ">", "<=", ">=", "and", "or",
                                "not", "mod"};
    // Sixteen operators are laid out eight per row below the pickers, e.g. index 12 ("and") lands
    // at row 2, column 4; each is inserted followed by a space.
    for (int i = 0; i < operators.size(); ++i) {
        auto* op = new QPushButton(operators[i], insertGroup);
        op->setAutoDefault(false);
        connect(op, &QPushButton::clicked, this, [this, text = operators[i]] { insertText(text + ' '); });
        grid->addWidget(op, 1 + i / 8, i % 8);
    }
    // Each picker is modal; the builder inserts only when it is accepted and yields a non-empty
    // result.
    connect(field, &QPushButton::clicked, this, [this] {
        DataFieldDialog dialog(report_, this);
        if (dialog.exec() == QDialog::Accepted && !dialog.reference().empty()) insertName(dialog.reference());
    });
    connect(variable, &QPushButton::clicked, this, [this] {
        VariablesDialog dialog(report_, this);
        if (dialog.exec() == QDialog::Accepted && !dialog.name().empty()) insertName(dialog.name());
    });
    connect(function, &QPushButton::clicked, this, [this] {
        FunctionsDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted && !dialog.name().empty())
            insertFunction(dialog.name(), dialog.description());
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(expressionGroup);
    layout->addWidget(insertGroup);
    QDialogButtonBox* buttons = okCancel(this);
    // The default button, so Enter in the edit box confirms the expression.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    edit_->setFocus();
}

void ExpressionBuilder::insertText(const QString& text)
{
    // Replaces any selection in the line edit at its cursor; focus returns to the edit so typing
    // continues there.
    edit_->insert(text);
    edit_->setFocus();
}

// The raw name goes through nameByRule before it is inserted.
void ExpressionBuilder::insertName(const std::string& gbkName) { insertText(text::toQString(nameByRule(gbkName))); }

void ExpressionBuilder::insertFunction(const std::string& name, const std::string& description)
{
    // Functions whose description carries no argument list are inserted by name alone; otherwise
    // the user fills in arguments and the assembled call is inserted, and cancelling inserts
    // nothing.
    if (!hasArgumentList(description)) {
        insertName(name);
        return;
    }
    FunctionArgumentsDialog arguments(name, description, this);
    if (arguments.exec() == QDialog::Accepted) insertText(text::toQString(arguments.call()));
}

// ---------------------------------------------------------------- arguments

FunctionArgumentsDialog::FunctionArgumentsDialog(const std::string& name, const std::string& description,
                                                 QWidget* parent)
    : QDialog(parent), name_(name), placeholders_(requiredArguments(description))
{
    setWindowTitle(tr("Function arguments"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(text::toQString(description), this);
    about->setWordWrap(true);
    layout->addWidget(about);
    auto* form = new QFormLayout;
    // One labelled box per required argument, in order; boxes_ and placeholders_ share indexes,
    // which call() relies on.
    for (const std::string& placeholder : placeholders_) {
        auto* box = new QLineEdit(this);
        box->setPlaceholderText(text::toQString(placeholder));
        form->addRow(text::toQString(placeholder), box);
        boxes_.push_back(box);
    }
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    // Height grows with the argument count, e.g. three arguments give 120 + 90 = 210 pixels.
    resize(420, 120 + 30 * int(boxes_.size()));
}

std::string FunctionArgumentsDialog::call() const
{
    std::vector<std::string> arguments;
    // A box left blank or holding only spaces contributes its placeholder text, so the call always
    // lists every required argument.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const std::string typed = gbkOf(boxes_[i]->text().trimmed());
        arguments.push_back(typed.empty() ? placeholders_[i] : typed);
    }
    return functionCall(name_, arguments);
}

// Returns the GBK form of the whole line, or empty if it cannot be converted.
std::string ExpressionBuilder::expression() const { return gbkOf(edit_->text()); }

// ---------------------------------------------------------------- format

DisplayFormatDialog::DisplayFormatDialog(std::uint32_t format, const std::string& formatText, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Display format"));
    // The packed format word is split into category, kind, decimals and separator, which seed the
    // widgets below; format() packs them back.
    const DisplayFormat current = DisplayFormat::unpack(format);
    categories_ = new QListWidget(this);
    for (const std::string& name : formatCategoryNames()) categories_->addItem(tr(name.c_str()));
    kinds_ = new QListWidget(this);
    decimals_ = new QSpinBox(this);
    decimals_->setRange(0, 18);
    decimals_->setValue(current.decimals);
    separator_ = new QLineEdit(this);
    separator_->setMaxLength(1);
    // A zero separator means none and leaves the box empty.
    if (current.separator != 0) separator_->setText(QString(QLatin1Char(current.separator)));
    custom_ = new QLineEdit(text::toQString(formatText), this);

    auto* lists = new QHBoxLayout;
    lists->addWidget(categories_);
    lists->addWidget(kinds_);
    auto* form = new QFormLayout;
    form->addRow(tr("Decimals"), decimals_);
    form->addRow(tr("Separator"), separator_);
    form->addRow(tr("Format"), custom_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));

    // The stored category is clamped into the list's range. The row is set before the categories
    // signal is connected, so showKinds can restore the stored kind instead of the reset to 0 that
    // later category changes perform.
    categories_->setCurrentRow(std::clamp(current.category, 0, int(formatCategoryNames().size()) - 1));
    showKinds(current.kind);
    connect(categories_, &QListWidget::currentRowChanged, this, [this] { showKinds(0); });
    connect(kinds_, &QListWidget::currentRowChanged, this, [this] { updateEnabled(); });
    resize(420, 320);
}

void DisplayFormatDialog::showKinds(int kind)
{
    kinds_->clear();
    for (const std::string& name : formatKindNames(categories_->currentRow()))
        kinds_->addItem(tr(name.c_str()));
    // Out-of-range kinds are pulled into the list, e.g. kind 7 with three kinds selects row 2;
    // with no kinds at all row 0 is requested.
    kinds_->setCurrentRow(std::clamp(kind, 0, std::max(0, kinds_->count() - 1)));
    updateEnabled();
}

void DisplayFormatDialog::updateEnabled()
{
    // Decimals and separator apply only to the number category; the free-form format box only to
    // the custom kind of a category other than text.
    const bool number = categories_->currentRow() == category::Number;
    decimals_->setEnabled(number);
    separator_->setEnabled(number);
    custom_->setEnabled(categories_->currentRow() != category::Text && kinds_->currentRow() == kCustomKind);
}

std::uint32_t DisplayFormatDialog::format() const
{
    DisplayFormat f;
    f.category = std::max(0, categories_->currentRow());
    f.kind = std::max(0, kinds_->currentRow());
    f.decimals = decimals_->value();
    const QString sep = separator_->text();
    // Only a single ASCII character is kept as separator; an empty box or a character above 0x7F
    // stores 0.
    f.separator = sep.isEmpty() || sep[0].unicode() > 0x7F ? 0 : char(sep[0].unicode());
    return f.pack();
}

// A disabled format box yields empty text, so a format string typed earlier is dropped once
// another kind is chosen.
std::string DisplayFormatDialog::formatText() const { return custom_->isEnabled() ? gbkOf(custom_->text()) : std::string(); }

// ---------------------------------------------------------------- highlight

namespace {

// Style bit for each check box, in the same order as the captions in HighlightDialog; highlight()
// and styleBox rely on this index match.
constexpr std::array<int, 4> kStyleBits{fontstyle::Bold, fontstyle::Italic, fontstyle::Underline,
                                        fontstyle::StrikeOut};

// Reads a Color with red in the low byte, green next and blue above, e.g. 0x000080FF gives red
// 255, green 128, blue 0; the high byte is ignored.
QColor qcolorOf(Color c)
{
    const auto v = static_cast<std::uint32_t>(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Inverse of qcolorOf, packing the three channels through rgb().
Color colorOf(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

} // namespace

// The dialog edits a copy of the highlight; the colour buttons change that copy and highlight()
// returns it with the style bits rebuilt.
HighlightDialog::HighlightDialog(const TfrHighlight& highlight, const std::string& condition, QWidget* parent)
    : QDialog(parent), highlight_(highlight)
{
    setWindowTitle(tr("Highlight attributes"));
    condition_ = new QLineEdit(text::toQString(condition), this);
    auto* form = new QFormLayout;
    form->addRow(tr("Condition"), condition_);
    auto* styles = new QHBoxLayout;
    const std::array<const char*, 4> captions{QT_TR_NOOP("&Bold"), QT_TR_NOOP("&Italic"), QT_TR_NOOP("&Underline"),
                                              QT_TR_NOOP("&Strike out")};
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        styles_[i] = new QCheckBox(tr(captions[i]), this);
        // Each box starts checked when its bit is set in the stored style.
        styles_[i]->setChecked(highlight.FontStyle & kStyleBits[i]);
        styles->addWidget(styles_[i]);
    }
    form->addRow(tr("Font style"), styles);
    fontColor_ = new QPushButton(this);
    fillColor_ = new QPushButton(this);
    form->addRow(tr("Font color"), fontColor_);
    form->addRow(tr("Background"), fillColor_);
    connect(fontColor_, &QPushButton::clicked, this, [this] {
        // A cancelled colour dialog returns an invalid colour, which leaves the stored value
        // unchanged; the buttons are refreshed either way.
        const QColor c = QColorDialog::getColor(qcolorOf(highlight_.FontColor), this, tr("Color"));
        if (c.isValid()) highlight_.FontColor = colorOf(c);
        showColors();
    });
    connect(fillColor_, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(qcolorOf(highlight_.FillColor), this, tr("Color"));
        if (c.isValid()) highlight_.FillColor = colorOf(c);
        showColors();
    });
    showColors();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void HighlightDialog::showColors()
{
    for (auto [button, color] : {std::pair{fontColor_, highlight_.FontColor}, std::pair{fillColor_, highlight_.FillColor}}) {
        // kNoColor, or any value with its high byte set, cannot be painted as a swatch, so the
        // button shows the raw value as "$" and eight hex digits; other colours fill the button
        // background instead.
        if (color == kNoColor || (static_cast<std::uint32_t>(color) & 0xFF000000u)) {
            button->setText(QStringLiteral("$%1").arg(static_cast<std::uint32_t>(color), 8, 16, QLatin1Char('0')));
            button->setStyleSheet({});
        } else {
            button->setText(QString());
            button->setStyleSheet(QStringLiteral("background-color: %1").arg(qcolorOf(color).name()));
        }
    }
}

QCheckBox* HighlightDialog::styleBox(int bit) const
{
    // Returns the check box for one of the four style bits, or null for any other value.
    for (std::size_t i = 0; i < kStyleBits.size(); ++i)
        if (kStyleBits[i] == bit) return styles_[i];
    return nullptr;
}

TfrHighlight HighlightDialog::highlight() const
{
    TfrHighlight h = highlight_;
    // The style is rebuilt from the check boxes alone, so any bits outside the four handled here
    // are cleared in the result.
    h.FontStyle = 0;
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i]->isChecked()) h.FontStyle |= kStyleBits[i];
    return h;
}

// Leading and trailing spaces are removed before conversion.
std::string HighlightDialog::condition() const { return gbkOf(condition_->text().trimmed()); }

// ---------------------------------------------------------------- editor

TextEditorWindow::TextEditorWindow(DesignerDocument& doc, TfrView& view, QWidget* parent)
    : QDialog(parent), doc_(doc), view_(view)
{
    setWindowTitle(tr("Text editor"));
    // Settings are read once here; only the splitter position is written back, by saveSettings.
    QSettings store(QStringLiteral("Vorlentrix"), settingsApplicationTitle());
    store.beginGroup(kEditorSection);

    auto* memoView = dynamic_cast<TfrMemoView*>(&view);
    // Bands edit only their script: the text pane is hidden below and accept keeps the band's memo
    // as it was.
    scriptOnly_ = view.ObjectKind == kind::Band;

    text_ = new QPlainTextEdit(this);
    text_->setPlainText(text::toQString(paneText(view.Memo)));
    QFont textFont(store.value("TextFontName", QStringLiteral("Arial")).toString(),
                   store.value("TextFontSize", 10).toInt());
    // With UseDefaultFont on, which is the default, a memo view's own font face replaces the
    // stored one, always at size 10; other views keep the stored font.
    if (memoView && store.value("UseDefaultFont", true).toBool())
        textFont = QFont(text::toQString(memoView->Font.Name), 10);
    text_->setFont(textFont);
    // Restriction flags can make either pane read-only; insert() and accept() both check that
    // state.
    text_->setReadOnly(view.Restrictions & restrict::DontEditMemo);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* scriptPane = new QWidget(this);
    script_ = new QPlainTextEdit(scriptPane);
    script_->setPlainText(text::toQString(paneText(scriptForEditor(view.ScriptLines))));
    script_->setFont(QFont(store.value("ScriptFontName", QStringLiteral("Courier New")).toString(),
                           store.value("ScriptFontSize", 10).toInt()));
    script_->setLineWrapMode(QPlainTextEdit::NoWrap);
    script_->setReadOnly(view.Restrictions & restrict::DontEditScript);
    // The highlighter is parented to the script document, which deletes it.
    if (doc.options().SyntaxHighlight) new ScriptHighlighter(script_->document());
    // Stays hidden until accept finds a script error, then shows the error text under the script.
    error_ = new QLabel(scriptPane);
    error_->setStyleSheet(QStringLiteral("color: darkred"));
    error_->hide();
    auto* scriptLayout = new QVBoxLayout(scriptPane);
    scriptLayout->setContentsMargins(0, 0, 0, 0);
    scriptLayout->addWidget(script_);
    scriptLayout->addWidget(error_);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(text_);
    splitter_->addWidget(scriptPane);

    auto* buttons = new QHBoxLayout;
    // Found by the English hint, whatever the language.
    auto addButton = [&](const char* hint, const char* caption, auto slot) {
        // The English hint doubles as object name, so button(hint) can find it with findChild.
        auto* b = new QToolButton(this);
        b->setText(tr(caption));
        b->setToolTip(tr(hint));
        b->setObjectName(QString::fromLatin1(hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    addButton(QT_TR_NOOP("OK"), QT_TR_NOOP("OK"), [this] { accept(); });
    addButton(QT_TR_NOOP("Cancel"), QT_TR_NOOP("Cancel"), [this] { reject(); });
    addButton(QT_TR_NOOP("Insert expression"), QT_TR_NOOP("[ ]"), [this] { insertExpression(); });
    addButton(QT_TR_NOOP("Insert data field"), QT_TR_NOOP("Field"), [this] { insertDataField(); });
    // Variable and function buttons have no click action; their menus pop up at once instead.
    buildVariableMenu(addButton(QT_TR_NOOP("Insert variable"), QT_TR_NOOP("Variable"), [] {}));
    buildFunctionMenu(addButton(QT_TR_NOOP("Insert function"), QT_TR_NOOP("Function"), [] {}));
    // Format and highlight apply only to memo views.
    if (dynamic_cast<TfrMemoView*>(&view)) {
        addButton(QT_TR_NOOP("Format"), QT_TR_NOOP("Format"), [this] { editFormat(); });
        addButton(QT_TR_NOOP("Highlight"), QT_TR_NOOP("Highlight"), [this] { editHighlight(); });
    }
    QToolButton* wrap = addButton(QT_TR_NOOP("Word wrap"), QT_TR_NOOP("Wrap"), [] {});
    wrap->setCheckable(true);
    // Wrapping affects the text pane only; the script pane always stays unwrapped.
    connect(wrap, &QToolButton::toggled, this, [this](bool on) {
        text_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    QToolButton* showScript = addButton(QT_TR_NOOP("Show/hide script"), QT_TR_NOOP("Script"), [] {});
    showScript->setCheckable(true);
    connect(showScript, &QToolButton::toggled, this, [this, scriptPane](bool on) {
        // In script-only mode the toggle is checked and disabled, so the pane is never hidden;
        // otherwise visibility is remembered in the session.
        if (scriptOnly_) return;
        scriptPane->setVisible(on);
        designerSession().TextEditor.ScriptShown = on;
    });
    // Clipboard commands act on whichever pane last had focus.
    addButton(QT_TR_NOOP("Cut"), QT_TR_NOOP("Cut"), [this] { activeBox()->cut(); });
    addButton(QT_TR_NOOP("Copy"), QT_TR_NOOP("Copy"), [this] { activeBox()->copy(); });
    addButton(QT_TR_NOOP("Paste"), QT_TR_NOOP("Paste"), [this] { activeBox()->paste(); });
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter_);
    resize(560, 420);

    if (scriptOnly_) {
        text_->hide();
        showScript->setChecked(true);
        showScript->setEnabled(false);
        active_ = script_;
    } else {
        const bool shown = designerSession().TextEditor.ScriptShown;
        showScript->setChecked(shown);
        scriptPane->setVisible(shown);
        // The top pane gets the stored height, at least 20, and the script pane the rest of the
        // dialog height, at least 20. Example: height 420 with top 100 gives sizes 100 and 318.
        const int top = std::max(20, store.value("SplitterPos", 100).toInt());
        splitter_->setSizes({top, std::max(20, height() - top - 2)});
        active_ = text_;
    }
    // Both panes report focus and key events to eventFilter, which tracks the active pane.
    text_->installEventFilter(this);
    script_->installEventFilter(this);
    active_->setFocus();
}

TextEditorWindow::~TextEditorWindow() = default;

// Looks up a tool button by its English hint, the object name addButton gave it.
QToolButton* TextEditorWindow::button(const QString& hint) const { return findChild<QToolButton*>(hint); }

// Falls back to the text pane when no pane has been marked active.
QPlainTextEdit* TextEditorWindow::activeBox() const { return active_ ? active_ : text_; }

bool TextEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // FocusIn marks the pane as active. Insert with no modifier opens the data-field picker and
    // Ctrl+Enter or Ctrl+Return accepts; both return true so the pane never sees those keys.
    if (event->type() == QEvent::FocusIn && (watched == text_ || watched == script_))
        active_ = static_cast<QPlainTextEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            // Set here as well, so the field lands in the pane where the key was pressed.
            active_ = static_cast<QPlainTextEdit*>(watched);
            insertDataField();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TextEditorWindow::keyPressEvent(QKeyEvent* event)
{
    // Catches Ctrl+Enter while focus is outside both panes, such as on a tool button; any other
    // key goes on to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TextEditorWindow::insert(const Insertion& insertion)
{
    QPlainTextEdit* box = activeBox();
    // Inserts at the active pane's cursor, replacing any selection; nothing happens when the pane
    // is read-only or the text is empty.
    if (box->isReadOnly() || insertion.text.empty()) return;
    QTextCursor cursor = box->textCursor();
    // Taken before insertText, since afterwards the cursor sits at the end of the new text.
    const int start = cursor.selectionStart();
    cursor.insertText(text::toQString(insertion.text));
    // When the insertion marks a range, that part of the inserted text is selected, e.g. start 10,
    // selectFrom 5 and selectLength 3 select positions 15 to 18.
    if (insertion.selectLength > 0) {
        cursor.setPosition(start + int(insertion.selectFrom));
        cursor.setPosition(start + int(insertion.selectFrom + insertion.selectLength), QTextCursor::KeepAnchor);
    }
    box->setTextCursor(cursor);
    box->setFocus();
}

void TextEditorWindow::insertDataField()
{
    DataFieldDialog dialog(doc_.report(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string reference = dialog.reference();
    // Field references go in square brackets.
    if (!reference.empty()) insert({"[" + reference + "]"});
}

void TextEditorWindow::insertExpression()
{
    ExpressionBuilder builder(doc_.report(), this);
    if (builder.exec() != QDialog::Accepted) return;
    // expressionInsertion shapes the builder's text before it goes into the pane.
    insert({expressionInsertion(builder.expression())});
}

void TextEditorWindow::editFormat()
{
    DisplayFormatDialog dialog(view_.DisplayFormat, view_.DisplayFormatText, this);
    // Changes go through the document rather than straight into the view.
    if (dialog.exec() == QDialog::Accepted) doc_.setDisplayFormat(view_, dialog.format(), dialog.formatText());
}

void TextEditorWindow::editHighlight()
{
    auto* memo = dynamic_cast<TfrMemoView*>(&view_);
    if (!memo) return;
    HighlightDialog dialog(memo->Highlight, memo->HighlightCondition, this);
    if (dialog.exec() == QDialog::Accepted) doc_.setHighlight(*memo, dialog.highlight(), dialog.condition());
}

void TextEditorWindow::buildVariableMenu(QToolButton* button)
{
    // Built once when the window opens, from the dictionary categories and the system table; each
    // entry inserts its name through expressionInsertion. Unlike VariablesDialog, no
    // program-variables submenu is offered.
    auto* menu = new QMenu(button);
    const TfrDataDictionary& dictionary = doc_.report().Dictionary;
    for (const std::string& category : dictionary.ListCategories()) {
        QMenu* sub = menu->addMenu(text::toQString(category));
        for (const std::string& variable : dictionary.ListCategoryVariables(category))
            sub->addAction(text::toQString(variable), this, [this, variable] { insert({expressionInsertion(variable)}); });
    }
    QMenu* system = menu->addMenu(tr("System variables"));
    for (const SystemVariable& v : systemVariables())
        system->addAction(QString::fromLatin1(v.shown), this,
                          [this, name = std::string(v.name)] { insert({expressionInsertion(name)}); });
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
}

void TextEditorWindow::buildFunctionMenu(QToolButton* button)
{
    // One submenu per installed category, with each function's description as tooltip;
    // functionInsertionInText builds the inserted text and any range to select.
    auto* menu = new QMenu(button);
    const TfrInstalledFunctions& installed = functionRegistry().Installed;
    for (const std::string& category : installed.GetFunctionCategories()) {
        QMenu* sub = menu->addMenu(text::toQString(category));
        sub->setToolTipsVisible(true);
        for (const FunctionEntry& f : functionsOfCategory(installed, category)) {
            QAction* action = sub->addAction(text::toQString(f.name), this,
                                             [this, f] { insert(functionInsertionInText(f.name, f.description)); });
            action->setToolTip(text::toQString(f.description));
        }
    }
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
}

void TextEditorWindow::saveSettings()
{
    // Only the splitter's top height is stored, 100 when there are no sizes; bands skip it because
    // their text pane is hidden.
    if (scriptOnly_) return;
    QSettings store(QStringLiteral("Vorlentrix"), settingsApplicationTitle());
    store.beginGroup(kEditorSection);
    store.setValue("SplitterPos", splitter_->sizes().value(0, 100));
}

void TextEditorWindow::accept()
{
    // Steps run in order: both panes must convert to GBK lines, then an editable script must pass
    // checkScript, and only then are memo and script written to the document and settings saved.
    std::string error;
    const std::optional<StringList> script = gbkLines(script_->toPlainText().toStdString(), error);
    // The memo is converted only after the script succeeds, so error holds the first failure.
    const std::optional<StringList> memo =
        script ? gbkLines(text_->toPlainText().toStdString(), error) : std::nullopt;
    if (!script || !memo) {
        // Nothing typed is lost: the editor stays open on the refused text.
        ui::services().message(error, tr("Text editor").toStdString(), ui::Icon::Error);
        return;
    }
    // A script the object forbids editing is kept as it is: were it checked,
    // a faulty one would lock the text box's changes in an editor that can
    // neither fix it nor close with OK.
    const bool scriptLocked = script_->isReadOnly();
    if (const std::optional<ScriptError> failed = scriptLocked ? std::nullopt : checkScript(*script)) {
        // positionOf is given the GBK form of the pane, the same text checkScript examined, to
        // turn the failing line and column into a cursor offset.
        const std::string pane = text::utf8ToGbk(script_->toPlainText().toStdString());
        QTextCursor cursor = script_->textCursor();
        cursor.setPosition(int(positionOf(pane, failed->Line, failed->Column)));
        script_->setTextCursor(cursor);
        script_->setFocus();
        active_ = script_;
        error_->setText(text::toQString(failed->Text()));
        error_->show();
        return;
    }
    // A band's memo stays as it was; a locked script stays as stored in the view, otherwise
    // scriptToStore gives the form kept in the report.
    doc_.setMemoAndScript(view_, scriptOnly_ ? view_.Memo : *memo,
                          scriptLocked ? view_.ScriptLines : scriptToStore(*script));
    saveSettings();
    QDialog::accept();
}

void TextEditorWindow::reject()
{
    // Cancel also keeps the splitter position, though no text is written.
    saveSettings();
    QDialog::reject();
}

} // namespace pemvora::report
