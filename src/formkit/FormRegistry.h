// The forms of every area, by name. Areas register their forms when the program
// starts; the main window's menus and toolbar open them through this registry, so
// the shell needs no link to the areas, and an item whose form is not registered
// is shown disabled.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace temvora {

enum class FormKind {
    MdiChild,  // a child window of the main window
    Modal,     // a dialog shown modally over the main window
    Modeless,  // a top-level window of its own
};

struct FormEntry {
    QString name;  // the form's name as the program knows it ("frm_Bas_Depart")
    FormKind kind = FormKind::MdiChild;
    std::function<QWidget*(QWidget* parent)> create;
};

class FormRegistry {
public:
    static FormRegistry& instance();

    // Registers (or replaces) the form of that name.
    void add(const QString& name, FormKind kind, std::function<QWidget*(QWidget* parent)> create);
    // Lookup without regard to case; nullptr when not registered.
    const FormEntry* find(const QString& name) const;
    // Takes the form of that name out again (tests; a program never does).
    void remove(const QString& name);
    bool contains(const QString& name) const { return find(name) != nullptr; }
    // A new window of the registered form, named after it (its objectName is the
    // registered name unless the form named itself); nullptr when not registered
    // or when the form could not be made. A form whose load failed (LoadFailed)
    // is deleted at once and nullptr returned with *loadFailed set: it has shown
    // its failure, and the next try loads it whole.
    QWidget* create(const QString& name, QWidget* parent = nullptr, bool* loadFailed = nullptr) const;
    const std::vector<FormEntry>& entries() const { return entries_; }

private:
    std::vector<FormEntry> entries_;
};

// A window whose load failed part way (its grid's layout or a list it reads at
// load could not be read, the server connection lost on the way) marks itself or
// the part that failed, so that it is not kept half-built. A later load of the
// part that succeeds takes its mark away again.
void MarkLoadFailed(QObject* part, bool failed = true);
// Whether the form or any part of it is marked.
bool LoadFailed(const QWidget* form);

} // namespace temvora
