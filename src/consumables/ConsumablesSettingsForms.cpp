// The consumables settings windows.
#include "consumables/ConsumablesSettingsForms.h"

#include "consumables/ConsumableCatalog.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/SystemSettings.h"
#include "formkit/EditorForm.h"
#include "formkit/Theme.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The parent owns the returned button, so callers only store the pointer. The name goes through
// fromLatin1 and must therefore stay within Latin-1, while the caption is a QString and may be
// Chinese.
QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const QString& text)
{
    auto* b = new QPushButton(parent->style()->standardIcon(picture), text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A push button inside a QDialog is auto-default unless told otherwise. Without this line,
    // Enter in the display word box would press a button and could store the settings.
    b->setAutoDefault(false);
    return b;
}

// Both radio buttons get the frame as parent, which makes Qt treat them as one exclusive group:
// checking one clears the other, so callers need to set or test just one. The out parameters take
// general before order and have the same type, so swapping them would compile and invert the
// chosen mode.
QGroupBox* modelFrame(QWidget* parent, const char* name, const QString& caption, QRadioButton** general,
                      QRadioButton** order)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QString::fromLatin1(name));
    *order = new QRadioButton(QStringLiteral("先进先出"), frame);
    (*order)->setObjectName(QStringLiteral("OptionOrder"));
    *general = new QRadioButton(QStringLiteral("普通模式"), frame);
    (*general)->setObjectName(QStringLiteral("OptionGeneral"));
    auto* l = new QHBoxLayout(frame);
    l->addWidget(*order);
    l->addWidget(*general);
    l->addStretch(1);
    return frame;
}

} // namespace

// The current settings are read into the widgets once, here. Edits stay in the widgets until
// imgOK_Click reads them, so leaving through imgExit changes nothing.
frmExpendableSet::frmExpendableSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpendableSet"));
    setWindowTitle(QStringLiteral("低值易耗品设置"));
    QGroupBox* frame = modelFrame(this, "Frame2", QStringLiteral("低值易耗品管理模式"), &OptionGeneral, &OptionOrder);
    auto* note = new QLabel(QStringLiteral("注意：切换模式后，现有的低值易耗品数据将不再显示"), this);
    note->setObjectName(QStringLiteral("Label2"));
    note->setWordWrap(true);
    auto* wordCaption = new QLabel(QStringLiteral("低值易耗品显示文字："), this);
    wordCaption->setObjectName(QStringLiteral("Label1"));
    txtExpendableDspName = new QLineEdit(this);
    txtExpendableDspName->setObjectName(QStringLiteral("txtExpendableDspName"));
    wordCaption->setBuddy(txtExpendableDspName);
    imgOK = pictureButton(this, "imgOK", QStyle::SP_DialogOkButton, QStringLiteral("确定"));
    imgOK->setCursor(Qt::PointingHandCursor);
    imgExit = pictureButton(this, "imgExit", QStyle::SP_DialogCloseButton, QStringLiteral("退出"));

    auto* word = new QHBoxLayout;
    word->addWidget(wordCaption);
    word->addWidget(txtExpendableDspName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imgOK);
    buttons->addWidget(imgExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(note);
    layout->addLayout(word);
    layout->addLayout(buttons);
    resize(440, 220);

    // 1. language and the display word; 2. the word; 3. the model; 4. theme
    PrepareForm(this);
    txtExpendableDspName->setText(SystemSettings.ExpendableDspName);
    (SystemSettings.ExpendableMode == QLatin1String("1") ? OptionOrder : OptionGeneral)->setChecked(true);

    connect(imgOK, &QPushButton::clicked, this, [this] { imgOK_Click(); });
    connect(imgExit, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmExpendableSet::imgOK_Click()
{
    const QString word = txtExpendableDspName->text();
    // An empty word is refused before the database is touched, and the focus goes back to the box
    // so that the operator can type at once.
    if (word.isEmpty()) {
        MessageRequest r;
        r.text = QStringLiteral("请输入低值易耗品显示文字！");
        r.parent = this;
        ShowMessage(r);
        txtExpendableDspName->setFocus();
        return false;
    }
    // These strings are the stored form of the choice: "1" is the batch model, and the constructor
    // checks OptionGeneral for anything else.
    const QString mode = OptionOrder->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    QString error;
    // The null test must come first, because the right-hand side dereferences MainConnection. The
    // message below repeats the test, since error is still empty when there was no connection.
    if (!MainConnection || !SaveExpendableSettings(*MainConnection, word, mode, &error)) {
        ShowError(MainConnection ? error : QStringLiteral("No database connection"), QString(), this);
        return false;
    }
    // Reached only after a successful store. SaveExpendableSettings has by then updated
    // SystemSettings itself, so nothing is assigned here.
    accept();
    return true;
}

frmExpendableModel::frmExpendableModel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpendableModel"));
    setWindowTitle(QStringLiteral("低值易耗品模式选择"));
    QGroupBox* frame =
        modelFrame(this, "Frame1", QStringLiteral("请选择低值易耗品模式"), &OptionGeneral, &OptionOrder);
    // General is preselected whatever mode is in force, so confirming without a choice sets mode
    // "0".
    OptionGeneral->setChecked(true);
    imgOK = pictureButton(this, "imgOK", QStyle::SP_DialogOkButton, QStringLiteral("确定"));
    imgOK->setCursor(Qt::PointingHandCursor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imgOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    resize(360, 150);
    // Not relabelled: the captions keep the word "低值易耗品".
    ApplyFormTheme(this);
    connect(imgOK, &QPushButton::clicked, this, [this] { imgOK_Click(); });
}

// Nothing is written to the database here. The window closes on both paths, so the return value
// tells only whether the INI file took the choice.
bool frmExpendableModel::imgOK_Click()
{
    const bool order = OptionOrder->isChecked();
    // Set before the file is written, so the chosen mode holds for this run even when the write
    // fails.
    SystemSettings.ExpendableMode = order ? QStringLiteral("1") : QStringLiteral("0");
    if (!WriteIniString(QStringLiteral("EXPENDABLE"), QStringLiteral("IsOrder"), IniFilePath,
                        order ? QStringLiteral("True") : QStringLiteral("False"))) {
        ShowError(QStringLiteral("BarCode.INI"), QString(), this);
        accept();
        return false;
    }
    accept();
    return true;
}

} // namespace temvora
