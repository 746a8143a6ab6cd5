// The multi-mode value editor of the search conditions: one value box with four
// faces, of which the one chosen by DisplayMode is shown:
//   0 a text box, 1 a drop-down list, 2 the date box, 3 the button text box;
//   any other mode shows the text box but reads and writes nothing.
// Each face keeps its own content, so switching back shows the earlier value.
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace temvora {

class TAVIXuclDataSelect;
class uclButtonTextBox;

class uclMultiState : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int DisplayMode READ DisplayMode WRITE setDisplayMode)
    Q_PROPERTY(QString TextID READ TextID WRITE setTextID)
    Q_PROPERTY(QString TextName READ TextName WRITE setTextName)
    Q_PROPERTY(QString TagID MEMBER TagID)
    Q_PROPERTY(QString TagName MEMBER TagName)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)

public:
    enum Mode { TextMode = 0, ListMode = 1, DateMode = 2, ButtonMode = 3 };

    explicit uclMultiState(QWidget* parent = nullptr);
    ~uclMultiState() override;

    // --- face ---------------------------------------------------------------------
    int DisplayMode() const { return displayMode_; }
    // Stores the mode and shows its face, hiding the others.
    void setDisplayMode(int mode);

    // --- value of the shown face ----------------------------------------------------
    //   mode   TextName reads / writes          TextID reads / writes
    //   0      the text box                      the unseen id box
    //   1      the chosen entry / chooses it     "" / chooses by name as TextName
    //   2      the date box's text               "" / the date box's text
    //   3      the button box's name             the button box's id
    //   other  "" / nothing                      "" / nothing
    // A write is also kept as the last value written (lastTextName, lastTextID).
    QString TextName() const;
    void setTextName(const QString& value);
    QString TextID() const;
    void setTextID(const QString& value);
    const QString& lastTextName() const { return textName_; }
    const QString& lastTextID() const { return textId_; }

    // The chosen entry of the list face, -1 for none.
    int ListIndex() const;
    void setListIndex(int index);

    // Clears every face and the texts; the list keeps its entries and loses its
    // choice only when it is the face shown.
    void Reset();
    void Refresh() {}

    // The list face; hosts clear and fill it directly.
    QComboBox* const inPPCombobox;

    // --- stored only -----------------------------------------------------------------
    QString TagID;
    QString TagName;
    bool Enabled = false;   // the faces do not follow it
    quint32 BackColor = 0;
    quint32 ForeColor = 0;
    int BackStyle = 0;
    int BorderStyle = 0;

    // --- faces -----------------------------------------------------------------------
    QLineEdit* textFace() const { return txtName_; }
    QLineEdit* idBox() const { return txtID_; }
    QComboBox* listFace() const { return inPPCombobox; }
    TAVIXuclDataSelect* dateFace() const { return date_; }
    uclButtonTextBox* buttonFace() const { return button_; }
    // The face shown for the current mode.
    QWidget* currentFace() const;

    QSize sizeHint() const override;

signals:
    // A character typed into the text face, before the box takes it (Enter is 13);
    // set KeyAscii to 0 to swallow it. Connect directly.
    void TextKeypress(int& KeyAscii);
    // The search button of the button face was clicked.
    void ButtonClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showFace();

    QLineEdit* txtName_;
    QLineEdit* txtID_;
    TAVIXuclDataSelect* date_;
    uclButtonTextBox* button_;
    int displayMode_ = 0;
    QString textId_;
    QString textName_;
};

} // namespace temvora
