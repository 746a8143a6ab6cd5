// Default message handler: a modal QMessageBox.
#include "core/MessageHook.h"

#include "core/Log.h"
#include "core/MessageIcons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QScreen>
#include <QStyle>
#include <QtMath>
#include <cstdio>

namespace temvora {

MsgResult FirstButton(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    }
    return MsgResult::Ok;
}

namespace {

// The window a box opens centred over: its parent's while that is on the
// screen. A box of no parent, or of a window not shown yet, would open at the
// screen's corner; it opens over the active window, or else the main window.
QWidget* ownerOfBox(QWidget* parent)
{
    if (parent && parent->window()->isVisible())
        return parent;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return parent;
}

// The box takes its final size as it is shown, after the dialog has placed it
// by the smaller size it had before: it centres itself again on that size.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    MsgIcon picture = MsgIcon::None;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // The picture is drawn for the screen the box is shown on; the style's
        // would be its one small bitmap enlarged.
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")); label && picture != MsgIcon::None)
            label->setPixmap(MessageIconPixmap(picture, style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this),
                                               devicePixelRatioF()));
        if (QWidget* owner = parentWidget(); owner && owner->window()->isVisible()) {
            const QRect frame = frameGeometry();
            move(pos() + owner->window()->frameGeometry().center() - frame.center());
        }
    }
};

MsgResult defaultHandler(const MessageRequest& r)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "[%s] %s\n", r.title.toLocal8Bit().constData(), r.text.toLocal8Bit().constData());
        if (!r.detail.isEmpty())
            std::fprintf(stderr, "  %s\n", r.detail.toLocal8Bit().constData());
        return FirstButton(r.buttons);
    }
    CentredBox box(ownerOfBox(r.parent));
    // A box asked for without a title carries the product title, as every other
    // box of the program does (the window system would show the program's file
    // name).
    box.setWindowTitle(r.title.isEmpty() ? AppTitle : r.title);
    // Texts joined by a line feed and a carriage return (in either order) show as
    // one line break.
    QString shown = r.text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    if (!r.detail.isEmpty())
        box.setInformativeText(r.detail);
    box.picture = r.icon;
    switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    struct B { QMessageBox::StandardButton sb; MsgResult r; };
    std::vector<B> buttons;
    switch (r.buttons) {
    case MsgButtons::Ok: buttons = {{QMessageBox::Ok, MsgResult::Ok}}; break;
    case MsgButtons::OkCancel: buttons = {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}}; break;
    case MsgButtons::YesNo: buttons = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}}; break;
    case MsgButtons::YesNoCancel:
        buttons = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}, {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    case MsgButtons::RetryCancel: buttons = {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}}; break;
    case MsgButtons::AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, MsgResult::Abort}, {QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Ignore, MsgResult::Ignore}};
        break;
    }
    QMessageBox::StandardButtons mask;
    for (const B& b : buttons)
        mask |= b.sb;
    box.setStandardButtons(mask);
    const size_t def = size_t(qBound(0, r.defaultButton, int(buttons.size()) - 1));
    box.setDefaultButton(buttons[def].sb);
    // Window managers shorten a title that does not fit into "...": the box is made
    // wide enough for its title (with room for the title bar's own buttons) and
    // never narrower than a comfortable minimum.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int wanted = qMax(280, QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 13 / 10 + 160);
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    if (!r.lines.isEmpty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            auto* list = new QPlainTextEdit(&box);
            list->setObjectName(QStringLiteral("lstLines"));
            list->setReadOnly(true);
            list->setLineWrapMode(QPlainTextEdit::NoWrap);
            list->setPlainText(r.lines.join(QLatin1Char('\n')));
            // Twelve lines at most show at once; a shorter list shows whole, and a
            // list as wide as its widest line (within the screen) needs no
            // horizontal scroll bar. Bars are only offered where something is
            // hidden: one put up while the list was still unsized would stay.
            const QFontMetrics metrics = list->fontMetrics();
            const int margins = 2 * (list->frameWidth() + qCeil(list->document()->documentMargin())) + 1;
            const bool scrolls = r.lines.size() > 12;
            const int barWidth = scrolls ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
            int widest = 0;
            for (const QString& line : r.lines)
                widest = qMax(widest, metrics.horizontalAdvance(line));
            const int room = box.screen()->availableGeometry().width() * 4 / 5;
            const int width = qBound(420, widest + margins + barWidth + metrics.averageCharWidth(), room);
            const bool wide = widest + margins + barWidth > width;
            list->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            list->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            const int barHeight = wide ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
            // The lines as the list lays them out: a line in a fallback font (Chinese
            // in a Latin font) stands taller than the font's own line spacing.
            int shown = 0;
            QTextBlock block = list->document()->firstBlock();
            for (int i = 0; i < 12 && block.isValid(); ++i, block = block.next())
                shown += qMax(metrics.lineSpacing(),
                              qCeil(list->document()->documentLayout()->blockBoundingRect(block).height()));
            list->setFixedHeight(shown + margins + barHeight);
            list->setMinimumWidth(width);
            // Under the text, above the buttons.
            if (auto* buttonBox = box.findChild<QDialogButtonBox*>()) {
                grid->removeWidget(buttonBox);
                grid->addWidget(list, grid->rowCount(), 0, 1, grid->columnCount());
                grid->addWidget(buttonBox, grid->rowCount(), 0, 1, grid->columnCount());
            } else {
                grid->addWidget(list, grid->rowCount(), 0, 1, grid->columnCount());
            }
        }
    }
    const int answer = box.exec();
    for (const B& b : buttons)
        if (answer == b.sb)
            return b.r;
    // Closed with Escape or the close box: the cancelling answer where there is one.
    for (const B& b : buttons)
        if (b.r == MsgResult::Cancel || b.r == MsgResult::No)
            return b.r;
    return buttons.front().r;
}

MessageHandler& handlerSlot()
{
    static MessageHandler handler;
    return handler;
}

} // namespace

MsgResult ShowMessage(const MessageRequest& request)
{
    if (lcUi().isInfoEnabled()) {
        QString line = QStringLiteral("box [%1] %2").arg(request.title.isEmpty() ? AppTitle : request.title, request.text);
        if (!request.detail.isEmpty())
            line += QStringLiteral("\n") + request.detail;
        // A list of thousands of items is only started in the log.
        constexpr int kLoggedLines = 20;
        for (const QString& item : request.lines.mid(0, kLoggedLines))
            line += QStringLiteral("\n") + item;
        if (request.lines.size() > kLoggedLines)
            line += QStringLiteral("\n(+%1)").arg(request.lines.size() - kLoggedLines);
        qCInfo(lcUi).noquote() << line;
    }
    const MessageHandler& h = handlerSlot();
    return h ? h(request) : defaultHandler(request);
}

MsgResult ShowMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    MessageRequest r;
    r.text = text;
    r.title = title;
    r.icon = icon;
    r.buttons = buttons;
    return ShowMessage(r);
}

MsgResult ShowListMessage(const QString& text, const QStringList& lines)
{
    MessageRequest r;
    r.text = text;
    r.lines = lines;
    return ShowMessage(r);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    MessageHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

} // namespace temvora
