// What the base-data editors (the code lists, the code trees, the suppliers)
// share around their own steps: the bold title strip above the form and the
// editor kit's standard steps bound to the form's routines.
#pragma once

#include "core/Messages.h"
#include "formkit/EditorForm.h"

#include <QFont>
#include <QLabel>

namespace temvora {

// The title strip ("#width" tagged, bold, a fifth larger than the form's font).
inline QLabel* MakeEditorTitle(QWidget* form, const QString& text, const QString& objectName)
{
    auto* title = new QLabel(text, form);
    title->setObjectName(objectName);
    title->setProperty("Tag", QStringLiteral("#width"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    title->setContentsMargins(8, 4, 8, 4);
    return title;
}

// Gives the kit the form's edit, save, cancel and delete routines, and the exit
// that asks before the form closes. The add step stays the form's own.
template <class Form>
void BindEditorSteps(EditorForm* kit, Form* form, bool (Form::*edit)(), bool (Form::*save)(), bool (Form::*cancel)(),
                     bool (Form::*remove)())
{
    kit->onEdit = [form, edit] { return (form->*edit)(); };
    kit->onSave = [form, save] { return (form->*save)(); };
    kit->onCancel = [form, cancel] { return (form->*cancel)(); };
    kit->onDelete = [form, remove] { return (form->*remove)(); };
    kit->onExit = [form] { return ConfirmExit(form); };
}

} // namespace temvora
