// The label object dialogs.
#include "labels/LabelDialogs.h"

#include "core/FileDialogs.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/Theme.h"
#include "labels/LabelTemplate.h"
#include "security/FormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora::labels {

namespace {
using security::Tr2;

// Reads a field of the record. The name is converted as Latin-1, which the plain ASCII field names
// used here satisfy.
QString child(const QDomElement& e, const char* name)
{
    return LabelTemplate::child(e, QString::fromLatin1(name));
}

// QDomElement is a handle to shared node data, so although e is passed by value, the write changes
// the document itself. Nothing here can take a write back, so each onOk() must finish all its
// checks before its first write; a refused OK or a Cancel then leaves the record as it was.
void write(QDomElement e, const char* name, const QString& value)
{
    LabelTemplate::setChild(e, QString::fromLatin1(name), value);
}

// Makes a line edit that can be found by its object name. A maxLength of 0 keeps Qt's default
// limit. A positive limit also cuts text set by setText(), not only text typed by the user.
QLineEdit* makeBox(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QComboBox* makeList(QWidget* parent, const char* name, const QStringList& entries = {})
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    list->addItems(entries);
    // Adding entries to an empty combo box makes the first one current. The reset to -1 matters
    // because "nothing chosen" is a state of its own in these dialogs: it means that the stored
    // value is not in the list.
    list->setCurrentIndex(-1);
    return list;
}

// An input with its unit after it.
QWidget* withUnit(QWidget* input, const QString& unit)
{
    // The row is created under the input's present parent, and adding the input to the layout then
    // moves the input under the row. Callers must therefore place the returned row in their form,
    // not the input itself.
    auto* row = new QWidget(input->parentWidget());
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(input, 1);
    auto* label = new QLabel(unit, row);
    h->addWidget(label);
    return row;
}

// The chosen entry's text, or the stored value when nothing is chosen.
QString chosenOr(const QComboBox* list, const QString& stored)
{
    // Keeps template values that the list does not offer. A text with Size 14, for example, finds
    // no match among the entries 1 to 12, so the list shows nothing and OK writes 14 back instead
    // of an empty size.
    return list->currentIndex() >= 0 ? list->currentText().trimmed() : stored;
}
} // namespace

// --- the shared frame ------------------------------------------------------------------

LabelDialogBase::LabelDialogBase(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
}

// Reports a rejected input and puts the focus on it, so the user can correct it in the dialog,
// which stays open. The focus is set after the message call. selectAll has an effect on line edits
// only; for a combo box the cast gives null and just the focus moves.
void LabelDialogBase::refuse(QWidget* input, const QString& message, bool selectAll)
{
    MessageRequest r;
    r.text = message;
    r.parent = this;
    ShowMessage(r);
    if (selectAll)
        if (auto* box = qobject_cast<QLineEdit*>(input))
            box->selectAll();
    input->setFocus();
}

// Checks the trimmed text and reports the first problem itself, so callers only have to return
// when it gives false. Empty input has its own message, and anything that is not a number or is
// negative gets the second one. Zero passes, as an object at the label's left or top edge needs.
bool LabelDialogBase::numberCheck(QLineEdit* box, const QString& name)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        refuse(box, QStringLiteral("请输入") + name + QStringLiteral("！"));
        return false;
    }
    if (IsLabelNumber(text) && LabelNumber(text) >= 0)
        return true;
    refuse(box, QStringLiteral("请输入合法的") + name + QStringLiteral("，必须是数值，必须大于0。"));
    return false;
}

// Fills the list so that entry 0 is the fixed one and entry n stands for field n - 1. The loop
// stops before the last caption: captions A, B, C give the fixed entry, A and B. Empty captions
// leave the fixed entry alone. The list ends with nothing chosen, so selectDataField() has to
// follow it.
void LabelDialogBase::fillDataList(QComboBox* list, const QString& fixedEntry, const QStringList& captions)
{
    list->clear();
    list->addItem(fixedEntry);
    for (qsizetype i = 0; i + 1 < captions.size(); ++i)
        list->addItem(captions[i]);
    list->setCurrentIndex(-1);
}

void LabelDialogBase::selectDataField(QComboBox* list, const QString& dataField)
{
    // The stored DataField is one less than the list position: -1 is the fixed entry at 0, and 2
    // is the third caption at position 3. The range is checked before the narrowing to int. A
    // field beyond the list leaves nothing chosen, and the onOk() methods then do not touch
    // DataField.
    const qint64 position = WholeNumber(dataField) + 1;
    list->setCurrentIndex(position >= 0 && position < list->count() ? int(position) : -1);
}

// Copies the chosen field's current value into the content box. Programmatic selection triggers
// this too, so when a load selects a bound field, its value replaces the stored Content put in the
// box just before. The fixed entry (0) and no choice (-1) both give a negative field and leave the
// box alone.
void LabelDialogBase::followDataList(QComboBox* list, QLineEdit* content, const QStringList* values)
{
    // The pointer is captured, not the list's contents, so values assigned after this connection
    // are still seen. It must point to something that lives as long as the dialog, such as one of
    // its members.
    connect(list, &QComboBox::currentIndexChanged, this, [content, values](int index) {
        const int field = index - 1;
        if (field >= 0 && !values->isEmpty() && field < values->size())
            content->setText(values->at(field));
    });
}

// Adds the closing row below whatever the layout already holds, so the constructors call it after
// adding their inputs. OK only runs onOk(), which decides whether to accept; Cancel rejects
// directly and writes nothing.
void LabelDialogBase::addButtons(QBoxLayout* layout, const QString& okName, const QString& cancelName, bool english)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    okButton_ = security::MakeImageButton(this, okName, english ? QStringLiteral("OK") : QStringLiteral("确定"),
                                          QStringLiteral("确定.gif"));
    cancelButton_ = security::MakeImageButton(this, cancelName,
                                              english ? QStringLiteral("Cancel") : QStringLiteral("取消"),
                                              QStringLiteral("取消.gif"));
    for (QPushButton* b : {okButton_, cancelButton_}) {
        b->setMinimumWidth(72);
        row->addWidget(b);
    }
    layout->addLayout(row);
    connect(okButton_, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Loading waits until the dialog is first shown, which gives the caller time to set Node and, for
// the dialogs with a data list, the fields after construction.
void NodeDialog::showEvent(QShowEvent* event)
{
    LabelDialogBase::showEvent(event);
    ensureLoaded();
}

// Loads once per dialog object, so showing it again does not overwrite what the user typed, and a
// Node assigned later is not read into the inputs. onOk() calls this too: on a dialog never shown,
// the empty inputs would otherwise be taken for the user's entries.
void NodeDialog::ensureLoaded()
{
    if (loaded_)
        return;
    // Set before load(), so a call that arrives while load() is still running, for instance during
    // a message it shows, returns at once instead of loading a second time.
    loaded_ = true;
    load();
}

// Must be called before the first load, because the names are read only there to fill the data
// list. The values are looked up on each change of the choice, so they are needed by then at the
// latest, which includes the selection made by load().
void FieldsDialog::SetFields(const QStringList& fieldNames, const QStringList& fieldValues)
{
    names_ = fieldNames;
    values_ = fieldValues;
}

// --- text ------------------------------------------------------------------------------

frmTextSetting::frmTextSetting(QWidget* parent)
    : FieldsDialog(parent)
{
    setObjectName(QStringLiteral("frmTextSetting"));
    setWindowTitle(IsEnglish ? QStringLiteral("Printset") : QStringLiteral("文本设置"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtContent = makeBox(this, "txtContent");
    cboData = makeList(this, "cboData");
    QStringList sizes;
    for (int i = 1; i <= 12; ++i)
        sizes << QString::number(i);
    cboSize = makeList(this, "cboSize", sizes);
    txtLeft = makeBox(this, "txtLeft");
    txtTop = makeBox(this, "txtTop");
    form->addRow(Tr2("文字", "Text"), txtContent);
    form->addRow(Tr2("数据", "Data"), cboData);
    form->addRow(Tr2("大小", "Size"), cboSize);
    form->addRow(Tr2("左距", "Left"), withUnit(txtLeft, QStringLiteral("mm")));
    form->addRow(Tr2("顶距", "Top"), withUnit(txtTop, QStringLiteral("mm")));
    v->addLayout(form);
    addButtons(v, QStringLiteral("imgOk"), QStringLiteral("imgExit"), IsEnglish);
    txtContent->setMinimumWidth(220);
    // values_ is still empty here. The connection keeps its address and reads it when the choice
    // changes, after SetFields() has filled it.
    followDataList(cboData, txtContent, &values_);
    ApplyFormTheme(this);
}

void frmTextSetting::load()
{
    txtContent->setText(child(Node, "Content"));
    txtLeft->setText(child(Node, "Left"));
    txtTop->setText(child(Node, "Top"));
    // findText() compares the whole text, so a size is selected only when it is stored exactly as
    // an entry is written; "8" matches, "8.0" does not.
    cboSize->setCurrentIndex(cboSize->findText(child(Node, "Size")));
    // The list must be filled before its field is selected, and both must come after Content is
    // set, because selecting a bound field replaces the content box with that field's value.
    fillDataList(cboData, Tr2("屏幕内容", "Screen context"), names_);
    selectDataField(cboData, child(Node, "DataField"));
}

void frmTextSetting::onOk()
{
    ensureLoaded();
    // The checks stop at the first failure, so the user sees one message at a time and the focus
    // stays on the input it names.
    if (!numberCheck(txtLeft, QStringLiteral("左距")) || !numberCheck(txtTop, QStringLiteral("顶距")))
        return;
    write(Node, "Content", txtContent->text().trimmed());
    write(Node, "Size", chosenOr(cboSize, child(Node, "Size")));
    write(Node, "Top", txtTop->text().trimmed());
    write(Node, "Left", txtLeft->text().trimmed());
    // The reverse of selectDataField(): entry 0 is stored as -1 and entry 3 as 2. With nothing
    // chosen, the record keeps the binding it had.
    if (cboData->currentIndex() >= 0)
        write(Node, "DataField", QString::number(cboData->currentIndex() - 1));
    accept();
}

// --- barcode ---------------------------------------------------------------------------

frmBarcodeSetting::frmBarcodeSetting(QWidget* parent)
    : FieldsDialog(parent)
{
    setObjectName(QStringLiteral("frmBarcodeSetting"));
    setWindowTitle(QStringLiteral("条码设置"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtContent = makeBox(this, "txtContent");
    cboData = makeList(this, "cboData");
    cboType = makeList(this, "cboType", {QStringLiteral("Code39"), QStringLiteral("Code93"),
                                         QStringLiteral("Code128"), QStringLiteral("EAN13")});
    txtLeft = makeBox(this, "txtLeft");
    txtTop = makeBox(this, "txtTop");
    txtHeight = makeBox(this, "txtHeight");
    QStringList widths;
    for (int i = 2; i <= 30; ++i)
        widths << QString::number(i);
    cboWideBarWidth = makeList(this, "cboWideBarWidth", widths);
    cmbDimension = makeList(this, "cmbDimension", {QStringLiteral("0.12"), QStringLiteral("0.25"),
                                                   QStringLiteral("0.38"), QStringLiteral("0.50")});
    chkHumanReadable = new QCheckBox(Tr2("显示明码", "barcode for people to read"), this);
    chkHumanReadable->setObjectName(QStringLiteral("chkHumanReadable"));
    form->addRow(Tr2("内容", "text"), txtContent);
    form->addRow(Tr2("数据", "data"), cboData);
    form->addRow(Tr2("编码", "code"), cboType);
    form->addRow(Tr2("左距", "left"), withUnit(txtLeft, QStringLiteral("mm")));
    form->addRow(Tr2("顶距", "top"), withUnit(txtTop, QStringLiteral("mm")));
    form->addRow(Tr2("高度", "height"), withUnit(txtHeight, QStringLiteral("mm")));
    form->addRow(Tr2("码宽", "width of barcode"), withUnit(cboWideBarWidth, QStringLiteral("(dot)")));
    form->addRow(Tr2("密度尺寸", "dimension"), withUnit(cmbDimension, QStringLiteral("(mm)")));
    form->addRow(QString(), chkHumanReadable);
    v->addLayout(form);
    addButtons(v, QStringLiteral("imgOK"), QStringLiteral("imgCancel"), IsEnglish);
    txtContent->setMinimumWidth(220);
    followDataList(cboData, txtContent, &values_);
    ApplyFormTheme(this);
}

void frmBarcodeSetting::load()
{
    txtContent->setText(child(Node, "Content"));
    txtLeft->setText(child(Node, "Left"));
    txtTop->setText(child(Node, "Top"));
    txtHeight->setText(child(Node, "Height"));
    cboType->setCurrentIndex(cboType->findText(child(Node, "Type")));
    // The stored width passes through a number first, so that it is compared in the same plain
    // form as the entries 2 to 30. A width outside that range selects nothing, and onOk() then
    // keeps the stored text.
    cboWideBarWidth->setCurrentIndex(cboWideBarWidth->findText(QString::number(WholeNumber(child(Node, "WideBarWidth")))));
    cmbDimension->setCurrentIndex(cmbDimension->findText(child(Node, "Dimension")));
    // Only the exact text "True" ticks the box, the same spelling that onOk() writes.
    chkHumanReadable->setChecked(child(Node, "HumanReadable") == QLatin1String("True"));
    fillDataList(cboData, QStringLiteral("屏幕内容"), names_);
    selectDataField(cboData, child(Node, "DataField"));
}

void frmBarcodeSetting::onOk()
{
    ensureLoaded();
    if (!numberCheck(txtHeight, Tr2("高度", "height")) || !numberCheck(txtLeft, Tr2("左距", "left")) ||
        !numberCheck(txtTop, Tr2("顶距", "top")))
        return;
    // Unlike type and bar width, the dimension has no fallback to the stored value. A record whose
    // Dimension is not one of the four entries opens with nothing chosen, and OK is refused until
    // one is picked.
    if (cmbDimension->currentIndex() < 0) {
        refuse(cmbDimension, QStringLiteral("请选择密度尺寸！"));
        return;
    }
    const QString wide = chosenOr(cboWideBarWidth, child(Node, "WideBarWidth"));
    write(Node, "Content", txtContent->text().trimmed());
    // A chosen bar width goes into both Width and WideBarWidth: picking 3 stores 3 in each. With
    // nothing chosen, each keeps its own stored value, and the two may differ.
    write(Node, "Width", cboWideBarWidth->currentIndex() >= 0 ? wide : child(Node, "Width"));
    write(Node, "Height", txtHeight->text().trimmed());
    write(Node, "Top", txtTop->text().trimmed());
    write(Node, "Left", txtLeft->text().trimmed());
    write(Node, "WideBarWidth", wide);
    write(Node, "Dimension", cmbDimension->currentText().trimmed());
    write(Node, "Type", chosenOr(cboType, child(Node, "Type")));
    if (cboData->currentIndex() >= 0)
        write(Node, "DataField", QString::number(cboData->currentIndex() - 1));
    write(Node, "HumanReadable", chkHumanReadable->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    accept();
}

// --- QR code -----------------------------------------------------------------------------

frmQRCodeSetting::frmQRCodeSetting(QWidget* parent)
    : LabelDialogBase(parent)
{
    setObjectName(QStringLiteral("frmQRCodeSetting"));
    setWindowTitle(QStringLiteral("二维码设置"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtContent = makeBox(this, "txtContent", 255);
    cmbDataField = makeList(this, "cmbDataField");
    txtPositionX = makeBox(this, "txtPositionX", 4);
    txtPositionY = makeBox(this, "txtPositionY", 4);
    cmbDimension = makeList(this, "cmbDimension",
                            {QStringLiteral("0.13"), QStringLiteral("0.25"), QStringLiteral("0.38"),
                             QStringLiteral("0.50"), QStringLiteral("0.63"), QStringLiteral("0.75"),
                             QStringLiteral("0.88"), QStringLiteral("1.00")});
    txtHeight = makeBox(this, "txtHeight", 4);
    form->addRow(QStringLiteral("内容:"), txtContent);
    form->addRow(QStringLiteral("数据字段:"), cmbDataField);
    v->addLayout(form);
    auto* position = new QGroupBox(QStringLiteral("位置"), this);
    position->setObjectName(QStringLiteral("fraPosition"));
    auto* pf = new QFormLayout(position);
    pf->addRow(QStringLiteral("X:"), withUnit(txtPositionX, QStringLiteral("毫米")));
    pf->addRow(QStringLiteral("Y:"), withUnit(txtPositionY, QStringLiteral("毫米")));
    v->addWidget(position);
    auto* sizes = new QFormLayout;
    sizes->addRow(QStringLiteral("尺寸:"), withUnit(cmbDimension, QStringLiteral("毫米")));
    sizes->addRow(QStringLiteral("高度:"), withUnit(txtHeight, QStringLiteral("毫米")));
    v->addLayout(sizes);
    // This dialog passes false, so its buttons carry the Chinese captions whatever IsEnglish says,
    // like the rest of its texts.
    addButtons(v, QStringLiteral("imgOK"), QStringLiteral("imgCancel"), false);
    txtContent->setMinimumWidth(220);
    followDataList(cmbDataField, txtContent, &values_);
    ApplyFormTheme(this);
}

// Fills the inputs at once instead of on first show, so it has to run before the dialog is used;
// onOk() writes to the node handed over here. The node is a shared handle, so those writes reach
// the caller's document. As in the other dialogs, Content is set before the data field is
// selected, and a bound field's value then replaces it.
void frmQRCodeSetting::Init(const QStringList& FieldNames, const QStringList& FieldValues, QDomElement QRCodeNode)
{
    names_ = FieldNames;
    values_ = FieldValues;
    node_ = QRCodeNode;
    txtContent->setText(child(node_, "Content"));
    txtPositionX->setText(child(node_, "Left"));
    txtPositionY->setText(child(node_, "Top"));
    txtHeight->setText(child(node_, "Height"));
    cmbDimension->setCurrentIndex(cmbDimension->findText(child(node_, "Dimension")));
    cmbDataField->clear();
    cmbDataField->addItem(QStringLiteral("屏幕文本"));
    // Follows the same scheme as fillDataList(): the fixed entry first, then each caption but the
    // last, so that selectDataField() can map DataField to a position.
    for (qsizetype i = 0; i + 1 < names_.size(); ++i)
        cmbDataField->addItem(names_[i]);
    cmbDataField->setCurrentIndex(-1);
    selectDataField(cmbDataField, child(node_, "DataField"));
}

// Trims each number once and then checks and writes that same text. X and Y may be negative here,
// as they only have to be numbers, while the height must be above 0. All three checks come before
// the first write.
void frmQRCodeSetting::onOk()
{
    const QString x = txtPositionX->text().trimmed();
    const QString y = txtPositionY->text().trimmed();
    const QString height = txtHeight->text().trimmed();
    if (!IsLabelNumber(x)) {
        refuse(txtPositionX, QStringLiteral("请输入一个数字。"), true);
        return;
    }
    if (!IsLabelNumber(y)) {
        refuse(txtPositionY, QStringLiteral("请输入一个数字。"), true);
        return;
    }
    if (!IsLabelNumber(height) || LabelNumber(height) <= 0) {
        refuse(txtHeight, QStringLiteral("请输入一个大于0的数字。"), true);
        return;
    }
    write(node_, "Content", txtContent->text().trimmed());
    if (cmbDataField->currentIndex() >= 0)
        write(node_, "DataField", QString::number(cmbDataField->currentIndex() - 1));
    write(node_, "Left", x);
    write(node_, "Top", y);
    write(node_, "Height", height);
    write(node_, "Dimension", chosenOr(cmbDimension, child(node_, "Dimension")));
    write(node_, "Type", QStringLiteral("QRCode"));
    // Set before accept(), so that code reacting to the dialog's accepted or finished signal
    // already finds the result in place.
    dialogResult_ = 1;
    accept();
}

// --- picture ------------------------------------------------------------------------------

namespace {
// Holds the replaceable file chooser shared by all picture dialogs. The function-local static is
// created on first use, so it does not depend on the start-up order of other globals.
frmPictureSetting::FileChooser& fileChooser()
{
    static frmPictureSetting::FileChooser chooser;
    return chooser;
}
} // namespace

// Installs a chooser and hands back the one before it, so a caller can restore it later. An empty
// chooser brings back the normal open dialog in browse().
frmPictureSetting::FileChooser frmPictureSetting::SetFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(fileChooser());
    fileChooser() = std::move(chooser);
    return previous;
}

QString frmPictureSetting::fileFilter()
{
    return IsEnglish ? QStringLiteral("JPG pictures (*.jpg *.JPG)") : QStringLiteral("JPG图片 (*.jpg *.JPG)");
}

frmPictureSetting::frmPictureSetting(QWidget* parent)
    : NodeDialog(parent)
{
    setObjectName(QStringLiteral("frmPictureSetting"));
    setWindowTitle(IsEnglish ? QStringLiteral("Picture Set") : QStringLiteral("图片设置"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtPicturePath = makeBox(this, "txtPicturePath");
    txtPicturePath->setMinimumWidth(260);
    auto* pathRow = new QWidget(this);
    auto* ph = new QHBoxLayout(pathRow);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(txtPicturePath, 1);
    QPushButton* imgSelect = security::MakeImageButton(pathRow, QStringLiteral("imgSelect"), Tr2("浏览", "Browse"));
    QPushButton* imgPreView1 = security::MakeImageButton(pathRow, QStringLiteral("imgPreView1"), Tr2("预览", "Preview"));
    ph->addWidget(imgSelect);
    ph->addWidget(imgPreView1);
    txtLeft = makeBox(this, "txtLeft");
    txtTop = makeBox(this, "txtTop");
    txtHeight = makeBox(this, "txtHeight");
    txtWidth = makeBox(this, "txtWidth");
    form->addRow(Tr2("文件路径", "File Path"), pathRow);
    form->addRow(Tr2("左距", "Left"), withUnit(txtLeft, QStringLiteral("mm")));
    form->addRow(Tr2("顶距", "Top"), withUnit(txtTop, QStringLiteral("mm")));
    form->addRow(Tr2("高度", "Height"), withUnit(txtHeight, QStringLiteral("mm")));
    form->addRow(Tr2("宽度", "Width"), withUnit(txtWidth, QStringLiteral("mm")));
    v->addLayout(form);
    imgPreView = new QLabel(this);
    imgPreView->setObjectName(QStringLiteral("imgPreView"));
    // The fixed size keeps the dialog from growing with the picture, and gives preview() a known
    // box to scale into before any layout has run.
    imgPreView->setFixedSize(200, 120);
    imgPreView->setAlignment(Qt::AlignCenter);
    imgPreView->setFrameShape(QFrame::StyledPanel);
    v->addWidget(imgPreView, 0, Qt::AlignHCenter);
    addButtons(v, QStringLiteral("imgOk"), QStringLiteral("imgCancel"), IsEnglish);
    connect(imgSelect, &QPushButton::clicked, this, &frmPictureSetting::browse);
    connect(imgPreView1, &QPushButton::clicked, this, [this] { preview(); });
    ApplyFormTheme(this);
}

void frmPictureSetting::load()
{
    txtPicturePath->setText(child(Node, "PicturePath"));
    txtLeft->setText(child(Node, "Left"));
    txtTop->setText(child(Node, "Top"));
    txtHeight->setText(child(Node, "Height"));
    txtWidth->setText(child(Node, "Width"));
    // The result is ignored on purpose of opening: a stored path that cannot be read brings up the
    // message, but the dialog stays usable and the path can be corrected.
    preview();
}

// Shows the picture and also serves as the path check for onOk(). An empty path clears the preview
// and counts as valid, so a picture record may have no file. On a failed read the label keeps the
// image it showed before.
bool frmPictureSetting::preview()
{
    const QString typed = txtPicturePath->text().trimmed();
    if (typed.isEmpty()) {
        imgPreView->clear();
        return true;
    }
    QImageReader reader(ResolvePicturePath(typed, false));
    // Applies the orientation stored in the file, as cameras do in JPG files; without it such
    // photos could appear rotated or mirrored.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        refuse(txtPicturePath, QStringLiteral("指定图片文件不存在。请输入合法路径，如：d:\\aaa.jpg"));
        return false;
    }
    // Fits the picture inside the label without distortion. An image of 400 by 300 in the 200 by
    // 120 box is scaled by 0.4, the smaller of 0.5 and 0.4, to 160 by 120. Smaller images are
    // enlarged the same way.
    imgPreView->setPixmap(QPixmap::fromImage(image.scaled(imgPreView->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation)));
    return true;
}

void frmPictureSetting::browse()
{
    QString file;
    if (fileChooser())
        file = fileChooser()(this, fileFilter());
    else
        file = ChooseOpenFile(this, QString(), QString(), fileFilter());
    // An empty name means that no file was chosen; the path and the preview then stay as they are.
    if (file.isEmpty())
        return;
    txtPicturePath->setText(file);
    preview();
}

void frmPictureSetting::onOk()
{
    ensureLoaded();
    // The path is read again here because it may have been typed without pressing the preview
    // button. A path that cannot be read stops OK before the sizes are checked. What gets stored
    // is the text as typed, not the path resolved for reading.
    if (!preview())
        return;
    if (!numberCheck(txtWidth, QStringLiteral("宽度")) || !numberCheck(txtHeight, QStringLiteral("高度")) ||
        !numberCheck(txtLeft, QStringLiteral("左距")) || !numberCheck(txtTop, QStringLiteral("顶距")))
        return;
    write(Node, "PicturePath", txtPicturePath->text().trimmed());
    write(Node, "Width", txtWidth->text().trimmed());
    write(Node, "Height", txtHeight->text().trimmed());
    write(Node, "Top", txtTop->text().trimmed());
    write(Node, "Left", txtLeft->text().trimmed());
    accept();
}

// --- page -----------------------------------------------------------------------------------

frmLabelSetting::frmLabelSetting(QWidget* parent)
    : NodeDialog(parent)
{
    setObjectName(QStringLiteral("frmLabelSetting"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtWidth = makeBox(this, "txtWidth");
    txtHeight = makeBox(this, "txtHeight");
    txtGap = makeBox(this, "txtGap");
    cboStartPrintFrom = makeList(this, "cboStartPrintFrom", {QStringLiteral("Top"), QStringLiteral("Bottom")});
    form->addRow(Tr2("宽度", "Width"), withUnit(txtWidth, QStringLiteral("mm")));
    form->addRow(Tr2("高度", "Height"), withUnit(txtHeight, QStringLiteral("mm")));
    form->addRow(Tr2("间距", "Gap"), withUnit(txtGap, QStringLiteral("mm")));
    form->addRow(QStringLiteral("方向"), cboStartPrintFrom);
    v->addLayout(form);
    addButtons(v, QStringLiteral("imgOk"), QStringLiteral("imgCancel"), IsEnglish);
    ApplyFormTheme(this);
}

void frmLabelSetting::load()
{
    txtWidth->setText(child(Node, "Width"));
    txtHeight->setText(child(Node, "Height"));
    txtGap->setText(child(Node, "Gap"));
    // The entries are also the values stored in the template, so they must stay untranslated. A
    // stored value other than these two selects nothing and survives OK through chosenOr().
    cboStartPrintFrom->setCurrentIndex(cboStartPrintFrom->findText(child(Node, "StartPrintFrom")));
}

// Writes the page size, gap and print direction back once all three numbers pass. A gap of 0 is
// accepted, since numberCheck() refuses only empty, non-numeric and negative input.
void frmLabelSetting::onOk()
{
    ensureLoaded();
    if (!numberCheck(txtWidth, QStringLiteral("宽度")) || !numberCheck(txtHeight, QStringLiteral("高度")) ||
        !numberCheck(txtGap, QStringLiteral("间距")))
        return;
    write(Node, "Width", txtWidth->text().trimmed());
    write(Node, "Height", txtHeight->text().trimmed());
    write(Node, "Gap", txtGap->text().trimmed());
    write(Node, "StartPrintFrom", chosenOr(cboStartPrintFrom, child(Node, "StartPrintFrom")));
    accept();
}

} // namespace temvora::labels
