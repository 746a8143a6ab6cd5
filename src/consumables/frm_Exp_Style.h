// The consumable category editor: the code-tree editor frame on the category
// table, with numbered captions ("[0101]文具"), the hint on category numbers, and
// the consumables' own rules: the name is checked before the number, a category is
// deleted with its subtree only while no node of it holds items of either stock
// model, and a category gone meanwhile is reported instead of silently dropped.
#pragma once

#include "basedata/CodeTreeEditor.h"

class QPlainTextEdit;

namespace temvora {

CodeTreeEditorOptions ExpendableStyleEditorOptions();

class frm_Exp_Style : public CodeTreeEditor {
    Q_OBJECT
public:
    explicit frm_Exp_Style(QWidget* parent = nullptr);

    QPlainTextEdit* hintBox() const { return hint_; }

protected:
    void buildDetail(QVBoxLayout* column) override;
    void showRoot() override;

private:
    QPlainTextEdit* hint_ = nullptr;
};

} // namespace temvora
