// The repeat-visitors page against a simulated face recorder on loopback
// (its HTTP API, and its face session through the recording backend): the
// conditions and checks, the request chain in both modes on both transports
// compared whole, short pages, the endings, late replies, the grouping
// rules, the result pages, the visit records and their playback span, and
// the two delegates.
#include "face_session_device.h"
#include "face_test_support.h"

#include "alarmgrpwidget.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztdevevents.h"
#include "sstoolbutton.h"
#include "ztfacepicwidget.h"
#include "ztrepeatvisitorsfaceimage.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztfaceimagewidget.h"
#include "ztfaceplaybackwidget.h"
#include "ztfacesearch.h"
#include "ztgroupdata.h"
#include "selchannelwidget.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztpendingsnapshots.h"
#include "ztrepeatvisitors.h"
#include "ztrepeatvisitorsaddgroupdialog.h"
#include "addoptiondialog.h"
#include "file_dialog_answer.h"
#include "ztrepeatvisitorsdetailinfomation.h"
#include "ztfacedevbtn.h"
#include "ztpicselwidget.h"
#include "dialog_base.h"
#include "ztrepeatvisitorsdelegate.h"
#include "ztrepeatvisitorstablemodel.h"
#include "ztsearchpicwidget.h"
#include "zttreemodel.h"
#include "zttreeview.h"
#include "ztwaitbox.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_pick.h"
#include "zt_devsim/face_snapped.h"
#include "zt_devsim/face_visitors.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QComboBox>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>

class DeviceObjectHost;
// Declared outside the unnamed namespace so that it names the function defined elsewhere; inside,
// it would be a separate function local to this file.
DeviceObjectHost* registryDeviceHost();

namespace {

// A moment of today as the device counts it, its wall time taken as UTC seconds. wall(10) is 36000
// seconds past a UTC midnight in any zone. The date is the local one, the same day the page
// proposes.
int64_t wall(int hour, int minute = 0)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

// The snapshot id with its number padded to eight digits: sid(1) is "sf-00000001".
QString sid(int n)
{
    return QStringLiteral("sf-%1").arg(n, 8, 10, QLatin1Char('0'));
}

// Library faces as pairs of face id and group. Two belong to group 2 and one to group 5, so a
// search by group must leave somebody out. The third id is above 2^31 and would turn negative in a
// signed 32-bit integer.
const std::vector<std::pair<int64_t, int64_t>> kLibrary{{1001, 2}, {5001, 5}, {3000000001LL, 2}};

// A request as its step's tag names it: its MsgId without the request's
// number ("Repeat_X_12_VMS" is "Repeat_X_VMS").
QJsonObject unnumbered(QJsonObject request)
{
    // toObject gives a copy, so the changed part has to be put back into the request at the end.
    // The pattern needs "Repeat_", letters and a number in between; ids such as
    // "RepeatDialog_GetSnapedFaces_VMS" pass through unchanged.
    QJsonObject data = request.value("data").toObject();
    QString id = data.value("MsgId").toString();
    id.replace(QRegularExpression(QStringLiteral("^(Repeat_[A-Za-z]+)_[0-9]+_VMS$")), QStringLiteral("\\1_VMS"));
    data.insert("MsgId", id);
    request.insert("data", data);
    return request;
}

// The visitors' sort as an exchange of places written out plainly: the
// order the page has always shown, ties included.
QList<ZTRepeatVisitorsObj*> exchangeSorted(int kind, QList<ZTRepeatVisitorsObj*> v)
{
    // Swaps as soon as a later entry should stand before the current one, instead of looking for
    // the smallest first. That decides where ties end up: counts 2, 2, 1 for a, b, c under kind 2
    // become c, b, a, because a changes places with c. Kinds 0 and 1 sort by start time up and
    // down, 2 and 3 by the number of visits up and down.
    for (int c = 0; c + 1 < v.size(); ++c)
        for (int j = c + 1; j < v.size(); ++j) {
            // Takes the low 32 bits of both times and reads their difference as signed, so times
            // compare around the wrap: 1000 less 4294967295 gives 1001, which puts 4294967295
            // before 1000.
            const qint32 dt = qint32(quint32(v[c]->m_StartTime.toSecsSinceEpoch()) - quint32(v[j]->m_StartTime.toSecsSinceEpoch()));
            const int kc = v[c]->m_UUIds.size(), kj = v[j]->m_UUIds.size();
            if ((kind == 0 && dt > 0) || (kind == 1 && dt < 0) || (kind == 2 && kc > kj) || (kind == 3 && kc < kj))
                std::swap(v[c], v[j]);
        }
    return v;
}

// The similarity a visitor's details show for its snapshot (on the matched
// page or the stranger's, whichever the info button opened).
QString detailsSimilarity(ZTFaceImageWidget* tile)
{
    // This text is returned if the click opens no details, so a dialog that fails to appear cannot
    // be taken for an empty similarity.
    QString shown = QStringLiteral("<no details>");
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content);
        if (!dlg)
            return;
        // The stack's first page belongs to a matched library face and the other to a stranger;
        // each has its own score field.
        const bool matched = dlg->form()->m_StackMatchedAndSnaped->currentIndex() == 0;
        shown = (matched ? dlg->form()->m_pLineScore : dlg->form()->m_pLineScoreSnaped)->text();
        // Queued, because the dialog's loop must be running before a close can end it. The click
        // below then returns.
        QTimer::singleShot(0, frame, &QWidget::close);
    });
    QTest::mouseClick(tile->form()->m_pBtnInfo, Qt::LeftButton);
    return shown;
}

} // namespace

// Gives each test a simulated recorder on loopback with its own face library, a client device that
// points at it over HTTP, and a group with four channels in the shared tree. Tests fill the
// recorder through people(), open a page(), check channels and search; afterwards they read the
// recorder's log of requests to see what the page sent.
class RepeatWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(r.ok());
        // The host is a static pointer shared by the whole program. It is kept here and put back
        // in TearDown, so later tests find the one they expect.
        oldHost = DeviceIteminfo::s_host;
        DeviceIteminfo::s_host = registryDeviceHost();
        tree = Model_ServiceLocator::getGroupModel();
        zt_devsim::DeviceConfig cfg;
        cfg.face_api = true;
        cfg.channels = 4;
        cfg.name = "Visitors NVR";
        sim = std::make_unique<zt_devsim::Device>(cfg);
        // The three library persons are stored in the simulator with names made from their ids,
        // "Person 1001" for example, which lets the tests tell a record joined to the right
        // visitor from a wrong one.
        for (const auto& p : kLibrary) {
            zt_devsim::LibraryFace f;
            f.id = p.first;
            f.group = p.second;
            f.name = "Person " + std::to_string(p.first);
            f.image = facetest::picture(Qt::green).toStdString();
            zt_devsim::add_library_face(sim->face_api(), f);
        }
        // isHttps 0 selects the plain HTTP transport. The session tests further down use a device
        // whose value is 2.
        zt_fake::DeviceSpec s;
        s.id = 81;
        s.name = QStringLiteral("Visitors NVR");
        s.groupId = 8100;
        s.isHttps = 0;
        s.face = true;
        s.faceGroups = zt_fake::standardFaceGroups();
        d = devices.addDevice(s);
        // The address and the simulator's port are entered before the client is first asked for,
        // and the session is checked after that. A failed session ends the set-up.
        d->m_HttpIp = QStringLiteral("127.0.0.1");
        d->m_HttpPort = sim->port();
        d->httpClient();
        ASSERT_TRUE(facetest::httpSession(d));
        group = devices.addGroup(8100, s.name);
        group->m_nOffline = 0;
        // Hangs the group under the root's first child, or under the root itself when it has none.
        devices.attach(tree->getRoot()->childAt(0) ? tree->getRoot()->childAt(0) : tree->getRoot(), group);
        // Channel ids are 8101 to 8104, the channel numbers 0 to 3. The requests carry the
        // numbers, not the ids.
        for (int ch = 0; ch < 4; ++ch) {
            channels << devices.addChannel(8101 + ch, d, ch, 8100);
            devices.attach(group, channels.last());
        }
        // A static that some tests set to 1; it starts from 0 here so that the order of the tests
        // does not matter.
        FaceOperateObj::s_EngineType = 0;
    }
    void TearDown() override
    {
        // The checks live in the shared tree rather than in the page, so they would otherwise
        // carry over into the next test.
        tree->clearChkForRepeatVisitors();
        DeviceIteminfo::s_host = oldHost;
    }
    // Sets or clears one channel's mark for the repeat-visitor page, with 2 for checked and 0 for
    // not, as Qt counts. It is false when the channel has no place in the tree, so callers can
    // assert on it.
    bool check(ztChannelData* c, bool on)
    {
        const QModelIndex i = tree->getModelIndex(c);
        return i.isValid() && tree->setData(i, on ? 2 : 0, 374);
    }
    // Fills the recorder with count snapshots of the given number of persons over four channels.
    // The time from ten o'clock on is 30 s per snapshot: 230 of them end by 11:55. The counts used
    // here divide evenly, as 230 by 23 is ten visits each.
    void people(int count, int persons)
    {
        zt_devsim::set_snapped_faces(*sim, zt_devsim::make_visitor_faces(4, count, persons, kLibrary,
                                                                           {{wall(10), wall(10) + count * 30}}));
        zt_devsim::warm_snapped_pictures(*sim);
    }
    // A new page, shown so that it can be clicked. The caller owns it, and resetting the pointer
    // is how the tests close a page.
    std::unique_ptr<ZTRepeatVisitors> page()
    {
        auto p = std::make_unique<ZTRepeatVisitors>(nullptr);
        p->resize(1400, 900);
        p->show();
        return p;
    }
    // As sent, each MsgId with its request's number.
    QList<QJsonObject> sentRequests(const QString& part = QString()) const
    {
        // Reads the simulator's own log, so it shows what arrived and in which order. The part is
        // matched anywhere in the path: "GetById" takes in both the snapshots' and the library's
        // requests, and an empty part takes everything.
        QList<QJsonObject> out;
        for (const auto& q : sim->face_api().requests())
            if (part.isEmpty() || QString::fromStdString(q.path).contains(part))
                out << QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
        return out;
    }
    QList<QJsonObject> requests(const QString& part = QString()) const
    {
        // The same requests with the running numbers removed, so that whole requests can be
        // compared with fixed ones. Tests that need the real MsgId use sentRequests.
        QList<QJsonObject> out;
        for (const QJsonObject& q : sentRequests(part))
            out << unnumbered(q);
        return out;
    }
    QStringList paths() const
    {
        // Drops the first three parts of the path: "/API/AI/SnapedFaces/Search" becomes
        // "SnapedFaces/Search".
        QStringList out;
        for (const auto& q : sim->face_api().requests())
            out << QString::fromStdString(q.path).section('/', 3);
        return out;
    }
    // Search clicked; returns when the chain ended.
    bool search(ZTRepeatVisitors& p, int ms = 60000)
    {
        // The click must have started the chain by the time it returns, or the wait below would be
        // over at once. True means no chain is running any more; it does not say that the search
        // found anything.
        QTest::mouseClick(p.form()->m_pBtnSearch, Qt::LeftButton);
        return clienttest::waitFor([&] { return !p.chainRunning(); }, ms);
    }
    // Every channel checked and searched.
    bool searchAllChannels(ZTRepeatVisitors& p)
    {
        for (ztChannelData* c : channels)
            if (!check(c, true))
                return false;
        return search(p);
    }
    // The visitor matched to a given library face, or null if no visitor carries that id.
    // Strangers are passed over whatever their id field holds.
    static ZTRepeatVisitorsObj* libraryVisitor(ZTRepeatVisitors& p, qint64 faceId)
    {
        for (ZTRepeatVisitorsObj* v : p.GetCurInfoLs())
            if (!v->m_bStranger && v->m_nFaceId == faceId)
                return v;
        return nullptr;
    }
    // Adds up the snapshots of the given visitors. Compared with the number put in, it shows
    // whether any were lost or counted twice.
    static int visits(const QList<ZTRepeatVisitorsObj*>& v)
    {
        int n = 0;
        for (auto* o : v)
            n += o->m_UUIds.size();
        return n;
    }
    // The device's object through which the replies come in. Tests emit its signals to play a
    // reply or a failure by hand. It is null if the device holds no such object.
    FaceOperateObj* hub() const { return qobject_cast<FaceOperateObj*>(d->m_pFaceObj); }

    // Members are destroyed from the bottom up, so the simulator stops before the fake devices,
    // and these go before the registry.
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    ztTreeModel* tree = nullptr;
    std::unique_ptr<zt_devsim::Device> sim;
    DeviceIteminfo* d = nullptr;
    ztGroupData* group = nullptr;
    QList<ztChannelData*> channels;
    DeviceObjectHost* oldHost = nullptr;
};

TEST_F(RepeatWorld, FirstStartChecksAndInputRules)
{
    auto p = page();
    Ui::ZTRepeatVisitors* f = p->form();
    // Taken once and used for both ends, so the two expectations speak of one day.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f->m_pDateStart->dateTime(), QDateTime(today, QTime(0, 0, 0)));
    EXPECT_EQ(f->m_pDateEnd->dateTime(), QDateTime(today, QTime(23, 59, 59)));
    EXPECT_EQ(f->m_pLineInterval->text(), "0");
    EXPECT_EQ(f->m_pLineSimilarity->text(), "50");
    EXPECT_EQ(f->m_pLineOccurrences->text(), "1");
    // With this starting choice the result pages show the visitors with the most visits first, as
    // the later tests find them.
    EXPECT_EQ(f->m_pComboBox->currentIndex(), 3);
    EXPECT_EQ(f->m_pLinePage->text(), "1");
    EXPECT_EQ(f->m_pLabPage->text(), "/1");
    EXPECT_FALSE(f->m_pBtnNext->isEnabled());
    EXPECT_TRUE(f->m_pBtnSearch->isEnabled());
    EXPECT_FALSE(f->m_pBtnExit->isVisibleTo(p.get()));
    EXPECT_FALSE(f->m_pBtnDownLoad->isVisibleTo(p.get()));
    for (int n : {1351, 1353, 1776, 1777})
        EXPECT_FALSE(LoadStringFromID(n).startsWith("[T")) << n;

    // The checks in their order; nothing is sent while any fails.
    zt_fake::PopupSpy pops;
    // The steps build on one another and nothing is reset in between. The fourth still has the
    // start after the end from the third, yet its click must bring the message about the running
    // playback.
    struct Step {
        std::function<void()> set;
        int message;
    } steps[] = {
        {[] {}, 626},                                              // no device chosen
        {[&] { ASSERT_TRUE(check(channels[1], true)); ASSERT_TRUE(check(channels[1], false)); }, 626}, // unchecked: none again
        {[&] { ASSERT_TRUE(check(channels[1], true)); f->m_pDateStart->setDateTime(f->m_pDateEnd->dateTime().addSecs(1)); }, 1349},
        {[&] { f->m_pVideo->m_bPlaying = true; }, 1377},
    };
    for (Step& s : steps) {
        s.set();
        // Cleared before the click, so the message found afterwards comes from this step and not
        // from an earlier one.
        pops.clear();
        QTest::mouseClick(f->m_pBtnSearch, Qt::LeftButton);
        EXPECT_TRUE(pops.showedText(s.message)) << s.message << " " << pops.lastText().toStdString();
        EXPECT_TRUE(requests("SnapedFaces").isEmpty());
    }
    f->m_pVideo->m_bPlaying = false;
    f->m_pDateStart->setDateTime(f->m_pDateEnd->dateTime());
    EXPECT_TRUE(p->search_check()) << "start equal to end passes";

    // Number fields: emptied gives "0"; the validator's cases.
    f->m_pLineSimilarity->clear();
    EXPECT_EQ(f->m_pLineSimilarity->text(), "0");
    f->m_pLineInterval->clear();
    EXPECT_EQ(f->m_pLineInterval->text(), "0");
    // The keys go through the field's validator one at a time. For "101" the last 1 is refused and
    // "10" stays; "100%" stays at "100". So a refused text shows as one that differs from what was
    // typed. "07" is kept with its zero.
    struct Typed {
        const char* text;
        bool accepted;
    } typed[] = {{"100", true}, {"07", true}, {"101", false}, {"100%", false}};
    for (const Typed& t : typed) {
        f->m_pLineSimilarity->setFocus();
        // Selecting everything makes the first key replace the old value instead of adding to it.
        f->m_pLineSimilarity->selectAll();
        QTest::keyClicks(f->m_pLineSimilarity, QLatin1String(t.text));
        EXPECT_EQ(f->m_pLineSimilarity->text() == QLatin1String(t.text), t.accepted) << t.text;
    }

    // Face groups over HTTP turn the similarity off; the picker keeps its
    // marks for the same device.
    QTest::mouseClick(f->m_pBtnGroup, Qt::LeftButton);
    QListWidget* list = p->m_pGroupWidget->m_pListAlarmGrp;
    ASSERT_GE(list->count(), 3);
    QListWidgetItem* allow = nullptr;
    // The row is looked up by its text, so the test does not depend on where the picker lists the
    // group. Group 2 is the one behind it, as the id list shows below.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "Allow list")
            allow = list->item(i);
    ASSERT_NE(allow, nullptr);
    allow->setCheckState(Qt::Checked);
    // Hiding the picker is what hands the choice over: the page's list of group ids is read right
    // after it.
    p->m_pGroupWidget->hide();
    EXPECT_EQ(p->m_GroupIdList, (QList<qint64>{2}));
    EXPECT_FALSE(f->m_pLineSimilarity->isEnabled());
    QTest::mouseClick(f->m_pBtnGroup, Qt::LeftButton);
    EXPECT_EQ(p->m_pGroupWidget->getItems(), p->m_GroupItems) << "kept for the same device";
    p->m_pGroupWidget->hide();
    // A change of the checked channels throws away the chosen groups as well as unlocking the
    // field. Code that picks groups therefore has to do so after the channels are checked.
    ASSERT_TRUE(check(channels[2], true));
    EXPECT_TRUE(f->m_pLineSimilarity->isEnabled()) << "a tree change gives it back";
    EXPECT_TRUE(p->m_GroupIdList.isEmpty());

    // A page closed without a search sends no stop.
    p.reset();
    EXPECT_TRUE(requests("StopSearch").isEmpty());
}

// Follows the plain search through its whole chain: search, pages of feature ids, then one filter
// and one details request per person, one match of the probes against the library, and the records
// of the faces matched. After that it uses the results: grid, minimum count, visit table,
// playback, detail view, backup, and the stop on closing.
TEST_F(RepeatWorld, SearchWithoutGroupsOverHttpFindsEveryVisitWithShortPages)
{
    people(230, 23);
    zt_devsim::VisitorKnobs k;
    k.page_limit = 70; // pages shorter than asked: nothing may be lost
    zt_devsim::set_visitor_knobs(*sim, k);
    auto p = page();
    // All four channels are checked, which is what the channel list 0 to 3 in the first request
    // rests on.
    for (ztChannelData* c : channels)
        ASSERT_TRUE(check(c, true));
    zt_fake::PopupSpy pops;
    ASSERT_TRUE(search(*p));
    EXPECT_EQ(pops.count(), 0) << pops.lastText().toStdString();
    const QList<ZTRepeatVisitorsObj*> found = p->GetCurInfoLs();
    ASSERT_EQ(found.size(), 23);
    EXPECT_EQ(visits(found), 230);
    EXPECT_TRUE(p->form()->m_pBtnSearch->isEnabled());
    EXPECT_TRUE(p->form()->m_pBtnNext->isEnabled());

    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    const QList<QJsonObject> sent = requests();
    ASSERT_GE(sent.size(), 5);
    // Compared as a whole, so an extra or missing field fails too. The count of 0 fits a search
    // that compares with no given face.
    EXPECT_EQ(sent[0], FaceApiMessage::make("AI_searchSnapedFaces", "Repeat_searchSnapedFaces_VMS",
                                            {{"StartTime", day + " 00:00:00"}, {"EndTime", day + " 23:59:59"},
                                             {"Chn", QJsonArray{0, 1, 2, 3}}, {"WithRecord", 0}, {"Engine", 0},
                                             {"Gender", QJsonArray()}, {"fAttrAge", QJsonArray()},
                                             {"MouthMask", QJsonArray()}, {"GlassesType", QJsonArray()},
                                             {"Expression", QJsonArray()}, {"Similarity", 50}, {"count", 0}}));
    // Feature pages: 230 asked in short pages of 70.
    const QList<QJsonObject> features = requests("SnapedFeaturesId");
    // 230 ids in pages of at most 70 are 70 + 70 + 70 + 20. The page asks for the whole rest each
    // time, 230, 160, 90 and 20, and moves its start by what came, not by what it asked for.
    ASSERT_EQ(features.size(), 4);
    int from = 0;
    for (const QJsonObject& q : features) {
        EXPECT_EQ(q, FaceApiMessage::make("AI_getSnapedFeaturesId", "Repeat_GetSnapedFeaturesId_VMS",
                                          {{"Engine", 0}, {"StartIndex", from}, {"Count", 230 - from}}));
        from += 70;
    }
    const QList<QJsonObject> filters = requests("FilterSnapedFaces");
    // Each filter settles one person, since the ten snapshots of the probe leave together. So 23
    // persons need 23 rounds.
    ASSERT_EQ(filters.size(), 23) << "one per person";
    const QJsonObject first = filters[0];
    EXPECT_EQ(first["version"].toInt(), 1);
    const QJsonObject fd = first["data"].toObject();
    EXPECT_EQ(fd["MsgId"].toString(), "Repeat_FilterSnapedFaces_VMS");
    EXPECT_EQ(fd["FtIdSet"].toObject()["UUIds"].toArray().size(), 230);
    EXPECT_EQ(fd["FtIdSet"].toObject()["FtIds"].toArray().size(), 230);
    // The probe is the first id still pending, given with its feature id. In the first round that
    // is snapshot 1 with feature 1.
    EXPECT_EQ(fd["Filter"].toObject(), (QJsonObject{{"UUId", sid(1)}, {"FtId", 1}}));
    EXPECT_EQ(fd["MinInterval"].toInt(), 0);
    EXPECT_EQ(fd["Similarity"].toInt(), 50);
    // Each filter carries the ids still pending, in their order, with their
    // feature ids beside them: the last one's less the visits found since.
    for (int i = 0; i + 1 < filters.size(); ++i) {
        const QJsonObject a = filters[i]["data"].toObject()["FtIdSet"].toObject();
        const QJsonObject b = filters[i + 1]["data"].toObject()["FtIdSet"].toObject();
        const QJsonArray au = a["UUIds"].toArray(), af = a["FtIds"].toArray();
        const QJsonArray bu = b["UUIds"].toArray(), bf = b["FtIds"].toArray();
        ASSERT_EQ(au.size(), af.size()) << i;
        QJsonArray keptU, keptF;
        // Walks both lists side by side and keeps the entries of the earlier filter that come next
        // in the later one. If the later ids are what is left in the same order, the kept list
        // equals them, and the feature ids picked along the way must equal those sent.
        for (int j = 0, k = 0; j < au.size(); ++j)
            if (k < bu.size() && au[j] == bu[k]) {
                keptU.append(au[j]);
                keptF.append(af[j]);
                ++k;
            }
        EXPECT_EQ(keptU, bu) << "filter " << i + 1;
        EXPECT_EQ(keptF, bf) << "filter " << i + 1;
        // Strictly fewer: at least the probe leaves in a round, which is what brings the chain to
        // an end.
        EXPECT_LT(bu.size(), au.size());
        EXPECT_EQ(filters[i + 1]["data"].toObject()["Filter"].toObject()["UUId"], bu.first());
    }
    // Each probe's details, then the library match and the library records.
    const QList<QJsonObject> byId = requests("SnapedFaces/GetById");
    // The details are asked for the probe alone, with face picture and background, not for its
    // other visits.
    ASSERT_EQ(byId.size(), 23);
    EXPECT_EQ(byId[0], FaceApiMessage::make("AI_getSnapedFacesById", "Repeat_GetSnapedFacesById_VMS",
                                            {{"Engine", 0}, {"UUIds", QJsonArray{sid(1)}}, {"WithFaceImage", 1},
                                             {"WithBodyImage", 0}, {"WithBackgroud", 1}, {"WithFeature", 0}}));
    const QList<QJsonObject> match = requests("MatchAddedFaces");
    ASSERT_EQ(match.size(), 1);
    // The probes of all 23 visitors go to the library in one request.
    EXPECT_EQ(match[0]["data"].toObject()["UUIds"].toArray().size(), 23);
    const QList<QJsonObject> library = requests("AddedFaces/GetById");
    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(library[0], FaceApiMessage::make("AI_getAddedFacesById", "Repeat_GetAddedFacesById_VMS",
                                               {{"FacesId", QJsonArray{1001, 5001, 3000000001.0}}, {"SimpleInfo", 0},
                                                {"WithImage", 1}, {"WithFeature", 0}, {"NeedMD5", 0}}));
    // The three library persons carry their names and their 64-bit ids.
    QSet<qint64> ids;
    // Three of the 23 persons come from the library and the other 20 stay strangers. The names
    // hold the ids, so a record attached to the wrong visitor would not match.
    for (auto* v : found)
        if (!v->m_bStranger) {
            ids.insert(v->m_nFaceId);
            EXPECT_EQ(v->m_FaceInfo["Name"].toString(), QStringLiteral("Person %1").arg(v->m_nFaceId));
        }
    EXPECT_EQ(ids, (QSet<qint64>{1001, 5001, 3000000001LL}));

    // The grid: most visits first, 23 tiles on one page; times in UTC.
    QList<ZTFaceImageWidget*> tiles = p->form()->m_pWidPic->tiles();
    ASSERT_EQ(tiles.size(), 23);
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/1");
    EXPECT_EQ(found[0]->m_StartTime.timeSpec(), Qt::UTC);
    // The remainder by 86400 leaves the time of day, so this says the first visitor begins at ten
    // o'clock, 36000 s, whatever the day.
    EXPECT_EQ(found[0]->m_StartTime.toSecsSinceEpoch() % 86400, wall(10) % 86400) << "the device's number as UTC";

    // A minimum of 11 visits hides every tile (10 each); clearing shows them again.
    p->form()->m_pLineOccurrences->setText("11");
    EXPECT_TRUE(p->form()->m_pWidPic->tiles().isEmpty());
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/0");
    p->form()->m_pLineOccurrences->clear();
    EXPECT_EQ(p->form()->m_pLineOccurrences->text(), "1");
    EXPECT_EQ(p->form()->m_pWidPic->tiles().size(), 23);
    p->form()->m_pLineOccurrences->setText("0");
    EXPECT_EQ(p->form()->m_pLineOccurrences->text(), "1") << "0 restores the last minimum";

    // A tile's click lists its visits in begin order with channel names.
    tiles = p->form()->m_pWidPic->tiles();
    // A tile knows its visitor just by the picture id, so the visitor is looked up through it and
    // not through the position in the list.
    ZTRepeatVisitorsObj* chosen = nullptr;
    for (auto* v : found)
        if (v->m_UUId == tiles[0]->m_picId)
            chosen = v;
    ASSERT_NE(chosen, nullptr);
    // The click sends a request for the visits, and the page stays busy until the answer is in.
    // The table may be read only after that.
    emit p->form()->m_pWidPic->picClickReq(tiles[0]->m_picId);
    ASSERT_TRUE(clienttest::waitFor([&] { return !p->m_bPicClickBusy; }));
    // The table model comes from the service locator and is shared; it is not a member of the
    // page.
    ZTRepeatVisitorsTableModel* model = Model_ServiceLocator::getZTRepeatVisitorsTableModel();
    ASSERT_EQ(model->rowCount(), chosen->m_UUIds.size());
    for (int i = 1; i < model->rowCount(); ++i)
        EXPECT_LE(model->rows[i - 1]->m_StartTime, model->rows[i]->m_StartTime);
    for (int i = 0; i < model->rowCount(); ++i)
        EXPECT_FALSE(model->data(model->index(i, 1), Qt::DisplayRole).toString().isEmpty());
    EXPECT_EQ(model->data(model->index(0, 2), Qt::DisplayRole).toString(),
              model->rows[0]->m_StartTime.toString("yyyy-MM-dd hh:mm:ss"));

    // Playing a row hands the player the visit's span, at least 30 s.
    p->OnPlayVideo(0);
    EXPECT_EQ(p->m_PlayRecordId, model->rows[0]->m_UUId);
    EXPECT_EQ(p->form()->m_pVideo->begin(), model->rows[0]->m_StartTime);
    EXPECT_EQ(p->form()->m_pVideo->end(), model->rows[0]->m_StartTime.addSecs(30)) << "a 1 s visit widened";
    EXPECT_EQ(p->form()->m_pVideo->channel(), p->getChByPicID(model->rows[0]->m_UUId));
    EXPECT_NE(p->form()->m_pVideo->channel(), nullptr);

    // Detail mode in and out with the saved page.
    QTest::mouseDClick(tiles[1], Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The detail view is the second page of the stack. Both conditions are needed, because the
    // view can change before the answer with the visits has arrived.
    ASSERT_TRUE(clienttest::waitFor([&] { return p->form()->m_PicWidget->currentIndex() == 1 && !p->m_bPicClickBusy; }));
    EXPECT_TRUE(p->m_bDetailMode);
    // Ten tiles, one for each visit of the chosen visitor, where the grid had one tile per
    // visitor. The sort box is locked while the visits are shown.
    EXPECT_EQ(p->form()->m_pDetail->tiles().size(), 10);
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/1");
    EXPECT_FALSE(p->form()->m_pComboBox->isEnabled());
    {
        // The backup with no picture checked in the detail view: message 1232, nothing asked.
        zt_fake::PopupSpy none;
        // The count is taken before the click so that a request sent in spite of the message would
        // be noticed.
        const int asked = requests("GetById").size();
        QTest::mouseClick(p->form()->m_pBtnBackup, Qt::LeftButton);
        EXPECT_TRUE(none.showedText(1232));
        EXPECT_EQ(requests("GetById").size(), asked);
    }
    QTest::mouseClick(p->form()->m_pBtnExit, Qt::LeftButton);
    EXPECT_FALSE(p->m_bDetailMode);
    EXPECT_EQ(p->form()->m_PicWidget->currentIndex(), 0);
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/1");
    EXPECT_TRUE(p->form()->m_pComboBox->isEnabled());

    // The backup of two checked visitors asks for all their visits in one request.
    tiles = p->form()->m_pWidPic->tiles();
    tiles[0]->setChkState(true);
    tiles[1]->setChkState(true);
    QJsonArray expected;
    // Collects the ids in the order of the tiles, and for each visitor in the order of its visits:
    // twenty ids for two visitors. The request must hold them in just this order.
    for (ZTFaceImageWidget* t : {tiles[0], tiles[1]})
        for (auto* v : found)
            if (v->m_UUId == t->m_picId)
                for (const QJsonValue& u : v->m_UUIds)
                    expected.append(u);
    const int before = requests("GetById").size();
    QTimer::singleShot(0, [] {}); // the export dialog's frame is closed below
    QTimer closer;
    // The backup may open a dialog that runs its own event loop and would hold the click. The
    // timer keeps firing inside that loop and closes whichever such dialog is visible.
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("Dialog_Base"))
                w->close();
    });
    closer.start(50);
    QTest::mouseClick(p->form()->m_pBtnBackup, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return requests("GetById").size() == before + 1; }));
    EXPECT_EQ(requests("GetById").last(), FaceApiMessage::make("AI_getSnapedFacesById", "Repeat_BackupGetSnapedFacesById_VMS",
                                                                {{"Engine", 0}, {"UUIds", expected}, {"WithFaceImage", 1},
                                                                 {"WithBodyImage", 0}, {"WithBackgroud", 0}, {"WithFeature", 0}}));
    // Stopped before the page goes, so it no longer closes anything in what follows.
    closer.stop();

    // Closing the page sends the stop.
    p.reset();
    // The stop is sent while the page is being destroyed and reaches the recorder a little later,
    // so it is waited for.
    ASSERT_TRUE(clienttest::waitFor([&] { return requests("StopSearch").size() == 1; }));
    EXPECT_EQ(requests("StopSearch")[0],
              (QJsonObject{{"msgType", "AI_stopSearchSnapedFaces"}, {"data", QJsonObject{{"MsgId", "VMS"}, {"Engine", QJsonArray{0, 1}}}}}));
}

// A search by group over HTTP: the device is given the group itself and compares on its own, so
// there is no filter round. The snapshots come with the matched face ids, are gathered by face,
// and details and library records follow.
TEST_F(RepeatWorld, GroupSearchOverHttpAndOverTheFaceSession)
{
    people(120, 12);
    auto p = page();
    ASSERT_TRUE(check(channels[0], true));
    ASSERT_TRUE(check(channels[2], true));
    // Entered after the channels are checked, because a change in the tree empties this list.
    p->m_GroupIdList = {2}; // the allow list: 1001 and 3000000001
    ASSERT_TRUE(search(*p));
    const QList<ZTRepeatVisitorsObj*> found = p->GetCurInfoLs();
    QJsonObject searchData = requests("SnapedFaces/Search")[0]["data"].toObject();
    EXPECT_EQ(searchData["MsgId"].toString(), "Repeat_searchSnapedFacesGrp_VMS");
    EXPECT_EQ(searchData["AlarmGroup"].toArray(), QJsonArray{2});
    EXPECT_EQ(searchData["count"].toInt(), 0);
    // The similarity is left out, in line with the field being locked when groups are chosen over
    // HTTP.
    EXPECT_FALSE(searchData.contains("Similarity"));
    EXPECT_EQ(searchData["Chn"].toArray(), (QJsonArray{0, 2}));
    const QList<QJsonObject> pages = requests("GetByIndex");
    ASSERT_EQ(pages.size(), 1);
    // The pages ask for matched faces in the short form. Pictures come later and just for one
    // snapshot of each visitor.
    EXPECT_EQ(pages[0]["data"].toObject()["MatchedFaces"].toInt(), 1);
    EXPECT_EQ(pages[0]["data"].toObject()["SimpleInfo"].toInt(), 1);
    // Of the three library persons two are in group 2; 5001 in group 5 and the strangers must not
    // appear.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0]->m_nFaceId, 1001);
    EXPECT_EQ(found[1]->m_nFaceId, 3000000001LL) << "ids above 2^31 kept whole";
    EXPECT_FALSE(found[1]->m_FaceInfo.isEmpty());
    for (auto* v : found)
        EXPECT_FALSE(v->m_SnapInfo.isEmpty());
    const QList<QJsonObject> details = requests("SnapedFaces/GetById");
    // Both visitors' details are fetched in one request, unlike the plain search with its one
    // request per person.
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0]["data"].toObject()["MsgId"].toString(), "Repeat_GetGrpSnapedFacesById_VMS");
    EXPECT_EQ(details[0]["data"].toObject()["UUIds"].toArray().size(), 2);
    EXPECT_EQ(p->form()->m_pWidPic->tiles().size(), 2);
    EXPECT_EQ(p->form()->m_pWidPic->tiles()[0]->getTitleText().isEmpty(), false);
}

// A group search past 2^53: the group goes out by its whole id and its
// visitor's library face is read back by its whole id.
TEST_F(RepeatWorld, AGroupSearchKeepsGroupAndFaceIdsWhole)
{
    // 2^53 + 1 is the first whole number a double cannot hold; it would become 2^53. The face id
    // 2^53 + 7 would become 2^53 + 8. So one passage through a double on the way shows as a
    // different id.
    const qint64 group = (qint64(1) << 53) + 1;
    const int64_t face = (int64_t(1) << 53) + 7;
    d->m_FaceGroups.insert(group, QJsonObject{{"Id", group}, {"Name", "Far group"}, {"Policy", 0}});
    // The group has to exist on both sides: in the client's list, filled above, and in the
    // simulator, which gets its standard groups with this one added.
    std::vector<zt_devsim::FaceGroup> held = zt_devsim::standard_face_groups();
    zt_devsim::FaceGroup g;
    g.id = group;
    g.name = "Far group";
    held.push_back(g);
    sim->face_api().set_groups(held);
    zt_devsim::LibraryFace f;
    f.id = face;
    f.group = group;
    f.name = "Person far";
    f.image = facetest::picture(Qt::green).toStdString();
    zt_devsim::add_library_face(sim->face_api(), f);
    // 40 snapshots of eight persons, one of them the library face in the far group, so the search
    // has one visitor to find.
    zt_devsim::set_snapped_faces(*sim, zt_devsim::make_visitor_faces(4, 40, 8, {{face, group}},
                                                                       {{wall(10), wall(10) + 40 * 30}}));
    zt_devsim::warm_snapped_pictures(*sim);
    auto p = page();
    for (ztChannelData* c : channels)
        ASSERT_TRUE(check(c, true));
    p->m_GroupIdList = {group};
    ASSERT_TRUE(search(*p));
    const QJsonArray asked = requests("SnapedFaces/Search")[0]["data"].toObject()["AlarmGroup"].toArray();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toVariant().toLongLong(), group);
    const QList<ZTRepeatVisitorsObj*> found = p->GetCurInfoLs();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->m_nFaceId, face);
    EXPECT_EQ(found[0]->m_FaceInfo.value("Name").toString(), "Person far");
}

TEST_F(RepeatWorld, EveryEndingGivesTheControlsBack)
{
    people(40, 4);
    // A row is one way for the search to end: arrange upsets the simulator, message is the text
    // expected, and found the number of visitors left on the page.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int message; // 0: none of ours (the hub's 1312 for a failure)
        int found;
    } cases[] = {
        {"wrong-length feature ids", [&] { zt_devsim::VisitorKnobs k; k.wrong_ftids = true; zt_devsim::set_visitor_knobs(*sim, k); }, 1278, 0},
        {"wrong-length match", [&] { zt_devsim::VisitorKnobs k; k.wrong_face_ids = true; zt_devsim::set_visitor_knobs(*sim, k); }, 1278, 4},
        {"probe omitted, short count", [&] { zt_devsim::VisitorKnobs k; k.omit_probe = true; k.short_count = true; zt_devsim::set_visitor_knobs(*sim, k); }, 0, 4},
        {"no feature ids", [&] { zt_devsim::VisitorKnobs k; k.no_ftids = true; zt_devsim::set_visitor_knobs(*sim, k); }, 0, 4},
        {"refused", [&] { sim->face_api().set_fault("/API/AI/FilterSnapedFaces/Get", zt_devsim::FaceFault::ResultError); }, 1312, 0},
        {"nothing today", [&] { zt_devsim::set_snapped_faces(*sim, {}); }, 9752, 0},
    };
    auto p = page();
    for (ztChannelData* ch : channels)
        ASSERT_TRUE(check(ch, true));
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator keeps its knobs and faults between rows, so each round first puts
        // everything back. arrange has to come after that; for the last row it takes the snapshots
        // away again.
        people(40, 4);
        zt_devsim::set_visitor_knobs(*sim, {});
        for (const char* path : {"/API/AI/FilterSnapedFaces/Get", "/API/AI/MatchAddedFaces/Get"})
            sim->face_api().set_fault(path, zt_devsim::FaceFault::None);
        c.arrange();
        zt_fake::PopupSpy pops;
        ASSERT_TRUE(search(*p, 60000));
        if (c.message)
            EXPECT_TRUE(pops.showedText(c.message)) << pops.lastText().toStdString();
        else
            EXPECT_EQ(pops.count(), 0) << pops.lastText().toStdString();
        EXPECT_TRUE(p->form()->m_pBtnSearch->isEnabled());
        EXPECT_TRUE(p->form()->m_pDateStart->isEnabled());
        // What stays depends on how far the chain got. Unusable feature ids end it before any
        // person is formed, so none are left; an unusable match comes after the grouping and
        // leaves the four.
        EXPECT_EQ(p->GetCurInfoLs().size(), c.found);
        if (c.message == 0) {
            // Four visitors could also appear with snapshots missing. The sum of 40 excludes that,
            // including in the row where the device leaves the probe out of its own answer.
            EXPECT_EQ(visits(p->GetCurInfoLs()), 40) << "every snapshot is one visitor's, probe included";
        }
    }
}

TEST_F(RepeatWorld, LateRepliesAreDroppedAndASecondSearchLeavesOneConnection)
{
    people(30, 3);
    auto p = page();
    for (ztChannelData* ch : channels)
        ASSERT_TRUE(check(ch, true));
    ASSERT_TRUE(search(*p));
    // The second search on the same page makes sure that connections or numbers left over from the
    // first would show.
    ASSERT_TRUE(search(*p));
    const int before = requests().size();
    ASSERT_EQ(p->GetCurInfoLs().size(), 3);
    // A repeated reply of an earlier step, under the MsgId it was asked with, runs nothing.
    const QList<QJsonObject> asked = sentRequests();
    QStringList ids;
    for (const QJsonObject& q : asked)
        ids << q["data"].toObject()["MsgId"].toString();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "each request numbered";
    // Goes backwards through the requests to find the latest one of a step and returns its real
    // MsgId with the number, or an empty text if the step was not sent.
    auto idOf = [&](const char* tag) {
        for (int i = asked.size() - 1; i >= 0; --i)
            if (unnumbered(asked[i])["data"].toObject()["MsgId"].toString() == QLatin1String(tag))
                return ids[i];
        return QString();
    };
    ASSERT_FALSE(idOf("Repeat_searchSnapedFaces_VMS").isEmpty());
    ASSERT_FALSE(idOf("Repeat_FilterSnapedFaces_VMS").isEmpty());
    // The id is genuine and the answer is well formed, but the chain it belongs to is over. It
    // must start neither a new page request nor another filter.
    emit hub()->RepeatVisitor_rsp(facetest::reply(idOf("Repeat_searchSnapedFaces_VMS"), {{"Count", 30}, {"Result", 0}}));
    emit hub()->RepeatVisitor_rsp(facetest::reply(idOf("Repeat_FilterSnapedFaces_VMS"),
                                                  {{"MatchedIds", QJsonArray{sid(1)}}, {"Counting", QJsonArray{1}}, {"Count", 1}}));
    // This one bears the tag of the visit table without a number, as no request does.
    emit hub()->RepeatVisitor_rsp(facetest::reply("Repeat_GetInfoByTableClick_VMS", {{"SnapedFaceInfo", QJsonArray()}}));
    QTest::qWait(100);
    // Both counts were taken after the second search, so any reaction to the three replies would
    // change one of them.
    EXPECT_EQ(requests().size(), before);
    EXPECT_EQ(p->GetCurInfoLs().size(), 3);
    // One connection of each hub signal, whatever the number of searches.
    struct Peek : QObject {
        using QObject::receivers;
    };
    // QObject::receivers is protected. The using declaration in Peek makes it callable from here.
    auto* peek = static_cast<Peek*>(static_cast<QObject*>(hub()));
    EXPECT_EQ(peek->receivers(SIGNAL(RepeatVisitor_rsp(QJsonObject))), 1);
    EXPECT_EQ(peek->receivers(SIGNAL(Req_Failed(QString))), 1);
    // Removing the device forgets it.
    const int sent = requests().size();
    // Plays the tree's notice that the device is gone. The page has to drop both its pointers and
    // the tiles, so that closing it later has no device to send a stop to.
    emit tree->delDevByIDSig(quint64(d->m_ID));
    EXPECT_EQ(p->m_pCurDevice, nullptr);
    EXPECT_EQ(p->m_pSelDevice, nullptr);
    EXPECT_TRUE(p->form()->m_pWidPic->tiles().isEmpty());
    p.reset();
    EXPECT_EQ(requests().size(), sent) << "no stop to a deleted device";
}

// The first search's chain is ended while its filter request is still at
// the device (another request on the same hub failed); a second search over
// two of the four channels runs meanwhile, its filters answered more slowly
// than usual. The first chain's late filter answer arrives while the second
// waits for a filter answer of its own and changes nothing: the second ends
// by itself, with its own snapshots only, and nothing more is sent after it.
TEST_F(RepeatWorld, ASecondSearchWhileTheFirstsAnswerIsOutEndsWithItsOwnVisitorsOnly)
{
    // 240 snapshots of 24 persons over four channels. The second search takes in two channels, so
    // its share is smaller, and a stray id from the first can be recognised.
    people(240, 24);
    auto p = page();
    for (ztChannelData* c : channels)
        ASSERT_TRUE(check(c, true));
    // The hold time is set first, then the fault that makes filter answers late. The first filter
    // request is thus held for 3 s while the test goes on.
    sim->face_api().set_no_answer_ms(3000);
    sim->face_api().set_fault("/API/AI/FilterSnapedFaces/Get", zt_devsim::FaceFault::Late);
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return requests("FilterSnapedFaces").size() == 1; }, 20000));
    ASSERT_TRUE(p->chainRunning());
    // The numbered id of the held request. It is used to end the first chain and later to make
    // sure the second did not use the same one.
    const QString held = sentRequests("FilterSnapedFaces").last()["data"].toObject()["MsgId"].toString();
    // Another request of the hub failed: the chain goes on.
    emit hub()->Req_Failed(QStringLiteral("FaceConfigDeviceDialog_deleteFaces_VMS"));
    EXPECT_TRUE(p->chainRunning());
    emit hub()->Req_Failed(held);
    EXPECT_FALSE(p->chainRunning());
    ASSERT_TRUE(p->form()->m_pBtnSearch->isEnabled());

    // The second search: channels 0 and 1, each filter answered after 0.3 s.
    sim->face_api().set_no_answer_ms(300);
    // Unchecked after the first chain has ended. The late answer will speak of snapshots from
    // channels that are no longer part of the search.
    ASSERT_TRUE(check(channels[2], false));
    ASSERT_TRUE(check(channels[3], false));
    const int before = sentRequests().size();
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(search(*p, 30000)) << "the second search ends by itself";
    const QList<QJsonObject> second = sentRequests().mid(before);
    QJsonArray pending;
    // The second search's first filter still carries every snapshot it has to sort, so its id list
    // serves as the full set for the checks below.
    for (const QJsonObject& q : second)
        if (q["msgType"].toString() == "AI_filterSnapedFaces") {
            pending = q["data"].toObject()["FtIdSet"].toObject()["UUIds"].toArray();
            break;
        }
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_LT(pending.size(), 240) << "two of four channels";
    EXPECT_EQ(second.first()["data"].toObject()["Chn"].toArray(), (QJsonArray{0, 1}));

    // The hold was 3 s, so a second chain running longer than that was still waiting for its own
    // filter answers when the old one came in.
    EXPECT_GT(took.elapsed(), 3000) << "the held answer came while it ran";
    // The held answer came (the device held it 3 s) and was dropped.
    ASSERT_TRUE(clienttest::waitFor([&] { return took.elapsed() > 3500; }, 10000));
    QTest::qWait(300);
    // After both searches are over and the late answer has been delivered, the log must have
    // stayed as it was when the second ended.
    EXPECT_EQ(sentRequests().size(), before + second.size()) << "no chain goes on after the end";
    for (const QJsonObject& q : second)
        EXPECT_NE(q["data"].toObject()["MsgId"].toString(), held);

    // Only the second search's snapshots, each once, make its visitors.
    QSet<QString> own, seen;
    for (const QJsonValue& u : pending)
        own.insert(u.toString());
    const QList<ZTRepeatVisitorsObj*> found = p->GetCurInfoLs();
    ASSERT_FALSE(found.isEmpty());
    for (ZTRepeatVisitorsObj* v : found)
        for (const QJsonValue& u : v->m_UUIds) {
            // Together the checks make an exact division: each id belongs to the second search, no
            // id occurs twice, and the number of ids equals what was pending.
            EXPECT_TRUE(own.contains(u.toString())) << u.toString().toStdString();
            EXPECT_FALSE(seen.contains(u.toString())) << u.toString().toStdString();
            seen.insert(u.toString());
        }
    EXPECT_EQ(seen.size(), pending.size());
    QList<QVariant> shown;
    for (ZTRepeatVisitorsObj* v : found)
        shown.append(v->m_UUId);
    // The tiles are checked apart from the result list, as a late answer could have reached the
    // grid alone.
    for (ZTFaceImageWidget* t : p->form()->m_pWidPic->tiles())
        EXPECT_TRUE(shown.contains(t->m_picId));
    EXPECT_TRUE(p->form()->m_pBtnSearch->isEnabled());
}

TEST(RepeatVisitorsPages, SortsFilterPagingAndSelectAll)
{
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    // No device and no search: the visitors are put into the page's map by hand, so paging and
    // sorting are tested without the request chain.
    ZTRepeatVisitors p(nullptr);
    p.resize(1400, 900);
    p.show();
    // 31 visitors: visit counts 1..31 (in reverse key order), times ascending.
    for (int i = 0; i < 31; ++i) {
        auto* v = new ZTRepeatVisitorsObj;
        v->m_UUId = QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
        // The number of visits falls as the key rises: v00 has 31 and v30 has one. Sorted by most
        // visits, v00 therefore comes first.
        for (int k = 0; k < 31 - i; ++k)
            v->m_UUIds.append(k);
        v->m_StartTime = QDateTime::fromSecsSinceEpoch(1000 + i, Qt::UTC);
        v->m_SnapInfo = QJsonObject{{"UUId", v->m_UUId.toString()}, {"FaceImage", facetest::picture(Qt::gray)}};
        p.m_VisitorMap.insert(v->m_UUId, v);
    }
    // Lays the visitors out on pages of 30, so 31 visitors make two pages, the second with a
    // single tile.
    p.setWidgetState(p.GetCurInfoLs(), true);
    EXPECT_EQ(p.form()->m_pLabPage->text(), "/2");
    EXPECT_EQ(p.form()->m_pWidPic->tiles().size(), 30);
    EXPECT_EQ(p.form()->m_pWidPic->tiles()[0]->m_picId.toString(), "v00") << "most visits first";
    p.SetPageBtn(true, true);
    QTest::mouseClick(p.form()->m_pBtnNext, Qt::LeftButton);
    EXPECT_EQ(p.form()->m_pLinePage->text(), "2");
    ASSERT_EQ(p.form()->m_pWidPic->tiles().size(), 1);
    QTest::mouseClick(p.form()->m_pBtnNext, Qt::LeftButton);
    EXPECT_EQ(p.form()->m_pLinePage->text(), "2") << "Next on the last page does nothing";
    // An unconfirmed page out of range: Prev starts from the range.
    p.form()->m_pLinePage->setText("-5");
    // The field holds a page nobody confirmed. The button first brings it into the valid range and
    // then steps, which ends on page 1 rather than on a negative page.
    QTest::mouseClick(p.form()->m_pBtnPrev, Qt::LeftButton);
    EXPECT_EQ(p.form()->m_pLinePage->text(), "1");
    EXPECT_EQ(p.form()->m_pWidPic->tiles().size(), 30);
    zt_fake::PopupSpy pops;
    // Return confirms a typed page. With two pages, 3 is refused with message 195 instead of being
    // brought into range as the button does.
    p.form()->m_pLinePage->setText("3");
    QTest::keyClick(&p, Qt::Key_Return);
    EXPECT_TRUE(pops.showedText(195));

    // The four sorts against an exchange sort written here.
    auto reference = exchangeSorted;
    ZTRepeatVisitorsObj a, b, c;
    a.m_UUIds = QJsonArray{1, 2};
    b.m_UUIds = QJsonArray{1, 2};
    c.m_UUIds = QJsonArray{1};
    QList<ZTRepeatVisitorsObj*> abc{&a, &b, &c};
    // Traced by hand: a and b tie at two visits, c has one. a is compared with b and stays, then
    // changes places with c, which gives c, b, a. A stable sort would give c, a, b.
    ZTRepeatVisitors::Array_Sort(2, abc);
    EXPECT_EQ(abc, (QList<ZTRepeatVisitorsObj*>{&c, &b, &a}));
    for (int kind = 0; kind < 4; ++kind) {
        QList<ZTRepeatVisitorsObj*> mine = p.GetCurInfoLs();
        // Reversed first, because the visitors come in key order and some kinds would otherwise
        // have nothing to move.
        std::reverse(mine.begin(), mine.end());
        const QList<ZTRepeatVisitorsObj*> theirs = reference(kind, mine);
        ZTRepeatVisitors::Array_Sort(kind, mine);
        EXPECT_EQ(mine, theirs) << kind;
    }
    // Select-all: none, some, all.
    p.form()->m_pCheckAll->click();
    EXPECT_EQ(p.form()->m_pCheckAll->checkState(), Qt::Checked);
    // Clicking the box of one tile takes it out of the full selection, and the box above has to
    // follow to its middle state.
    QTest::mouseClick(p.form()->m_pWidPic->tiles()[0]->form()->m_pChkSel, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(p.form()->m_pCheckAll->checkState(), Qt::PartiallyChecked);
    p.form()->m_pWidPic->setAllPicChkStates(false);
    EXPECT_EQ(p.form()->m_pCheckAll->checkState(), Qt::Unchecked);
    zt_fake::PopupSpy none;
    // With no visitor checked in the grid the message is 1277; the detail view has its own, 1232.
    QTest::mouseClick(p.form()->m_pBtnBackup, Qt::LeftButton);
    EXPECT_TRUE(none.showedText(1277));
    // ListToArray writes 32-bit signed numbers.
    QList<unsigned> values{1, 2, 4294967295u};
    // 4294967295 does not fit a signed 32-bit number and is written as -1, its same bits read as
    // signed.
    EXPECT_EQ(ZTRepeatVisitors::ListToArray(values), (QJsonArray{1, 2, -1}));
}

// Many visitors with few distinct counts and times, some past the 32-bit
// wrap: the sort leaves ties in the order the exchanges always left them.
TEST(RepeatVisitorsPages, SortKeepsTheOrderOfTiesItAlwaysGave)
{
    // A fixed seed: the generator's sequence is laid down by the C++ standard, so a failing order
    // can be reproduced.
    std::mt19937 random(132);
    std::vector<std::unique_ptr<ZTRepeatVisitorsObj>> owned;
    QList<ZTRepeatVisitorsObj*> visitors;
    // Some of these times go round in a circle under the wrapped comparison: 4294967295 comes
    // before 1000, 1000 before 2147483651, and that before 4294967295. No total order exists for
    // them, so the result depends on the exact sequence of exchanges. A sort that needs a strict
    // ordering would not be a replacement.
    const qint64 times[] = {1000, 1000, 1001, 4294967295LL, 4294967296LL + 5, 2147483647LL, 2147483648LL + 3};
    for (int i = 0; i < 400; ++i) {
        owned.push_back(std::make_unique<ZTRepeatVisitorsObj>());
        ZTRepeatVisitorsObj* v = owned.back().get();
        v->m_UUId = i;
        // Between one and five visits among 400 visitors, so nearly every comparison by count also
        // meets ties.
        for (int k = 0, n = 1 + int(random() % 5); k < n; ++k)
            v->m_UUIds.append(k);
        v->m_StartTime = QDateTime::fromSecsSinceEpoch(times[random() % 7], Qt::UTC);
        visitors << v;
    }
    for (int kind = 0; kind < 4; ++kind) {
        QList<ZTRepeatVisitorsObj*> mine = visitors;
        ZTRepeatVisitors::Array_Sort(kind, mine);
        EXPECT_EQ(mine, exchangeSorted(kind, visitors)) << kind;
    }
    QList<ZTRepeatVisitorsObj*> same = visitors;
    // Kind 4 lies past the four known ones; the list must come back as it was.
    ZTRepeatVisitors::Array_Sort(4, same);
    EXPECT_EQ(same, visitors) << "an unknown sort leaves them";
}

// A visitor's visits as the table lists them: by their start time, visits of
// one second in the order the device sent them; a time past 32 bits read as
// the device counts it.
TEST(RepeatVisitorsPages, VisitsSortByTimeAndTiesKeepTheDevicesOrder)
{
    // Unlike the visitors' sort, this one is stable: times 500, 500, 100 give the tags 2, 0, 1,
    // where the exchanges would give 2, 1, 0. Just the low 32 bits count, so 2^32 + 5 is read as 5
    // and comes before 10.
    const struct {
        const char* name;
        QList<qint64> times;   // "StartTime" of the records, tagged 0, 1, ... as sent
        QList<int> order;      // the tags as sorted
    } rows[] = {
        {"in order", {100, 200, 300}, {0, 1, 2}},
        {"reversed", {300, 200, 100}, {2, 1, 0}},
        {"two at one second after a later one", {500, 500, 100}, {2, 0, 1}},
        {"three at one second among others", {500, 100, 500, 500, 50}, {4, 1, 0, 2, 3}},
        {"past the 32-bit wrap", {10, 4294967296LL + 5}, {1, 0}},
        {"one", {7}, {0}},
        {"none", {}, {}},
    };
    for (const auto& row : rows) {
        QList<QJsonObject> records;
        for (int i = 0; i < row.times.size(); ++i)
            records << QJsonObject{{"StartTime", double(row.times[i])}, {"Tag", i}};
        // Sorts in place. The tag in each record is its position as sent, which makes the
        // resulting order readable.
        ZTRepeatVisitors::SortSnapPicInfoByTime(records);
        QList<int> order;
        for (const QJsonObject& r : records)
            order << r.value("Tag").toInt();
        EXPECT_EQ(order, row.order) << row.name;
    }
}

// The ids a search without groups has still to cluster, against the plain
// lists they were kept in before: the first equal id (QVariant's equality,
// across kinds too) leaves with its feature id, and the filter's id set
// carries what is left, in order, as the same text.
TEST(RepeatVisitorsPending, RemovalsAndTheIdSetAsThePlainListsGaveThem)
{
    // The reference for the class under test: three lists kept side by side and searched from the
    // front. It is slow but plain, and every operation below is carried out on both.
    struct Plain {
        QList<QVariant> ids;
        QList<QByteArray> texts;
        QList<uint> fts;
        void append(const QVariant& id)
        {
            ids << id;
            // The id is written inside a one-element array and the two brackets are cut off, which
            // gives its JSON text: the id "a" yields a with its quotes, the number 7 yields 7.
            const QByteArray one = QJsonDocument(QJsonArray{QJsonValue::fromVariant(id)}).toJson(QJsonDocument::Compact);
            texts << one.mid(1, one.size() - 2);
        }
        void remove(const QVariant& id)
        {
            // Takes out the first equal entry, so of two equal ids the later one stays pending
            // with its own feature id. An id that is not there changes nothing.
            const int p = ids.indexOf(id);
            if (p < 0)
                return;
            ids.removeAt(p);
            texts.removeAt(p);
            // Without feature ids this list is empty while the others are not, so the position
            // must be checked before removing.
            if (p < fts.size())
                fts.removeAt(p);
        }
        QByteArray idSet() const
        {
            QByteArray out = "\"UUIds\":[";
            for (int i = 0; i < texts.size(); ++i)
                out += (i ? "," : "") + texts[i];
            out += "],\"FtIds\":[";
            // Feature ids are stored unsigned but written as signed 32-bit numbers: 4294967295
            // appears as -1.
            for (int i = 0; i < fts.size(); ++i)
                out += (i ? "," : "") + QByteArray::number(qint32(fts[i]));
            return out + "]";
        }
    };
    std::mt19937 random(38);
    struct Case {
        // A row describes how the ids are made. "texts with repeats" takes 3000 ids out of 2900
        // different ones, so a hundred occur twice. "kinds mixed" has the same figures as text,
        // whole number and fraction, beside booleans and nulls, which makes QVariant's equality
        // across kinds matter.
        const char* name;
        int count;
        bool withFt;
        std::function<QJsonValue(int)> id;
    } cases[] = {
        {"texts with repeats", 3000, true, [](int i) { return QJsonValue(sid(i % 2900)); }},
        {"whole numbers past 32 bits", 2500, true,
         [](int i) { return QJsonValue(i % 3 ? qint64(3000000000LL + i % 2400) : qint64(-i)); }},
        {"without feature ids", 1500, false, [](int i) { return QJsonValue(sid(i)); }},
        {"kinds mixed", 1200, true,
         [](int i) {
             switch (i % 6) {
             case 0: return QJsonValue(QString::number(i % 50));
             case 1: return QJsonValue(qint64(i % 50));
             case 2: return QJsonValue(i % 50 + 0.5);
             case 3: return QJsonValue(i % 4 == 0);
             case 4: return QJsonValue();
             default: return QJsonValue(sid(i));
             }
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZTPendingSnapshots pending;
        Plain plain;
        QList<QJsonValue> sent;
        for (int i = 0; i < c.count; ++i) {
            // Counts down from the largest 32-bit value, so the ids are distinct and come out
            // negative in the text.
            const uint ft = 4294967295u - uint(i);
            sent << c.id(i);
            // A null pointer says that the device sent no feature id with this snapshot. Both
            // lists get the same id, one as JSON and one as the variant made from it.
            pending.append(sent.last(), c.withFt ? &ft : nullptr);
            plain.append(sent.last().toVariant());
            if (c.withFt)
                plain.fts << ft;
        }
        ASSERT_TRUE(pending.ftIdsLineUp());
        EXPECT_EQ(pending.hasFtIds(), c.withFt);
        int rounds = 0;
        // The cap keeps a removal that does nothing from looping for ever; the largest row has
        // 3000 ids and takes out at least one a round. If the cap were reached, the check for an
        // empty list below would fail.
        while (!plain.ids.isEmpty() && rounds++ < 4000) {
            // A filter reply's worth: ids sent, some already gone, some in
            // another kind, some never sent; the probe itself first.
            QList<QVariant> matched{plain.ids.first()};
            for (int k = 0; k < 20; ++k) {
                const QJsonValue v = sent.at(int(random() % uint(sent.size())));
                // One pick in ten is an id that was not sent and one in ten is the id changed to
                // the other kind, text to number or number to text. The rest are as sent, among
                // them many that are already gone.
                const int pick = int(random() % 10);
                if (pick == 0)
                    matched << QVariant(QStringLiteral("never-%1").arg(k));
                else if (pick == 1 && v.isString())
                    matched << QVariant(v.toString().toLongLong());
                else if (pick == 1)
                    matched << QVariant(QString::number(v.toVariant().toLongLong()));
                else
                    matched << v.toVariant();
            }
            // The same order on both sides matters: with equal ids, or ids equal across kinds, the
            // sequence decides which entry is left.
            for (const QVariant& m : matched) {
                pending.removeFirst(m);
                plain.remove(m);
            }
            ASSERT_EQ(pending.size(), plain.ids.size()) << rounds;
            // On an empty reference value(0) gives an invalid variant, and 0 for the feature id,
            // so the last round also fixes what first() and firstFtId() say when nothing is
            // pending.
            EXPECT_EQ(pending.first(), plain.ids.value(0));
            EXPECT_EQ(pending.firstFtId(), plain.fts.value(0));
            // The size and the first entry are compared in every round. The full lists and the
            // text cost time in proportion to their length, so they are compared in every eighth
            // round, and in each round once 64 or fewer are left.
            if (rounds % 8 && plain.ids.size() > 64)
                continue;
            ASSERT_EQ(pending.ids(), plain.ids) << rounds;
            ASSERT_EQ(pending.ftIds(), plain.fts) << rounds;
            QByteArray text("x");
            // The text already holds an "x", which shows that the id set is added behind what is
            // there and does not replace it. idSetBytes must give the length of the added part
            // alone.
            pending.appendIdSet(text);
            ASSERT_EQ(text, "x" + plain.idSet()) << rounds;
            EXPECT_EQ(pending.idSetBytes(), plain.idSet().size());
        }
        EXPECT_TRUE(pending.isEmpty());
        // Everything has been removed by now, so taking out an id that was once there must report
        // that nothing was found.
        EXPECT_FALSE(pending.removeFirst(sent.first().toVariant()));
    }

    // Feature pages that stop lining up are seen.
    ZTPendingSnapshots pending;
    const uint ft = 7;
    pending.append(QJsonValue("a"), &ft);
    pending.append(QJsonValue("b"));
    // One of the two ids came with a feature id and the other without, so the lists no longer
    // belong together position by position.
    EXPECT_FALSE(pending.ftIdsLineUp());
    pending.clear();
    // After the clear an id without a feature id is in order again: having none at all counts as
    // lined up.
    pending.append(QJsonValue("a"));
    EXPECT_TRUE(pending.ftIdsLineUp());
    EXPECT_FALSE(pending.hasFtIds());
    QByteArray empty;
    // Even with nothing pending both keys are written with empty arrays, so the text stays a valid
    // part of a request.
    ZTPendingSnapshots().appendIdSet(empty);
    EXPECT_EQ(empty, "\"UUIds\":[],\"FtIds\":[]");
}

TEST(RepeatVisitorsTable, ModelAndPlayButtonSquares)
{
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    ZTRepeatVisitorsTableModel m;
    // The second record is empty, which shows the defaults: its start time counts as 0 and reads
    // as the first second of 1970. The end of the first is 2^32 + 5, of which the low 32 bits
    // leave 5 seconds.
    m.setInfo({QJsonObject{{"UUId", "a"}, {"StartTime", 1680678489.0}, {"EndTime", 4294967296.0 + 5}}, QJsonObject{}}, nullptr);
    ASSERT_EQ(m.rowCount(), 2);
    // The first column numbers the rows from 1.
    EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toInt(), 1);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), "2023-04-05 07:08:09");
    EXPECT_EQ(m.data(m.index(0, 3), Qt::DisplayRole).toString(), "1970-01-01 00:00:05") << "low 32 bits";
    EXPECT_EQ(m.data(m.index(1, 2), Qt::DisplayRole).toString(), "1970-01-01 00:00:00");
    EXPECT_FALSE(m.data(m.index(0, 4), Qt::DisplayRole).isValid());
    // 132 is the value of Qt::AlignCenter. The header gives it even for a section that does not
    // exist, as 9 further down.
    EXPECT_EQ(m.data(m.index(0, 4), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(m.data(m.index(0, 1), Qt::ToolTipRole).isValid());
    EXPECT_EQ(m.headerData(9, Qt::Vertical, Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(m.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    m.ClearModel();
    EXPECT_EQ(m.rowCount(), 0);
    // Clearing empties what the view shows but leaves the records as they came.
    EXPECT_EQ(m.records.size(), 2) << "records stay";

    // Drawn and hit squares by column width.
    struct Cell {
        int width;
        int drawnX, hitX;
    } cells[] = {{50, 12, 12}, {51, 13, 13}, {55, 15, 15}, {100, 37, 37}};
    for (const Cell& c : cells) {
        const QRect cell(0, 0, c.width, 30);
        // The square that reacts is 25 wide and centred: in a column of 100 it starts at (100 -
        // 25) / 2 = 37.
        EXPECT_EQ(ZTRepeatVisitorsTableDelegate::hitSquare(cell).x(), (c.width - 25) / 2) << c.width;
        EXPECT_EQ(ZTRepeatVisitorsTableDelegate::drawnSquare(cell).x(), (c.width - 55) / 2 + 15) << c.width;
    }
    // Integer division rounds towards zero. At width 50 the drawn square starts at -5 / 2 + 15 =
    // 13 and the hit square at 25 / 2 = 12. At 51 and 100 the two agree. The expectation keeps
    // that one pixel.
    EXPECT_EQ(ZTRepeatVisitorsTableDelegate::drawnSquare(QRect(0, 0, 50, 30)).x() - ZTRepeatVisitorsTableDelegate::hitSquare(QRect(0, 0, 50, 30)).x(), 1);
    // Press, release, double click in and out of the square.
    ZTRepeatVisitorsTableDelegate del(nullptr);
    QSignalSpy play(&del, &ZTRepeatVisitorsTableDelegate::playVideo);
    m.setInfo({QJsonObject{{"UUId", "a"}}}, nullptr);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 100, 30);
    const QModelIndex i4 = m.index(0, 4), i1 = m.index(0, 1);
    // Makes a left-button event at a given point, so the delegate can be driven without a view.
    auto ev = [](QEvent::Type t, QPoint at) { return QMouseEvent(t, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); };
    // In a cell of 100 by 30 the point (50, 15) lies inside the square from 37 on, and (2, 2) lies
    // outside it.
    QMouseEvent press = ev(QEvent::MouseButtonPress, {50, 15}), release = ev(QEvent::MouseButtonRelease, {50, 15}),
                outside = ev(QEvent::MouseButtonRelease, {2, 2}), dbl = ev(QEvent::MouseButtonDblClick, {2, 2});
    // The press is noted in the delegate's state but reported as not handled, so the view still
    // gets to deal with it.
    EXPECT_FALSE(del.editorEvent(&press, &m, opt, i4));
    EXPECT_EQ(del.pressState(), 1);
    // A release outside is taken in the play column but plays nothing. The double click outside is
    // treated the same way, and the release inside then gives the one signal, with row 0.
    EXPECT_TRUE(del.editorEvent(&outside, &m, opt, i4));
    EXPECT_EQ(play.size(), 0);
    EXPECT_TRUE(del.editorEvent(&dbl, &m, opt, i4));
    EXPECT_TRUE(del.editorEvent(&release, &m, opt, i4));
    ASSERT_EQ(play.size(), 1);
    EXPECT_EQ(play[0][0].toInt(), 0);
    EXPECT_FALSE(del.editorEvent(&release, &m, opt, i1)) << "other columns are never consumed";
}

TEST_F(RepeatWorld, TreeDelegateTogglesTheRepeatChecks)
{
    auto p = page();
    // A view of its own on the shared tree gives the delegate a real widget, style and row
    // rectangle. The page's delegate is then called directly.
    QTreeView view;
    view.setModel(tree);
    view.expandAll();
    view.resize(400, 600);
    view.show();
    QApplication::processEvents();
    const QModelIndex idx = tree->getModelIndex(channels[3]);
    ASSERT_TRUE(idx.isValid());
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.rect = view.visualRect(idx);
    opt.widget = &view;
    opt.state |= QStyle::State_Enabled;
    QStyleOptionViewItem init(opt);
    // The style reserves room for a box only when the option says there is one, so without this
    // flag the rectangle could not be clicked.
    init.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &init, &view);
    auto ev = [&](QEvent::Type t, QPoint at) { return QMouseEvent(t, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); };
    QMouseEvent press = ev(QEvent::MouseButtonPress, box.center()), release = ev(QEvent::MouseButtonRelease, box.center()),
                dbl = ev(QEvent::MouseButtonDblClick, box.center()), away = ev(QEvent::MouseButtonPress, box.center() + QPoint(200, 0));
    // A press 200 pixels to the right of the box is left to the view and changes no mark.
    EXPECT_FALSE(p->m_pTreeDelegate->editorEvent(&away, tree, opt, idx)) << "outside the box";
    EXPECT_EQ(idx.data(374).toInt(), 0);
    // The press already toggles, from 0 to 2, and sets the page's selected device. The release is
    // taken as well but must not toggle again, or a click would cancel itself.
    EXPECT_TRUE(p->m_pTreeDelegate->editorEvent(&press, tree, opt, idx));
    EXPECT_EQ(idx.data(374).toInt(), 2);
    EXPECT_EQ(p->m_pSelDevice, d);
    EXPECT_TRUE(p->m_pTreeDelegate->editorEvent(&release, tree, opt, idx));
    EXPECT_EQ(idx.data(374).toInt(), 2) << "the release changes nothing";
    // The second press of a fast double click arrives as this event, so it toggles too. With the
    // last channel unchecked no device is selected any more.
    EXPECT_TRUE(p->m_pTreeDelegate->editorEvent(&dbl, tree, opt, idx));
    EXPECT_EQ(idx.data(374).toInt(), 0);
    EXPECT_EQ(p->m_pSelDevice, nullptr);
}

TEST(RepeatVisitorsSession, GroupSearchOverTheFaceSessionReadsTheGroupsFacesFirst)
{
    namespace rb = recording_backend;
    // Over the face session there is no HTTP: requests go through the backend call that the
    // recording backend logs, and answers come back as device events. The simulator is here just
    // to work out the answers.
    facetest::SessionDevice s;
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.d->m_IsHttps, 2);
    s.d->m_FaceGroups = zt_fake::standardFaceGroups();
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 4;
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    for (const auto& p : kLibrary) {
        zt_devsim::LibraryFace f;
        f.id = p.first;
        f.group = p.second;
        f.name = "Person " + std::to_string(p.first);
        f.image = facetest::picture(Qt::green).toStdString();
        zt_devsim::add_library_face(sim->face_api(), f);
    }
    // The list is kept because the test looks up a snapshot's similarity in it at the end. 80
    // snapshots of eight persons are ten each.
    const std::vector<zt_devsim::SnappedFace> faces = zt_devsim::make_visitor_faces(4, 80, 8, kLibrary, {{wall(10), wall(10) + 80 * 30}});
    zt_devsim::set_snapped_faces(*sim, faces);
    zt_devsim::warm_snapped_pictures(*sim);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    auto check = [&](ztChannelData* c) { return tree->setData(tree->getModelIndex(c), 2, 374); };
    // The position of the next logged call to answer. It lives outside the timer so that each call
    // is answered once.
    size_t answered = 0;
    QTimer link;
    // Stands in for the connection: every 10 ms it takes the calls not yet handled, lets the
    // simulator answer the JSON in their second argument, and hands the answer to the device as an
    // event. A call the simulator has no answer for is passed over.
    QObject::connect(&link, &QTimer::timeout, [&] {
        const auto sent = rb::calls("zt_send_human_face_param");
        for (; answered < sent.size(); ++answered) {
            const std::string text = zt_devsim::face_session_answer(sim->face_api(), "session-nvr", sent.at(answered).args.at(1));
            if (text.empty())
                continue;
            QDevDataEvent e(DevEvent_FaceParam, text.c_str(), int(text.size()), s.d);
            // sendEvent delivers at once, so the text and the event on the stack live long enough.
            QCoreApplication::sendEvent(s.d, &e);
        }
    });
    link.start(10);
    // Forgets calls logged before this point. The timer cannot fire until an event loop runs, so
    // its position of 0 still fits the emptied log.
    rb::reset();
    // The session device's channels in the tree.
    QList<ztChannelData*> chs;
    tree->getChsForDev(quint64(s.d->m_ID), chs, -1);
    ASSERT_FALSE(chs.isEmpty());
    auto p = std::make_unique<ZTRepeatVisitors>(nullptr);
    p->show();
    for (ztChannelData* c : chs)
        ASSERT_TRUE(check(c));
    ASSERT_EQ(p->m_pSelDevice, s.d);
    // Group 5 holds one library face, 5001, so a single id must appear in the search and one
    // visitor in the result.
    p->m_GroupIdList = {5};
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return !p->chainRunning(); }, 60000));
    QStringList kinds;
    QList<QJsonObject> bodies;
    for (const auto& q : sim->face_api().requests()) {
        // For the session the simulator's log names a request by its message type rather than by
        // an HTTP path.
        kinds << QString::fromStdString(q.path);
        bodies << QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
    }
    ASSERT_GE(kinds.size(), 4) << kinds.join(' ').toStdString();
    // The group's face ids have to be known before the search can be sent, because over this
    // transport the request lists faces and not groups.
    EXPECT_EQ(kinds[0], "AI_getAddedFacesId");
    EXPECT_EQ(unnumbered(bodies[0]), FaceApiMessage::make("AI_getAddedFacesId", "Repeat_getAddedFacesId_VMS", {{"GrpId", QJsonArray{5}}}));
    const QJsonObject sd = bodies[1]["data"].toObject();
    // In place of the group the search carries the face from the first answer, with the count and
    // the similarity to compare at. Over HTTP it is the other way round: the group is sent and no
    // similarity.
    EXPECT_EQ(sd["FaceInfo"].toArray(), (QJsonArray{QJsonObject{{"Id", 5001}}}));
    EXPECT_EQ(sd["count"].toInt(), 1);
    EXPECT_EQ(sd["Similarity"].toInt(), 50);
    EXPECT_FALSE(sd.contains("AlarmGroup"));
    ASSERT_EQ(p->GetCurInfoLs().size(), 1);
    EXPECT_EQ(p->GetCurInfoLs()[0]->m_nFaceId, 5001);
    EXPECT_EQ(p->GetCurInfoLs()[0]->m_UUIds.size(), 10);
    // A comparison: the details show the similarity the device found for
    // the shown snapshot.
    const QList<ZTFaceImageWidget*> tiles = p->form()->m_pWidPic->tiles();
    ASSERT_EQ(tiles.size(), 1);
    // -1 stands for a snapshot that was not found in the list, which the assertion below catches
    // before the texts are compared.
    double similarity = -1;
    for (const zt_devsim::SnappedFace& f : faces)
        if (QString::fromStdString(f.uuid) == tiles[0]->m_picId.toString())
            similarity = f.similarity;
    ASSERT_GE(similarity, 0) << tiles[0]->m_picId.toString().toStdString();
    // Qt replaces the %1 and leaves the last percent sign, so a similarity of 90 would read "90%".
    EXPECT_EQ(detailsSimilarity(tiles[0]).toStdString(), QStringLiteral("%1%").arg(similarity).toStdString());
    // This test has no fixture that clears the checks in the shared tree, so it does so itself.
    tree->clearChkForRepeatVisitors();
}

// The grouping rules on replies as the device could send them; the device
// never answers on its own here (the chain's requests are only logged).
TEST(RepeatVisitorsSession, GroupingRulesAsATable)
{
    namespace rb = recording_backend;
    // No simulator is connected, so after a click the chain stands still until the test plays the
    // next answer. That allows answers a well-behaved device would not give.
    facetest::SessionDevice s;
    ASSERT_TRUE(s.ok);
    s.d->m_FaceGroups = zt_fake::standardFaceGroups();
    rb::reset();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QList<ztChannelData*> chs;
    tree->getChsForDev(quint64(s.d->m_ID), chs, -1);
    ASSERT_FALSE(chs.isEmpty());
    auto p = std::make_unique<ZTRepeatVisitors>(nullptr);
    p->show();
    ASSERT_TRUE(tree->setData(tree->getModelIndex(chs[0]), 2, 374));
    auto* hub = qobject_cast<FaceOperateObj*>(s.d->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    // What went out over the session, by the part of its msgType, as sent.
    auto sentRequests = [](const QString& part) {
        QList<QJsonObject> out;
        for (const auto& c : rb::calls("zt_send_human_face_param")) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(c.args.at(1))).object();
            const QString type = o["msgType"].toString();
            // A part that starts with "AI_" must be the whole type, because "AI_getSnapedFaces" is
            // also the beginning of "AI_getSnapedFacesById". Other parts match anywhere.
            if (part.isEmpty() || (part.startsWith("AI_") ? type == part : type.contains(part)))
                out << o;
        }
        return out;
    };
    auto requests = [&](const QString& part) {
        QList<QJsonObject> out;
        for (const QJsonObject& q : sentRequests(part))
            out << unnumbered(q);
        return out;
    };
    // The answer to the last request of that step, under its own MsgId.
    QJsonObject lastAnswer;
    // Looks up the last request sent for the step and answers under its numbered id, since the
    // page drops replies with other ids. The chain has sent its next request when this returns, so
    // answers can be played one after the other.
    auto answer = [&](const char* tag, QJsonObject data) {
        QString id = QString::fromLatin1(tag);
        const QList<QJsonObject> sent = sentRequests(QString());
        for (int i = sent.size() - 1; i >= 0; --i)
            if (unnumbered(sent[i])["data"].toObject()["MsgId"].toString() == id) {
                id = sent[i]["data"].toObject()["MsgId"].toString();
                break;
            }
        // A read the device carried out answers "Result" 0.
        if (!data.contains("Result"))
            data.insert("Result", 0);
        lastAnswer = facetest::reply(id, data);
        // Kept in lastAnswer as well, so that the very same reply can be delivered a second time
        // later on.
        emit hub->RepeatVisitor_rsp(lastAnswer);
    };

    // Without groups: three pending, the filter keeps u1 and u3, u2 leaves too.
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 4}});
    // u2 occurs twice with the feature ids 2 and 4. That lets the next step show which of the two
    // is removed.
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray{"u1", "u2", "u3", "u2"}}, {"FtIds", QJsonArray{1, 2, 3, 4}}});
    EXPECT_EQ(p->m_pending.size(), 4);
    // "Counting" runs beside the matched ids: 1 makes the snapshot a visit, 0 drops it. u1 and u3
    // become the visitor's visits and u2 does not, but all three leave the pending list. The
    // second u2, with feature id 4, is the next probe.
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"u1", "u2", "u3"}}, {"Counting", QJsonArray{1, 0, 1}}, {"Count", 3}});
    ASSERT_EQ(p->m_VisitorMap.size(), 1);
    EXPECT_EQ(p->m_VisitorMap.first()->m_UUIds, (QJsonArray{"u1", "u3"}));
    EXPECT_EQ(p->m_pending.ids(), (QList<QVariant>{"u2"})) << "only the first u2 and its feature id left";
    EXPECT_EQ(p->m_pending.ftIds(), (QList<uint>{4}));
    // The snapshot number is past 32 bits and the time is the largest unsigned 32-bit value. Both
    // must arrive whole.
    answer("Repeat_GetSnapedFacesById_VMS", {{"SnapedFaceInfo", QJsonArray{QJsonObject{{"UUId", "u1"}, {"StartTime", 4294967295.0}, {"SnapId", 5000000000.0}}}}});
    EXPECT_EQ(p->m_VisitorMap.first()->m_nSnapId, 5000000000LL);
    EXPECT_EQ(p->m_VisitorMap.first()->m_StartTime, QDateTime::fromSecsSinceEpoch(4294967295LL, Qt::UTC));
    // "Count" 2 of three matches: index 2 is not examined; omitted probe u2 is its own first visit.
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"x1", "x2", "x3"}}, {"Counting", QJsonArray{1, 0, 0}}, {"Count", 2}});
    ASSERT_EQ(p->m_VisitorMap.size(), 2);
    EXPECT_EQ(p->m_VisitorMap.value(QVariant("u2"))->m_UUIds, (QJsonArray{"u2", "x1", "x3"}));
    EXPECT_TRUE(p->m_pending.isEmpty()) << "the probe always leaves";
    // "Count" above the arrays is bounded by them.
    EXPECT_TRUE(p->chainRunning());
    // Details that come back empty do not stop the search; the visitor simply keeps no picture.
    answer("Repeat_GetSnapedFacesById_VMS", {{"SnapedFaceInfo", QJsonArray()}});
    // Library match [7, -1] over keys u1 < u2 with a 64-bit id.
    answer("Repeat_MatchAddedFaces_VMS", {{"FaceIds", QJsonArray{3000000007.0, -1}}});
    EXPECT_EQ(p->m_VisitorMap.value(QVariant("u1"))->m_nFaceId, 3000000007LL);
    EXPECT_FALSE(p->m_VisitorMap.value(QVariant("u1"))->m_bStranger);
    EXPECT_TRUE(p->m_VisitorMap.value(QVariant("u2"))->m_bStranger);
    EXPECT_EQ(p->m_FaceIds, (QJsonArray{3000000007.0}));
    // The record is joined by its id, not by its position, and it is the last step of the chain.
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 3000000007.0}, {"Name", "Big"}}}}});
    EXPECT_FALSE(p->chainRunning());
    EXPECT_EQ(p->m_VisitorMap.value(QVariant("u1"))->m_FaceInfo["Name"].toString(), "Big");

    // A merge: k1 and k3 matched to one face.
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 3}});
    // No feature ids in this reply. The chain must go on without them, with an empty list in the
    // filter and no feature id for the probe.
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray{"k1", "k2", "k3"}}});
    // Three rounds, in each of which the filter matches the probe alone. So k1, k2 and k3 become
    // three visitors with one visit each, ready for the merge.
    for (const char* k : {"k1", "k2", "k3"}) {
        answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{k}}, {"Counting", QJsonArray{1}}, {"Count", 1}});
        answer("Repeat_GetSnapedFacesById_VMS", {{"SnapedFaceInfo", QJsonArray()}});
    }
    const QJsonObject lastFilter = requests("filterSnapedFaces").last()["data"].toObject();
    EXPECT_EQ(lastFilter["FtIdSet"].toObject()["FtIds"].toArray(), QJsonArray()) << "no feature ids sent";
    EXPECT_FALSE(lastFilter["Filter"].toObject().contains("FtId"));
    // k1 and k3 get the same face 7 and are one person: k3's visit is added to k1's, and its entry
    // disappears. k2 remains as a stranger.
    answer("Repeat_MatchAddedFaces_VMS", {{"FaceIds", QJsonArray{7, -1, 7}}});
    ASSERT_EQ(p->m_VisitorMap.size(), 2);
    EXPECT_EQ(p->m_VisitorMap.value(QVariant("k1"))->m_UUIds, (QJsonArray{"k1", "k3"}));
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});

    // Group search: (A, 7), (B, 2^31 + 9), (C, 7), (D, null), and face ids
    // that are no whole number (E, a text; F, a fraction): those of no face
    // join none (not face 0, nor 7.5's neighbour 8); an empty page ends the step.
    p->m_GroupIdList = {2};
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_EQ(requests("AI_getAddedFacesId").size(), 1) << "the groups' faces first over the session";
    // The second id is 2^31 + 9, past what a signed 32-bit number holds. Both ids must be in the
    // search that follows.
    answer("Repeat_getAddedFacesId_VMS", {{"FaceIds", QJsonArray{7, 2147483657.0}}});
    EXPECT_EQ(requests("AI_searchSnapedFaces").last()["data"].toObject()["FaceInfo"].toArray(),
              (QJsonArray{QJsonObject{{"Id", 7}}, QJsonObject{{"Id", 2147483657.0}}}));
    // The device announces 12345 snapshots, but one page asks for no more than 10000.
    answer("Repeat_searchSnapedFacesGrp_VMS", {{"Count", 12345}});
    ASSERT_FALSE(requests("AI_getSnapedFaces").isEmpty());
    EXPECT_EQ(requests("AI_getSnapedFaces").last()["data"].toObject()["Count"].toInt(), 10000);
    answer("Repeat_GetSnapedFaces_VMS",
           {{"SnapedFaceInfo", QJsonArray{QJsonObject{{"UUId", "A"}, {"MatchedFaceId", 7}}, QJsonObject{{"UUId", "B"}, {"MatchedFaceId", 2147483657.0}},
                                          QJsonObject{{"UUId", "C"}, {"MatchedFaceId", 7}}, QJsonObject{{"UUId", "D"}, {"MatchedFaceId", QJsonValue()}},
                                          QJsonObject{{"UUId", "E"}, {"MatchedFaceId", "seven"}}, QJsonObject{{"UUId", "F"}, {"MatchedFaceId", 7.5}}}}});
    // Six records came instead of 10000, so the next page starts at 6. The rest is 12339 and is
    // again capped at 10000.
    EXPECT_EQ(requests("AI_getSnapedFaces").last()["data"].toObject()["StartIndex"].toInt(), 6) << "the rest from what came";
    EXPECT_EQ(requests("AI_getSnapedFaces").last()["data"].toObject()["Count"].toInt(), 10000);
    // The first page's reply once more: not the second page.
    const int pagesAsked = requests("AI_getSnapedFaces").size();
    // The repeated reply has the number of the first page's request while the page now waits for
    // the second. Taking it would add A to F twice.
    emit hub->RepeatVisitor_rsp(lastAnswer);
    EXPECT_EQ(requests("AI_getSnapedFaces").size(), pagesAsked);
    EXPECT_TRUE(p->chainRunning());
    // Fewer records came than were announced. The empty page ends the paging, otherwise the same
    // start would be asked for without end.
    answer("Repeat_GetSnapedFaces_VMS", {{"SnapedFaceInfo", QJsonArray()}});
    ASSERT_EQ(p->m_GrpVisitorMap.size(), 2);
    // Visitors of a group search are kept by face id: 7 has A and C, the large id has B. Details
    // are then asked for the first snapshot of each, A and B.
    EXPECT_EQ(p->m_GrpVisitorMap.value(7)->m_UUIds, (QJsonArray{"A", "C"}));
    EXPECT_EQ(p->m_GrpVisitorMap.value(2147483657LL)->m_UUIds, (QJsonArray{"B"}));
    EXPECT_EQ(requests("getSnapedFacesById").last()["data"].toObject()["UUIds"], (QJsonArray{"A", "B"}));
    answer("Repeat_GetGrpSnapedFacesById_VMS", {{"SnapedFaceInfo", QJsonArray()}});
    EXPECT_EQ(requests("getAddedFacesById").last()["data"].toObject()["FacesId"].toArray(), (QJsonArray{7, 2147483657.0}));
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 7}, {"Name", "Seven"}}}}});
    EXPECT_FALSE(p->chainRunning());
    EXPECT_EQ(p->m_GrpVisitorMap.value(7)->m_nFaceId, 7);
    // A visitor's face id is filled in from the library record, so without a record it keeps -1
    // although the map's key knows the face.
    EXPECT_EQ(p->m_GrpVisitorMap.value(2147483657LL)->m_nFaceId, -1) << "its record did not come back";

    // Silence: the face session has no time-out; the watchdog gives the controls back.
    p->m_GroupIdList.clear();
    zt_fake::PopupSpy pops;
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_TRUE(p->chainRunning());
    EXPECT_FALSE(p->form()->m_pBtnSearch->isEnabled());
    // Nobody answers this search, so waiting for the chain to end is waiting for the page's own
    // watchdog.
    ASSERT_TRUE(clienttest::waitFor([&] { return !p->chainRunning(); }, 20000));
    EXPECT_TRUE(pops.showedText(9751));
    EXPECT_TRUE(p->form()->m_pBtnSearch->isEnabled());
    tree->clearChkForRepeatVisitors();
}


namespace {

// The tile of one visitor on the page shown. It is null for a visitor who is not on that page.
ZTFaceImageWidget* tileOf(ZTRepeatVisitors& p, const QVariant& id)
{
    for (ZTFaceImageWidget* t : p.form()->m_pWidPic->tiles())
        if (t->m_picId == id)
            return t;
    return nullptr;
}

} // namespace

TEST_F(RepeatWorld, InfoButtonOpensTheDetailsAndAStrangerJoinsAGroup)
{
    people(40, 8);
    auto p = page();
    for (ztChannelData* c : channels)
        ASSERT_TRUE(check(c, true));
    ASSERT_TRUE(search(*p));
    ZTRepeatVisitorsObj* stranger = nullptr;
    ZTRepeatVisitorsObj* known = nullptr;
    // Takes the first stranger and the visitor matched to face 1001. Both are needed on the first
    // page, as their tiles are looked up there.
    for (ZTRepeatVisitorsObj* v : p->GetCurInfoLs()) {
        if (v->m_bStranger && !stranger)
            stranger = v;
        if (!v->m_bStranger && v->m_nFaceId == 1001 && !known)
            known = v;
    }
    ASSERT_TRUE(stranger && known);
    ASSERT_TRUE(tileOf(*p, stranger->m_UUId) && tileOf(*p, known->m_UUId));
    const auto before = zt_devsim::library_faces(sim->face_api()).size();

    // A stranger: the narrow page, a group picked (neither group 4 nor one
    // named "Stranger" offered), a name typed, Save.
    zt_fake::PopupSpy pops;
    QStringList offered;
    QSize strangerSize;
    bool editTabShown = true;
    QString typedName = QStringLiteral("Visitor Seven");
    // Becomes null when the dialog is deleted, so later steps can tell whether it is still there.
    QPointer<ZTRepeatVisitorsDetailInfomation> detail;
    // Called for each dialog that opens. The details come first and are told to open the group
    // choice, which then arrives here as a second dialog, while the details are still running
    // beneath it.
    clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
        if (auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content)) {
            detail = dlg;
            strangerSize = dlg->size();
            editTabShown = dlg->form()->m_EditPage->isVisibleTo(dlg);
            QTimer::singleShot(0, dlg->form()->m_pBtnModifyStrangerPage, &QPushButton::click);
        } else if (auto* g = qobject_cast<ZTRepeatVisitorsAddGroupDialog*>(content)) {
            for (int i = 0; i < g->m_pComboGroup->count(); ++i)
                offered << g->m_pComboGroup->itemText(i);
            // The entry is found by the group id stored with it, not by its text or position.
            g->m_pComboGroup->setCurrentIndex(g->m_pComboGroup->findData(qint64(2)));
            ASSERT_TRUE(detail);
            QTimer::singleShot(0, g->m_pBtnOk, &QPushButton::click);
            // Waits a little so that the group choice has closed and the details show the edit
            // form. The context object cancels the call if the details are gone by then.
            QTimer::singleShot(50, detail, [&detail, typedName] {
                detail->form()->m_pLineNameEditPage->setText(typedName);
                // The field takes the first two digits and refuses the third, so the record sent
                // has an age of 25.
                QTest::keyClicks(detail->form()->m_pLineAgeEditPage, "256");
                detail->form()->m_pBtnSaveEditPage->click();
            });
        }
    });
    QTest::mouseClick(tileOf(*p, stranger->m_UUId)->form()->m_pBtnInfo, Qt::LeftButton);
    EXPECT_EQ(answer.titles().value(0), LoadStringFromID(1011));
    EXPECT_EQ(strangerSize, QSize(440, 750));
    EXPECT_FALSE(editTabShown);
    for (const QString& t : offered)
        EXPECT_FALSE(t.startsWith("[G4]") || t.endsWith("]Stranger")) << t.toStdString();
    // The entries are the group's id in brackets followed by the name the device gives it.
    EXPECT_TRUE(offered.contains(QStringLiteral("[G2]") + d->m_FaceGroups.value(2).value("Name").toString()));
    EXPECT_TRUE(pops.showedText(1282)) << pops.lastText().toStdString();

    const QList<QJsonObject> adds = requests("Faces/Add");
    ASSERT_EQ(adds.size(), 1);
    // The full record of the new person. Fields left alone are sent as empty texts, and the head
    // picture is the face from the stranger's own snapshot.
    QJsonObject rec{{"GrpId", 2}, {"Sex", 0}, {"Age", 25}, {"Name", typedName}, {"Country", ""}, {"Nation", ""},
                    {"NativePlace", ""}, {"IdCode", ""}, {"Job", ""}, {"Phone", ""}, {"Email", ""},
                    {"Domicile", ""}, {"Remark", ""},
                    {"Image1", stranger->m_SnapInfo.value("FaceImage").toString()}};
    EXPECT_EQ(adds[0], FaceApiMessage::make("AI_addFaces", "RepeatDetail_AddFaces_VMS", {{"FaceInfo", QJsonArray{rec}}}));
    const auto lib = zt_devsim::library_faces(sim->face_api());
    ASSERT_EQ(lib.size(), before + 1);
    const auto& made = lib.back();
    EXPECT_EQ(made.group, 2);
    EXPECT_EQ(made.image, stranger->m_SnapInfo.value("FaceImage").toString().toStdString());
    // The library already holds 3000000001: the new id lies above 2^31 and is kept whole.
    EXPECT_GT(made.id, int64_t(1) << 31);
    // The visitor on the page is changed in place with the id the device returned. The tile shows
    // the new name without another search.
    EXPECT_EQ(stranger->m_nFaceId, made.id);
    EXPECT_FALSE(stranger->m_bStranger);
    EXPECT_EQ(qint64(stranger->m_FaceInfo.value("Id").toDouble()), made.id);
    // Looked up again, since the tiles may have been rebuilt when the visitor changed.
    ZTFaceImageWidget* t = tileOf(*p, stranger->m_UUId);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTitleText(), typedName);
    EXPECT_EQ(p->form()->m_pLinePage->text(), "1");
}

// A page closed after its search sends the device its stop; the next page's
// search must not reach the device before that stop is done, or the stop
// ends the new search and the page finds nobody. Beside it, a stop the
// device answers at once.
TEST_F(RepeatWorld, AClosedPagesStopIsDoneBeforeTheNextPagesSearch)
{
    people(40, 8);
    const struct Case {
        const char* what;
        int stopHoldMs;
    } cases[] = {{"stop answered at once", 0}, {"stop held by the device", 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The page lives in a block of its own: leaving the block destroys it and sends the
            // stop. The hold has to be set after its search and before the end of the block, or it
            // would miss that stop.
            auto first = page();
            ASSERT_TRUE(searchAllChannels(*first));
            ASSERT_FALSE(first->GetCurInfoLs().isEmpty());
            if (c.stopHoldMs > 0) {
                sim->face_api().set_no_answer_ms(c.stopHoldMs);
                sim->face_api().set_fault("/API/AI/SnapedFaces/StopSearch", zt_devsim::FaceFault::Late);
            }
        }
        auto second = page();
        // While the stop is held: what the device has received by then.
        std::vector<std::string> midway;
        // Fires half way through the hold, 750 ms of 1500, and copies the paths the recorder has
        // received so far.
        QTimer::singleShot(c.stopHoldMs / 2, second.get(), [&] {
            for (const auto& q : sim->face_api().requests())
                midway.push_back(q.path);
        });
        ASSERT_TRUE(searchAllChannels(*second));
        EXPECT_FALSE(second->GetCurInfoLs().isEmpty()) << "the new search was ended by the old page's stop";
        sim->face_api().set_fault("/API/AI/SnapedFaces/StopSearch", zt_devsim::FaceFault::None);
        // Received in the order sent: the stop, then the new search.
        std::vector<std::string> order;
        // The log runs on from one case to the next, so the last two entries of these two kinds
        // are compared: the stop and right after it the search.
        for (const auto& q : sim->face_api().requests())
            if (q.path == "/API/AI/SnapedFaces/Search" || q.path == "/API/AI/SnapedFaces/StopSearch")
                order.push_back(q.path);
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order.back(), "/API/AI/SnapedFaces/Search");
        EXPECT_EQ(order[order.size() - 2], "/API/AI/SnapedFaces/StopSearch");
        if (c.stopHoldMs > 0) {
            ASSERT_TRUE(clienttest::waitFor([&] { return !midway.empty(); }, 10000));
            // Halfway through the hold the stop is the last thing received. The client itself held
            // the search back; the order does not come from the recorder.
            EXPECT_EQ(midway.back(), "/API/AI/SnapedFaces/StopSearch") << "the search went out before the stop was done";
        }
    }
}

// Group and face ids in the details are whole 64-bit numbers: a library face's
// group is named by its own id, a stranger joins the group picked and keeps
// the id the device gave it, also past 2^53 where a double takes an id for
// its neighbour.
TEST_F(RepeatWorld, DetailsKeepGroupAndFaceIdsWhole)
{
    // 2^53 + 1 turns into 2^53 when it passes through a double. A group with exactly that
    // neighbouring id is added, so a rounded id would lead to "Near group" and not merely to
    // nothing.
    const qint64 big = (qint64(1) << 53) + 1;
    d->m_FaceGroups.insert(big - 1, QJsonObject{{"Id", big - 1}, {"Name", "Near group"}, {"Policy", 0}});
    d->m_FaceGroups.insert(big, QJsonObject{{"Id", big}, {"Name", "Far group"}, {"Policy", 0}});
    std::vector<zt_devsim::FaceGroup> held = zt_devsim::standard_face_groups();
    for (const qint64 id : {big - 1, big}) {
        zt_devsim::FaceGroup g;
        g.id = id;
        g.name = id == big ? "Far group" : "Near group";
        held.push_back(g);
    }
    // The simulator must know the groups as well as the client, or adding a face to one of them
    // could not succeed.
    sim->face_api().set_groups(held);
    // The first row has ids any number type holds, the second ids that a double would change: 2^53
    // + 5 and 2^53 + 3 are both odd, and above 2^53 a double has just the even ones.
    const struct {
        const char* name;
        qint64 group;
        int64_t face;    // the library face of the known visitor
        int64_t newFace; // the id the device gives the stranger
    } cases[] = {{"small ids", 2, 7001, 7101}, {"past 2^53", big, (int64_t(1) << 53) + 5, (int64_t(1) << 53) + 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::LibraryFace f;
        f.id = c.face;
        f.group = c.group;
        f.name = "Person " + std::to_string(c.face);
        f.image = facetest::picture(Qt::green).toStdString();
        zt_devsim::add_library_face(sim->face_api(), f);
        // Replaces the snapshots of the case before, so one known visitor and some strangers are
        // found for this row's library face.
        zt_devsim::set_snapped_faces(*sim, zt_devsim::make_visitor_faces(4, 40, 8, {{c.face, c.group}},
                                                                           {{wall(10), wall(10) + 40 * 30}}));
        zt_devsim::warm_snapped_pictures(*sim);
        auto p = page();
        ASSERT_TRUE(searchAllChannels(*p));
        ZTRepeatVisitorsObj* known = libraryVisitor(*p, c.face);
        ZTRepeatVisitorsObj* stranger = nullptr;
        for (ZTRepeatVisitorsObj* v : p->GetCurInfoLs())
            if (v->m_bStranger && !stranger)
                stranger = v;
        ASSERT_TRUE(known && stranger);
        const QString groupName = d->m_FaceGroups.value(c.group).value("Name").toString();

        QString shownGroup = QStringLiteral("<no details>");
        {
            clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
                if (auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content)) {
                    shownGroup = dlg->form()->m_pLineGroup->text();
                    QTimer::singleShot(0, frame, &QWidget::close);
                }
            });
            QTest::mouseClick(tileOf(*p, known->m_UUId)->form()->m_pBtnInfo, Qt::LeftButton);
        }
        EXPECT_EQ(shownGroup, groupName);
        // The details asked for the extra pictures of that very face (its
        // request may reach the device after the details closed).
        const auto extrasOfThisFace = [&] {
            // Compares the last request with this case's face, because the log still holds those
            // of the first case.
            const QList<QJsonObject> extras = requests("ExtraFaces/Get");
            return !extras.isEmpty() &&
                   extras.last().value("data").toObject().value("FaceId").toVariant().toLongLong() == c.face;
        };
        EXPECT_TRUE(clienttest::waitFor(extrasOfThisFace, 10000));

        // Tells the simulator which id to give the next face that is added, so the value the
        // client must keep is known beforehand.
        zt_devsim::set_next_face_id(sim->face_api(), c.newFace);
        QPointer<ZTRepeatVisitorsDetailInfomation> detail;
        bool groupOffered = false;
        {
            clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
                if (auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content)) {
                    detail = dlg;
                    QTimer::singleShot(0, dlg->form()->m_pBtnModifyStrangerPage, &QPushButton::click);
                    // A refused add leaves the details open: closed here so the case ends.
                    QTimer::singleShot(20000, frame, &QWidget::close);
                } else if (auto* g = qobject_cast<ZTRepeatVisitorsAddGroupDialog*>(content)) {
                    // Looks for the group by its 64-bit id. -1 means it was not offered, and the
                    // check after the dialog reports that.
                    const int at = g->m_pComboGroup->findData(c.group);
                    groupOffered = at >= 0;
                    g->m_pComboGroup->setCurrentIndex(at);
                    QTimer::singleShot(0, g->m_pBtnOk, &QPushButton::click);
                    QTimer::singleShot(50, detail, [&detail] {
                        detail->form()->m_pLineNameEditPage->setText(QStringLiteral("Joined"));
                        detail->form()->m_pBtnSaveEditPage->click();
                    });
                }
            });
            QTest::mouseClick(tileOf(*p, stranger->m_UUId)->form()->m_pBtnInfo, Qt::LeftButton);
        }
        EXPECT_TRUE(groupOffered);
        const auto lib = zt_devsim::library_faces(sim->face_api());
        const zt_devsim::LibraryFace* made = nullptr;
        // The new face is found by its exact id in the recorder's library, which also proves that
        // it was stored under the group that was picked.
        for (const auto& l : lib)
            if (l.id == c.newFace)
                made = &l;
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name, "Joined");
        EXPECT_EQ(made->group, c.group);
        // The id must be whole in both places that keep it: the visitor's own field and the record
        // attached to it.
        EXPECT_EQ(stranger->m_nFaceId, c.newFace);
        EXPECT_EQ(stranger->m_FaceInfo.value("Id").toVariant().toLongLong(), c.newFace);
    }
}

// A plain search compares with nothing: neither a stranger's details nor a
// library visitor's show a similarity (the device sent none).
TEST_F(RepeatWorld, APlainSearchsDetailsShowNoSimilarity)
{
    people(40, 8);
    auto p = page();
    ASSERT_TRUE(searchAllChannels(*p));
    ZTRepeatVisitorsObj* stranger = nullptr;
    for (ZTRepeatVisitorsObj* v : p->GetCurInfoLs())
        if (v->m_bStranger && !stranger)
            stranger = v;
    // Both pages of the details are covered, the stranger's and the matched one. A visitor that
    // was not found is null here and stops the row below.
    const struct {
        const char* name;
        ZTRepeatVisitorsObj* visitor;
    } cases[] = {{"stranger", stranger}, {"library face", libraryVisitor(*p, 1001)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.visitor);
        // Checked at the source first, so that the empty text in the dialog is known to come from
        // a missing value.
        EXPECT_FALSE(c.visitor->m_SnapInfo.contains("Similarity")) << "the device compared nothing";
        ZTFaceImageWidget* t = tileOf(*p, c.visitor->m_UUId);
        ASSERT_TRUE(t);
        EXPECT_EQ(detailsSimilarity(t).toStdString(), "");
    }
}

TEST_F(RepeatWorld, DetailsOfALibraryFaceModifyAndTheirFailures)
{
    people(40, 8);
    // Gives face 1001 a second picture in the recorder's library, which the details must fetch and
    // show as one extra tile.
    const int64_t extraId = zt_devsim::add_extra_face(sim->face_api(), 1001, facetest::picture(Qt::red).toStdString());
    auto p = page();
    ASSERT_TRUE(searchAllChannels(*p));
    ZTRepeatVisitorsObj* known = libraryVisitor(*p, 1001);
    ASSERT_TRUE(known);
    // A copy of the record as it was. It serves as the expected value after the refused change and
    // for the fields that must be sent unchanged.
    const QJsonObject library = known->m_FaceInfo;
    ASSERT_FALSE(library.isEmpty());

    struct Case {
        const char* name;
        int deviceCode; // the modify's item result
        int message;
    };
    // The refused change runs first, while the visitor still has its old name. In the other order
    // the second round could not tell a kept name from a changed one.
    for (const Case& c : {Case{"refused", 5, 1020}, Case{"done", 0, 1281}}) {
        SCOPED_TRACE(c.name);
        zt_devsim::set_face_item_failure(sim->face_api(), "AI_modifyFaces", c.deviceCode);
        zt_fake::PopupSpy pops;
        QSize shown, editing;
        QString group, name;
        int extras = -1;
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content);
            if (!dlg)
                return;
            shown = dlg->size();
            // Runs once the dialog's own loop is going. It first waits for the extra pictures,
            // which arrive by a request of their own, and then reads the fields before it switches
            // to the edit page.
            QTimer::singleShot(0, dlg, [&, dlg, frame] {
                clienttest::waitFor([&] { return !dlg->m_ExtraFaces.isEmpty(); });
                extras = dlg->form()->m_AddPic->extraTiles().size();
                group = dlg->form()->m_pLineGroup->text();
                name = dlg->form()->m_pLineName->text();
                QTest::mouseClick(dlg->form()->m_EditPage, Qt::LeftButton);
                // Opening the edit page makes the dialog smaller, from 900 by 750 to 800 by 600.
                editing = dlg->size();
                dlg->form()->m_pLineNameEditPage->setText("Renamed");
                dlg->form()->m_pComboSexEditPage->setCurrentIndex(1);
                dlg->form()->m_pBtnSaveEditPage->click();
                // The dialog stays after a modify: the frame is closed here.
                frame->close();
            });
        });
        QTest::mouseClick(tileOf(*p, known->m_UUId)->form()->m_pBtnInfo, Qt::LeftButton);
        EXPECT_EQ(shown, QSize(900, 750));
        EXPECT_EQ(editing, QSize(800, 600));
        EXPECT_EQ(name, library.value("Name").toString());
        EXPECT_EQ(group, d->m_FaceGroups.value(2).value("Name").toString());
        EXPECT_EQ(extras, 1);
        EXPECT_TRUE(pops.showedText(c.message)) << pops.lastText().toStdString();
        const QList<QJsonObject> mods = requests("Faces/Modify");
        ASSERT_FALSE(mods.isEmpty());
        // The last change request, as the log keeps that of the first round too.
        const QJsonObject sent = mods.last().value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
        EXPECT_EQ(sent.value("Name").toString(), "Renamed");
        EXPECT_EQ(sent.value("Sex").toInt(), 1);
        EXPECT_EQ(sent.value("Id").toDouble(), 1001);
        // The picture was not touched and still has to be sent along, as it was. The stored
        // feature data is left out, while the channel field is present.
        EXPECT_EQ(sent.value("Image1"), library.value("Image1"));
        EXPECT_TRUE(sent.contains("Chn"));
        EXPECT_FALSE(sent.contains("Feature") || sent.contains("FtVersion"));
        // Only a modify the device took reaches the visitor.
        EXPECT_EQ(known->m_FaceInfo.value("Name").toString(),
                  c.deviceCode == 0 ? QString("Renamed") : library.value("Name").toString());
    }
    (void)extraId;
    const QList<QJsonObject> asked = requests("ExtraFaces/Get");
    ASSERT_FALSE(asked.isEmpty());
    // The details ask for the extra pictures of the library face, with the pictures but without
    // feature data.
    EXPECT_EQ(asked[0], FaceApiMessage::make("AI_getExtraFaces", "RepeatDetail_GetExtraFaces_VMS",
                                             {{"FaceId", 1001}, {"WithImage", 1}, {"WithFeature", 0}}));
}

TEST_F(RepeatWorld, AChangedHeadPictureReachesTheVisitorOnlyWithASuccessfulModify)
{
    people(40, 8);
    auto p = page();
    ASSERT_TRUE(searchAllChannels(*p));
    ZTRepeatVisitorsObj* known = libraryVisitor(*p, 1001);
    ASSERT_TRUE(known);
    const QString oldHead = known->m_FaceInfo.value("Image1").toString();

    QTemporaryDir dir;
    const QString good = dir.filePath("head.png");
    // The helper gives the picture as base64 text, so it is decoded to get the bytes of a real PNG
    // file.
    const QByteArray png = QByteArray::fromBase64(facetest::picture(Qt::blue, "PNG").toLatin1());
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    const QString bad = dir.filePath("notes.png");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name says PNG but the content is text, so the choice has to be judged by its content
        // and not by its ending.
        f.write("not a picture at all");
    }
    struct Case {
        const char* name;
        QString path;
        bool taken;
    };
    for (const Case& c : {Case{"not a picture", bad, false}, Case{"cancelled", QString(), false},
                          Case{"a picture", good, true}}) {
        SCOPED_TRACE(c.name);
        zt_fake::PopupSpy pops;
        // Answers the file dialog with this path. An empty path plays a user who cancels.
        zt_fake::FileDialogAnswer files({c.path});
        QString edited, visitorAfterPick;
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            // The button for a new head picture first asks where it should come from; this takes
            // the local file.
            if (auto* choice = qobject_cast<AddOptionDialog*>(content)) {
                QTimer::singleShot(0, choice->m_pBtnLocal, &QPushButton::click);
                return;
            }
            auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content);
            if (!dlg)
                return;
            QTimer::singleShot(0, dlg, [&, dlg, frame] {
                QTest::mouseClick(dlg->form()->m_EditPage, Qt::LeftButton);
                // Returns after the dialogs it opens have closed, so the two lines below already
                // see the result of the choice.
                dlg->form()->m_pBtnChangeHead->click();
                edited = dlg->m_EditFaceInfo.value("Image1").toString();
                // Read before saving. The dialog edits a copy, so the visitor's own record must
                // still have the old picture at this point.
                visitorAfterPick = known->m_FaceInfo.value("Image1").toString();
                if (c.taken)
                    dlg->form()->m_pBtnSaveEditPage->click();
                frame->close();
            });
        });
        QTest::mouseClick(tileOf(*p, known->m_UUId)->form()->m_pBtnInfo, Qt::LeftButton);
        // Picked but not saved: the library record of the visitor is untouched.
        EXPECT_EQ(visitorAfterPick, oldHead);
        if (c.taken) {
            // The file's bytes are taken as they are and encoded; the picture is not converted on
            // the way.
            EXPECT_EQ(edited, QString::fromLatin1(png.toBase64()));
            EXPECT_TRUE(pops.showedText(1281)) << pops.lastText().toStdString();
            EXPECT_EQ(known->m_FaceInfo.value("Image1").toString(), edited);
            const QJsonObject sent =
                requests("Faces/Modify").last().value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
            EXPECT_EQ(sent.value("Image1").toString(), edited);
        } else {
            EXPECT_EQ(edited, oldHead);
            // A cancelled choice and a file that is no picture give the same message, and both
            // leave the edited record alone.
            EXPECT_TRUE(pops.showedText(1280)) << pops.lastText().toStdString();
        }
    }
}

// --- the snapped-face pick dialog

namespace {

// Search pressed: its indicator's modal run returns when the device has
// answered the search; the pages follow without it.
bool pickSearch(ZTRepeatSelSnapedFacePicDialog& dlg, int results, int ms = 60000)
{
    dlg.m_pBtnSearch->click();
    // Both conditions are needed: the number of results is known from the search, and the
    // indicator must be closed before the next click.
    return clienttest::waitFor([&] { return dlg.m_nResultCount == results && !dlg.m_pWaitBox->isOpen(); }, ms);
}

QStringList uuidsOf(const QList<QJsonObject>& records)
{
    // The ids in the order of the records, which the tests use to look for doubles and to compare
    // choices.
    QStringList out;
    for (const QJsonObject& r : records)
        out << r.value("UUId").toString();
    return out;
}

void clickPicture(ZTFaceImageWidget* tile)
{
    // The point lies on the picture, away from the check box, so this tests the click on the
    // picture itself.
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(60, 80));
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(60, 80));
}

} // namespace

TEST_F(RepeatWorld, PickDialogFetchesShortPagesWithoutLossAndPagesTen)
{
    // 450 snapshots against a limit of 150 per page need three pages, though the dialog asks for
    // up to 200.
    people(450, 9);
    zt_devsim::set_snapped_page_limit(*sim, 150); // pages shorter than asked
    ZTRepeatSelSnapedFacePicDialog dlg(d, nullptr);
    dlg.m_nSelMode = 2;
    dlg.show();
    EXPECT_EQ(dlg.size(), QSize(900, 790));
    EXPECT_EQ(dlg.m_pLineSimilarity->text(), "70");
    EXPECT_EQ(dlg.m_pLabPage->text(), "/1");
    EXPECT_TRUE(requests("SnapedFaces").isEmpty()) << "no search before the user asks";

    FaceOperateObj::s_EngineType = 1; // as its callers set it
    zt_fake::PopupSpy pops;
    ASSERT_TRUE(pickSearch(dlg, 450)) << pops.lastText().toStdString();
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    EXPECT_EQ(FaceOperateObj::s_SearchType, 1);
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(requests("SnapedFaces/Search").last(),
              FaceApiMessage::make("AI_searchSnapedFaces", "RepeatDialog_SearchSnapedFaces_VMS",
                                   {{"StartTime", day + " 00:00:00"}, {"EndTime", day + " 23:59:59"},
                                    {"Chn", QJsonArray{0, 1, 2, 3}}, {"Similarity", 70}, {"Engine", 0}, {"count", 0}}));
    // Asked 200 at a time; each page brought 150, and the next starts where it ended.
    const QList<QJsonObject> pages = requests("GetByIndex");
    ASSERT_EQ(pages.size(), 3);
    // The count is the smaller of 200 and what is left: 200 of 450, 200 of 300, then 150 of 150.
    const int starts[] = {0, 150, 300}, counts[] = {200, 200, 150};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i], FaceApiMessage::make("AI_getSnapedFaces", "RepeatDialog_GetSnapedFaces_VMS",
                                                 {{"Engine", 0}, {"StartIndex", starts[i]}, {"Count", counts[i]},
                                                  {"SimpleInfo", 0}, {"WithFaceImage", 1}, {"WithBodyImage", 0},
                                                  {"WithBackgroud", 0}, {"WithFeature", 0}}));
    const QStringList uuids = uuidsOf(dlg.m_SnapInfoList);
    // As many different ids as snapshots, so no page overlapped another and none left a gap.
    EXPECT_EQ(QSet<QString>(uuids.begin(), uuids.end()).size(), 450) << "nothing lost, nothing twice";
    EXPECT_EQ(dlg.m_pLabPage->text(), "/45");
    ASSERT_EQ(dlg.m_pWidSelPic->tiles().size(), 10);
    EXPECT_FALSE(dlg.m_pWidSelPic->picMap().value(dlg.m_pWidSelPic->tiles()[0]).value("FaceImage").toString().isEmpty());

    // The page buttons and Return, as a table: the page field and the first record shown.
    auto firstShown = [&] { return dlg.m_pWidSelPic->picMap().value(dlg.m_pWidSelPic->tiles().value(0)); };
    // A row is one action with the page field, the first record shown and the message expected
    // after it. The steps build on one another, and ten records a page put page 45 at record 440.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString page;
        int first;
        int message;
    } steps[] = {
        {"previous on page 1", [&] { dlg.m_pBtnPrev->click(); }, "1", 0, 0},
        {"last", [&] { dlg.m_pBtnLast->click(); }, "45", 440, 0},
        {"next on the last page", [&] { dlg.m_pBtnNext->click(); }, "45", 440, 0},
        {"first", [&] { dlg.m_pBtnFirst->click(); }, "1", 0, 0},
        {"next", [&] { dlg.m_pBtnNext->click(); }, "2", 10, 0},
        {"page 3 and Return", [&] { dlg.m_pLinePage->setText("3"); QTest::keyClick(&dlg, Qt::Key_Return); }, "3", 20, 0},
        {"page 0 and Return", [&] { dlg.m_pLinePage->setText("0"); QTest::keyClick(&dlg, Qt::Key_Return); }, "0", 20, 195},
        {"page 46 and Return", [&] { dlg.m_pLinePage->setText("46"); QTest::keyClick(&dlg, Qt::Key_Return); }, "46", 20, 195},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        pops.clear();
        s.act();
        EXPECT_EQ(dlg.m_pLinePage->text(), s.page);
        // A refused page leaves the typed "0" or "46" in the field, but the pictures stay those of
        // page 3, which begins at record 20.
        EXPECT_EQ(firstShown(), dlg.m_SnapInfoList.at(s.first));
        EXPECT_EQ(dlg.m_pWidSelPic->tiles().size(), 10);
        if (s.message)
            EXPECT_TRUE(pops.showedText(s.message));
        else
            EXPECT_EQ(pops.count(), 0);
    }
    // Select-all takes the page shown; turning the page drops its checks.
    dlg.m_pChkSelectAll->click();
    // The choice is read from the tiles shown, ten at most. Going to another page rebuilds them,
    // and the choice is lost with the old ones.
    QList<QJsonObject> picked;
    dlg.getSelPic(picked);
    EXPECT_EQ(picked.size(), 10);
    dlg.m_pBtnFirst->click();
    picked.clear();
    dlg.getSelPic(picked);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(dlg.m_pChkSelectAll->checkState(), Qt::Unchecked);
    dlg.m_pLineSimilarity->clear();
    EXPECT_EQ(dlg.m_pLineSimilarity->text(), "0") << "an emptied similarity is 0 at once";

    // A head picture (a library face) and a similarity: the device keeps its faces at that similarity.
    zt_devsim::set_snapped_page_limit(*sim, 0);
    QJsonObject head{{"Id", 1001}, {"Name", "Person 1001"}, {"Image1", facetest::picture(Qt::green)}};
    // A head picture turns the search into a comparison. A library face is sent by its id alone,
    // with no picture.
    dlg.setPic(head);
    ASSERT_EQ(dlg.m_pHeadPic->picMap().size(), 1);
    dlg.m_pLineSimilarity->setText("85");
    const int before = requests("GetByIndex").size();
    dlg.m_pBtnSearch->click();
    // The results of the last search are still in the dialog, so the wait also asks for a new page
    // request.
    ASSERT_TRUE(clienttest::waitFor([&] { return requests("GetByIndex").size() > before && dlg.m_nResultCount > 0; }))
        << pops.lastText().toStdString();
    const QJsonObject compared = requests("SnapedFaces/Search").last()["data"].toObject();
    EXPECT_EQ(compared["FaceInfo"].toArray(), (QJsonArray{QJsonObject{{"Id", 1001}}}));
    EXPECT_EQ(compared["count"].toInt(), 1);
    EXPECT_EQ(compared["Similarity"].toInt(), 85);
    for (const QJsonObject& r : dlg.m_SnapInfoList) {
        // Each record must name the face it was compared with and reach the similarity that was
        // asked for.
        EXPECT_EQ(r["MatchedId"].toInt(), 1001);
        EXPECT_GE(r["Similarity"].toDouble(), 85);
    }

    // No channel: message 626, nothing sent, the old results already gone.
    dlg.m_pSelChannel->m_pChkChAll->click();
    QList<int> none;
    dlg.m_pSelChannel->getChkChannels(none);
    ASSERT_TRUE(none.isEmpty());
    const int searches = requests("SnapedFaces/Search").size();
    pops.clear();
    dlg.m_pBtnSearch->click();
    EXPECT_TRUE(pops.showedText(626));
    EXPECT_EQ(requests("SnapedFaces/Search").size(), searches);
    // The old results go before the channels are checked, so a refused search leaves an empty
    // dialog with "/0".
    EXPECT_TRUE(dlg.m_pWidSelPic->tiles().isEmpty());
    EXPECT_EQ(dlg.m_pLabPage->text(), "/0");
    EXPECT_FALSE(dlg.m_pWaitBox->isOpen());
}

TEST_F(RepeatWorld, PickDialogStepsDaysAsATable)
{
    people(20, 4);
    const QDate today = QDate::currentDate();
    // The dates are built from today, as the simulated faces are.
    const QDateTime midnight(today, QTime(0, 0));
    // One step back puts the end a second before the old start, and the start the chosen number of
    // days before it. One step on puts the start a second after the old end, and the end that many
    // days later: 10:30:00 leads to 10:30:01. The other end of the old span plays no part, so a
    // long span shrinks to the chosen length.
    struct Case {
        const char* what;
        QDateTime start, end;
        int item; // of the day-span box
        bool previous;
        QDateTime wantStart, wantEnd;
    } cases[] = {
        {"one day back from today", midnight, QDateTime(today, QTime(23, 59, 59)), 0, true, midnight.addDays(-1),
         midnight.addSecs(-1)},
        {"a week back from a long span", midnight, QDateTime(today.addDays(2), QTime(12, 0)), 6, true,
         midnight.addDays(-7), midnight.addSecs(-1)},
        {"one day on from today", midnight, QDateTime(today, QTime(23, 59, 59)), 0, false, midnight.addDays(1),
         QDateTime(today.addDays(1), QTime(23, 59, 59))},
        {"a month on from a morning", QDateTime(today, QTime(8, 0)), QDateTime(today, QTime(10, 30)), 7, false,
         QDateTime(today, QTime(10, 30, 1)), QDateTime(today.addDays(30), QTime(10, 30))},
        {"five days back", QDateTime(today, QTime(6, 30)), QDateTime(today, QTime(7, 0)), 4, true,
         QDateTime(today.addDays(-5), QTime(6, 30)), QDateTime(today, QTime(6, 29, 59))},
    };
    ZTRepeatSelSnapedFacePicDialog dlg(d, nullptr);
    dlg.m_nSelMode = 1;
    dlg.show();
    ASSERT_EQ(dlg.m_pComBoxDaySearch->count(), 8);
    // Items 0 to 6 stand for one to seven days, as the rows use them, and the last for thirty.
    EXPECT_EQ(dlg.m_pComBoxDaySearch->itemData(7).toInt(), 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt_fake::PopupSpy pops;
        // Both ends and the span are set anew in each row, so the rows do not depend on one
        // another.
        dlg.m_pDateStart->setDateTime(c.start);
        dlg.m_pDateEnd->setDateTime(c.end);
        dlg.m_pComBoxDaySearch->setCurrentIndex(c.item);
        const int before = requests("SnapedFaces/Search").size();
        QTest::mouseClick(c.previous ? dlg.m_pBtnPrevDay : dlg.m_pBtnNextDay, Qt::LeftButton);
        EXPECT_EQ(dlg.m_pDateStart->dateTime(), c.wantStart);
        EXPECT_EQ(dlg.m_pDateEnd->dateTime(), c.wantEnd);
        // The step starts the search by itself; no click on Search is needed, and the new times
        // must be the ones sent.
        ASSERT_EQ(requests("SnapedFaces/Search").size(), before + 1) << "each step searches";
        const QJsonObject sent = requests("SnapedFaces/Search").last()["data"].toObject();
        EXPECT_EQ(sent["StartTime"].toString(), c.wantStart.toString("yyyy-MM-dd hh:mm:ss"));
        EXPECT_EQ(sent["EndTime"].toString(), c.wantEnd.toString("yyyy-MM-dd hh:mm:ss"));
        // Today's faces lie from ten o'clock on for ten minutes: the spans without them find nothing.
        const bool holdsThem = c.wantStart <= QDateTime(today, QTime(10, 10)) && c.wantEnd >= QDateTime(today, QTime(10, 0));
        // 20 snapshots at 30 s are ten minutes, 10:00 to 10:10. A span that touches them brings
        // results, any other the message that nothing was found.
        if (!holdsThem) {
            EXPECT_TRUE(clienttest::waitFor([&] { return pops.showedText(1278); }));
        }
    }
}

TEST_F(RepeatWorld, PickDialogRefinesThroughCompareFacesAndPicksInBothModes)
{
    people(90, 9);
    auto* dlg = new ZTRepeatSelSnapedFacePicDialog(d, nullptr);
    Dialog_Base frame(dlg, LoadStringFromID(631), nullptr, true, 0);
    dlg->m_nSelMode = 2;
    // The picture set beforehand starts out checked, so a search would compare with it. The next
    // click takes the check away and with it the comparison.
    dlg->setPic(QJsonObject{{"Id", 1001}, {"Name", "Person 1001"}, {"Image1", facetest::picture(Qt::green)}});
    dlg->hideChk(true);
    frame.show();
    // The head picture unchecked: a plain search of everything.
    dlg->m_pChkSelectAllHeadPic->click();
    EXPECT_EQ(dlg->m_pChkSelectAllHeadPic->checkState(), Qt::Unchecked);
    ASSERT_TRUE(pickSearch(*dlg, 90));
    EXPECT_FALSE(requests("SnapedFaces/Search").last()["data"].toObject().contains("FaceInfo"));

    // Two results checked, Search: they go to the device as compare faces
    // first; the unchecked head picture leaves, the compare faces come in.
    QList<ZTFaceImageWidget*> tiles = dlg->m_pWidSelPic->tiles();
    // The two records are copied now, because the next search replaces the tiles they belong to.
    const QJsonObject r0 = dlg->m_pWidSelPic->picMap().value(tiles[0]);
    const QJsonObject r1 = dlg->m_pWidSelPic->picMap().value(tiles[1]);
    tiles[0]->findChild<QCheckBox*>("m_pChkSel")->click();
    tiles[1]->findChild<QCheckBox*>("m_pChkSel")->click();
    int shown = 0;
    // Counts the results that have one of the two pictures. The simulator finds those again when
    // it is given the pictures, so this is the number the refined search must bring.
    for (const QJsonObject& r : dlg->m_SnapInfoList)
        shown += r["FaceImage"] == r0["FaceImage"] || r["FaceImage"] == r1["FaceImage"];
    ASSERT_TRUE(pickSearch(*dlg, shown));
    const QList<QJsonObject> adds = requests("CompareFaces/Add");
    ASSERT_EQ(adds.size(), 1);
    // Snapshots are not library faces and have no id the device could compare with. Their pictures
    // are sent first, and the search then uses the ids the device gives them.
    EXPECT_EQ(adds[0], FaceApiMessage::make("AI_addCompareFaces", "RepeatDialog_AddCompareFaces_VMS",
                                            {{"WithImage", 1}, {"WithFeature", 0},
                                             {"FaceInfo", QJsonArray{QJsonObject{{"Image1", r0["FaceImage"]}},
                                                                     QJsonObject{{"Image1", r1["FaceImage"]}}}}}));
    const std::vector<zt_devsim::CompareFace> stored = zt_devsim::compare_faces(sim->face_api());
    ASSERT_EQ(stored.size(), 2u);
    const QJsonObject refined = requests("SnapedFaces/Search").last()["data"].toObject();
    EXPECT_EQ(refined["FaceInfo"].toArray(), (QJsonArray{QJsonObject{{"Id", double(stored[0].id)}},
                                                         QJsonObject{{"Id", double(stored[1].id)}}}));
    EXPECT_EQ(refined["count"].toInt(), 2);
    QList<qint64> heads;
    for (const QJsonObject& h : dlg->m_pHeadPic->picMap())
        heads << qint64(h["Id"].toDouble());
    // The map is keyed by the tiles' addresses and has no fixed order, so the ids are sorted
    // before they are compared.
    std::sort(heads.begin(), heads.end());
    EXPECT_EQ(heads, (QList<qint64>{stored[0].id, stored[1].id})) << "the unchecked library face left";
    for (const QJsonObject& r : dlg->m_SnapInfoList)
        EXPECT_TRUE(r["FaceImage"] == r0["FaceImage"] || r["FaceImage"] == r1["FaceImage"]);

    // Mode 2: a click on a picture toggles it; OK hands back every checked one, in tile order.
    tiles = dlg->m_pWidSelPic->tiles();
    ASSERT_GE(tiles.size(), 3);
    // The second tile is clicked twice and ends unchecked. The other two were clicked in reverse,
    // but the choice comes back in the order of the tiles.
    clickPicture(tiles[2]);
    clickPicture(tiles[0]);
    clickPicture(tiles[1]);
    clickPicture(tiles[1]);
    QList<QJsonObject> picked;
    dlg->getSelPic(picked);
    EXPECT_EQ(picked, (QList<QJsonObject>{dlg->m_pWidSelPic->picMap().value(tiles[0]),
                                          dlg->m_pWidSelPic->picMap().value(tiles[2])}));
    // Queued so that it is pressed inside the frame's loop, which then ends with 1 for OK.
    QTimer::singleShot(0, dlg->m_pBtnOk, &QPushButton::click);
    EXPECT_EQ(frame.exec(), 1);
}

TEST_F(RepeatWorld, PickDialogModeOneTakesOnePictureAndCancelGivesNothing)
{
    people(30, 3);
    zt_fake::PopupSpy pops;
    {
        auto* dlg = new ZTRepeatSelSnapedFacePicDialog(d, nullptr);
        Dialog_Base frame(dlg, LoadStringFromID(631), nullptr, true, 0);
        dlg->m_nSelMode = 1;
        // With false the box for selecting everything is hidden, since this mode takes one
        // picture.
        dlg->hideChk(false);
        frame.show();
        EXPECT_FALSE(dlg->m_pChkSelectAll->isVisibleTo(dlg));
        ASSERT_TRUE(pickSearch(*dlg, 30));
        const QList<ZTFaceImageWidget*> tiles = dlg->m_pWidSelPic->tiles();
        // A click on a picture leaves exactly that tile checked.
        clickPicture(tiles[0]);
        // The second click takes the check off the first tile, unlike mode 2, where clicks on
        // pictures add up.
        clickPicture(tiles[2]);
        QList<QJsonObject> picked;
        dlg->getSelPic(picked);
        ASSERT_EQ(picked, QList<QJsonObject>{dlg->m_pWidSelPic->picMap().value(tiles[2])});
        // A second one by its check box: OK refuses with 1694 and the dialog stays.
        tiles[3]->findChild<QCheckBox*>("m_pChkSel")->click();
        QSignalSpy done(dlg, &Widget_DialogBase::doneRequest);
        dlg->m_pBtnOk->click();
        EXPECT_TRUE(pops.showedText(1694));
        EXPECT_EQ(done.count(), 0);
        // Unchecks the second picture again, so the following OK finds exactly one and is
        // accepted.
        tiles[3]->findChild<QCheckBox*>("m_pChkSel")->click();
        QTimer::singleShot(0, dlg->m_pBtnOk, &QPushButton::click);
        EXPECT_EQ(frame.exec(), 1);
        picked.clear();
        // The choice can still be read after the dialog has ended; this is how a caller gets it.
        dlg->getSelPic(picked);
        EXPECT_EQ(uuidsOf(picked), uuidsOf({dlg->m_SnapInfoList.at(2)}));
    }
    // OK with nothing checked stays; Cancel ends with -1, checks or not.
    auto* dlg = new ZTRepeatSelSnapedFacePicDialog(d, nullptr);
    Dialog_Base frame(dlg, LoadStringFromID(631), nullptr, true, 0);
    dlg->m_nSelMode = 1;
    frame.show();
    ASSERT_TRUE(pickSearch(*dlg, 30));
    QSignalSpy done(dlg, &Widget_DialogBase::doneRequest);
    dlg->m_pBtnOk->click();
    EXPECT_EQ(done.count(), 0);
    // One picture is checked, and Cancel must still end with -1.
    clickPicture(dlg->m_pWidSelPic->tiles()[1]);
    QTimer::singleShot(0, dlg->m_pBtnCancel, &QPushButton::click);
    EXPECT_EQ(frame.exec(), -1);
}

TEST_F(RepeatWorld, PickDialogWatchdogAndALatePageOfAnEarlierSearch)
{
    people(200, 8);
    ZTRepeatSelSnapedFacePicDialog dlg(d, nullptr);
    dlg.m_nSelMode = 2;
    dlg.show();
    // The device never answers the search: the watchdog (15 s, scaled) closes the indicator, without a message.
    sim->face_api().set_no_answer_ms(4000);
    sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::NoAnswer);
    zt_fake::PopupSpy pops;
    QElapsedTimer t;
    t.start();
    // Blocks while the indicator is open, so the time measured after it is the time the watchdog
    // took.
    dlg.m_pBtnSearch->click();
    EXPECT_LT(t.elapsed(), 3800) << "closed before the device gave up";
    // 15 s scaled down by ten are 1500 ms, with 200 ms allowed for early timers.
    EXPECT_GE(t.elapsed(), 15000 / 10 - 200);
    EXPECT_FALSE(dlg.m_pWaitBox->isOpen());
    EXPECT_EQ(pops.count(), 0);
    // The held request ends in a failure; nothing waits for it any more.
    ASSERT_TRUE(clienttest::waitFor([&] { return pops.showedText(1312); }, 20000));
    EXPECT_EQ(dlg.m_nResultCount, 0);

    // A page of the first search comes late, after a second search on channel 0 alone took its place.
    sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::None);
    sim->face_api().set_no_answer_ms(1200); // below the client's time-out of 20 s (scaled)
    sim->face_api().set_fault("/API/AI/SnapedFaces/GetByIndex", zt_devsim::FaceFault::Late);
    QSignalSpy replies(hub(), &FaceOperateObj::RepeatVisitor_rsp);
    dlg.m_pBtnSearch->click();
    // The first search's page request is now at the recorder and held. The fault is taken off
    // right after, so that the second search's page is not delayed as well.
    ASSERT_TRUE(clienttest::waitFor([&] { return requests("GetByIndex").size() == 1; }));
    sim->face_api().set_fault("/API/AI/SnapedFaces/GetByIndex", zt_devsim::FaceFault::None);
    dlg.m_pSelChannel->setChkChannels({0});
    QList<int> chosen;
    dlg.m_pSelChannel->getChkChannels(chosen);
    ASSERT_EQ(chosen, QList<int>{0});
    dlg.m_pBtnSearch->click();
    // Counts the page replies that reached the client. Both searches use the same MsgId in this
    // dialog, so the count must come to two, one of each.
    auto pageReplies = [&] {
        int n = 0;
        for (const QList<QVariant>& r : replies)
            n += r.at(0).toJsonObject()["data"].toObject()["MsgId"].toString() == "RepeatDialog_GetSnapedFaces_VMS";
        return n;
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return pageReplies() == 2; }, 30000)) << paths().join(' ').toStdString()
        << " replies " << replies.count() << " " << pops.lastText().toStdString();
    int onZero = 0;
    for (const QJsonObject& r : dlg.m_SnapInfoList)
        onZero += r["Chn"].toInt() == 0;
    EXPECT_GT(dlg.m_nResultCount, 0);
    // The first search covered four channels and this one only channel 0, so a record from another
    // channel could come just from the late page.
    EXPECT_EQ(onZero, dlg.m_SnapInfoList.size()) << "no record of the first search counted in";
    EXPECT_EQ(dlg.m_nResultCount, dlg.m_SnapInfoList.size());
    EXPECT_EQ(requests("SnapedFaces/Search").last()["data"].toObject()["Chn"].toArray(), QJsonArray{0});
}

TEST_F(RepeatWorld, ChangeHeadFromADeviceCaptureThroughThePickDialog)
{
    people(40, 8);
    auto p = page();
    ASSERT_TRUE(searchAllChannels(*p));
    ZTRepeatVisitorsObj* known = libraryVisitor(*p, 1001);
    ASSERT_TRUE(known);
    zt_fake::PopupSpy pops;
    int engineSeen = -1;
    QJsonObject headShown;
    QString taken;
    // Lets the picker be worked once only, should the answerer be called for it again.
    bool searched = false;
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        if (auto* choice = qobject_cast<AddOptionDialog*>(content)) {
            QTimer::singleShot(0, choice->m_pBtnCaptrue, &QPushButton::click);
        } else if (auto* picker = qobject_cast<ZTRepeatSelSnapedFacePicDialog*>(content)) {
            if (searched)
                return;
            searched = true;
            // Read while the picker is opening: the caller has switched the engine for it, and the
            // static must be back at 0 at the end.
            engineSeen = FaceOperateObj::s_EngineType;
            EXPECT_EQ(picker->m_nSelMode, 1);
            EXPECT_FALSE(picker->m_pChkSelectAll->isVisibleTo(picker));
            headShown = picker->m_pHeadPic->picMap().values().value(0);
            // The inner steps run in the picker's own loop: search, choose the first picture, note
            // its image, OK. The image has to be read before OK, since the tiles belong to the
            // picker.
            QTimer::singleShot(0, picker, [&, picker] {
                // The library face as head picture: its own snapped faces.
                picker->m_pBtnSearch->click();
                ASSERT_TRUE(clienttest::waitFor([&] { return picker->m_nResultCount > 0; }));
                clickPicture(picker->m_pWidSelPic->tiles()[0]);
                taken = picker->m_pWidSelPic->picMap().value(picker->m_pWidSelPic->tiles()[0])["FaceImage"].toString();
                picker->m_pBtnOk->click();
            });
        } else if (auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content)) {
            QTimer::singleShot(0, dlg, [&, dlg, frame] {
                QTest::mouseClick(dlg->form()->m_EditPage, Qt::LeftButton);
                // Returns when the choice of source and the picker are both closed. The edited
                // record then already holds the new picture.
                dlg->form()->m_pBtnChangeHead->click();
                EXPECT_EQ(dlg->m_EditFaceInfo["Image1"].toString(), taken);
                dlg->form()->m_pBtnSaveEditPage->click();
                frame->close();
            });
        }
    });
    QTest::mouseClick(tileOf(*p, known->m_UUId)->form()->m_pBtnInfo, Qt::LeftButton);
    EXPECT_EQ(engineSeen, 1) << "the caller's engine flag while the picker is open";
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    EXPECT_EQ(qint64(headShown["Id"].toDouble()), 1001);
    ASSERT_FALSE(taken.isEmpty());
    const QJsonObject sought = requests("SnapedFaces/Search").last()["data"].toObject();
    // The library face served as the head picture, so the search asked for the snapshots of that
    // face by its id.
    EXPECT_EQ(sought["FaceInfo"].toArray(), (QJsonArray{QJsonObject{{"Id", 1001}}}));
    EXPECT_TRUE(pops.showedText(1281)) << pops.lastText().toStdString();
    const QJsonObject sent = requests("Faces/Modify").last()["data"].toObject()["FaceInfo"].toArray().at(0).toObject();
    EXPECT_EQ(sent["Image1"].toString(), taken) << "the snapped face picture as the new head picture";
    EXPECT_EQ(known->m_FaceInfo["Image1"].toString(), taken);
}

// --- the extra-picture tile and the group dialog

TEST(RepeatVisitorsTile, PressesHoverAndSelectionAsTables)
{
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Zentor_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    // The border colours come from the style sheet, so the real one is set for the whole
    // application. It is taken off again at the end of the test.
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    const QByteArray jpeg = QByteArray::fromBase64(facetest::picture(Qt::red).toLatin1());

    // Presses: which emit, and the look they leave.
    struct Press {
        const char* what;
        bool fresh; // a new tile, or on with the one before
        bool clickable;
        int id;
        std::function<void(QWidget*)> act;
        int emitted; // -2: nothing
        bool pressedAfter;
    } presses[] = {
        {"add tile, left press", true, true, -1, [](QWidget* t) { QTest::mousePress(t, Qt::LeftButton); }, -1, true},
        {"add tile, the release emits nothing more", false, true, -1,
         [](QWidget* t) { QTest::mouseRelease(t, Qt::LeftButton); }, -2, false},
        {"add tile, a second press before the release", true, true, -1,
         [](QWidget* t) {
             QTest::mousePress(t, Qt::LeftButton);
             QTest::mousePress(t, Qt::LeftButton);
         },
         -1, true},
        {"extra picture, left press", true, false, 77, [](QWidget* t) { QTest::mousePress(t, Qt::LeftButton); }, -2, true},
        {"right press and release", true, true, 5,
         [](QWidget* t) {
             QTest::mousePress(t, Qt::RightButton);
             QTest::mouseRelease(t, Qt::RightButton);
         },
         -2, false},
    };
    std::unique_ptr<ZTRepeatVisitorsFaceImage> tile;
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        // Some rows carry on with the tile of the row before, which is how a release is tested
        // after its press.
        if (p.fresh || !tile)
            tile = std::make_unique<ZTRepeatVisitorsFaceImage>(jpeg, nullptr);
        tile->m_bClickable = p.clickable;
        tile->m_nPicId = p.id;
        tile->show();
        // A new spy for each row, so the count does not include the signals of the rows before.
        QSignalSpy clicks(tile.get(), &ZTRepeatVisitorsFaceImage::RepeatPicIsClick);
        p.act(tile.get());
        if (p.emitted == -2)
            EXPECT_EQ(clicks.count(), 0);
        else
            ASSERT_EQ(clicks.count(), 1) << "once, with the press";
        if (p.emitted != -2) {
            EXPECT_EQ(clicks.at(0).at(0).toInt(), p.emitted);
        }
        EXPECT_EQ(tile->property("pressed").toBool(), p.pressedAfter);
    }

    // The add tile's click opens a dialog, which gets the release: the tile
    // takes the next press again.
    {
        ZTRepeatVisitorsFaceImage add(jpeg, nullptr);
        add.m_nPicId = -1;
        add.show();
        int opened = 0;
        QObject::connect(&add, &ZTRepeatVisitorsFaceImage::RepeatPicIsClick, [&] {
            ++opened;
            QDialog source;
            // Plays what happens when the press opens a dialog: the release goes to the dialog,
            // and the tile does not get it.
            QTimer::singleShot(0, &source, [&source] {
                QTest::mouseRelease(&source, Qt::LeftButton);
                source.accept();
            });
            source.exec();
        });
        QTest::mousePress(&add, Qt::LeftButton);
        // The pressed look must be gone although no release came. A tile that still counted as
        // pressed would ignore the next press, as the row with two presses shows.
        EXPECT_FALSE(add.property("pressed").toBool());
        QTest::mousePress(&add, Qt::LeftButton);
        EXPECT_EQ(opened, 2);
    }

    // Borders: the selection decides the colour, whatever hover and press say.
    struct Look {
        bool hover, pressed, selected;
    } looks[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
                 {false, false, true},  {true, true, true}};
    for (const Look& l : looks) {
        SCOPED_TRACE(testing::Message() << "hover " << l.hover << " pressed " << l.pressed << " selected " << l.selected);
        ZTRepeatVisitorsFaceImage tile(jpeg, nullptr);
        tile.show();
        if (l.hover) {
            // Hover is set by sending the event directly, so the test does not depend on where the
            // real pointer is.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&tile, &enter);
        }
        if (l.pressed)
            QTest::mousePress(&tile, Qt::LeftButton);
        tile.setSelectRes(l.selected);
        EXPECT_EQ(tile.property("hover").toBool(), l.hover);
        EXPECT_EQ(tile.property("pressed").toBool(), l.pressed);
        EXPECT_EQ(tile.property("selected").toBool(), l.selected);
        const QImage shot = tile.grab().toImage();
        // A pixel on the left edge, ten down from the corner, so it shows the border itself and
        // not the picture.
        const QColor edge = shot.pixelColor(0, 10);
        EXPECT_EQ(edge, QColor(l.selected ? "#00b450" : "#9fc3d6")) << edge.name().toStdString();
        if (l.hover) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&tile, &leave);
            EXPECT_FALSE(tile.property("hover").toBool());
        }
    }
    // The delete button asks for the tile's removal; ShowBtn hides it.
    ZTRepeatVisitorsFaceImage one(jpeg, nullptr);
    one.show();
    QSignalSpy del(&one, &ZTRepeatVisitorsFaceImage::DelPicReq);
    one.deleteButton()->click();
    ASSERT_EQ(del.count(), 1);
    // The signal names the tile that wants to go. The tile does not remove itself; that is left to
    // whoever holds it.
    EXPECT_EQ(del.at(0).at(0).value<ZTRepeatVisitorsFaceImage*>(), &one);
    one.ShowBtn(false);
    EXPECT_FALSE(one.deleteButton()->isVisibleTo(&one));
    EXPECT_EQ(one.pictureWidget()->size(), QSize(154, 150));
    qApp->setStyleSheet(QString());
}

TEST(RepeatVisitorsGroupDialog, GroupListsAndResultsAsATable)
{
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::FakeDevices devices;
    // Builds a device's group list from pairs of id and name. The id is stored as a double, which
    // is exact for the sizes used here.
    auto groups = [](std::initializer_list<std::pair<qint64, const char*>> list) {
        QMap<qint64, QJsonObject> m;
        for (const auto& g : list)
            m.insert(g.first, QJsonObject{{"Id", double(g.first)}, {"Name", g.second}});
        return m;
    };
    // Group 4 and groups named exactly "Stranger" are left out of the list; "stranger" in small
    // letters stays. With nothing listed, OK still gives choice 1 but the group id 0.
    struct Case {
        const char* what;
        QMap<qint64, QJsonObject> groups;
        QStringList listed;
        int pick; // combo index chosen, -1: none
        bool ok;  // OK (true) or Cancel
        int choice;
        qint64 id;
    } cases[] = {
        {"only group 4 and strangers", groups({{1, "Stranger"}, {4, "Internal"}, {9, "Stranger"}}), {}, -1, true, 1, 0},
        {"letter case counts", groups({{1, "Stranger"}, {6, "stranger"}, {7, "Staff"}}), {"[G6]stranger", "[G7]Staff"},
         1, true, 1, 7},
        {"by ascending id, whatever the names", groups({{30, "Alpha"}, {2, "Zulu"}, {2147483658LL, "Big"}}),
         {"[G2]Zulu", "[G30]Alpha", "[G2147483658]Big"}, 2, true, 1, 2147483658LL},
        {"cancelled", groups({{2, "Zulu"}}), {"[G2]Zulu"}, 0, false, -1, -1},
    };
    // Raised for each device, so every case gets a device of its own with its own groups.
    qint64 id = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt_fake::DeviceSpec s;
        s.id = ++id;
        s.face = true;
        s.faceGroups = c.groups;
        DeviceIteminfo* dev = devices.addDevice(s);
        auto* dlg = new ZTRepeatVisitorsAddGroupDialog(dev, nullptr);
        Dialog_Base frame(dlg, LoadStringFromID(9804), nullptr, true, 0);
        QStringList listed;
        for (int i = 0; i < dlg->m_pComboGroup->count(); ++i)
            listed << dlg->m_pComboGroup->itemText(i);
        EXPECT_EQ(listed, c.listed);
        if (c.pick >= 0)
            dlg->m_pComboGroup->setCurrentIndex(c.pick);
        QTimer::singleShot(0, c.ok ? dlg->m_pBtnOk : dlg->m_pBtnCancel, &QPushButton::click);
        // OK and Cancel both end the frame with 1. A caller has to look at the choice, 1 or -1, to
        // tell them apart.
        EXPECT_EQ(frame.exec(), 1);
        EXPECT_EQ(dlg->m_nChoice, c.choice);
        EXPECT_EQ(dlg->m_nSelGroupId, c.id);
    }
    // The frame's own close button sets neither result.
    zt_fake::DeviceSpec s;
    s.id = ++id;
    s.face = true;
    s.faceGroups = groups({{2, "Zulu"}});
    auto* dlg = new ZTRepeatVisitorsAddGroupDialog(devices.addDevice(s), nullptr);
    Dialog_Base frame(dlg, LoadStringFromID(9804), nullptr, true, 0);
    QTimer::singleShot(0, &frame, &Dialog_Base::reject);
    // Closing the frame ends with another value and leaves the choice and the group at their
    // initial -1.
    EXPECT_NE(frame.exec(), 1);
    EXPECT_EQ(dlg->m_nChoice, -1);
    EXPECT_EQ(dlg->m_nSelGroupId, -1);
}

TEST_F(RepeatWorld, ExtraPicturesAsManyAsTheCountSaysUpToTheStripsLimit)
{
    people(40, 8);
    zt_devsim::add_extra_face(sim->face_api(), 1001, facetest::picture(Qt::red).toStdString());
    auto p = page();
    ASSERT_TRUE(searchAllChannels(*p));
    ZTRepeatVisitorsObj* known = libraryVisitor(*p, 1001);
    ASSERT_TRUE(known);
    // The device sends one picture but announces 1 + over. The strip shows as many as announced,
    // up to thirty: 0 gives 1, 2 gives 3, and 500 gives 30.
    struct Case {
        int over; // "Count" above the one picture the device sends
        int entries;
    } cases[] = {{0, 1}, {2, 3}, {500, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        zt_devsim::set_extra_count_over(sim->face_api(), c.over);
        QList<QJsonObject> shown;
        int tiles = -1;
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            auto* dlg = qobject_cast<ZTRepeatVisitorsDetailInfomation*>(content);
            if (!dlg)
                return;
            QTimer::singleShot(0, dlg, [&, dlg, frame] {
                // The pictures come by a request of their own after the dialog has opened, so they
                // are waited for before anything is read.
                clienttest::waitFor([&] { return !dlg->m_ExtraFaces.isEmpty(); });
                shown = dlg->m_ExtraFaces;
                tiles = dlg->form()->m_AddPic->extraTiles().size();
                frame->close();
            });
        });
        QTest::mouseClick(tileOf(*p, known->m_UUId)->form()->m_pBtnInfo, Qt::LeftButton);
        ASSERT_EQ(shown.size(), c.entries);
        EXPECT_EQ(tiles, c.entries);
        // The first entry holds the picture that was really sent; the others are there only
        // because of the count.
        EXPECT_FALSE(shown[0].value("Image").toString().isEmpty());
        for (int i = 1; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].isEmpty()) << "past the array: an empty entry";
    }
}

// Every step of the repeat-visitor search against every answer form (the
// first request of that step in the form, the rest as the device answers):
// the search always ends with the controls back, and says what happened.
// The device's own success, an answer held within the client's time and a
// doubled one find all four visitors and say nothing; every refusal and
// broken answer ends as the scalar refusal does (the step read as not
// done, "The device did not carry out the request."; one held past the
// page's watchdog "The device did not answer in time."), never as complete.
TEST_F(RepeatWorld, EveryStepOfTheSearchReadsEveryAnswerForm)
{
    using zt_devsim::AnswerForm;
    people(40, 4);
    auto p = page();
    for (ztChannelData* ch : channels)
        ASSERT_TRUE(check(ch, true));
    // The requests in the order of the chain, so the table breaks the search at each of its steps.
    const char* const steps[] = {"/API/AI/SnapedFaces/Search", "/API/AI/SnapedFeaturesId/Get",
                                 "/API/AI/FilterSnapedFaces/Get", "/API/AI/SnapedFaces/GetById",
                                 "/API/AI/MatchAddedFaces/Get", "/API/AI/AddedFaces/GetById"};
    // whole marks the forms that count as a proper answer. Held for 400 ms is still in time, held
    // for 3500 ms is past the page's 3 s. The sized form is 9 MiB, 9437184 bytes, and gets a
    // message of its own that names the device.
    const struct {
        AnswerForm form;
        int holdMs;
        size_t bytes;
        bool whole;
    } forms[] = {
        {AnswerForm::Success, 0, 0, true},         {AnswerForm::Failed, 0, 0, false},
        {AnswerForm::ScalarResult, 0, 0, false},   {AnswerForm::ArrayResult, 0, 0, false},
        {AnswerForm::NoResult, 0, 0, false},       {AnswerForm::Http500, 0, 0, false},
        {AnswerForm::Cut, 0, 0, false},            {AnswerForm::Held, 400, 0, true},
        {AnswerForm::Held, 3500, 0, false},        {AnswerForm::Twice, 0, 0, true},
        {AnswerForm::Sized, 0, 9u << 20, false},
    };
    for (const char* step : steps) {
        // What a scalar refusal of this step leaves: the reference of every refusal.
        sim->face_api().clear_answer_forms();
        zt_devsim::AnswerFormSpec scalar;
        scalar.form = AnswerForm::ScalarResult;
        // Just the first request of the step is spoiled. The details, for instance, are asked once
        // per person, and the later ones are answered properly.
        scalar.times = 1;
        sim->face_api().set_answer_form(step, scalar);
        ASSERT_TRUE(search(*p, 60000)) << step;
        // How many visitors a refusal leaves depends on the step, so it is measured here rather
        // than written down, and then used for the other failures.
        const int refusedFound = p->GetCurInfoLs().size();
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(step) + " " + zt_devsim::answer_form_name(f.form) + " " + std::to_string(f.holdMs));
            // Removes what the round before left, in case its form was not used up.
            sim->face_api().clear_answer_forms();
            zt_devsim::AnswerFormSpec spec;
            spec.form = f.form;
            spec.hold_ms = f.holdMs;
            spec.bytes = f.bytes;
            spec.times = 1;
            sim->face_api().set_answer_form(step, spec);
            zt_fake::PopupSpy pops;
            ASSERT_TRUE(search(*p, 60000)) << "the search ends";
            EXPECT_TRUE(p->form()->m_pBtnSearch->isEnabled());
            EXPECT_FALSE(p->m_pWaitBox->isOpen());
            if (f.whole) {
                EXPECT_EQ(pops.count(), 0) << pops.lastText().toStdString();
                EXPECT_EQ(p->GetCurInfoLs().size(), 4);
                EXPECT_EQ(visits(p->GetCurInfoLs()), 40);
            } else {
                // Held past the page's own watchdog (3 s here): it gives up and says so.
                const QString said = f.bytes ? LoadStringFromID(10275).arg(QString::fromStdString(sim->config().name))
                                             : LoadStringFromID(f.holdMs > 0 ? 9751 : 1312);
                // The last message is compared as a whole text: the too-large one, the time-out
                // one or the general refusal, whichever fits the form.
                EXPECT_EQ(pops.lastText(), said);
                EXPECT_EQ(p->GetCurInfoLs().size(), refusedFound) << "as a refusal leaves it";
            }
            // A second copy, or the held answer after its request was given up, changes nothing.
            const int shown = p->GetCurInfoLs().size();
            // The watchdog gave up after 3 s and the held answer comes at 3.5 s, so a second is
            // enough for it to arrive. Other forms need just a moment for a second copy.
            QTest::qWait(f.holdMs > 0 ? 1000 : 50);
            EXPECT_EQ(p->GetCurInfoLs().size(), shown);
            if (f.holdMs > 0 && !f.whole) {
                // When the abandoned request's answer comes in later it must not bring a second
                // message.
                EXPECT_EQ(pops.count(), 1) << "one failure, said once: " << pops.lastText().toStdString();
            }
            EXPECT_FALSE(p->chainRunning());
        }
    }
}
