// Cell painting and editors of the grid.
#include "grid/SpreadDelegate.h"

#include "grid/SpreadGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace temvora {

namespace {

// Draws each cell from the model's roles and the grid's style, and moves values between cells and
// their editors. Painting treats column 0 as the row header and splits the other cells by cell
// type into check box, picture or text. An edit passes through createEditor, which picks a combo
// box or line edit, setEditorData, which fills it, and setModelData, which writes its text back.
// Check boxes are flipped in place by editorEvent instead, and only in the two modes this helper
// admits. Style, sheet and mode are read from the grid at each call, so a change shows at the next
// repaint.
bool checkBoxesClickable(OperationMode mode)
{
    return mode == OperationMode::Normal || mode == OperationMode::RowMode;
}

// A text of several lines in a cell whose row holds fewer shows on one line, each
// line break marked, instead of spilling out of its row over the rows beside it.
QString fittedToRow(const QString& text, const QFont& font, int rowHeight)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString one = text;
    // The pair must go first: turning a lone return into a line break before it would make two
    // breaks out of one "\r\n" and count a line too many.
    one.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const qsizetype lines = one.count(QLatin1Char('\n')) + 1;
    // With a line spacing of 15 and a row 20 pixels high, "a\nb" needs 30 and is joined into one
    // marked line; in a row of 30 or more it is returned unchanged.
    if (lines * QFontMetrics(font).lineSpacing() <= rowHeight)
        return text;
    return one.replace(QLatin1Char('\n'), QChar(0x21B5));
}

} // namespace

SpreadDelegate::SpreadDelegate(SpreadGrid* grid)
    : QStyledItemDelegate(grid)
    , grid_(grid)
{
}

void SpreadDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridStyle& style = grid_->gridStyle();
    const QRect r = option.rect;
    p->save();
    // The row-header column takes its colours from the header style and returns early, so
    // selection, cell type and the focus frame never show in it.
    if (index.column() == 0) {
        p->fillRect(r, style.headerBack);
        p->setPen(style.gridLine);
        p->drawLine(r.topRight(), r.bottomRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->setPen(style.headerFore);
        // A header font without a family counts as not set, and the cell's own font role stands
        // in.
        p->setFont(style.headerFont.family().isEmpty() ? index.data(Qt::FontRole).value<QFont>() : style.headerFont);
        p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        p->restore();
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant back = index.data(Qt::BackgroundRole);
    // Selection wins over the cell's own colour, and that wins over the grid's default cell
    // colour.
    p->fillRect(r, selected ? style.selectionBack : (back.isValid() ? back.value<QColor>() : style.cellBack));
    const auto type = CellType(index.data(SpreadModel::CellTypeRole).toInt());
    if (type == CellType::CheckBox) {
        QStyleOptionButton box;
        // The box shrinks with a small cell, keeping a pixel free around it, and is at most 13
        // pixels wide. A cell of 64 by 20 at the origin has its centre at (31, 9), so the box
        // starts at (25, 3) with side 13.
        const int side = std::min({r.width() - 2, r.height() - 2, 13});
        box.rect = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        box.state = QStyle::State_Enabled
            | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        QStyle* s = option.widget ? option.widget->style() : QApplication::style();
        s->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
    } else if (type == CellType::Picture) {
        const QImage pic = index.data(SpreadModel::PictureRole).value<QImage>();
        if (!pic.isNull())
            p->drawImage(r, pic);
    } else {
        const QVariant fore = index.data(Qt::ForegroundRole);
        p->setPen(selected ? style.selectionFore : (fore.isValid() ? fore.value<QColor>() : QColor(Qt::black)));
        // The font has to be set before the text is fitted below, since both fitting steps measure
        // with the painter's current font.
        p->setFont(index.data(Qt::FontRole).value<QFont>());
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const SpreadModel& sheet = grid_->sheet();
        // Model indexes count rows from 0 while the sheet counts them from 1; columns agree
        // because column 0 is the row header.
        const bool wrap = sheet.cellFormat(index.column(), index.row() + 1).wrap;
        const QRect textRect = r.adjusted(2, 0, -2, 0);
        const QString data = index.data(Qt::DisplayRole).toString();
        const QString shown = wrap ? data : fittedToRow(data, p->font(), textRect.height());
        // A number cannot wrap and must not be cut: it shrinks to its cell instead.
        if (IsNumberText(shown))
            p->setFont(FitNumberFont(p->font(), shown, textRect.width()));
        // Keeps a text that is too long from running into the next cells.
        p->setClipRect(r);
        p->drawText(textRect, int(align) | (wrap ? Qt::TextWordWrap : 0), shown);
    }
    if (option.state & QStyle::State_HasFocus) {
        p->setClipping(false);
        p->setPen(QPen(Qt::black, 1, Qt::DotLine));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's size each way,
        // so it is reduced to stay inside the cell.
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    p->restore();
}

QWidget* SpreadDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto type = CellType(index.data(SpreadModel::CellTypeRole).toInt());
    if (type == CellType::ComboBox) {
        auto* box = new QComboBox(parent);
        // The choices are one tab-separated string, as setComboItems of the grid takes them:
        // "Yes\tNo" gives two entries.
        box->addItems(index.data(SpreadModel::ComboItemsRole).toString().split(u'\t'));
        return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setFont(index.data(Qt::FontRole).value<QFont>());
    if (type == CellType::Number || type == CellType::Currency) {
        auto* v = new QDoubleValidator(edit);
        // The C locale makes the decimal sign a point whatever the system's settings are, and
        // standard notation below rules out exponents. The edit owns the validator, which goes
        // with it.
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(v);
    }
    return edit;
}

void SpreadDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // A text that is not among the choices gives index -1, which leaves the box with no current
    // entry.
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(box->findText(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

void SpreadDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

bool SpreadDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Both the cell and the mode must allow toggling; otherwise the event gets the base class's
    // usual handling.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !checkBoxesClickable(grid_->operationMode()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The release counts only inside the cell, so dragging off before letting go leaves the
        // box as it was.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Reporting the double click as handled stops the view from opening an editor over the
        // check box.
        return true;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The model may refuse the value, and its answer tells the view whether the event was used.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace temvora
