// The small records through which dialogs hand their results back to the forms
// that opened them: cls_Comm_Result, the ordered list of chosen ids a pick dialog
// returns (items reached by position, from 1), and cls_Comm_UpdatePro, the one
// field update the field-selection dialog returns to the batch field update.
#pragma once

#include <QString>
#include <vector>

namespace temvora {

// One chosen row.
struct cls_Comm_ResultPro {
    QString IDString;
};

// The chosen rows in the order they were added. The list holds its own copies of
// the items. Positions run from 1 to Count(); a position outside that range given
// to Item or Remove throws std::out_of_range.
class cls_Comm_Result {
public:
    void Add(const cls_Comm_ResultPro& item) { items_.push_back(item); }
    void Add_text(const QString& id) { items_.push_back(cls_Comm_ResultPro{id}); }
    const cls_Comm_ResultPro& Item(int position) const;
    cls_Comm_ResultPro& Item(int position);
    const cls_Comm_ResultPro& operator()(int position) const { return Item(position); }
    int Count() const { return int(items_.size()); }
    void Remove(int position);
    void Clear() { items_.clear(); }
    bool isEmpty() const { return items_.empty(); }

    // The items in list order.
    using const_iterator = std::vector<cls_Comm_ResultPro>::const_iterator;
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // The ids in list order.
    std::vector<QString> ids() const;

private:
    std::vector<cls_Comm_ResultPro> items_;
};

// One field update chosen in the field-selection dialog; every field starts empty.
struct cls_Comm_UpdatePro {
    QString dU_TableName;          // table of the chosen attribute
    QString dU_DispChineseName;    // Chinese caption of the attribute
    QString dU_DispEnglishName;    // English caption of the attribute
    QString dU_DispFieldName;      // column of the attribute
    QString dU_DispFieldType;      // its type name ("integer", "long", "double", ...)
    QString dU_DispValue;          // the new value as the operator sees it
    QString dU_UpdateChineseName;  // Chinese caption of the column to update
    QString dU_UpdateEnglishName;  // English caption of the column to update
    QString dU_UpdateFieldName;    // the column to update (a picker's id column for picked attributes)
    QString dU_UpdateFieldType;    // type name of that column
    QString dU_UpdateValue;        // the new value as the update writes it (text, digits or a code)
};

} // namespace temvora
