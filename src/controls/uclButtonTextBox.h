// The button text box: a name box with a small search button at its right, for
// values picked in a dialog rather than typed. The chosen id is kept in a box the
// operator never sees. Placed inside the multi-mode value editor.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace temvora {

class uclButtonTextBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString TextID READ TextID WRITE setTextID)
    Q_PROPERTY(QString TextName READ TextName WRITE setTextName)
    Q_PROPERTY(QString TagID MEMBER TagID)
    Q_PROPERTY(QString TagName MEMBER TagName)

public:
    explicit uclButtonTextBox(QWidget* parent = nullptr);
    ~uclButtonTextBox() override;

    // --- values -------------------------------------------------------------------
    QString TextName() const;
    void setTextName(const QString& name);
    QString TextID() const;
    void setTextID(const QString& id);

    // --- enabled state --------------------------------------------------------------
    // Whether the name box is enabled (it starts disabled: values are picked).
    bool Enabled() const;
    // Enables or disables the name box and the search button together; the name
    // box is painted in the window colour when enabled, light grey when not
    // (hides QWidget::setEnabled, which greys the whole control).
    void setEnabled(bool enabled);

    // The search button's look: 1 raised, 0 flat.
    int Appearance() const { return appearance_; }
    void setAppearance(int appearance);

    void Refresh() {}

    // --- stored only ---------------------------------------------------------------
    QString TagID;
    QString TagName;
    quint32 BackColor = 0;
    quint32 ForeColor = 0;
    int BackStyle = 0;
    int BorderStyle = 0;

    QLineEdit* nameBox() const { return txtName_; }
    QLineEdit* idBox() const { return txtID_; }
    QToolButton* searchButton() const { return cmdSearch_; }

    QSize sizeHint() const override;

signals:
    // The search button was clicked.
    void ButtonClick();
    // A character typed into the name box, before the box takes it; set KeyAscii
    // to 0 to swallow it or to another code to type that instead. Connect directly.
    void TextKeypress(int& KeyAscii);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* txtName_;
    QToolButton* cmdSearch_;
    QLineEdit* txtID_;
    int appearance_ = 1;
};

} // namespace temvora
