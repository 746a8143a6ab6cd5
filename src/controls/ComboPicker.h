// The common design of the code-list pickers: a visible drop-down list of names
// and a hidden list of the matching ids that always move together. A host fills
// the pair with outFFInitMe and reads or sets the choice by id or by name; the
// tag binder writes TextID into the column named by TagID and loads TextName
// from the column named by TagName.
#pragma once

#include <QString>
#include <QVariantList>
#include <QWidget>

class QComboBox;

namespace temvora {

class ComboPicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString TextID READ TextID WRITE setTextID)
    Q_PROPERTY(QString TextName READ TextName WRITE setTextName)
    Q_PROPERTY(QString TagID READ TagID WRITE setTagID)
    Q_PROPERTY(QString TagName READ TagName WRITE setTagName)

public:
    ~ComboPicker() override;

    // --- filling ---------------------------------------------------------------------
    // Empties both lists, adds the blank entry ("[空]", or "[Temp]" in English) and
    // then one entry per row of the picker's source, in the order the source gives.
    // The pair is left without a choice. False when the source could not be read;
    // the operator has then seen the database's message and only the blank entry is
    // listed.
    bool outFFInitMe();

    // --- the choice ---------------------------------------------------------------------
    // The id of the chosen entry ("" for the blank entry or no choice). Writing
    // chooses the first entry with exactly that id, or none when no entry has it
    // (an empty list is left alone); the name list follows.
    QString TextID() const;
    void setTextID(const QString& id);
    // The same by name.
    QString TextName() const;
    void setTextName(const QString& name);
    // Shows a value a record holds: chooses the entry with that id like setTextID,
    // or, when the list does not hold it (a firm of another kind, a row the list
    // leaves out), adds an entry of its own for it, named name (the id when name
    // is empty), and chooses that, so that the record shows its value and saving
    // it unchanged writes the same id back. The entry stays until the next
    // showStoredID or fill. An empty id leaves no choice.
    void showStoredID(const QString& id, const QString& name);

    // Enabled is the widget's own enabled state; the name list is painted in the
    // window colour when enabled and light grey when disabled.
    bool Enabled() const { return isEnabled(); }

    // --- binding ------------------------------------------------------------------------
    QString TagID() const { return tagId_; }
    void setTagID(const QString& column) { tagId_ = column; }
    QString TagName() const { return tagName_; }
    void setTagName(const QString& column) { tagName_ = column; }

    // --- inner lists ------------------------------------------------------------------------
    QComboBox* nameList() const { return nameList_; }
    QComboBox* idList() const { return idList_; }
    int count() const;

    // The blank entry's name in the interface language.
    static QString blankEntryText();

    QSize sizeHint() const override;

protected:
    ComboPicker(const QString& nameListName, const QString& idListName, QWidget* parent);

    // The statement listing the picker's rows, its values, and the columns read.
    struct Source {
        QString sql;
        QVariantList params;
        QString idColumn;
        QString nameColumn;
    };
    virtual Source source() const = 0;
    // Called after every fill, successful or not.
    virtual void filled() {}

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QComboBox* nameList_;
    QComboBox* idList_;
    QString tagId_;
    QString tagName_;
    int storedEntry_ = -1; // the entry showStoredID added, -1 when none
};

} // namespace temvora
