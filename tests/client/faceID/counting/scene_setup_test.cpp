// The scene configuration against the simulator's AI recorder: the tables
// from Config/Range and Config/Get, the delegates' editors and buttons, the
// header menus, the members pick list, the alarm dialog, Apply's body and
// time check, Refresh, and the picture manager's limits, selection, add and
// delete.
#include "face_sim_device.h"
#include "face_test_support.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_test_env.h"
#include "popup_spy.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "widget_confirmbox.h"
#include "deviceiteminfo.h"
#include "scenechannelheaderview.h"
#include "scenegroupheaderview.h"
#include "ztaiscene.h"
#include "ztfacedevbtn.h"
#include "ztpopmenuwidget.h"
#include "ztscenealarmwidget.h"
#include "ztscenechanneldelegate.h"
#include "ztscenechannelmodel.h"
#include "ztscenegroupdelegate.h"
#include "ztscenegroupmodel.h"
#include "ztsceneimagewidget.h"
#include "ztscenepopupwidget.h"
#include "ztscenesetup.h"
#include "ztsceneccountwidget.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zt_scene;

namespace {

QString T(int n)
{
    return LoadStringFromID(n);
}

QJsonObject parse(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

struct SetupRig {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 93, QStringLiteral("AI recorder")};
    zt_fake::PopupSpy popups;
    std::unique_ptr<ztAIScene> page;
    ztSceneSetup* setup = nullptr;

    SetupRig()
    {
        rec.device->m_SupportCcScenario = true;
        rec.device->m_LinkState = 0;
        page = std::make_unique<ztAIScene>(nullptr);
        page->resize(1300, 900);
        setup = page->m_pSetupScene;
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        emit page->m_pListGroup->itemClicked(page->m_pListGroup->item(0));
        EXPECT_TRUE(clienttest::waitFor([&] { return page->picturesRead() > 0; }, 20000));
        emit page->m_pBtnSetup->btnClicked();
        QTest::qWait(50);
    }
    QJsonObject stored() const { return parse(zt_devsim::scene_config_text(rec.sim->face_api())); }
    QList<QJsonObject> sets() const
    {
        QList<QJsonObject> out;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests())
            if (q.path == "/API/AI/Scenario/CC/Config/Set")
                out << parse(q.body);
        return out;
    }
    QTableView* channels() const { return setup->m_tableViewChannel; }
    QTableView* groups() const { return setup->m_tableViewGroup; }
    QRect cell(QTableView* t, int row, int col) const { return t->visualRect(t->model()->index(row, col)); }
    template <class W>
    W* editor(QTableView* t, int row, int col) const
    {
        return qobject_cast<W*>(t->indexWidget(t->model()->index(row, col)));
    }
    void apply()
    {
        QTest::mouseClick(setup->m_btnApply, Qt::LeftButton);
    }
};

} // namespace

TEST(ScenePickList, OrderSelectAllAndQuietFilling)
{
    const QString ch = T(1573), local = T(1660);
    // Local outputs first, cameras by number, whatever order comes in.
    EXPECT_EQ(ztScenePopupWidget::sortedItems({ch + "10", ch + "2", local + "->2", ch + "1", local + "->1"}),
              (QStringList{local + "->1", local + "->2", ch + "1", ch + "2", ch + "10"}));
    EXPECT_EQ(ztScenePopupWidget::sortedItems({"b", "a", "b"}), (QStringList{"a", "b", "b"}));

    ztScenePopupWidget list(nullptr);
    QSignalSpy said(&list, &ztScenePopupWidget::sendCboxReq);
    list.setItems("2", {ch + "3", ch + "1", ch + "2"}, {ch + "2", "ch1", ch + "9"});
    ASSERT_EQ(list.m_CheboxList.size(), 3);
    EXPECT_EQ(said.size(), 0) << "pre-ticking reports nothing";
    QStringList texts;
    for (QCheckBox* b : list.m_CheboxList) {
        texts << b->text();
        EXPECT_EQ(b->objectName(), QStringLiteral("2"));
    }
    EXPECT_EQ(texts, (QStringList{ch + "1", ch + "2", ch + "3"}));
    EXPECT_FALSE(list.m_CheboxList[0]->isChecked()) << "a tick differing in case does not count";
    EXPECT_TRUE(list.m_CheboxList[1]->isChecked());

    // Select all: only the two unticked report, and it ends ticked.
    list.m_CheboxSelectall->setChecked(true);
    ASSERT_EQ(said.size(), 2);
    for (const auto& s : said)
        EXPECT_EQ(s[2].toInt(), 2);
    EXPECT_TRUE(list.m_CheboxSelectall->isChecked());
    // One unticked: one report, select-all off, the others stay.
    said.clear();
    list.m_CheboxList[0]->setChecked(false);
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0], (QList<QVariant>{"2", ch + "1", 0}));
    EXPECT_FALSE(list.m_CheboxSelectall->isChecked());
    EXPECT_TRUE(list.m_CheboxList[2]->isChecked());
    // All ticked again, then select-all off: three reports of 0.
    list.m_CheboxList[0]->setChecked(true);
    said.clear();
    list.m_CheboxSelectall->setChecked(false);
    EXPECT_EQ(said.size(), 3);

    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.close();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.m_CheboxList.size(), 3) << "closing only hides it";
}

TEST(SceneAlarmDialog, PresetAndReadBack)
{
    const QString s = T(1587);
    struct Case {
        const char* buzzer;
        QString buzzerShown;
        const char* latch;
        QString latchShown;
    } cases[] = {
        {"0", T(70), "10", "10" + s},
        {"40", "40" + s, "60", "60" + s},
        {"30", "30" + s, "5", "5" + s}, // outside the choices: its own entry, read back unchanged
        {"", T(10304), "", T(10304)},   // left empty: shown as not set, read back empty
    };
    for (const Case& c : cases) {
        ztSceneAlarmWidget w(nullptr);
        w.setBuzzer(c.buzzer);
        w.setLatchTime(c.latch);
        EXPECT_EQ(w.m_CombBuzzer->currentText(), c.buzzerShown) << c.buzzer;
        EXPECT_EQ(w.m_CombLatchTime->currentText(), c.latchShown) << c.latch;
        EXPECT_EQ(w.getBuzzer(), QString(c.buzzer));
        EXPECT_EQ(w.getLatchTime(), QString(c.latch));
    }
    {
        // An empty value still offers every choice; one picked is read back.
        ztSceneAlarmWidget empty(nullptr);
        empty.setBuzzer(QString());
        empty.setLatchTime(QString());
        EXPECT_EQ(empty.m_CombBuzzer->count(), 6);
        EXPECT_EQ(empty.m_CombLatchTime->count(), 5);
        empty.m_CombBuzzer->setCurrentIndex(empty.m_CombBuzzer->findData(QStringLiteral("40")));
        empty.m_CombLatchTime->setCurrentIndex(empty.m_CombLatchTime->findData(QStringLiteral("10")));
        EXPECT_EQ(empty.getBuzzer(), QStringLiteral("40"));
        EXPECT_EQ(empty.getLatchTime(), QStringLiteral("10"));
    }
    ztSceneAlarmWidget w(nullptr);
    w.setBuzzer("20");
    EXPECT_EQ(w.m_CombBuzzer->count(), 5);
    w.m_CombBuzzer->setCurrentIndex(0);
    EXPECT_EQ(w.getBuzzer(), QStringLiteral("0"));

    // Outputs: untick A, tick B gives C, B; a ticked one the list lacks stays.
    w.setAlarmOut(QString(), {"A", "B", "C"}, {"A", "C", "Z"});
    w.show();
    QTest::mouseClick(w.m_BtnAlarmOut, Qt::LeftButton);
    ASSERT_TRUE(w.m_PopupWidget->isVisible());
    EXPECT_FALSE(w.m_PopupWidget->m_CheboxSelectall->isVisibleTo(w.m_PopupWidget));
    const QPoint under = w.m_BtnAlarmOut->mapToGlobal(QPoint(0, w.m_BtnAlarmOut->height()));
    EXPECT_LE((w.m_PopupWidget->geometry().topLeft() - under).manhattanLength(), 4) << "under the button";
    w.m_PopupWidget->m_CheboxList[0]->setChecked(false);
    w.m_PopupWidget->m_CheboxList[1]->setChecked(true);
    EXPECT_EQ(w.getAlarmOut(), (QStringList{"C", "Z", "B"}));
    w.m_PopupWidget->hide();
    QTest::mouseClick(w.m_BtnAlarmOut, Qt::LeftButton);
    EXPECT_EQ(w.getAlarmOut(), (QStringList{"C", "Z", "B"})) << "opening again changes nothing";
}

TEST(SceneHeaders, ArrowMenusEmitOncePerChoice)
{
    sceneGroupHeaderView header(Qt::Horizontal, nullptr);
    QStandardItemModel model(1, 8);
    header.setModel(&model);
    header.resize(800, 30);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    EXPECT_EQ(header.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), T(1629));
    EXPECT_FALSE(header.headerData(6, Qt::Vertical, Qt::DisplayRole).isValid());
    QSignalSpy enabled(&header, &sceneGroupHeaderView::changeEnableStateSig);
    QSignalSpy typed(&header, &sceneGroupHeaderView::changeTypeSig);
    const QRect arrow = header.arrowRect(6);
    ASSERT_FALSE(arrow.isNull());
    // A press left of the arrow, on another section, or on the arrow: only the last opens the menu.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(arrow.left() - 30, arrow.center().y()));
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, header.arrowRect(2).translated(-200, 0).center());
    EXPECT_FALSE(header.typeMenu->isVisible());
    auto choose = [&](QAction* a) {
        QTimer::singleShot(50, [&, a] {
            EXPECT_TRUE(header.typeMenu->isVisible() || header.enableMenu->isVisible());
            a->trigger();
            header.typeMenu->hide();
            header.enableMenu->hide();
        });
    };
    choose(header.vehicleAction);
    QTest::mousePress(header.viewport(), Qt::LeftButton, {}, arrow.center());
    choose(header.personAction);
    QTest::mousePress(header.viewport(), Qt::LeftButton, {}, arrow.center());
    ASSERT_EQ(typed.size(), 2);
    EXPECT_EQ(typed[0][0].toString(), QStringLiteral("Vehicle"));
    EXPECT_EQ(typed[1][0].toString(), QStringLiteral("Person"));
    EXPECT_FALSE(header.vehicleAction->isChecked());
    // The all-on entry twice: once emitted, then the mark removed.
    header.enableAction->trigger();
    header.enableAction->trigger();
    ASSERT_EQ(enabled.size(), 1);
    EXPECT_TRUE(enabled[0][0].toBool());
    EXPECT_FALSE(header.enableAction->isChecked());
}

TEST(SceneSetup, TablesEditorsAndButtonsAgainstTheRecorder)
{
    SetupRig s;
    ztSceneSetup* setup = s.setup;
    ASSERT_EQ(s.channels()->model()->rowCount(), 12);
    ASSERT_EQ(s.groups()->model()->rowCount(), 11);
    EXPECT_TRUE(setup->m_btnApply->isEnabled());
    EXPECT_EQ(s.channels()->model()->index(9, 0).data().toString(), T(1573) + "10");

    // Capacity: the device's 70000 shows clamped, but nothing is stored until committed.
    auto* cap7 = s.editor<QSpinBox>(s.channels(), 6, 2);
    ASSERT_TRUE(cap7);
    EXPECT_EQ(cap7->value(), 65535);
    EXPECT_EQ(setup->m_channelModel->m_valueMap["CH7"]["channel_capacity"].toInt(), 70000);
    auto* cap1 = s.editor<QSpinBox>(s.channels(), 0, 2);
    cap1->setFocus();
    cap1->selectAll();
    QTest::keyClicks(cap1, "345");
    QTest::keyClick(cap1, Qt::Key_Return);
    QTest::qWait(50); // the view commits an editor queued
    EXPECT_EQ(setup->m_channelModel->m_valueMap["CH1"]["channel_capacity"].toInt(), 345);
    EXPECT_EQ(setup->m_channelModel->m_valueMap["CH7"]["channel_capacity"].toInt(), 70000);

    // The own switch toggles on a press inside the box only, and never for a group member.
    const QRect box5 = ztSceneChannelDelegate::boxRect(s.cell(s.channels(), 4, 1));
    QTest::mousePress(s.channels()->viewport(), Qt::LeftButton, {}, box5.center());
    QTest::mouseRelease(s.channels()->viewport(), Qt::LeftButton, {}, box5.center());
    EXPECT_TRUE(setup->m_channelModel->m_valueMap["CH5"]["channel_switch"].toBool());
    QTest::mousePress(s.channels()->viewport(), Qt::LeftButton, {}, box5.topLeft() - QPoint(3, 0));
    EXPECT_TRUE(setup->m_channelModel->m_valueMap["CH5"]["channel_switch"].toBool());
    const QRect box1 = ztSceneChannelDelegate::boxRect(s.cell(s.channels(), 0, 1));
    QTest::mousePress(s.channels()->viewport(), Qt::RightButton, {}, box1.center());
    EXPECT_FALSE(setup->m_channelModel->m_valueMap["CH1"]["channel_switch"].toBool()) << "CH1 is in group 1";

    // Buttons report their row on release; an inactive one (CH11) reports nothing.
    QSignalSpy rule(setup->m_channelDelegate, &ztSceneChannelDelegate::channelCCSetupSig);
    const QPoint r9 = setup->m_channelDelegate->buttonRect(s.cell(s.channels(), 8, 3)).center();
    QTest::mousePress(s.channels()->viewport(), Qt::LeftButton, {}, r9);
    EXPECT_EQ(rule.size(), 0);
    // The button opens that channel's counting-rule editor in a modal dialog.
    QString editedChannel;
    QTimer::singleShot(0, [&editedChannel] {
        Dialog_Base* shown = nullptr;
        EXPECT_TRUE(clienttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<Dialog_Base*>(w))
                    if (d->isVisible() && d->findChild<ztSceneCCountWidget*>())
                        shown = d;
            return shown != nullptr;
        }));
        if (!shown)
            return;
        editedChannel = shown->findChild<ztSceneCCountWidget*>()->channelKey();
        shown->closeDialog();
    });
    QTest::mouseRelease(s.channels()->viewport(), Qt::LeftButton, {}, r9);
    EXPECT_EQ(editedChannel, QStringLiteral("CH9"));
    ASSERT_EQ(rule.size(), 1);
    EXPECT_EQ(rule[0][0].toInt(), 8);
    const QPoint r11 = setup->m_channelDelegate->buttonRect(s.cell(s.channels(), 10, 3)).center();
    QTest::mouseClick(s.channels()->viewport(), Qt::LeftButton, {}, r11);
    EXPECT_EQ(rule.size(), 1);

    // Time editors: "HH:mm:ss" round trip; the device's "08:00:00" shown.
    auto* end1 = s.editor<QTimeEdit>(s.groups(), 0, 5);
    ASSERT_TRUE(end1);
    EXPECT_EQ(end1->time(), QTime(20, 0));
    end1->setFocus();
    end1->setTime(QTime(21, 5, 3));
    QTest::keyClick(end1, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(setup->m_groupModel->m_valueMap["Group1"]["end_time"].toString(), QStringLiteral("21:05:03"));
    // The type editor of the "motion" group shows it as its own entry and keeps it.
    auto* type3 = s.editor<QComboBox>(s.groups(), 2, 6);
    ASSERT_TRUE(type3);
    EXPECT_EQ(type3->currentText(), T(146));
    type3->setFocus();
    QTest::keyClick(type3, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(setup->m_groupModel->m_valueMap["Group3"]["alarm_type"].toString(), QStringLiteral("motion"));
    auto* cap2 = s.editor<QSpinBox>(s.groups(), 1, 3);
    cap2->setFocus();
    cap2->selectAll();
    QTest::keyClicks(cap2, "1234");
    QTest::keyClick(cap2, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(setup->m_groupModel->m_valueMap["Group2"]["group_capacity"].toInt(), 1234);
}

TEST(SceneSetup, ApplyBodyTimeCheckAndRefresh)
{
    SetupRig s;
    ztSceneSetup* setup = s.setup;
    const QJsonObject before = s.stored();
    // Without edits the body carries back exactly what came, in its kinds.
    s.apply();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(225); }, 20000));
    ASSERT_EQ(s.sets().size(), 1);
    const QJsonObject body = s.sets().last();
    EXPECT_EQ(body.keys(), QStringList{"data"});
    EXPECT_EQ(body.value("data").toObject().value("channel_info").toObject(), before.value("channel_info").toObject());
    EXPECT_EQ(body.value("data").toObject().value("group_info").toObject(), before.value("group_info").toObject());
    EXPECT_FALSE(body.value("data").toObject().value("channel_info").toObject().value("CH5").toObject().contains(
        "chn_buzzer"))
        << "a field the device left out is not added";
    EXPECT_EQ(s.stored(), before);

    // The group time check, per case: a later start blocks with 484 and sends nothing.
    struct Case {
        const char* start;
        const char* end;
        bool sends;
    } cases[] = {
        {"08:00:00", "07:59:59", false}, {"08:00:00", "08:00:00", true}, {"08:00:00", "", false},
        {"", "08:00:00", true},          {"25:00:00", "08:00:00", true}, {"8:5", "08:04:00", false},
    };
    for (const Case& c : cases) {
        // Group 5 is switched off: it is checked too.
        setup->m_groupModel->setData(setup->m_groupModel->index(4, 4), c.start, RoleValue);
        setup->m_groupModel->setData(setup->m_groupModel->index(4, 5), c.end, RoleValue);
        const int n = s.sets().size();
        s.popups.clear();
        s.apply();
        if (c.sends) {
            ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(225); }, 20000)) << c.start << c.end;
            EXPECT_EQ(s.sets().size(), n + 1);
        } else {
            EXPECT_TRUE(s.popups.showedText(484)) << c.start << "-" << c.end;
            QTest::qWait(200);
            EXPECT_EQ(s.sets().size(), n);
        }
    }
    // Refresh replaces edits not applied.
    setup->m_channelModel->setData(setup->m_channelModel->index(1, 2), 999, RoleValue);
    QTest::mouseClick(setup->m_btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor(
        [&] { return setup->m_channelModel->m_valueMap["CH2"]["channel_capacity"].toInt() == 20; }, 20000));

    // No group at all: an empty group object and no check.
    setup->m_groupModel->m_valueMap.clear();
    EXPECT_EQ(setup->setBody().value("data").toObject().value("group_info").toObject(), QJsonObject());
}

TEST(SceneSetup, AnIntervalTheBoxCannotShowGoesBackAsItCame)
{
    SetupRig s;
    // The device keeps 0 as its picture interval; the box starts at 1.
    zt_devsim::scene_board(s.rec.sim->face_api(), false, true, 0);
    QTest::mouseClick(s.setup->m_btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.setup->m_deviceSeqTime == 0 && s.setup->m_shownSeqTime == 1; }, 20000));
    EXPECT_EQ(s.setup->m_sboxTime->value(), 1);
    s.popups.clear();
    s.apply();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(225); }, 20000));
    EXPECT_EQ(s.sets().last().value("data").toObject().value("ad_seqTime").toInt(-1), 0);
    EXPECT_EQ(s.stored().value("ad_seqTime").toInt(-1), 0);
    // A value the operator types goes out.
    s.setup->m_sboxTime->setValue(7);
    s.popups.clear();
    s.apply();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(225); }, 20000));
    EXPECT_EQ(s.sets().last().value("data").toObject().value("ad_seqTime").toInt(), 7);
}

TEST(SceneSetup, MembersPickListAndAlarmDialogsFromTheRows)
{
    SetupRig s;
    ztSceneSetup* setup = s.setup;
    const QString ch = T(1573);
    // Group row 0: CH1 and CH2 are its members, CH4 and CH12 count on their
    // own, CH3 is in group row 1; the free ones in key order (CH10 before CH5).
    const QPoint cam0 =
        ztSceneGroupDelegate::pictureRect(s.cell(s.groups(), 0, 1), QSize(24, 24)).center();
    QTest::mousePress(s.groups()->viewport(), Qt::LeftButton, {}, cam0);
    ztScenePopupWidget* list = setup->m_popupWidget;
    ASSERT_TRUE(list->isVisible());
    QStringList offered, ticked;
    for (QCheckBox* b : list->m_CheboxList) {
        offered << b->text();
        if (b->isChecked())
            ticked << b->text();
    }
    EXPECT_EQ(offered, (QStringList{ch + "1", ch + "2", ch + "5", ch + "6", ch + "7", ch + "8", ch + "9", ch + "10",
                                    ch + "11"}));
    EXPECT_EQ(ticked, (QStringList{ch + "1", ch + "2"}));
    const QPoint at = list->pos();
    // Tick CH9 into group 1: its switch is no longer usable.
    list->m_CheboxList[6]->setChecked(true);
    EXPECT_EQ(setup->m_channelModel->m_valueMap["CH9"]["channel_group"].toInt(), 0);
    EXPECT_FALSE(setup->m_channelModel->index(8, 1).data(RoleEnabled).toBool());
    list->close();
    const QPoint cam4 = ztSceneGroupDelegate::pictureRect(s.cell(s.groups(), 4, 1), QSize(24, 24)).center();
    QTest::mousePress(s.groups()->viewport(), Qt::LeftButton, {}, cam4);
    EXPECT_LE((list->pos() - at).manhattanLength(), 4) << "the same place for every row";
    const QPoint corner = s.groups()->mapToGlobal(QPoint(s.groups()->columnWidth(0), s.groups()->rowHeight(0)));
    EXPECT_LE((list->pos() - corner).manhattanLength(), 4);
    EXPECT_FALSE(QStringList(list->m_CheboxList.size() ? list->m_CheboxList[0]->text() : QString()).contains(ch + "9"));
    list->close();

    // The alarm dialog of CH2 (buzzer "30", outside the choices) closed
    // untouched changes nothing; of CH5 (no buzzer) leaves it missing.
    QTableView* t = s.channels();
    auto openAlarm = [&](int row) {
        const QPoint p = setup->m_channelDelegate->buttonRect(s.cell(t, row, 4)).center();
        QTest::mousePress(t->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, p);
    };
    QString title;
    facetest::onNextFrame([&](Dialog_Base* f) {
        auto* w = qobject_cast<ztSceneAlarmWidget*>(f->getMainWidget());
        ASSERT_TRUE(w);
        title = f->windowTitle();
        EXPECT_EQ(w->getBuzzer(), QStringLiteral("30"));
    });
    const QVariantMap ch2 = setup->m_channelModel->m_valueMap["CH2"];
    openAlarm(1);
    EXPECT_EQ(setup->m_channelModel->m_valueMap["CH2"], ch2);
    facetest::onNextFrame([](Dialog_Base*) {});
    openAlarm(4);
    EXPECT_FALSE(setup->m_channelModel->m_valueMap["CH5"].contains("chn_buzzer"));
    // Group row 4's dialog: a picked buzzer and an output are written back.
    facetest::onNextFrame([&](Dialog_Base* f) {
        auto* w = qobject_cast<ztSceneAlarmWidget*>(f->getMainWidget());
        ASSERT_TRUE(w);
        title = f->getDialogTitle() ? f->windowTitle() : QString();
        w->m_CombBuzzer->setCurrentIndex(2);
        QTest::mouseClick(w->m_BtnAlarmOut, Qt::LeftButton);
        ASSERT_GE(w->m_PopupWidget->m_CheboxList.size(), 3);
        EXPECT_EQ(w->m_PopupWidget->m_CheboxList[0]->text(), T(1660) + "->1");
        w->m_PopupWidget->m_CheboxList[2]->setChecked(true);
        w->m_PopupWidget->hide();
    });
    const QPoint g4 = setup->m_groupDelegate->buttonRect(s.cell(s.groups(), 4, 7)).center();
    QTest::mousePress(s.groups()->viewport(), Qt::LeftButton, {}, g4);
    QTest::mouseRelease(s.groups()->viewport(), Qt::LeftButton, {}, g4);
    EXPECT_EQ(setup->m_groupModel->m_valueMap["Group5"]["grp_buzzer"].toString(), QStringLiteral("20"));
    EXPECT_EQ(setup->m_groupModel->m_valueMap["Group5"]["grp_alarm_out"].toJsonArray(), QJsonArray{"CH1"});
}

namespace {

QString writePicture(const QTemporaryDir& dir, const QString& name, const QSize& size, const char* format,
                     QColor colour = QColor(40, 160, 90))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

void answerFile(const QString& path)
{
    QTimer::singleShot(0, [path] {
        QFileDialog* shown = nullptr;
        EXPECT_TRUE(clienttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w))
                    if (d->isVisible())
                        shown = d;
            return shown != nullptr;
        }));
        if (!shown)
            return;
        EXPECT_EQ(shown->windowTitle(), LoadStringFromID(1687));
        shown->selectFile(path);
        QMetaObject::invokeMethod(shown, "accept");
    });
}

} // namespace

TEST(ScenePictures, ManagerAgainstTheRecorder)
{
    SetupRig s;
    QTemporaryDir dir;
    const QString png = writePicture(dir, "door.png", QSize(400, 300), "PNG");
    QList<ztSceneImageWidget*> seen;
    facetest::onNextFrame([&](Dialog_Base* f) {
        auto* m = qobject_cast<ztSceneImageWidget*>(f->getMainWidget());
        ASSERT_TRUE(m);
        seen << m;
        EXPECT_EQ(f->windowTitle(), T(1686));
        EXPECT_EQ(m->names(), (QStringList{"entrance.jpg", "hall.jpg"}));
        // Added: the device keeps the Base64 as sent, the grid shows it.
        answerFile(png);
        QTest::mouseClick(m->m_btnAdd, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return m->names().contains("door.png"); }, 20000));
        // A broken picture from the device: an empty cell that can still be picked and deleted.
        emit s.setup->addImageSig("broken.jpg", QString::fromLatin1(QByteArray("not a picture").toBase64()), m);
        ASSERT_TRUE(clienttest::waitFor([&] { return m->names().contains("broken.jpg"); }, 20000));
        m->repaint();
        const QImage shot = m->grab().toImage();
        shot.save(clienttest::outputDir() + "/scene_pictures.png");
        // Sorted: broken, door, entrance, hall. door at column 1 is 200 wide, 150 tall.
        const QRect door = m->cellOf("door.png");
        EXPECT_EQ(door.topLeft(), QPoint(250, 50));
        EXPECT_EQ(QColor(shot.pixel(door.center())), QColor(40, 160, 90));
        const QRect broken = m->cellOf("broken.jpg");
        EXPECT_EQ(QColor(shot.pixel(broken.center())), QColor(shot.pixel(5, 700))) << "broken shows empty";
        EXPECT_NE(QColor(shot.pixel(m->cellOf("entrance.jpg").center())), QColor(shot.pixel(5, 700)));

        // Selection: click, control-click, gap click, drag.
        struct Sel {
            QPoint from, to;
            Qt::KeyboardModifiers mods;
            QStringList selected;
        } sels[] = {
            {broken.center(), broken.center(), {}, {"broken.jpg"}},
            {door.center(), door.center(), Qt::ControlModifier, {"broken.jpg", "door.png"}},
            {broken.center(), broken.center(), Qt::ControlModifier, {"door.png"}},
            {QPoint(240, 100), QPoint(240, 100), {}, {}},
            {QPoint(20, 40), QPoint(260, 60), {}, {"broken.jpg", "door.png"}},
        };
        for (const Sel& c : sels) {
            QTest::mousePress(m, Qt::LeftButton, c.mods, c.from);
            if (c.to != c.from) {
                QMouseEvent move(QEvent::MouseMove, c.to, Qt::NoButton, Qt::LeftButton, c.mods);
                QApplication::sendEvent(m, &move);
            }
            QTest::mouseRelease(m, Qt::LeftButton, c.mods, c.to);
            EXPECT_EQ(m->selectedNames(), c.selected) << c.from.x() << "," << c.from.y();
        }
        const QImage framed = m->grab().toImage();
        EXPECT_EQ(QColor(framed.pixel(door.left() - 1, door.center().y())), QColor(255, 85, 0));
        // Delete both: asked first (cancel keeps them), then one line each,
        // the grid loses them.
        // (the manager's own frame is open too: only the question is answered)
        int asked = 0;
        bool answer = false;
        clienttest::ModalAnswerer questions([&](Dialog_Base*, QWidget* content) {
            if (qobject_cast<Widget_ConfirmBox*>(content)) {
                ++asked;
                clienttest::answerConfirm(content, answer);
            }
        });
        QTest::mouseClick(m->m_btnDelete, Qt::LeftButton);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(m->names().contains("door.png"));
        s.popups.clear();
        answer = true;
        QTest::mouseClick(m->m_btnDelete, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return !m->names().contains("door.png"); }, 20000));
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(s.popups.lastText(), QStringLiteral("broken.jpg:Delete success!\ndoor.png:Delete success!"));
        EXPECT_EQ(m->names(), (QStringList{"entrance.jpg", "hall.jpg"}));
        EXPECT_TRUE(m->selectedNames().isEmpty());

        // A file that does not decode, one without an extension, one in a
        // format that cannot be written: each told, nothing sent.
        {
            QFile junk(dir.filePath("junk.jpg"));
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("not a picture");
            junk.close();
            const QString bare = writePicture(dir, "bare", QSize(40, 30), "PNG");
            const QString odd = writePicture(dir, "door.xyz", QSize(40, 30), "PNG");
            const struct {
                QString path;
                int text;
                const char* name;
            } bad[] = {{junk.fileName(), 10310, "junk.jpg"}, {bare, 10311, "bare"}, {odd, 10312, "door.xyz"}};
            for (const auto& b : bad) {
                s.popups.clear();
                auto addsSent = [&] {
                    int n = 0;
                    for (const zt_devsim::FaceRequest& q : s.rec.sim->face_api().requests())
                        n += q.body.find("AddImage") != std::string::npos;
                    return n;
                };
                const int adds = addsSent();
                m->addFile(b.path);
                EXPECT_EQ(s.popups.lastText(), T(b.text).arg(QLatin1String(b.name))) << b.name;
                EXPECT_EQ(addsSent(), adds);
            }
        }
        // Limits: more than 2 MB refused; 16 pictures refused.
        QFile big(dir.filePath("big.bmp"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(2 * 1024 * 1024 + 1, 'x'));
        big.close();
        m->addFile(big.fileName());
        EXPECT_TRUE(s.popups.showedText(1690));
        QMap<QString, QByteArray> sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen.insert(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QByteArray());
        m->getImageMap(sixteen);
        QTest::mouseClick(m->m_btnAdd, Qt::LeftButton);
        EXPECT_TRUE(s.popups.showedText(1419));
        m->repaint();
        EXPECT_EQ(m->cellOf("p15.jpg").topLeft(), QPoint(690, 590));
    });
    QTest::mouseClick(s.setup->m_btnImage, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(s.setup->imageWidget() == nullptr) << "the manager lives as long as its dialog";

    // The device has the file's picture: the Base64 decodes to a PNG of its size.
    std::string sent;
    for (const zt_devsim::FaceRequest& q : s.rec.sim->face_api().requests())
        if (q.body.find("\"AddImage\"") != std::string::npos && q.body.find("door.png") != std::string::npos)
            sent = parse(q.body).value("data").toObject().value("image_data").toString().toStdString();
    ASSERT_FALSE(sent.empty());
    QProcess py;
    py.start("python3", {"-c", "import sys,base64,struct;b=base64.b64decode(sys.stdin.read());"
                               "print(b[:8]==b'\\x89PNG\\r\\n\\x1a\\n', *struct.unpack('>II', b[16:24]))"});
    py.write(QByteArray::fromStdString(sent));
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("True 400 300"));
}

TEST(ScenePictures, ThumbnailPlacement)
{
    const QPoint o(30, 50);
    struct { QSize picture; QRect at; } cases[] = {
        {{200, 150}, {30, 50, 200, 150}}, {{400, 300}, {30, 50, 200, 150}}, {{100, 300}, {105, 50, 50, 150}},
        {{600, 100}, {30, 108, 200, 33}}, {{50, 40}, {105, 105, 50, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ztSceneImageWidget::thumbnailTarget(o, c.picture), c.at) << c.picture.width() << "x" << c.picture.height();
}

TEST(SceneDelegates, ATimeTheEditorCannotShowIsKeptUntilTheOperatorChangesIt)
{
    ztSceneGroupModel model;
    ztSceneGroupDelegate delegate;
    model.m_rangeMap["Group1"] = {};
    model.m_valueMap["Group1"] = QVariantMap{{"start_time", "08:00"}, {"end_time", "8:5:3"}};
    model.resetModel();
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(900, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.openPersistentEditor(model.index(0, 4));
    view.openPersistentEditor(model.index(0, 5));
    auto* start = qobject_cast<QTimeEdit*>(view.indexWidget(model.index(0, 4)));
    auto* end = qobject_cast<QTimeEdit*>(view.indexWidget(model.index(0, 5)));
    ASSERT_TRUE(start && end);
    EXPECT_EQ(end->time(), QTime(8, 5, 3));
    // Committing both untouched: the two-part time stays, the other is
    // stored back in its two-digit form.
    QMetaObject::invokeMethod(&view, "commitData", Q_ARG(QWidget*, start));
    QMetaObject::invokeMethod(&view, "commitData", Q_ARG(QWidget*, end));
    EXPECT_EQ(model.m_valueMap["Group1"]["start_time"].toString(), QStringLiteral("08:00"));
    EXPECT_EQ(model.m_valueMap["Group1"]["end_time"].toString(), QStringLiteral("08:05:03"));
    start->setTime(QTime(9, 30));
    QMetaObject::invokeMethod(&view, "commitData", Q_ARG(QWidget*, start));
    EXPECT_EQ(model.m_valueMap["Group1"]["start_time"].toString(), QStringLiteral("09:30:00"));
}

TEST(ScenePictures, DoubleClickPreviewsThePictureAndAGapOpensNothing)
{
    modeltest::Registry r;
    QImage tall(100, 300, QImage::Format_RGB32);
    tall.fill(QColor(200, 40, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(tall.save(&buffer, "PNG"));
    ztSceneImageWidget m(nullptr);
    m.getImageMap({{"a.png", png.toBase64()}, {"b.png", QByteArray("broken").toBase64()}});
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    m.repaint();
    // Scaled to height 150 and centred: 50 wide at x = 30 + 75.
    const QImage shot = m.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(130, 125)), QColor(200, 40, 40));
    EXPECT_NE(QColor(shot.pixel(60, 125)), QColor(200, 40, 40));
    QString title;
    QSize shown;
    facetest::onNextFrame([&](Dialog_Base* f) {
        title = f->windowTitle();
        if (auto* l = qobject_cast<QLabel*>(f->getMainWidget()))
            shown = l->pixmap(Qt::ReturnByValue).isNull() ? QSize() : l->pixmap(Qt::ReturnByValue).size();
    });
    QTest::mouseDClick(&m, Qt::LeftButton, {}, m.cellOf("a.png").center());
    EXPECT_EQ(title, QStringLiteral("a.png"));
    EXPECT_EQ(shown, QSize(166, 500)) << "enlarged to the 700 x 500 preview, proportions kept";
    // The gap between the cells: the selection is cleared and nothing opens.
    bool opened = false;
    QTimer::singleShot(300, [&] { opened = QApplication::activeModalWidget() != nullptr; });
    QTest::mouseDClick(&m, Qt::LeftButton, {}, QPoint(240, 100));
    QTest::qWait(500);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(m.selectedNames().isEmpty());
}
