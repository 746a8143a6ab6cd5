// The label object dialogs: a text, a barcode, a QR code, a picture and the page.
// Each works directly on one element of the template document: it shows the
// texts of some of its children, checks the inputs on OK in a fixed order (the
// first failure shows its message, focuses the input and keeps the dialog open)
// and writes them back; Cancel and the close box write nothing. A dialog never
// creates or removes elements, and leaves every child it does not list alone.
#pragma once

#include <QDialog>
#include <QDomElement>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace temvora::labels {

// Shared frame of the dialogs: the OK and Cancel picture buttons and the checks.
class LabelDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit LabelDialogBase(QWidget* parent);

protected:
    // The number check: trimmed text; empty -> "请输入" name "！"; numeric and not
    // below 0 passes; else "请输入合法的" name "，必须是数值，必须大于0。". On
    // failure the focus moves to the box.
    bool numberCheck(QLineEdit* box, const QString& name);
    // A box with the message, the focus on the input.
    void refuse(QWidget* input, const QString& message, bool selectAll = false);
    // The data list: the fixed entry, then the captions but the last.
    void fillDataList(QComboBox* list, const QString& fixedEntry, const QStringList& captions);
    // Selects DataField + 1; a value outside the list leaves no selection.
    static void selectDataField(QComboBox* list, const QString& dataField);
    // When a field entry becomes selected and values are held for it, the content
    // box takes the record's value of that field.
    void followDataList(QComboBox* list, QLineEdit* content, const QStringList* values);
    // The picture buttons under the inputs; OK runs accept-checks through onOk.
    void addButtons(QBoxLayout* layout, const QString& okName, const QString& cancelName, bool english);
    virtual void onOk() = 0;

    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// A dialog on the element its caller puts into Node before showing it; the
// inputs are filled from it when the dialog is first shown.
class NodeDialog : public LabelDialogBase {
    Q_OBJECT
public:
    using LabelDialogBase::LabelDialogBase;
    QDomElement Node;

protected:
    void showEvent(QShowEvent* event) override;
    // Fills the inputs from Node (once).
    virtual void load() = 0;
    void ensureLoaded();

private:
    bool loaded_ = false;
};

// A node dialog with a data list: the field captions and the record's values,
// and the content box the list fills when a field is chosen.
class FieldsDialog : public NodeDialog {
    Q_OBJECT
public:
    using NodeDialog::NodeDialog;
    void SetFields(const QStringList& fieldNames, const QStringList& fieldValues);

protected:
    QStringList names_, values_;
    QLineEdit* txtContent = nullptr;
    QComboBox* cboData = nullptr;
};

class frmTextSetting : public FieldsDialog {
    Q_OBJECT
public:
    explicit frmTextSetting(QWidget* parent = nullptr);

protected:
    void load() override;
    void onOk() override;

private:
    QComboBox* cboSize = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtTop = nullptr;
};

class frmBarcodeSetting : public FieldsDialog {
    Q_OBJECT
public:
    explicit frmBarcodeSetting(QWidget* parent = nullptr);

protected:
    void load() override;
    void onOk() override;

private:
    QComboBox* cboType = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtTop = nullptr;
    QLineEdit* txtHeight = nullptr;
    QComboBox* cboWideBarWidth = nullptr;
    QComboBox* cmbDimension = nullptr;
    QCheckBox* chkHumanReadable = nullptr;
};

class frmQRCodeSetting : public LabelDialogBase {
    Q_OBJECT
public:
    explicit frmQRCodeSetting(QWidget* parent = nullptr);
    void Init(const QStringList& FieldNames, const QStringList& FieldValues, QDomElement QRCodeNode);
    // 0 until the dialog is closed with OK, then 1.
    int DialogResult() const { return dialogResult_; }

protected:
    void onOk() override;

private:
    QStringList names_, values_;
    QDomElement node_;
    int dialogResult_ = 0;
    QLineEdit* txtContent = nullptr;
    QComboBox* cmbDataField = nullptr;
    QLineEdit* txtPositionX = nullptr;
    QLineEdit* txtPositionY = nullptr;
    QComboBox* cmbDimension = nullptr;
    QLineEdit* txtHeight = nullptr;
};

class frmPictureSetting : public NodeDialog {
    Q_OBJECT
public:
    explicit frmPictureSetting(QWidget* parent = nullptr);

    // The open-file chooser of the browse button (tests replace it); returns the
    // previous one. An empty chooser restores the system dialog.
    using FileChooser = std::function<QString(QWidget* owner, const QString& filter)>;
    static FileChooser SetFileChooser(FileChooser chooser);
    // The browse dialog's filter: JPEG files in either letter case.
    static QString fileFilter();

protected:
    void load() override;
    void onOk() override;

private:
    // Loads the picture the path names into the preview; false (with the
    // message) when it cannot be loaded. An empty path is an empty picture.
    bool preview();
    void browse();
    QLineEdit* txtPicturePath = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtTop = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLabel* imgPreView = nullptr;
};

class frmLabelSetting : public NodeDialog {
    Q_OBJECT
public:
    explicit frmLabelSetting(QWidget* parent = nullptr);

protected:
    void load() override;
    void onOk() override;

private:
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLineEdit* txtGap = nullptr;
    QComboBox* cboStartPrintFrom = nullptr;
};

} // namespace temvora::labels
