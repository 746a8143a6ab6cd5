// The account-set choice.
#include "shell/startup/frmstart.h"

#include "core/Globals.h"
#include "formkit/Theme.h"
#include "shell/startup/AssetStyleChoice.h"
#include "shell/startup/StartupWidgets.h"
#include "shell/startup/frmSelectAssetStyle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace temvora {

namespace {
// Serves twice: as the label's first text in the constructor and as the caption for a scheme value
// that AssetStyleCaption does not know.
const QString DesignedCaption = QStringLiteral("国家标准资产分类数据");
}

// Tests the empty value first, then the two known ones. *hidden is written on every path, so the
// caller need not set it, but the pointer must not be null.
QString frmstart::AssetStyleCaption(const QString& style, bool* hidden)
{
    *hidden = false;
    if (style.isEmpty())
        return QStringLiteral("该帐套为：首次启动");
    if (style == AssetStyleStandardValue)
        return QStringLiteral("该账套已加载国标资产分类代码");
    if (style == AssetStyleNormalValue) {
        *hidden = true;
        return QString();
    }
    return DesignedCaption;
}

// Reads AssetStyleStandard once, while building; a later change of that global does not alter the
// label.
frmstart::frmstart(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmstart"));
    setWindowTitle(QStringLiteral("Ardentis——启动帐套  "));
    setModal(true);

    auto* box = new QGroupBox(this);
    OptionGeneral = new QRadioButton(QStringLiteral("正式数据"), box);
    OptionGeneral->setObjectName(QStringLiteral("OptionGeneral"));
    OptionDemo = new QRadioButton(QStringLiteral("演示数据"), box);
    OptionDemo->setObjectName(QStringLiteral("OptionDemo"));
    lblAssetStyle = new QLabel(DesignedCaption, box);
    lblAssetStyle->setObjectName(QStringLiteral("lblAssetStyle"));
    auto* options = new QVBoxLayout(box);
    options->addWidget(OptionGeneral);
    options->addWidget(lblAssetStyle);
    options->addWidget(OptionDemo);

    imgOK = MakeImageButton(this, QStringLiteral("imgOK"), QStringLiteral("确定"), 30417);
    imgCancel = MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"), 30404);
    // The chooser has no text box: Enter may accept the choice.
    imgOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(ButtonRow({imgOK, imgCancel}));
    setMinimumWidth(320);

    ApplyFormTheme(this);
    // Load: the formal set is chosen, the label tells the state of its scheme.
    OptionGeneral->setChecked(true);
    bool hidden = false;
    lblAssetStyle->setText(AssetStyleCaption(AssetStyleStandard, &hidden));
    const bool hideForScheme = hidden;
    lblAssetStyle->setVisible(!hideForScheme);
    // The two radio buttons exclude each other, so watching OptionDemo alone catches a switch in
    // either direction. With the "NORMAL" scheme the label stays hidden for both; with an empty
    // scheme it shows for the formal set and hides for the demonstration set. The flag is captured
    // by value because the lambda outlives the constructor.
    connect(OptionDemo, &QRadioButton::toggled, this, [this, hideForScheme](bool demo) {
        lblAssetStyle->setVisible(!demo && !hideForScheme);
    });
    connect(imgOK, &QPushButton::clicked, this, &frmstart::imgOK_Click);
    // Cancel leaves without touching the globals that imgOK_Click sets.
    connect(imgCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Puts the choice into globals and then accepts, so the caller must open the database only after
// exec() has returned Accepted.
void frmstart::imgOK_Click()
{
    if (OptionDemo->isChecked()) {
        // The demonstration set runs with the ordinary scheme and is never offered
        // the scheme choice.
        DbFileName = QStringLiteral("/database/QorDemo.dat");
        AssetStyleStandard.clear();
        DbName = QStringLiteral("QorDemo");
    } else {
        // Only a formal set without a scheme gets this dialog, which finds its box enabled for the
        // same reason. The result of exec() is not read: closing the scheme dialog without a
        // choice still goes on to the formal set.
        if (AssetStyleStandard.isEmpty()) {
            frmSelectAssetStyle scheme(this);
            scheme.exec();
        }
        // Set after the scheme dialog has closed; DbFileName still has its earlier value when that
        // dialog opens.
        DbFileName = QStringLiteral("/database/Temvora.dat");
    }
    accept();
}

} // namespace temvora
