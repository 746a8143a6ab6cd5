// The asset category editor.
#include "basedata/frm_Bas_tStyle.h"

#include "basedata/CodeTreeView.h"
#include "basedata/TreeSelectButtons.h"
#include "controls/uclKeeperSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SerialNumbers.h"
#include "formkit/GridTheme.h"
#include "grid/SpreadGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Highest slot number of an extension label, not a limit on the row count. AddExtendRow compares
// it with the number at the end of the last row's attribute name.
constexpr int MaxLabels = 30;

// Columns of tStyle written from the text boxes (the box is "txt" + column).
const QStringList& textColumns()
{
    // Each name here must have a box called "txt" plus the name, because showRow and writeNode
    // find the boxes that way. writeNode also takes its SQL columns and values from this list in
    // the same order. fBarCodeMaxID is left out on purpose: an insert writes the constant 1 for it
    // and an update converts the box text to an integer.
    static const QStringList columns{
        QStringLiteral("fStyleNo"),  QStringLiteral("fStyleName"), QStringLiteral("fBarCodeHead"),
        QStringLiteral("fModSpec"),  QStringLiteral("fUnit"),      QStringLiteral("fFixYears"),
        QStringLiteral("fRemain"),   QStringLiteral("fRemark"),
    };
    return columns;
}

// The text of a number as the boxes keep it: text that is no number gives "0".
QString numberText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QString::number(v, 'g', 15) : QStringLiteral("0");
}

} // namespace

CodeTreeEditorOptions CategoryEditorOptions()
{
    // These options drive the base editor, and buildDetail reads the field list again to make the
    // boxes.
    CodeTreeEditorOptions o;
    o.kind = TreeKind::Category;
    o.formName = QStringLiteral("frm_Bas_tStyle");
    o.captionChinese = QStringLiteral("资产类型");
    o.titleChinese = QStringLiteral("资产类型");
    o.tipChinese = QStringLiteral("右键按住可拖曳");
    o.expandCaption = QStringLiteral("展开所有资产信息");
    o.expandResourceId = 20230;
    o.expandTicked = false; // the window opens with the top-level categories showing
    o.expandIncludesRoot = false;
    o.menuKey = QStringLiteral("mnuAssetType");
    // The number may stay empty, which goes with the number entry below whose empty values do not
    // count as duplicates.
    o.numberRequired = false;
    o.idBoxName = QStringLiteral("txtfStyleID");
    o.parentNoBoxName = QStringLiteral("txtfParentID");
    o.parentNameBoxName = QStringLiteral("txtfParentName");
    // The order matters: buildDetail takes these entries by index, f[0] to f[8]. An entry inserted
    // in the middle would shift the later boxes into other rows, with the wrong colour and
    // DataField, so a new one belongs at the end, with its own box call.
    o.fields = {
        {QStringLiteral("txtfStyleNo"), QStringLiteral("fStyleNo"), QStringLiteral("编号"), {}, 10302, 20},
        {QStringLiteral("txtfStyleName"), QStringLiteral("fStyleName"), QStringLiteral("分类名称"), {}, 20202, 50},
        {QStringLiteral("txtfBarCodeHead"), QStringLiteral("fBarCodeHead"), QStringLiteral("名称缩写"), {}, 20411, 6},
        {QStringLiteral("txtfModSpec"), QStringLiteral("fModSpec"), QStringLiteral("型号规格"), {}, 21003, 10},
        {QStringLiteral("txtfUnit"), QStringLiteral("fUnit"), QStringLiteral("计量单位"), {}, 21004, 10},
        {QStringLiteral("txtfFixYears"), QStringLiteral("fFixYears"), QStringLiteral("使用年限"), {}, 20218, 3},
        {QStringLiteral("txtfRemain"), QStringLiteral("fRemain"), QStringLiteral("残值率"), {}, 20312, 10},
        {QStringLiteral("txtfRemark"), QStringLiteral("fRemark"), QStringLiteral("备注"), {}, 20714, 10},
        {QStringLiteral("txtfBarCodeMaxID"), QStringLiteral("fBarCodeMaxID"), QStringLiteral("Max ID"), {}, 0, 10},
    };
    // An empty number or head is no duplicate: both may stay empty, and imported
    // and national-standard categories carry none.
    o.unique = {
        {QStringLiteral("fStyleNo"), QStringLiteral("txtfStyleNo"), QStringLiteral("编号已存在!"),
         QStringLiteral("The No. already exist in database!"), QStringLiteral("The No. already exist in database!"),
         true},
        {QStringLiteral("fStyleName"), QStringLiteral("txtfStyleName"), QStringLiteral("名称已存在!"),
         QStringLiteral("The name already exist in database!"), QStringLiteral("The name already exist in database!"),
         false},
        {QStringLiteral("fBarCodeHead"), QStringLiteral("txtfBarCodeHead"), QStringLiteral("缩写已存在!"),
         QStringLiteral("The abbreviate name already exist in database!"),
         QStringLiteral("The abbreviate name  already exist in database!"), true},
    };
    return o;
}

frm_Bas_tStyle::frm_Bas_tStyle(QWidget* parent) : CodeTreeEditor(CategoryEditorOptions(), parent)
{
    // open() is called from this body and not left to the base constructor. Virtual calls reach
    // the overrides below only once the base part is complete, and the null initialisers of the
    // member pointers would wipe anything set earlier.
    open();
    resize(780, 620);
    if (keeper_)
        keeper_->outFFInitMe();
    // Shown after the keeper picker has been initialised, since showing a node also sets the
    // picker's keeper id.
    showNode(tree()->currentItem());
}

void frm_Bas_tStyle::buildDetail(QVBoxLayout* column)
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));

    // --- 基本信息 ---
    auto* basic = new QWidget(tabs_);
    auto* grid = new QGridLayout(basic);
    // Next free row of the layout. The lambdas below capture it by reference and advance it, so
    // the order of the calls is the order on screen.
    int row = 0;
    const QString fieldTag = QStringLiteral("|save|enabled|temp|");
    const auto caption = [&](const QString& text, int resourceId, bool blue) {
        auto* label = new QLabel(text, basic);
        // A resource id such as 10302 becomes the Tag "[10302]". Zero leaves the Tag unset, as for
        // the hint text and the "Max ID" label.
        if (resourceId)
            label->setProperty("Tag", QStringLiteral("[%1]").arg(resourceId));
        if (blue) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, Qt::blue);
            label->setPalette(p);
        }
        return label;
    };
    // Makes one label and box pair in the current row and returns the box. The object name must
    // come from the field entry, because field() is asked for the boxes by that name throughout
    // this class.
    const auto box = [&](const TreeField& f, bool blue, const char* dataField) {
        auto* label = caption(f.chinese, f.resourceId, blue);
        auto* edit = new QLineEdit(basic);
        edit->setObjectName(f.objectName);
        edit->setProperty("Tag", fieldTag);
        edit->setProperty("MaxLength", f.maxBytes);
        if (dataField)
            edit->setProperty("DataField", QString::fromLatin1(dataField));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    const std::vector<TreeField>& f = options().fields;
    box(f[0], true, nullptr);
    box(f[1], true, nullptr);
    box(f[2], true, nullptr);
    auto* hint = caption(QStringLiteral("名称缩写请填写英文字母或数字，最好2-4位，用于条码的前缀，不能为中文！"), 0, true);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    // Reserves two text lines plus a margin of 4 pixels for the wrapped hint; with a line spacing
    // of 15 that is 34 pixels.
    hint->setMinimumHeight(hint->fontMetrics().lineSpacing() * 2 + 4);
    grid->addWidget(hint, row++, 0, 1, 2);
    box(f[3], false, nullptr);
    box(f[4], false, nullptr);
    // DataField "1" is set on the service years, the residual rate and the barcode counter, the
    // same three boxes that checkSave passes through numberText.
    box(f[5], false, "1");
    box(f[6], false, "1");

    const auto picker = [&](QWidget* control, const QString& text, int resourceId, const QString& tag) {
        auto* label = caption(text, resourceId, false);
        control->setProperty("Tag", tag);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    department_ = new uclDepartmentSelect(basic);
    department_->setObjectName(QStringLiteral("udsfDepartId"));
    // TagID and TagName hold column names: the key in tStyle and the display name that showRow
    // gets through its joins.
    department_->TagID = QStringLiteral("fDepartId");
    department_->TagName = QStringLiteral("fDepartName");
    picker(department_, QStringLiteral("使用部门"), 30210, QStringLiteral("|save|temp|enabled|"));
    site_ = new uclStorageSite(basic);
    site_->TagID = QStringLiteral("fSiteId");
    site_->TagName = QStringLiteral("fStoreSiteName");
    picker(site_, QStringLiteral("存放地点"), 30202, QStringLiteral("|save|temp|enabled|"));
    keeper_ = new uclKeeperSelect(basic);
    keeper_->setObjectName(QStringLiteral("uksfKeeperId"));
    keeper_->setTagID(QStringLiteral("fKeeperId"));
    picker(keeper_, QStringLiteral("保管员"), 30203, QStringLiteral("|enabled|save|"));

    auto* parentLabel = caption(QStringLiteral("资产父类"), 20410, false);
    grid->addWidget(parentLabel, row, 0);
    // The box comes from the base class, so it is placed by hand and the row is advanced here
    // instead of by the box or picker lambda.
    grid->addWidget(makeParentNameBox(), row, 1);
    ++row;
    box(f[7], false, nullptr);
    // The counter box is hidden but must exist: showRow stores the counter in it and writeNode
    // reads it back for the update.
    QLineEdit* maxId = box(f[8], false, "1");
    maxId->hide();
    // box() has already advanced the row, so the counter's label sits at row - 1. It has to be
    // looked up in the layout because box() returns just the edit; without this the caption "Max
    // ID" would stay visible beside nothing.
    if (QLayoutItem* item = grid->itemAtPosition(row - 1, 0))
        item->widget()->hide();
    maxId->setText(QStringLiteral("1"));
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    tabs_->addTab(basic, QStringLiteral("基本信息"));

    // --- 扩展属性 ---
    auto* extend = new QWidget(tabs_);
    auto* extendLayout = new QVBoxLayout(extend);
    grid_ = new SpreadGrid(extend);
    grid_->setObjectName(QStringLiteral("fpSpread1"));
    SetGridTheme(grid_);
    extendLayout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    auto* addSub = new QPushButton(QStringLiteral("+"), extend);
    addSub->setObjectName(QStringLiteral("cmdAddSub"));
    addSub->setProperty("Tag", QStringLiteral("|enabled|"));
    auto* reduceSub = new QPushButton(QStringLiteral("-"), extend);
    reduceSub->setObjectName(QStringLiteral("cmdReduceSub"));
    reduceSub->setProperty("Tag", QStringLiteral("|enabled|"));
    auto* count = new QPushButton(QStringLiteral("?"), extend);
    count->setObjectName(QStringLiteral("Command1"));
    for (QPushButton* b : {addSub, reduceSub, count}) {
        b->setFixedWidth(36);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    extendLayout->addLayout(buttons);
    tabs_->addTab(extend, QStringLiteral("扩展属性"));
    connect(addSub, &QPushButton::clicked, this, &frm_Bas_tStyle::AddExtendRow);
    connect(reduceSub, &QPushButton::clicked, this, &frm_Bas_tStyle::ReduceExtendRow);
    connect(count, &QPushButton::clicked, this, &frm_Bas_tStyle::ShowExtendRowCount);
    // Sets up the columns and headers at once, so the grid is usable before the first category is
    // shown.
    resetGrid();

    column->addWidget(tabs_, 1);
}

void frm_Bas_tStyle::resetGrid()
{
    // Dropping the rows also forgets labels that were hidden but not yet saved; the table is not
    // touched, so those labels remain stored.
    grid_->setMaxRows(0);
    grid_->setMaxCols(3);
    grid_->setHeaderText(1, QStringLiteral("ID"));
    grid_->setHeaderText(2, IsEnglish ? QStringLiteral("Property name") : QStringLiteral("属性名"));
    grid_->setHeaderText(3, IsEnglish ? QStringLiteral("Extending information") : QStringLiteral("扩展属性名"));
    // Columns 1 and 2 are hidden from the operator but still in use: writeNode tells new rows from
    // stored ones by the id in column 1, and AddExtendRow derives the next slot from the name in
    // column 2.
    grid_->setColHidden(1, true);
    grid_->setColHidden(2, true);
    grid_->setColWidth(3, 30);
    grid_->setLocked(3, -1, false);
}

void frm_Bas_tStyle::clearDetail()
{
    CodeTreeEditor::clearDetail();
    // The defaults for a new category, a residual rate of 0.03 and one service year, are set after
    // the base version has run, so that its clearing cannot undo them.
    field(QStringLiteral("txtfRemain"))->setText(QStringLiteral("0.03"));
    field(QStringLiteral("txtfFixYears"))->setText(QStringLiteral("1"));
    resetGrid();
}

void frm_Bas_tStyle::showRoot()
{
    // The root's key and caption stand in the number and name boxes.
    field(QStringLiteral("txtfStyleNo"))->setText(CodeTreeRootKey);
    if (QTreeWidgetItem* root = tree()->rootNode())
        field(QStringLiteral("txtfStyleName"))->setText(root->text(0));
    keeper_->setTextID(QString());
}

bool frm_Bas_tStyle::showRow(const QString& id, QString* error)
{
    Connection& conn = *MainConnection;
    // Left joins keep the category in the result when it has no department or site, or when the
    // one it names no longer exists; the joined name is then null.
    const Recordset rs = conn.query(
        QStringLiteral("SELECT s.*, d.fDepartName, t.fStoreSiteName FROM tStyle s "
                       "LEFT JOIN tDepartment d ON d.fDepartID = s.fDepartId "
                       "LEFT JOIN tStoreSite t ON t.fStoreID = s.fSiteId WHERE s.fStyleID = ?"),
        {id});
    // Returns before any box is changed, so a failed read does not mix two categories on screen.
    if (!HoldsRow(rs, error))
        return false;
    for (const QString& c : textColumns())
        field(QStringLiteral("txt") + c)->setText(rs.text(c));
    field(QStringLiteral("txtfBarCodeMaxID"))->setText(rs.text(QStringLiteral("fBarCodeMaxID")));
    department_->setTextID(rs.trimmed(QStringLiteral("fDepartId")));
    department_->setTextName(rs.text(QStringLiteral("fDepartName")));
    site_->setTextID(rs.trimmed(QStringLiteral("fSiteId")));
    site_->setTextName(rs.text(QStringLiteral("fStoreSiteName")));
    keeper_->setTextID(rs.trimmed(QStringLiteral("fKeeperId")));
    setShownId(id);

    // Ordered by fid because the last row matters: AddExtendRow continues from the slot name found
    // there.
    const Recordset labels = conn.query(
        QStringLiteral("SELECT fid, fExtendVal, fExtendDscp FROM tStyleExtendDscp WHERE fStyleId = ? ORDER BY fid"),
        {id});
    if (!labels.isOpen()) {
        *error = labels.error();
        return false;
    }
    grid_->setMaxRows(labels.recordCount());
    for (int r = 0; r < labels.recordCount(); ++r) {
        // Recordset rows count from 0 and grid rows from 1, so record 0 fills grid row 1. The grid
        // columns 1, 2 and 3 follow the order of the SELECT list.
        grid_->setText(1, r + 1, labels.textAt(r, 0));
        grid_->setText(2, r + 1, labels.textAt(r, 1));
        grid_->setText(3, r + 1, labels.textAt(r, 2));
    }
    return true;
}

bool frm_Bas_tStyle::checkSave()
{
    QLineEdit* remain = field(QStringLiteral("txtfRemain"));
    QLineEdit* maxId = field(QStringLiteral("txtfBarCodeMaxID"));
    QLineEdit* years = field(QStringLiteral("txtfFixYears"));
    // Done ahead of the checks, so these two boxes keep their normalised text even when the save
    // is then refused.
    remain->setText(numberText(remain->text()));
    maxId->setText(numberText(maxId->text()));
    QLineEdit* head = field(QStringLiteral("txtfBarCodeHead"));
    // Tested before the base checks, so a head with Chinese characters gets this message and the
    // focus before the base class examines anything.
    if (HasDoubleByteChars(head->text())) {
        MessageRequest r;
        r.text = QStringLiteral("名称缩写不能输入汉字！");
        r.title = QStringLiteral("输入错误");
        r.icon = MsgIcon::Critical;
        r.parent = this;
        ShowMessage(r);
        head->setFocus();
        return false;
    }
    if (!CodeTreeEditor::checkSave())
        return false;
    // The years are normalised after the base checks have passed, so those checks still see the
    // text as typed; an empty box is then saved as "0".
    years->setText(numberText(years->text()));
    remain->setText(numberText(remain->text()));
    return true;
}

TreeWrite frm_Bas_tStyle::writeNode(QString* id, QString* error)
{
    Connection& conn = *MainConnection;
    // For failures of the connection itself. GetNextSerialNo and ReadParentPath are handed the
    // error string directly, so their failures return without this helper.
    const auto failed = [&] {
        *error = conn.lastError();
        return TreeWrite::Failed;
    };
    // The category and its labels are written under this one transaction, which is committed after
    // the last label, so that they are stored together.
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failed();

    // A category directly below the root has no parent key of its own and is stored with the root
    // key as its parent.
    const QString parent = parentKey().isEmpty() ? CodeTreeRootKey : parentKey();
    // A copy, since columns are appended below and the shared static list must not grow. Every
    // column added needs its value added at the same position, because the placeholders are
    // matched by order alone.
    QStringList columns = textColumns();
    QVariantList values;
    for (const QString& c : columns)
        values << field(QStringLiteral("txt") + c)->text();
    columns << QStringLiteral("fDepartId") << QStringLiteral("fSiteId") << QStringLiteral("fKeeperId")
            << QStringLiteral("fParentID");
    values << department_->TextID() << site_->TextID() << keeper_->TextID() << parent;

    // Work goes on in a copy. The caller's id is set after the commit, so a new category whose
    // save fails still has an empty id and is inserted, not updated, on the next try.
    QString styleId = *id;
    if (styleId.isEmpty()) {
        QString parentPath;
        // Read before a serial number is drawn, so a parent that cannot be read ends the save
        // without using one.
        if (const TreeWrite read = ReadParentPath(conn, desc(), parent, &parentPath, error); read != TreeWrite::Done)
            return read;
        styleId = GetNextSerialNo(conn, QStringLiteral("tStyle"), true, error);
        if (styleId.isEmpty())
            return TreeWrite::Failed;
        columns << QStringLiteral("fStyleID") << QStringLiteral("fParentIDPath") << QStringLiteral("fBarCodeMaxID");
        values << styleId << ChildPath(desc(), parent, parentPath, styleId) << 1;
        // One placeholder for each column: 8 text columns, 4 for pickers and parent, and 3 for id,
        // path and counter make 15.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        if (!conn.exec(QStringLiteral("INSERT INTO tStyle (%1) VALUES (%2)")
                           .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       values))
            return failed();
    } else {
        // The counter is written back as it was shown; the barcode draw skips
        // codes already in the register, so a lagging counter does no harm.
        columns << QStringLiteral("fBarCodeMaxID");
        // Goes through double because numberText may write an exponent, which an integer
        // conversion would reject. A fraction is cut off, so "12.7" is stored as 12.
        values << qint64(field(QStringLiteral("txtfBarCodeMaxID"))->text().toDouble());
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        int affected = 0;
        if (!conn.exec(QStringLiteral("UPDATE tStyle SET %1 WHERE fStyleID = ?").arg(sets.join(QStringLiteral(", "))),
                       values + QVariantList{styleId}, &affected))
            return failed();
        // No row was touched, so the category is gone. Leaving here keeps labels from being
        // written for a category that does not exist.
        if (affected == 0)
            return TreeWrite::NotFound;
    }

    // The labels: hidden rows are deleted, new rows added, the others updated.
    std::vector<std::pair<int, QString>> newIds;
    for (int r = 1; r <= grid_->maxRows(); ++r) {
        const QString fid = grid_->getText(1, r).trimmed();
        const bool hidden = grid_->rowHidden(r);
        if (hidden) {
            // A hidden row without an id was added and removed again before any save, so there is
            // nothing to delete.
            if (!fid.isEmpty() && !conn.exec(QStringLiteral("DELETE FROM tStyleExtendDscp WHERE fid = ?"), {fid}))
                return failed();
            continue;
        }
        if (fid.isEmpty()) {
            const QString next = GetNextSerialNo(conn, QStringLiteral("tStyleExtendDscp"), true, error);
            if (next.isEmpty())
                return TreeWrite::Failed;
            if (!conn.exec(QStringLiteral("INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) "
                                          "VALUES (?, ?, ?, ?)"),
                           {next, styleId, grid_->getText(2, r), grid_->getText(3, r)}))
                return failed();
            // Remembered instead of put into the grid at once. If a later statement failed, the
            // grid would hold an id without a stored row, and the next save would update nothing
            // instead of inserting the label.
            newIds.emplace_back(r, next);
        } else if (!conn.exec(QStringLiteral("UPDATE tStyleExtendDscp SET fExtendDscp = ?, fExtendVal = ? WHERE fid = ?"),
                              {grid_->getText(3, r), grid_->getText(2, r), fid})) {
            return failed();
        }
    }
    if (!tx.commit())
        return failed();

    // Written: the grid takes the new ids and loses the removed rows.
    for (const auto& [r, fid] : newIds)
        grid_->setText(1, r, fid);
    // Runs from the bottom up, since deleting a row moves the rows below it. With rows 2 and 3
    // hidden, going upwards from 1 would delete row 2 and then miss the old row 3.
    for (int r = grid_->maxRows(); r >= 1; --r) {
        if (grid_->rowHidden(r))
            grid_->deleteRows(r, 1);
    }
    // Must come before the id is assigned, because the empty id is what marks a new category. The
    // box then shows the counter that was inserted.
    if (id->isEmpty())
        field(QStringLiteral("txtfBarCodeMaxID"))->setText(QStringLiteral("1"));
    *id = styleId;
    return TreeWrite::Done;
}

void frm_Bas_tStyle::AddExtendRow()
{
    const int rows = grid_->maxRows();
    if (rows == 0) {
        grid_->setMaxRows(1);
        grid_->setText(2, 1, QStringLiteral("fextend01"));
        return;
    }
    // The text after the 7 letters of "fextend" is the slot: "fextend09" gives 9, and the new row
    // becomes "fextend10". Hidden rows count too, so while "fextend05" awaits deletion in the last
    // row the next one is "fextend06". Gaps further up are not refilled, and once the last row is
    // slot 30 nothing more is added, however few rows there are.
    const int last = grid_->getText(2, rows).mid(7).toInt();
    if (last >= MaxLabels)
        return;
    grid_->setMaxRows(rows + 1);
    grid_->setText(2, rows + 1, QStringLiteral("fextend%1").arg(last + 1, 2, 10, QLatin1Char('0')));
}

void frm_Bas_tStyle::ReduceExtendRow()
{
    const int r = grid_->activeRow();
    // The range test covers a grid without rows or without an active one. Hiding keeps the id in
    // column 1, which writeNode needs for the delete.
    if (r >= 1 && r <= grid_->maxRows())
        grid_->setRowHidden(r, true);
}

void frm_Bas_tStyle::ShowExtendRowCount()
{
    // Only the count: hiding a row here would delete its label at the next save.
    MessageRequest request;
    // Rows hidden for deletion are still counted: five rows with one of them hidden give 5.
    request.text = QString::number(grid_->maxRows());
    request.title = QString();
    request.parent = this;
    ShowMessage(request);
}

} // namespace temvora
