// The face-detection alarm policies of the AI alarm linkage page against the
// simulator's face recorders on loopback: the table model's roles and
// writes, the cells' icons and editors under real mouse and keys, the
// Modify body with every member of every group, the linkage and schedule
// editors, and the copy of all AI settings from one recorder to others.
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "widget_confirmbox.h"
#include "ztalarmconfigbtn.h"
#include "ztalarmcopywidget.h"
#include "ztalarmfddelegate.h"
#include "ztalarmfdmodel.h"
#include "ztalarmoutwidget.h"
#include "ztalarmwidget.h"
#include "ztequipmentmodel.h"
#include "ztfacedevbtn.h"
#include "ztfdalarmschedulewidget.h"
#include "ztfdalarmwidget.h"
#include "ztscheduleframe.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"

#include <QStackedWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QJsonObject apJson(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Three AI recorders of the simulator, in id order.
struct ApWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice a{devices, 71, QStringLiteral("NVR A")};
    zt_fake::FaceSimDevice b{devices, 72, QStringLiteral("NVR B")};
    zt_fake::FaceSimDevice c{devices, 73, QStringLiteral("NVR C")};
    zt_fake::PopupSpy popups;
    ApWorld()
    {
        for (zt_fake::FaceSimDevice* f : all()) {
            DeviceIteminfo* d = f->device;
            d->m_SupportFaceAttribute = d->m_SupportAiPidLcd = d->m_SupportAiCC = d->m_SupportFaceAttendance = true;
            f->sim->face_api().alarm_linkage().set_channels(4);
        }
    }
    QList<zt_fake::FaceSimDevice*> all() { return {&a, &b, &c}; }
    bool ok() { return a.ok && b.ok && c.ok; }
    // The AI paths a device was asked, with their bodies.
    static QList<QPair<QString, QJsonObject>> requests(zt_fake::FaceSimDevice& f)
    {
        QList<QPair<QString, QJsonObject>> out;
        for (const zt_devsim::FaceRequest& r : f.sim->face_api().requests()) {
            const QString p = QString::fromStdString(r.path);
            if (p.startsWith("/API/AI/") && p != QLatin1String("/API/AI/processAlarm/Get"))
                out << qMakePair(p, apJson(r.body));
        }
        return out;
    }
    static QStringList paths(zt_fake::FaceSimDevice& f)
    {
        QStringList out;
        for (const auto& r : requests(f))
            out << r.first;
        return out;
    }
};

void apClick(ztAlarmWidget& page, const QString& name)
{
    const QList<QListWidgetItem*> items = page.m_pListGroup->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    page.m_pListGroup->setCurrentItem(items.at(0));
    page.OnSingleClicked(items.at(0));
}

QModelIndex at(ztAlarmWidget& page, int row, int column)
{
    return page.m_pFDModel->index(row, column);
}

// Answers the next modal dialog holding a `Dialog` once it shows.
template <class Dialog, class Answer> void whenShown(Answer answer)
{
    QTimer::singleShot(0, [answer] {
        auto tries = std::make_shared<int>(0);
        QTimer* t = new QTimer;
        QObject::connect(t, &QTimer::timeout, [t, answer, tries] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (Dialog* d = w->findChild<Dialog*>()) {
                    t->stop();
                    t->deleteLater();
                    answer(d);
                    return;
                }
            }
            if (++*tries > 200) {
                t->stop();
                t->deleteLater();
            }
        });
        t->start(20);
    });
}

} // namespace

TEST(AiPolicyModel, RolesAndWrites)
{
    modeltest::Registry r;
    QStringList headers{"  ", "a", "b", "c", "d", "e", "f", "g"};
    ztalarmFDmodel m(headers);
    EXPECT_EQ(m.columnCount(), 8);
    EXPECT_EQ(m.rowCount(), 0);
    const QJsonArray configs{QJsonObject{{"ChnAlarmOut", QJsonArray{QJsonArray{}, QJsonArray{}}}}};
    const QJsonObject outs{{"Local", QJsonArray{"Local->1"}}};
    auto row = [&](int policy, int canDel) {
        return QMap<QString, QVariant>{{"Policy", policy},       {"Name", QStringLiteral("G%1").arg(policy)},
                                       {"EnableAlarm", 1},      {"CanDel", canDel},
                                       {"Similarity", 80},      {"PolicyConfigs", configs},
                                       {"EnableChnAlarm", QJsonArray{5}}, {"AlarmOut", outs}};
    };
    m.setAlarmInfo({{0, row(0, 0)}, {1, row(1, 0)}, {2, row(2, 0)}, {3, row(3, 0)}, {4, row(1, 1)}});
    EXPECT_EQ(m.rowCount(), 5);
    // Column 3: the fixed policy's name where the group cannot be deleted
    // (nothing for a policy without a name), the policy under the edit role
    // otherwise.
    const struct {
        int row;
        QVariant display, edit;
    } column3[] = {{0, LoadStringFromID(1021), QVariant()}, {1, LoadStringFromID(1022), QVariant()},
                   {2, LoadStringFromID(1023), QVariant()}, {3, QVariant(), QVariant()},
                   {4, QVariant(), 1}};
    for (const auto& c : column3) {
        EXPECT_EQ(m.index(c.row, 3).data(Qt::DisplayRole), c.display) << c.row;
        EXPECT_EQ(m.index(c.row, 3).data(Qt::EditRole), c.edit) << c.row;
    }
    EXPECT_EQ(m.index(4, 0).data(Qt::EditRole), 1);
    EXPECT_EQ(m.index(4, 1).data(Qt::EditRole), QStringLiteral("G1"));
    EXPECT_EQ(m.index(4, 2).data(Qt::EditRole), 1);
    EXPECT_EQ(m.index(4, 4).data(Qt::EditRole), 80);
    EXPECT_EQ(m.index(4, 5).data(Qt::EditRole).toJsonArray(), configs);
    EXPECT_EQ(m.index(4, 6).data(Qt::EditRole).toJsonArray(), configs);
    EXPECT_EQ(m.index(4, 7).data(Qt::EditRole).toJsonArray(), QJsonArray{5});
    EXPECT_EQ(m.index(4, 5).data(ztalarmFDmodel::AlarmOutRole).toJsonObject(), outs);
    EXPECT_FALSE(m.index(4, 4).data(ztalarmFDmodel::AlarmOutRole).isValid());
    EXPECT_EQ(m.index(4, 1).data(Qt::DisplayRole), QVariant());
    EXPECT_EQ(m.index(0, 6).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Writes: which columns take an edit, and what changes.
    const struct {
        int column;
        QVariant value;
        bool taken;
        const char* key;
    } writes[] = {{0, 0, true, "Policy"},        {1, QStringLiteral("New"), true, "Name"},
                  {2, 0, false, "EnableAlarm"},   {3, 0, true, "Policy"},
                  {4, 50, false, "Similarity"},   {5, QJsonArray{1}, true, "PolicyConfigs"},
                  {6, QJsonArray{2}, true, "PolicyConfigs"}, {7, QJsonArray{3}, true, "EnableChnAlarm"}};
    for (const auto& w : writes) {
        const QVariant before = m.rows().value(4).value(w.key);
        EXPECT_EQ(m.setData(m.index(4, w.column), w.value, Qt::EditRole), w.taken) << w.column;
        EXPECT_EQ(m.rows().value(4).value(w.key), w.taken ? w.value : before) << w.column;
    }
    EXPECT_FALSE(m.setData(m.index(4, 1), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(m.setData(m.index(4, 1), QVariant(), Qt::EditRole));
    EXPECT_EQ(m.flags(m.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_TRUE(m.flags(m.index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_EQ(m.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal), QStringLiteral("a"));
    EXPECT_FALSE(m.headerData(1, Qt::Vertical).isValid());
    // An empty answer keeps the rows; the slots store without a signal.
    m.setAlarmInfo({});
    EXPECT_EQ(m.rowCount(), 5);
    m.Setsimilaritydata(1, 61);
    m.SetEnabledata(1, 0);
    EXPECT_EQ(m.rows().value(1).value("Similarity"), 61);
    EXPECT_EQ(m.rows().value(1).value("EnableAlarm"), 0);
    m.SetEnabledata(9, 1);
    EXPECT_EQ(m.rows().value(9).value("EnableAlarm"), 1);
}

TEST(AiPolicyCells, ChannelFlagsTriggerNamesAndSquares)
{
    modeltest::Registry r;
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << LoadStringFromID(1573) + QString::number(i);
    EXPECT_EQ(ztalarmFDdelegate::getChannelList(ten, QJsonArray{5, 2}),
              (QStringList{ten.at(0), ten.at(2), ten.at(9)}));
    const struct {
        QJsonArray flags;
        QStringList chosen;
        QJsonArray written;
    } cases[] = {
        {QJsonArray{5, 2}, {ten.at(1), ten.at(8)}, QJsonArray{2, 1}},
        // Bits of channels past the policy's stay as they were.
        {QJsonArray{0, 0xF0}, {ten.at(0)}, QJsonArray{1, 0xF0}},
        // A short array grows up to the policy's channels only.
        {QJsonArray{}, {ten.at(9)}, QJsonArray{0, 2}},
        {QJsonArray{0xFF, 3}, {}, QJsonArray{0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ztalarmFDdelegate::channelFlags(ten, c.chosen, c.flags), c.written)
            << QJsonDocument(c.flags).toJson().toStdString();
    // A name outside the policy's channels is never grown to.
    EXPECT_EQ(ztalarmFDdelegate::channelFlags(ten, QStringList{LoadStringFromID(1573) + "40"}, QJsonArray{1}),
              (QJsonArray{0, 0}));
    EXPECT_EQ(ztalarmFDdelegate::getTriggerList(QJsonObject{
                  {"Local", QJsonArray{"Local->1"}}, {"Ipc", QJsonArray{QJsonObject{{"Channel", 2}, {"AlarmOutCnt", 1}}}}}),
              (QStringList{"Local->1", "IP" + LoadStringFromID(1573) + "3->1"}));
    const struct {
        QRect cell;
        QRect square;
    } squares[] = {{QRect(0, 0, 100, 40), QRect(37, 7, 25, 25)}, {QRect(10, 40, 101, 40), QRect(48, 47, 25, 25)}};
    for (const auto& s : squares)
        EXPECT_EQ(ztalarmFDdelegate::iconSquare(s.cell), s.square);
}

TEST(AiPolicyTable, EditsFromTheCellsReachTheDeviceWithEveryMember)
{
    ApWorld w;
    ASSERT_TRUE(w.ok());
    ztAlarmWidget page(nullptr);
    page.resize(1200, 700);
    page.show();
    apClick(page, "NVR A");
    ASSERT_EQ(page.m_pFDModel->rowCount(), 5);
    ASSERT_TRUE(page.m_FDtabelView->isVisible());
    EXPECT_TRUE(page.m_pBtnFDSave->isVisible());
    QTableView* view = page.m_FDtabelView;
    // Persistent editors: name, switch and similarity on every row, the
    // policy combo only from row 3 on; row 2 reads "<=".
    for (int row = 0; row < 5; ++row) {
        EXPECT_NE(qobject_cast<QLineEdit*>(view->indexWidget(at(page, row, 1))), nullptr) << row;
        EXPECT_NE(qobject_cast<ztFaceAlarmEnable*>(view->indexWidget(at(page, row, 2))), nullptr) << row;
        auto* similarity = qobject_cast<ZTFaceAlarmSimilarity*>(view->indexWidget(at(page, row, 4)));
        ASSERT_NE(similarity, nullptr) << row;
        EXPECT_EQ(similarity->prefix()->text(), row == 2 ? QStringLiteral("<=") : QStringLiteral(">=")) << row;
        EXPECT_EQ(view->indexWidget(at(page, row, 3)) != nullptr, row >= 3) << row;
    }
    // The device's first answer, as it sent it.
    QJsonArray read;
    {
        QString path;
        QJsonObject body;
        ASSERT_TRUE(page.requestOf(27, path, body));
        read = body.value("data").toObject().value("Group").toArray();
    }
    ASSERT_EQ(read.size(), 5);
    EXPECT_TRUE(read.at(4).toObject().contains("Priority")) << "a member the page does not edit";

    // Rename row 4 by keys, switch row 3's alarm off, turn row 4's policy
    // with its status icon, tick a channel of row 3 in the chooser.
    auto* name = qobject_cast<QLineEdit*>(view->indexWidget(at(page, 4, 1)));
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, "Night staff");
    QTest::keyClick(name, Qt::Key_Return);
    auto* enable = qobject_cast<ztFaceAlarmEnable*>(view->indexWidget(at(page, 3, 2)));
    ASSERT_TRUE(enable->button()->getBtnStatus());
    QTest::mouseClick(enable->button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!enable->button()->getBtnStatus(), 3000);
    EXPECT_EQ(page.m_pFDModel->rows().value(4).value("Name").toString(), QStringLiteral("Night staff"));
    QTRY_COMPARE_WITH_TIMEOUT(page.m_pFDModel->rows().value(3).value("EnableAlarm").toInt(), 0, 3000);
    const int policy4 = at(page, 4, 0).data(Qt::EditRole).toInt();
    const QRect icon = ztalarmFDdelegate::iconSquare(view->visualRect(at(page, 4, 0)));
    // Just outside the square: nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, icon.topLeft() - QPoint(1, 1));
    EXPECT_EQ(at(page, 4, 0).data(Qt::EditRole).toInt(), policy4);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, icon.center());
    EXPECT_EQ(at(page, 4, 0).data(Qt::EditRole).toInt(), 1 - policy4);
    // Fixed rows never toggle.
    const QRect fixed = ztalarmFDdelegate::iconSquare(view->visualRect(at(page, 1, 0)));
    const int policy1 = at(page, 1, 0).data(Qt::EditRole).toInt();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, fixed.center());
    EXPECT_EQ(at(page, 1, 0).data(Qt::EditRole).toInt(), policy1);
    // The chooser: channel 2 ticked, OK; a second run cancelled changes nothing.
    const QJsonArray flagsBefore = at(page, 3, 7).data(Qt::EditRole).toJsonArray();
    const QRect channels = ztalarmFDdelegate::iconSquare(view->visualRect(at(page, 3, 7)));
    whenShown<ztAlarmOutWidget>([](ztAlarmOutWidget* chooser) {
        for (QCheckBox* box : chooser->findChildren<QCheckBox*>())
            if (box->text() == LoadStringFromID(1573) + "2")
                QTest::mouseClick(box, Qt::LeftButton);
        for (QPushButton* b : chooser->findChildren<QPushButton*>())
            if (b->text() == LoadStringFromID(754))
                b->click();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, channels.center());
    const QJsonArray flagsAfter = at(page, 3, 7).data(Qt::EditRole).toJsonArray();
    EXPECT_EQ(flagsAfter.at(0).toInt(), flagsBefore.at(0).toInt() | 2);
    bool cancelledShown = false;
    whenShown<ztAlarmOutWidget>([&cancelledShown](ztAlarmOutWidget* chooser) {
        cancelledShown = true;
        for (QCheckBox* box : chooser->findChildren<QCheckBox*>())
            QTest::mouseClick(box, Qt::LeftButton);
        for (QPushButton* b : chooser->findChildren<QPushButton*>())
            if (b->text() == LoadStringFromID(755))
                b->click();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, channels.center(), QApplication::doubleClickInterval() + 100);
    EXPECT_TRUE(cancelledShown);
    EXPECT_EQ(at(page, 3, 7).data(Qt::EditRole).toJsonArray(), flagsAfter);

    // Save: every group whole, in row order, with the edits.
    w.popups.clear();
    QTest::mouseClick(page.m_pBtnFDSave, Qt::LeftButton);
    EXPECT_FALSE(page.waiting());
    EXPECT_TRUE(w.popups.showedText(225)) << w.popups.lastText().toStdString();
    const auto sent = ApWorld::requests(w.a);
    ASSERT_EQ(sent.last().first, QStringLiteral("/API/AI/FDGroup/Modify"));
    QJsonArray expected = read;
    QJsonObject g3 = expected.at(3).toObject(), g4 = expected.at(4).toObject();
    g3.insert("EnableAlarm", 0);
    g3.insert("EnableChnAlarm", flagsAfter);
    g4.insert("Name", "Night staff");
    g4.insert("Policy", 1 - policy4);
    expected[3] = g3;
    expected[4] = g4;
    const QJsonObject want{{"version", "1.0"}, {"data", QJsonObject{{"Group", expected}}}};
    const QJsonArray got = sent.last().second.value("data").toObject().value("Group").toArray();
    for (int i = 0; i < expected.size() && i < got.size(); ++i)
        for (const QString& k : expected.at(i).toObject().keys() + got.at(i).toObject().keys())
            EXPECT_EQ(got.at(i).toObject().value(k), expected.at(i).toObject().value(k)) << i << " " << k.toStdString();
    EXPECT_EQ(sent.last().second, want);
    // The device keeps them: a refresh reads the same groups back.
    page.m_pBtnFDRefresh->click();
    QString path;
    QJsonObject body;
    ASSERT_TRUE(page.requestOf(27, path, body));
    EXPECT_EQ(body.value("data").toObject().value("Group").toArray(), expected);

    // A refused Modify keeps the edits and says so, in each form the
    // device refuses: a failing entry, a scalar code, no "Result" at all.
    zt_devsim::set_face_item_failure(w.a.sim->face_api(), "AI_modifyGroup", 1);
    w.popups.clear();
    page.m_pBtnFDSave->click();
    // The device's code is said beside the failure.
    EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1171) + " (1)");
    zt_devsim::set_face_item_failure(w.a.sim->face_api(), "AI_modifyGroup", 0);
    for (zt_devsim::FaceFault fault : {zt_devsim::FaceFault::ResultError, zt_devsim::FaceFault::NoResult}) {
        w.a.sim->face_api().set_fault("/API/AI/FDGroup/Modify", fault);
        w.popups.clear();
        page.m_pBtnFDSave->click();
        EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1171) + (fault == zt_devsim::FaceFault::NoResult ? "" : " (1)"))
            << int(fault);
        EXPECT_FALSE(w.popups.showedText(225)) << int(fault);
        EXPECT_FALSE(page.waiting());
    }
    EXPECT_EQ(page.m_pFDModel->rows().value(4).value("Name").toString(), QStringLiteral("Night staff"));
}

TEST(AiPolicyTable, AReadThatWorksSaysNothingAndOneThatFailsSaysWhy)
{
    struct Case {
        const char* path;
        zt_devsim::FaceFault fault;
        int text; // 0: no pop-up at all
    } const cases[] = {
        {nullptr, zt_devsim::FaceFault::None, 0},
        {"/API/AI/FDGroup/Get", zt_devsim::FaceFault::ResultError, 1527},
        {"/API/AI/FDGroup/Get", zt_devsim::FaceFault::NoResult, 1527},
        {"/API/AI/FDGroup/Get", zt_devsim::FaceFault::NotJson, 10622},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        ApWorld w;
        ASSERT_TRUE(w.ok());
        if (c.path)
            w.a.sim->face_api().set_fault(c.path, c.fault);
        ztAlarmWidget page(nullptr);
        page.resize(1200, 700);
        page.show();
        w.popups.clear();
        apClick(page, "NVR A");
        ASSERT_TRUE(clienttest::waitFor([&] { return !page.waiting(); }));
        if (c.text == 0) {
            EXPECT_EQ(page.m_pFDModel->rowCount(), 5);
            EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
            // Another function's read, its ranges and values, is as quiet.
            QTest::mouseClick(page.m_pBtnAttrDetection, Qt::LeftButton);
            ASSERT_TRUE(clienttest::waitFor([&] { return !page.waiting(); }));
            EXPECT_TRUE(ApWorld::paths(w.a).contains("/API/AI/Alarm/AttributeDetect/Get"));
            EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
        } else {
            const QString said = c.text == 10622 ? LoadStringFromID(10622).arg("NVR A") : LoadStringFromID(c.text);
            EXPECT_EQ(w.popups.lastText(), said);
            EXPECT_FALSE(w.popups.showedText(1348));
        }
    }
}

TEST(AiPolicyTable, ASimilarityOf100ShowsAsItIsAndCanBeTypedBack)
{
    ApWorld w;
    ASSERT_TRUE(w.ok());
    std::vector<zt_devsim::FaceGroup> groups = zt_devsim::standard_face_groups();
    ASSERT_EQ(groups.size(), 5u);
    groups[4].similarity = 100;
    groups[3].similarity = 70;
    w.a.sim->face_api().set_groups(groups);
    ztAlarmWidget page(nullptr);
    page.resize(1200, 700);
    page.show();
    apClick(page, "NVR A");
    ASSERT_EQ(page.m_pFDModel->rowCount(), 5);
    QTableView* view = page.m_FDtabelView;
    auto* hundred = qobject_cast<ZTFaceAlarmSimilarity*>(view->indexWidget(at(page, 4, 4)));
    auto* seventy = qobject_cast<ZTFaceAlarmSimilarity*>(view->indexWidget(at(page, 3, 4)));
    ASSERT_TRUE(hundred && seventy);
    EXPECT_EQ(hundred->spinBox()->value(), 100);
    EXPECT_EQ(seventy->spinBox()->value(), 70);
    // Typed up to 100 on another row: taken whole.
    QTest::mouseClick(seventy->spinBox(), Qt::LeftButton);
    seventy->spinBox()->selectAll();
    QTest::keyClicks(seventy->spinBox(), "100");
    QTest::keyClick(seventy->spinBox(), Qt::Key_Return);
    EXPECT_EQ(page.m_pFDModel->rows().value(3).value("Similarity").toInt(), 100);
    page.m_pBtnFDSave->click();
    EXPECT_TRUE(w.popups.showedText(225)) << w.popups.lastText().toStdString();
    const QJsonArray sent = ApWorld::requests(w.a).last().second.value("data").toObject().value("Group").toArray();
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent.at(3).toObject().value("Similarity"), QJsonValue(100));
    EXPECT_EQ(sent.at(4).toObject().value("Similarity"), QJsonValue(100));
}

TEST(AiPolicyTable, ModifyRepliesThatCountAsSaved)
{
    const struct {
        const char* reply;
        bool saved;
    } cases[] = {{R"({"result":"success","data":{"Result":[0,0,0]}})", true},
                 {R"({"result":"success","data":{"Result":[]}})", true},
                 {R"({"data":{"Result":[0]}})", true},
                 {R"({"data":{"Result":0}})", true},
                 {R"({"result":"success","data":{"Result":[0,0,1]}})", false},
                 {R"({"result":"failed"})", false},
                 {R"({"result":"failed","data":{}})", false},
                 {R"({"result":"failed","data":{"Result":[0]}})", false},
                 // Every other refusal form the device speaks.
                 {R"({"data":{"Result":5}})", false},
                 {R"({"result":"success","data":{"Result":1}})", false},
                 {R"({"result":"success","data":{}})", false},
                 {R"({"result":"success"})", false},
                 {R"({"result":"success","data":{"Result":"0"}})", false},
                 {R"({"result":"success","data":{"Result":[0,"x"]}})", false},
                 {R"({"result":"success","data":{"Result":{"code":0}}})", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ztAlarmWidget::modifySucceeded(apJson(c.reply)), c.saved) << c.reply;
}

namespace {

// Chooses the source and targets in the copy dialog once it shows, then Save.
// Picks the copy's source and targets, then answers the overwrite question
// that follows with a click on yes or cancel; its text lands in `question`.
// The dialog's boxes land in `labels`.
void answerCopy(const QString& source, const QStringList& targets, bool overwrite = true, QString* question = nullptr,
                QStringList* labels = nullptr)
{
    whenShown<ztAlarmCopyWidget>([source, targets, overwrite, question, labels](ztAlarmCopyWidget* copy) {
        if (labels)
            for (QCheckBox* box : copy->itemBoxes())
                *labels << box->text();
        if (auto* combo = copy->findChild<QComboBox*>(QStringLiteral("m_pComChannel")))
            combo->setCurrentText(source);
        for (QCheckBox* box : copy->findChildren<QCheckBox*>())
            if (targets.contains(box->text()))
                box->setChecked(true);
        whenShown<Widget_ConfirmBox>([overwrite, question](Widget_ConfirmBox* box) {
            if (question)
                if (auto* text = box->findChild<QLabel*>(QStringLiteral("m_pMsg")))
                    *question = text->text();
            QTest::mouseClick(overwrite ? box->yesButton() : box->cancelButton(), Qt::LeftButton);
        });
        copy->findChild<QPushButton*>(QStringLiteral("m_pBtnSave"))->click();
    });
}

const QStringList kReads{"/API/AI/Alarm/AttributeDetect/Range", "/API/AI/Alarm/AttributeDetect/Get",
                         "/API/AI/Setup/PVD/Range",             "/API/AI/Setup/PVD/Get",
                         "/API/AI/Setup/LCD/Range",             "/API/AI/Setup/LCD/Get",
                         "/API/AI/Setup/PID/Range",             "/API/AI/Setup/PID/Get",
                         "/API/AI/Setup/CrossCount/Range",      "/API/AI/Setup/CrossCount/Get",
                         "/API/AI/FDAttendance/Range",          "/API/AI/FDAttendance/Get",
                         "/API/AI/FDGroup/Get"};
// The functions of a copy in the order written, by their names.
QStringList copyFunctions()
{
    QStringList out;
    for (int t : {1561, 1563, 1567, 1566, 1583, 1269, 1158})
        out << LoadStringFromID(t);
    return out;
}

// One target's line of the copy's report: what was written, and what not
// with its reason.
QString copyLine(const QString& name, const QStringList& written, const QStringList& refused = {})
{
    QString line = LoadStringFromID(10314).arg(name, written.isEmpty() ? LoadStringFromID(10316)
                                                                     : written.join(QStringLiteral(", ")));
    if (!refused.isEmpty())
        line += QStringLiteral("; ") + LoadStringFromID(10315).arg(refused.join(QStringLiteral(", ")));
    return line;
}

QStringList allBut(const QString& function)
{
    QStringList out = copyFunctions();
    out.removeAll(function);
    return out;
}

QString refusedAs(int function, const QString& why)
{
    return LoadStringFromID(10320).arg(LoadStringFromID(function), why);
}

const QStringList kWrites{"/API/AI/Alarm/AttributeDetect/Set", "/API/AI/Setup/PVD/Set", "/API/AI/Setup/PID/Set",
                          "/API/AI/Setup/LCD/Set",             "/API/AI/Setup/CrossCount/Set",
                          "/API/AI/FDAttendance/Set",          "/API/AI/FDGroup/Modify"};

} // namespace

TEST(AiPolicyCopy, AllSettingsFromOneRecorderToOthersInIdOrder)
{
    ApWorld w;
    ASSERT_TRUE(w.ok());
    ztAlarmWidget page(nullptr);
    page.show();
    EXPECT_TRUE(page.m_pBtnCopyDev->isEnabled());
    apClick(page, "NVR A");
    const int aBefore = ApWorld::paths(w.a).size();
    w.popups.clear();
    // Overwriting other devices asks first: cancelled, nothing is read or written.
    QString question;
    answerCopy("NVR A", {"NVR C", "NVR B"}, false, &question);
    QTest::mouseClick(page.m_pBtnCopyDev, Qt::LeftButton);
    EXPECT_EQ(question, LoadStringFromID(10309));
    EXPECT_FALSE(page.m_bCopy);
    EXPECT_EQ(ApWorld::paths(w.a).size(), aBefore);
    EXPECT_TRUE(ApWorld::paths(w.b).isEmpty());
    EXPECT_TRUE(ApWorld::paths(w.c).isEmpty());
    EXPECT_EQ(w.popups.count(), 0);
    // Targets ticked C first: written in id order all the same.
    answerCopy("NVR A", {"NVR C", "NVR B"});
    QTest::mouseClick(page.m_pBtnCopyDev, Qt::LeftButton);
    EXPECT_FALSE(page.m_bCopy);
    EXPECT_FALSE(page.waiting());
    EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1564) + "\n" + copyLine("NVR B", copyFunctions()) + "\n" +
                                       copyLine("NVR C", copyFunctions()));
    const QStringList aPaths = ApWorld::paths(w.a).mid(aBefore);
    // The source read once, then shown again with its groups.
    EXPECT_EQ(aPaths, kReads + QStringList{"/API/AI/FDGroup/Get"});
    EXPECT_EQ(ApWorld::paths(w.b), kWrites);
    EXPECT_EQ(ApWorld::paths(w.c), kWrites);
    EXPECT_EQ(page.currentDevice(), w.a.device);
    // Device against device: what the targets keep equals the source's.
    for (const char* fn : {"AttributeDetect", "PVD", "PID", "LCD", "CrossCount"})
        for (int ch : {1, 4}) {
            const std::string a = w.a.sim->face_api().alarm_linkage().stored(fn, "AlarmConfig", ch);
            EXPECT_EQ(w.b.sim->face_api().alarm_linkage().stored(fn, "AlarmConfig", ch), a) << fn << ch;
            EXPECT_EQ(w.c.sim->face_api().alarm_linkage().stored(fn, "AlarmConfig", ch), a) << fn << ch;
        }
    EXPECT_EQ(w.b.sim->face_api().alarm_linkage().attendance(), w.a.sim->face_api().alarm_linkage().attendance());
    // The groups B was sent are the ones A answered, whole.
    QString path;
    QJsonObject body;
    ASSERT_TRUE(page.requestOf(27, path, body));
    EXPECT_EQ(ApWorld::requests(w.b).last().second, body);
}

TEST(AiPolicyCopy, RefusedWritesFailedReadsAndDevicesGone)
{
    // A refused write on B: C untouched, A shown again, the failure said.
    {
        ApWorld w;
        ASSERT_TRUE(w.ok());
        ztAlarmWidget page(nullptr);
        page.show();
        apClick(page, "NVR A");
        w.b.sim->face_api().set_fault("/API/AI/Setup/PID/Set", zt_devsim::FaceFault::ResultError);
        w.popups.clear();
        answerCopy("NVR A", {"NVR B", "NVR C"});
        page.m_pBtnCopyDev->click();
        // B's refusal is named with its reason; B's other functions and C are written.
        EXPECT_EQ(w.popups.lastText(),
                  LoadStringFromID(10321) + "\n" +
                      copyLine("NVR B", allBut(LoadStringFromID(1567)), {refusedAs(1567, LoadStringFromID(1171))}) +
                      "\n" + copyLine("NVR C", copyFunctions()));
        EXPECT_EQ(ApWorld::paths(w.b), kWrites);
        EXPECT_EQ(ApWorld::paths(w.c), kWrites);
        EXPECT_EQ(page.currentDevice(), w.a.device);
        EXPECT_FALSE(page.m_bCopy);
    }
    // A source read answered "failed": that function is left out of the
    // writes and the run goes on; source B while A is current.
    {
        ApWorld w;
        ASSERT_TRUE(w.ok());
        ztAlarmWidget page(nullptr);
        page.show();
        apClick(page, "NVR A");
        w.b.sim->face_api().set_fault("/API/AI/Setup/LCD/Get", zt_devsim::FaceFault::ResultError);
        w.popups.clear();
        answerCopy("NVR B", {"NVR C"});
        page.m_pBtnCopyDev->click();
        // The function left out is named: the run did not copy everything.
        EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10321) + "\n" +
                                           copyLine("NVR C", allBut(LoadStringFromID(1566)),
                                                    {refusedAs(1566, LoadStringFromID(10495))}));
        EXPECT_FALSE(w.popups.showedText(1564));
        QStringList without = kWrites;
        without.removeAll("/API/AI/Setup/LCD/Set");
        EXPECT_EQ(ApWorld::paths(w.c), without);
        EXPECT_EQ(w.c.sim->face_api().alarm_linkage().stored("LCD", "AlarmConfig", 1), "null");
        EXPECT_EQ(page.currentDevice(), w.a.device);
    }
    // A target deleted before its turn ends the run as failed; the source
    // leaving the list mid-run too, and the copy flag is not left set.
    {
        ApWorld w;
        ASSERT_TRUE(w.ok());
        ztAlarmWidget page(nullptr);
        page.show();
        apClick(page, "NVR A");
        w.popups.clear();
        // C leaves the list once B's writes began.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!ApWorld::paths(w.b).isEmpty()) {
                watch.stop();
                Model_ServiceLocator::getDevicesModel()->removeDevice(73);
            }
        });
        watch.start(1);
        answerCopy("NVR A", {"NVR B", "NVR C"});
        page.m_pBtnCopyDev->click();
        QStringList gone;
        for (const QString& f : copyFunctions())
            gone << LoadStringFromID(10320).arg(f, LoadStringFromID(10318));
        EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10321) + "\n" + copyLine("NVR B", copyFunctions()) + "\n" +
                                           copyLine("NVR C", {}, gone));
        EXPECT_FALSE(page.m_bCopy);
        EXPECT_FALSE(page.waiting());
        EXPECT_EQ(ApWorld::paths(w.b), kWrites);
    }
    {
        ApWorld w;
        ASSERT_TRUE(w.ok());
        ztAlarmWidget page(nullptr);
        page.show();
        w.popups.clear();
        w.a.sim->face_api().set_no_answer_ms(4000);
        w.a.sim->face_api().set_fault("/API/AI/Setup/PVD/Range", zt_devsim::FaceFault::NoAnswer);
        QTimer::singleShot(300, [&] {
            w.a.device->m_LoginStatus = 0;
            Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(71);
        });
        // No current device before: none after.
        answerCopy("NVR A", {"NVR B"});
        page.m_pBtnCopyDev->click();
        EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1565) + "\n" + copyLine("NVR B", {}));
        EXPECT_FALSE(page.m_bCopy);
        EXPECT_FALSE(page.waiting());
        EXPECT_EQ(page.currentDevice(), nullptr);
        EXPECT_TRUE(ApWorld::paths(w.b).isEmpty());
    }
}

TEST(AiPolicyCopy, ATargetRefusingItsPoliciesInAnyFormIsNamedAndNamesPickNoUnlistedDevice)
{
    // C refuses the face-group policies with a failing entry, a scalar code
    // or no "Result": C's line names them with the code, B keeps every write.
    const struct {
        zt_devsim::FaceFault fault;
        int itemCode;
        const char* why;
    } refusals[] = {{zt_devsim::FaceFault::None, 3, " (3)"},
                    {zt_devsim::FaceFault::ResultError, 0, " (1)"},
                    {zt_devsim::FaceFault::NoResult, 0, ""}};
    for (const auto& r : refusals) {
        ApWorld w;
        ASSERT_TRUE(w.ok());
        ztAlarmWidget page(nullptr);
        page.show();
        apClick(page, "NVR A");
        w.c.sim->face_api().set_fault("/API/AI/FDGroup/Modify", r.fault);
        if (r.itemCode)
            zt_devsim::set_face_item_failure(w.c.sim->face_api(), "AI_modifyGroup", r.itemCode);
        w.popups.clear();
        answerCopy("NVR A", {"NVR B", "NVR C"});
        page.m_pBtnCopyDev->click();
        EXPECT_EQ(w.popups.lastText(),
                  LoadStringFromID(10321) + "\n" + copyLine("NVR B", copyFunctions()) + "\n" +
                      copyLine("NVR C", allBut(LoadStringFromID(1158)),
                               {refusedAs(1158, LoadStringFromID(1171) + QLatin1String(r.why))}))
            << int(r.fault);
        EXPECT_EQ(ApWorld::paths(w.b), kWrites);
        EXPECT_EQ(ApWorld::paths(w.c), kWrites);
        EXPECT_FALSE(page.m_bCopy);
    }
    // An offline device and a recorder without the HTTP API that share B's
    // name are not among the listed recorders: nothing is asked of them and
    // the copy to B is whole.
    ApWorld w;
    ASSERT_TRUE(w.ok());
    for (qint64 id : {90, 91}) {
        zt_fake::DeviceSpec s;
        s.id = id;
        s.name = QStringLiteral("NVR B");
        s.face = true;
        s.isHttps = id == 90 ? 0 : 2;
        DeviceIteminfo* twin = w.devices.addDevice(s);
        twin->m_SupportFaceOP = true;
        twin->m_LoginStatus = id == 90 ? 0 : 1;
    }
    ztAlarmWidget page(nullptr);
    page.show();
    apClick(page, "NVR A");
    w.popups.clear();
    answerCopy("NVR A", {"NVR B"});
    page.m_pBtnCopyDev->click();
    EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1564) + "\n" + copyLine("NVR B", copyFunctions()));
    EXPECT_EQ(ApWorld::paths(w.b), kWrites);
    EXPECT_EQ(page.currentDevice(), w.a.device);
}

TEST(AiPolicyCopy, TwoRecordersOfOneNameAreTargetsAndTheShownDeviceByTheirIds)
{
    // D is a second online "NVR B". The dialog tells the two apart by id;
    // ticking only D writes D alone, ticking both writes both, and the page
    // shows again the twin it showed before, also after a re-login.
    const struct {
        QStringList ticked;
        bool bWritten;
    } cases[] = {{{"NVR B (74)"}, false}, {{"NVR B (72)", "NVR B (74)"}, true}};
    for (const auto& c : cases) {
        ApWorld w;
        zt_fake::FaceSimDevice d{w.devices, 74, QStringLiteral("NVR B")};
        d.device->m_SupportFaceAttribute = d.device->m_SupportAiPidLcd = d.device->m_SupportAiCC =
            d.device->m_SupportFaceAttendance = true;
        d.sim->face_api().alarm_linkage().set_channels(4);
        ASSERT_TRUE(w.ok() && d.ok);
        ztAlarmWidget page(nullptr);
        page.show();
        // The page lists both twins; the second one is shown.
        Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(74);
        QListWidgetItem* twin = nullptr;
        for (int i = 0; i < page.m_pListGroup->count(); ++i)
            if (page.m_pListGroup->item(i)->type() == 74)
                twin = page.m_pListGroup->item(i);
        ASSERT_NE(twin, nullptr);
        page.m_pListGroup->setCurrentItem(twin);
        page.OnSingleClicked(twin);
        ASSERT_EQ(page.currentDevice(), d.device);
        QStringList labels;
        w.popups.clear();
        const int dBefore = ApWorld::paths(d).size();
        answerCopy("NVR A", c.ticked, true, nullptr, &labels);
        page.m_pBtnCopyDev->click();
        labels.sort();
        EXPECT_EQ(labels, (QStringList{"NVR A", "NVR B (72)", "NVR B (74)", "NVR C"}));
        EXPECT_EQ(ApWorld::paths(w.b).isEmpty(), !c.bWritten) << c.ticked.join(",").toStdString();
        // Written, then shown again with its groups.
        EXPECT_EQ(ApWorld::paths(d).mid(dBefore), kWrites + QStringList{"/API/AI/FDGroup/Get"});
        if (c.bWritten) {
            EXPECT_EQ(ApWorld::paths(w.b), kWrites);
        }
        QStringList lines;
        for (const QString& t : c.ticked)
            lines << copyLine(t, copyFunctions());
        EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1564) + "\n" + lines.join("\n"));
        for (const char* fn : {"PVD", "CrossCount"})
            EXPECT_EQ(d.sim->face_api().alarm_linkage().stored(fn, "AlarmConfig", 1),
                      w.a.sim->face_api().alarm_linkage().stored(fn, "AlarmConfig", 1));
        // Shown again: the twin, not the first "NVR B".
        EXPECT_EQ(page.currentDevice(), d.device);
        EXPECT_EQ(page.m_pListGroup->currentItem(), page.m_pListGroup->findItems("NVR B", Qt::MatchExactly).value(1));
        // A re-login of any device rebuilds the list: the twin stays chosen.
        Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(72);
        EXPECT_EQ(page.currentDevice(), d.device);
        ASSERT_NE(page.m_pListGroup->currentItem(), nullptr);
        EXPECT_EQ(page.m_pListGroup->currentItem()->type(), 74);
    }
}

namespace {

QJsonObject schedulePolicy(const QJsonArray& channels)
{
    return QJsonObject{{"AlarmSchedule", channels}, {"ShowHide", 1}, {"Record", QJsonArray{3}}};
}

QJsonArray week(const QJsonArray& firstDay, int fill = 0)
{
    QJsonArray days{firstDay};
    for (int d = 1; d < 7; ++d)
        days.append(QJsonArray{fill, fill, fill, fill, fill, fill});
    return days;
}

// Clicks one half-hour cell of the editor's grid with the mouse.
void clickCell(ztFDAlarmSchedulewidget& e, int day, int cell)
{
    ztScheduleBoard* board = e.m_Schedulefram->board();
    QTest::mouseClick(board, Qt::LeftButton, {},
                      QPoint(int(board->columnWidth() * (cell + 0.5f)), int(board->rowHeight() * (day + 0.5f))));
}

} // namespace

TEST(AiPolicySchedule, DayBytesToCellsAndBack)
{
    modeltest::Registry r;
    const struct {
        QJsonArray day;
        QList<int> cells;
        QJsonArray back;
    } cases[] = {
        {QJsonArray{129, 0, 0, 0, 0, 0}, {0, 7}, QJsonArray{129, 0, 0, 0, 0, 0}},
        {QJsonArray{255, 0, 0, 0, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 40}, QJsonArray{255, 0, 0, 0, 0, 1}},
        // Bytes past the sixth, and bits above a byte, stay outside the grid.
        {QJsonArray{0, 0, 0, 0, 0, 0x180, 255, 255}, {47}, QJsonArray{0, 0, 0, 0, 0, 128}},
        // A short day leaves the rest of it clear.
        {QJsonArray{2}, {1}, QJsonArray{2, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ztFDAlarmSchedulewidget e;
        QJsonArray days = week(c.day);
        days.append(QJsonArray{255, 255, 255, 255, 255, 255}); // an eighth day: ignored
        e.setScheduleData(schedulePolicy(QJsonArray{days}));
        const QVector<quint8> cells = e.cells(0);
        ASSERT_EQ(cells.size(), 336);
        QList<int> set;
        for (int i = 0; i < 48; ++i)
            if (cells.at(i))
                set << i;
        EXPECT_EQ(set, c.cells) << QJsonDocument(c.day).toJson().toStdString();
        const QJsonObject out = e.getScheduleData();
        EXPECT_EQ(out.value("AlarmSchedule").toArray().at(0).toArray(), week(c.back));
        EXPECT_EQ(out.value("ShowHide"), QJsonValue(1)) << "the other keys stay";
        EXPECT_EQ(out.value("Record"), QJsonValue(QJsonArray{3}));
    }
    // Empty and channel-less policies.
    ztFDAlarmSchedulewidget empty;
    empty.setScheduleData(QJsonObject());
    EXPECT_TRUE(empty.getScheduleData().isEmpty());
    ztFDAlarmSchedulewidget none;
    const QJsonObject bare{{"ShowHide", 0}, {"SendEmail", QJsonArray{1}}};
    none.setScheduleData(bare);
    EXPECT_EQ(none.getScheduleData(), bare);
    EXPECT_FALSE(none.m_pBtnCopyDay->isEnabled());
    EXPECT_FALSE(none.m_pBtnCopyChannel->isEnabled());
    EXPECT_EQ(none.m_pComToChannel->count(), 1);
}

TEST(AiPolicySchedule, CopiesChannelOrderAndEditsAcrossSwitches)
{
    modeltest::Registry r;
    QJsonArray channels;
    for (int n = 0; n < 12; ++n)
        channels.append(week(QJsonArray{n + 1, 0, 0, 0, 0, 0}));
    ztFDAlarmSchedulewidget e;
    e.resize(806, 296);
    e.show();
    e.setScheduleData(schedulePolicy(channels));
    const QString ch = LoadStringFromID(1573);
    EXPECT_EQ(e.channelNames().at(9), ch + "10");
    EXPECT_EQ(e.currentChannel(), ch + "1");
    // Handed back in channel-number order.
    const QJsonArray back = e.getScheduleData().value("AlarmSchedule").toArray();
    ASSERT_EQ(back.size(), 12);
    EXPECT_EQ(back.at(9).toArray().at(0).toArray().at(0).toInt(), 10);
    EXPECT_EQ(back.at(1).toArray().at(0).toArray().at(0).toInt(), 2);

    // A cell clicked on channel 3 survives a switch away and back.
    e.setCurChannel(ch + "3");
    QTest::qWait(50);
    const QVector<quint8> before = e.cells(2);
    clickCell(e, 1, 20);
    EXPECT_NE(e.cells(2), before);
    EXPECT_TRUE(e.cells(2).at(48 + 20));
    e.setCurChannel(ch + "4");
    e.setCurChannel(ch + "3");
    EXPECT_TRUE(e.m_Schedulefram->getData()[48 + 20]);
    EXPECT_TRUE(e.getScheduleData().value("AlarmSchedule").toArray().at(2).toArray().at(1).toArray().at(2).toInt() & 16);
    e.setCurChannel("nothing");
    EXPECT_EQ(e.currentChannel(), ch + "3");

    // Day copies: to the same day nothing, to all days every other day.
    e.m_pComFromDay->setCurrentIndex(1);
    e.m_pComToDay->setCurrentIndex(1);
    const QVector<quint8> same = e.cells(2);
    QTest::mouseClick(e.m_pBtnCopyDay, Qt::LeftButton);
    EXPECT_EQ(e.cells(2), same);
    e.m_pComToDay->setCurrentIndex(7);
    QTest::mouseClick(e.m_pBtnCopyDay, Qt::LeftButton);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(e.cells(2).mid(d * 48, 48), same.mid(48, 48)) << d;
    // Channel copies: one, the same one (nothing), all.
    const QVector<quint8> ch4 = e.cells(3);
    e.m_pComFromChannel->setCurrentText(ch + "3");
    e.m_pComToChannel->setCurrentText(ch + "3");
    QTest::mouseClick(e.m_pBtnCopyChannel, Qt::LeftButton);
    EXPECT_EQ(e.cells(3), ch4);
    e.m_pComToChannel->setCurrentText(ch + "4");
    QTest::mouseClick(e.m_pBtnCopyChannel, Qt::LeftButton);
    EXPECT_EQ(e.cells(3), e.cells(2));
    EXPECT_NE(e.cells(4), e.cells(2));
    e.m_pComToChannel->setCurrentText(LoadStringFromID(14));
    QTest::mouseClick(e.m_pBtnCopyChannel, Qt::LeftButton);
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(e.cells(n), e.cells(2)) << n;
}

TEST(AiPolicySchedule, CancelDropsWhatWasNotSavedAndSaveSendsTheWholeTable)
{
    ApWorld w;
    ASSERT_TRUE(w.ok());
    ztAlarmWidget page(nullptr);
    page.resize(1200, 700);
    page.show();
    apClick(page, "NVR A");
    QTableView* view = page.m_FDtabelView;
    const QRect icon = ztalarmFDdelegate::iconSquare(view->visualRect(at(page, 3, 6)));
    const QJsonArray held = at(page, 3, 6).data(Qt::EditRole).toJsonArray();
    const QString ch = LoadStringFromID(1573);
    // Edited on channel 2, then cancelled: the table keeps what it held, the
    // channel is remembered.
    whenShown<ztFDAlarmSchedulewidget>([&](ztFDAlarmSchedulewidget* e) {
        e->setCurChannel(ch + "2");
        QTest::qWait(50);
        clickCell(*e, 6, 0);
        QTest::mouseClick(e->m_pBtnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, icon.center());
    EXPECT_EQ(at(page, 3, 6).data(Qt::EditRole).toJsonArray(), held);
    EXPECT_EQ(page.m_pFDDelegate->lastScheduleChannel(), ch + "2");
    // Opened again on channel 2: Save writes the edit and sends the whole
    // table; a later edit closed unsaved is dropped again.
    const int sentBefore = ApWorld::paths(w.a).size();
    QString shown;
    bool opened = false;
    whenShown<ztFDAlarmSchedulewidget>([&](ztFDAlarmSchedulewidget* e) {
        opened = true;
        shown = e->currentChannel();
        clickCell(*e, 6, 0);
        QTest::mouseClick(e->m_pBtnSave, Qt::LeftButton);
        clickCell(*e, 6, 1);
        QTest::mouseClick(e->m_pBtnCancel, Qt::LeftButton);
    });
    w.popups.clear();
    // Past the double-click time: a second press, not a double click.
    // The table may have taken its height since: the icon where it is now.
    QTest::qWait(100);
    const QRect again = ztalarmFDdelegate::iconSquare(view->visualRect(at(page, 3, 6)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, again.center(), QApplication::doubleClickInterval() + 100);
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, ch + "2");
    const QJsonArray saved = at(page, 3, 6).data(Qt::EditRole).toJsonArray();
    const QJsonArray day = saved.at(0).toObject().value("AlarmSchedule").toArray().at(1).toArray().at(6).toArray();
    EXPECT_EQ(day.at(0).toInt() & 3, 1) << "the saved cell in, the unsaved one out";
    EXPECT_EQ(saved.at(0).toObject().value("ChnAlarmOut"), held.at(0).toObject().value("ChnAlarmOut"));
    const auto sent = ApWorld::requests(w.a).mid(sentBefore);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).first, QStringLiteral("/API/AI/FDGroup/Modify"));
    EXPECT_EQ(sent.at(0).second.value("data").toObject().value("Group").toArray().at(3).toObject().value("PolicyConfigs")
                  .toArray(),
              saved);
    EXPECT_TRUE(w.popups.showedText(225));
}

namespace {

// A linkage object of n channels: each channel's outputs [[local], [camera 1]],
// buzzer c % 5, latch 1, pictures 6, flags from masks, a member of its own.
QJsonObject linkagePolicy(int n)
{
    QJsonArray outs, buzzer, latch, save, schedule;
    for (int c = 0; c < n; ++c) {
        outs.append(QJsonArray{QJsonArray{c == 0 ? 1 : 0}, QJsonArray{0}});
        buzzer.append(c % 5);
        latch.append(1);
        save.append(6);
        schedule.append(QJsonArray{QJsonArray{c, 0, 0, 0, 0, 0}});
    }
    const int elements = (n + 7) / 8;
    auto mask = [elements](int v) {
        QJsonArray a;
        for (int e = 0; e < elements; ++e)
            a.append(e == 0 ? v : 0);
        return a;
    };
    return QJsonObject{{"ChnAlarmOut", outs},       {"ChnBuzzerOpt", buzzer},  {"LatchTimeOpt", latch},
                       {"SaveImg", save},           {"ShowThumbnail", mask(1)}, {"SendEmail", mask(0)},
                       {"UploadToFtp", mask(0)},    {"UploadToCloud", mask(0)}, {"Record", mask(1)},
                       {"Push", mask(3)},           {"AlarmSchedule", schedule}, {"ShowHide", 1},
                       {"VendorExtra", "kept"}};
}

// Flips a slider with the mouse and waits for its slide to end.
void flip(ZTAlarmConfigBtn* b)
{
    const bool was = b->getBtnStatus();
    QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(b->getBtnStatus() != was, 3000);
}

// Picks a combo entry with the keys, as the user does (each key activates).
void pick(QComboBox* box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

int flagOf(const QJsonObject& o, const char* key, int k)
{
    return (o.value(key).toArray().at(k / 8).toInt() >> (k % 8)) & 1;
}

} // namespace

TEST(AiPolicyLinkage, ChannelsShowAndStoreTheirValuesWithinTheArrays)
{
    modeltest::Registry r;
    QJsonObject policy = linkagePolicy(10);
    QJsonArray latch = policy.value("LatchTimeOpt").toArray();
    latch[1] = 4;
    latch[2] = 12; // outside the list
    policy.insert("LatchTimeOpt", latch);
    QJsonArray buzzer = policy.value("ChnBuzzerOpt").toArray();
    while (buzzer.size() > 7)
        buzzer.removeLast(); // shorter than the channels
    policy.insert("ChnBuzzerOpt", buzzer);
    ztFDAlarmwidget e;
    e.resize(497, 337);
    e.show();
    e.analysisAlarmInfo(policy, 1);
    const QString s = LoadStringFromID(1587);
    EXPECT_EQ(e.currentChannel(), 1);
    EXPECT_EQ(e.m_comChannel->count(), 10);
    EXPECT_EQ(e.m_comChannel->itemText(9), LoadStringFromID(1573) + "10");
    EXPECT_EQ(e.m_comBuzzer->count(), 5);
    EXPECT_EQ(e.m_comBuzzer->itemText(0), LoadStringFromID(70));
    EXPECT_EQ(e.m_comLatchTime->currentText(), "5" + s) << "value 4 is the entry for 5";
    EXPECT_TRUE(e.m_BtnSavethebackg->isVisible());
    EXPECT_FALSE(e.m_BtnSavePicture->getBtnStatus());
    EXPECT_TRUE(e.m_BtnSavethebackg->getBtnStatus());
    EXPECT_FALSE(e.m_BtnShowthumbnall->getBtnStatus()) << "flag 1 of mask 1 is off";
    EXPECT_TRUE(e.m_BtnTriggerAlarm->isEnabled());

    // Channel 2 edited: latch "10 s" (stored 5), picture on, background off.
    pick(e.m_comLatchTime, 5);
    flip(e.m_BtnSavePicture);
    flip(e.m_BtnSavethebackg);
    // To channel 3 and back: channel 2 shows its edits; channel 3's latch
    // outside the list shows the first entry.
    pick(e.m_comChannel, 2);
    EXPECT_EQ(e.currentChannel(), 2);
    EXPECT_EQ(e.m_comLatchTime->currentIndex(), 0);
    pick(e.m_comChannel, 1);
    EXPECT_EQ(e.m_comLatchTime->currentText(), "10" + s);
    EXPECT_TRUE(e.m_BtnSavePicture->getBtnStatus());
    EXPECT_FALSE(e.m_BtnSavethebackg->getBtnStatus());
    // Channel 9 (index 8): its flags are bit 0 of the second element; its
    // buzzer element is missing and reads as the first entry.
    pick(e.m_comChannel, 8);
    EXPECT_EQ(e.m_comBuzzer->currentIndex(), 0);
    pick(e.m_comBuzzer, 3);
    flip(e.m_BtnSendEmall);
    flip(e.m_BtnShowthumbnall);

    // The result without a channel switch holds the shown channel's edits.
    const QJsonObject out = e.getObject();
    EXPECT_EQ(out.value("LatchTimeOpt").toArray().at(1).toInt(), 5);
    EXPECT_EQ(out.value("LatchTimeOpt").toArray().at(2).toInt(), 0) << "shown as the first entry, stored 0";
    EXPECT_EQ(out.value("SaveImg").toArray().at(1).toInt(), 3) << "6: picture on, background off, bit 1 kept";
    const QJsonArray stored = out.value("ChnBuzzerOpt").toArray();
    EXPECT_EQ(stored.size(), 9) << "padded up to the channel written";
    EXPECT_EQ(stored.at(7).toInt(), 0);
    EXPECT_EQ(stored.at(8).toInt(), 3);
    EXPECT_EQ(out.value("SendEmail").toArray(), QJsonArray({0, 1}));
    EXPECT_EQ(out.value("ShowThumbnail").toArray(), QJsonArray({1, 1}));
    EXPECT_EQ(flagOf(out, "ShowThumbnail", 7), 0);
    // What it does not edit goes back as it came, members it does not know too.
    for (const char* key : {"ChnAlarmOut", "Record", "Push", "AlarmSchedule", "ShowHide", "VendorExtra", "UploadToFtp"})
        EXPECT_EQ(out.value(key), policy.value(key)) << key;

    // A channel index past the policy shows its first channel; a key missing
    // hides its control and stays missing.
    ztFDAlarmwidget partial;
    QJsonObject noBuzzer = linkagePolicy(3);
    noBuzzer.remove("ChnBuzzerOpt");
    noBuzzer.remove("SendEmail");
    partial.show();
    partial.analysisAlarmInfo(noBuzzer, 7);
    EXPECT_EQ(partial.currentChannel(), 0);
    EXPECT_FALSE(partial.m_comBuzzer->isVisible());
    EXPECT_TRUE(partial.m_BtnSendEmall->isVisible()) << "shown with its group";
    flip(partial.m_BtnSendEmall);
    EXPECT_FALSE(partial.getObject().contains("ChnBuzzerOpt"));
    EXPECT_FALSE(partial.getObject().contains("SendEmail")) << "shown only for its group: never stored";

    // No channels: nothing to choose or copy, the object comes back as given.
    ztFDAlarmwidget none;
    const QJsonObject bare{{"ChnAlarmOut", QJsonArray()}, {"SaveImg", QJsonArray{5}}, {"ShowHide", 0}};
    none.analysisAlarmInfo(bare, 0);
    EXPECT_FALSE(none.m_BtnTriggerAlarm->isEnabled());
    EXPECT_FALSE(none.m_BtnCopy->isEnabled());
    EXPECT_EQ(none.getObject(), bare);
    ztFDAlarmwidget empty;
    empty.analysisAlarmInfo(QJsonObject(), 0);
    EXPECT_TRUE(empty.getObject().isEmpty());
}

TEST(AiPolicyLinkage, OutputNamesIntoFlagsAndCopiesOfStoredValues)
{
    modeltest::Registry r;
    ztFDAlarmwidget e;
    e.show();
    e.analysisAlarmInfo(linkagePolicy(10), 0);
    const QString ch = LoadStringFromID(1573);
    // Names into flags: (element, flag), or not stored. Camera names are read
    // past their first three characters ("IP" and the channel word).
    const struct {
        QString name;
        bool stored;
        int element, flag;
    } names[] = {
        {"Local->1", true, 0, 0},
        {"Local->9", true, 0, 8},
        {"IPCH3->2", true, 2, 2},
        {"IPCH10->1", true, 1, 9},
        {"IPCH11->1", false, 0, 0}, // a channel the policy does not have
        {"Local->4000", false, 0, 0},
        {"Relay 1", false, 0, 0},
        {"IPCHx", false, 0, 0},
    };
    QStringList all;
    for (const auto& n : names) {
        int element = -1, flag = -1;
        EXPECT_EQ(e.outputFlag(n.name, element, flag), n.stored) << n.name.toStdString();
        if (n.stored) {
            EXPECT_EQ(element, n.element) << n.name.toStdString();
            EXPECT_EQ(flag, n.flag) << n.name.toStdString();
        }
        all << n.name;
    }
    e.getTriggerList(all);
    e.getTriggerList(QStringList()); // keeps the names
    EXPECT_EQ(e.getSelectedList(all), QStringList{"Local->1"});

    // The chooser offers every name with the switched ones ticked; OK with
    // Local->9, the camera output and the unparsed names chosen.
    QStringList offered, ticked;
    whenShown<ztAlarmOutWidget>([&](ztAlarmOutWidget* chooser) {
        for (QCheckBox* box : chooser->m_boxes) {
            offered << box->text();
            if (box->isChecked())
                ticked << box->text();
            if (box->isChecked() != (box->text() == "Local->9" || box->text() == "IPCH3->2" ||
                                     box->text() == "Relay 1"))
                QTest::mouseClick(box, Qt::LeftButton);
        }
        QTest::mouseClick(chooser->m_pOk, Qt::LeftButton);
    });
    QTest::mouseClick(e.m_BtnTriggerAlarm, Qt::LeftButton);
    EXPECT_EQ(offered, all);
    EXPECT_EQ(ticked, QStringList{"Local->1"});
    QJsonObject out = e.getObject();
    EXPECT_EQ(out.value("ChnAlarmOut").toArray().at(0).toArray(),
              QJsonArray({QJsonArray{0, 1}, QJsonArray{0}, QJsonArray{4}}));
    EXPECT_EQ(e.getSelectedList(all), (QStringList{"Local->9", "IPCH3->2"}));
    // Cancelled: nothing changes. Confirmed with nothing: every parsed flag clears.
    whenShown<ztAlarmOutWidget>([](ztAlarmOutWidget* chooser) {
        for (QCheckBox* box : chooser->m_boxes)
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(chooser->m_pCancel, Qt::LeftButton);
    });
    QTest::mouseClick(e.m_BtnTriggerAlarm, Qt::LeftButton);
    EXPECT_EQ(e.getObject(), out);
    whenShown<ztAlarmOutWidget>([](ztAlarmOutWidget* chooser) {
        for (QCheckBox* box : chooser->m_boxes)
            if (box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(chooser->m_pOk, Qt::LeftButton);
    });
    QTest::mouseClick(e.m_BtnTriggerAlarm, Qt::LeftButton);
    EXPECT_EQ(e.getObject().value("ChnAlarmOut").toArray().at(0).toArray(),
              QJsonArray({QJsonArray{0, 0}, QJsonArray{0}, QJsonArray{0}}));

    // Copy channel 1 to 2 and 3 through the dialog: every per-channel member,
    // from the stored values, not the unsaved edit on screen.
    ztFDAlarmwidget c;
    c.show();
    const QJsonObject before = linkagePolicy(10);
    c.analysisAlarmInfo(before, 0);
    flip(c.m_BtnSendEmall); // on screen only
    QStringList items;
    answerCopy(ch + "1", {ch + "2", ch + "3"});
    QTest::mouseClick(c.m_BtnCopy, Qt::LeftButton);
    const QJsonObject copied = c.getObject();
    for (int t : {1, 2}) {
        EXPECT_EQ(copied.value("ChnAlarmOut").toArray().at(t), before.value("ChnAlarmOut").toArray().at(0)) << t;
        EXPECT_EQ(copied.value("AlarmSchedule").toArray().at(t), before.value("AlarmSchedule").toArray().at(0)) << t;
        EXPECT_EQ(copied.value("ChnBuzzerOpt").toArray().at(t).toInt(), 0) << t;
        EXPECT_EQ(copied.value("SaveImg").toArray().at(t).toInt(), 6) << t;
        EXPECT_EQ(flagOf(copied, "ShowThumbnail", t), 1) << t;
        EXPECT_EQ(flagOf(copied, "Record", t), 1) << t;
        EXPECT_EQ(flagOf(copied, "Push", t), 1) << t;
        EXPECT_EQ(flagOf(copied, "SendEmail", t), 0) << "the stored flag, not the screen's " << t;
    }
    EXPECT_EQ(flagOf(copied, "SendEmail", 0), 1) << "the shown channel's edit is stored at the end";
    EXPECT_EQ(copied.value("ChnAlarmOut").toArray().at(3), before.value("ChnAlarmOut").toArray().at(3));
    // Names without digits or past the channels are skipped.
    c.copyChannelToChannels(ch + "2", {ch, ch + "40"});
    EXPECT_EQ(c.getObject(), copied);
}

TEST(AiPolicyLinkage, TheAlarmIconOpensItSaveSendsTheTableAndCancelDropsTheRest)
{
    ApWorld w;
    ASSERT_TRUE(w.ok());
    ztAlarmWidget page(nullptr);
    page.resize(1200, 700);
    page.show();
    apClick(page, "NVR A");
    QTableView* view = page.m_FDtabelView;
    const QJsonArray held = at(page, 3, 5).data(Qt::EditRole).toJsonArray();
    ASSERT_EQ(held.size(), 1);
    const QString s = LoadStringFromID(1587);
    // The icon is drawn: the square differs from the cell around it.
    const QImage shot = view->viewport()->grab().toImage();
    const QRect icon = ztalarmFDdelegate::iconSquare(view->visualRect(at(page, 3, 5)));
    int lit = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            lit += shot.pixelColor(x, y) != shot.pixelColor(icon.left() - 3, icon.top());
    EXPECT_GT(lit, 20);
    // Just outside the square: no editor.
    bool outsideOpened = false;
    QTimer::singleShot(200, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* e = top->isVisible() ? top->findChild<ztFDAlarmwidget*>() : nullptr) {
                outsideOpened = true;
                QTest::mouseClick(e->m_BtnCancel, Qt::LeftButton);
            }
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, icon.bottomRight() + QPoint(1, 1));
    QTest::qWait(400);
    EXPECT_FALSE(outsideOpened);

    // Channel 2's buzzer edited and saved: the Modify goes at once with the
    // new linkage, the dialog stays; a later edit cancelled is dropped.
    const int sentBefore = ApWorld::paths(w.a).size();
    QStringList names;
    bool stayed = false;
    whenShown<ztFDAlarmwidget>([&](ztFDAlarmwidget* e) {
        names = ztalarmFDdelegate::getTriggerList(at(page, 3, 5).data(264).toJsonObject());
        pick(e->m_comChannel, 1);
        pick(e->m_comBuzzer, 4);
        QTest::mouseClick(e->m_BtnSave, Qt::LeftButton);
        stayed = e->isVisible();
        pick(e->m_comLatchTime, 8);
        QTest::mouseClick(e->m_BtnCancel, Qt::LeftButton);
    });
    w.popups.clear();
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, icon.center());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(names, (QStringList{"Local->1", "IP" + LoadStringFromID(1573) + "1->1"}));
    const QJsonArray saved = at(page, 3, 5).data(Qt::EditRole).toJsonArray();
    const QJsonObject link = saved.at(0).toObject();
    EXPECT_EQ(link.value("ChnBuzzerOpt").toArray().at(1).toInt(), 4);
    EXPECT_EQ(link.value("LatchTimeOpt"), held.at(0).toObject().value("LatchTimeOpt")) << "the cancelled edit is dropped";
    EXPECT_EQ(link.value("AlarmSchedule"), held.at(0).toObject().value("AlarmSchedule"));
    EXPECT_EQ(page.m_pFDDelegate->lastLinkageChannel(), 1);
    const auto sent = ApWorld::requests(w.a).mid(sentBefore);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).first, QStringLiteral("/API/AI/FDGroup/Modify"));
    const QJsonArray groups = sent.at(0).second.value("data").toObject().value("Group").toArray();
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups.at(3).toObject().value("PolicyConfigs").toArray(), saved);
    EXPECT_TRUE(groups.at(4).toObject().contains("Priority")) << "every group whole";
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.popups.showedText(225); }, 10000)) << w.popups.lastText().toStdString();

    // Opened again: on the channel last shown, with what was saved.
    int shown = -1, buzzer = -1;
    whenShown<ztFDAlarmwidget>([&](ztFDAlarmwidget* e) {
        shown = e->currentChannel();
        buzzer = e->m_comBuzzer->currentIndex();
        e->window()->close(); // the title bar's close
    });
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, icon.center());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(buzzer, 4);
    EXPECT_EQ(at(page, 3, 5).data(Qt::EditRole).toJsonArray(), saved);
    EXPECT_EQ(ApWorld::requests(w.a).size(), sentBefore + 1) << "closing sends nothing";
}

// Every write, read and copy of the linkage page against every form of
// answer its device speaks: what the operator is told, what the page shows,
// that the wait ends, and what the device holds. One row per road, one
// column per form. A function's Set and Get carry no "Result" in the
// device's own success, so "result-missing" is that success there, carried
// out; the policy save's answer carries one, and without it is refused.
TEST(AiLinkageAnswers, EveryRoadAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    const QString saved = LoadStringFromID(225), failed = LoadStringFromID(1171), coded = failed + " (1)",
                  unread = LoadStringFromID(378), readFailed = LoadStringFromID(1527),
                  http500 = LoadStringFromID(10555).arg(500), notRead = LoadStringFromID(10622).arg("NVR A"),
                  written = LoadStringFromID(10496);
    // Per form: what a function save says, a policy save says, a read says
    // (empty: nothing), and how the copy names the target's function.
    const struct {
        AnswerForm form;
        QString save, policySave, read, copied; // copied empty: written
        bool carriedOut;
    } columns[] = {
        {AnswerForm::Success, saved, saved, QString(), QString(), true},
        {AnswerForm::Failed, "refused", "refused", readFailed, "refused", false},
        {AnswerForm::ScalarResult, coded, coded, readFailed, coded, false},
        {AnswerForm::ArrayResult, coded, coded, readFailed, coded, false},
        {AnswerForm::NoResult, saved, failed, QString(), QString(), true},
        {AnswerForm::Http500, http500, http500, notRead, http500, false},
        {AnswerForm::Cut, unread, unread, notRead, written, true},
        {AnswerForm::Held, unread, unread, notRead, written, true},
        {AnswerForm::Twice, saved, saved, QString(), QString(), true},
        {AnswerForm::Sized, unread, unread, notRead, written, true},
    };
    ASSERT_EQ(std::size(columns), zt_devsim::all_answer_forms().size()) << "a column per form";
    for (const auto& col : columns) {
        const std::string form = zt_devsim::answer_form_name(col.form);
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;               // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024;     // past the reply cap
        ApWorld w;
        ASSERT_TRUE(w.ok());
        ztAlarmWidget page(nullptr);
        page.show();
        apClick(page, "NVR A");
        auto said = [&](const char* road) { return w.popups.lastText().toStdString() + " | " + form + " " + road; };

        // Row: the policy table saved.
        w.a.sim->face_api().set_answer_form("/API/AI/FDGroup/Modify", spec);
        w.popups.clear();
        page.m_pBtnFDSave->click();
        EXPECT_FALSE(page.waiting()) << said("policy save");
        EXPECT_EQ(w.popups.count(), 1) << said("policy save");
        EXPECT_EQ(w.popups.lastText(), col.policySave) << said("policy save");
        w.a.sim->face_api().clear_answer_forms();

        // Row: a function read (its page opened).
        {
            w.a.sim->face_api().set_answer_form("/API/AI/Setup/PVD/Get", spec);
            w.popups.clear();
            page.OnHVDetectionChick();
            EXPECT_FALSE(page.waiting()) << said("read");
            EXPECT_EQ(w.popups.count(), col.read.isEmpty() ? 0 : 1) << said("read");
            if (!col.read.isEmpty()) {
                EXPECT_EQ(w.popups.lastText(), col.read) << said("read");
            }
            EXPECT_EQ(page.StackedWidget->currentIndex(), 1) << said("read");
            // A read that failed to come shows the failure in place of the editor.
            EXPECT_EQ(page.m_pBtnSharedSave->isVisibleTo(&page), col.read.isEmpty() || col.read == readFailed)
                << said("read");
            w.a.sim->face_api().clear_answer_forms();
        }

        // Row: a function saved (buzzer 90 s on channel 1).
        {
            page.OnHVDetectionChick();
            ASSERT_TRUE(page.m_pBtnSharedSave->isVisibleTo(&page)) << form;
            page.m_pComboxBuzzer->setCurrentText(ztAlarmWidget::timeLabel("90"));
            const std::string before = w.a.sim->face_api().alarm_linkage().stored("PVD", "AlarmConfig", 1);
            w.a.sim->face_api().set_answer_form("/API/AI/Setup/PVD/Set", spec);
            w.popups.clear();
            page.m_pBtnSharedSave->click();
            EXPECT_FALSE(page.waiting()) << said("save");
            EXPECT_EQ(w.popups.count(), 1) << said("save");
            EXPECT_EQ(w.popups.lastText(), col.save) << said("save");
            const QJsonObject held = apJson(w.a.sim->face_api().alarm_linkage().stored("PVD", "AlarmConfig", 1));
            if (col.carriedOut)
                EXPECT_EQ(held.value("buzzer").toString(), QStringLiteral("90")) << said("save");
            else
                EXPECT_EQ(w.a.sim->face_api().alarm_linkage().stored("PVD", "AlarmConfig", 1), before) << said("save");
            w.a.sim->face_api().clear_answer_forms();
            // The page reads its device right again afterwards.
            w.popups.clear();
            page.OnHVDetectionChick();
            EXPECT_EQ(w.popups.count(), 0) << said("read after save");
            EXPECT_TRUE(page.m_pBtnSharedSave->isVisibleTo(&page)) << said("read after save");
        }

        // Row: the copy from A to B, B answering its pedestrian write in the form.
        {
            // A's pedestrian linkage first made different from B's.
            page.OnHVDetectionChick();
            page.m_pComboxBuzzer->setCurrentText(ztAlarmWidget::timeLabel("90"));
            w.popups.clear();
            page.m_pBtnSharedSave->click();
            ASSERT_EQ(w.popups.lastText(), saved) << form;
            w.b.sim->face_api().set_answer_form("/API/AI/Setup/PVD/Set", spec);
            w.popups.clear();
            answerCopy("NVR A", {"NVR B"});
            page.m_pBtnCopyDev->click();
            EXPECT_FALSE(page.waiting()) << said("copy");
            EXPECT_FALSE(page.m_bCopy) << said("copy");
            EXPECT_EQ(w.popups.count(), 1) << said("copy");
            if (col.copied.isEmpty())
                EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1564) + "\n" + copyLine("NVR B", copyFunctions()))
                    << said("copy");
            else
                EXPECT_EQ(w.popups.lastText(),
                          LoadStringFromID(10321) + "\n" +
                              copyLine("NVR B", allBut(LoadStringFromID(1563)), {refusedAs(1563, col.copied)}))
                    << said("copy");
            const std::string a = w.a.sim->face_api().alarm_linkage().stored("PVD", "AlarmConfig", 1);
            const QJsonObject bHeld = apJson(w.b.sim->face_api().alarm_linkage().stored("PVD", "AlarmConfig", 1));
            EXPECT_EQ(bHeld.value("buzzer").toString() == QLatin1String("90"), col.carriedOut) << said("copy");
            if (col.carriedOut) {
                EXPECT_EQ(w.b.sim->face_api().alarm_linkage().stored("PVD", "AlarmConfig", 1), a) << said("copy");
            }
            // Every other function reached B whatever the one answer was.
            EXPECT_EQ(w.b.sim->face_api().alarm_linkage().stored("LCD", "AlarmConfig", 1),
                      w.a.sim->face_api().alarm_linkage().stored("LCD", "AlarmConfig", 1))
                << said("copy");
            EXPECT_EQ(page.currentDevice(), w.a.device) << said("copy");
        }
    }
}
