// The asset cards of the demonstration register: a dozen assets in use, each
// with a drawn photo (portrait and landscape ones, one square), a year of
// transfers on bills of three assets each and a few finished repairs, so that the
// card's photo frames and both history tabs have something real to show. The
// assets are those the later sample transfer bills move (and three beside them),
// so those bills continue the histories written here. Runs inside the sample
// data's transaction before the stock checks and the other bills, all dated
// after these transfers.
#include "dbsetup/DbSetup.h"
#include "dbsetup/SampleCards.h"

#include "core/SerialNumbers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace temvora::dbsetup {

namespace {

// Gives the text form in which WriteSampleTransfer stores its dates. An invalid date comes out as
// an empty string, so callers pass a real one.
QString cardIso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Returns false in every case, so a failing step can end with "return cardFail(...)" or stand
// behind "||" as in WriteSampleRepair.
bool cardFail(Connection& conn, QString* error)
{
    // Text already in *error wins: GetNextSerialNo gets the same pointer, and its message would
    // otherwise be replaced by the connection's last error. Callers therefore start with an empty
    // string; a null pointer just drops the message.
    if (error && error->isEmpty())
        *error = conn.lastError();
    return false;
}

// Draws subject into the box r (its own proportions kept inside it).
void drawSubject(QPainter& p, PhotoSubject subject, const QRectF& r, const QColor& c)
{
    // Qt divides the brightness by 1.9 for dark and multiplies it by 1.35 for light, so outline
    // and gradient follow the tint of the single colour passed in.
    const QColor dark = c.darker(190), light = c.lighter(135);
    QLinearGradient shade(r.topLeft(), r.bottomRight());
    shade.setColorAt(0, light);
    shade.setColorAt(1, c.darker(130));
    p.setPen(QPen(dark, 1.5));
    p.setBrush(shade);
    // Every shape below is placed in fractions of the box, so it scales with the photo. Radii use
    // w in both directions: a wheel is round on screen in any box, but the shapes keep their
    // intended proportions only in a square one, which is what SampleCardPhoto passes.
    const double w = r.width(), h = r.height(), x = r.x(), y = r.y();
    switch (subject) {
    case PhotoSubject::Computer:
        p.drawRoundedRect(QRectF(x + w * 0.08, y + h * 0.08, w * 0.84, h * 0.6), 4, 4);
        p.setBrush(QColor(40, 60, 90));
        p.drawRect(QRectF(x + w * 0.14, y + h * 0.14, w * 0.72, h * 0.48));
        p.setBrush(shade);
        p.drawRect(QRectF(x + w * 0.45, y + h * 0.68, w * 0.1, h * 0.16));
        p.drawRoundedRect(QRectF(x + w * 0.28, y + h * 0.84, w * 0.44, h * 0.08), 3, 3);
        break;
    case PhotoSubject::Box:
        p.drawRoundedRect(QRectF(x + w * 0.15, y + h * 0.05, w * 0.7, h * 0.9), 5, 5);
        p.setBrush(dark);
        // The slots start at 0.14, 0.32, 0.50 and 0.68 of the height and are 0.1 high, so the last
        // ends at 0.78 and leaves room for the lamp at 0.86.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(x + w * 0.22, y + h * (0.14 + 0.18 * i), w * 0.56, h * 0.1));
        p.setBrush(QColor(90, 220, 120));
        p.drawEllipse(QPointF(x + w * 0.72, y + h * 0.86), w * 0.03, w * 0.03);
        break;
    case PhotoSubject::Table:
        p.drawRect(QRectF(x + w * 0.05, y + h * 0.3, w * 0.9, h * 0.12));
        p.drawRect(QRectF(x + w * 0.1, y + h * 0.42, w * 0.07, h * 0.5));
        p.drawRect(QRectF(x + w * 0.83, y + h * 0.42, w * 0.07, h * 0.5));
        p.drawRect(QRectF(x + w * 0.55, y + h * 0.42, w * 0.28, h * 0.3));
        break;
    case PhotoSubject::Chair:
        p.drawRoundedRect(QRectF(x + w * 0.3, y + h * 0.05, w * 0.4, h * 0.45), 8, 8);
        p.drawRoundedRect(QRectF(x + w * 0.22, y + h * 0.5, w * 0.56, h * 0.1), 4, 4);
        p.drawRect(QRectF(x + w * 0.47, y + h * 0.6, w * 0.06, h * 0.22));
        p.drawLine(QPointF(x + w * 0.25, y + h * 0.92), QPointF(x + w * 0.75, y + h * 0.92));
        p.drawLine(QPointF(x + w * 0.5, y + h * 0.82), QPointF(x + w * 0.25, y + h * 0.92));
        p.drawLine(QPointF(x + w * 0.5, y + h * 0.82), QPointF(x + w * 0.75, y + h * 0.92));
        break;
    case PhotoSubject::Vehicle: {
        // The braces of this case are needed: a local with a constructor may not be jumped over by
        // the later case labels. The same holds for the vase.
        QPainterPath body;
        body.moveTo(x + w * 0.04, y + h * 0.72);
        body.lineTo(x + w * 0.04, y + h * 0.5);
        body.lineTo(x + w * 0.25, y + h * 0.45);
        body.lineTo(x + w * 0.38, y + h * 0.22);
        body.lineTo(x + w * 0.7, y + h * 0.22);
        body.lineTo(x + w * 0.84, y + h * 0.45);
        body.lineTo(x + w * 0.96, y + h * 0.5);
        body.lineTo(x + w * 0.96, y + h * 0.72);
        body.closeSubpath();
        p.drawPath(body);
        p.setBrush(QColor(190, 215, 235));
        p.drawRect(QRectF(x + w * 0.41, y + h * 0.27, w * 0.26, h * 0.17));
        // The wheels come after the body because they overlap its lower edge: their centres lie at
        // 0.74 of the height, the edge at 0.72.
        p.setBrush(QColor(40, 40, 40));
        for (double cx : {0.25, 0.75})
            p.drawEllipse(QPointF(x + w * cx, y + h * 0.74), w * 0.09, w * 0.09);
        break;
    }
    case PhotoSubject::Machine:
        p.drawRoundedRect(QRectF(x + w * 0.08, y + h * 0.25, w * 0.84, h * 0.6), 6, 6);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x + w * 0.32, y + h * 0.55), w * 0.15, w * 0.15);
        p.drawLine(QPointF(x + w * 0.32, y + h * 0.55), QPointF(x + w * 0.4, y + h * 0.47));
        p.setBrush(dark);
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(x + w * 0.6, y + h * (0.35 + 0.14 * i), w * 0.24, h * 0.08));
        p.drawRect(QRectF(x + w * 0.15, y + h * 0.85, w * 0.7, h * 0.06));
        break;
    case PhotoSubject::Building:
        p.drawRect(QRectF(x + w * 0.15, y + h * 0.1, w * 0.7, h * 0.85));
        p.setBrush(QColor(200, 225, 245));
        // Five rows of four windows. The last column ends at 0.21 + 0.48 + 0.1 = 0.79, inside the
        // wall's 0.85, and the last row ends at 0.16 + 0.56 + 0.08 = 0.80, above the door at 0.84.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(x + w * (0.21 + 0.16 * col), y + h * (0.16 + 0.14 * row), w * 0.1, h * 0.08));
        p.setBrush(dark);
        p.drawRect(QRectF(x + w * 0.43, y + h * 0.84, w * 0.14, h * 0.11));
        break;
    case PhotoSubject::Land:
        p.setBrush(QColor(150, 200, 120));
        p.drawPolygon(QPolygonF({QPointF(x + w * 0.08, y + h * 0.2), QPointF(x + w * 0.8, y + h * 0.08),
                                 QPointF(x + w * 0.94, y + h * 0.78), QPointF(x + w * 0.2, y + h * 0.92)}));
        p.setPen(QPen(dark, 1, Qt::DashLine));
        p.drawLine(QPointF(x + w * 0.44, y + h * 0.14), QPointF(x + w * 0.57, y + h * 0.85));
        // The dashed pen is meant for the dividing line alone; without this reset the house would
        // get a dashed outline too.
        p.setPen(QPen(dark, 1.5));
        p.setBrush(shade);
        p.drawRect(QRectF(x + w * 0.2, y + h * 0.35, w * 0.16, h * 0.2));
        break;
    case PhotoSubject::Piano:
        p.drawRect(QRectF(x + w * 0.1, y + h * 0.1, w * 0.8, h * 0.55));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x + w * 0.1, y + h * 0.55, w * 0.8, h * 0.12));
        p.setBrush(Qt::black);
        // The ninth key starts at 0.14 + 0.085 * 8 = 0.82 and ends at 0.86, still within the
        // keyboard's right edge at 0.9.
        for (int i = 0; i < 9; ++i)
            p.drawRect(QRectF(x + w * (0.14 + 0.085 * i), y + h * 0.55, w * 0.04, h * 0.07));
        p.setBrush(shade);
        p.drawRect(QRectF(x + w * 0.14, y + h * 0.67, w * 0.06, h * 0.28));
        p.drawRect(QRectF(x + w * 0.8, y + h * 0.67, w * 0.06, h * 0.28));
        break;
    case PhotoSubject::Vase: {
        QPainterPath vase;
        vase.moveTo(x + w * 0.4, y + h * 0.05);
        vase.lineTo(x + w * 0.6, y + h * 0.05);
        vase.cubicTo(x + w * 0.6, y + h * 0.25, x + w * 0.95, y + h * 0.4, x + w * 0.75, y + h * 0.8);
        vase.lineTo(x + w * 0.65, y + h * 0.95);
        vase.lineTo(x + w * 0.35, y + h * 0.95);
        vase.lineTo(x + w * 0.25, y + h * 0.8);
        vase.cubicTo(x + w * 0.05, y + h * 0.4, x + w * 0.4, y + h * 0.25, x + w * 0.4, y + h * 0.05);
        p.setBrush(QColor(245, 245, 250));
        p.drawPath(vase);
        p.setPen(QPen(QColor(30, 60, 150), 2));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Start
        // 0 with a span of 180 * 16 is therefore an upper half, and the next call, starting at 180
        // * 16, a lower half; together they form an open band around the vase.
        p.drawArc(QRectF(x + w * 0.3, y + h * 0.4, w * 0.4, h * 0.2), 0, 180 * 16);
        p.drawArc(QRectF(x + w * 0.3, y + h * 0.5, w * 0.4, h * 0.2), 180 * 16, 180 * 16);
        break;
    }
    }
}

} // namespace

// The order of the table decides, not the position of a word in the name: the first entry found
// anywhere in the text wins. A computer desk, "电脑桌", is thus a Computer, because "电脑" stands
// before "桌". Put a more specific word ahead of a shorter or more general one. An empty or
// unmatched name gives Box.
PhotoSubject PhotoSubjectOf(const QString& name)
{
    const struct {
        const char16_t* word;
        PhotoSubject subject;
    } words[] = {
        {u"电脑", PhotoSubject::Computer}, {u"工作站", PhotoSubject::Computer}, {u"显示", PhotoSubject::Computer},
        {u"桌", PhotoSubject::Table},      {u"椅", PhotoSubject::Chair},        {u"车", PhotoSubject::Vehicle},
        {u"床", PhotoSubject::Machine},    {u"仪", PhotoSubject::Machine},      {u"表", PhotoSubject::Machine},
        {u"楼", PhotoSubject::Building},   {u"房", PhotoSubject::Building},     {u"土地", PhotoSubject::Land},
        {u"琴", PhotoSubject::Piano},      {u"瓶", PhotoSubject::Vase},         {u"瓷", PhotoSubject::Vase},
        {u"加工", PhotoSubject::Machine},  {u"空调", PhotoSubject::Box},
    };
    for (const auto& w : words)
        if (name.contains(QString::fromUtf16(w.word)))
            return w.subject;
    return PhotoSubject::Box;
}

QByteArray SampleCardPhoto(PhotoSubject subject, const QString& caption, const QSize& size, uint tint)
{
    // Hue, saturation and brightness come from different bits of tint, kept to 0-359, 70-159 and
    // 150-229 so the object is neither grey nor too dark. A tint of 1000 gives hue 280, saturation
    // 70 + 1 = 71 and brightness 150. The same tint gives the same colour again.
    const QColor object = QColor::fromHsv(int(tint % 360), 70 + int((tint >> 9) % 90), 150 + int((tint >> 17) % 80));
    // A QImage created from a size has undefined pixels; the gradient fill over the whole
    // rectangle below is what initialises them, so it must stay the first drawing step.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(240, 242, 245));
    ground.setColorAt(1, QColor(190, 196, 204));
    p.fillRect(img.rect(), ground);
    // The caption takes the lowest fifth; the subject stands above it on its shadow.
    const double captionHeight = size.height() * 0.2;
    // The largest square that fits both the width and the space above the caption. For 150 x 200
    // the caption takes 40, so the side is min(129, 160 * 0.9 = 144) = 129; for 200 x 150 it is
    // min(172, 120 * 0.9 = 108) = 108.
    const double side = std::min(size.width() * 0.86, (size.height() - captionHeight) * 0.9);
    const QRectF box((size.width() - side) / 2, (size.height() - captionHeight - side) / 2 + 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 36));
    // The shadow is drawn before the subject, which then covers its upper part. It reaches 0.04 of
    // the side below the box.
    p.drawEllipse(QRectF(box.x() + side * 0.1, box.bottom() - side * 0.06, side * 0.8, side * 0.1));
    drawSubject(p, subject, box, object);
    // The cast also gives null when no application object exists, so a console run still yields a
    // photo, merely without text.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font;
        // Half the caption band, but at least 10 pixels to stay legible: 20 for a photo 200 high,
        // 15 for one 150 high.
        font.setPixelSize(std::max(10, int(captionHeight * 0.5)));
        p.setFont(font);
        p.setPen(QColor(40, 48, 60));
        p.drawText(QRectF(2, size.height() - captionHeight, size.width() - 4, captionHeight), Qt::AlignCenter, caption);
    }
    // The painter is still in scope here, so it is ended explicitly; the image must have no active
    // painter when it is encoded.
    p.end();
    return SampleJpegBytes(img, 82);
}

QByteArray SampleJpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Whatever a failed save may have left in the buffer is discarded, so an empty array is the
    // one sign of failure and callers need to test nothing else.
    if (!image.save(&buf, "JPG", quality))
        return QByteArray();
    return bytes;
}

// Neither commits nor rolls back: after a false, the header and the assets already moved stay in
// the caller's transaction for it to undo. Bills must be written in date order, because the old
// values on the rows are the asset's values at the time of the call.
bool WriteSampleTransfer(Connection& conn, const SampleTransfer& bill, QString* error)
{
    const QString id = GetNextSerialNo(conn, QStringLiteral("tAssetMove"), true, error);
    const QString day = cardIso(bill.date);
    const QString maker = QStringLiteral("系统管理员");
    // The id is tested first, so no header is inserted without a number.
    if (id.isEmpty()
        || !conn.exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate, fUserId, fUserName, fDate, "
                                     "fAuditorId) VALUES (?, ?, ?, 'admin', ?, ?, 'admin')"),
                      {id, bill.departId, day, maker, day}))
        return cardFail(conn, error);
    for (const QString& asset : bill.assetIds) {
        // Read before the update below, which overwrites these values in the stock row. COALESCE
        // turns a missing department, site, keeper or user into an empty string, so the history
        // row holds '' rather than NULL.
        const Recordset old = conn.query(QStringLiteral("SELECT COALESCE(fDepartId, ''), COALESCE(fStoreSiteId, ''), "
                                                        "COALESCE(fKeeperId, ''), COALESCE(fActiveUserId, '') "
                                                        "FROM tAssetsStock WHERE fAssetId = ?"),
                                         {asset});
        // Exactly one row is required before textAt(0, ...) is used below. This branch sets *error
        // itself, since an unknown asset id is not a database error and lastError would not
        // describe it.
        if (!old.isOpen() || old.recordCount() != 1) {
            if (error)
                *error = old.isOpen() ? QStringLiteral("no asset %1 to transfer").arg(asset) : old.error();
            return false;
        }
        // The two statements bind in different orders: the update takes keeper, site, department,
        // user; the insert takes new and old pairs of department, site, keeper, user. Columns 0 to
        // 3 of old follow the second order.
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fKeeperId = ?, fStoreSiteId = ?, fDepartId = ?, "
                                      "fActiveUserId = ? WHERE fAssetId = ?"),
                       {bill.keeperId, bill.siteId, bill.departId, bill.activeUserId, asset})
            || !conn.exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, "
                                         "fOldSiteId, fKeeperId, fOldKeeperId, fActiveUserId, fOldActiveUserId, "
                                         "fMoveDate, fUserId, fUserName, fDate, fAuditorId) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'admin', ?, ?, 'admin')"),
                          {id, asset, bill.departId, old.textAt(0, 0), bill.siteId, old.textAt(0, 1), bill.keeperId,
                           old.textAt(0, 2), bill.activeUserId, old.textAt(0, 3), day, maker, day}))
            return cardFail(conn, error);
    }
    return true;
}

bool WriteSampleRepair(Connection& conn, const SampleRepair& repair, QString* error)
{
    const QString id = GetNextSerialNo(conn, QStringLiteral("tRepair"), true, error);
    // An empty id yields false at once, leaving the text that GetNextSerialNo was given the chance
    // to set. If the insert fails, cardFail fills in the message and supplies the false. The
    // repair date keeps its time of day while fDate takes the day alone, both through the
    // dialect's own parameter form.
    return !id.isEmpty()
           && (conn.exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, "
                                        "fResult, fUserName, fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, ?, '1', ?, ?, 'admin')"),
                         {id, repair.assetId, conn.dialect().dateTimeParam(repair.reported), repair.shop, repair.money,
                          repair.fault, QStringLiteral("系统管理员"), conn.dialect().dateParam(repair.reported.date())})
               || cardFail(conn, error));
}

// The order is fixed: AddSampleCardHistories uses the result of tradeOf as index into this list
// and into its faults, so 0 is computers, 1 office equipment and 2 machines.
QStringList SampleRepairShops()
{
    return {QStringLiteral("华信电脑维修中心"), QStringLiteral("金桥办公设备服务部"), QStringLiteral("东方机电修理厂")};
}

bool AddSampleCardHistories(Connection& conn, const QDate& today, QString* error)
{
    // The assets in use in the order the sample transfer bills take them; from
    // the fourth on, those bills move nine of them.
    Recordset inUse = conn.query(QStringLiteral(
        "SELECT a.fAssetId, a.fBarCode, a.fModSpec, s.fStyleName, a.fAccountDate FROM tAssetsStock a "
        "LEFT JOIN tStyle s ON s.fStyleID = a.fStyleId WHERE a.fUseStatus = '1' AND a.fAssetType = '1' "
        "AND COALESCE(a.fStatusFlag, '') <> '2' ORDER BY a.fAssetId"));
    const Recordset departs = conn.query(QStringLiteral("SELECT fDepartID FROM tDepartment ORDER BY fDepartNo"));
    const Recordset sites = conn.query(QStringLiteral("SELECT fStoreID FROM tStoreSite ORDER BY fStoreSiteNo"));
    const Recordset keepers = conn.query(QStringLiteral("SELECT fKeepID FROM tKeeper ORDER BY fKeeperNo"));
    if (!inUse.isOpen() || !departs.isOpen() || !sites.isOpen() || !keepers.isOpen())
        return cardFail(conn, error);
    // The first round of transfers takes place on this day, so it also sets how old an asset must
    // be to get a history.
    const QDate firstMove = today.addMonths(-13);
    QStringList cards;
    // Runs parallel to cards: rows[k] is the row of cards[k] in inUse. It is needed because the
    // filter below may skip rows, so k alone does not lead back to the record.
    std::vector<int> rows;
    // Starts at the fourth row because AddSampleBills puts the first three assets of its list on
    // the open scrapping bill.
    for (int r = 3; r < inUse.recordCount() && cards.size() < 12; ++r) {
        // date() reads by field name from the current record, hence the move; textAt takes its row
        // as an argument.
        inUse.move(r);
        const QDate booked = inUse.date(QStringLiteral("fAccountDate"));
        // Strictly more than a month must lie between booking and first transfer, so no history
        // begins before its asset was in the register. Assets without a valid booking date are
        // passed over.
        if (booked.isValid() && booked.addMonths(1) < firstMove) {
            cards << inUse.textAt(r, 0);
            rows.push_back(r);
        }
    }
    // Four departments are the least that guarantee a free one for three assets in three different
    // departments, which the search below relies on. Nothing has been written yet at this point,
    // so returning true leaves the register as it was.
    if (cards.size() < 6 || departs.recordCount() < 4 || sites.recordCount() < 4 || keepers.recordCount() < 4)
        return true; // a register too small for card histories

    // Photos: portrait and landscape in turn, the fourth exactly square.
    for (int k = 0; k < cards.size(); ++k) {
        const int r = rows[size_t(k)];
        const QString name = inUse.textAt(r, 2);
        const QSize size = k == 3 ? QSize(170, 170) : k % 2 == 0 ? QSize(150, 200) : QSize(200, 150);
        // The subject is looked up in category name and model text together, while the caption
        // shows the model text alone. Hashing the bar code gives assets of the same kind their own
        // tints.
        const QByteArray photo = SampleCardPhoto(PhotoSubjectOf(inUse.textAt(r, 3) + name), name, size,
                                                 qHash(inUse.textAt(r, 1)));
        if (photo.isEmpty())
            break; // no JPEG writer in this build: the cards simply show no photo
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fPicture = ? WHERE fAssetId = ?"), {photo, cards[k]}))
            return cardFail(conn, error);
    }

    // Three rounds of transfers, each on bills of three assets that go to one
    // department, site, keeper and user.
    const int n = int(cards.size());
    // The groups hold positions in cards, not rows of inUse. The three rounds group differently,
    // so assets that travelled together once are mixed with others the next time.
    std::vector<std::vector<int>> rounds[3];
    // Neighbours in threes: twelve cards give 0-1-2, 3-4-5, 6-7-8 and 9-10-11. With eleven, the
    // last two are left out, as a bill always has three assets.
    for (int k = 0; k + 2 < n; k += 3)
        rounds[0].push_back({k, k + 1, k + 2});
    for (int g = 0; g < 4; ++g) {
        std::vector<int> group;
        // Every fourth card: twelve give 0-4-8, 1-5-9, 2-6-10 and 3-7-11. With fewer than nine
        // cards no group reaches three, and this round stays empty.
        for (int k = g; k < n && group.size() < 3; k += 4)
            group.push_back(k);
        if (group.size() == 3)
            rounds[1].push_back(group);
    }
    // Even positions: 0-2-4, and 6-8-10 once there are at least eleven cards. Card 0 thus moves in
    // three rounds when there are twelve, card 1 in two.
    for (int k = 0; k + 4 < n && rounds[2].size() < 2; k += 6)
        rounds[2].push_back({k, k + 2, k + 4});
    // Must ascend: each transfer takes the asset's present values as its old ones. Bills within a
    // round lie two days apart, at most six days for four bills, so rounds do not overlap.
    const QDate dates[3] = {firstMove, today.addMonths(-8), today.addMonths(-4)};
    int pick = 1;
    for (int round = 0; round < 3; ++round) {
        for (size_t b = 0; b < rounds[round].size(); ++b) {
            SampleTransfer bill;
            bill.date = dates[round].addDays(int(b) * 2);
            // A department none of the three is in.
            QStringList current;
            for (int k : rounds[round][b]) {
                bill.assetIds << cards[k];
                // Queried anew for each bill, so moves from earlier rounds are already taken into
                // account.
                current << conn.scalar(QStringLiteral("SELECT fDepartId FROM tAssetsStock WHERE fAssetId = ?"),
                                       {cards[k]}).toString();
            }
            // pick carries on from bill to bill, and a break leaves it on the department found.
            // With five departments, pick at 1 and the assets in those at positions 1 and 2, it
            // stops at 3.
            for (int tries = 0; tries < departs.recordCount(); ++tries, ++pick)
                if (!current.contains(departs.textAt(pick % departs.recordCount(), 0)))
                    break;
            bill.departId = departs.textAt(pick % departs.recordCount(), 0);
            // Different multipliers spread sites and people out of step with the departments. With
            // pick 1 in round 0 and ten keepers, the keeper is at (7 + 2) % 10 = 9 and the user at
            // (5 + 11) % 10 = 6. Only the department is checked against the present one.
            bill.siteId = sites.textAt((pick * 3 + round) % sites.recordCount(), 0);
            bill.keeperId = keepers.textAt((pick * 7 + 2) % keepers.recordCount(), 0);
            bill.activeUserId = keepers.textAt((pick * 5 + 11) % keepers.recordCount(), 0);
            pick += 3;
            if (!WriteSampleTransfer(conn, bill, error))
                return false;
        }
    }

    // Two or three finished repairs each, at the shop of the asset's trade with
    // a fault of its kind; one in four under warranty, without a cost.
    const QStringList shops = SampleRepairShops();
    const QStringList faults[3] = {
        {QStringLiteral("无法开机"), QStringLiteral("屏幕显示异常"), QStringLiteral("电源损坏"), QStringLiteral("风扇异响")},
        {QStringLiteral("卡纸"), QStringLiteral("部件松动"), QStringLiteral("滑轮损坏"), QStringLiteral("定期保养")},
        {QStringLiteral("读数漂移"), QStringLiteral("异响"), QStringLiteral("定期校准"), QStringLiteral("电源损坏")}};
    // The computer words are tried first, so a text with words from both lists counts as computer
    // equipment; whatever matches neither goes to the machine shop.
    const auto tradeOf = [](const QString& what) {
        for (const char16_t* word : {u"电脑", u"工作站", u"服务器", u"交换", u"防火墙", u"路由"})
            if (what.contains(QString::fromUtf16(word)))
                return 0; // the computer shop
        for (const char16_t* word : {u"打印", u"一体机", u"桌", u"椅", u"柜"})
            if (what.contains(QString::fromUtf16(word)))
                return 1; // the office equipment service
        return 2;         // the machine shop
    };
    // Counts across all assets, not per asset, so that hour, fault, price and warranty vary from
    // one card to the next.
    int serial = 0;
    for (int k = 0; k < n; ++k) {
        const int trade = tradeOf(inUse.textAt(rows[size_t(k)], 3) + inUse.textAt(rows[size_t(k)], 2));
        for (int j = 0; j < (k % 3 == 0 ? 3 : 2); ++j, ++serial) {
            SampleRepair repair;
            repair.assetId = cards[k];
            // Forty days back at the latest; the earliest, with twelve cards, is k = 9, j = 2: 40
            // + 220 + 81 = 341 days, still after the first transfer and so after booking. Hours
            // run from 9:30 to 16:30.
            repair.reported = QDateTime(today.addDays(-40 - 110 * j - 9 * k), QTime(9 + serial % 8, 30));
            repair.shop = shops[trade];
            repair.fault = faults[trade][(serial + j) % faults[trade].size()];
            // Prices run from 60 to 330: serial 5 costs 60 + 45 * 5 = 285. Serials 3, 7, 11 and so
            // on get a null that still has type double, which is stored as no cost rather than as
            // 0.
            repair.money = serial % 4 == 3 ? QVariant(QMetaType::fromType<double>()) : QVariant(60.0 + 45.0 * (serial % 7));
            if (!WriteSampleRepair(conn, repair, error))
                return false;
        }
    }
    return true;
}

} // namespace temvora::dbsetup
