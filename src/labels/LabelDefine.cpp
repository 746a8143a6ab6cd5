// The label designer control.
#include "labels/LabelDefine.h"

#include "core/MessageHook.h"
#include "labels/LabelDialogs.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace temvora::labels {

namespace {
// Shows a label document on a canvas and lets the operator edit it with the mouse. doc_ holds the
// records and objects_ a list of drawn objects per kind, paired by index: drawRecord turns record
// i into object i, and storePosition writes an object's place back. Refresh rebuilds the lists,
// while SetDataSource redraws existing objects with new values. A press picks an item, a move past
// the drag distance shows an outline, and the release hands it to drop, which creates, moves or
// hides. Geometry is in twips, and object rectangles count from the canvas corner.
constexpr int kMargin = 240;             // twips around the canvas and the toolbox
constexpr int kCanvasLeftDesign = 1200;  // canvas left in design mode
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kHeight = QStringLiteral("Height");
const QString kWidth = QStringLiteral("Width");

QFont textFont(int points)
{
    // Twips as the painter's unit: a point is 20 twips.
    QFont f(QStringLiteral("Times New Roman"));
    // The size is in painter units, which paintEvent scales from twips to pixels: 9 points give
    // 180. A point size would depend on the device's resolution as well. The lower bound of 1 is
    // there because Qt refuses a pixel size of 0 or less.
    f.setPixelSize(qMax(1, points * 20));
    return f;
}
} // namespace

// The two sample symbols are encoded once, for the toolbox and for objects that have no text yet.
// setSettingMode comes last because it shows or hides the page button and places it, so the button
// must exist.
LabelDefine::LabelDefine(QWidget* parent)
    : QWidget(parent)
    , back_(palette().color(QPalette::Window))
{
    setObjectName(QStringLiteral("LabelDefine"));
    setMouseTracking(true);
    cmdPageConfig_ = new QPushButton(QStringLiteral("页面设置"), this);
    cmdPageConfig_->setObjectName(QStringLiteral("cmdPageConfig"));
    connect(cmdPageConfig_, &QPushButton::clicked, this, &LabelDefine::openPageDialog);
    sampleBarcode_ = EncodeSymbol(QStringLiteral("Code128"), QStringLiteral("123456"));
    sampleQr_ = EncodeSymbol(QStringLiteral("QRCode"), QStringLiteral("QR"));
    setSettingMode(false);
}

LabelDefine::~LabelDefine() = default;

void LabelDefine::ChangeBackColor(int redcode, int greencode, int bluecode)
{
    // QColor takes a part outside 0 to 255 as an invalid colour, so 300 becomes 255 and -5 becomes
    // 0.
    back_ = QColor(qBound(0, redcode, 255), qBound(0, greencode, 255), qBound(0, bluecode, 255));
    update();
}

// Design mode also unlocks dragging, and leaving it locks dragging again. For a design view with a
// locked layout, in which a double click opens the object dialogs, SetDragMode(false) has to be
// called after this. The canvas moves with the mode, hence the new size hint.
void LabelDefine::setSettingMode(bool value)
{
    settingMode_ = value;
    SetDragMode(value);
    cmdPageConfig_->setVisible(value);
    layoutChildren();
    updateGeometry();
    update();
}

void LabelDefine::SetDragMode(bool canDrag)
{
    dragMode_ = canDrag;
    // A drag under way ends here, so a release still to come cannot change a layout that has just
    // been locked.
    drag_.reset();
    update();
}

QPoint LabelDefine::toPixels(const QPointF& twips)
{
    // Floor and not a plain cast: -1 twip gives pixel -1, where a cast would give 0 and put the
    // point inside the control.
    return QPoint(int(std::floor(twips.x() / kTwipsPerPixel)), int(std::floor(twips.y() / kTwipsPerPixel)));
}

QPointF LabelDefine::toTwips(const QPoint& pixels)
{
    return QPointF(pixels.x() * kTwipsPerPixel, pixels.y() * kTwipsPerPixel);
}

// In twips from the control's corner. Design mode moves the left edge from 240 to 1200 to make
// room for the toolbox; since object rectangles count from the canvas corner, the switch does not
// touch them.
QRect LabelDefine::canvasRect() const
{
    return QRect(QPoint(settingMode_ ? kCanvasLeftDesign : kMargin, kMargin), canvasSize_);
}

// The wider tools end at 240 + 735 = 975, left of the design canvas at 1200, and the QR code tool
// ends at 960 + 450 = 1410, above the page button at 1560. Painting, hit testing and the grab
// offset share these rectangles.
QRect LabelDefine::toolRect(Tool tool) const
{
    switch (tool) {
    case Tool::Text:
        return QRect(240, 240, 735, 255);
    case Tool::Barcode:
        return QRect(240, 600, 735, 255);
    case Tool::QRCode:
        return QRect(240, 960, 450, 450);
    }
    return QRect();
}

bool LabelDefine::toolVisible(Tool) const
{
    return settingMode_;
}

void LabelDefine::layoutChildren()
{
    // The page button below the toolbox; wide enough for its caption.
    const QRect twips(240, 1560, 900, 615);
    // Child widgets are placed in pixels and know nothing of the painter's scale, so the rectangle
    // is converted here.
    cmdPageConfig_->setGeometry(QRect(toPixels(twips.topLeft()), QSize(twips.width() / kTwipsPerPixel,
                                                                         twips.height() / kTwipsPerPixel)));
}

QSize LabelDefine::sizeHint() const
{
    const QRect c = canvasRect();
    // QRect::right() is left + width - 1, so the 1 inside the brackets gives the true edge, and
    // the 1 after the division makes up for a lost fraction. The least height uses 2175, the
    // bottom of the page button: 1560 + 615.
    return QSize((c.right() + 1 + 2 * kMargin) / kTwipsPerPixel + 1, (c.bottom() + 1 + 2 * kMargin) / kTwipsPerPixel + 1)
        .expandedTo(QSize((kCanvasLeftDesign + kMargin) / kTwipsPerPixel, (2175 + kMargin) / kTwipsPerPixel));
}

// The same as sizeHint, so a layout that honours it does not cut off the canvas.
QSize LabelDefine::minimumSizeHint() const
{
    return sizeHint();
}

// --- the document -------------------------------------------------------------------

void LabelDefine::ClearAll()
{
    for (auto& l : objects_)
        l.clear();
    // drag_ holds an index into the lists just emptied, so it has to go with them. The document
    // itself is not touched.
    drag_.reset();
    update();
}

void LabelDefine::AddNewXML()
{
    ClearAll();
    LoadData(LabelTemplate::BlankXml());
}

bool LabelDefine::LoadData(const QString& text, QString* error)
{
    const bool ok = doc_.load(text, error);
    grab_ = QPointF(0, 0);
    // Rebuilt whether or not the load succeeded, so the view follows whatever state doc_ is in;
    // the caller learns of a failure from the result.
    Refresh();
    return ok;
}

// Each record gets its slot afresh, and the objects drawn have their positions written back in
// whole millimetres, so loading a template can already change its Left and Top texts. With no
// document loaded the view stays empty.
void LabelDefine::Refresh()
{
    ClearAll();
    if (!doc_.isLoaded())
        return;
    sizeCanvas();
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode, ObjectKind::QRCode, ObjectKind::Picture}) {
        const int n = doc_.count(kind);
        for (int i = 0; i < n; ++i)
            drawRecord(kind, i, true);
    }
    update();
}

void LabelDefine::sizeCanvas()
{
    const QDomElement label = doc_.label();
    const QString w = LabelTemplate::child(label, kWidth);
    const QString h = LabelTemplate::child(label, kHeight);
    // Each side is taken by itself: one that is not a number leaves that side as it was.
    if (IsLabelNumber(w))
        canvasSize_.setWidth(ConvertMmToTwip(LabelNumber(w)));
    if (IsLabelNumber(h))
        canvasSize_.setHeight(ConvertMmToTwip(LabelNumber(h)));
    updateGeometry();
    update();
}

void LabelDefine::SetDataSource(const QStringList& dataSource)
{
    // Kept even with no document loaded; a later LoadData binds them through Refresh.
    values_ = dataSource;
    if (!doc_.isLoaded())
        return;
    // Pictures are left out, so new values do not cause image files to be read again. With create
    // false, objects keep their visibility and no position is written back.
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode, ObjectKind::QRCode}) {
        const int n = doc_.count(kind);
        for (int i = 0; i < n; ++i)
            drawRecord(kind, i, false);
    }
    update();
}

QString LabelDefine::GetXml(QString* error) const
{
    if (!doc_.isLoaded()) {
        if (error)
            *error = QStringLiteral("当前没有标签模板。");
        return QString();
    }
    return doc_.xml();
}

// *refused is cleared before the first check, so a caller does not read an old value after an
// early return. The checks then ask for a loaded document and for an output to send it to.
bool LabelDefine::PrintLabel(QString* error, bool* refused)
{
    if (refused)
        *refused = false;
    printer_.strDPI = QStringLiteral("200");
    if (!doc_.isLoaded()) {
        if (error)
            *error = QStringLiteral("当前没有标签模板。");
        return false;
    }
    const LabelOutput& output = CurrentLabelOutput();
    if (!output) {
        if (error)
            *error = QStringLiteral("标签输出不可用。");
        return false;
    }
    const std::vector<PictureMetrics> pictures = pictureMetrics();
    return output(LabelPrintSource{doc_, printer_, pictures, refused}, error);
}

std::vector<PictureMetrics> LabelDefine::pictureMetrics() const
{
    std::vector<PictureMetrics> out;
    const auto& pictures = list(ObjectKind::Picture);
    const QList<QDomElement> records = doc_.records(ObjectKind::Picture);
    // One entry per record, in record order, even for a picture that was never drawn, so an index
    // means the same picture here and in the document.
    for (qsizetype i = 0; i < records.size(); ++i) {
        PictureMetrics m;
        m.path = ResolvePicturePath(LabelTemplate::child(records[i], QStringLiteral("PicturePath")));
        if (size_t(i) < pictures.size() && pictures[size_t(i)].exists) {
            const DesignObject& o = pictures[size_t(i)];
            m.shown = o.visible;
            m.displayWidthTwips = o.rect.width();
            m.displayHeightTwips = o.rect.height();
            // The natural size is filled in only when an image was really read.
            if (!o.picture.isNull()) {
                m.naturalWidthHiMetric = PixelsToHiMetric(o.picture.width());
                m.naturalHeightHiMetric = PixelsToHiMetric(o.picture.height());
            }
        }
        out.push_back(m);
    }
    return out;
}

// --- drawing records ---------------------------------------------------------------

void LabelDefine::drawRecord(ObjectKind kind, int index, bool create)
{
    auto& objects = list(kind);
    // The slot is made before the record is looked at, so a record that cannot be drawn still
    // takes up its place, and those after it keep the same index as their objects.
    if (create && objects.size() <= size_t(index))
        objects.resize(size_t(index) + 1);
    // A redraw does not add objects; a record without a slot waits for the next Refresh.
    if (!create && objects.size() <= size_t(index))
        return;
    switch (kind) {
    case ObjectKind::Text:
        drawText(index, create);
        break;
    case ObjectKind::Barcode:
        drawBarcode(index, create);
        break;
    case ObjectKind::QRCode:
        drawQRCode(index, create);
        break;
    case ObjectKind::Picture:
        drawPicture(index, create);
        break;
    }
}

// An empty text is measured as one blank, so that its rectangle keeps a width the mouse can hit.
// The two extra pixels leave one on each side, which matches the shift in paintEvent.
QSize LabelDefine::textSize(const QString& text, int points) const
{
    const QFontMetricsF fm(textFont(points));
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    return QSize(int(std::ceil(fm.horizontalAdvance(shown))) + 2 * kTwipsPerPixel, int(std::ceil(fm.height())));
}

// The common start of the four draw methods: it binds the current values into the record, so
// callers read the bound content, and moves the object's corner. Null tells the caller to stop,
// either because the position is not a number or because a redraw met a slot without an object.
// The size is left for the caller to set.
LabelDefine::DesignObject* LabelDefine::placeObject(ObjectKind kind, int index, bool create, QDomElement* record)
{
    *record = doc_.record(kind, index);
    LabelTemplate::bind(*record, kind, values_);
    const QString top = LabelTemplate::child(*record, kTop);
    const QString left = LabelTemplate::child(*record, kLeft);
    DesignObject& o = list(kind)[size_t(index)];
    if (!IsLabelNumber(top) || !IsLabelNumber(left))
        return nullptr; // no object; the records after it keep their own
    if (create) {
        o.exists = true;
        o.visible = !LabelTemplate::isHidden(*record);
    } else if (!o.exists) {
        return nullptr;
    }
    o.rect.moveTopLeft(QPoint(ConvertMmToTwip(LabelNumber(left)), ConvertMmToTwip(LabelNumber(top))));
    return &o;
}

void LabelDefine::drawText(int index, bool create)
{
    QDomElement r;
    DesignObject* o = placeObject(ObjectKind::Text, index, create, &r);
    if (!o)
        return;
    o->text = LabelTemplate::child(r, ContentElement);
    o->points = TextSizeToPoints(int(WholeNumber(LabelTemplate::child(r, QStringLiteral("Size")))));
    // The rectangle follows the bound text, so new data can make it wider or narrower.
    o->rect.setSize(textSize(o->text, o->points));
    if (create)
        storePosition(ObjectKind::Text, index);
}

void LabelDefine::drawBarcode(int index, bool create)
{
    QDomElement r;
    DesignObject* o = placeObject(ObjectKind::Barcode, index, create, &r);
    if (!o)
        return;
    // The drawn width follows the data that prints: the value just bound.
    o->text = LabelTemplate::child(r, ContentElement);
    o->type = LabelTemplate::child(r, QStringLiteral("Type"));
    o->humanReadable = LabelTemplate::child(r, QStringLiteral("HumanReadable")) == QLatin1String("True");
    o->symbol = EncodeSymbol(o->type, o->text);
    // The width is the number of characters plus 12, in millimetres: "123456" gives 6 + 12 = 18
    // mm. Only the height comes from the record.
    o->rect.setSize(QSize(ConvertMmToTwip(double(o->text.size() + 12)),
                          ConvertMmToTwip(LabelNumber(LabelTemplate::child(r, kHeight)))));
    if (create)
        storePosition(ObjectKind::Barcode, index);
}

void LabelDefine::drawQRCode(int index, bool create)
{
    QDomElement r;
    DesignObject* o = placeObject(ObjectKind::QRCode, index, create, &r);
    if (!o)
        return;
    // Height alone sets both edges, as the symbol is square.
    const int edge = ConvertMmToTwip(LabelNumber(LabelTemplate::child(r, kHeight)));
    o->text = LabelTemplate::child(r, ContentElement);
    o->symbol = EncodeSymbol(QStringLiteral("QRCode"), o->text);
    o->rect.setSize(QSize(edge, edge));
    if (create)
        storePosition(ObjectKind::QRCode, index);
}

void LabelDefine::drawPicture(int index, bool create)
{
    QDomElement r;
    DesignObject* o = placeObject(ObjectKind::Picture, index, create, &r);
    if (!o)
        return;
    QString error;
    const PictureMetrics m = MeasurePicture(r, &error);
    QImage image;
    // An unreadable image ends in the same error text as a record that could not be measured. With
    // no error and an empty path nothing is read, and paintEvent skips the null image.
    if (error.isEmpty() && !m.path.isEmpty()) {
        QImageReader reader(m.path);
        // Turns the image as its stored orientation asks, so a photo taken sideways appears
        // upright.
        reader.setAutoTransform(true);
        image = reader.read();
        if (image.isNull())
            error = reader.errorString();
    }
    o->rect.setSize(QSize(m.displayWidthTwips, m.displayHeightTwips));
    if (!error.isEmpty()) {
        ShowMessage(error);
        if (create)
            o->visible = false; // and its position is not stored
        return;                 // a redraw keeps the previous picture
    }
    o->visible = true;
    o->picture = image;
    if (create)
        storePosition(ObjectKind::Picture, index);
}

// Writes the object's corner to its record in whole millimetres and then moves the object to
// exactly that spot, so screen and document agree. An index equal to the record count means a new
// object: a record is appended and given its starting values. A lower index updates the record
// already there.
void LabelDefine::storePosition(ObjectKind kind, int index)
{
    DesignObject& o = list(kind)[size_t(index)];
    QDomElement r;
    if (index == doc_.count(kind)) {
        r = doc_.append(kind);
        if (r.isNull())
            return;
        switch (kind) {
        case ObjectKind::Text:
            LabelTemplate::setChild(r, ContentElement, o.text);
            break;
        case ObjectKind::Barcode:
            LabelTemplate::setChild(r, kWidth, QString::number(TwipsToWholeMm(o.rect.width())));
            LabelTemplate::setChild(r, kHeight, QString::number(TwipsToWholeMm(o.rect.height())));
            break;
        case ObjectKind::QRCode:
            LabelTemplate::setChild(r, kHeight, QString::number(TwipsToWholeMm(o.rect.height())));
            break;
        case ObjectKind::Picture:
            break;
        }
    } else {
        r = doc_.record(kind, index);
    }
    const qint64 leftMm = TwipsToWholeMm(o.rect.left());
    const qint64 topMm = TwipsToWholeMm(o.rect.top());
    LabelTemplate::setChild(r, kLeft, QString::number(leftMm));
    LabelTemplate::setChild(r, kTop, QString::number(topMm));
    o.rect.moveTopLeft(QPoint(ConvertMmToTwip(double(leftMm)), ConvertMmToTwip(double(topMm))));
}

// --- what the tests read --------------------------------------------------------------

std::optional<QRect> LabelDefine::objectRect(ObjectKind kind, int index) const
{
    const auto& l = list(kind);
    // A hidden object still has a rectangle; an index out of range or an empty slot gives no
    // value.
    if (index < 0 || size_t(index) >= l.size() || !l[size_t(index)].exists)
        return std::nullopt;
    return l[size_t(index)].rect;
}

bool LabelDefine::objectVisible(ObjectKind kind, int index) const
{
    const auto& l = list(kind);
    return index >= 0 && size_t(index) < l.size() && l[size_t(index)].exists && l[size_t(index)].visible;
}

QString LabelDefine::objectText(ObjectKind kind, int index) const
{
    const auto& l = list(kind);
    return index >= 0 && size_t(index) < l.size() ? l[size_t(index)].text : QString();
}

int LabelDefine::objectPoints(ObjectKind kind, int index) const
{
    const auto& l = list(kind);
    return index >= 0 && size_t(index) < l.size() ? l[size_t(index)].points : 0;
}

// --- painting ---------------------------------------------------------------------------

void LabelDefine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), back_);
    // The background above is filled in pixels; from here on the coordinates are twips.
    p.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (settingMode_) {
        const QRect text = toolRect(Tool::Text);
        p.fillRect(text, Qt::white);
        // A pen of width 0 is one device pixel wide at any scale, whereas a width of 1 would mean
        // one twip.
        p.setPen(QPen(Qt::darkGray, 0));
        p.drawRect(text.adjusted(0, 0, -1, -1));
        p.setFont(textFont(9));
        p.setPen(Qt::black);
        p.drawText(text, Qt::AlignCenter, QStringLiteral("Text"));
        PaintSymbol(p, toolRect(Tool::Barcode), sampleBarcode_, QString(), false);
        PaintSymbol(p, toolRect(Tool::QRCode), sampleQr_, QString(), false);
    }

    const QRect canvas = canvasRect();
    p.fillRect(canvas, Qt::white);
    p.setPen(QPen(QColor(120, 120, 120), 0));
    p.drawRect(canvas.adjusted(-1, -1, 0, 0));
    p.save();
    // The clip is set before the shift, while the canvas rectangle still fits the coordinates.
    // After the shift, object rectangles can be used as they are.
    p.setClipRect(canvas);
    p.translate(canvas.topLeft());
    // This is the stacking order. objectAt goes through the kinds the other way round, so the two
    // lists must change together.
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode, ObjectKind::QRCode, ObjectKind::Picture}) {
        for (const DesignObject& o : list(kind)) {
            if (!o.exists || !o.visible)
                continue;
            switch (kind) {
            case ObjectKind::Text:
                p.fillRect(o.rect, Qt::white);
                p.setFont(textFont(o.points));
                p.setPen(Qt::black);
                p.drawText(o.rect.adjusted(kTwipsPerPixel, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, o.text);
                break;
            case ObjectKind::Barcode:
                // A barcode fresh from the toolbox has no text and no symbol of its own, so the
                // sample stands in for it.
                PaintSymbol(p, o.rect, o.text.isEmpty() ? sampleBarcode_ : o.symbol, o.text, o.humanReadable);
                break;
            case ObjectKind::QRCode:
                PaintSymbol(p, o.rect, o.text.isEmpty() ? sampleQr_ : o.symbol, QString(), false);
                break;
            case ObjectKind::Picture:
                if (!o.picture.isNull())
                    p.drawImage(QRectF(o.rect), o.picture);
                break;
            }
            if (settingMode_) {
                p.setPen(QPen(QColor(160, 180, 210), 0, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(o.rect.adjusted(0, 0, -1, -1));
            }
        }
    }
    // Ends the clip and the shift, because the drag outline counts from the control's corner and
    // may lie over the toolbox.
    p.restore();

    if (drag_ && dragMoved_) {
        p.setPen(QPen(Qt::black, 0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(dragOutline());
    }
}

QRect LabelDefine::dragOutline() const
{
    if (!drag_)
        return QRect();
    QSize size;
    if (drag_->isTool) {
        // These sizes repeat what createFromTool gives a new object, so that the outline shows
        // what the drop will make; a change here is needed there too.
        switch (drag_->tool) {
        case Tool::Text:
            size = textSize(QStringLiteral("New Text"), 10);
            break;
        case Tool::Barcode:
            size = QSize(680, 500);
            break;
        case Tool::QRCode:
            size = QSize(700, 700);
            break;
        }
    } else {
        size = list(drag_->kind)[size_t(drag_->index)].rect.size();
    }
    // With the pointer at (2000, 1000) and a grab offset of (100, 50), the corner lies at (1900,
    // 950). drop works out the corner in the same way.
    return QRect((dragTwips_ - grab_).toPoint(), size);
}

// --- the mouse ------------------------------------------------------------------------

std::optional<std::pair<ObjectKind, int>> LabelDefine::objectAt(const QPointF& c) const
{
    // Later objects lie above earlier ones: pictures, QR codes, barcodes, texts.
    for (ObjectKind kind : {ObjectKind::Picture, ObjectKind::QRCode, ObjectKind::Barcode, ObjectKind::Text}) {
        const auto& l = list(kind);
        // Backwards, so that of two overlapping objects of one kind the later one, painted on top,
        // is hit.
        for (int i = int(l.size()) - 1; i >= 0; --i) {
            const DesignObject& o = l[size_t(i)];
            if (o.exists && o.visible && QRectF(o.rect).contains(c))
                return std::make_pair(kind, i);
        }
    }
    return std::nullopt;
}

std::optional<LabelDefine::DragItem> LabelDefine::itemAt(const QPointF& t) const
{
    for (Tool tool : {Tool::Text, Tool::Barcode, Tool::QRCode}) {
        if (toolVisible(tool) && QRectF(toolRect(tool)).contains(t)) {
            DragItem item;
            item.isTool = true;
            item.tool = tool;
            return item;
        }
    }
    const QRect canvas = canvasRect();
    // Tested before the objects, so the part of an object that the canvas edge cuts off cannot be
    // grabbed.
    if (!QRectF(canvas).contains(t))
        return std::nullopt;
    if (auto hit = objectAt(t - QPointF(canvas.topLeft()))) {
        DragItem item;
        item.kind = hit->first;
        item.index = hit->second;
        return item;
    }
    return std::nullopt;
}

void LabelDefine::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF t = toTwips(event->position().toPoint());
    const std::optional<DragItem> item = itemAt(t);
    if (!item)
        return;
    // The grab offset: where the pointer holds the item.
    const QRect canvas = canvasRect();
    const QRect r = item->isTool ? toolRect(item->tool)
                                 : list(item->kind)[size_t(item->index)].rect.translated(canvas.topLeft());
    // Subtracted from the pointer at the drop; without it the item would jump to bring its corner
    // under the pointer.
    grab_ = QPointF(t.x() - r.left(), double(RoundHalfEven(t.y() - r.top())));
    // The QR code tool can be dragged even while the layout is locked; the other tools and the
    // placed objects need dragMode_.
    const bool draggable = item->isTool ? (item->tool == Tool::QRCode || dragMode_) : dragMode_;
    if (!draggable)
        return;
    drag_ = item;
    pressPixels_ = event->position().toPoint();
    dragTwips_ = t;
    dragMoved_ = false;
}

void LabelDefine::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_)
        return;
    // Up to the system's drag distance a press counts as a click. Once it is passed, dragMoved_
    // stays set, so moving back does not turn the drag into a click again.
    if (!dragMoved_ &&
        (event->position().toPoint() - pressPixels_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragMoved_ = true;
    dragTwips_ = toTwips(event->position().toPoint());
    setCursor(Qt::DragMoveCursor);
    update();
}

void LabelDefine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !drag_)
        return;
    const bool moved = dragMoved_;
    // drop reads drag_, so the reset has to follow it. A press that never became a drag changes
    // nothing.
    if (moved)
        drop(toTwips(event->position().toPoint()));
    drag_.reset();
    dragMoved_ = false;
    unsetCursor();
    update();
}

void LabelDefine::drop(const QPointF& t)
{
    const DragItem item = *drag_;
    const QRect canvas = canvasRect();
    if (!rect().contains(toPixels(t)))
        return; // dropped outside the control
    if (!QRectF(canvas).contains(t)) {
        // Beside the label: deletes a text, barcode or QR code.
        if (item.isTool || item.kind == ObjectKind::Picture)
            return;
        DesignObject& o = list(item.kind)[size_t(item.index)];
        // The record is marked and not removed, so the ones after it keep their indexes and stay
        // paired with their objects.
        LabelTemplate::hide(doc_.record(item.kind, item.index));
        o.visible = false;
        emit documentChanged();
        return;
    }
    const QPointF c = t - QPointF(canvas.topLeft());
    const QPointF corner = c - grab_;
    // Only the point under the pointer counts, not the whole outline, so a dropped object may
    // still overlap others.
    if (const auto hit = objectAt(c)) {
        // Onto an object: the dragged object itself, or another of its kind, moves
        // the dragged object; a toolbox item or another kind does nothing.
        if (item.isTool || hit->first != item.kind)
            return;
    }
    if (item.isTool) {
        createFromTool(item.tool, corner);
    } else {
        DesignObject& o = list(item.kind)[size_t(item.index)];
        o.rect.moveTopLeft(QPoint(int(std::lround(corner.x())), int(std::lround(corner.y()))));
        // Moves the object once more, to whole millimetres, so it can end up slightly beside the
        // point where it was let go.
        storePosition(item.kind, item.index);
    }
    emit documentChanged();
}

void LabelDefine::createFromTool(Tool tool, const QPointF& corner)
{
    if (!doc_.isLoaded())
        return;
    const QPoint at(int(std::lround(corner.x())), int(std::lround(corner.y())));
    DesignObject o;
    o.exists = true;
    o.visible = true;
    ObjectKind kind = ObjectKind::Text;
    switch (tool) {
    case Tool::Text:
        o.text = QStringLiteral("New Text");
        o.points = 10; // until the next redraw from the document (Size 2: 8 points)
        o.rect = QRect(at, textSize(o.text, o.points));
        kind = ObjectKind::Text;
        break;
    case Tool::Barcode:
        o.type = QStringLiteral("Code128");
        o.rect = QRect(at, QSize(680, 500));
        kind = ObjectKind::Barcode;
        break;
    case Tool::QRCode:
        o.rect = QRect(at, QSize(700, 700));
        kind = ObjectKind::QRCode;
        break;
    }
    auto& l = list(kind);
    // Objects and records stay paired by position: a record without an object
    // (a position that is not a number) still holds its place.
    l.resize(size_t(doc_.count(kind)));
    l.push_back(o);
    // The resize above makes the new index equal to the record count, and this is what tells
    // storePosition to append a record.
    storePosition(kind, int(l.size()) - 1);
}

void LabelDefine::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF t = toTwips(event->position().toPoint());
    const QRect canvas = canvasRect();
    if (!QRectF(canvas).contains(t))
        return;
    if (const auto hit = objectAt(t - QPointF(canvas.topLeft()))) {
        // A draggable object takes the mouse for dragging; its dialog opens only
        // while the layout is locked, and only in design mode.
        if (settingMode_ && !dragMode_)
            openObjectDialog(hit->first, hit->second);
        return;
    }
    // An empty spot on the canvas opens the page dialog, whatever the mode.
    openPageDialog();
}

void LabelDefine::openObjectDialog(ObjectKind kind, int index)
{
    // A QDomElement is a handle to the node and not a copy, so what a dialog changes through it is
    // changed in doc_ itself.
    QDomElement r = doc_.record(kind, index);
    if (r.isNull())
        return;
    switch (kind) {
    case ObjectKind::Text: {
        frmTextSetting dialog(this);
        dialog.Node = r;
        dialog.SetFields(captions_, values_);
        dialog.exec();
        // Redrawn with create false: the text and its size follow the record, while the stored
        // position is not rounded again.
        drawRecord(kind, index, false);
        break;
    }
    case ObjectKind::Barcode: {
        LabelTemplate::ensureChild(r, QStringLiteral("Dimension"), QStringLiteral("0.25"));
        frmBarcodeSetting dialog(this);
        dialog.Node = r;
        dialog.SetFields(captions_, values_);
        dialog.exec();
        drawRecord(kind, index, false);
        break;
    }
    case ObjectKind::QRCode: {
        frmQRCodeSetting dialog(this);
        dialog.Init(captions_, values_, r);
        dialog.exec();
        // The other three dialogs are followed by a redraw however they end, this one only after
        // result 1.
        if (dialog.DialogResult() == 1)
            drawRecord(kind, index, false);
        break;
    }
    case ObjectKind::Picture: {
        frmPictureSetting dialog(this);
        dialog.Node = r;
        dialog.exec();
        drawRecord(kind, index, false);
        break;
    }
    }
    emit documentChanged();
    update();
}

void LabelDefine::openPageDialog()
{
    if (!doc_.isLoaded())
        return;
    frmLabelSetting dialog(this);
    dialog.Node = doc_.label();
    dialog.exec();
    // Only the canvas changes size. Objects keep their places, so on a smaller label some may lie
    // past the edge, where paintEvent clips them.
    sizeCanvas();
    emit documentChanged();
}

} // namespace temvora::labels
