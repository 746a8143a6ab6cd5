/*
 * Asks whether one asset or a batch is to be entered and passes the answer on to an entry form.
 * The constructor builds the controls and checks that the base data exists; OK, or Enter in the
 * count box, leads to confirm, which turns the controls into a request, closes the dialog and
 * opens the entry form. That form comes from a replaceable opener shared by the whole program or,
 * when none is set, from the form registry under a fixed name. An opener has to be in place before
 * the dialog is constructed, because the OK button is enabled or disabled only there.
 */
#include "assets/frm_bus_AssetNewMode.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/CommandButton.h"
#include "formkit/FormRegistry.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

#include <cmath>
#include <limits>

namespace temvora {

namespace {

// The same name is looked up by AssetEntryAvailable and created by OpenRegisteredEntryForm, so the
// button and the opening agree.
const QString kEntryForm = QStringLiteral("frm_Bus_AssetsStockNew");

// The one place where the replaced opener is kept, empty until one is set. Being local to the
// function it is constructed on first use, whatever order other static objects are initialised in.
AssetEntryOpener& currentOpener()
{
    static AssetEntryOpener opener;
    return opener;
}

void OpenRegisteredEntryForm(const AssetEntryRequest& request, QWidget* parent)
{
    // Null when the registry cannot make the form; the request is then dropped without a message.
    QWidget* form = FormRegistry::instance().create(kEntryForm, parent);
    if (!form)
        return;
    // The form deletes itself on closing, so the pointer must not be used after exec or show
    // below.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The request travels as dynamic properties, set before the form is shown so that they are
    // there when it loads. The names are plain text, which the compiler does not check against the
    // form.
    form->setProperty("inPPFormOprClass", request.formOprClass);
    form->setProperty("inPPAddNum", int(request.addNum));
    form->setProperty("inPPBatch", request.batch);
    // A dialog blocks here until it is closed. Another kind of widget is shown application-modal
    // instead, and show returns at once while the form is still open.
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
    } else {
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
    }
}

bool isEnterKey(const QKeyEvent* key)
{
    // Key_Return is the main key and Key_Enter the one on the numeric keypad.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

AssetEntryOpener SetAssetEntryOpener(AssetEntryOpener opener)
{
    // The copy is empty when the program's own opener was in use, so passing it back later
    // restores exactly that state.
    AssetEntryOpener previous = currentOpener();
    currentOpener() = std::move(opener);
    return previous;
}

bool AssetEntryAvailable()
{
    // Tests the two sources in the order in which confirm uses them.
    return currentOpener() || FormRegistry::instance().contains(kEntryForm);
}

// Counts the rows of each needed table and lists the empty ones. The result is a heading, one
// indented line for each empty table and a closing sentence, each in the language of the run.
QString MissingAssetBaseDataMessage()
{
    if (!MainConnection || !MainConnection->isOpen())
        return QString();
    const struct {
        const char* table;
        const char* zh;
        const char* en;
    } needs[] = {
        {"tStyle", "资产类型：在“基础资料 → 资产类型”中添加", "Asset types: add them under Basic Information > Asset Types"},
        {"tStoreSite", "存放地点：在“基础资料 → 存放地点”中添加",
         "Storage sites: add them under Basic Information > Storage Sites"},
        {"tDepartment", "部门：在“基础资料 → 部门”中添加", "Departments: add them under Basic Information > Departments"},
    };
    QStringList missing;
    for (const auto& n : needs) {
        const QVariant rows = MainConnection->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(n.table));
        // One failed count gives up the whole message, even if an earlier table was already found
        // empty, because the list could then be incomplete.
        if (!rows.isValid())
            return QString();
        if (rows.toLongLong() == 0)
            missing << QStringLiteral("    ") + QString::fromUtf8(IsEnglish ? n.en : n.zh);
    }
    if (missing.isEmpty())
        return QString();
    return (IsEnglish ? QStringLiteral("A new asset needs base data that this account set does not have yet:")
                      : QStringLiteral("新增资产所需的基础资料还没有建立："))
           + QLatin1Char('\n') + missing.join(QLatin1Char('\n')) + QLatin1Char('\n')
           + (IsEnglish ? QStringLiteral("Add it first, then add the asset.")
                        : QStringLiteral("请先添加这些基础资料，再新增资产。"));
}

// Scans by hand for the end of the number and converts only that part. "12abc" gives 12, "1e3"
// gives 1000, "2.5" gives 2, "3.5" gives 4 and "abc" gives 0.
qint16 AddCountFromText(const QString& text)
{
    // The longest leading part that reads as a number: sign, digits, a fraction
    // and an exponent, after leading blanks.
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i, ++digits;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i, ++digits;
    }
    // Text without a digit before or after the point, such as "-" or ".", is no number.
    if (digits == 0)
        return 0;
    // The number ends here unless a complete exponent follows. The exponent is scanned with a
    // second index so that it can be given up.
    int end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        const int expStart = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        // At least one digit is needed: "2e5" is taken whole, while "2e+" keeps the earlier end
        // and reads as 2.
        if (j > expStart)
            end = j;
    }
    const double value = text.mid(start, end - start).toDouble();
    // An exponent as large as in "1e999" overflows to infinity, which is held at the limit of its
    // sign.
    if (!std::isfinite(value))
        return value < 0 ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint16>::max();
    const double rounded = std::nearbyint(value); // halves to the even neighbour
    // The limits are tested on the double, because converting an out-of-range double to qint16 is
    // undefined. "40000" gives 32767.
    if (rounded > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (rounded < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return qint16(rounded);
}

frm_bus_AssetNewMode::frm_bus_AssetNewMode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_bus_AssetNewMode"));
    setWindowTitle(QStringLiteral("添加模式"));

    frame_ = new QGroupBox(IsEnglish ? QStringLiteral("Please Select Add Mode") : QStringLiteral("请选择新增模式"), this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    single_ = new QRadioButton(QStringLiteral("单条新增"), frame_);
    single_->setObjectName(QStringLiteral("optAddType_0"));
    single_->setProperty("Tag", QStringLiteral("[20222]"));
    batch_ = new QRadioButton(QStringLiteral("批量新增"), frame_);
    batch_->setObjectName(QStringLiteral("optAddType_1"));
    batch_->setProperty("Tag", QStringLiteral("[20223]"));
    auto* group = new QButtonGroup(this);
    group->addButton(single_, 0);
    group->addButton(batch_, 1);
    single_->setChecked(true);
    number_ = new QLineEdit(QStringLiteral("2"), frame_);
    number_->setObjectName(QStringLiteral("txtfNumber"));
    number_->setProperty("MaxLength", 10);
    number_->setMaximumWidth(120);

    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->setContentsMargins(24, 12, 24, 12);
    frameLayout->setSpacing(10);
    frameLayout->addWidget(single_);
    auto* batchRow = new QHBoxLayout;
    batchRow->setSpacing(12);
    batchRow->addWidget(batch_);
    batchRow->addWidget(number_);
    batchRow->addStretch(1);
    frameLayout->addLayout(batchRow);

    enter_ = MakeCommandButton(this, QStringLiteral("imgEnter"), IsEnglish ? QStringLiteral("OK") : QStringLiteral("确定"),
                               QStringLiteral("ok.png"));
    cancel_ = MakeCommandButton(this, QStringLiteral("imgCancel"),
                                IsEnglish ? QStringLiteral("Cancel") : QStringLiteral("取消"), QStringLiteral("cancel.png"));
    for (QPushButton* b : {enter_, cancel_})
        b->setFixedSize(68, 24); // 1020 x 360 twips
    // Without an entry form to hand over to there is nothing to confirm.
    enter_->setEnabled(AssetEntryAvailable());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(enter_);
    buttons->addSpacing(24);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(frame_);
    layout->addLayout(buttons);

    ApplyLanguage(this);
    InstallKeyFilters(this);
    SetFormBackColor(this);
    SetOptionBackColor(single_);
    SetOptionBackColor(batch_);
    SetFrameBackColor(frame_);

    // One signal is enough: the two buttons exclude each other, so choosing the batch also toggles
    // the single option.
    connect(single_, &QRadioButton::toggled, this, &frm_bus_AssetNewMode::updateCountBox);
    connect(enter_, &QPushButton::clicked, this, &frm_bus_AssetNewMode::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Lets the dialog see Enter in the count box before the box does; see eventFilter.
    number_->installEventFilter(this);
    // The single option was checked before the signal was connected, so the count box is brought
    // into its disabled state by hand.
    updateCountBox();
    // Taken after the texts and layouts are in place, so that the size hint covers them; never
    // below 300 by 150.
    setFixedSize(sizeHint().expandedTo(QSize(300, 150)));

    // On a new account set the entry form could not save what the operator
    // types: the picker of categories would be empty, and the form, modal, keeps
    // the menus that add them out of reach. The operator is told first.
    const QString missing = MissingAssetBaseDataMessage();
    if (!missing.isEmpty()) {
        MessageRequest told;
        told.text = missing;
        told.icon = MsgIcon::Exclamation;
        // The message belongs to the window that opened the dialog, as the dialog itself is not on
        // screen yet.
        told.parent = parent;
        ShowMessage(told);
        MarkLoadFailed(this);
    }
}

void frm_bus_AssetNewMode::updateCountBox()
{
    number_->setEnabled(!single_->isChecked());
}

AssetEntryRequest frm_bus_AssetNewMode::request() const
{
    AssetEntryRequest r;
    r.formOprClass = 1;
    r.batch = batch_->isChecked();
    // A single asset ignores whatever the disabled box holds. A batch with an empty box asks for 0
    // copies, which is passed on as it is.
    r.addNum = r.batch ? AddCountFromText(number_->text()) : qint16(1);
    return r;
}

void frm_bus_AssetNewMode::confirm()
{
    // Tested again because Enter in the count box gets here without the OK button, and so also
    // while that button is disabled.
    if (!AssetEntryAvailable())
        return;
    // The choice and the owner are read before closing, and no member is used afterwards. The
    // entry form opens over the dialog's parent, so it does not hang on a dialog that is already
    // closed.
    const AssetEntryRequest r = request();
    QWidget* owner = parentWidget();
    close();
    if (currentOpener())
        currentOpener()(r, owner);
    else
        OpenRegisteredEntryForm(r, owner);
}

// Enter in the count box confirms at once. Returning true consumes the key, so neither the box nor
// keyPressEvent acts on it a second time.
bool frm_bus_AssetNewMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == number_ && event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event))) {
        confirm();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frm_bus_AssetNewMode::keyPressEvent(QKeyEvent* event)
{
    // Caught before QDialog sees it, which would otherwise answer Enter by clicking a default
    // button.
    if (isEnterKey(event)) {
        SendTab(); // Enter moves on to the next control
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc cancels, as in every other dialog
}

} // namespace temvora
