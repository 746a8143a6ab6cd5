// The progress panel a form shows while a long operation runs: a title line, the
// progress bar and a one-button toolbar whose button asks to cancel. The panel
// stops nothing itself: a click raises CancelClick, and the host (or a
// ProgressSession) decides. The panel keeps its design size whatever the host asks.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QToolBar;

namespace temvora {

class uclProgressBar;

class uclProgressWithCaption : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)

public:
    explicit uclProgressWithCaption(QWidget* parent = nullptr);
    ~uclProgressWithCaption() override;

    // --- the bar --------------------------------------------------------------------
    int MaxValue() const;
    void setMaxValue(int value);
    int MinValue() const;
    void setMinValue(int value);
    int Value() const;
    void setValue(int value);
    QColor BarColor() const;
    void setBarColor(const QColor& colour);
    QColor CaptionColor() const;
    void setCaptionColor(const QColor& colour);
    QFont CaptionFont() const;
    void setCaptionFont(const QFont& font);
    QColor BarBackGroundColor() const;
    // Shows or hides the bar; hidden, the panel shows the title and the button.
    void SetBarVisible(bool visible);

    // --- title and button -----------------------------------------------------------
    QString Caption() const;
    void setCaption(const QString& caption);
    // The stored settings of the cancel button. Until a host writes them the button
    // shows, captioned "Cancel", although they read False and "取消".
    bool CancelButtonVisible() const { return cancelVisible_; }
    void setCancelButtonVisible(bool visible);
    QString CancelButtonCaption() const { return cancelCaption_; }
    void setCancelButtonCaption(const QString& caption);

    uclProgressBar* progressBar() const { return bar_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* cancelButton() const { return cancel_; }
    QLabel* title() const { return lblTitle_; }

    QSize sizeHint() const override;

signals:
    // A toolbar button was clicked (the one button has the key "cancel").
    void CancelClick(QAction* button);

private:
    void placeToolbar();

    QFrame* picture_;
    QLabel* lblTitle_;
    uclProgressBar* bar_;
    QToolBar* toolbar_;
    QAction* cancel_;
    bool cancelVisible_ = false;
    QString cancelCaption_ = QStringLiteral("取消");
};

} // namespace temvora
