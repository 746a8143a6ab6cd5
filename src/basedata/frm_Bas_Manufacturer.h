// The supplier and manufacturer register (tManufacturer): the list of firms, one
// firm on two tab pages (contact data and kind; the licences), the editor modes of
// the code lists, and the export of the whole table to a workbook with Chinese
// headings. The "import" key opens the supplier template import and reloads the
// list when it closes.
//
// Beyond the code-list frame:
//  - each licence with a validity date shows its date picker only while the
//    licence has a number; a date stays NULL until the operator sets one, and
//    emptying the number leaves the stored date alone;
//  - a stored kind other than "生产商" and "代理商" is shown as it stands and kept
//    by a save.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace temvora {

class EditorForm;

// The export: every firm with the headings the workbook shows (both languages).
QString ManufacturerExportQuery();

class frm_Bas_Manufacturer : public QWidget {
    Q_OBJECT
public:
    explicit frm_Bas_Manufacturer(QWidget* parent = nullptr);
    ~frm_Bas_Manufacturer() override;

    EditorForm* kit() const { return kit_; }
    QToolBar* toolbar() const { return toolbar_; }
    QTableWidget* list() const { return list_; }
    QTabWidget* pages() const { return pages_; }
    QComboBox* kindBox() const { return kind_; }
    QLineEdit* box(const QString& objectName) const;
    QDateEdit* datePicker(const QString& objectName) const;
    QString shownId() const;

    bool loadList();
    // Fills the controls from the firm's row; false when there is none.
    bool loadRecord(const QString& id);

private:
    struct Licence {
        QLineEdit* number;
        QDateEdit* date;
        QString dateColumn;
    };

    void clearInputs();
    void enableInputs(bool on);
    bool edit();
    bool save();
    bool cancel();
    bool remove();
    void exportList();
    void importFirms();
    void setKind(const QString& kind);

    QTableWidget* list_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLineEdit* id_ = nullptr;
    QComboBox* kind_ = nullptr;
    QPlainTextEdit* company_ = nullptr;
    std::vector<std::pair<QLineEdit*, QString>> texts_;   // box, column
    std::vector<Licence> licences_;
    EditorForm* kit_ = nullptr;
};

} // namespace temvora
