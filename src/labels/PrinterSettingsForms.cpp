// The label printer settings dialogs.
#include "labels/PrinterSettingsForms.h"

#include "core/Globals.h"
#include "formkit/FormRegistry.h"
#include "formkit/Theme.h"
#include "labels/LabelOutput.h"
#include "labels/PrinterSettingsStore.h"
#include "security/FormParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QSlider>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace temvora::labels {

using security::Inform;

namespace {

// The caption is decoded as UTF-8 because the callers pass Chinese text; the object name is plain
// ASCII, so Latin-1 is enough for it.
QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    QPushButton* b = security::MakeImageButton(parent, QString::fromLatin1(name), QString::fromUtf8(caption));
    b->setMinimumWidth(84);
    return b;
}

// The "保存" and "取消" buttons at the bottom right of a settings dialog.
void saveCancelBar(QDialog* dialog, QVBoxLayout* layout, QPushButton** save, QPushButton** cancel)
{
    auto* bar = new QHBoxLayout;
    // The stretch comes first so that it takes up the spare width and pushes both buttons to the
    // right edge.
    bar->addStretch(1);
    *save = button(dialog, "imgok", "保存");
    *cancel = button(dialog, "imgExit", "取消");
    bar->addWidget(*save);
    bar->addWidget(*cancel);
    layout->addLayout(bar);
}

// Builds a flat, one-column list. Root decoration is off because the rows have no children to
// expand. Single selection is a rule the dialog depends on: selectedManufacturer and selectedModel
// each return one name, taken from the current row.
QTreeWidget* listView(QWidget* parent, const char* name, const char* heading)
{
    auto* v = new QTreeWidget(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setColumnCount(1);
    v->setHeaderLabels({QString::fromUtf8(heading)});
    v->setRootIsDecorated(false);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->header()->setStretchLastSection(true);
    v->setMinimumSize(200, 240);
    return v;
}

// Holds the one dialog runner shared by all instances of FrmPrintTypeSet. It returns a reference
// so that SetDialogRunner can replace the stored function, and it starts out empty, which run
// takes to mean "show the dialog modally".
FrmPrintTypeSet::Runner& runner()
{
    static FrmPrintTypeSet::Runner r;
    return r;
}

// The dialog's result code is dropped, whichever way it was run. A caller that needs the outcome
// reads it from the dialog object afterwards, as addOsPrinter does with printerName.
void run(QDialog& dialog)
{
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
}

// Whether text begins with prefix, letter case ignored.
bool beginsWith(const QString& text, const QString& prefix)
{
    // An empty prefix matches any row text. loadForm relies on this: with no current printer
    // stored, its search stops at the first row and selects that one.
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

// --- frmSelectPrint ---------------------------------------------------------------

frmSelectPrint::frmSelectPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectPrint"));
    setWindowTitle(QStringLiteral("打印机选择"));
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    cmdSelect = button(this, "select", "选择");
    cmdExit = button(this, "exit", "退出");
    bar->addWidget(cmdSelect);
    bar->addWidget(cmdExit);
    bar->addStretch(1);
    v->addLayout(bar);
    listPrint = new QListWidget(this);
    listPrint->setObjectName(QStringLiteral("listPrint"));
    listPrint->setMinimumSize(300, 220);
    v->addWidget(listPrint);
    // The print queues of the OS print system, in the order it lists them.
    listPrint->addItems(QPrinterInfo::availablePrinterNames());
    // The select button stays disabled until a click on a row has set printerName, so it cannot
    // accept the dialog with an empty name.
    cmdSelect->setEnabled(false);
    connect(listPrint, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        printerName = item->text();
        cmdSelect->setEnabled(true);
    });
    // A double click chooses and closes in one step, so the name has to be stored before accept
    // ends the dialog.
    connect(listPrint, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        printerName = item->text();
        accept();
    });
    connect(cmdSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        // The name is cleared before rejecting because addOsPrinter looks at printerName and not
        // at the dialog result; a name left over from an earlier click would otherwise be added.
        printerName.clear();
        reject();
    });
    ApplyFormTheme(this);
}

// --- FrmPrintPreferences -----------------------------------------------------------

FrmPrintPreferences::FrmPrintPreferences(const QString& manufacturer, const QString& printerName, QWidget* parent)
    : QDialog(parent), inManufacturer(manufacturer), inPrinterName(printerName)
{
    setObjectName(QStringLiteral("FrmPrintPreferences"));
    setWindowTitle(QStringLiteral("标签打印机参数选择"));
    auto* v = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("打印速度："), frame), 0, 0);
    cboSpeed = new QComboBox(frame);
    cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    cboSpeed->setMinimumWidth(120);
    g->addWidget(cboSpeed, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("毫米/秒"), frame), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("深度："), frame), 1, 0);
    SliderDens = new QSlider(Qt::Horizontal, frame);
    SliderDens->setObjectName(QStringLiteral("SliderDens"));
    SliderDens->setMinimumWidth(180);
    g->addWidget(SliderDens, 1, 1);
    lblDens = new QLabel(QStringLiteral("5"), frame);
    lblDens->setObjectName(QStringLiteral("lblDens"));
    g->addWidget(lblDens, 1, 2);
    v->addWidget(frame);
    saveCancelBar(this, v, &imgok, &imgExit);
    // Connected before fill runs, so the label also follows the value that fill gives the slider.
    connect(SliderDens, &QSlider::valueChanged, this, [this](int value) { lblDens->setText(QString::number(value)); });
    // The button is wired to save and not to accept, so a failed save keeps the dialog open with
    // the user's choices intact.
    connect(imgok, &QPushButton::clicked, this, &FrmPrintPreferences::save);
    connect(imgExit, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormTheme(this);
    SetSliderTheme(SliderDens);
    // Runs last because it writes into the combo box, the slider and the label, which must all
    // exist by then.
    fill();
}

// Loads the printer's row and turns its packed text into choices. Speeds are separated by "|" and
// the darkness range by "~": "50|75|100" with default "75" gives three entries with index 1
// selected, and "0~15" gives a slider from 0 to 15. Without a connection or a matching row the
// controls keep their initial state.
void FrmPrintPreferences::fill()
{
    if (!MainConnection)
        return;
    PrinterSettingsStore store(*MainConnection);
    std::optional<PrinterSetRow> row;
    QString error;
    if (!store.read(inManufacturer, inPrinterName, &row, &error)) {
        Inform(this, error);
        return;
    }
    if (!row)
        return;
    const QStringList speeds = row->speed.split(QLatin1Char('|'));
    const QStringList range = row->darkness.split(QLatin1Char('~'));
    // Splitting an empty string still yields one empty entry, so the list size alone cannot tell
    // "no speeds" from "one speed". A row with the single speed "75" therefore passes, while a row
    // with no speeds ends here, before its darkness is looked at.
    if (speeds.size() < 2 && row->speed.isEmpty())
        return;
    cboSpeed->addItems(speeds);
    // A default that is not among the speeds gives index -1, which leaves the combo box without a
    // selection.
    cboSpeed->setCurrentIndex(int(speeds.indexOf(row->speedDefault)));
    // A row whose range or default darkness is not usable is reported and the
    // slider left as it is.
    bool okMin = false;
    bool okMax = false;
    bool okValue = false;
    // A range that does not split into exactly two parts leaves okMin and okMax false, so the
    // check below rejects it along with text that is not a number.
    const double low = range.size() == 2 ? range[0].toDouble(&okMin) : 0;
    const double high = range.size() == 2 ? range[1].toDouble(&okMax) : 0;
    const double value = row->darknessDefault.toDouble(&okValue);
    // Bounds are inclusive: for "0~15" both 0 and 15 pass as default, while 16 is reported.
    // Without this check the slider would silently clamp such a default to its nearest end.
    if (!okMin || !okMax || !okValue || low > high || value < low || value > high) {
        Inform(this, QStringLiteral("打印机“%1”的深度设置无法使用：范围“%2”，默认“%3”。")
                         .arg(inPrinterName, row->darkness, row->darknessDefault));
        return;
    }
    // The range must be set before the value, because a slider clamps a new value to the range it
    // has at that moment. With the initial range of 0 to 99, a default of -5 would become 0 and
    // stay 0 after the range was widened to -10~10.
    SliderDens->setRange(int(std::lround(low)), int(std::lround(high)));
    SliderDens->setValue(int(std::lround(value)));
    // Set explicitly for two reasons. The slider holds whole numbers, so a default of 7.5 moves it
    // to 8 while the label still shows 7.5. And a slider already at the wanted value emits no
    // valueChanged: for a default of 0 in "0~15" the label would otherwise keep the "5" it was
    // created with.
    lblDens->setText(QString::number(value));
}

// Stores the chosen speed and darkness as the printer's new defaults. The darkness passes through
// FormatDarkness because its text form depends on the manufacturer. The dialog closes only after
// the store reports success.
void FrmPrintPreferences::save()
{
    if (!MainConnection)
        return;
    PrinterSettingsStore store(*MainConnection);
    QString error;
    if (!store.saveDefaults(inManufacturer, inPrinterName, cboSpeed->currentText(),
                            FormatDarkness(inManufacturer, SliderDens->value()), &error)) {
        Inform(this, QStringLiteral("保存失败！") + error);
        return;
    }
    accept();
}

// --- FrmCommonPrinterSet -----------------------------------------------------------

FrmCommonPrinterSet::FrmCommonPrinterSet(const QString& manufacturer, const QString& printerName, QWidget* parent)
    : QDialog(parent), inManufacturer(manufacturer), inPrinterName(printerName)
{
    setObjectName(QStringLiteral("FrmCommonPrinterSet"));
    setWindowTitle(QStringLiteral("通用条码打印机参数设置"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QLabel(QStringLiteral("请在打印机驱动中设置好纸张大小、条码字体、打印速度、打印深度。条码字体请勾选“连接多行”。"), this);
    top->setWordWrap(true);
    v->addWidget(top);
    auto* frame = new QGroupBox(this);
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("一维码字体："), frame), 0, 0);
    txtBarcodeFont = new QLineEdit(frame);
    txtBarcodeFont->setObjectName(QStringLiteral("txtBarcodeFont"));
    g->addWidget(txtBarcodeFont, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("二维码字体："), frame), 1, 0);
    txtQRCodeFontName = new QLineEdit(frame);
    txtQRCodeFontName->setObjectName(QStringLiteral("txtQRCodeFontName"));
    g->addWidget(txtQRCodeFontName, 1, 1);
    auto* note = new QLabel(QStringLiteral("注意：使用海鸥驱动时，条码字体前要加打印机前缀。如TSC加\"TSC-\"，Zebra加\"Zebra-\"。"
                                           "可在Word中查看正确的条码字体名称。"),
                            frame);
    note->setWordWrap(true);
    g->addWidget(note, 2, 0, 1, 2);
    // The fonts are kept with the printer; on this system the program draws the
    // barcodes and QR codes itself, so the driver needs no barcode fonts.
    auto* drawn = new QLabel(QStringLiteral("本系统自行绘制一维码和二维码，不使用上面的字体；两项仍须填写并随打印机保存。"), frame);
    drawn->setObjectName(QStringLiteral("lblDrawnNote"));
    drawn->setWordWrap(true);
    drawn->setStyleSheet(QStringLiteral("color: #304a70;"));
    g->addWidget(drawn, 3, 0, 1, 2);
    v->addWidget(frame);
    saveCancelBar(this, v, &imgok, &imgExit);
    setMinimumWidth(460);
    connect(imgok, &QPushButton::clicked, this, &FrmCommonPrinterSet::save);
    connect(imgExit, &QPushButton::clicked, this, &QDialog::reject);
    // Without a connection, or when the printer has no row, both font fields simply stay blank; a
    // failed query is reported, and the dialog still opens.
    if (MainConnection) {
        PrinterSettingsStore store(*MainConnection);
        std::optional<PrinterSetRow> row;
        QString error;
        if (!store.read(inManufacturer, inPrinterName, &row, &error))
            Inform(this, error);
        else if (row) {
            txtBarcodeFont->setText(row->barcodeFont);
            txtQRCodeFontName->setText(row->qrFont);
        }
    }
    ApplyFormTheme(this);
}

// Both fonts must be filled in before anything is written. The barcode font matters beyond this
// dialog: FrmPrintTypeSet::makeCurrent refuses an OS printer whose barcode font is empty.
void FrmCommonPrinterSet::save()
{
    if (txtBarcodeFont->text().isEmpty()) {
        Inform(this, QStringLiteral("请输入一维码字体！"));
        txtBarcodeFont->setFocus();
        return;
    }
    if (txtQRCodeFontName->text().isEmpty()) {
        Inform(this, QStringLiteral("请输入二维码字体！"));
        txtQRCodeFontName->setFocus();
        return;
    }
    if (!MainConnection)
        return;
    PrinterSettingsStore store(*MainConnection);
    QString error;
    if (!store.saveFonts(inManufacturer, inPrinterName, txtBarcodeFont->text(), txtQRCodeFontName->text(), &error)) {
        Inform(this, QStringLiteral("保存失败！") + error);
        return;
    }
    accept();
}

// --- FrmPrintTypeSet ------------------------------------------------------------------

FrmPrintTypeSet::Runner FrmPrintTypeSet::SetDialogRunner(Runner r)
{
    Runner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

FrmPrintTypeSet::FrmPrintTypeSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrintTypeSet"));
    setWindowTitle(QStringLiteral("标签打印机类型"));
    auto* v = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* h = new QHBoxLayout(frame);
    ListView1 = listView(frame, "ListView1", "厂商");
    ListView2 = listView(frame, "ListView2", "打印机");
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    h->addWidget(ListView1);
    h->addWidget(ListView2, 1);
    v->addWidget(frame, 1);
    auto* bar = new QHBoxLayout;
    imgAdd = button(this, "imgAdd", "添加通用条码打印机");
    imgPreferences = button(this, "imgPreferences", "打印机参数设置");
    imgOK = button(this, "imgOK", "确定");
    imgExit = button(this, "imgExit", "退出");
    bar->addWidget(imgAdd);
    bar->addWidget(imgPreferences);
    bar->addStretch(1);
    bar->addWidget(imgOK);
    bar->addWidget(imgExit);
    v->addLayout(bar);
    setMinimumSize(560, 360);
    // Hidden until the OS printer manufacturer is selected, since adding a print queue makes sense
    // for that entry alone; loadForm and selectManufacturer switch it.
    imgAdd->setVisible(false);

    // itemClicked reports mouse clicks and not selections made in code. That is why loadForm,
    // which selects a row itself, must also fill the models and update imgAdd itself.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { selectManufacturer(item); });
    connect(ListView2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The delete menu is offered for a selected OS printer only, so rows of the other
        // manufacturers cannot be removed through it.
        if (selectedManufacturer() != kOsPrinterManufacturer || selectedModel().isEmpty())
            return;
        QMenu popmenu(QStringLiteral("菜单"), this);
        popmenu.addAction(QStringLiteral("删除"), this, &FrmPrintTypeSet::deleteOsPrinter)
            ->setObjectName(QStringLiteral("mnudelete"));
        // The position arrives in the coordinates of the list's viewport, not of the list widget,
        // so it is the viewport that maps it to the screen. exec blocks, which lets the menu live
        // on the stack.
        popmenu.exec(ListView2->viewport()->mapToGlobal(at));
    });
    connect(imgAdd, &QPushButton::clicked, this, &FrmPrintTypeSet::addOsPrinter);
    connect(imgPreferences, &QPushButton::clicked, this, &FrmPrintTypeSet::openPreferences);
    connect(imgOK, &QPushButton::clicked, this, &FrmPrintTypeSet::makeCurrent);
    connect(imgExit, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormTheme(this);
    loadForm();
}

// A row can remain current after it has been deselected, so isSelected is checked as well. An
// empty string means that no manufacturer is selected.
QString FrmPrintTypeSet::selectedManufacturer() const
{
    const QTreeWidgetItem* item = ListView1->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

QString FrmPrintTypeSet::selectedModel() const
{
    const QTreeWidgetItem* item = ListView2->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

// Fills both lists and preselects the current printer. The order matters: the manufacturer row is
// selected first, its models are loaded from that selection, and only then can the model row be
// searched for.
void FrmPrintTypeSet::loadForm()
{
    if (!MainConnection)
        return;
    PrinterSettingsStore store(*MainConnection);
    QStringList makers;
    std::optional<PrinterSetRow> current;
    QString error;
    if (!store.manufacturers(&makers, &error) || !store.current(&current, &error)) {
        Inform(this, error);
        return;
    }
    // The OS printer entry is added even if the table has no such row yet; otherwise there would
    // be no entry under which to add the first one.
    if (!makers.contains(kOsPrinterManufacturer))
        makers.append(kOsPrinterManufacturer);
    // Creating an item with the list as parent inserts it and gives the list ownership, so the
    // pointer need not be kept.
    for (const QString& m : makers)
        new QTreeWidgetItem(ListView1, {m});
    const QString m = current ? current->manufacturer : QString();
    const QString p = current ? current->printerName : QString();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (beginsWith(item->text(0), m)) {
            // Making the row current also selects it, which selectedManufacturer needs in order to
            // return its name on the lines below.
            ListView1->setCurrentItem(item);
            break;
        }
    }
    fillModels(selectedManufacturer());
    imgAdd->setVisible(selectedManufacturer() == kOsPrinterManufacturer);
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView2->topLevelItem(i);
        if (beginsWith(item->text(0), p)) {
            ListView2->setCurrentItem(item);
            break;
        }
    }
}

void FrmPrintTypeSet::fillModels(const QString& manufacturer)
{
    // Cleared before the query, so a failure leaves an empty list and not the models of the
    // previously selected manufacturer.
    ListView2->clear();
    if (!MainConnection)
        return;
    PrinterSettingsStore store(*MainConnection);
    QStringList models;
    QString error;
    if (!store.models(manufacturer, &models, &error)) {
        Inform(this, error);
        return;
    }
    for (const QString& m : models)
        new QTreeWidgetItem(ListView2, {m});
}

// A null item is accepted and means "keep the current row": the models are then reloaded for
// whatever manufacturer is selected.
void FrmPrintTypeSet::selectManufacturer(QTreeWidgetItem* item)
{
    if (item)
        ListView1->setCurrentItem(item);
    fillModels(selectedManufacturer());
    imgAdd->setVisible(selectedManufacturer() == kOsPrinterManufacturer);
}

// Lets the user pick a print queue and adds it as an OS printer. The new row has no fonts yet, so
// makeCurrent asks for the settings dialog before the printer can be chosen.
void FrmPrintTypeSet::addOsPrinter()
{
    frmSelectPrint select(this);
    run(select);
    const QString n = select.printerName;
    if (n.isEmpty())
        return;
    // Names are compared without regard to case, so picking "Zebra_raw" does nothing when
    // "zebra_raw" is already listed.
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        if (ListView2->topLevelItem(i)->text(0).compare(n, Qt::CaseInsensitive) == 0)
            return;
    PrinterSettingsStore store(*MainConnection);
    QString error;
    if (!store.addOsPrinter(n, &error)) {
        Inform(this, error);
        return;
    }
    // The row is appended at the end; it moves to its sorted place the next time fillModels reads
    // the table.
    new QTreeWidgetItem(ListView2, {n});
}

void FrmPrintTypeSet::deleteOsPrinter()
{
    if (!security::AskYesNo(this, QStringLiteral("是否删除该打印机？")))
        return;
    PrinterSettingsStore store(*MainConnection);
    QString error;
    if (!store.remove(selectedManufacturer(), selectedModel(), &error)) {
        Inform(this, error);
        return;
    }
    // Deleting the item also takes it out of the list. It happens after the store has succeeded,
    // so the list does not lose a printer that is still in the table.
    delete ListView2->currentItem();
}

void FrmPrintTypeSet::openPreferences()
{
    const QString model = selectedModel();
    if (model.isEmpty()) {
        Inform(this, QStringLiteral("请先选择打印机！"));
        return;
    }
    // OS printers have font names to set, the others a speed and a darkness, so the manufacturer
    // decides which dialog opens.
    if (selectedManufacturer() == kOsPrinterManufacturer) {
        FrmCommonPrinterSet d(selectedManufacturer(), model, this);
        run(d);
    } else {
        FrmPrintPreferences d(selectedManufacturer(), model, this);
        run(d);
    }
}

// Makes the selected model the current printer and closes the form. Any failure is reported and
// leaves the form open for another choice.
void FrmPrintTypeSet::makeCurrent()
{
    const QString p = selectedModel();
    if (p.isEmpty()) {
        Inform(this, QStringLiteral("请选择打印机！"));
        return;
    }
    const QString m = selectedManufacturer();
    PrinterSettingsStore store(*MainConnection);
    QString error;
    if (m == kOsPrinterManufacturer) {
        std::optional<PrinterSetRow> row;
        if (!store.read(m, p, &row, &error)) {
            Inform(this, QStringLiteral("保存失败！") + error);
            return;
        }
        // A row that is missing altogether passes this check on purpose of the condition:
        // store.makeCurrent then marks no row and reports that the printer no longer exists.
        if (row && row->barcodeFont.isEmpty()) {
            Inform(this, QStringLiteral("请设置打印机参数！"));
            return;
        }
    }
    if (!store.makeCurrent(m, p, &error)) {
        Inform(this, QStringLiteral("保存失败！") + error);
        return;
    }
    accept();
}

// Only the main form is registered by name; the other three dialogs are created on the stack by
// its methods when needed.
void RegisterPrinterSettingsForms()
{
    FormRegistry::instance().add(QStringLiteral("FrmPrintTypeSet"), FormKind::Modal,
                                 [](QWidget* parent) { return new FrmPrintTypeSet(parent); });
}

} // namespace temvora::labels
