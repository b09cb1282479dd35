// The face search page and its host against two simulated face recorders on
// loopback (their HTTP API): device tabs from the tree's checks, the search,
// index and page requests compared whole, paging in both orders, the object
// search, the stop requests, the mends (a closed unselected tab leaves the
// grid; nothing found is not a failure) and the host's page switching.
#include "face_test_support.h"
#include "face_session_device.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "groupwidget.h"
#include "ztexportfacepicdlg.h"
#include "addoptiondialog.h"
#include "ztpopmenuwidget.h"
#include "ztattendancefaceimagewidget.h"
#include "ztcomparepicwidget.h"
#include "ztfacepicwidget.h"
#include "zt_devsim/face_library.h"
#include "zttreemodelproxy.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "sstoolbutton.h"
#include "ztattributeswidget.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztfacedevbtn.h"
#include "ztfaceid.h"
#include "ztfaceimagewidget.h"
#include "ztfaceplaybackwidget.h"
#include "widget_playback_fisheye.h"
#include "ztfacesearch.h"
#include "ztgroupdata.h"
#include "ztsearchpicwidget.h"
#include "zttreemodel.h"
#include "ztwaitbox.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_snapped.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QAuthenticator>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

class DeviceObjectHost;
DeviceObjectHost* registryDeviceHost();

namespace {

bool httpSession(DeviceIteminfo* d)
{
    QNetworkAccessManager net;
    QObject::connect(&net, &QNetworkAccessManager::authenticationRequired, [](QNetworkReply*, QAuthenticator* a) {
        a->setUser(QStringLiteral("admin"));
        a->setPassword(QStringLiteral("123456"));
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/API/Web/Login").arg(d->m_HttpPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = net.post(request, QByteArray("{}"));
    if (!clienttest::waitFor([reply] { return reply->isFinished(); }, 20000))
        return false;
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    d->m_Cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    d->m_Httptoken = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    return !d->m_Cookie.isEmpty() && !d->m_Httptoken.isEmpty();
}

// Today at a wall-clock time, as the device numbers it.
int64_t wall(int hour, int minute = 0)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

// One simulated face recorder and its device object with a tree group and four channels.
struct Recorder {
    std::unique_ptr<zt_devsim::Device> sim;
    DeviceIteminfo* d = nullptr;
    ztGroupData* group = nullptr;
    QList<ztChannelData*> channels;

    QList<QJsonObject> requests(const QString& pathPart = QString()) const
    {
        QList<QJsonObject> out;
        for (const auto& r : sim->face_api().requests())
            if (pathPart.isEmpty() || QString::fromStdString(r.path).contains(pathPart))
                out << QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto& r : sim->face_api().requests())
            out << QString::fromStdString(r.path);
        return out;
    }
};

class SearchWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(r.ok());
        oldHost = DeviceIteminfo::s_host;
        DeviceIteminfo::s_host = registryDeviceHost();
        tree = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(tree, nullptr);
        addRecorder(a, 71, "Face NVR A", 7100);
        addRecorder(b, 72, "Face NVR B", 7200);
        FaceOperateObj::s_EngineType = 0;
    }
    void TearDown() override
    {
        tree->ClearTreeForFaceOrVehicle(true);
        tree->ClearTreeForFaceOrVehicle(false);
        DeviceIteminfo::s_host = oldHost;
    }
    void addRecorder(Recorder& rec, int id, const char* name, quint64 groupId)
    {
        zt_devsim::DeviceConfig cfg;
        cfg.face_api = true;
        cfg.channels = 4;
        cfg.name = name;
        rec.sim = std::make_unique<zt_devsim::Device>(cfg);
        zt_fake::DeviceSpec s;
        s.id = id;
        s.name = QLatin1String(name);
        s.groupId = groupId;
        s.isHttps = 0;
        s.face = true;
        s.faceGroups = zt_fake::standardFaceGroups();
        rec.d = devices.addDevice(s);
        rec.d->m_HttpIp = QStringLiteral("127.0.0.1");
        rec.d->m_HttpPort = rec.sim->port();
        rec.d->httpClient();
        ASSERT_TRUE(httpSession(rec.d));
        rec.group = devices.addGroup(groupId, QLatin1String(name));
        rec.group->m_nOffline = 0; // an online device group takes the search ticks
        devices.attach(tree->getRoot()->childAt(0) ? tree->getRoot()->childAt(0) : tree->getRoot(), rec.group);
        for (int ch = 0; ch < 4; ++ch) {
            rec.channels << devices.addChannel(groupId + 1 + ch, rec.d, ch, groupId);
            devices.attach(rec.group, rec.channels.last());
        }
    }
    bool check(ztChannelData* c, bool on, int role = 361)
    {
        const QModelIndex i = tree->getModelIndex(c);
        return i.isValid() && tree->setData(i, on ? 2 : 0, role);
    }
    static void faces(Recorder& rec, int channels, int count)
    {
        zt_devsim::set_snapped_faces(*rec.sim, zt_devsim::make_snapped_faces(channels, count, {{wall(10), wall(10) + count * 60}}));
        // Pictures made before the timed requests: a page of new colours made
        // while a reply waits can outlast the scaled request time on a loaded machine.
        zt_devsim::warm_snapped_pictures(*rec.sim);
    }
    // A page in its mode, shown offscreen.
    std::unique_ptr<ZTFaceID> page(bool face)
    {
        auto p = std::make_unique<ZTFaceID>(nullptr, nullptr);
        p->setFaceSearch(face);
        p->resize(1400, 900);
        p->show();
        return p;
    }
    static QStringList tabNames(ZTFaceID& p)
    {
        QStringList out;
        QHBoxLayout* row = p.form()->m_pDevBtnHBox;
        for (int i = 0; i < row->count(); ++i)
            if (auto* t = qobject_cast<ZTFaceDevBtn*>(row->itemAt(i)->widget()))
                out << t->nameLabel()->text() + (t->isSelectedEx() ? QStringLiteral("*") : QString());
        return out;
    }
    static ZTFaceDevBtn* tab(ZTFaceID& p, int n)
    {
        return qobject_cast<ZTFaceDevBtn*>(p.form()->m_pDevBtnHBox->itemAt(n)->widget());
    }
    static void clickTab(ZTFaceDevBtn* t)
    {
        QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }
    static QStringList ids(const QList<ZTFaceImageWidget*>& tiles)
    {
        QStringList out;
        for (ZTFaceImageWidget* t : tiles)
            out << t->m_picId.toString();
        return out;
    }
    static QJsonArray uuidsOf(const QJsonObject& byId) { return byId["data"].toObject()["UUIds"].toArray(); }

    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    ztTreeModel* tree = nullptr;
    Recorder a, b;
    DeviceObjectHost* oldHost = nullptr;
};

QString sid(int n)
{
    return QStringLiteral("sf-%1").arg(n, 8, 10, QLatin1Char('0'));
}

// The request with the number its "MsgId" carries taken off ("<tag>_<n>" to
// "<tag>"); a "MsgId" without one is left as it is, and compares unequal.
QJsonObject unnumbered(QJsonObject request)
{
    QJsonObject data = request["data"].toObject();
    const QString id = data["MsgId"].toString();
    const int cut = id.lastIndexOf('_');
    bool number = false;
    id.mid(cut + 1).toULongLong(&number);
    if (cut > 0 && number)
        data["MsgId"] = id.left(cut);
    else
        data["MsgId"] = id + QStringLiteral(" (no request number)");
    request["data"] = data;
    return request;
}

QString msgIdOf(const QJsonObject& request)
{
    return request["data"].toObject()["MsgId"].toString();
}

} // namespace

TEST_F(SearchWorld, TwoDevicesTabsSearchPagesAndStopsAsTheUserGetsThem)
{
    faces(a, 4, 90); // 45 on channels 0 and 2
    faces(b, 2, 62); // 31 on channel 1
    auto p = page(true);
    EXPECT_FALSE(p->form()->m_pBtnSearch->isEnabled()) << "no tab yet";
    ASSERT_TRUE(check(a.channels[2], true));
    ASSERT_TRUE(check(b.channels[1], true));
    ASSERT_TRUE(check(a.channels[0], true));
    ASSERT_EQ(tree->faceSearchCheckLs().size(), 3);
    EXPECT_EQ(tabNames(*p), (QStringList{"Face NVR A*", "Face NVR B"})) << "in the order of the first checked channels";
    EXPECT_EQ(p->m_pCurDev, a.d);
    ASSERT_TRUE(p->form()->m_pBtnSearch->isEnabled());
    EXPECT_TRUE(p->form()->m_pBtnAdd->isEnabled());

    zt_fake::PopupSpy popups;
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton); // returns when the busy dialog closed
    EXPECT_FALSE(p->m_pWaitBox->isOpen());
    EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString() << " " << a.paths().join(' ').toStdString();
    QList<ZTFaceImageWidget*> tiles = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(tiles.size(), 30);
    EXPECT_TRUE(clienttest::waitFor([&] { return tabNames(*p) == QStringList{"Face NVR A[45]*", "Face NVR B[31]"}; }))
        << tabNames(*p).join(' ').toStdString();
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/2");
    EXPECT_EQ(p->form()->m_pEditPage->text(), "1");
    // Earliest first, UTC renderings of the device's numbers; a picture each.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(tiles[0]->getTitleText(), day + " 10:00:00");
    EXPECT_EQ(tiles[1]->getTitleText(), day + " 10:02:00");
    EXPECT_EQ(tiles[0]->form()->m_pLabCh->text(), "Ch1");
    EXPECT_EQ(tiles[1]->form()->m_pLabCh->text(), "Ch3");
    QSet<QByteArray> pictures;
    for (ZTFaceImageWidget* t : tiles)
        pictures.insert(p->form()->m_pSearchPic->picMap().value(t).value("FaceImage").toString().toLatin1());
    EXPECT_EQ(pictures.size(), 30);

    // The requests, whole.
    const QList<QJsonObject> sent = a.requests();
    ASSERT_EQ(sent.size(), 3);
    const QJsonObject empty;
    EXPECT_EQ(unnumbered(sent[0]), FaceApiMessage::make("AI_searchSnapedFaces", "FaceID_searchSnapedFaces_VMS",
                                            {{"StartTime", day + " 00:00:00"}, {"EndTime", day + " 23:59:59"},
                                             {"Chn", QJsonArray{2, 0}}, {"Similarity", -1}, {"WithRecord", 0},
                                             {"Engine", 0}, {"count", 0}, {"Gender", QJsonArray()},
                                             {"fAttrAge", QJsonArray()}, {"MouthMask", QJsonArray()},
                                             {"GlassesType", QJsonArray()}, {"Expression", QJsonArray()},
                                             {"AlarmGroup", QJsonArray()}}));
    EXPECT_EQ(unnumbered(sent[1]), FaceApiMessage::make("AI_getSnapedFaces", "FaceID_getSnapedFaces_VMS",
                                            {{"Engine", 0}, {"MatchedFaces", 0}, {"StartIndex", 0}, {"Count", 45},
                                             {"SimpleInfo", 1}, {"WithFaceImage", 0}, {"WithBodyImage", 0},
                                             {"WithBackgroud", 1}, {"WithFeature", 0}}));
    QJsonArray first30;
    for (int i = 0; i < 30; ++i)
        first30.append(sid(1 + 2 * i)); // records 0, 2, 4, ... (channels 0 and 2)
    EXPECT_EQ(unnumbered(sent[2]), FaceApiMessage::make("AI_getSnapedFacesById", "FaceID_getSnapedFacesById_VMS",
                                            {{"Engine", 0}, {"UUIds", first30}, {"WithFaceImage", 1},
                                             {"WithBodyImage", 0}, {"WithBackgroud", 1}, {"WithFeature", 1}}));
    EXPECT_TRUE(clienttest::waitFor([&] { return b.requests("GetById").size() == 1; })) << "the other device fetched its first page too";
    EXPECT_EQ(uuidsOf(b.requests("GetById")[0]).size(), 30);

    // Next page, then the last page button on the last page does nothing.
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    tiles = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(tiles.size(), 15) << popups.lastText().toStdString() << " " << a.paths().join(' ').toStdString();
    EXPECT_EQ(ids(tiles).first(), sid(61));
    EXPECT_EQ(p->form()->m_pEditPage->text(), "2");
    const int before = a.requests().size();
    QTest::mouseClick(p->form()->m_pBtnLast, Qt::LeftButton);
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    EXPECT_EQ(a.requests().size(), before) << "at the end nothing is asked";
    EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), 15);

    // The other tab shows its own first page; coming back reloads page 2.
    clickTab(tab(*p, 1));
    EXPECT_EQ(p->m_pCurDev, b.d);
    EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), 30);
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/2");
    const int bBefore = b.requests().size();
    clickTab(tab(*p, 1));
    EXPECT_EQ(b.requests().size(), bBefore) << "clicking the selected tab sends nothing";
    clickTab(tab(*p, 0));
    EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), 15);
    EXPECT_EQ(p->form()->m_pEditPage->text(), "2");
    EXPECT_EQ(uuidsOf(a.requests("GetById").last()).first().toString(), sid(61));

    // Women only: device A has none (an empty grid and "[0]" on its tab, not
    // the failure text), B has them all: nothing is said, as B found some.
    p->m_pAttributesWidget->box("m_CheFemale")->click();
    popups.clear();
    const int bPages = b.requests("GetById").size();
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_EQ(a.requests("Search").last()["data"].toObject()["Gender"].toArray(), QJsonArray{1});
    EXPECT_TRUE(p->form()->m_pSearchPic->tiles().isEmpty());
    EXPECT_FALSE(popups.showedText(1312));
    EXPECT_TRUE(clienttest::waitFor([&] { return tabNames(*p) == QStringList{"Face NVR A[0]*", "Face NVR B[31]"}; }));
    EXPECT_EQ(a.requests("GetByIndex").last()["data"].toObject()["Count"].toInt(), 0);
    // The tabs' counts come before the other device's first page, which is
    // asked for after them: counted before it, it would count as sent below.
    EXPECT_TRUE(clienttest::waitFor([&] { return b.requests("GetById").size() == bPages + 1; }))
        << "the other device fetched its first page of women";
    EXPECT_EQ(uuidsOf(b.requests("GetById").last()).size(), 30);
    EXPECT_FALSE(popups.showedText(9251)) << "one device found nothing while the other found 31";

    // Start after end: nothing goes out.
    const int all = a.requests().size() + b.requests().size();
    p->form()->m_pDateStart->setDateTime(p->form()->m_pDateEnd->dateTime().addSecs(1));
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_TRUE(popups.showedText(1349));
    EXPECT_EQ(a.requests().size() + b.requests().size(), all);

    // Closing the page asks each device to stop.
    p.reset();
    for (Recorder* rec : {&a, &b}) {
        ASSERT_TRUE(clienttest::waitFor([rec] { return rec->requests("SnapedFaces/StopSearch").size() == 1; }));
        const QList<QJsonObject> stops = rec->requests("SnapedFaces/StopSearch");
        EXPECT_EQ(stops[0], (QJsonObject{{"msgType", "AI_stopSearchSnapedFaces"},
                                         {"data", QJsonObject{{"MsgId", "VMS"}, {"Engine", QJsonArray{0}}}}}));
    }
    EXPECT_TRUE(tree->faceSearchCheckLs().isEmpty()) << "the page's ticks go with it";
}

TEST_F(SearchWorld, PagesOfACountInBothOrders)
{
    struct Case {
        int count, order;
        QList<QPair<int, int>> pages; // first and last index record of each page, as fetched
        const char* label;
    } cases[] = {
        {30, 0, {{0, 29}}, "/1"},
        {31, 0, {{0, 29}, {30, 30}}, "/2"},
        {45, 0, {{0, 29}, {30, 44}}, "/2"},
        {45, 1, {{15, 44}, {0, 14}}, "/2"},
        {31, 1, {{1, 30}, {0, 0}}, "/2"},
        {60, 1, {{30, 59}, {0, 29}}, "/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in order %2").arg(c.count).arg(c.order).toStdString());
        faces(a, 1, c.count);
        auto p = page(true);
        ASSERT_TRUE(check(a.channels[0], true));
        p->form()->m_pSortComboBox->setCurrentIndex(c.order); // before a count: only stored
        QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
        EXPECT_EQ(p->form()->m_pLabPage->text(), c.label);
        for (int n = 0; n < c.pages.size(); ++n) {
            if (n > 0)
                QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
            const QJsonArray asked = uuidsOf(a.requests("GetById").last());
            const int first = c.pages[n].first, last = c.pages[n].second;
            ASSERT_EQ(asked.size(), last - first + 1) << n;
            EXPECT_EQ(asked.first().toString(), sid(first + 1));
            EXPECT_EQ(asked.last().toString(), sid(last + 1));
            QStringList shown = ids(p->form()->m_pSearchPic->tiles());
            ASSERT_EQ(shown.size(), asked.size());
            // Sorted within the page: order 0 earliest first, order 1 latest first.
            EXPECT_EQ(shown.first(), sid(c.order == 0 ? first + 1 : last + 1));
        }
        // Prev on page 2, then the first-page button on page 1 fetches page 1 again.
        if (c.pages.size() > 1) {
            QTest::mouseClick(p->form()->m_pBtnPrev, Qt::LeftButton);
            const int fetched = a.requests("GetById").size();
            QTest::mouseClick(p->form()->m_pBtnFirst, Qt::LeftButton);
            EXPECT_EQ(a.requests("GetById").size(), fetched + 1);
            // A sort change reloads the page shown from its start.
            p->form()->m_pSortComboBox->setCurrentIndex(1 - c.order);
            EXPECT_EQ(a.requests("GetById").size(), fetched + 2);
        }
        // The closed page's stop must be in before the next page searches.
        const int stops = a.requests("StopSearch").size();
        p.reset();
        ASSERT_TRUE(clienttest::waitFor([&] { return a.requests("StopSearch").size() == stops + 1; }));
    }
    // Equal times: never swapped directly, but a swap over them can reverse them.
    auto p = page(true);
    QList<QJsonObject> keys{{{"K", "5a"}, {"StartTime", 5}}, {{"K", "5b"}, {"StartTime", 5}}, {{"K", "3"}, {"StartTime", 3}}};
    p->FacePicSortByTime(keys);
    EXPECT_EQ(keys[0]["K"].toString() + keys[1]["K"].toString() + keys[2]["K"].toString(), "35b5a");
}

TEST_F(SearchWorld, APageReplyFillsOnlyThePlacesItAskedForEachOnce)
{
    // 40 faces on channel 0: page 2 holds the list's places 30 to 39. The
    // device answers page 2 with every record of the list three times over,
    // then with one of its own records many times: the grid shows the page's
    // faces, each once, never the whole list.
    faces(a, 4, 160);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pSearchPic->tiles().size(), 30);
    const QList<QJsonObject> listed = p->m_mapFaceResult.value(a.d).allObjs;
    ASSERT_EQ(listed.size(), 40);
    QStringList pageTwo;
    for (int i = 30; i < 40; ++i)
        pageTwo << listed[i]["UUId"].toString();
    pageTwo.sort();
    QJsonArray everyRecord, oneRecord;
    for (int copy = 0; copy < 3; ++copy)
        for (const QJsonObject& o : listed)
            everyRecord.append(o);
    for (int copy = 0; copy < 500; ++copy)
        oneRecord.append(listed[35]);
    const struct {
        const char* what;
        QJsonArray records;
        QStringList shown;
    } cases[] = {
        {"every record of the list, thrice", everyRecord, pageTwo},
        {"one record of the page, 500 times", oneRecord, {listed[35]["UUId"].toString()}},
    };
    FaceOperateObj* hub = qobject_cast<FaceOperateObj*>(a.d->m_pFaceObj);
    a.sim->face_api().set_no_answer_ms(3000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetById", zt_devsim::FaceFault::None);
        QTest::mouseClick(p->form()->m_pBtnFirst, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return p->m_mapFaceResult.value(a.d).pageObjs.size() == 30; }));
        a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetById", zt_devsim::FaceFault::NoAnswer);
        const int asked = a.requests("GetById").size();
        // The page's request is held by the device; its answer comes while
        // the page waits.
        QTimer::singleShot(0, p.get(), [&] {
            ASSERT_TRUE(clienttest::waitFor([&] { return a.requests("GetById").size() == asked + 1; }));
            emit hub->FaceID_Req(
                facetest::reply(msgIdOf(a.requests("GetById").last()), {{"Result", 0}, {"SnapedFaceInfo", c.records}}));
        });
        QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return !p->m_mapFaceResult.value(a.d).pageObjs.isEmpty(); }));
        QStringList shown = ids(p->form()->m_pSearchPic->tiles());
        shown.sort();
        EXPECT_EQ(shown.join(' '), c.shown.join(' '));
        EXPECT_EQ(p->m_mapFaceResult.value(a.d).pageObjs.size(), c.shown.size());
        EXPECT_EQ(p->form()->m_pEditPage->text(), "2");
    }
    a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetById", zt_devsim::FaceFault::None);
}

TEST_F(SearchWorld, TabsCloseRebuildDeleteAndRefuseWhilePlaying)
{
    faces(a, 4, 40);
    faces(b, 4, 40);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    ASSERT_TRUE(check(b.channels[0], true));
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pSearchPic->tiles().size(), 10);
    p->form()->m_pEditDevNameEx->setText(QStringLiteral("details"));

    // Refused while the panel plays.
    zt_fake::PopupSpy popups;
    p->form()->m_pVideo->m_bPlaying = true;
    clickTab(tab(*p, 1));
    EXPECT_TRUE(popups.showedText(1377));
    EXPECT_EQ(p->m_pCurDev, a.d);
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    p->form()->m_pVideo->m_bPlaying = false;

    // Closing the unselected tab by its button: the grid and details of the selected one stay; the tree unticks it.
    emit tab(*p, 1)->closeTabReq();
    QCoreApplication::processEvents();
    EXPECT_EQ(tabNames(*p), QStringList{"Face NVR A[10]*"});
    EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), 10);
    EXPECT_EQ(p->form()->m_pEditDevNameEx->text(), "details");
    for (ztChannelData* c : tree->faceSearchCheckLs())
        EXPECT_NE(c->getDevice(), b.d);

    // A rebuild closes without unticking; the saved pages start again.
    ASSERT_TRUE(check(b.channels[2], true));
    EXPECT_EQ(tabNames(*p), (QStringList{"Face NVR A*", "Face NVR B"}));
    ASSERT_TRUE(check(a.channels[0], false));
    EXPECT_EQ(tabNames(*p), QStringList{"Face NVR B*"});
    EXPECT_TRUE(tree->faceSearchCheckLs().contains(b.channels[2]));

    // The device deleted: its tab goes once, however many channels it had.
    ASSERT_TRUE(check(b.channels[3], true));
    emit tree->delDevByIDSig(quint64(b.d->m_ID));
    emit tree->delDevByIDSig(quint64(b.d->m_ID));
    QCoreApplication::processEvents();
    EXPECT_TRUE(tabNames(*p).isEmpty());
    EXPECT_FALSE(p->form()->m_pBtnSearch->isEnabled());
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/1");
}

TEST_F(SearchWorld, ObjectSearchAndTheHostKeepsRepliesToThePageShown)
{
    zt_devsim::set_snapped_objects(*a.sim, zt_devsim::make_snapped_objects(4, 24, {{wall(9), wall(9) + 24 * 60}}));
    zt_devsim::warm_snapped_pictures(*a.sim);
    ztFaceSearch host(nullptr);
    host.resize(1500, 900);
    host.show();
    ASSERT_NE(host.m_pFaceSearch, nullptr) << "the face page is shown first";
    EXPECT_EQ(host.m_pHumanVehicle, nullptr);
    EXPECT_EQ(host.m_pRepeatVisitors, nullptr);
    EXPECT_TRUE(host.faceButton()->property("selected").toBool());
    host.humanVehicleButton()->click();
    ZTFaceID* objects = host.m_pHumanVehicle;
    ASSERT_NE(objects, nullptr);
    host.humanVehicleButton()->click();
    EXPECT_EQ(host.m_pHumanVehicle, objects) << "made once";
    EXPECT_FALSE(host.faceButton()->property("selected").toBool());

    ASSERT_TRUE(check(a.channels[1], true, 370));
    ASSERT_TRUE(check(a.channels[3], true, 370));
    ASSERT_TRUE(check(a.channels[0], true, 361));
    objects->form()->radioPID->setChecked(true);
    QTest::mouseClick(objects->form()->m_pBtnSearchHV, Qt::LeftButton);
    const QJsonObject search = a.requests("SnapedObjects/Search").last();
    EXPECT_EQ(search["data"].toObject()["Type"].toArray(), (QJsonArray{3, 4}));
    EXPECT_EQ(search["data"].toObject()["Chn"].toArray(), (QJsonArray{1, 3}));
    objects->form()->radioLCD->setChecked(true);
    objects->form()->m_pChkHuman->setChecked(false);
    QTest::mouseClick(objects->form()->m_pBtnSearchHV, Qt::LeftButton);
    EXPECT_EQ(a.requests("SnapedObjects/Search").last()["data"].toObject()["Type"].toArray(), QJsonArray{6});
    // Types 6 on channels 1 and 3: records 5, 11, 17, 23 (type 1 + i % 6).
    QList<ZTFaceImageWidget*> tiles = objects->form()->m_pSearchPic->tiles();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0]->kind(), 4);
    EXPECT_EQ(tiles[0]->form()->m_pLabCh->text(), "CH2");
    EXPECT_EQ(tiles[0]->m_picId.toString(), "so-00000006");

    // A reply of the shared hub while the object page is up reaches it only:
    // a search the device first leaves unanswered (the page still awaits
    // its count), then answers.
    FaceOperateObj* hub = qobject_cast<FaceOperateObj*>(a.d->m_pFaceObj);
    ZTFaceDevBtn* faceTab = tab(*host.m_pFaceSearch, 0);
    ZTFaceDevBtn* objectTab = tab(*objects, 0);
    {
        zt_fake::PopupSpy popups;
        a.sim->face_api().set_no_answer_ms(200);
        a.sim->face_api().set_fault("/API/AI/SnapedObjects/Search", zt_devsim::FaceFault::NoAnswer);
        QTest::mouseClick(objects->form()->m_pBtnSearchHV, Qt::LeftButton);
        a.sim->face_api().set_fault("/API/AI/SnapedObjects/Search", zt_devsim::FaceFault::None);
    }
    // The search failed (an empty body): its answer coming after all
    // changes nothing either.
    const QString awaited = msgIdOf(a.requests("SnapedObjects/Search").last());
    const QString label = objectTab->nameLabel()->text();
    emit hub->FaceID_Req(facetest::reply(QStringLiteral("FaceID_searchSnapedFaces_VMS_1"), {{"Count", 77}}));
    emit hub->FaceID_Req(facetest::reply(awaited, {{"Count", 0}}));
    EXPECT_EQ(faceTab->nameLabel()->text(), "Face NVR A") << "the hidden face page heard nothing";
    EXPECT_EQ(objectTab->nameLabel()->text(), label);
    host.faceButton()->click();
    emit hub->FaceID_Req(facetest::reply(awaited, {{"Count", 5}}));
    EXPECT_EQ(objectTab->nameLabel()->text(), label);
    host.repeatVisitorsButton()->click();
    EXPECT_NE(host.m_pRepeatVisitors, nullptr);
    EXPECT_TRUE(host.repeatVisitorsButton()->property("selected").toBool());
}

// Runs act while the next modal dialog is up, then ends it with result.
template <class Content>
void whileModal(const std::function<void(Content*)>& act, int result)
{
    QTimer::singleShot(0, [act, result] {
        auto* dialog = qobject_cast<Dialog_Base*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(qobject_cast<Content*>(dialog->getMainWidget()));
        dialog->done(result);
    });
}

TEST_F(SearchWorld, GroupPickerTreeFilterAndExport)
{
    faces(a, 4, 8);
    auto p = page(true);
    zt_fake::PopupSpy popups;
    p->form()->m_pBtnAlarmGrp->click();
    EXPECT_TRUE(popups.showedText(642)) << "no tab yet";

    // B has only "Stranger" and the internal group: no entry.
    b.d->m_FaceGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Stranger"}}}, {4, QJsonObject{{"Id", 4}, {"Name", "Internal"}}}};
    ASSERT_TRUE(check(b.channels[0], true));
    popups.clear();
    p->form()->m_pBtnAlarmGrp->click();
    EXPECT_TRUE(popups.showedText(1296));
    ASSERT_TRUE(check(a.channels[1], true));
    whileModal<GroupWidget>(
        [](GroupWidget* g) {
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->deviceList()->count(), 1) << "the device without a usable group is left out";
            QStringList names;
            for (QCheckBox* box : g->groupBoxes())
                names << box->text();
            EXPECT_EQ(names, (QStringList{"Allow list", "Block list", "Visitors"}));
            g->groupBoxes()[1]->click();
        },
        ResultType_Done);
    p->form()->m_pBtnAlarmGrp->click();
    EXPECT_EQ(p->m_pGrpDev, a.d);
    EXPECT_EQ(p->m_devGrpMap.value(a.d), (QMap<qint64, bool>{{2, false}, {3, true}, {5, false}}));
    // Reopened while its channels stay checked: the pick is still there; cancelled: nothing changes.
    whileModal<GroupWidget>([](GroupWidget* g) { EXPECT_TRUE(g->groupBoxes()[1]->isChecked()); }, ResultType_Cancel);
    p->form()->m_pBtnAlarmGrp->click();
    EXPECT_TRUE(p->m_devGrpMap.value(a.d).value(3));
    // Unchecked and checked again: its groups start unpicked.
    ASSERT_TRUE(check(a.channels[1], false));
    p->form()->m_pBtnAlarmGrp->click();
    EXPECT_TRUE(popups.showedText(1296));
    ASSERT_TRUE(check(a.channels[1], true));
    whileModal<GroupWidget>([](GroupWidget* g) { EXPECT_FALSE(g->groupBoxes()[1]->isChecked()); }, ResultType_Cancel);
    p->form()->m_pBtnAlarmGrp->click();

    // The tree filter: literal, any case, run only by the magnifier.
    p->form()->m_FilterEdit->setText(QStringLiteral("nvr *.A"));
    EXPECT_TRUE(p->m_pTreeProxy->regExp().isEmpty()) << "typing alone filters nothing";
    p->m_pFilterAction->trigger();
    EXPECT_EQ(p->m_pTreeProxy->regExp().pattern(), "nvr *.A");
    EXPECT_EQ(p->m_pTreeProxy->regExp().patternSyntax(), QRegExp::FixedString);
    EXPECT_EQ(p->m_pTreeProxy->regExp().caseSensitivity(), Qt::CaseInsensitive);
    p->form()->m_FilterEdit->clear();
    EXPECT_EQ(p->m_pTreeProxy->regExp().pattern(), "nvr *.A");

    // Export: none checked gives its message; checked tiles reach the dialog with the mode's flag.
    popups.clear();
    p->form()->m_pBtnBackup->click();
    EXPECT_TRUE(popups.showedText(1232));
    ASSERT_TRUE(check(b.channels[0], false));
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    QList<ZTFaceImageWidget*> tiles = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(tiles.size(), 2);
    tiles[1]->setChkState(true);
    whileModal<ZTExportFacePicDlg>(
        [](ZTExportFacePicDlg* d) {
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->faceFlag());
            ASSERT_EQ(d->pictures().size(), 1);
            EXPECT_TRUE(d->pictures()[0].contains("FaceImage"));
        },
        ResultType_Cancel);
    p->form()->m_pBtnBackup->click();
}

TEST_F(SearchWorld, TheBusyDialogEndsOnAFailureOrTheWatchdogAndLateRepliesLeaveTheGrid)
{
    faces(a, 4, 160); // 40 on channel 0: two pages
    faces(b, 4, 40);
    auto p = page(true);
    zt_fake::PopupSpy popups;
    p->OnSearchReq(); // the button waits for a tab; its slot refuses on its own too
    EXPECT_TRUE(popups.showedText(626)) << "no channel: nothing is sent";
    EXPECT_TRUE(a.requests().isEmpty());
    ASSERT_TRUE(check(a.channels[0], true));
    ASSERT_TRUE(check(b.channels[0], true));

    // A failed index request: the hub's failure text, the dialog ends, the grid keeps what it had.
    a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetByIndex", zt_devsim::FaceFault::ResultError);
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_FALSE(p->m_pWaitBox->isOpen());
    EXPECT_TRUE(popups.showedText(1312));
    EXPECT_TRUE(p->form()->m_pSearchPic->tiles().isEmpty());
    // B's search goes on to its first page (a new search would leave its
    // answers unread).
    ASSERT_TRUE(clienttest::waitFor([&] { return b.requests("GetById").size() == 1; })) << b.paths().join(' ').toStdString();
    a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetByIndex", zt_devsim::FaceFault::None);
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pSearchPic->tiles().size(), 30);
    ASSERT_TRUE(clienttest::waitFor([&] { return b.requests("GetById").size() == 2; })) << b.paths().join(' ').toStdString();
    // B's page is answered after A's drawn one closed the busy box: its answer may still be on the way.
    ASSERT_TRUE(clienttest::waitFor([&] { return p->m_mapFaceResult.value(b.d).pageObjs.size() == 10; }));
    const QStringList shown = ids(p->form()->m_pSearchPic->tiles());

    // A late page of the unselected device (the answer to its page request
    // of the search before), and a second copy of its last one: neither
    // changes its results nor the grid.
    FaceOperateObj* hubB = qobject_cast<FaceOperateObj*>(b.d->m_pFaceObj);
    const QJsonArray late{QJsonObject{{"UUId", sid(1)}, {"StartTime", 5}, {"Chn", 0}}};
    const QList<QJsonObject> pagesB = b.requests("GetById");
    const int pageB = p->m_mapFaceResult.value(b.d).pageObjs.size();
    for (const QJsonObject& asked : {pagesB[0], pagesB[1]})
        emit hubB->FaceID_Req(facetest::reply(msgIdOf(asked), {{"SnapedFaceInfo", late}}));
    emit hubB->FaceID_Req(facetest::reply(QStringLiteral("FaceID_getSnapedFacesById_VMS"), {{"SnapedFaceInfo", late}}));
    EXPECT_EQ(ids(p->form()->m_pSearchPic->tiles()), shown);
    EXPECT_EQ(p->m_mapFaceResult.value(b.d).pageObjs.size(), pageB);

    // No answer to the next page: the request's own time-out (scaled) is a failure that ends the dialog.
    a.sim->face_api().set_no_answer_ms(4000);
    a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetById", zt_devsim::FaceFault::NoAnswer);
    popups.clear();
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    EXPECT_FALSE(p->m_pWaitBox->isOpen());
    EXPECT_TRUE(popups.showedText(1312));
    EXPECT_EQ(ids(p->form()->m_pSearchPic->tiles()), shown) << "the grid keeps the page before";
    EXPECT_EQ(p->form()->m_pEditPage->text(), "1") << "and the pager its number";
    EXPECT_EQ(p->m_nCurPage, 1);
    EXPECT_TRUE(p->m_mapFaceResult.value(a.d).pageObjs.isEmpty());
    a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetById", zt_devsim::FaceFault::None);

    // Nothing comes back at all (a face session that is not open): the watchdog, a tenth of 60 s here, says so.
    a.d->m_IsHttps = 2;
    popups.clear();
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    EXPECT_GE(t.elapsed(), 5500);
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_FALSE(p->m_pWaitBox->isOpen());
    EXPECT_EQ(popups.lastText(), LoadStringFromID(10620).arg("Face NVR A")) << "said, by the device";
    EXPECT_EQ(popups.count(), 1);
    EXPECT_EQ(ids(p->form()->m_pSearchPic->tiles()), shown);
    EXPECT_EQ(p->form()->m_pEditPage->text(), "1");
    a.d->m_IsHttps = 0;
}

TEST_F(SearchWorld, SortOrderAndTheAttributePanelsPlace)
{
    faces(a, 1, 45);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    FaceOperateObj* hub = qobject_cast<FaceOperateObj*>(a.d->m_pFaceObj);
    // Before a count: only stored in the device's hub.
    p->form()->m_pSortComboBox->setCurrentIndex(1);
    EXPECT_EQ(hub->m_facePageOrder, 1);
    EXPECT_TRUE(a.requests().isEmpty());
    p->form()->m_pSortComboBox->setCurrentIndex(0);
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pEditPage->text(), "2");

    // While the panel plays: stored, refused with its message, nothing asked.
    zt_fake::PopupSpy popups;
    const int asked = a.requests("GetById").size();
    p->form()->m_pVideo->m_bPlaying = true;
    p->form()->m_pSortComboBox->setCurrentIndex(1);
    EXPECT_TRUE(popups.showedText(625));
    EXPECT_EQ(hub->m_facePageOrder, 1);
    EXPECT_EQ(a.requests("GetById").size(), asked);
    p->form()->m_pVideo->m_bPlaying = false;

    // Page 2 reloaded from its start (30): in order 1 that is the first 15 of the index list, latest first.
    p->form()->m_pSortComboBox->setCurrentIndex(0);
    p->form()->m_pSortComboBox->setCurrentIndex(1);
    const QJsonArray reloaded = uuidsOf(a.requests("GetById").last());
    ASSERT_EQ(reloaded.size(), 15);
    EXPECT_EQ(reloaded.first().toString(), sid(1));
    EXPECT_EQ(ids(p->form()->m_pSearchPic->tiles()).first(), sid(15));

    // The attribute panel opens right of its button, centred on the button's top.
    QTest::mouseClick(p->form()->m_pBtnAttributes, Qt::LeftButton);
    ASSERT_TRUE(p->m_pAttributesWidget->isVisible());
    const QPoint at = p->form()->m_pBtnAttributes->mapToGlobal(QPoint(0, 0));
    const QPoint want(at.x() + p->form()->m_pBtnAttributes->width(), at.y() - p->m_pAttributesWidget->height() / 2);
    // Within the pop-up's frame, which the platform may add.
    EXPECT_LE((p->m_pAttributesWidget->pos() - want).manhattanLength(), 4) << p->m_pAttributesWidget->pos().x();
    p->m_pAttributesWidget->close();
}

// --- comparison with the library, uploads and picture actions

namespace {

// Picks local files through the add button's source choice.
void addLocalFiles(ZTFaceID& p, const QStringList& paths)
{
    QTimer::singleShot(0, [paths] {
        auto* dialog = qobject_cast<Dialog_Base*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* choice = qobject_cast<AddOptionDialog*>(dialog->getMainWidget());
        ASSERT_NE(choice, nullptr);
        facetest::answerFileDialog(paths, true);
        choice->m_pBtnLocal->click();
    });
    QTest::mouseClick(p.form()->m_pBtnAdd, Qt::LeftButton);
}

QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir + QLatin1Char('/') + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// A message pop-up takes the mouse while it shows: close it before the next click.
void closePopups()
{
    while (QWidget* w = QApplication::activePopupWidget())
        w->close();
}

bool shownText(const zt_fake::PopupSpy& popups, const QString& text)
{
    for (const auto& s : popups.shown())
        if (s.text == text)
            return true;
    return false;
}

void enterIn(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

TEST_F(SearchWorld, APickedGroupFillsTheStripPageByPageAndSearchComparesWithIt)
{
    zt_devsim::seed_face_library(a.sim->face_api(), 10, clienttest::appDir().toStdString());
    std::vector<zt_devsim::SnappedFace> snapped = zt_devsim::make_snapped_faces(4, 40, {{wall(10), wall(10) + 40 * 60}});
    // Every fifth face is staff 1001 or 1002, similarities 60, 73, 86, 99, 72, 85, 98, 71.
    zt_devsim::assign_people(snapped, {{1001, 2}, {1002, 2}}, 5);
    zt_devsim::set_snapped_faces(*a.sim, snapped);
    zt_devsim::warm_snapped_pictures(*a.sim);
    auto p = page(true);
    for (ztChannelData* c : a.channels)
        ASSERT_TRUE(check(c, true));
    ASSERT_TRUE(p->form()->m_pBtnAdd->isEnabled());

    // The allow list (group 2): ten faces, eight to a page.
    whileModal<GroupWidget>([](GroupWidget* g) { g->groupBoxes()[0]->click(); }, ResultType_Done);
    p->form()->m_pBtnAlarmGrp->click();
    EXPECT_FALSE(p->m_pWaitBox->isOpen());
    ASSERT_EQ(a.requests("AddedFaces/GetId").size(), 1);
    EXPECT_EQ(a.requests("AddedFaces/GetId")[0],
              FaceApiMessage::make("AI_getAddedFacesId", "FaceID_GetAddedFacesId_VMS", {{"GrpId", QJsonArray{2}}}));
    QJsonArray first8;
    for (int i = 0; i < 8; ++i)
        first8.append(1001 + i);
    ASSERT_FALSE(a.requests("AddedFaces/GetById").isEmpty());
    EXPECT_EQ(a.requests("AddedFaces/GetById")[0],
              FaceApiMessage::make("AI_getAddedFacesById", "FaceID_GetAddedFacesById_VMS",
                                   {{"FacesId", first8}, {"SimpleInfo", 0}, {"WithImage", 1}, {"WithFeature", 0},
                                    {"NeedMD5", 0}}));
    ZTComparePicWidget* strip = p->form()->m_pComparePic;
    EXPECT_EQ(strip->tileCount(), 8);
    EXPECT_EQ(p->m_mapLibFace.size(), 10);
    EXPECT_EQ(p->form()->m_pLabPage_3->text(), "/2");
    QDir().mkpath(clienttest::appDir() + "/shots");
    p->grab().save(clienttest::appDir() + "/shots/compare_strip.png");
    const QList<ztAttendanceFaceImageWidget*> tiles = strip->tiles();
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_FALSE(tiles[0]->pictureWidget()->picture().isNull()) << "the library picture is shown";
    EXPECT_TRUE(tiles[0]->isSel()) << "picked faces start checked";

    // The pager: a table of presses and what each loads.
    struct Press {
        SSToolButton* button;
        const char* page;
        int tiles;
    } const presses[] = {{p->form()->m_pBtnNext_3, "2", 2},  {p->form()->m_pBtnNext_3, "2", 2},
                         {p->form()->m_pBtnPrev_3, "1", 8},  {p->form()->m_pBtnLast_3, "2", 2},
                         {p->form()->m_pBtnFirst_3, "1", 8}};
    for (const Press& press : presses) {
        QTest::mouseClick(press.button, Qt::LeftButton);
        EXPECT_EQ(p->form()->m_pLinePage_2->text(), press.page);
        EXPECT_EQ(strip->tileCount(), press.tiles);
    }
    EXPECT_EQ(a.requests("AddedFaces/GetById").size(), 2) << "page 2's faces fetched once, then known";
    // A page typed far past the last (past a 64-bit number too) is the last.
    for (const char* typed : {"99", "99999999999999999999999"}) {
        enterIn(p->form()->m_pLinePage_2, QLatin1String(typed));
        EXPECT_EQ(p->form()->m_pLinePage_2->text(), "2") << typed;
        EXPECT_EQ(strip->tileCount(), 2);
    }
    zt_fake::PopupSpy popups;
    enterIn(p->form()->m_pLinePage_2, "0");
    EXPECT_TRUE(popups.showedText(195));
    closePopups();
    QTest::mouseClick(p->form()->m_pBtnFirst_3, Qt::LeftButton);

    // Search with the page's checked faces compares: the device finds the staff's snapped faces at 70 and above.
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    const QJsonObject cmp = a.requests("SnapedFaces/Search").last();
    EXPECT_EQ(msgIdOf(unnumbered(cmp)), "FaceID_SnapedFacesCompare_VMS");
    QJsonObject d = cmp["data"].toObject();
    EXPECT_EQ(d["count"].toInt(), 8);
    EXPECT_EQ(d["FaceInfo"].toArray().size(), 8);
    EXPECT_EQ(d["Similarity"].toInt(), 70);
    EXPECT_EQ(d["WithRecord"].toInt(), 1);
    EXPECT_EQ(d["Chn"].toArray(), (QJsonArray{0, 1, 2, 3}));
    EXPECT_EQ(d["AlarmGroup"].toArray(), QJsonArray());
    EXPECT_FALSE(d.contains("Gender")) << "attribute keys only when chosen";
    EXPECT_EQ(a.requests("GetByIndex").last()["data"].toObject()["MatchedFaces"].toInt(), 1);
    QList<ZTFaceImageWidget*> found = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(found.size(), 7) << popups.lastText().toStdString();
    QStringList sims;
    for (ZTFaceImageWidget* t : found)
        sims << t->form()->m_pLabSimilarity->text();
    EXPECT_EQ(sims, (QStringList{"73%", "86%", "99%", "72%", "85%", "98%", "71%"}));

    // Attributes chosen go with the next comparison; a higher threshold finds fewer.
    p->m_pAttributesWidget->box("m_CheFemale")->click();
    enterIn(p->form()->m_pEditSimilarity, "90");
    EXPECT_EQ(p->form()->m_pSliderSimilarity->value(), 90);
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    d = a.requests("SnapedFaces/Search").last()["data"].toObject();
    EXPECT_EQ(d["Gender"].toArray(), QJsonArray{1});
    EXPECT_EQ(d["Similarity"].toInt(), 90);

    // A click on a matched result fills the details and hands the panel the event in UTC.
    p->m_pAttributesWidget->box("m_CheFemale")->click();
    enterIn(p->form()->m_pEditSimilarity, "70");
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    found = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(found.size(), 7);
    QTest::mousePress(found[2], Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    QTest::mouseRelease(found[2], Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    const QJsonObject clicked = p->GetPicObjByUUId(found[2]->m_picId, 0);
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(qint64(clicked["StartTime"].toDouble()), Qt::UTC);
    EXPECT_EQ(p->form()->m_pEditSimi->text(), "99%");
    EXPECT_EQ(p->form()->m_pEditChEx->text(), QStringLiteral("CH%1").arg(clicked["Chn"].toInt() + 1));
    EXPECT_EQ(p->form()->m_pEditStartEx->text(), begin.toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(p->form()->m_pEditDevNameEx->text(), "Face NVR A");
    EXPECT_FALSE(p->form()->m_pFacePicWidget->picture().isNull());
    EXPECT_EQ(p->form()->m_pVideo->channel(), a.channels[clicked["Chn"].toInt()]);
    EXPECT_EQ(p->form()->m_pVideo->begin(), begin);
    EXPECT_EQ(p->form()->m_pVideo->end(), begin.addSecs(30)) << "a one-second event is played as 30 s";

    // A quick compare of a result not on the page sends nothing.
    const int searches = a.requests("SnapedFaces/Search").size();
    emit p->form()->m_pSearchPic->quickCompareReq(QStringLiteral("sf-99999999"));
    EXPECT_TRUE(popups.showedText(9303));
    EXPECT_EQ(a.requests("SnapedFaces/Search").size(), searches);
    closePopups();
    // One on the page compares its face at once.
    const QString quickFace = p->GetPicObjByUUId(found[0]->m_picId, 0)["FaceImage"].toString();
    ASSERT_FALSE(quickFace.isEmpty());
    emit p->form()->m_pSearchPic->quickCompareReq(found[0]->m_picId);
    ASSERT_EQ(a.requests("SnapedFaces/Search").size(), searches + 1);
    const QJsonArray quick = a.requests("SnapedFaces/Search").last()["data"].toObject()["FaceInfo"].toArray();
    ASSERT_EQ(quick.size(), 1);
    EXPECT_EQ(quick[0].toObject()["Id"].toInt(), 0);
    EXPECT_EQ(quick[0].toObject()["Image1"].toString(), quickFace);
    EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), 4) << "the person of that face, at 70 and above";

    // Uploading a library face's own picture: the device's MD5 text is the library face's, so it is not added twice.
    closePopups();
    const QString dir = clienttest::scratchDir() + "/duplicates";
    QDir().mkpath(dir);
    const QString same = writeFile(dir, "staff.jpg", QByteArray::fromBase64(p->m_mapLibFace.value(1001)["Image1"].toString().toLatin1()));
    ASSERT_FALSE(p->m_mapLibFace.value(1001)["MD5"].toString().isEmpty());
    addLocalFiles(*p, {same});
    ASSERT_TRUE(clienttest::waitFor([&] { return a.requests("CompareFaces/Add").size() == 1; }));
    EXPECT_EQ(zt_devsim::compare_faces(a.sim->face_api()).size(), 1u) << "the device stored it";
    EXPECT_EQ(p->m_mapLibFace.size(), 10) << "but the page has that face already";

    // Deleting the checked strip faces; the select-all box follows.
    QTest::mouseClick(p->form()->m_pBtnFirst_3, Qt::LeftButton);
    strip->tiles()[0]->setChkState(false);
    EXPECT_EQ(p->form()->m_pChkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(p->form()->m_pBtnDel->isEnabled());
    QTest::mouseClick(p->form()->m_pBtnDel, Qt::LeftButton);
    EXPECT_EQ(p->m_mapLibFace.size(), 3) << "seven deleted";
    EXPECT_EQ(strip->tileCount(), 3);
    EXPECT_EQ(p->form()->m_pLabPage_3->text(), "/1");
    p->form()->m_pChkAll->click();
    EXPECT_EQ(p->form()->m_pChkAll->checkState(), Qt::Checked);
    QTest::mouseClick(p->form()->m_pBtnDel, Qt::LeftButton);
    EXPECT_EQ(strip->tileCount(), 0);
    EXPECT_EQ(p->form()->m_pChkAll->checkState(), Qt::Unchecked);
    EXPECT_FALSE(p->form()->m_pBtnDel->isEnabled());

    // The picker confirmed with its one group unpicked: the device shown is kept and nothing is asked of it.
    const int asked = a.requests("AddedFaces/GetId").size();
    whileModal<GroupWidget>(
        [](GroupWidget* g) {
            ASSERT_TRUE(g->groupBoxes()[0]->isChecked()) << "the pick survived";
            g->groupBoxes()[0]->click();
        },
        ResultType_Done);
    p->form()->m_pBtnAlarmGrp->click();
    EXPECT_EQ(p->m_pGrpDev, a.d);
    EXPECT_FALSE(p->m_devGrpMap.value(a.d).value(2));
    EXPECT_EQ(a.requests("AddedFaces/GetId").size(), asked) << "no group list is sent empty";
    EXPECT_FALSE(p->m_pWaitBox->isOpen());
    EXPECT_TRUE(p->m_mapLibFace.isEmpty());
}

TEST_F(SearchWorld, UploadedPicturesJoinTheStripRefusedOnesCanBeSentAgainAndTheManualCompare)
{
    std::vector<zt_devsim::SnappedFace> snapped = zt_devsim::make_snapped_faces(2, 20, {{wall(10), wall(10) + 20 * 60}});
    zt_devsim::assign_people(snapped, {{1001, 2}}, 2);
    zt_devsim::set_snapped_faces(*a.sim, snapped);
    zt_devsim::warm_snapped_pictures(*a.sim);
    zt_devsim::seed_face_library(a.sim->face_api(), 2, clienttest::appDir().toStdString());
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    ASSERT_TRUE(check(b.channels[0], true));
    const QString dir = clienttest::scratchDir() + "/uploads";
    QDir().mkpath(dir);
    const QString red = writeFile(dir, "red.jpg", QByteArray::fromBase64(facetest::picture(Qt::red).toLatin1()));
    const QString blue = writeFile(dir, "blue.png", QByteArray::fromBase64(facetest::picture(Qt::blue, "PNG").toLatin1()));
    const QString text = writeFile(dir, "notes.jpg", "not a picture at all");

    // Three files: the one that is no picture is left out with its message; both devices get the other two.
    zt_fake::PopupSpy popups;
    const int uiid = ZTFaceID::s_nUIid;
    // The busy dialog ends with the first answer; both are waited for here.
    QSignalSpy answersA(qobject_cast<FaceOperateObj*>(a.d->m_pFaceObj), &FaceOperateObj::FaceID_Req);
    QSignalSpy answersB(qobject_cast<FaceOperateObj*>(b.d->m_pFaceObj), &FaceOperateObj::FaceID_Req);
    addLocalFiles(*p, {red, text, blue});
    EXPECT_TRUE(shownText(popups, LoadStringFromID(9302).arg("notes.jpg")));
    closePopups();
    ASSERT_TRUE(clienttest::waitFor([&] { return answersA.count() >= 1 && answersB.count() >= 1; }));
    ASSERT_EQ(a.requests("CompareFaces/Add").size(), 1);
    ASSERT_EQ(b.requests("CompareFaces/Add").size(), 1);
    const QJsonObject up = a.requests("CompareFaces/Add")[0];
    EXPECT_EQ(up["msgType"].toString(), "AI_addCompareFaces");
    QJsonObject d = up["data"].toObject();
    EXPECT_EQ(d["MsgId"].toString(), "FaceID_Add_ComparePic_VMS");
    EXPECT_EQ(d["Count"].toInt(), 2);
    EXPECT_EQ(d["WithImage"].toInt(), 1);
    const QJsonArray sent = d["FaceInfo"].toArray();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject()["UIid"].toInt(), uiid);
    EXPECT_EQ(sent[1].toObject()["UIid"].toInt(), uiid + 1);
    EXPECT_EQ(sent[0].toObject()["Id"].toInt(), -1);
    EXPECT_EQ(b.requests("CompareFaces/Add")[0]["data"].toObject()["FaceInfo"], sent);
    ZTComparePicWidget* strip = p->form()->m_pComparePic;
    EXPECT_TRUE(clienttest::waitFor([&] { return strip->tileCount() == 2; }));
    for (ztAttendanceFaceImageWidget* t : strip->tiles()) {
        EXPECT_TRUE(t->property("upload").toBool());
        EXPECT_TRUE(t->isSel());
    }
    EXPECT_EQ(zt_devsim::compare_faces(a.sim->face_api()).size(), 2u);

    // More than thirty files: nothing is sent.
    QStringList many;
    for (int i = 0; i < 31; ++i)
        many << writeFile(dir, QStringLiteral("f%1.jpg").arg(i), QByteArray::fromBase64(facetest::picture(QColor(i * 8, 10, 10)).toLatin1()));
    addLocalFiles(*p, many);
    EXPECT_TRUE(popups.showedText(1861));
    closePopups();
    EXPECT_EQ(a.requests("CompareFaces/Add").size(), 1);

    // A refused picture: the failed look, its message, in no comparison; its menu sends it again to the current device only.
    zt_devsim::set_face_item_failure(a.sim->face_api(), "AI_addCompareFaces", zt_devsim::FaceItemRefused);
    zt_devsim::set_face_item_failure(b.sim->face_api(), "AI_addCompareFaces", zt_devsim::FaceItemRefused);
    popups.clear();
    addLocalFiles(*p, {many[3]});
    // Both devices refused it; each answer refills the strip.
    ASSERT_TRUE(clienttest::waitFor([&] {
        int n = 0;
        for (const auto& s : popups.shown())
            n += s.text == LoadStringFromID(9304).arg(1) ? 1 : 0;
        return n == 2;
    }));
    ASSERT_EQ(strip->tileCount(), 3);
    const auto failedTile = [&]() -> ztAttendanceFaceImageWidget* {
        for (ztAttendanceFaceImageWidget* t : strip->tiles())
            if (!t->property("upload").toBool())
                return t;
        return nullptr;
    };
    ztAttendanceFaceImageWidget* failed = failedTile();
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->isSel());
    failed->setChkState(true);
    closePopups();
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return !a.requests("SnapedFaces/Search").isEmpty(); }));
    EXPECT_EQ(a.requests("SnapedFaces/Search").last()["data"].toObject()["count"].toInt(), 2) << "the refused one is left out";
    zt_devsim::set_face_item_failure(a.sim->face_api(), "AI_addCompareFaces", 0);
    closePopups();
    failed = failedTile();
    ASSERT_NE(failed, nullptr);
    QTest::mousePress(failed, Qt::RightButton, {}, QPoint(30, 60));
    ASSERT_TRUE(strip->menu()->isVisible());
    strip->menu()->hide();
    strip->uploadAction()->trigger();
    ASSERT_TRUE(clienttest::waitFor([&] { return a.requests("CompareFaces/Add").size() == 3; }));
    EXPECT_EQ(b.requests("CompareFaces/Add").size(), 2) << "the current device only";
    EXPECT_EQ(a.requests("CompareFaces/Add").last()["data"].toObject()["Count"].toInt(), 1);
    ASSERT_TRUE(clienttest::waitFor([&] {
        if (strip->tileCount() != 3)
            return false;
        for (ztAttendanceFaceImageWidget* t : strip->tiles())
            if (!t->property("upload").toBool())
                return false;
        return true;
    })) << "stored now, and its failed entry gone";
    EXPECT_EQ(p->m_mapLibFace.size(), 3);

    // The manual compare: the checked results go to the current device, then exactly the faces it added are compared.
    p->m_pAttributesWidget->hide();
    ASSERT_TRUE(check(b.channels[0], false));
    for (ztAttendanceFaceImageWidget* t : strip->tiles())
        t->setChkState(false);
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    QList<ZTFaceImageWidget*> results = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(results.size(), 10);
    QTest::mouseClick(results[0]->form()->m_pChkSel, Qt::LeftButton);
    EXPECT_TRUE(p->form()->m_pBtnMCompare->isEnabled());
    EXPECT_EQ(p->form()->m_pChkAllEx->checkState(), Qt::PartiallyChecked);
    const int adds = a.requests("CompareFaces/Add").size();
    QTest::mouseClick(p->form()->m_pBtnMCompare, Qt::LeftButton);
    ASSERT_EQ(a.requests("CompareFaces/Add").size(), adds + 1);
    EXPECT_EQ(a.requests("CompareFaces/Add").last()["data"].toObject()["MsgId"].toString(), "FaceID_Add_ManualComparePic_VMS");
    const QJsonObject manual = a.requests("SnapedFaces/Search").last()["data"].toObject();
    EXPECT_EQ(msgIdOf(unnumbered(a.requests("SnapedFaces/Search").last())), "FaceID_SnapedFacesCompare_VMS");
    ASSERT_EQ(manual["FaceInfo"].toArray().size(), 1);
    EXPECT_GE(manual["FaceInfo"].toArray()[0].toObject()["Id"].toInt(), 900001);
    EXPECT_EQ(strip->tileCount(), 4);
    // Results 0, 2, 4, ... are person 1001; the snapped face stands for them at 70 and above.
    EXPECT_FALSE(p->form()->m_pSearchPic->tiles().isEmpty());

    // Deleting a face without a digest (a library face the device sent without one) goes by its id.
    zt_devsim::set_library_md5(a.sim->face_api(), false);
    p->ClearCompareFaceInfo();
    p->m_pGrpDev = a.d;
    p->m_mapLibFace.insert(1001, QJsonObject());
    p->m_mapLibFace.insert(1002, QJsonObject());
    p->getPicReq();
    ASSERT_EQ(strip->tileCount(), 2);
    strip->tiles()[0]->setChkState(false);
    QTest::mouseClick(p->form()->m_pBtnDel, Qt::LeftButton);
    EXPECT_EQ(p->m_mapLibFace.keys(), QList<qint64>{1001});
}

TEST_F(SearchWorld, AClickOnAnObjectFillsItsDetails)
{
    std::vector<zt_devsim::SnappedObject> objects = zt_devsim::make_snapped_objects(2, 4, {{wall(9), wall(9) + 4 * 60}});
    objects[1].type = 2;
    objects[2].type = 1;
    objects[3].type = 2;
    // Snapshot ids are 64-bit: one past what a double holds, one small.
    objects[0].snap_id = (qint64(1) << 53) + 1;
    objects[1].snap_id = 7;
    zt_devsim::set_snapped_objects(*a.sim, objects);
    zt_devsim::warm_snapped_pictures(*a.sim);
    auto p = page(false);
    ASSERT_TRUE(check(a.channels[0], true, 370));
    ASSERT_TRUE(check(a.channels[1], true, 370));
    QTest::mouseClick(p->form()->m_pBtnSearchHV, Qt::LeftButton);
    QList<ZTFaceImageWidget*> tiles = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(tiles.size(), 4);
    // The object's kind by its text table.
    struct Kind {
        int type;
        QString text;
        QString uuid;
        QString snapId;
    } const kinds[] = {{1, LoadStringFromID(1006), QString::fromStdString(objects[0].uuid), "9007199254740993"},
                       {2, LoadStringFromID(1007), QString::fromStdString(objects[1].uuid), "7"},
                       {1, LoadStringFromID(1006), QString::fromStdString(objects[2].uuid), "0"}};
    for (const Kind& k : kinds) {
        ZTFaceImageWidget* tile = nullptr;
        for (ZTFaceImageWidget* t : tiles)
            if (p->GetPicObjByUUId(t->m_picId, 1)["UUId"].toString() == k.uuid)
                tile = t;
        ASSERT_NE(tile, nullptr) << k.type;
        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        const QJsonObject o = p->GetPicObjByUUId(tile->m_picId, 1);
        EXPECT_EQ(p->form()->m_pEditType->text(), k.text) << k.type;
        EXPECT_EQ(p->form()->m_pEditID->text(), k.snapId) << k.uuid.toStdString();
        EXPECT_EQ(p->form()->m_pEditCh->text(), QStringLiteral("CH%1").arg(o["Chn"].toInt() + 1));
        EXPECT_EQ(p->form()->m_pEditDevName->text(), "Face NVR A");
        EXPECT_EQ(p->form()->m_pEditStart->text(),
                  QDateTime::fromSecsSinceEpoch(qint64(o["StartTime"].toDouble()), Qt::UTC).toString("yyyy-MM-dd HH:mm:ss"));
        EXPECT_FALSE(p->form()->m_pHVPicWidget->picture().isNull()) << "the scene picture";
        EXPECT_EQ(p->form()->m_pVideo->channel(), a.channels[o["Chn"].toInt()]);
    }
}

TEST_F(SearchWorld, TheResultPageEditBringsAPagePastTheLastBackToIt)
{
    faces(a, 1, 45);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pLabPage->text(), "/2");
    // Far past the last page: its start index would overflow; the last page is loaded.
    for (const char* typed : {"666666666", "3"}) {
        p->form()->m_pEditPage->setText(QLatin1String(typed));
        QTest::keyClick(p->form()->m_pEditPage, Qt::Key_Return);
        EXPECT_EQ(p->form()->m_pEditPage->text(), "2") << typed;
        EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), 15) << typed;
        EXPECT_EQ(uuidsOf(a.requests("GetById").last()).first().toString(), sid(31));
    }
    p->form()->m_pEditPage->setText(QStringLiteral("1"));
    QTest::keyClick(p->form()->m_pEditPage, Qt::Key_Return);
    EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), 30);
    // While the panel plays, refused with its message and nothing asked.
    zt_fake::PopupSpy popups;
    const int asked = a.requests("GetById").size();
    p->form()->m_pVideo->m_bPlaying = true;
    p->form()->m_pEditPage->setText(QStringLiteral("2"));
    QTest::keyClick(p->form()->m_pEditPage, Qt::Key_Return);
    EXPECT_TRUE(popups.showedText(1377));
    EXPECT_EQ(a.requests("GetById").size(), asked);
    p->form()->m_pVideo->m_bPlaying = false;
}

namespace {

int timesShown(const zt_fake::PopupSpy& popups, const QString& text)
{
    int n = 0;
    for (const auto& s : popups.shown())
        n += s.text == text ? 1 : 0;
    return n;
}

void setPeriod(ZTFaceID& p, int fromHour, int fromMinute, int toHour, int toMinute)
{
    p.form()->m_pDateStart->setDateTime(QDateTime(QDate::currentDate(), QTime(fromHour, fromMinute)));
    p.form()->m_pDateEnd->setDateTime(QDateTime(QDate::currentDate(), QTime(toHour, toMinute)));
}

} // namespace

TEST_F(SearchWorld, CountsThatCannotBeTrueAndAnswersPastTheCapAreSaidAsTheDevicesFault)
{
    faces(a, 4, 90);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    zt_fake::PopupSpy popups;
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_FALSE(p->form()->m_pSearchPic->tiles().isEmpty());

    // The device's own words for a count, and what the message quotes of it.
    const struct {
        const char* count;
        const char* quoted;
    } impossible[] = {{"-1", "-1"}, {"2147483648", "2147483648"}, {"1e300", "1e+300"},
                      {"2.5", "2.5"}, {"\"12\"", "\"12\""}, {"[3]", "[3]"}};
    for (const auto& c : impossible) {
        zt_devsim::set_snapped_search_count(*a.sim, c.count);
        popups.clear();
        const int indexes = a.requests("GetByIndex").size();
        QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
        EXPECT_FALSE(p->m_pWaitBox->isOpen()) << c.count;
        EXPECT_EQ(popups.lastText(), LoadStringFromID(10276).arg("Face NVR A", QString::fromLatin1(c.quoted)))
            << c.count << ": " << popups.lastText().toStdString();
        EXPECT_TRUE(p->form()->m_pSearchPic->tiles().isEmpty()) << c.count << ": the last search's tiles went";
        EXPECT_EQ(tabNames(*p), QStringList{"Face NVR A*"}) << c.count << ": no count the device did not send";
        EXPECT_EQ(p->form()->m_pLabPage->text(), "/1") << c.count;
        EXPECT_EQ(a.requests("GetByIndex").size(), indexes) << c.count << ": nothing listed on a count it cannot have";
        EXPECT_TRUE(p->m_mapFaceResult.value(a.d).allObjs.isEmpty()) << c.count;
    }

    // A count it can have but too many to list: the first 10 000 are asked for, and that is said.
    zt_devsim::set_snapped_search_count(*a.sim, "25000");
    popups.clear();
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    EXPECT_EQ(a.requests("GetByIndex").last()["data"].toObject()["Count"].toInt(), 10000);
    EXPECT_EQ(timesShown(popups, LoadStringFromID(10277).arg("Face NVR A").arg(25000).arg(10000)), 1);
    EXPECT_EQ(tabNames(*p), QStringList{"Face NVR A[25000]*"});
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/334");
    zt_devsim::set_snapped_search_count(*a.sim, "");

    // Answers past the reader's cap, for the search and for a page: the
    // device is named, the wait ends.
    for (const char* path : {"/API/AI/SnapedFaces/Search", "/API/AI/SnapedFaces/GetById"}) {
        zt_devsim::HttpFaults f;
        f.reply_faults[path] = zt_devsim::HttpReplyFault::HugeBody;
        a.sim->set_http_faults(f);
        popups.clear();
        QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
        EXPECT_FALSE(p->m_pWaitBox->isOpen()) << path;
        EXPECT_TRUE(popups.shown().size() >= 1 && popups.shown().last().text == LoadStringFromID(10275).arg("Face NVR A"))
            << path << ": " << popups.lastText().toStdString();
    }
    a.sim->set_http_faults(zt_devsim::HttpFaults());
}

TEST_F(SearchWorld, ANewSearchStartsEveryTabAtItsFirstPageAndForgetsTheLastPeriod)
{
    faces(a, 1, 90); // 10:00 to 11:30, three pages
    faces(b, 1, 10);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    ASSERT_TRUE(check(b.channels[0], true));
    zt_fake::PopupSpy popups;
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pLabPage->text(), "/3");
    QTest::mouseClick(p->form()->m_pBtnLast, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pEditPage->text(), "3");
    clickTab(tab(*p, 1));
    ASSERT_TRUE(clienttest::waitFor([&] { return p->form()->m_pSearchPic->tiles().size() == 10; }));

    // Twenty minutes: device A now has one page. Its tab is opened while its
    // list is still coming (held at the device): once the list is there the
    // tab shows its first page and the pager says so.
    a.sim->face_api().set_no_answer_ms(800);
    a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetByIndex", zt_devsim::FaceFault::Late);
    setPeriod(*p, 10, 0, 10, 20);
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] {
        return tabNames(*p) == QStringList{"Face NVR A[21]", "Face NVR B[10]*"} && !p->m_pWaitBox->isOpen();
    })) << tabNames(*p).join(' ').toStdString();
    clickTab(tab(*p, 0));
    ASSERT_TRUE(clienttest::waitFor([&] { return p->form()->m_pSearchPic->tiles().size() == 21; }));
    a.sim->face_api().set_fault("/API/AI/SnapedFaces/GetByIndex", zt_devsim::FaceFault::None);
    EXPECT_EQ(p->form()->m_pEditPage->text(), "1");
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/1");
    EXPECT_FALSE(popups.showedText(9251)) << "A found some";

    // Objects: a device that finds nothing in the new period has nothing on
    // its tab, not the objects of the period before.
    // Types 1 to 6 in turn: a third are the humans and vehicles searched for.
    zt_devsim::set_snapped_objects(*a.sim, zt_devsim::make_snapped_objects(1, 120, {{wall(9), wall(9) + 120 * 60}}));
    zt_devsim::set_snapped_objects(*b.sim, zt_devsim::make_snapped_objects(1, 30, {{wall(14), wall(14) + 600}}));
    zt_devsim::warm_snapped_pictures(*a.sim);
    zt_devsim::warm_snapped_pictures(*b.sim);
    auto o = page(false);
    ASSERT_TRUE(check(a.channels[0], true, 370));
    ASSERT_TRUE(check(b.channels[0], true, 370));
    // B's list held at the device: its tab, opened meanwhile, shows its
    // objects and pager once the list is there.
    b.sim->face_api().set_no_answer_ms(3000);
    b.sim->face_api().set_fault("/API/AI/SnapedObjects/GetByIndex", zt_devsim::FaceFault::Late);
    QTest::mouseClick(o->form()->m_pBtnSearchHV, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return o->form()->m_pSearchPic->tiles().size() == 30; }));
    ASSERT_EQ(o->form()->m_pLabPage->text(), "/2");
    clickTab(tab(*o, 1));
    ASSERT_TRUE(clienttest::waitFor([&] { return o->form()->m_pSearchPic->tiles().size() == 10; }))
        << tabNames(*o).join(' ').toStdString();
    b.sim->face_api().set_fault("/API/AI/SnapedObjects/GetByIndex", zt_devsim::FaceFault::None);
    EXPECT_EQ(o->form()->m_pEditPage->text(), "1");
    EXPECT_EQ(o->form()->m_pLabPage->text(), "/1");
    setPeriod(*o, 14, 0, 15, 0);
    popups.clear();
    QTest::mouseClick(o->form()->m_pBtnSearchHV, Qt::LeftButton);
    // B shows ten in both periods: wait for both devices' new counts.
    ASSERT_TRUE(clienttest::waitFor([&] {
        return tabNames(*o) == QStringList{"Face NVR A[0]", "Face NVR B[10]*"} &&
               o->form()->m_pSearchPic->tiles().size() == 10;
    })) << tabNames(*o).join(' ').toStdString();
    clickTab(tab(*o, 0));
    EXPECT_TRUE(o->form()->m_pSearchPic->tiles().isEmpty());
    EXPECT_EQ(o->form()->m_pLabPage->text(), "/1");
    EXPECT_EQ(tabNames(*o), (QStringList{"Face NVR A[0]*", "Face NVR B[10]"}));
    EXPECT_FALSE(popups.showedText(9251)) << "B found some";

    // Nowhere anything: said once, for the whole search.
    setPeriod(*o, 20, 0, 21, 0);
    popups.clear();
    QTest::mouseClick(o->form()->m_pBtnSearchHV, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return tabNames(*o) == QStringList{"Face NVR A[0]*", "Face NVR B[0]"}; }));
    ASSERT_TRUE(clienttest::waitFor([&] { return popups.showedText(9251); }));
    EXPECT_EQ(timesShown(popups, LoadStringFromID(9251)), 1);
}

TEST_F(SearchWorld, AFullScreenPlayerWhoseSearchCannotStartLetsTheNextClickTryAgain)
{
    faces(a, 1, 4);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    QList<ZTFaceImageWidget*> tiles = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(tiles.size(), 4);
    QTest::mousePress(tiles[0], Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    QTest::mouseRelease(tiles[0], Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    EXPECT_EQ(p->form()->m_pEditSimi->text(), QString()) << "a plain search compares with nothing";
    EXPECT_FALSE(p->form()->m_pEditStartEx->text().isEmpty()) << "the details were filled";
    ASSERT_EQ(a.d->facade(), nullptr) << "a recorder without a connection: its recordings cannot be searched";
    const auto players = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += qobject_cast<Widget_Playback_Fisheye*>(w) ? 1 : 0;
        return n;
    };
    auto* fullScreen = p->form()->m_pVideo->findChild<QToolButton*>(QStringLiteral("m_pBtnFullScreen"));
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_TRUE(fullScreen->isEnabled());
    zt_fake::PopupSpy popups;
    for (int click = 0; click < 3; ++click) {
        popups.clear();
        QTest::mouseClick(fullScreen, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return popups.count() > 0; })) << click;
        EXPECT_EQ(popups.lastText(), LoadStringFromID(10283)) << click;
        EXPECT_FALSE(popups.showedText(1377)) << click << ": no playback is running";
        EXPECT_EQ(p->m_nFullScreenCount, 0) << click;
        EXPECT_TRUE(clienttest::waitFor([&] { return players() == 0; })) << click << ": the hidden player goes";
    }
}

TEST_F(SearchWorld, UploadAnswersThatDoNotPairEveryPictureLeaveNoneUndecided)
{
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    const QString dir = clienttest::scratchDir() + "/pairing";
    QDir().mkpath(dir);
    const QString red = writeFile(dir, "red.jpg", QByteArray::fromBase64(facetest::picture(Qt::red).toLatin1()));
    const QString blue = writeFile(dir, "blue.jpg", QByteArray::fromBase64(facetest::picture(Qt::blue).toLatin1()));
    ZTComparePicWidget* strip = p->form()->m_pComparePic;
    const struct {
        const char* what;
        zt_devsim::FaceFault fault;
        int refused;
    } answers[] = {{"a Result array one entry short", zt_devsim::FaceFault::ShortResult, 1},
                   {"one Result 0 for the whole upload", zt_devsim::FaceFault::ScalarResult, 2}};
    for (const auto& c : answers) {
        p->ClearCompareFaceInfo();
        a.sim->face_api().set_fault("/API/AI/CompareFaces/Add", c.fault);
        zt_fake::PopupSpy popups;
        QSignalSpy answered(qobject_cast<FaceOperateObj*>(a.d->m_pFaceObj), &FaceOperateObj::FaceID_Req);
        addLocalFiles(*p, {red, blue});
        ASSERT_TRUE(clienttest::waitFor([&] { return answered.count() >= 1; })) << c.what;
        ASSERT_TRUE(clienttest::waitFor([&] { return strip->tileCount() == 2; })) << c.what << ": " << strip->tileCount();
        int failed = 0;
        for (ztAttendanceFaceImageWidget* t : strip->tiles())
            failed += t->property("upload").toBool() ? 0 : 1;
        EXPECT_EQ(failed, c.refused) << c.what;
        EXPECT_EQ(timesShown(popups, LoadStringFromID(9304).arg(c.refused)), 1) << c.what;
        closePopups();
    }
    a.sim->face_api().set_fault("/API/AI/CompareFaces/Add", zt_devsim::FaceFault::None);
}

TEST_F(SearchWorld, PicturesStoredOnTwoDevicesUnderOneNumberAreTwoFacesInTheStrip)
{
    auto p = page(true);
    const QString dir = clienttest::scratchDir() + "/two_devices";
    QDir().mkpath(dir);
    const QString red = writeFile(dir, "red.jpg", QByteArray::fromBase64(facetest::picture(Qt::red).toLatin1()));
    const QString blue = writeFile(dir, "blue.jpg", QByteArray::fromBase64(facetest::picture(Qt::blue).toLatin1()));
    ZTComparePicWidget* strip = p->form()->m_pComparePic;
    zt_fake::PopupSpy popups;
    // Red to A alone, then blue to B alone: each device numbers its first stored face alike.
    ASSERT_TRUE(check(a.channels[0], true));
    addLocalFiles(*p, {red});
    ASSERT_TRUE(clienttest::waitFor([&] { return strip->tileCount() == 1; }));
    ASSERT_TRUE(check(a.channels[0], false));
    ASSERT_TRUE(check(b.channels[0], true));
    addLocalFiles(*p, {blue});
    ASSERT_TRUE(clienttest::waitFor([&] { return b.requests("CompareFaces/Add").size() == 1; }));
    const auto storedId = [](const Recorder& r) {
        const auto faces = zt_devsim::compare_faces(r.sim->face_api());
        return faces.size() == 1 ? faces.front().id : int64_t(-1);
    };
    ASSERT_NE(storedId(a), -1);
    ASSERT_EQ(storedId(a), storedId(b)) << "the case of two devices' one number";
    EXPECT_TRUE(clienttest::waitFor([&] { return strip->tileCount() == 2; })) << strip->tileCount();
    int uploaded = 0;
    for (ztAttendanceFaceImageWidget* t : strip->tiles())
        uploaded += t->property("upload").toBool() ? 1 : 0;
    EXPECT_EQ(uploaded, 2);
}

TEST_F(SearchWorld, APickedGroupsFaceListIsReadUpToItsBound)
{
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    FaceOperateObj* hub = qobject_cast<FaceOperateObj*>(a.d->m_pFaceObj);
    zt_fake::PopupSpy popups;
    const struct {
        int listed, kept;
        bool said;
    } lists[] = {{12, 12, false}, {10000, 10000, false}, {25000, 10000, true}};
    for (const auto& c : lists) {
        popups.clear();
        p->ClearCompareFaceInfo();
        QJsonArray ids;
        for (int i = 0; i < c.listed; ++i)
            ids.append(100000 + i);
        const int asked = a.requests("AddedFaces/GetById").size();
        emit hub->FaceID_Req(facetest::reply(QStringLiteral("FaceID_GetAddedFacesId_VMS"), {{"Result", 0}, {"FaceIds", ids}}));
        EXPECT_EQ(p->m_mapLibFace.size(), c.kept) << c.listed;
        EXPECT_EQ(timesShown(popups, LoadStringFromID(10284).arg("Face NVR A").arg(c.listed).arg(10000)), c.said ? 1 : 0)
            << c.listed;
        ASSERT_TRUE(clienttest::waitFor([&] { return a.requests("AddedFaces/GetById").size() == asked + 1; })) << c.listed;
        EXPECT_EQ(a.requests("AddedFaces/GetById").last()["data"].toObject()["FacesId"].toArray().size(), 8)
            << "one strip page of details";
    }
    // A refusal in any form reads nothing.
    for (const QJsonValue& refusal : {QJsonValue(3), QJsonValue("0"), QJsonValue()}) {
        p->ClearCompareFaceInfo();
        popups.clear();
        QJsonObject data{{"FaceIds", QJsonArray{1, 2, 3}}};
        if (!refusal.isNull())
            data.insert("Result", refusal);
        emit hub->FaceID_Req(facetest::reply(QStringLiteral("FaceID_GetAddedFacesId_VMS"), data));
        EXPECT_TRUE(p->m_mapLibFace.isEmpty());
        EXPECT_TRUE(popups.showedText(1515));
    }
}

// A recorder numbers its library faces with 64 bits: ids past 2^53 (more
// than a double holds) are kept, asked for and shown whole, beside small ones.
TEST_F(SearchWorld, APickedGroupsFaceIdsPastTwoToTheFiftyThirdFillTheStripWhole)
{
    const qint64 kBig = (qint64(1) << 53) + 1;
    const QList<qint64> want{1001, kBig, kBig + 2};
    int shade = 0;
    for (qint64 id : want) {
        zt_devsim::LibraryFace f;
        f.id = id;
        f.group = 2;
        f.name = "Face " + std::to_string(id);
        // Pictures of their own: a picture the strip holds already is not added twice.
        f.image = facetest::picture(QColor(40 + 60 * shade++, 120, 200)).toStdString();
        zt_devsim::add_library_face(a.sim->face_api(), f);
    }
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    whileModal<GroupWidget>([](GroupWidget* g) { g->groupBoxes()[0]->click(); }, ResultType_Done);
    p->form()->m_pBtnAlarmGrp->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return p->form()->m_pComparePic->tileCount() == 3; }))
        << p->form()->m_pComparePic->tileCount();
    EXPECT_EQ(p->m_mapLibFace.keys(), want);
    for (qint64 id : want)
        EXPECT_FALSE(p->m_mapLibFace.value(id).isEmpty()) << id << ": its record arrived";
    ASSERT_FALSE(a.requests("AddedFaces/GetById").isEmpty());
    QList<qint64> asked;
    for (const QJsonValue& v : a.requests("AddedFaces/GetById")[0]["data"].toObject()["FacesId"].toArray())
        asked << v.toVariant().toLongLong();
    EXPECT_EQ(asked, want) << "the ids went out whole";
}

namespace {

// The middle of a tile's decoded picture is the record's colour (JPEG: near it).
bool showsColour(ZTFaceImageWidget* tile, uint32_t rgb)
{
    const QImage& shown = tile->form()->m_pWidgetPic->picture();
    if (shown.isNull())
        return false;
    const QColor c = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    return std::abs(c.red() - int(rgb >> 16 & 0xff)) <= 24 && std::abs(c.green() - int(rgb >> 8 & 0xff)) <= 24
           && std::abs(c.blue() - int(rgb & 0xff)) <= 24;
}

} // namespace

TEST_F(SearchWorld, FlipsGiveTheShownTilesEachPagesOwnFacesAndPictures)
{
    const std::vector<zt_devsim::SnappedFace> made = zt_devsim::make_snapped_faces(1, 75, {{wall(10), wall(10) + 75 * 60}});
    zt_devsim::set_snapped_faces(*a.sim, made);
    zt_devsim::warm_snapped_pictures(*a.sim);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    ZTSearchPicWidget* grid = p->form()->m_pSearchPic;
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_EQ(p->form()->m_pLabPage->text(), "/3");

    // Page n shows records 30 n on, in time order: id, time, channel,
    // picture and the record the grid hands on, each from its own record.
    auto expectPage = [&](int n, int size) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(n + 1).toStdString());
        const QList<ZTFaceImageWidget*> tiles = grid->tiles();
        ASSERT_EQ(tiles.size(), size);
        ASSERT_EQ(grid->picMap().size(), size);
        for (int i = 0; i < size; ++i) {
            const zt_devsim::SnappedFace& f = made[size_t(30 * n + i)];
            ZTFaceImageWidget* t = tiles[i];
            EXPECT_EQ(t->m_picId.toString().toStdString(), f.uuid) << i;
            EXPECT_EQ(grid->picMap().value(t).value("UUId").toString().toStdString(), f.uuid) << i;
            EXPECT_EQ(t->getTitleText(),
                      QDateTime::fromSecsSinceEpoch(f.start, Qt::UTC).toString("yyyy-MM-dd hh:mm:ss")) << i;
            EXPECT_EQ(t->form()->m_pLabCh->text(), "Ch1") << i;
            EXPECT_TRUE(showsColour(t, f.colour)) << i << " shows another face's picture";
            EXPECT_FALSE(t->isSel()) << i;
            EXPECT_FALSE(t->m_bCurrent) << i;
            EXPECT_TRUE(t->isVisible()) << i;
        }
    };
    expectPage(0, 30);
    QList<ZTFaceImageWidget*> first = grid->tiles();

    // A tick and a current tile on page 1 do not follow the tiles to page 2,
    // and unticking for the new page says nothing.
    first[3]->setChkState(true);
    first[5]->setSelectRes(true);
    QSignalSpy picked(grid, &ZTSearchPicWidget::selPicObj);
    // The page's answer is handled without decoding its pictures there:
    // when its handler returns, the grid still shows the page it showed,
    // and the new page follows once they are decoded.
    FaceOperateObj* hub = qobject_cast<FaceOperateObj*>(a.d->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    QStringList shownAtAnswer;
    const QMetaObject::Connection watch = QObject::connect(hub, &FaceOperateObj::FaceID_Req, grid, [&](QJsonObject reply) {
        if (reply.value("data").toObject().value("MsgId").toString().contains("getSnapedFacesById"))
            shownAtAnswer << grid->tiles().value(0)->m_picId.toString();
    });
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    QObject::disconnect(watch);
    EXPECT_EQ(shownAtAnswer.join(' ').toStdString(), made[0].uuid) << "the first tile when the answer was handled";
    EXPECT_EQ(grid->tiles(), first) << "the shown tiles took the new page";
    expectPage(1, 30);
    EXPECT_EQ(picked.count(), 0);

    // The last page holds 15: the rest go; back again, 15 more are made.
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    expectPage(2, 15);
    EXPECT_EQ(grid->tiles(), first.mid(0, 15));
    QTest::mouseClick(p->form()->m_pBtnPrev, Qt::LeftButton);
    expectPage(1, 30);
    QTest::mouseClick(p->form()->m_pBtnFirst, Qt::LeftButton);
    expectPage(0, 30);

    // A click on a reused tile still makes it current and asks for its own face.
    const QList<ZTFaceImageWidget*> now = grid->tiles();
    QSignalSpy clicked(grid, &ZTSearchPicWidget::picClickReq);
    QTest::mouseClick(now[20], Qt::LeftButton, Qt::NoModifier, QPoint(75, 100));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString().toStdString(), made[20].uuid);
    EXPECT_TRUE(now[20]->m_bCurrent);

    // Its details and scene fill the panel; the next flip empties them all.
    Ui::ZTFaceID* form = p->form();
    EXPECT_FALSE(form->m_pEditStartEx->text().isEmpty());
    EXPECT_FALSE(form->m_pEditChEx->text().isEmpty());
    EXPECT_FALSE(form->m_pFacePicWidget->m_picData.isEmpty());
    EXPECT_FALSE(form->m_pVideo->picture()->m_picData.isEmpty());
    QTest::mouseClick(form->m_pBtnNext, Qt::LeftButton);
    expectPage(1, 30);
    EXPECT_TRUE(form->m_pEditStartEx->text().isEmpty());
    EXPECT_TRUE(form->m_pEditChEx->text().isEmpty());
    EXPECT_TRUE(form->m_pFacePicWidget->m_picData.isEmpty());
    EXPECT_TRUE(form->m_pVideo->picture()->m_picData.isEmpty());
}

TEST_F(SearchWorld, ANewSearchWhileTheLastListIsReadShowsOnlyItsOwnResults)
{
    // 2 000 on each of channels 0 and 1, all today.
    zt_devsim::set_snapped_faces(*a.sim, zt_devsim::make_snapped_faces(2, 4000, {{wall(0, 10), wall(0, 10) + 4000 * 20}}));
    zt_devsim::warm_snapped_pictures(*a.sim);
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    ASSERT_TRUE(check(a.channels[1], true));
    // In the middle of the first search's list (4 000 records, a slice per
    // turn), the user searches channel 2 alone.
    int slices = 0, interrupted = -1;
    QObject::connect(p.get(), &ZTFaceID::searchListRead, p.get(), [&](DeviceIteminfo* d, int read, int count) {
        ++slices;
        if (interrupted >= 0 || d != a.d || count != 4000 || read >= count)
            return;
        interrupted = read;
        check(a.channels[0], false);
        p->OnSearchReq();
    });
    QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
    ASSERT_GT(interrupted, 0) << "the list was read in slices";
    ASSERT_LT(interrupted, 4000);
    ASSERT_TRUE(clienttest::waitFor([&] { return a.requests("GetById").size() == 1 && p->form()->m_pSearchPic->tiles().size() == 30; }));
    // One flip more: by its answer the event loop has turned many times, and
    // nothing of the first search came back.
    QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
    ASSERT_EQ(a.requests("GetById").size(), 2);
    const QList<QJsonObject> searches = a.requests("SnapedFaces/Search");
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches[1]["data"].toObject()["Chn"].toArray(), QJsonArray{1});
    const FaceSearchResult r = p->m_mapFaceResult.value(a.d);
    ASSERT_EQ(r.allObjs.size(), 2000);
    for (const QJsonObject& o : r.allObjs)
        ASSERT_EQ(o["Chn"].toInt(), 1) << o["UUId"].toString().toStdString();
    for (const QJsonObject& byId : a.requests("GetById"))
        for (const QJsonValue& id : uuidsOf(byId))
            ASSERT_EQ(id.toString().mid(3).toInt() % 2, 0) << id.toString().toStdString() << " is not on channel 2";
    const QList<ZTFaceImageWidget*> tiles = p->form()->m_pSearchPic->tiles();
    ASSERT_EQ(tiles.size(), 30);
    EXPECT_EQ(ids(tiles).first(), sid(62)) << "page 2 of channel 2's records";
    for (ZTFaceImageWidget* t : tiles)
        EXPECT_EQ(t->form()->m_pLabCh->text(), "Ch2");
    EXPECT_EQ(tabNames(*p), QStringList{"Face NVR A[2000]*"});
    EXPECT_EQ(p->form()->m_pLabPage->text(), "/67");
    EXPECT_GT(slices, 4);
}

// The face search room, road by road and form by form: the search (its
// count), and a page turn. Each cell asks once with the answer in that
// form and checks what the operator is told, what the grid and the pager
// then show, and that the busy wait ended. Only the device's own success,
// a held answer within the client's time and a doubled one show the asked
// page; every refusal and broken answer is said and leaves the page shown
// with the number shown beside it.
TEST_F(SearchWorld, EveryRoadOfTheSearchReadsEveryAnswerForm)
{
    using zt_devsim::AnswerForm;
    faces(a, 1, 75); // three pages
    auto p = page(true);
    ASSERT_TRUE(check(a.channels[0], true));
    ZTSearchPicWidget* grid = p->form()->m_pSearchPic;
    struct Form {
        AnswerForm form;
        int holdMs;
        size_t bytes;
        int said; // 0: nothing
    } const forms[] = {
        {AnswerForm::Success, 0, 0, 0},         {AnswerForm::Failed, 0, 0, 1312},
        {AnswerForm::ScalarResult, 0, 0, 1312}, {AnswerForm::ArrayResult, 0, 0, 1312},
        {AnswerForm::NoResult, 0, 0, 1312},     {AnswerForm::Http500, 0, 0, 1312},
        {AnswerForm::Cut, 0, 0, 1312},          {AnswerForm::Held, 600, 0, 0},
        {AnswerForm::Held, 7000, 0, 1312},      {AnswerForm::Twice, 0, 0, 0},
        {AnswerForm::Sized, 0, 9u << 20, 10275},
    };
    const char* const roads[] = {"/API/AI/SnapedFaces/Search", "/API/AI/SnapedFaces/GetById"};
    for (const char* road : roads) {
        for (const Form& f : forms) {
            const bool turn = QString::fromLatin1(road).endsWith("GetById");
            SCOPED_TRACE(std::string(road) + " " + zt_devsim::answer_form_name(f.form) + " " + std::to_string(f.holdMs));
            a.sim->face_api().clear_answer_forms();
            // A search of the device's own answers first: page 1 of 3.
            QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
            ASSERT_TRUE(clienttest::waitFor([&] { return grid->tiles().size() == 30 && !p->m_pWaitBox->isOpen(); }));
            const QStringList first = ids(grid->tiles());
            zt_devsim::AnswerFormSpec spec;
            spec.form = f.form;
            spec.hold_ms = f.holdMs;
            spec.bytes = f.bytes;
            spec.times = 1;
            a.sim->face_api().set_answer_form(road, spec);
            zt_fake::PopupSpy popups;
            if (turn)
                QTest::mouseClick(p->form()->m_pBtnNext, Qt::LeftButton);
            else
                QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
            ASSERT_TRUE(clienttest::waitFor([&] { return !p->m_pWaitBox->isOpen(); }, 30000)) << "the wait ends";
            if (f.said)
                EXPECT_EQ(popups.lastText(), f.said == 10275 ? LoadStringFromID(10275).arg("Face NVR A") : LoadStringFromID(f.said));
            else
                EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
            if (turn) {
                if (f.said) {
                    EXPECT_EQ(ids(grid->tiles()), first) << "page 1 stays";
                    EXPECT_EQ(p->form()->m_pEditPage->text(), "1") << "under its own number";
                } else {
                    ASSERT_TRUE(clienttest::waitFor([&] { return ids(grid->tiles()) != first; }));
                    EXPECT_EQ(ids(grid->tiles()).first(), sid(31)) << "page 2: the 31st face on";
                    EXPECT_EQ(p->form()->m_pEditPage->text(), "2");
                }
            } else if (f.said) {
                EXPECT_TRUE(grid->tiles().isEmpty()) << "the last search's tiles went with it";
                EXPECT_EQ(tabNames(*p), QStringList{"Face NVR A*"}) << "no count of the search before, nor one the device did not send";
                EXPECT_EQ(p->form()->m_pLabPage->text(), "/1");
            } else {
                ASSERT_TRUE(clienttest::waitFor([&] { return grid->tiles().size() == 30; }));
                EXPECT_EQ(ids(grid->tiles()), first);
                EXPECT_EQ(tabNames(*p), QStringList{"Face NVR A[75]*"});
                EXPECT_EQ(p->form()->m_pLabPage->text(), "/3");
            }
            // A copy of the answer, or the held one given up, changes nothing later.
            QTest::qWait(f.form == AnswerForm::Held && f.said ? 2500 : 100);
            EXPECT_LE(popups.count(), 1);
        }
    }
}

// A recorder searched over its own protocol's face session, against the
// answers that end a search: answered in time it shows its count and its
// first page; an answer past the reader's cap is refused at once, naming the
// device; one that never comes is said, by the device, when the wait's
// watchdog gives the search up. A failed search leaves no count on the
// device's tab: the device sent none.
TEST(FaceSearchSession, EachEndOfASearchOverTheSessionIsSaid)
{
    using zt_devsim::AnswerForm;
    namespace rb = recording_backend;
    facetest::SessionDevice s;
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.d->m_IsHttps, 2);
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 4;
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    zt_devsim::set_snapped_faces(*sim, zt_devsim::make_snapped_faces(1, 40, {{wall(10), wall(10) + 40 * 60}}));
    zt_devsim::warm_snapped_pictures(*sim);
    rb::reset();
    bool silent = false; // the device keeps its search's answer
    facetest::SessionLink link(s.d, sim->face_api(), [&](const std::string& request, const std::string& answer) {
        if (silent && request.find("AI_searchSnapedFaces") != std::string::npos)
            return std::vector<std::string>{};
        return std::vector<std::string>{answer};
    });
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QList<ztChannelData*> channels;
    tree->getChsForDev(quint64(s.d->m_ID), channels, 0);
    ASSERT_FALSE(channels.isEmpty());
    auto p = std::make_unique<ZTFaceID>(nullptr, nullptr);
    p->setFaceSearch(true);
    p->resize(1400, 900);
    p->show();
    ASSERT_TRUE(tree->setData(tree->getModelIndex(channels[0]), 2, 361));
    auto tabText = [&] {
        auto* t = qobject_cast<ZTFaceDevBtn*>(p->form()->m_pDevBtnHBox->itemAt(0)->widget());
        return t ? t->nameLabel()->text() : QString();
    };
    const QString name = s.d->m_Name;
    const struct {
        const char* what;
        AnswerForm form;
        size_t bytes;
        bool silent;
        QString said; // empty: nothing
        int tiles;
        QString tab;
    } rows[] = {
        {"answered in time", AnswerForm::Success, 0, false, QString(), 30, name + "[40]"},
        {"an answer past the cap", AnswerForm::Sized, 9u << 20, false, LoadStringFromID(10275).arg(name), 0, name},
        {"no answer", AnswerForm::Success, 0, true, LoadStringFromID(10620).arg(name), 0, name},
        {"answered in time again", AnswerForm::Success, 0, false, QString(), 30, name + "[40]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        sim->face_api().clear_answer_forms();
        zt_devsim::AnswerFormSpec spec;
        spec.form = r.form;
        spec.bytes = r.bytes;
        spec.times = 1;
        sim->face_api().set_answer_form("AI_searchSnapedFaces", spec);
        silent = r.silent;
        zt_fake::PopupSpy popups;
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(p->form()->m_pBtnSearch, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return !p->m_pWaitBox->isOpen() && (r.tiles == 0 || p->form()->m_pSearchPic->tiles().size() == r.tiles); }, 30000));
        if (r.form == AnswerForm::Sized) {
            EXPECT_LT(t.elapsed(), 5000) << "said at once, not at the watchdog";
        }
        QTest::qWait(200);
        if (r.said.isEmpty()) {
            EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
        } else {
            EXPECT_EQ(popups.lastText(), r.said);
            EXPECT_EQ(popups.count(), 1) << popups.lastText().toStdString();
        }
        EXPECT_EQ(p->form()->m_pSearchPic->tiles().size(), r.tiles);
        EXPECT_EQ(tabText(), r.tab);
    }
    silent = false;
}
