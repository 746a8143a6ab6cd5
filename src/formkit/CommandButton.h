// The command buttons of the forms (their "image buttons": OK, Exit, Add, Save and
// the like). Each one reads as a button: a raised frame in the theme's colours, a
// visible mark while it has the focus, the hand pointer, and keyboard activation
// with Space and, while it has the focus, Enter. None of them is ever a default
// button, so Enter typed in a text box stays with the text box (forms move to the
// next field on Enter; only a form that says so makes Enter confirm).
#pragma once

#include <QPushButton>
#include <QString>

class QAbstractButton;

namespace temvora {

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A command button named name showing caption and, when pictureFile names a file
// under images/buttons/button/ of the program folder that loads, its picture.
// resourceId above 0 shows the string-table text of that id in the run's language
// (caption when the table lacks it) and puts the marker "[id]" into the button's
// "Tag", so ApplyLanguage keeps it.
CommandButton* MakeCommandButton(QWidget* parent, const QString& name, const QString& caption,
                                 const QString& pictureFile = QString(), int resourceId = 0);
// Gives a button a new picture (a file that cannot be loaded leaves the old one).
void SetCommandButtonPicture(QAbstractButton* button, const QString& pictureFile);

} // namespace temvora
