// The tag table model and the tag playback panel: the model's columns, the
// span a tag plays with the chosen pre- and post-play, and renames and
// deletes posted to the simulator, which change the page's tag list only
// when the device succeeds.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "sspushbutton.h"
#include "taginfomodel.h"
#include "widget_confirmbox.h"
#include "widget_playback.h"
#include "widget_playback_fisheye.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "ztchanneldata.h"
#include "zttagplaybackwidget.h"
#include "zttagwidget.h"
#include "ztxpcombobox.h"
#include "ztdatetimeedit.h"
#include "ztcalendar.h"
#include <QLabel>
#include "zttagdelegate.h"
#include "zttreemodel.h"
#include "model_servicelocator.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QAuthenticator>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QAbstractButton>
#include <QRadioButton>

#include <memory>

namespace {

// Text that isn't valid JSON gives an empty object here, so a mistyped literal shows up as a
// failed comparison. Comparing parsed objects also makes key order and spacing in the text
// irrelevant.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

uint64_t usOf(const char* text)
{
    // The text is first read as local time. setTimeSpec then relabels the same digits as UTC
    // without shifting them, so the result doesn't depend on the time zone of the test machine.
    // "2026-03-05 12:30:00" gives 1772713800 seconds, returned as 1772713800000000 microseconds.
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

// A tag list reply of two tags, the second of the second channel.
const char kReply[] = R"({"result":"success","data":{"Pre-play":"30s","Post-play":"30s","all_tag_info":[
  {"tag_info":{"Tag_name":"Gate","channel":"CH1","Tag_date":"03/05/2026","Tag_time":"12:30:10",
               "label_id":3,"record_id":12,"chNum":0}},
  "not a tag",
  {"tag_info":{"Tag_name":"Door","channel":"CH2","Tag_date":"03/05/2026","Tag_time":"08:00:00",
               "label_id":4,"record_id":13,"chNum":1}}]}})";

// Logs in to the device's HTTP API (Digest) and hands the session to the
// device object, as an HTTP login of the device does.
bool httpSession(DeviceIteminfo* d)
{
    QNetworkAccessManager net;
    // Digest needs a challenge first: Qt raises this signal when the device asks for credentials
    // and then repeats the request with them. The connection ends with the local manager.
    QObject::connect(&net, &QNetworkAccessManager::authenticationRequired, [](QNetworkReply*, QAuthenticator* a) {
        a->setUser(QStringLiteral("admin"));
        a->setPassword(QStringLiteral("123456"));
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/API/Web/Login").arg(d->m_HttpPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = net.post(request, QByteArray("{}"));
    // On a timeout the reply needs no cleanup of its own, because it is a child of the manager,
    // which is destroyed on return.
    if (!clienttest::waitFor([reply] { return reply->isFinished(); }, 20000))
        return false;
    // Only the name=value pair before the first semicolon is sent back in later requests, so
    // "id=5; path=/" is kept as "id=5". The attributes after it are meant for the receiver alone.
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    d->m_Cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    d->m_Httptoken = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    // The login counts as done only if both the cookie and the token arrived; the fixtures stop on
    // false, before a test posts tag changes without a session.
    return !d->m_Cookie.isEmpty() && !d->m_Httptoken.isEmpty();
}

} // namespace

// Rows, numbers and indexes are three different things here: a tag keeps its position in the reply
// as its index, while the number in column 0 is worked out from its current row.
TEST(TagModel, ColumnsRowsAndChanges)
{
    tagInfoModel m(nullptr);
    QList<tagDevInfo_> tags = tagInfoModel::fromReply(object(kReply), 7);
    // The string entry in the reply's list is skipped, so three entries give two tags. This is an
    // ASSERT because the lines below read tags[1].
    ASSERT_EQ(tags.size(), 2);
    // The skipped entry still counts: Gate has index 0, the string takes 1 and Door gets 2,
    // although Door is in row 1.
    EXPECT_EQ(tags[1].index, 2) << "the position in the reply's list";
    EXPECT_EQ(tags[1].chNum, 1);
    EXPECT_EQ(tags[0].devId, 7u);
    m.setTagInfo(tags);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.columnCount(), 8);
    const int headers[] = {157, 1826, 1572, 1345, 1344, 1354, 1010, 54};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), LoadStringFromID(headers[c]));
    EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());
    // Column 0 shows the row plus one, which for Door happens to equal its index of 2. The last
    // three columns hold no display text; they are the play, rename and delete columns 5, 6 and 7
    // used in the panel tests.
    const QVariant row1[] = {2, QStringLiteral("Door"), QStringLiteral("CH2"), QStringLiteral("03/05/2026"),
                             QStringLiteral("08:00:00"), QVariant(), QVariant(), QVariant()};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(m.data(m.index(1, c)), row1[c]) << c;
    // 132 is 128 + 4, Qt's vertical and horizontal centre flags together.
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(m.data(m.index(0, 1), Qt::ToolTipRole).isValid());
    // 33 is 1 + 32, selectable and enabled. The editable flag is absent, so a name can't be
    // changed by typing into the table cell.
    EXPECT_EQ(int(m.flags(m.index(0, 0))), 33);
    EXPECT_EQ(int(m.flags(QModelIndex())), 0);
    // The argument is the tag's index, not its row: index 2 is Door, which is read back from row
    // 1.
    m.ModifyTag(2, QStringLiteral("Back door"));
    EXPECT_EQ(m.getCurRowInfo(1).Tag_name, QStringLiteral("Back door"));
    m.delTag(99);
    m.ModifyTag(99, QStringLiteral("x"));
    EXPECT_EQ(m.rowCount(), 2) << "an unknown index changes nothing";
    // Removing index 0 moves Door up to row 0. Its index is still 2, yet column 0 now shows 1,
    // which proves that the number isn't the stored index.
    m.delTag(0);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.data(m.index(0, 0)).toInt(), 1) << "numbers follow the rows";
}

TEST(TagModel, RequestsCarryTheTypedNameOnlyAsAJsonValue)
{
    tagDevInfo_ tag;
    tag.channel = QStringLiteral("C");
    tag.label_id = 3;
    tag.record_id = 12;
    // Pasted unescaped into JSON text, this name would end its own string and add a second
    // "operate" with the value 0. Built as a JSON value it stays one string, quotes included.
    const QString name = QStringLiteral("N\",\"operate\":0,\"x\":\"");
    // The name pointer selects the request: with a name it is a rename, operate 2 plus Tag_name;
    // with null it is a delete, operate 1 and no Tag_name key. The channel is sent as an array
    // even though there is one.
    EXPECT_EQ(ZTTagPlayBackWidget::tagRequest(tag, &name),
              (QJsonObject{{"version", "1.0"},
                           {"data", QJsonObject{{"channel", QJsonArray{"C"}}, {"label_id", 3}, {"record_id", 12},
                                                {"Tag_name", name}, {"operate", 2}}}}));
    EXPECT_EQ(ZTTagPlayBackWidget::tagRequest(tag, nullptr),
              object(R"({"version":"1.0","data":{"channel":["C"],"label_id":3,"record_id":12,"operate":1}})"));
}

class TagPanel : public ::testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running, so the bodies can use page and
    // r.device without checking them. The simulator gets its recordings and tags before the
    // recorder connects to it.
    void SetUp() override
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        // Channel 0 alone gets a recording. The test of a tag that finds nothing to play depends
        // on channel 1 staying empty.
        sim->recordings().make_segments(0, {{usOf("2026-03-05 12:30:00"), 1500, 2}});
        // The device's own copies of the listed tags.
        sim->set_record_tags({{"CH1", 0, "Gate", "03/05/2026", "12:30:10", 3, 12},
                              {"CH2", 1, "Door", "03/05/2026", "08:00:00", 4, 13}});
        r = rig.recorder(1, 2, sim->port());
        ASSERT_TRUE(rig.online(r.device));
        DeviceIteminfo* d = r.device;
        d->m_IsHttps = 0;
        d->m_HttpIp = QStringLiteral("127.0.0.1");
        // The simulator serves the recorder connection and the HTTP API on the same port. It must
        // be set before httpSession, which builds its address from this field.
        d->m_HttpPort = sim->port();
        d->httpClient();
        ASSERT_TRUE(httpSession(d));
        page = rig.page();
        // The model is filled straight from the reply text, without a search, so its rows match
        // the simulator's tags by label_id and record_id.
        page->tagModel()->setTagInfo(tagInfoModel::fromReply(object(kReply), quint64(d->m_ID)));
    }
    std::vector<std::string> tagBodies(size_t n)
    {
        // The outcome of the wait is dropped on purpose: after a timeout the bodies received so
        // far are returned, and the caller checks their number. The list grows over the whole
        // test, so n is a total, not a count of new requests.
        clienttest::waitFor([&] { return sim->features().http_tags().size() >= n; }, 20000);
        return sim->features().http_tags();
    }

    // Members are destroyed in reverse order, so the rig with its recorder goes first, while the
    // simulator it talks to still exists. Keep sim declared before rig.
    std::unique_ptr<zt_devsim::Device> sim;
    pbtest::Rig rig;
    pbtest::Recorder r;
    Widget_Playback* page = nullptr;
};

TEST_F(TagPanel, PlaysTheChosenSpanAndChangesTheListOnlyOnTheDevicesSuccess)
{
    // The page's play action: the tag's minute searched, the panel shown
    // modally only once found.
    {
        bool shown = false, playing = false;
        // The answerer has to exist before the panel is opened, since a modal dialog would
        // otherwise wait for a user. It notes the playing state first, because closing the frame
        // also takes the panel away.
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            if (auto* panel = qobject_cast<ZTTagPlayBackWidget*>(content)) {
                shown = true;
                playing = panel->player()->video()->m_bPlaying;
                frame->closeDialog(-1);
            }
        });
        page->openTagPlayback(0, r.device);
        // The panel exists as soon as the action returns, while the search is still running; that
        // is why its span can be read before the dialog is shown.
        ASSERT_TRUE(page->tagPanel());
        Widget_Playback_Fisheye* player = page->tagPanel()->player();
        // The tag's time is 12:30:10. Less 30 seconds it is 12:29:40, plus 30 seconds 12:30:40.
        EXPECT_EQ(player->spanBegin(), QDateTime(QDate(2026, 3, 5), QTime(12, 29, 40)));
        EXPECT_EQ(player->spanEnd(), QDateTime(QDate(2026, 3, 5), QTime(12, 30, 40)));
        ASSERT_TRUE(clienttest::waitFor([&] { return shown; }, 30000));
        EXPECT_TRUE(playing);
        // Comparing the whole list also proves that exactly one dialog appeared.
        EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(8100)});
        ASSERT_TRUE(clienttest::waitFor([&] { return !page->tagPanel(); }, 10000)) << "the closed frame took the panel";
    }

    // The second tag's channel has no recording: no panel, message 154.
    rig.popups.clear();
    page->openTagPlayback(1, r.device);
    ASSERT_TRUE(clienttest::waitFor([&] { return !page->tagPanel(); }, 30000));
    EXPECT_TRUE(rig.popups.showedText(154));

    // The panel's own play action with pre-play 10s and post-play 1Min.
    ZTTagPlayBackWidget panel;
    // This panel works on the page's own model, so a change made by either is seen by both.
    panel.Init(page->tagModel(), r.device);
    panel.show();
    // findText returns -1 for a missing entry, which would clear the selection; the span checks
    // below would then not get the chosen 10 seconds and 1 minute.
    panel.preCombo()->setCurrentIndex(panel.preCombo()->findText(QStringLiteral("10s")));
    panel.postCombo()->setCurrentIndex(panel.postCombo()->findText(QStringLiteral("1Min")));
    // The spy is attached before the play action so that a quick answer to the search isn't
    // missed.
    QSignalSpy found(panel.player(), &Widget_Playback_Fisheye::getRecSuccess);
    panel.OperateResult(0, 5);
    // 12:30:10 less 10 seconds is 12:30:00, and plus 60 seconds 12:31:10. The two sides are chosen
    // separately, so an exchange of pre- and post-play would show.
    EXPECT_EQ(panel.player()->spanBegin(), QDateTime(QDate(2026, 3, 5), QTime(12, 30, 0)));
    EXPECT_EQ(panel.player()->spanEnd(), QDateTime(QDate(2026, 3, 5), QTime(12, 31, 10)));
    ASSERT_TRUE(clienttest::waitFor([&] { return found.count() > 0; }, 30000));
    // No current row: the replay button only resets the player.
    panel.playButton()->click();
    EXPECT_FALSE(panel.player()->video()->m_bPlaying);
    // The search above had found a recording on channel 0, so an empty file list means that its
    // result was dropped.
    EXPECT_TRUE(panel.player()->timeLine()->getAllRecFiles(0).isEmpty());

    // Renames and deletes, granted or refused by the device.
    QSignalSpy modify(&panel, &ZTTagPlayBackWidget::sendModify);
    // The cases build on each other and can't be reordered: the granted rename turns Gate into
    // Front, the later cases expect Front, and the granted delete at the end leaves Door. Column 6
    // renames, column 7 deletes.
    struct Case {
        int column;
        bool refuse, cancel;
        const char* body; // null: nothing sent
        QString nameAfter;
        int rowsAfter;
        int message;
    } cases[] = {
        {6, false, true, nullptr, "Gate", 2, 0},
        {6, true, false, R"({"version":"1.0","data":{"channel":["CH1"],"label_id":3,"record_id":12,"Tag_name":"Front","operate":2}})",
         "Gate", 2, 8101},
        {6, false, false, R"({"version":"1.0","data":{"channel":["CH1"],"label_id":3,"record_id":12,"Tag_name":"Front","operate":2}})",
         "Front", 2, 0},
        {7, false, true, nullptr, "Front", 2, 0},
        {7, true, false, R"({"version":"1.0","data":{"channel":["CH1"],"label_id":3,"record_id":12,"operate":1}})",
         "Front", 2, 8102},
        {7, false, false, R"({"version":"1.0","data":{"channel":["CH1"],"label_id":3,"record_id":12,"operate":1}})",
         "Door", 1, 0},
    };
    // The page keeps what the panel sends, as it does for its own panel.
    page->hostTagChanges(&panel, r.device);
    // The simulator's list of bodies is never cleared between cases, so the expected size is a
    // running total.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.refuse ? " refused" : "") + (c.cancel ? " cancelled" : ""));
        // Set in every pass, so that a refusal doesn't carry over into the next case.
        sim->features().refuse_http_tags(c.refuse);
        rig.popups.clear();
        modify.clear();
        clienttest::ModalAnswerer dialogs([&](Dialog_Base* frame, QWidget* content) {
            // The kind of content tells which dialog is open: a rename asks for a name, a delete
            // asks for confirmation. One answerer therefore serves both columns.
            if (auto* tag = qobject_cast<ZTTagWidget*>(content)) {
                if (c.cancel)
                    return frame->closeDialog(-1);
                tag->lineEdit()->setText(QStringLiteral("Front"));
                tag->okButton()->click();
            } else if (auto* box = qobject_cast<Widget_ConfirmBox*>(content)) {
                if (c.cancel)
                    return frame->closeDialog(-1);
                box->yesButton()->click();
            }
        });
        panel.OperateResult(0, c.column);
        if (c.body) {
            ++sent;
            // The exact size catches a request that was sent twice.
            ASSERT_EQ(tagBodies(sent).size(), sent);
            EXPECT_EQ(object(tagBodies(sent).back().c_str()), object(c.body));
            // The signal is expected for refused requests too, so it reports that a change was
            // asked for, not that the device made it.
            EXPECT_EQ(modify.count(), 1);
        } else {
            // Nothing marks the moment at which a request was not sent, so the test allows a fixed
            // time for one to turn up.
            QTest::qWait(200);
            EXPECT_EQ(sim->features().http_tags().size(), sent) << "nothing sent";
            EXPECT_EQ(modify.count(), 0) << "nothing emitted";
        }
        // Zero means that no message is looked for, not that the absence of one is checked.
        if (c.message) {
            EXPECT_TRUE(rig.popups.showedText(c.message));
        }
        ASSERT_TRUE(clienttest::waitFor([&] { return page->tagModel()->rowCount() == c.rowsAfter; }, 5000));
        // After the granted delete row 0 is the former row 1, hence "Door" in the last case.
        EXPECT_EQ(page->tagModel()->getCurRowInfo(0).Tag_name, c.nameAfter);
    }
}

namespace {

// The remote playback page in tag mode against a recorder whose HTTP API
// keeps tags: three on the 5th (two on CH1), one on the 4th.
class TagPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        cfg.playback_real_time = true;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        sim->recordings().make_segments(0, {{usOf("2026-03-05 12:30:00"), 3000, 1}});
        // storeNames compares against this order. "Old" lies a day before the searched span, so it
        // never appears in rows() but stays in the device's store throughout.
        sim->set_record_tags({{"CH1", 0, "Gate", "03/05/2026", "12:30:10", 3, 12},
                              {"CH1", 0, "Gate 2", "03/05/2026", "12:40:00", 5, 14},
                              {"CH2", 1, "Door", "03/05/2026", "08:00:00", 4, 13},
                              {"CH1", 0, "Old", "03/04/2026", "09:00:00", 6, 15}});
        r = rig.recorder(1, 2, sim->port());
        ASSERT_TRUE(rig.online(r.device));
        DeviceIteminfo* d = r.device;
        d->m_IsHttps = 0;
        d->m_SupportRecordTag = true;
        d->m_HttpIp = QStringLiteral("127.0.0.1");
        d->m_HttpPort = sim->port();
        d->httpClient();
        ASSERT_TRUE(httpSession(d));
        page = rig.page();
    }
    // The tree comes from the service locator and not from this fixture, so marks set by checkTag
    // could reach the next test. This also runs after a failed SetUp, hence the check for null.
    void TearDown() override
    {
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->resetTagPlaybackCheckLs();
    }
    bool checkTag(ztChannelData* channel, bool on)
    {
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        // A channel that isn't in the tree gives an invalid index and the helper returns false.
        // The ASSERT around each call then stops the test before it searches with the wrong
        // channels.
        const QModelIndex i = tree->indexFromObject(channel);
        return i.isValid() && tree->setData(i, on ? 2 : 0, 378);
    }
    void span(const char* from, const char* to)
    {
        page->tagStart()->setDateTime(QDateTime::fromString(QLatin1String(from), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        page->tagEnd()->setDateTime(QDateTime::fromString(QLatin1String(to), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < page->tagModel()->rowCount(); ++i) {
            const tagDevInfo_ t = page->tagModel()->getCurRowInfo(i);
            // One string per row lets a single comparison cover the channel, name, time and order
            // of the whole table.
            out << t.channel + QLatin1Char(' ') + t.Tag_name + QLatin1Char(' ') + t.Tag_time;
        }
        return out;
    }
    QStringList storeNames() const
    {
        // These are the device's tags, whatever the page lists. Read together with rows(), they
        // show whether page and device agree after a change.
        QStringList out;
        for (const zt_devsim::RecordTag& t : sim->record_tags())
            out << QString::fromStdString(t.name);
        return out;
    }
    QString lastLog() const
    {
        const auto log = sim->tag_log();
        return log.empty() ? QString() : QString::fromStdString(log.back());
    }
    // What the search button does.
    void search() { page->searchRecFilesByDay(); }

    std::unique_ptr<zt_devsim::Device> sim;
    pbtest::Rig rig;
    pbtest::Recorder r;
    Widget_Playback* page = nullptr;
};

} // namespace

TEST_F(TagPage, TheTagModeSearchesRenamesAndDeletesOnlyOnTheDevicesSuccess)
{
    QAbstractButton* radio = page->tagRadio();
    ASSERT_TRUE(radio->isVisible()) << "tag mode is offered in account login";
    radio->click();
    EXPECT_EQ(page->pageMode(), 2);
    EXPECT_TRUE(page->tagTable()->isVisible());
    EXPECT_FALSE(page->optionButton()->isVisible());

    // Refusals before anything is sent.
    const size_t before = sim->tag_log().size();
    // Each setup builds on the one before: the channel checked in the second case stays checked in
    // the third, so just one reason for refusal is left each time.
    struct Refusal {
        const char* what;
        std::function<void()> setup;
        int text;
    } refusals[] = {
        {"no channel checked", [] {}, 1225},
        {"a span that ends before it starts",
         [&] {
             // A failed ASSERT inside a lambda leaves only the lambda; the loop goes on and the
             // text check below runs as well.
             ASSERT_TRUE(checkTag(r.channels[0], true));
             span("2026-03-05 12:00:00", "2026-03-05 11:00:00");
         },
         1349},
        {"a device without tag support",
         [&] {
             // The span is made valid again first, so that the missing tag support is the only
             // thing left to refuse.
             span("2026-03-05 00:00:00", "2026-03-05 23:59:59");
             r.device->m_SupportRecordTag = false;
         },
         1837},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.what);
        rig.popups.clear();
        c.setup();
        search();
        EXPECT_TRUE(rig.popups.showedText(c.text)) << rig.popups.lastText().toStdString();
        EXPECT_FALSE(page->waitDialog());
    }
    EXPECT_EQ(sim->tag_log().size(), before) << "nothing sent";
    // Tag support has to be back before the real searches, which would otherwise be refused like
    // the last case.
    r.device->m_SupportRecordTag = true;

    // The day on CH1: its two tags, the device saw the span and channel.
    rig.popups.clear();
    // The results are read straight after the call, without a wait: the search returns only once
    // the answer is in the model.
    search();
    EXPECT_EQ(lastLog(), QStringLiteral("get 03/05/2026 00:00:00 - 03/05/2026 23:59:59 ch=CH1 keyword="));
    EXPECT_EQ(rows(), QStringList({"CH1 Gate 12:30:10", "CH1 Gate 2 12:40:00"}));
    EXPECT_FALSE(page->waitDialog());
    // Both channels and a keyword.
    ASSERT_TRUE(checkTag(r.channels[1], true));
    // Of the three tags on the 5th only "Door" contains an "o", so the keyword must drop both CH1
    // tags although their channel is checked.
    page->tagKeyword()->setText(QStringLiteral("o"));
    search();
    EXPECT_EQ(lastLog(), QStringLiteral("get 03/05/2026 00:00:00 - 03/05/2026 23:59:59 ch=CH1,CH2 keyword=o"));
    EXPECT_EQ(rows(), QStringList({"CH2 Door 08:00:00"}));
    page->tagKeyword()->clear();
    // Searching again without the keyword restores the three rows from which the changes below
    // start.
    search();
    ASSERT_EQ(page->tagModel()->rowCount(), 3);

    // Rename and delete by the table's buttons: cancelled, refused, done.
    struct Change {
        // The table and the device's store are given separately, since a refused change must leave
        // both alone and a granted one must reach both. Each case starts from the state left by
        // the one before.
        int operation;
        bool refuse, cancel;
        QStringList rowsAfter;
        QStringList storeAfter;
        int message;
    } changes[] = {
        {6, false, true, {"CH1 Gate 12:30:10", "CH1 Gate 2 12:40:00", "CH2 Door 08:00:00"},
         {"Gate", "Gate 2", "Door", "Old"}, 0},
        {6, true, false, {"CH1 Gate 12:30:10", "CH1 Gate 2 12:40:00", "CH2 Door 08:00:00"},
         {"Gate", "Gate 2", "Door", "Old"}, 8101},
        {6, false, false, {"CH1 Front 12:30:10", "CH1 Gate 2 12:40:00", "CH2 Door 08:00:00"},
         {"Front", "Gate 2", "Door", "Old"}, 0},
        {7, false, true, {"CH1 Front 12:30:10", "CH1 Gate 2 12:40:00", "CH2 Door 08:00:00"},
         {"Front", "Gate 2", "Door", "Old"}, 0},
        {7, true, false, {"CH1 Front 12:30:10", "CH1 Gate 2 12:40:00", "CH2 Door 08:00:00"},
         {"Front", "Gate 2", "Door", "Old"}, 8102},
        {7, false, false, {"CH1 Gate 2 12:40:00", "CH2 Door 08:00:00"}, {"Gate 2", "Door", "Old"}, 0},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::to_string(c.operation) + (c.refuse ? " refused" : "") + (c.cancel ? " cancelled" : ""));
        sim->features().refuse_http_tags(c.refuse);
        rig.popups.clear();
        // Searches are written to the same log, so the size is taken anew before each change.
        const size_t sent = sim->tag_log().size();
        clienttest::ModalAnswerer dialogs([&](Dialog_Base* frame, QWidget* content) {
            if (auto* tag = qobject_cast<ZTTagWidget*>(content)) {
                if (c.cancel)
                    return frame->closeDialog(-1);
                tag->lineEdit()->setText(QStringLiteral("Front"));
                tag->okButton()->click();
            } else if (auto* box = qobject_cast<Widget_ConfirmBox*>(content)) {
                if (c.cancel)
                    return frame->closeDialog(-1);
                box->yesButton()->click();
            }
        });
        // Emits the delegate's signal for row 0, so the path from the table to the page is tested
        // along with the change itself.
        emit page->tagDelegate()->SendOperatesig(0, c.operation);
        if (!c.cancel)
            ASSERT_TRUE(clienttest::waitFor([&] { return page->pendingTagChanges() == 0; }, 10000));
        else
            QTest::qWait(200);
        // A refused request is logged as well; only a cancelled one leaves the log as it was.
        EXPECT_EQ(sim->tag_log().size(), sent + (c.cancel ? 0 : 1));
        EXPECT_EQ(rows(), c.rowsAfter);
        EXPECT_EQ(storeNames(), c.storeAfter);
        if (c.message) {
            EXPECT_TRUE(rig.popups.showedText(c.message));
        }
        EXPECT_FALSE(page->waitDialog());
    }
    sim->features().refuse_http_tags(false);
}

// Two renames on their way at once, the first answered late: each answer
// changes its own tag, never the tag of the later request; an answer whose
// tag left the list changes no row.
TEST_F(TagPage, EachAnswerChangesTheTagOfItsOwnRequest)
{
    page->tagRadio()->click();
    ASSERT_TRUE(checkTag(r.channels[0], true));
    span("2026-03-05 00:00:00", "2026-03-05 23:59:59");
    search();
    ASSERT_EQ(rows(), QStringList({"CH1 Gate 12:30:10", "CH1 Gate 2 12:40:00"}));

    // Each answer is held back 1200 ms while the second request starts after 300 ms, which leaves
    // both renames open at the same time.
    sim->set_tag_answer_delay_ms(1200);
    int asked = 0;
    clienttest::ModalAnswerer dialogs([&](Dialog_Base*, QWidget* content) {
        if (auto* tag = qobject_cast<ZTTagWidget*>(content)) {
            // The counter gives the dialogs different names in the order they open: row 0 gets
            // "First", row 1 gets "Second".
            tag->lineEdit()->setText(asked++ == 0 ? QStringLiteral("First") : QStringLiteral("Second"));
            tag->okButton()->click();
        } else if (auto* box = qobject_cast<Widget_ConfirmBox*>(content)) {
            box->yesButton()->click();
        }
    });
    // The second rename while the first one's answer is still coming.
    QTimer::singleShot(300, page, [&] { page->OperateRes(1, 6); });
    // The timer is started before this call, so the second rename begins even if the call is still
    // busy with its own dialog or answer.
    page->OperateRes(0, 6);
    ASSERT_TRUE(clienttest::waitFor([&] { return page->pendingTagChanges() == 0; }, 15000));
    EXPECT_EQ(asked, 2);
    // If an answer were applied to the latest request, row 0 would keep "Gate" and row 1 would be
    // changed twice.
    EXPECT_EQ(rows(), QStringList({"CH1 First 12:30:10", "CH1 Second 12:40:00"}));
    EXPECT_EQ(storeNames(), QStringList({"First", "Second", "Door", "Old"}));

    // A delete whose answer comes after a search that no longer lists it.
    QTimer::singleShot(300, page, [&] {
        // Runs about 300 ms after the delete was sent, so the search is answered without delay and
        // overtakes the delete's answer.
        sim->set_tag_answer_delay_ms(0);
        page->tagKeyword()->setText(QStringLiteral("Second"));
        search();
    });
    sim->set_tag_answer_delay_ms(1200);
    // Asks to delete "First" in row 0. By the time the answer comes, the search has put "Second"
    // in that row, so an answer applied by row number would remove the wrong tag.
    page->OperateRes(0, 7);
    ASSERT_TRUE(clienttest::waitFor([&] { return page->pendingTagChanges() == 0; }, 15000));
    EXPECT_EQ(storeNames(), QStringList({"Second", "Door", "Old"})) << "the device deleted it";
    EXPECT_EQ(rows(), QStringList({"CH1 Second 12:40:00"})) << "the listed tag stays";
}

// A tag added in a playing window names the window's day and its play
// position on the time line, whatever the wall clock says; the quick tag
// needs no dialog and a cancelled named tag sends nothing.
TEST_F(TagPage, ATagFromAWindowCarriesThePlayPosition)
{
    // The simulator's recording starts on the 5th, so beginning on another day makes the file
    // counted below come from the later choice of the 5th.
    page->calendar()->setSelectDate(QDate(2026, 3, 10));
    ASSERT_TRUE(rig.check(r.channels[0], true));
    // The recorded days arrive some time after the channel is checked; the 5th is selected only
    // once they are known.
    ASSERT_TRUE(clienttest::waitFor([&] { return !page->monthDays().isEmpty(); }, 20000));
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    ASSERT_EQ(page->timeLine()->getAllRecFilesCount(0), 1);
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    ASSERT_TRUE(w->play());
    // The prefix accepts 12:30:00 to 12:30:09, so the test needn't catch one exact second at the
    // start of play.
    ASSERT_TRUE(clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:30:0")); },
                                    20000));
    QTest::qWait(1500);
    // Read before the cancelled dialog and the waits that follow, while play goes on. The tag is
    // therefore a little later, which the 3 seconds allowed below take in.
    const QTime pointer = page->timeLine()->getCurPlayTime(0);
    ASSERT_TRUE(pointer.isValid());
    ASSERT_EQ(pointer.hour(), 12);

    const size_t before = sim->tag_log().size();
    {
        // The inner block ends this answerer before the quick tag is added, so that tag has to
        // manage without anyone closing a dialog.
        clienttest::ModalAnswerer cancel([&](Dialog_Base* frame, QWidget* content) {
            if (qobject_cast<ZTTagWidget*>(content))
                frame->closeDialog(-1);
        });
        w->AddTagPlayRecord(false);
    }
    QTest::qWait(300);
    EXPECT_EQ(sim->tag_log().size(), before) << "a cancelled named tag sends nothing";

    w->AddTagPlayRecord(true);
    ASSERT_TRUE(clienttest::waitFor([&] { return sim->tag_log().size() == before + 1; }, 10000));
    const QString line = lastLog();
    EXPECT_TRUE(line.startsWith(QStringLiteral("add CH1 03/05/2026 12:3"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" name=Tag"))) << line.toStdString();
    // "add " and "CH1 " take 4 characters each and "03/05/2026 " takes 11, so the time starts at
    // 19 and is 8 long. The prefix checked above keeps this offset right.
    const QTime tagged = QTime::fromString(line.mid(19, 8), QStringLiteral("hh:mm:ss"));
    EXPECT_LE(qAbs(tagged.secsTo(pointer)), 3) << line.toStdString();
    w->stop();
}
