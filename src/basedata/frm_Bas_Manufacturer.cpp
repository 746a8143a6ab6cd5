// The supplier and manufacturer register.
#include "basedata/frm_Bas_Manufacturer.h"

#include "basedata/CodeEditorParts.h"
#include "basedata/CodeListEditor.h"
#include "basedata/CodeTreeView.h"
#include "controls/ControlSupport.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Recordset.h"
#include "core/ResText.h"
#include "core/SerialNumbers.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/ExcelExport.h"
#include "register/ReferenceChecks.h"
#include "security/FormParts.h"
#include "security/Rights.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <memory>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Shows and edits the firms of tManufacturer: a list on the left, two tab pages for one firm on
// the right, and a toolbar whose steps an EditorForm drives. Most inputs are built from one table
// of fields, which also yields the column names for reading and saving, so screen and SQL stay in
// step. Picking a row while browsing loads that firm, and the hidden id box then tells save()
// whether to insert (empty) or update. Mode changes lock the list and the import key while a firm
// is being edited. Saving, deleting and importing end by reading the list again.
const QString Table = QStringLiteral("tManufacturer");
const QString IdColumn = QStringLiteral("fManufId");
const QStringList Kinds{QStringLiteral("生产商"), QStringLiteral("代理商")};
// A picker at its minimum shows no date: the licence has no validity date yet.
const QDate NoDate(1900, 1, 1);

// One text box with its column, and optionally the validity date that goes with it. The
// constructor uses page as an index into its two grids, so it must be 0 or 1. The three date
// members are filled together or left null: dateName alone is tested.
struct TextField {
    const char* objectName;
    const char* column;
    const char* caption;
    int page;
    const char* dateName = nullptr;   // the licence's validity picker
    const char* dateColumn = nullptr;
    const char* dateCaption = nullptr;
};

// The order here is the order of the rows on each page and of the columns in save(). A new plain
// text column needs one entry here for input, loading, clearing and saving, but
// ManufacturerExportQuery() names its columns itself and must be extended separately.
const TextField Fields[] = {
    {"txtNo", "fManufNo", "供应商编号", 0},
    {"txtName", "fManufName", "供应商名称", 0},
    {"txtAddress", "fAddress", "地址", 0},
    {"txtPhone", "fManufPhone", "联系电话", 0},
    {"txtLinkMan", "fManufLinkMan", "联系人", 0},
    {"txtEmail", "fManufEmail", "电子邮箱", 0},
    {"txtManufLicence", "fManufLicence", "生产许可证", 0, "dtpManufUsefullife", "fManufUsefullife", "生产许可证有效期"},
    {"txtSupplyfLicence", "fSupplyfLicence", "经营许可证", 0, "dtpSupplyUsefullife", "fSupplyUsefullife",
     "经营许可证有效期"},
    {"txtMedicalManufLicence", "fMedicalManufLicence", "医疗器械生产\n企业许可证", 1},
    {"txtMedicalDevlicence", "fMedicalDevlicence", "医疗器械注册证", 1},
    {"txtBusinessLicence", "fBusinessLicence", "营业执照证号", 1, "dtpBusinessUsefullife", "fBusinessUsefullife",
     "营业执照有效期"},
    {"txtHealthLicense", "fHealthLicense", "卫生许可证", 1, "dtpHealthUsefullife", "fHealthUsefullife",
     "卫生许可证有效期"},
    {"txtProductCode", "fProductCode", "产品标准号", 1},
};

// Turns the picker's "no date" back into a null string value, so NULL is bound instead of
// 1900-01-01. Any other date goes out as text such as 2025-03-31, the form loadRecord() parses.
QVariant dateValue(const QDateEdit* picker)
{
    return picker->date() == NoDate ? QVariant(QMetaType(QMetaType::QString))
                                    : QVariant(picker->date().toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace

// The aliases serve as the workbook headings. fManufId is left out, as the firm's own number
// identifies it to the reader.
QString ManufacturerExportQuery()
{
    return QStringLiteral(
        "SELECT fManufNo AS \"编号\", fManufName AS \"名称\", fAddress AS \"地址\", fManufPhone AS \"电话\", "
        "fManufLinkMan AS \"联系人\", fManufEmail AS \"邮件\", fManufType AS \"供应商类型\", "
        "fManufLicence AS \"生产许可证\", fManufUsefullife AS \"生产许可证有效期\", "
        "fSupplyfLicence AS \"经营许可证\", fSupplyUsefullife AS \"经营许可证有效期\", "
        "fMedicalManufLicence AS \"医疗器械生产企业许可证\", fMedicalDevlicence AS \"医疗器械注册证\", "
        "fBusinessLicence AS \"营业执照证号\", fBusinessUsefullife AS \"营业执照有效期\", "
        "fHealthLicense AS \"卫生许可证\", fHealthUsefullife AS \"卫生许可证有效期\", "
        "fProductCode AS \"产品标准号\", fCompanyName AS \"企业名称\" FROM tManufacturer ORDER BY fManufNo");
}

frm_Bas_Manufacturer::frm_Bas_Manufacturer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bas_Manufacturer"));
    setWindowTitle(QStringLiteral("供应商"));

    QLabel* title = MakeEditorTitle(this, QStringLiteral("供应商"), QStringLiteral("Label4"));

    list_ = MakeCodeListView(this);
    list_->setMinimumWidth(260);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("SSTab1"));
    // Both arrays are indexed by the page number; rows holds the next free row of each grid, so
    // addRow can append to either page in turn.
    QGridLayout* grids[2];
    int rows[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        auto* frame = new QFrame(pages_);
        frame->setObjectName(p == 0 ? QStringLiteral("Frame2") : QStringLiteral("Frame3"));
        grids[p] = new QGridLayout(frame);
        grids[p]->setColumnStretch(1, 1);
        pages_->addTab(frame, p == 0 ? QStringLiteral("基本信息") : QStringLiteral("高级信息"));
    }
    // Puts a caption and its control in the next row of a page. The widgets are created with the
    // form as parent, and the grid layout moves them under the page's frame. The label is returned
    // so that a licence can hide its date caption together with the picker.
    const auto addRow = [&](int page, const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        grids[page]->addWidget(label, rows[page], 0);
        grids[page]->addWidget(control, rows[page], 1);
        ++rows[page];
        return label;
    };
    for (const TextField& f : Fields) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(f.objectName));
        box->setProperty("MaxLength", QString::fromLatin1(f.objectName) == QLatin1String("txtNo") ? 20 : 50);
        addRow(f.page, QString::fromUtf8(f.caption), box);
        texts_.emplace_back(box, QString::fromLatin1(f.column));
        if (f.dateName) {
            auto* picker = new QDateEdit(this);
            picker->setObjectName(QString::fromLatin1(f.dateName));
            picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            picker->setCalendarPopup(true);
            // The special value text replaces the date only at the minimum, so the minimum has to
            // be NoDate itself for an unset picker to look blank.
            picker->setMinimumDate(NoDate);
            picker->setSpecialValueText(QStringLiteral(" "));
            picker->setDate(NoDate);
            QLabel* label = addRow(f.page, QString::fromUtf8(f.dateCaption), picker);
            licences_.push_back({box, picker, QString::fromLatin1(f.dateColumn)});
            // The date belongs to a licence number: shown only while there is one.
            const auto follow = [box, picker, label] {
                const bool on = !box->text().isEmpty();
                picker->setVisible(on);
                label->setVisible(on);
            };
            // textChanged also fires for setText() and clear(), so loading a record or emptying
            // the form shows and hides the pickers without further calls. The direct call
            // afterwards sets the first state, before any text has changed.
            connect(box, &QLineEdit::textChanged, this, follow);
            follow();
        }
        // The kind box follows the e-mail row, ahead of the licences. It isn't in texts_, so
        // loading, clearing, enabling and saving each handle it by name, as they do company_.
        if (QString::fromLatin1(f.objectName) == QLatin1String("txtEmail")) {
            kind_ = new QComboBox(this);
            kind_->setObjectName(QStringLiteral("cmbManufType"));
            kind_->addItems(Kinds);
            kind_->setCurrentIndex(-1);
            addRow(0, QStringLiteral("供应商类型"), kind_);
        }
    }
    company_ = new QPlainTextEdit(this);
    company_->setObjectName(QStringLiteral("txtCompanyName"));
    company_->setFixedHeight(company_->fontMetrics().height() * 4);
    addRow(1, QStringLiteral("企业名称"), company_);
    // The stretch goes to the row after the last one used, which takes the spare height and keeps
    // the inputs together at the top.
    for (QGridLayout* grid : grids)
        grid->setRowStretch(grid->rowCount(), 1);

    // Holds the system id of the firm on show, empty when there is none. The operator never sees
    // it, but edit(), save() and remove() go by it.
    id_ = new QLineEdit(this);
    id_->setObjectName(QStringLiteral("txtID"));
    id_->setEnabled(false);
    id_->hide();
    // The caption of the hidden id box, hidden with it.
    auto* idCaption = new QLabel(QStringLiteral("系 统 ID"), this);
    idCaption->setObjectName(QStringLiteral("Label3"));
    idCaption->hide();

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setProperty("Tag", QStringLiteral("#top"));
    AddStandardButtons(toolbar_, {QStringLiteral("add"), QStringLiteral("update"), QStringLiteral("save"),
                                  QStringLiteral("cancel"), QStringLiteral("delete")});
    AddToolbarButton(toolbar_, QStringLiteral("import"), QStringLiteral("导入"));
    AddToolbarButton(toolbar_, QStringLiteral("export"), QStringLiteral("导出"));
    AddStandardButtons(toolbar_, {QStringLiteral("exit")});
    DecorateTreeToolbar(toolbar_);

    auto* column = new QVBoxLayout;
    column->addWidget(pages_, 1);
    column->addWidget(toolbar_, 0, Qt::AlignLeft);
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 2);
    body->addLayout(column, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    resize(860, 520);

    // The first filling comes before kit_ exists and before the list's signals are connected. The
    // row handler below uses kit_ without a check, so it must not be connected any earlier than it
    // is.
    loadList();
    kit_ = new EditorForm(this, toolbar_);
    kit_->onAdd = [this] {
        clearInputs();
        pages_->setCurrentIndex(0);
        box(QStringLiteral("txtNo"))->setFocus();
        return true;
    };
    BindEditorSteps(kit_, this, &frm_Bas_Manufacturer::edit, &frm_Bas_Manufacturer::save,
                    &frm_Bas_Manufacturer::cancel, &frm_Bas_Manufacturer::remove);
    // Serves the two keys that are not editor steps; other keys fall through here without effect.
    kit_->onButton = [this](const QString& key) {
        if (key == QLatin1String("export"))
            exportList();
        else if (key == QLatin1String("import"))
            importFirms();
    };
    // Connected before setMode() below, so that a change signalled by the first mode already
    // reaches the inputs. The list is locked while editing because another row must not replace
    // the firm being written; import is locked too, since it ends by refilling the list.
    connect(kit_, &EditorForm::modeChanged, this, [this](int mode) {
        enableInputs(IsEditingMode(mode));
        list_->setEnabled(!IsEditingMode(mode));
        if (QAction* import = ToolbarButton(toolbar_, QStringLiteral("import")))
            import->setEnabled(!IsEditingMode(mode));
    });
    clearInputs();
    kit_->setMode(ModeInitial);
    if (MainConnection)
        ApplyOperateAuth(this, QStringLiteral("mnuManufacturer"));

    // Clicks show a firm only while browsing: while adding or editing the shown
    // firm must stay the one being written.
    const auto show = [this](int row) {
        if (!kit_->isEditing() && row >= 0)
            loadRecord(CodeListIdAt(list_, row));
    };
    // Both signals are needed: currentCellChanged follows the keyboard as well as the mouse, while
    // cellClicked catches a click on the row that is already current, for instance to show a firm
    // again after cancel() emptied the inputs. A row of -1 means there is no current cell.
    connect(list_, &QTableWidget::currentCellChanged, this, show);
    connect(list_, &QTableWidget::cellClicked, this, show);
}

frm_Bas_Manufacturer::~frm_Bas_Manufacturer() = default;

void frm_Bas_Manufacturer::importFirms()
{
    // The supplier template import, by name (the imports sit above base data).
    std::unique_ptr<QWidget> form(FormRegistry::instance().create(QStringLiteral("frmImportBaseData"), this));
    // A null form, or one that is no QDialog, gives a null cast: nothing is run then, but the list
    // is still read again. The unique_ptr deletes the form on return, ahead of its parent.
    if (auto* dialog = qobject_cast<QDialog*>(form.get()))
        dialog->exec();
    loadList();
}

// findChild searches the whole widget tree, so it finds the boxes although they sit inside the tab
// pages. An unknown name gives null; the calls in this class use names from Fields.
QLineEdit* frm_Bas_Manufacturer::box(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

QDateEdit* frm_Bas_Manufacturer::datePicker(const QString& objectName) const
{
    return findChild<QDateEdit*>(objectName);
}

QString frm_Bas_Manufacturer::shownId() const
{
    return id_->text().trimmed();
}

// Reads the list afresh and reports whether that worked. Without a connection it returns false
// silently and leaves the list as it was.
bool frm_Bas_Manufacturer::loadList()
{
    const QStringList headings = IsEnglish ? QStringList{QStringLiteral("SystemID"), QStringLiteral("No"),
                                                         QStringLiteral("Name")}
                                           : QStringList{QStringLiteral("系统ID"), QStringLiteral("编号"),
                                                         QStringLiteral("名称")};
    if (!MainConnection)
        return false;
    // The columns stand in the same order as the headings, with the id first.
    const Recordset rs =
        MainConnection->query(QStringLiteral("SELECT fManufId, fManufNo, fManufName FROM tManufacturer ORDER BY fManufNo"));
    // The view is filled before the query is checked, so FillCodeListView has to cope with a
    // recordset that isn't open.
    FillCodeListView(list_, rs, headings);
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return false;
    }
    return true;
}

// Selects a stored kind, with at most one foreign entry in the box at a time. An unknown kind is
// appended at index 2, after the two fixed ones, and the next call removes it again before looking
// for its own. An empty kind selects nothing, which save() writes as empty text.
void frm_Bas_Manufacturer::setKind(const QString& kind)
{
    while (kind_->count() > Kinds.size())
        kind_->removeItem(kind_->count() - 1);
    if (kind.isEmpty()) {
        kind_->setCurrentIndex(-1);
        return;
    }
    int at = kind_->findText(kind);
    if (at < 0) {
        // A kind written by another program: shown, and kept by a save.
        kind_->addItem(kind);
        at = kind_->count() - 1;
    }
    kind_->setCurrentIndex(at);
}

// Returns before touching a control when the firm can't be read, so the inputs and the id on show
// still belong together.
bool frm_Bas_Manufacturer::loadRecord(const QString& id)
{
    if (!MainConnection || id.isEmpty())
        return false;
    const Recordset rs = MainConnection->query(QStringLiteral("SELECT * FROM tManufacturer WHERE fManufId = ?"), {id});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return false;
    }
    if (rs.recordCount() == 0)
        return false;
    for (const auto& [box, column] : texts_)
        box->setText(rs.text(column));
    for (const Licence& l : licences_) {
        // Only the first ten characters count, so "2025-03-31 00:00:00" gives 2025-03-31. NULL or
        // text that is no date puts the picker at NoDate.
        const QDate date = QDate::fromString(rs.text(l.dateColumn).left(10), QStringLiteral("yyyy-MM-dd"));
        l.date->setDate(date.isValid() ? date : NoDate);
    }
    setKind(rs.text(QStringLiteral("fManufType")));
    company_->setPlainText(rs.text(QStringLiteral("fCompanyName")));
    id_->setText(rs.text(IdColumn));
    return true;
}

// Empties the id as well, so a save() that follows inserts a new firm.
void frm_Bas_Manufacturer::clearInputs()
{
    for (const auto& entry : texts_)
        entry.first->clear();
    for (const Licence& l : licences_)
        l.date->setDate(NoDate);
    setKind(QString());
    company_->clear();
    id_->clear();
}

// Switches input on or off without touching values. Whether a picker is visible at all depends on
// its licence number, not on this.
void frm_Bas_Manufacturer::enableInputs(bool on)
{
    for (const auto& entry : texts_) {
        entry.first->setEnabled(on);
        PaintBoxBackground(entry.first, on);
    }
    for (const Licence& l : licences_)
        l.date->setEnabled(on);
    kind_->setEnabled(on);
    PaintBoxBackground(kind_, on);
    company_->setEnabled(on);
    PaintBoxBackground(company_, on);
}

// Refuses when no firm is on show: without an id, save() would insert a new firm instead of
// changing one.
bool frm_Bas_Manufacturer::edit()
{
    if (shownId().isEmpty()) {
        security::Inform(this, ResString(30601));
        return false;
    }
    box(QStringLiteral("txtNo"))->setFocus();
    return true;
}

// Checks the input, collects columns and values side by side, then inserts or updates. On failure
// it returns false and leaves the inputs as typed, so the operator can correct them and save
// again.
bool frm_Bas_Manufacturer::save()
{
    QLineEdit* no = box(QStringLiteral("txtNo"));
    QLineEdit* name = box(QStringLiteral("txtName"));
    if (no->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30602));
        no->setFocus();
        return false;
    }
    if (name->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30603));
        name->setFocus();
        return false;
    }
    const QString id = shownId();
    // The id goes along so the check knows which firm is being saved; it is empty for a new one.
    // The name is tested only once the number has passed.
    if (!ListValueFree(Table, QStringLiteral("fManufNo"), IdColumn, id, no, false, this)
        || !ListValueFree(Table, QStringLiteral("fManufName"), IdColumn, id, name, true, this))
        return false;
    if (!MainConnection)
        return false;
    Connection& conn = *MainConnection;

    // The two lists must grow together, since the placeholders are matched to the values by
    // position.
    QStringList columns;
    QVariantList values;
    for (const auto& [box, column] : texts_) {
        columns << column;
        values << box->text();
    }
    columns << QStringLiteral("fManufType") << QStringLiteral("fCompanyName");
    values << kind_->currentText() << company_->toPlainText();
    // A validity date is written only with its licence number; without one the
    // stored date stays as it is.
    for (const Licence& l : licences_) {
        // The test is on the untrimmed text, exactly as in the handler that shows the picker, so a
        // date is written when its picker is on display and left alone when it is hidden.
        if (!l.number->text().isEmpty()) {
            columns << l.dateColumn;
            values << dateValue(l.date);
        }
    }

    QString error;
    QString newId = id;
    if (id.isEmpty()) {
        // The transaction opens before the serial number is drawn, so the number and the row that
        // uses it are committed together.
        Transaction tx(conn, Transaction::Immediate);
        if (!tx.isActive()) {
            ShowError(conn.lastError(), QString(), this);
            return false;
        }
        newId = GetNextSerialNo(conn, Table, true, &error);
        if (newId.isEmpty()) {
            ShowError(error, QString(), this);
            return false;
        }
        QStringList marks;
        // Runs one past the column count because fManufId is listed separately in front. With no
        // licence numbers there are 15 columns and 16 marks; each dated licence with a number adds
        // one to both.
        for (int i = 0; i <= columns.size(); ++i)
            marks << QStringLiteral("?");
        if (!conn.exec(QStringLiteral("INSERT INTO tManufacturer (fManufId, %1) VALUES (%2)")
                           .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       QVariantList{newId} + values)
            || !tx.commit()) {
            ShowError(conn.lastError(), QString(), this);
            return false;
        }
    } else {
        // The id is bound last, matching the WHERE mark that follows the SET marks.
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        int affected = 0;
        if (!conn.exec(QStringLiteral("UPDATE tManufacturer SET %1 WHERE fManufId = ?").arg(sets.join(QStringLiteral(", "))),
                       values + QVariantList{id}, &affected)) {
            ShowError(conn.lastError(), QString(), this);
            return false;
        }
        // The statement ran but matched no row: the firm is no longer in the table, for example
        // because it was deleted elsewhere while being edited.
        if (affected == 0) {
            ShowRecordNotFound(this);
            return false;
        }
    }
    // A new firm's id is kept here, so a further edit changes that row instead of adding another.
    // The list is refilled before selecting, as the new row isn't in it until then.
    id_->setText(newId);
    loadList();
    SelectCodeListId(list_, newId);
    return true;
}

// Once confirmed, the form is left empty instead of returning to the stored firm. The selection
// goes too, so that no row looks chosen beside empty inputs.
bool frm_Bas_Manufacturer::cancel()
{
    if (!ConfirmCancel(this))
        return false;
    clearInputs();
    list_->clearSelection();
    return true;
}

// The two reference kinds are handed to DeleteListRow for its check. When it returns false, the
// firm stays on show and the list is not read again.
bool frm_Bas_Manufacturer::remove()
{
    // Firms are named by assets as manufacturer and as supplier.
    if (!DeleteListRow(Table, IdColumn, shownId(), {RefManufacturer, RefSupplier}, this))
        return false;
    clearInputs();
    loadList();
    return true;
}

void frm_Bas_Manufacturer::exportList()
{
    ExportToExcel(ManufacturerExportQuery(), QStringLiteral("NoKey"));
}

} // namespace temvora
