// The common frame of the backup and restore dialogs.
#include "shell/startup/DatabaseFileDialog.h"

#include "formkit/Theme.h"
#include "shell/startup/StartupWidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

// Builds the window that the backup and restore dialogs share: a path row, a hidden progress line
// and two image buttons. Only Cancel is wired here; a derived dialog has to connect imgOK and
// cmdSelPath itself and call showProgress when its work starts.
DatabaseFileDialog::DatabaseFileDialog(QWidget* parent, const QString& name, const QString& title,
                                       const QString& caption, const QString& progress)
    : QDialog(parent), progress_(progress)
{
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* label = new QLabel(caption, Frame1);
    txtPath = new QLineEdit(Frame1);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setMinimumWidth(360);
    cmdSelPath = new QPushButton(QStringLiteral("..."), Frame1);
    cmdSelPath->setObjectName(QStringLiteral("cmdSelPath"));
    lblmsg = new QLabel(progress, Frame1);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    // Hidden until showProgress is called, though the text is already set.
    lblmsg->hide();
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(label, 0, 0);
    grid->addWidget(txtPath, 0, 1);
    grid->addWidget(cmdSelPath, 0, 2);
    // Second row, spanning all three columns, so a long message is not squeezed under the path
    // box.
    grid->addWidget(lblmsg, 1, 0, 1, 3);

    imgOK = MakeImageButton(this, QStringLiteral("imgOK"), QStringLiteral("确定"), 30417);
    imgCancel = MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"), 30404);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(ButtonRow({imgOK, imgCancel}));
    ApplyFormTheme(this);
    connect(imgCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the text again, so the original message returns even if lblmsg was changed meanwhile. The
// label is painted only when events are next processed, so a caller that blocks right afterwards
// must let them run first.
void DatabaseFileDialog::showProgress()
{
    lblmsg->setText(progress_);
    lblmsg->show();
}

} // namespace temvora
