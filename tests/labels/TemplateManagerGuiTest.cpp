// The template manager on both engines: it opens on the current template,
// designs a new one with the mouse, stores it under a checked name, copies,
// deletes and marks templates, and reports what it could not store. It also
// renders the manager in both languages when TEMVORA_RENDER_DIR names a folder.
#include "labels/LabelDialogs.h"
#include "labels/LabelTemplateStore.h"
#include "labels/LabelsRegistration.h"
#include "labels/frmLabelSetting11.h"

#include "DesignerMouse.h"
#include "MessageRecorder.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "formkit/FormRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QPushButton>
#include <deque>
#include <gtest/gtest.h>

using namespace temvora;
using namespace temvora::labels;
using temvora::test::Drag;
using temvora::test::MessageRecorder;

namespace {

constexpr int kTwipsPx = LabelDefine::kTwipsPerPixel;

class TemplateManagerTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previous_ = frmLabelSetting11::SetNamePrompt([this](QWidget*, const QString& prompt, const QString& title) {
            prompts.push_back(prompt + QLatin1Char('|') + title);
            std::optional<QString> a;
            if (!answers.empty()) {
                a = answers.front();
                answers.pop_front();
            }
            return a;
        });
    }
    void TearDown() override
    {
        frmLabelSetting11::SetNamePrompt(previous_);
        DbTest::TearDown();
    }
    QString storedXml(const QString& name)
    {
        QString xml;
        EXPECT_EQ(LabelTemplateStore(db()).read(name, &xml), LabelTemplateStore::Result::Ok) << name.toStdString();
        return xml;
    }
    QString currentName()
    {
        QString name, xml;
        LabelTemplateStore(db()).readCurrent(&name, &xml);
        return name;
    }

    MessageRecorder boxes;
    std::deque<std::optional<QString>> answers; // nullopt: Cancel
    QStringList prompts;
    frmLabelSetting11::NamePrompt previous_;
};

} // namespace

TEST_P(TemplateManagerTest, OpensOnTheCurrentTemplateAndDesignsANewOne)
{
    frmLabelSetting11 form;
    form.show();
    ASSERT_EQ(form.templateList()->count(), 1);
    const QString shipped = form.templateList()->currentText();
    EXPECT_EQ(form.editedName(), shipped);
    EXPECT_EQ(form.designer()->GetXml(), storedXml(shipped));
    EXPECT_TRUE(form.designer()->SettingMode());
    EXPECT_EQ(form.designer()->bindingFields().size(), 22);
    EXPECT_FALSE(form.toolbar()->actions().at(4)->isEnabled()); // test print waits for the label output
    EXPECT_EQ(boxes.count(), 0);

    // A new template, designed with the mouse.
    form.runToolbarKey(QStringLiteral("add"));
    EXPECT_TRUE(form.editedName().isEmpty());
    LabelDefine* d = form.designer();
    const QRect c = d->canvasRect();
    auto canvasPx = [&](int x, int y) { return QPoint((c.left() + x) / kTwipsPx, (c.top() + y) / kTwipsPx); };
    Drag(d, QPoint((240 + 60) / kTwipsPx, (240 + 60) / kTwipsPx), canvasPx(600, 300));
    Drag(d, QPoint((240 + 105) / kTwipsPx, (600 + 45) / kTwipsPx), canvasPx(1005, 1200));
    ASSERT_EQ(d->document().count(ObjectKind::Text), 1);
    ASSERT_EQ(d->document().count(ObjectKind::Barcode), 1);
    // Moved: held at its corner plus 60, 60 and dropped at 2400, 1800.
    const QRect b = *d->objectRect(ObjectKind::Barcode, 0);
    Drag(d, canvasPx(b.left() + 60, b.top() + 60), canvasPx(2400, 1800));
    const QDomElement barcode = d->document().record(ObjectKind::Barcode, 0);
    EXPECT_EQ(LabelTemplate::child(barcode, QStringLiteral("Left")), QStringLiteral("41")); // 2347 twips
    EXPECT_EQ(LabelTemplate::child(barcode, QStringLiteral("Top")), QStringLiteral("31"));  // 1749 twips

    // Nothing stored yet: set default asks for a save first.
    form.SetDefault();
    EXPECT_TRUE(boxes.contains(QStringLiteral("请先保存！")));

    // Cancel and an existing name are refused; a new name is stored and reloaded.
    answers = {std::nullopt, shipped, QStringLiteral("新标签")};
    boxes.clear();
    form.runToolbarKey(QStringLiteral("save"));
    form.runToolbarKey(QStringLiteral("save"));
    form.runToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(prompts.value(0), QStringLiteral("请输入标签名：|提示"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("标签名错误，无法保存！"), QStringLiteral("重名！"),
                                          QStringLiteral("已保存!")}));
    EXPECT_EQ(form.editedName(), QStringLiteral("新标签"));
    EXPECT_EQ(form.templateList()->currentText(), QStringLiteral("新标签"));
    const QString designed = d->GetXml();
    EXPECT_EQ(storedXml(QStringLiteral("新标签")), designed);

    // A fresh manager loads the stored text and gives back the same bytes.
    LabelDefine again;
    ASSERT_TRUE(again.LoadData(storedXml(QStringLiteral("新标签"))));
    EXPECT_EQ(again.GetXml(), designed);

    // Set default: only the new template is current.
    boxes.clear();
    form.SetDefault();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("OK!")});
    EXPECT_EQ(currentName(), QStringLiteral("新标签"));
}

TEST_P(TemplateManagerTest, SaveAsDeleteAndTheLock)
{
    frmLabelSetting11 form;
    form.show();
    const QString shipped = form.editedName();
    const QString original = storedXml(shipped);

    // Save as: a copy, not current, which becomes the edited template.
    answers = {QStringLiteral("Copy")};
    form.runToolbarKey(QStringLiteral("saveas"));
    EXPECT_EQ(prompts.value(0), QStringLiteral("请输入另存标签名：|提示"));
    EXPECT_EQ(form.editedName(), QStringLiteral("Copy"));
    EXPECT_EQ(storedXml(QStringLiteral("Copy")), original);
    EXPECT_EQ(storedXml(shipped), original);
    EXPECT_EQ(currentName(), shipped);

    // A change saved under the edited name updates that row only.
    LabelTemplate::setChild(form.designer()->document().label(), QStringLiteral("Gap"), QStringLiteral("4"));
    boxes.clear();
    form.runToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已保存!")});
    EXPECT_TRUE(storedXml(QStringLiteral("Copy")).contains(QStringLiteral("<Gap>4</Gap>")));
    EXPECT_EQ(storedXml(shipped), original);

    // Deleting: No changes nothing; the current template is refused; another is
    // deleted and the list's first entry is loaded.
    boxes.clear();
    boxes.answers = {MsgResult::No};
    form.runToolbarKey(QStringLiteral("delete"));
    EXPECT_EQ(form.templateList()->count(), 2);
    form.templateList()->setCurrentIndex(0);
    QMetaObject::invokeMethod(form.templateList(), "activated", Q_ARG(int, 0));
    EXPECT_EQ(form.editedName(), shipped);
    boxes.clear();
    form.runToolbarKey(QStringLiteral("delete"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("当前标签格式为默认标签，不可删除！")));
    form.templateList()->setCurrentIndex(1);
    QMetaObject::invokeMethod(form.templateList(), "activated", Q_ARG(int, 1));
    form.runToolbarKey(QStringLiteral("delete"));
    EXPECT_EQ(form.templateList()->count(), 1);
    EXPECT_EQ(form.editedName(), shipped);
    EXPECT_EQ(form.designer()->GetXml(), original);

    // Lock: dragging off; "add" unlocks again.
    EXPECT_FALSE(form.locked());
    form.lockButton()->click();
    EXPECT_TRUE(form.locked());
    EXPECT_FALSE(form.designer()->dragMode());
    EXPECT_EQ(form.lockButton()->text(), QStringLiteral("解锁"));
    form.runToolbarKey(QStringLiteral("add"));
    EXPECT_FALSE(form.locked());
    EXPECT_TRUE(form.designer()->dragMode());
    EXPECT_EQ(form.lockButton()->text(), QStringLiteral("锁定"));
    form.lockButton()->click();
    EXPECT_TRUE(form.locked());
}

TEST_P(TemplateManagerTest, ReportsWhatItCouldNotStore)
{
    frmLabelSetting11 form;
    form.show();
    answers = {QStringLiteral("B")};
    form.runToolbarKey(QStringLiteral("saveas"));
    ASSERT_EQ(form.editedName(), QStringLiteral("B"));

    // Another workstation deletes B: a save is not reported as saved, nor is a
    // set default, which leaves the mark where it was.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    ASSERT_EQ(LabelTemplateStore(*other).remove(QStringLiteral("B")), LabelTemplateStore::Result::Ok);
    const QString shipped = currentName();
    boxes.clear();
    form.runToolbarKey(QStringLiteral("save"));
    form.SetDefault();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_FALSE(boxes.contains(QStringLiteral("已保存!")));
    EXPECT_FALSE(boxes.contains(QStringLiteral("OK!")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("已不存在")));
    EXPECT_EQ(currentName(), shipped);

    // A name stored by another workstation after this list was read is refused.
    ASSERT_EQ(LabelTemplateStore(*other).insert(QStringLiteral("C"), QStringLiteral("<a/>")),
              LabelTemplateStore::Result::Ok);
    answers = {QStringLiteral("C")};
    boxes.clear();
    form.runToolbarKey(QStringLiteral("saveas"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("重名！")});
    EXPECT_EQ(storedXml(QStringLiteral("C")), QStringLiteral("<a/>"));
}

TEST_P(TemplateManagerTest, DeletingTheLastTemplateLeavesANewOne)
{
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tLabelDefine SET fCurrent = 0")));
    frmLabelSetting11 form;
    form.show();
    // No current template: nothing selected, no document until "add".
    EXPECT_TRUE(form.editedName().isEmpty());
    EXPECT_FALSE(form.designer()->hasDocument());
    boxes.clear();
    form.runToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(boxes.count(), 1); // reported as an error, nothing asked
    EXPECT_TRUE(prompts.isEmpty());

    form.templateList()->setCurrentIndex(0);
    QMetaObject::invokeMethod(form.templateList(), "activated", Q_ARG(int, 0));
    form.runToolbarKey(QStringLiteral("delete"));
    EXPECT_EQ(form.templateList()->count(), 0);
    EXPECT_TRUE(form.editedName().isEmpty());
    EXPECT_TRUE(form.designer()->hasDocument());
    EXPECT_EQ(form.designer()->GetXml(), LabelTemplate::BlankXml());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tLabelDefine")).toInt(), 0);
}

TEST_P(TemplateManagerTest, IsRegisteredAndRendersInBothLanguages)
{
    RegisterLabels();
    std::unique_ptr<QWidget> registered(FormRegistry::instance().create(QStringLiteral("frmLabelSetting11")));
    ASSERT_TRUE(registered);
    EXPECT_TRUE(qobject_cast<frmLabelSetting11*>(registered.get()));

    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    if (dir.isEmpty() || !isSqlite())
        return;
    for (bool english : {false, true}) {
        IsEnglish = english;
        frmLabelSetting11 form;
        form.resize(form.sizeHint());
        form.show();
        QTest::qWait(20);
        form.grab().save(QDir(dir).filePath(english ? QStringLiteral("manager-en.png")
                                                    : QStringLiteral("manager-zh.png")));
        form.designer()->SetDragMode(false);
        QTimer::singleShot(50, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                w->grab().save(QDir(dir).filePath(english ? QStringLiteral("barcode-en.png")
                                                          : QStringLiteral("barcode-zh.png")));
                w->close();
            }
        });
        const QRect b = *form.designer()->objectRect(ObjectKind::Barcode, 0);
        const QRect c = form.designer()->canvasRect();
        QTest::mouseDClick(form.designer(), Qt::LeftButton, {},
                           QPoint((c.left() + b.center().x()) / kTwipsPx, (c.top() + b.center().y()) / kTwipsPx));
        // The other dialogs, on the records of the shown template.
        LabelTemplate& doc = form.designer()->document();
        const QString suffix = english ? QStringLiteral("-en.png") : QStringLiteral("-zh.png");
        auto render = [&](QDialog& d, const char* name) {
            d.show();
            QTest::qWait(10);
            d.grab().save(QDir(dir).filePath(QString::fromLatin1(name) + suffix));
            d.close();
        };
        {
            frmTextSetting d;
            d.Node = doc.record(ObjectKind::Text, 1);
            d.SetFields(AssetLabelFieldCaptions(), {});
            render(d, "text");
        }
        {
            frmQRCodeSetting d;
            d.Init(AssetLabelFieldCaptions(), {}, doc.append(ObjectKind::QRCode));
            render(d, "qr");
        }
        {
            frmLabelSetting d;
            d.Node = doc.label();
            render(d, "page");
        }
    }
    IsEnglish = false;
}

TEMVORA_INSTANTIATE_DB_TEST(TemplateManagerTest);
