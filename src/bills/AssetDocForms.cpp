// Windows of the device card, the acceptance report with its stamp-text dialog,
// and the appropriation sheet.
#include "bills/AssetDocForms.h"

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "grid/FontMapper.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace temvora {

namespace {

QString noConnectionText()
{
    // One text for all windows here. The build methods return it inside a PrintBuild, while the
    // stamp-text code shows it in an error box.
    return Tr2("数据库未连接", "The database is not connected");
}

// The 68 x 24 picture of a raised button with its caption.
QPixmap pictureButtonImage(const QString& caption)
{
    QPixmap pm(68, 24);
    pm.fill(QColor(236, 233, 216));
    QPainter p(&pm);
    // White along the top and left, dark along the bottom and right, makes the button look raised.
    // The pixels run from 0 to 67 and 0 to 23, and the dark lines start at 1 so that the two
    // shared corners stay white.
    p.setPen(QColor(255, 255, 255));
    p.drawLine(0, 0, 67, 0);
    p.drawLine(0, 0, 0, 23);
    p.setPen(QColor(113, 111, 100));
    p.drawLine(1, 23, 67, 23);
    p.drawLine(67, 1, 67, 23);
    p.setPen(Qt::black);
    p.setFont(FontMapper::font(QStringLiteral("宋体"), 10.5));
    p.drawText(pm.rect(), Qt::AlignCenter, caption);
    return pm;
}

} // namespace

frm_Prt_DeviceCard::frm_Prt_DeviceCard(QWidget* parent) : RecordPagedFrame(QStringLiteral("frm_Prt_DeviceCard"), parent)
{
}

PrintBuild frm_Prt_DeviceCard::buildRecord(SpreadModel& sheet, const Recordset& rs)
{
    // Tested on each build because the connection is dereferenced below; the message travels back
    // to the frame as the result of the build.
    if (!MainConnection)
        return PrintBuild{noConnectionText(), {}};
    return BuildDeviceCard(sheet, *MainConnection, rs);
}

frm_Prt_AcceptanceReport::frm_Prt_AcceptanceReport(QWidget* parent)
    : RecordPagedFrame(QStringLiteral("frm_Prt_AcceptanceReport"), parent)
{
    // The key name must match the one tested in handleToolKey, or the button would do nothing.
    addToolKey(QStringLiteral("textset"), QStringLiteral("设置"), QStyle::SP_FileDialogDetailedView,
               QStringLiteral("printsetup"));
}

void frm_Prt_AcceptanceReport::LoadBottomTexts()
{
    // Set before the read and kept even when it fails. Otherwise buildRecord would try again, and
    // show the error again, for every record the operator pages to.
    loaded_ = true;
    QString error;
    if (!MainConnection) {
        ShowError(noConnectionText(), QString(), this);
        return;
    }
    if (!LoadStampTexts(*MainConnection, texts_, nullptr, &error))
        ShowError(error, QString(), this);
}

PrintBuild frm_Prt_AcceptanceReport::buildRecord(SpreadModel& sheet, const Recordset& rs)
{
    // The texts are loaded on the first build instead of in the constructor, so any error appears
    // when a sheet is actually wanted.
    if (!loaded_)
        LoadBottomTexts();
    if (!MainConnection)
        return PrintBuild{noConnectionText(), {}};
    return BuildAcceptanceSheet(sheet, *MainConnection, rs, texts_, organisationName());
}

bool frm_Prt_AcceptanceReport::handleToolKey(const QString& key)
{
    // False tells the caller that the key was not handled here.
    if (key != QLatin1String("textset"))
        return false;
    frm_Prt_AcceptanceReportSet editor(this);
    editor.exec();
    // The dialog's result is not needed: rereading the stored texts gives the right ones whether
    // it was saved or left.
    LoadBottomTexts();
    UpdatePageButtons();
    return true;
}

PictureButton::PictureButton(const QString& caption, QWidget* parent) : QLabel(parent)
{
    setPixmap(pictureButtonImage(caption));
    // The same size as the drawn image, so the clickable area is exactly the picture.
    setFixedSize(68, 24);
    setCursor(Qt::PointingHandCursor);
    // The caption exists just as pixels in the image, so screen readers need it as a name.
    setAccessibleName(caption);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Counts as a click when the left button is released over the picture. Dragging off before
    // releasing cancels it, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

frm_Prt_AcceptanceReportSet::frm_Prt_AcceptanceReportSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Prt_AcceptanceReportSet"));
    setWindowTitle(QStringLiteral("验收报告文字设置"));
    // Twips of the window's layout at 15 twips a pixel.
    setFixedSize(429, 271);
    Frame1 = new QGroupBox(QStringLiteral("底部盖章部分文字设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 16, 401, 201);
    const QFont font = FontMapper::font(QStringLiteral("宋体"), 12);
    const char* const captions[] = {"盖章部分文字一：", "盖章部分文字二：", "盖章部分文字三："};
    const char* const labelNames[] = {"Label1", "Label2", "Label6"};
    // Addresses of the members, so that the loop can store each new box in its own pointer; all
    // three arrays must keep the same order.
    QLineEdit** boxes[] = {&txtBottomText1, &txtBottomText2, &txtBottomText3};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i]), Frame1);
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        label->setFont(font);
        label->setGeometry(24, 43 + i * 50, 150, 24);
        auto* box = new QLineEdit(Frame1);
        box->setObjectName(QStringLiteral("txtBottomText%1").arg(i + 1));
        box->setFont(font);
        box->setGeometry(176, 40 + i * 48, 201, 27);
        *boxes[i] = box;
    }
    imgOk = new PictureButton(QStringLiteral("确定"), this);
    imgOk->setObjectName(QStringLiteral("imgOk"));
    imgOk->move(240, 232);
    imgExit = new PictureButton(QStringLiteral("退出"), this);
    imgExit->setObjectName(QStringLiteral("imgExit"));
    imgExit->move(344, 232);
    connect(imgOk, &PictureButton::clicked, this, &frm_Prt_AcceptanceReportSet::imgOk_Click);
    connect(imgExit, &PictureButton::clicked, this, &QDialog::reject);
    // Needs the three boxes, so it runs after the loop that makes them.
    FillBottomTexts();
    SetFrameBackColor(Frame1);
    SetFormBackColor(this);
}

void frm_Prt_AcceptanceReportSet::FillBottomTexts()
{
    if (!MainConnection) {
        ShowError(noConnectionText(), QString(), this);
        return;
    }
    StampTexts texts;
    QString error;
    // Loads into a local first; on failure the boxes keep what they show.
    if (!LoadStampTexts(*MainConnection, texts, nullptr, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    txtBottomText1->setText(texts[0]);
    txtBottomText2->setText(texts[1]);
    txtBottomText3->setText(texts[2]);
}

bool frm_Prt_AcceptanceReportSet::SaveBottomTexts()
{
    // Preset for the case without a connection: the condition then stops at its first part and
    // SaveStampTexts never gets to fill the error.
    QString error = noConnectionText();
    if (MainConnection
        && SaveStampTexts(*MainConnection, {txtBottomText1->text(), txtBottomText2->text(), txtBottomText3->text()},
                          &error))
        return true;
    ShowError(error, QString(), this);
    return false;
}

void frm_Prt_AcceptanceReportSet::imgOk_Click()
{
    // A failed save keeps the typed texts on screen, so the operator can retry.
    if (SaveBottomTexts())
        accept();
}

frm_Prt_AppropriationSheet::frm_Prt_AppropriationSheet(QWidget* parent)
    : PrintFormFrame(QStringLiteral("frm_Prt_AppropriationSheet"), parent)
{
    inPPRptTitle = QStringLiteral("设备调拨单");
}

PrintBuild frm_Prt_AppropriationSheet::buildSheet(SpreadModel& sheet)
{
    if (!MainConnection)
        return PrintBuild{noConnectionText(), {}};
    // The opener must set both properties before the build. The values are passed beside the SQL,
    // not merged into its text, so they have to match its placeholders in number and order.
    return BuildAppropriationSheet(sheet, *MainConnection, DataSourceSql, DataSourceValues, organisationName());
}

} // namespace temvora
