// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tform1.h"

#include "app/binding/datasetamountlink.h"
#include "app/cheque/chequereport.h"
#include "app/cheque/databasebackup.h"
#include "app/cheque/printcalibration.h"
#include "app/data/databaseerrortext.h"
#include "app/windows/batchprintwindow.h"
#include "app/windows/printcalibrationwindow.h"
#include "app/windows/paymentimportwindow.h"
#include "app/windows/reconcilewindow.h"
#include "report/printer/printing_context.h"
#include "app/lists/referencelists.h"
#include "app/widgets/buttonedit.h"
#include "app/widgets/dateedit.h"
#include "app/widgets/dosmove.h"
#include "app/widgets/gbkvalidator.h"
#include "app/widgets/navigator.h"
#include "app/widgets/numberedit.h"
#include "app/widgets/titlelabel.h"
#include "app/windows/chequebookwindow.h"
#include "app/windows/historydialog.h"
#include "app/windows/registerwindow.h"
#include "app/windows/backupsetting.h"
#include "app/windows/uifonts.h"
#include "controls/amountgrid/currencyedit.h"
#include "controls/amountgrid/currencylabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QMenu>
#include <QToolButton>

#include <cstddef>
#include <iterator>

namespace pemvora::app {

namespace {

const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kGridGreen(0x00, 0x80, 0x00);

// A button with a menu beside it (打印进账单): from the keyboard, Alt+Down, F4
// or the menu key opens the menu, as they open a drop-down list; its arrow
// takes no focus of its own.
class MenuButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool opens = (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) ||
                           (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
                           event->key() == Qt::Key_Menu;
        if (opens && menu()) {
            showMenu();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};
constexpr const char* kPublisherAddress = "http://www.pemvora.cn";
const QDate kNoDate(1752, 9, 14);   // the date box's minimum, shown as an empty box
// The amount grids have a cell for every place a cheque form takes: 亿 千 百 十
// 万 千 百 十 元 角 分, up to 99,999,999.99 with the "￥" before it.
constexpr int kAmountCells = 11;
// Each cell holds one character of the 12-pixel font; lines of 1 pixel go
// between the cells and round the grid.
constexpr int kAmountCellWidth = 12;
constexpr int kAmountGridWidth = kAmountCells * kAmountCellWidth + (kAmountCells - 1) + 2;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The client area under the toolbar: paints the two dotted green lines that
// frame the centre.
class ChequeCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(kGridGreen);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawLine(175, 66, 175, 281);
        p.drawRect(182, 173, 600 - 1, 60 - 1);
    }
};

void showInCombo(QComboBox* box, const QString& t)
{
    // The list's current item is the one shown (none for a text it lacks), so
    // that Up and Down pick the items next to it.
    const int item = box->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (box->currentText() == t && box->currentIndex() == item) return;
    const bool typed = box->currentText() == t;
    QLineEdit* line = box->lineEdit();
    const int cursor = line ? line->cursorPosition() : 0;
    box->setCurrentIndex(item);
    if (box->currentText() != t) box->setEditText(t);
    // What is being typed keeps its cursor; a name shown anew shows from its start.
    if (line) line->setCursorPosition(typed ? cursor : 0);
}

void setComboText(QComboBox* box, const std::string& text)
{
    showInCombo(box, q(text));
}

// The dropped-down list is as wide as its widest item needs, so that a long
// bank name or account number shows whole; it may reach past its box.
void fitListWidth(QComboBox* box)
{
    QAbstractItemView* list = box->view();
    int widest = 0;
    for (int row = 0; row < box->count(); ++row)
        widest = std::max(widest, list->sizeHintForIndex(list->model()->index(row, 0)).width());
    const int scrollBar = box->count() > box->maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->setMinimumWidth(widest + 2 * list->frameWidth() + scrollBar);
}

void fillItems(QComboBox* box, const std::vector<std::string>& items)
{
    const QString text = box->currentText();
    box->clear();
    for (const std::string& s : items) box->addItem(q(s));
    showInCombo(box, text);
    fitListWidth(box);
}

} // namespace

TForm1::TForm1(QWidget* parent, std::function<DateTime()> now)
    : QMainWindow(parent), controller_(std::make_unique<ChequeController>(ui::services(), std::move(now)))
{
    setObjectName("Form1");
    setWindowTitle("Pemvora V2.0");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(uiFont());
    build();
    controller_->setView(this);
    textsChanged();   // the creation step: the hidden amount and the capital date of today
}

TForm1::~TForm1()
{
    controller_->setView(nullptr);
    controller_->setReportRunner(nullptr);
    controller_->setJournal(nullptr);
    snccy->setFieldLink(nullptr);
}

void TForm1::build()
{
    auto* canvas = new ChequeCanvas(this);
    setCentralWidget(canvas);
    // Wider than the form it came from, so that the bank's name and the
    // account number show whole in their boxes, and 打印进账单 has its place
    // at the end of the row of buttons.
    setFixedSize(880, 369);

    // Input boxes have the tooltip background; labels are maroon.
    QPalette boxPalette = palette();
    boxPalette.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, kMaroon);
    const auto label = [&](const char* text, int x, int y, int w = -1) {
        auto* l = new QLabel(QString::fromUtf8(text), canvas);
        l->setPalette(labelPalette);
        if (w > 0) {
            l->setGeometry(x, y, w, 21);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            l->move(x, y);
            l->adjustSize();
        }
        return l;
    };
    const auto box = [&](QWidget* w, const char* name, int x, int y, int width, int height) {
        w->setObjectName(name);
        w->setGeometry(x, y, width, height);
        w->setPalette(boxPalette);
        for (QWidget* child : w->findChildren<QWidget*>()) child->setPalette(boxPalette);
    };

    // ---- Toolbar ----
    ToolBar1 = new QToolBar(canvas);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setGeometry(0, 0, width(), 52);
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->setStyleSheet("QToolBar { spacing: 0px; padding: 0px; } QToolButton { padding: 0px; margin: 0px; }");
    const auto tool = [&](const char* name, const char* caption, const char* hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(hint));
        // Pictures of 32 x 32, also where the style only has a smaller one.
        const QPixmap picture = style()->standardIcon(icon).pixmap(32, 32);
        b->setIcon(QIcon(picture.size() == QSize(32, 32)
                             ? picture
                             : picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(60, 50);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButton6 = tool("ToolButton6", "收款单位", "新增收款单位", QStyle::SP_FileDialogContentsView);
    ToolButton4 = tool("ToolButton4", "用  途", "用途", QStyle::SP_FileDialogDetailedView);
    ToolButton2 = tool("ToolButton2", "帐号设置", "帐号设置", QStyle::SP_DriveHDIcon);
    ToolButton3 = tool("ToolButton3", "使用单位", "使用单位信息", QStyle::SP_ComputerIcon);
    ToolButton1 = tool("ToolButton1", "人员管理", "人员管理", QStyle::SP_DirHomeIcon);
    ToolButton8 = tool("ToolButton8", "打印校准", "打印机偏移与校准页", QStyle::SP_FileDialogListView);
    ToolButton9 = tool("ToolButton9", "支票登记簿", "支票登记簿", QStyle::SP_FileDialogInfoView);
    ToolButton9->setFixedSize(76, 50);   // five characters
    ToolButton10 = tool("ToolButton10", "支票簿", "支票簿:领用、使用和作废的支票号码", QStyle::SP_FileDialogNewFolder);
    ToolButton11 = tool("ToolButton11", "银行对账", "用银行对账单核对已兑付和未兑付的支票", QStyle::SP_DialogApplyButton);
    ToolButton12 = tool("ToolButton12", "付款清单", "导入付款清单...:从表格中的付款清单核对后生成一批支票",
                        QStyle::SP_FileDialogStart);
    ToolButton7 = tool("ToolButton7", "退  出", "退出", QStyle::SP_DialogCloseButton);
    // The buttons take no focus: Alt and a digit press them, left to right,
    // for an operator without a mouse (退出 is the window's Alt+F4).
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                              Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    QToolButton* const pressedByDigit[] = {ToolButton6, ToolButton4, ToolButton2,  ToolButton3,  ToolButton1,
                                           ToolButton8, ToolButton9, ToolButton10, ToolButton11, ToolButton12};
    for (std::size_t i = 0; i < std::size(digits); ++i)
        pressedByDigit[i]->setShortcut(QKeySequence(Qt::ALT | digits[i]));

    // ---- Title ----
    AALabel1 = new widgets::TitleLabel(QString::fromUtf8("银行Pemvora"), canvas);
    AALabel1->setObjectName("AALabel1");
    AALabel1->setGeometry(246, 63, 267, 31);
    AALabel1->setFont(titleFont());

    // ---- Left column ----
    label("支票类型:", 14, 100, 62);
    czplx = new QComboBox(canvas);
    czplx->setEditable(true);
    czplx->setInsertPolicy(QComboBox::NoInsert);
    czplx->addItems({QString::fromUtf8("转帐"), QString::fromUtf8("现金")});
    box(czplx, "czplx", 79, 100, 81, 21);

    label("出票日期:", 14, 145, 62);
    csj = new widgets::DateEdit(canvas);
    csj->setMinimumDate(kNoDate);
    csj->setSpecialValueText(" ");
    csj->setDate(kNoDate);
    box(csj, "csj", 79, 145, 81, 21);

    label("票据金额:", 14, 193, 62);
    rxdbj = new widgets::NumberEdit(canvas);
    box(rxdbj, "rxdbj", 79, 193, 81, 21);

    cms = new QGroupBox(QString::fromUtf8("打印模式:"), canvas);
    cms->setObjectName("cms");
    cms->setGeometry(8, 237, 154, 44);
    cms->setStyleSheet(QString("QGroupBox::title { color: %1; }").arg(kMaroon.name()));
    cmsItems = new QButtonGroup(cms);
    auto* cmsLayout = new QHBoxLayout(cms);
    cmsLayout->setContentsMargins(8, 2, 8, 2);
    int id = 0;
    for (const char* item : {"普通", "特殊"}) {
        auto* r = new QRadioButton(QString::fromUtf8(item), cms);
        cmsItems->addButton(r, id++);
        cmsLayout->addWidget(r);
    }
    cmsItems->button(0)->setChecked(true);

    DBN1 = new widgets::Navigator({widgets::Navigator::Button::First, widgets::Navigator::Button::Prior,
                                   widgets::Navigator::Button::Next, widgets::Navigator::Button::Last},
                                  canvas);
    DBN1->setObjectName("DBN1");
    DBN1->setGeometry(9, 308, 168, 26);

    // ---- Centre ----
    label("日期大写:", 190, 109);
    sj = new QLabel(canvas);
    sj->setObjectName("sj");
    sj->setGeometry(254, 107, 230, 17);

    label("收款单位:", 180, 137, 55);
    cdw = new widgets::ButtonEdit(canvas);
    cdw->button()->setToolTip(QString::fromUtf8("选择单位"));
    box(cdw, "cdw", 238, 137, 249, 21);

    auto* rmb = label("人民币\n(大写)", 188, 182);
    rmb->setAlignment(Qt::AlignCenter);
    rmb->adjustSize();
    cdx = new QLabel(canvas);
    cdx->setObjectName("cdx");
    cdx->setGeometry(230, 193, 397, 21);
    cdx->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    label("用    途:", 176, 252, 47);
    cyt = new QComboBox(canvas);
    cyt->setEditable(true);
    cyt->setInsertPolicy(QComboBox::NoInsert);
    box(cyt, "cyt", 226, 252, 197, 21);

    BitBtn1 = new QPushButton(QString::fromUtf8("增加"), canvas);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(217, 307, 58, 27);
    BitBtn2 = new QPushButton(QString::fromUtf8("保存"), canvas);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(285, 307, 58, 27);
    BitBtn3 = new QPushButton(QString::fromUtf8("打印"), canvas);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn3->setGeometry(353, 307, 58, 27);
    BitBtn4 = new QPushButton(QString::fromUtf8("打印修改"), canvas);
    BitBtn4->setObjectName("BitBtn4");
    BitBtn4->setGeometry(423, 307, 82, 27);
    // Several stored cheques at once: beside the buttons that print one.
    BitBtn5 = new QPushButton(QString::fromUtf8("批量打印"), canvas);
    BitBtn5->setObjectName("BitBtn5");
    BitBtn5->setGeometry(515, 307, 82, 27);
    // Gives up a new cheque (as Esc does); enabled while one is entered.
    BitBtn6 = new QPushButton(QString::fromUtf8("取消"), canvas);
    BitBtn6->setObjectName("BitBtn6");
    BitBtn6->setGeometry(607, 307, 58, 27);
    BitBtn6->setEnabled(false);
    // A cheque's life: voided with a reason, and every change it went through.
    BitBtn7 = new QPushButton(QString::fromUtf8("作废"), canvas);
    BitBtn7->setObjectName("BitBtn7");
    BitBtn7->setGeometry(675, 307, 42, 27);
    BitBtn8 = new QPushButton(QString::fromUtf8("历史"), canvas);
    BitBtn8->setObjectName("BitBtn8");
    BitBtn8->setGeometry(721, 307, 42, 27);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8})
        b->setAutoDefault(false);
    // A transfer cheque's deposit slip; its menu opens the slip's template in the designer.
    BitBtn9 = new MenuButton(canvas);
    BitBtn9->setObjectName("BitBtn9");
    BitBtn9->setText(QString::fromUtf8("打印进账单"));
    BitBtn9->setPopupMode(QToolButton::MenuButtonPopup);
    BitBtn9->setGeometry(773, 307, 92, 27);
    auto* slipMenu = new QMenu(BitBtn9);
    slipModify_ = slipMenu->addAction(QString::fromUtf8("修改进账单模板"));
    BitBtn9->setMenu(slipMenu);

    // ---- Right column ----
    label("支票号码:", 500, 102, 70);
    czphm = new QLineEdit(canvas);
    box(czphm, "czphm", 573, 102, 206, 21);
    label("付款行名称:", 490, 124, 80);
    cyh = new QComboBox(canvas);
    cyh->setEditable(true);
    cyh->setInsertPolicy(QComboBox::NoInsert);
    box(cyh, "cyh", 573, 124, 206, 21);
    label("出票人帐号:", 490, 146, 80);
    czh = new QComboBox(canvas);
    czh->setEditable(true);
    czh->setInsertPolicy(QComboBox::NoInsert);
    box(czh, "czh", 573, 146, 206, 21);

    sncCurrencyLabel1 = new amountgrid::TsncCurrencyLabel(canvas);
    sncCurrencyLabel1->setObjectName("sncCurrencyLabel1");
    sncCurrencyLabel1->setDigitalSymbols({"元", "十", "百", "千", "万", "十", "百", "千", "亿", "十", "百", "千", "万"});
    sncCurrencyLabel1->setDecimalSymbols({"角", "分"});
    sncCurrencyLabel1->setDigitalNumber(kAmountCells);
    sncCurrencyLabel1->setGridLineColor(kGridGreen);
    sncCurrencyLabel1->setGeometry(634, 178, kAmountGridWidth, 25);

    snccy = new amountgrid::TsncDBCurrencyEdit(canvas);
    snccy->setObjectName("snccy");
    snccy->setCurrencySymbol(QString::fromUtf8("￥"));
    snccy->setDigitalNumber(kAmountCells);
    snccy->setGridLineColor(kGridGreen);
    snccy->setFocusedColor(Qt::white);
    snccy->setGeometry(634, 202, kAmountGridWidth, 23);
    // Cells of one width, 分 as wide as 亿, in a plain frame that closes the
    // grid on the right as on the left (a sunken one is white there).
    sncCurrencyLabel1->setCtl3D(false);
    sncCurrencyLabel1->setCellWidth(kAmountCellWidth);
    snccy->setCtl3D(false);
    snccy->setCellWidth(kAmountCellWidth);

    label("状    态:", 500, 240, 70);
    cstate = new QLabel(canvas);
    cstate->setObjectName("cstate");
    cstate->setGeometry(573, 240, 206, 21);
    cstate->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // The boxes of the newer forms: the password the unit's password device
    // gives for this cheque, and the stub's note.
    label("支付密码:", 490, 262, 80);
    czfmm = new QLineEdit(canvas);
    box(czfmm, "czfmm", 573, 262, 206, 21);
    czfmm->setToolTip(QString::fromUtf8("16位数字;手写时留空"));
    label("附加信息:", 490, 284, 80);
    cfjxx = new QLineEdit(canvas);
    box(cfjxx, "cfjxx", 573, 284, 206, 21);
    cfjxx->setToolTip(QString::fromUtf8("打印在存根上,最多40个字"));

    // ---- Hidden ----
    Label11 = new QLabel(canvas);
    Label12 = new QLabel(canvas);
    Label13 = new QLabel(canvas);
    sncCurrencyEdit1 = new amountgrid::TsncCurrencyEdit(canvas);
    sncCurrencyEdit1->setCurrencySymbol(QString::fromUtf8("￥"));
    sncCurrencyEdit1->setDigitalNumber(kAmountCells);
    for (QWidget* w : std::initializer_list<QWidget*>{Label11, Label12, Label13, sncCurrencyEdit1}) w->hide();
    Label11->setObjectName("Label11");
    Label12->setObjectName("Label12");
    Label13->setObjectName("Label13");
    sncCurrencyEdit1->setObjectName("sncCurrencyEdit1");

    // ---- Status bar ----
    auto* status = statusBar();
    status->setObjectName("StatusBar1");
    status->setFixedHeight(25);
    status->setSizeGripEnabled(false);
    statusPanel1 = new QLabel(status);
    statusPanel1->setFixedWidth(530);
    statusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusPanel2 = new QLabel(QString::fromLatin1(kPublisherAddress), status);
    statusPanel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addWidget(statusPanel1);
    status->addWidget(statusPanel2, 1);

    // ---- Tab order and the Down/Up walk along it ----
    QWidget* order[] = {czplx, csj, rxdbj, cmsItems->button(0), cmsItems->button(1), cdw, czphm, cyh, czh, cyt,
                        czfmm, cfjxx, BitBtn2, BitBtn3, BitBtn1, DBN1, snccy, BitBtn4, BitBtn5, BitBtn6, BitBtn7,
                        BitBtn8, BitBtn9};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    DosMove1 = new widgets::DosMove(this);
    DosMove1->setActive(true);
    DosMove1->setOptions(widgets::DosMove::MoveOnUpDown);

    // Text the cheque cannot print is refused where it is typed.
    for (QLineEdit* edit :
         {cdw->edit(), czphm, czplx->lineEdit(), cyh->lineEdit(), czh->lineEdit(), cyt->lineEdit(), czfmm, cfjxx})
        widgets::refuseTextGbkCannotHold(edit);

    // ---- Handlers ----
    ChequeController& c = *controller_;
    const auto typed = [](QComboBox* b, void (ChequeController::*handler)(const std::string&), ChequeController& c) {
        connect(b, &QComboBox::editTextChanged, b, [&c, handler](const QString& t) { (c.*handler)(t.toStdString()); });
    };
    for (QComboBox* b : {czplx, cyh, czh, cyt})
        connect(b, &QComboBox::activated, b, [b] {   // a picked long name shows from its start
            if (b->lineEdit()) b->lineEdit()->setCursorPosition(0);
        });
    typed(czplx, &ChequeController::typeTyped, c);
    typed(cyh, &ChequeController::bankTyped, c);
    typed(czh, &ChequeController::accountTyped, c);
    typed(cyt, &ChequeController::purposeTyped, c);
    connect(cdw, &widgets::ButtonEdit::textEdited, this, [&c](const QString& t) { c.payeeTyped(t.toStdString()); });
    connect(cdw, &widgets::ButtonEdit::buttonClicked, this, [this] { openModal(windows_.payeePicker); });
    connect(czphm, &QLineEdit::textEdited, this, [&c](const QString& t) { c.chequeNumberTyped(t.toStdString()); });
    connect(czfmm, &QLineEdit::textEdited, this, [&c](const QString& t) { c.passwordTyped(t.toStdString()); });
    connect(cfjxx, &QLineEdit::textEdited, this, [&c](const QString& t) { c.noteTyped(t.toStdString()); });
    connect(csj, &QDateEdit::dateChanged, this, [&c](const QDate& d) {
        if (d != kNoDate) c.dateTyped(encodeDate(d.year(), d.month(), d.day()));
    });
    connect(rxdbj, &widgets::NumberEdit::valueEdited, this, [&c](std::optional<double> v) { c.amountTyped(v); });
    connect(cmsItems, &QButtonGroup::idClicked, this, [&c](int index) { c.setPrintMode(index); });
    connect(BitBtn1, &QPushButton::clicked, this, [&c] { c.newCheque(); });
    connect(BitBtn2, &QPushButton::clicked, this, [&c] { c.save(); });
    connect(BitBtn3, &QPushButton::clicked, this, [&c] { c.print(); });
    connect(BitBtn4, &QPushButton::clicked, this, [&c] { c.printModify(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { openBatchPrint(); });
    connect(BitBtn6, &QPushButton::clicked, this, [&c] { c.cancelNew(); });
    connect(BitBtn7, &QPushButton::clicked, this, [&c] { c.voidShown(); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { showHistory(); });
    connect(BitBtn9, &QToolButton::clicked, this, [&c] { c.printDepositSlip(); });
    connect(slipModify_, &QAction::triggered, this, [&c] { c.printModify(true); });
    connect(ToolButton10, &QToolButton::clicked, this, [this] { openChequeBooks(); });
    // F5: the cheques and lists as stored now, other seats' included.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WindowShortcut);
    connect(refresh, &QShortcut::activated, this, [&c] { c.refresh(); });
    connect(DBN1, &widgets::Navigator::clicked, this, [&c](widgets::Navigator::Button b) {
        using B = widgets::Navigator::Button;
        switch (b) {
        case B::First: c.navigate(ChequeController::Move::First); break;
        case B::Prior: c.navigate(ChequeController::Move::Prior); break;
        case B::Next: c.navigate(ChequeController::Move::Next); break;
        case B::Last: c.navigate(ChequeController::Move::Last); break;
        default: break;
        }
    });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { openList(windows_.payees, &ReferenceLists::payees); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { openList(windows_.purposes, &ReferenceLists::purposes); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { openList(windows_.banks, &ReferenceLists::banks); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { openModal(windows_.userUnit); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { openModal(windows_.operators); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { openPrintCalibration(); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { openRegister(); });
    connect(ToolButton11, &QToolButton::clicked, this, [this] { openReconcile(); });
    connect(ToolButton12, &QToolButton::clicked, this, [this] { openPaymentImport(); });
    connect(ToolButton7, &QToolButton::clicked, this, [this] { close(); });
}

void TForm1::attach(data::TData& data, ReferenceLists& lists, Windows windows)
{
    lists_ = &lists;
    windows_ = windows;
    data_ = &data;
    controller_->attachData(data);
    controller_->setReferenceLists(&lists);
    bbdy_ = std::make_unique<ChequeReport>(data, ui::services());
    controller_->setReportRunner(bbdy_.get());
    journal_ = std::make_unique<ChequeJournal>(data.ADO1, [&data] { return data.loggedInOperatorName(); },
                                               journaltext::kFromWindow);
    controller_->setJournal(journal_.get());
    amountLink_ = std::make_unique<DatasetAmountLink>(data.ZPJE, "ZPJE");
    snccy->setFieldLink(amountLink_.get());
}

void TForm1::openPrintCalibration()
{
    PrintOffsets offsets;
    PrintCalibration logic(ui::services(), report::printing(), offsets);
    PrintCalibrationWindow window(logic, this);
    window.exec();
}

void TForm1::openBatchPrint()
{
    ChequeController& c = *controller_;
    if (!c.data()) return;
    // What is printed is what is stored: a stored cheque changed in the
    // window is updated first (否 prints nothing); a new one is settled.
    if (!c.adding() && c.hasUnsavedChanges()) {
        if (!c.save()) return;
    } else if (!c.askToSettle()) {
        return;
    }
    // It reads and walks the cheques through queries of its own, so this
    // window stays on the cheque it shows, as it shows it.
    BatchPrintWindow window(*c.data(), c.templateFolder(), c.printMode(), this);
    window.exec();
}

void TForm1::openChequeBooks()
{
    ChequeController& c = *controller_;
    if (!c.data()) return;
    std::optional<int> bank;
    const Value id = c.field("yh_h");
    if (!id.isEmptyOrNull()) {
        try {
            bank = id.toInt32();
        } catch (const ConversionError&) {
        }
    }
    ChequeBookWindow window(*c.data(), bank, this);
    window.exec();
}

void TForm1::showHistory()
{
    ChequeController& c = *controller_;
    if (!c.data()) return;
    // A cheque not stored has none: the controller says so.
    const std::vector<data::HistoryEntry> entries = c.shownHistory();
    if (!c.storedChequeShown()) return;
    HistoryDialog dialog(c.chequeNumber(), entries, this);
    dialog.exec();
}

void TForm1::openModal(QWidget* window)
{
    if (!window) return;
    window->setWindowModality(Qt::ApplicationModal);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
    } else {
        window->show();
    }
}

void TForm1::openList(QWidget* window, ListController ReferenceLists::*list)
{
    if (!window) return;
    // Rows stored since the list was read (by another seat, by the payment
    // import) are in the window when it opens.
    if (lists_) {
        try {
            lists_->readAgain();
        } catch (const data::DatabaseError& e) {
            ui::services().error(data::operatorText(e));
        }
    }
    openModal(window);
    // What was added, renamed or deleted there is in the boxes' lists at once.
    if (lists_) controller_->listWindowClosed(lists_->*list);
}

void TForm1::openReconcile()
{
    if (!data_) return;
    {
        ReconcileWindow window(data_->ADO1, [this] { return data_->loggedInOperatorName(); }, this);
        window.exec();
    }
    // The cheques it paid show so in a register that is open.
    if (register_ && register_->isVisible()) register_->applyFilter();
}

void TForm1::openPaymentImport()
{
    ChequeController& c = *controller_;
    if (!data_ || !c.data()) return;
    // The cheques it stores are read by the window afterwards: the cheque
    // shown is settled first, as for 批量打印.
    if (!c.adding() && c.hasUnsavedChanges()) {
        if (!c.save()) return;
    } else if (!c.askToSettle()) {
        return;
    }
    const std::string shown = c.chequeNumber();
    std::vector<std::string> toPrint;
    {
        PaymentImportWindow window(*data_, [this] { return data_->loggedInOperatorName(); }, this);
        window.setTemplateFolder(c.templateFolder());
        window.setBatchPrinter([&](const std::vector<std::string>& numbers) {
            toPrint = numbers;
            window.accept();
        });
        window.exec();
    }
    // The new cheques, payees and the lists' rows are seen at once.
    c.refresh();
    if (!toPrint.empty()) openBatchPrintOf(toPrint);
    else if (shown.empty() || !c.showCheque(shown)) c.navigate(ChequeController::Move::Last);
    if (register_ && register_->isVisible()) register_->applyFilter();
}

void TForm1::openBatchPrintOf(const std::vector<std::string>& numbers)
{
    ChequeController& c = *controller_;
    {
        BatchPrintWindow window(*c.data(), c.templateFolder(), c.printMode(), this);
        window.showCheques(numbers);
        window.exec();
    }
    if (!c.showCheque(numbers.back())) c.navigate(ChequeController::Move::Last);
}

void TForm1::openRegister()
{
    if (!data_) return;
    if (!register_) {
        register_ = new RegisterWindow(data_->ADO1, [this](std::int64_t rowid, const std::string&) {
            if (controller_->showChequeRow(rowid)) {
                raise();
                activateWindow();
            }
        }, this);
        register_->setReconcileOpener([this] { openReconcile(); });
    }
    register_->setTemplateFolder(controller_->templateFolder());
    register_->setOperatorName([this] { return data_ ? data_->loggedInOperatorName() : std::string(); });
    if (register_->isVisible()) register_->applyFilter();   // cheques saved since it opened
    register_->show();
    register_->raise();
    register_->activateWindow();
}

// ---- The view ----

void TForm1::textsChanged()
{
    const ChequeController& c = *controller_;
    const QSignalBlocker b1(czplx), b2(cyh), b3(czh), b4(cyt), b5(cdw), b6(czphm), b7(csj), b8(rxdbj), b9(czfmm),
        b10(cfjxx);
    setComboText(czplx, c.chequeType());
    setComboText(cyh, c.bank());
    setComboText(czh, c.account());
    setComboText(cyt, c.purpose());
    cdw->setText(q(c.payee()));
    cdx->setText(q(c.capitalAmount()));
    sj->setText(q(c.capitalDate()));
    Label11->setText(q(c.capitalYear()));
    Label12->setText(q(c.capitalMonth()));
    Label13->setText(q(c.capitalDay()));
    cstate->setText(q(c.stateText()));
    sncCurrencyEdit1->setValue(c.hiddenAmount());

    // The bound boxes follow the current row.
    const QString number = q(c.field("zphm").toText());
    if (czphm->text() != number) czphm->setText(number);
    const QString password = q(c.field("zfmm").toText());
    if (czfmm->text() != password) czfmm->setText(password);
    const QString note = q(c.field("fjxx").toText());
    if (cfjxx->text() != note) cfjxx->setText(note);
    const Value amount = c.field("ZPJE");
    std::optional<double> shown;
    if (!amount.isEmptyOrNull()) {
        try {
            shown = amount.toNumber();
        } catch (const ConversionError&) {
        }
    }
    rxdbj->setValue(shown);
    QDate date = kNoDate;
    const Value when = c.field("date");
    if (!when.isEmptyOrNull()) {
        try {
            const DateParts d = decodeDate(when.toDateTime());
            date = QDate(d.year, d.month, d.day);
        } catch (const ConversionError&) {
        }
    }
    if (csj->date() != date) csj->setDate(date);
    statusPanel1->setText(q(c.status()));
}

void TForm1::listsChanged()
{
    const QSignalBlocker b1(cyh), b2(czh), b3(cyt);
    fillItems(cyh, controller_->bankItems());
    fillItems(czh, controller_->accountItems());
    fillItems(cyt, controller_->purposeItems());
}

void TForm1::enablingChanged()
{
    // A control that is disabled while it has the focus would hand it to the
    // next enabled one in the tab order (after "增加", the amount grid, where
    // a click then counts as one on a focused control). A new cheque starts
    // at its first box instead.
    const bool newEnabled = controller_->newEnabled();
    const bool navigatorEnabled = controller_->navigatorEnabled();
    const bool cancelEnabled = controller_->cancelEnabled();
    QWidget* focus = QApplication::focusWidget();
    const bool onNew = focus == BitBtn1;
    const bool onNavigator = focus && (focus == DBN1 || DBN1->isAncestorOf(focus));
    QWidget* moveTo = nullptr;
    if ((onNew && !newEnabled) || (onNavigator && !navigatorEnabled)) moveTo = czplx;
    // A new cheque given up with 取消: the cheque shown again is browsed with the navigator.
    if (focus == BitBtn6 && !cancelEnabled) moveTo = navigatorEnabled ? static_cast<QWidget*>(DBN1) : czplx;
    // 作废 and 历史 act on a stored cheque, not on the new one entered.
    if ((focus == BitBtn7 && !controller_->voidEnabled()) || (focus == BitBtn8 && !controller_->historyEnabled()))
        moveTo = czplx;
    const std::pair<QWidget*, bool> states[] = {{BitBtn1, newEnabled},
                                                {DBN1, navigatorEnabled},
                                                {BitBtn6, cancelEnabled},
                                                {BitBtn7, controller_->voidEnabled()},
                                                {BitBtn8, controller_->historyEnabled()}};
    for (const auto& [control, enabled] : states)
        if (enabled) control->setEnabled(true);
    if (moveTo) moveTo->setFocus(Qt::OtherFocusReason);
    for (const auto& [control, enabled] : states)
        if (!enabled) control->setEnabled(false);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Esc that no box took for itself (the amount grid and the date box give
    // up their own typing with it) gives up a new cheque.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && controller_->cancelEnabled()) {
        controller_->cancelNew();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        controller_->show();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The amount grid writes what was typed into it when it loses the focus;
    // the toolbar's 退出 takes no focus, so the grid is told here.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
    if (!controller_->mayQuit()) {
        event->ignore();
        return;
    }
    // Every run ends with a backup of the database.
    if (lists_) DatabaseBackup(lists_->data.path(), ui::services(), backupsKept()).onExit();
    event->accept();
    QApplication::quit();
}

} // namespace pemvora::app
