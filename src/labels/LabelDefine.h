// The label designer control: holds one label template, shows it true to scale
// (56.7 twips a millimetre, 15 twips a screen pixel) on its canvas, binds one
// record's values into it and hands it to the label output. In design mode it
// shows a toolbox from which texts, barcodes and QR codes are dragged onto the
// label; objects are moved by dragging them (positions snap to whole
// millimetres), deleted by dropping them on the surface beside the label, and
// edited by a double-click, which opens the object's dialog. Dragging is the
// control's own (mouse press, move, release with hit-testing), not the system's
// drag and drop. Every change goes straight into the document.
#pragma once

#include "labels/LabelPrintSource.h"
#include "labels/LabelSymbols.h"
#include "labels/LabelTemplate.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QPushButton;

namespace temvora::labels {

class LabelDefine : public QWidget {
    Q_OBJECT
public:
    explicit LabelDefine(QWidget* parent = nullptr);
    ~LabelDefine() override;

    // Twips per screen pixel (96 pixels an inch).
    static constexpr int kTwipsPerPixel = 15;

    // The toolbox items and the page button.
    enum class Tool { Text, Barcode, QRCode };

    // --- public variables and members used by the hosts ---------------------------
    LabelPrinterVariables& printer() { return printer_; }
    const LabelPrinterVariables& printer() const { return printer_; }
    QString PrintPort() const { return printer_.PrintPort(); }
    void setPrintPort(const QString& port) { printer_.port = port; }

    // The colour of the control's own surface around the canvas.
    void ChangeBackColor(int redcode, int greencode, int bluecode);
    QColor backColor() const { return back_; }

    // Design mode: canvas at 1200 twips with the toolbox and page button shown,
    // and dragging switched with it; off: canvas at 240, toolbox hidden.
    bool SettingMode() const { return settingMode_; }
    void setSettingMode(bool value);

    // Removes every object from the canvas; the document is not touched.
    void ClearAll();
    // ClearAll, then the blank template.
    void AddNewXML();
    void SetBindingFields(const QStringList& fieldNameArray) { captions_ = fieldNameArray; }
    const QStringList& bindingFields() const { return captions_; }
    // Loads and draws a template; false with *error when it is not well-formed XML
    // (the control is then left without a document).
    bool LoadData(const QString& text, QString* error = nullptr);
    // Keeps the values and rebinds every text, barcode and QR code.
    void SetDataSource(const QStringList& dataSource);
    const QStringList& dataSource() const { return values_; }
    // Rebuilds all objects from the document.
    void Refresh();
    // The document's text; empty with *error set when there is no document.
    QString GetXml(QString* error = nullptr) const;
    bool hasDocument() const { return doc_.isLoaded(); }
    // Prints one label through the installed label output. False with *error when
    // nothing was printed (no document, no output installed, or the output failed);
    // *refused tells a label refused for what it holds from a failed output.
    bool PrintLabel(QString* error = nullptr, bool* refused = nullptr);
    // Dragging of the objects and of the text and barcode toolbox items.
    void SetDragMode(bool canDrag);
    bool dragMode() const { return dragMode_; }
    int ConvertMmToTwip(double millimetres) const { return labels::ConvertMmToTwip(millimetres); }

    // --- what the generators and the tests read ------------------------------------
    LabelTemplate& document() { return doc_; }
    const LabelTemplate& document() const { return doc_; }
    // One entry per Picture record, in document order.
    std::vector<PictureMetrics> pictureMetrics() const;

    // Canvas position and size in twips, in the control's coordinates.
    QRect canvasRect() const;
    // An object's rectangle in twips on the canvas; nullopt when the record has no
    // object (its Top or Left is not a number).
    std::optional<QRect> objectRect(ObjectKind kind, int index) const;
    bool objectVisible(ObjectKind kind, int index) const;
    QString objectText(ObjectKind kind, int index) const;
    int objectPoints(ObjectKind kind, int index) const;
    int objectCount(ObjectKind kind) const { return int(objects_[size_t(kind)].size()); }
    // A toolbox item's rectangle in twips, in the control's coordinates.
    QRect toolRect(Tool tool) const;
    QPushButton* pageButton() const { return cmdPageConfig_; }
    // Twips in the control's coordinates to the pixel under them, and back.
    static QPoint toPixels(const QPointF& twips);
    static QPointF toTwips(const QPoint& pixels);
    // The grab offset: the point of the item the pointer holds, in twips.
    QPointF grabOffset() const { return grab_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The document changed through the mouse or a dialog.
    void documentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct DesignObject {
        bool exists = false;   // false: the record's position is not a number
        bool visible = false;
        QRect rect;            // twips on the canvas
        QString text;          // a text's shown text, a symbol's data
        int points = 8;
        QString type;          // barcode type
        bool humanReadable = false;
        SymbolMatrix symbol;
        QImage picture;
    };
    // What the pointer holds while dragging.
    struct DragItem {
        bool isTool = false;
        Tool tool = Tool::Text;
        ObjectKind kind = ObjectKind::Text;
        int index = -1;
    };

    std::vector<DesignObject>& list(ObjectKind kind) { return objects_[size_t(kind)]; }
    const std::vector<DesignObject>& list(ObjectKind kind) const { return objects_[size_t(kind)]; }
    void sizeCanvas();
    void layoutChildren();
    // Draws one record (create mode appends its object, update mode changes it).
    void drawRecord(ObjectKind kind, int index, bool create);
    // Binds the record, and positions its object from Top and Left (creating it in
    // create mode); nullptr when the record has no object.
    DesignObject* placeObject(ObjectKind kind, int index, bool create, QDomElement* record);
    void drawText(int index, bool create);
    void drawBarcode(int index, bool create);
    void drawQRCode(int index, bool create);
    void drawPicture(int index, bool create);
    // Stores an object's position in its record (appending the record for a new
    // object) and snaps the object to the whole millimetre.
    void storePosition(ObjectKind kind, int index);
    QSize textSize(const QString& text, int points) const;
    // Hit-testing, in the control's twips.
    std::optional<DragItem> itemAt(const QPointF& twips) const;
    std::optional<std::pair<ObjectKind, int>> objectAt(const QPointF& canvasTwips) const;
    bool toolVisible(Tool tool) const;
    void drop(const QPointF& twips);
    void createFromTool(Tool tool, const QPointF& canvasTwips);
    void openObjectDialog(ObjectKind kind, int index);
    void openPageDialog();
    QRect dragOutline() const;

    LabelTemplate doc_;
    LabelPrinterVariables printer_;
    QStringList captions_;
    QStringList values_;
    bool settingMode_ = false;
    bool dragMode_ = false;
    QColor back_;
    QSize canvasSize_ = QSize(5670, 3402); // twips
    std::array<std::vector<DesignObject>, 4> objects_;
    QPointF grab_;
    std::optional<DragItem> drag_;
    QPoint pressPixels_;
    QPointF dragTwips_;
    bool dragMoved_ = false;
    QPushButton* cmdPageConfig_ = nullptr;
    SymbolMatrix sampleBarcode_;
    SymbolMatrix sampleQr_;
};

} // namespace temvora::labels
