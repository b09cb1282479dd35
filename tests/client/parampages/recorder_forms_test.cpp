// The recorder forms of the remote settings window: the channel an added
// camera takes, and the IP channel form against the simulator through the
// real device object (list, search behind the busy indicator, add, change
// with a masked password, removal and network change with their questions),
// with a screenshot of the channel table. The SDK's waits are time-scaled
// (ZT_TIME_SCALE) for this program's runs.
#include "cxmllanguage.h"
#include "param_window_util.h"
#include "waitingdialog.h"
#include "ztipcchannelform.h"
#include "ztparamforms.h"
#include "ztwebpage.h"
#include "zttimescale.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <string>

namespace {

int formIndex(int page)
{
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == page && !paramform::forms().at(i).tabOf)
            return i;
    return -1;
}

std::string text_at(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

QJsonArray parseArray(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).array(); }

// A recorder with two PoE ports and its IP channels, in the settings window.
struct RecorderWindow {
    Online o{0, {{233, 2}}}; // "MaxPOENum"
    ztWebPage w{nullptr};
    ZtParamView* v = nullptr;
    ZtIpcChannelForm* form = nullptr;
    RecorderWindow()
    {
        zt_devsim::add_recorder_records(o.store());
        w.resize(1000, 900);
        w.setDev(o.d.get());
        w.startPage(0, QString(), QString(), -1);
        w.show();
        v = w.paramView();
        EXPECT_TRUE(settled(v));
        auto* nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
        const int row = v->rowOfForm(formIndex(530));
        EXPECT_FALSE(nav->isRowHidden(row));
        nav->setCurrentRow(row);
        form = w.findChild<ZtIpcChannelForm*>(QStringLiteral("ipcChannelForm"));
        EXPECT_NE(form, nullptr);
        idle();
    }
    bool idle() { return clienttest::waitFor([this] { return form && !form->isBusy(); }, 30000) && settled(v); }
    QTableWidget* channels() { return w.findChild<QTableWidget*>(QStringLiteral("ipcChannelTable")); }
    QTableWidget* found() { return w.findChild<QTableWidget*>(QStringLiteral("ipcFoundTable")); }
    void click(const char* name) { w.findChild<QPushButton*>(QLatin1String(name))->click(); }
    QString message() { return w.findChild<QLabel*>(QStringLiteral("ipcMessage"))->text(); }
    int sets()
    {
        int n = 0;
        for (const auto& m : o.dev->messages())
            n += m.type == 216 ? 1 : 0;
        return n;
    }
    int foundRow(const QString& address)
    {
        for (int r = 0; r < found()->rowCount(); ++r)
            if (found()->item(r, 0)->text() == address)
                return r;
        return -1;
    }
    void search()
    {
        click("ipcSearch");
        EXPECT_TRUE(idle());
    }
};

// Runs `fill` on the dialog named `name` once it is open, then presses OK (or Cancel).
void onDialog(const char* name, std::function<void(QDialog*)> fill, bool ok = true)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fill, ok] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(top);
            if (!d || !d->isVisible() || d->objectName() != QLatin1String(name))
                continue;
            timer->stop();
            timer->deleteLater();
            fill(d);
            auto* box = d->findChild<QDialogButtonBox*>();
            box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return;
        }
    });
    timer->start();
}

} // namespace

TEST(RecorderForms, ChannelOfAnAddedCamera)
{
    // Channel 0 bound; the first record says whether the PoE channels are reserved.
    const QJsonArray reserved = parseArray(R"([{"Enable":1,"switchmode":0},{"Enable":0},{"Enable":0},{"Enable":0},{"Enable":0}])");
    const QJsonArray open = parseArray(R"([{"Enable":1,"switchmode":1},{"Enable":0},{"Enable":0},{"Enable":0},{"Enable":0}])");
    const QJsonArray full = parseArray(R"([{"Enable":1,"switchmode":0},{"Enable":1},{"Enable":0},{"Enable":1},{"Enable":1}])");
    const QJsonObject poe1{{"switchflag", 1}, {"portnum", 1}};
    const QJsonObject poe0{{"switchflag", 1}, {"portnum", 0}};
    const QJsonObject poe9{{"switchflag", 1}, {"portnum", 9}};
    const QJsonObject lan{{"switchflag", 0}, {"portnum", 0}};
    struct Case {
        const char* name;
        QJsonArray channels;
        QJsonArray cameras;
        int poe;
        QList<int> chosen;
    } cases[] = {
        {"a PoE camera takes its port's channel", reserved, {poe1}, 2, {1}},
        {"others after the reserved PoE channels", reserved, {lan, lan}, 2, {2, 3}},
        {"PoE channels not reserved", open, {lan}, 2, {1}},
        {"no PoE ports", reserved, {lan}, 0, {1}},
        {"a PoE camera and others together", reserved, {lan, poe1, lan}, 2, {2, 1, 3}},
        {"its port's channel bound already", reserved, {poe0}, 2, {-1}},
        {"a port the recorder lacks", reserved, {poe9}, 2, {-1}},
        {"no free channel left", full, {lan, lan}, 2, {2, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZtIpcChannelForm::chooseChannels(c.channels, c.cameras, c.poe), c.chosen) << c.name;
    // The add element carries the search answer's keys the add reads.
    const QJsonObject cam = QJsonDocument::fromJson(
        R"({"IPAddr":"10.1.1.11","port":6036,"Protocol":0,"UserName":"admin","UserPW":"x","Netmask_0":255,"Netmask_1":255,
            "Netmask_2":255,"Netmask_3":0,"DevTypeULLlo":-2147483647,"DevTypeULLhi":4,"switchflag":1,"portnum":1,"NetWorekMode":2})")
                                .object();
    const QJsonObject e = ZtIpcChannelForm::addElement(cam, 1);
    EXPECT_EQ(e.value("boundchannel").toInt(), 1);
    EXPECT_EQ(e.value("ip").toString(), QStringLiteral("10.1.1.11"));
    EXPECT_EQ(e.value("mask_2").toInt(), 255);
    EXPECT_EQ(e.value("Netmask_0").toInt(), 255);
    EXPECT_EQ(e.value("DevTypeULLlo").toInt(), -2147483647);
    EXPECT_EQ(e.value("netMode").toInt(), 2);
}

TEST(RecorderForms, IpChannelFormAgainstTheRecorder)
{
    RecorderWindow win;
    ASSERT_NE(win.form, nullptr);
    QTableWidget* t = win.channels();
    ASSERT_EQ(t->rowCount(), 4);
    EXPECT_EQ(t->item(2, 1)->text(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(t->item(2, 2)->text(), QStringLiteral("9000"));
    EXPECT_EQ(t->item(2, 4)->text(), LoadStringFromID(6730));
    EXPECT_EQ(t->item(1, 4)->text(), LoadStringFromID(6732));
    EXPECT_EQ(t->item(2, 6)->text(), QStringLiteral("ZT-IPC-D4"));
    for (int r = 0; r < t->rowCount(); ++r)
        EXPECT_FALSE(t->item(r, 0)->text().isEmpty()) << "every channel is named, row " << r;
    // No visible placeholder text.
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            EXPECT_FALSE(t->item(r, c)->text().startsWith(QLatin1String("[T"))) << r << " " << c;

    // The search shows the busy indicator for as long as the recorder takes:
    // a tenth of the SDK's scaled 30 s wait, so a loaded machine's latency
    // cannot carry the answer past it.
    zt_devsim::Script slow;
    slow.delay_ms = int(ZtTimeScale::ms(30000) / 10);
    win.o.dev->features().script(310, slow);
    win.click("ipcSearch");
    auto* busy = win.w.findChild<WaitingDialog*>(QStringLiteral("ipcBusy"));
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_TRUE(win.idle());
    EXPECT_FALSE(busy->isVisible());
    win.o.dev->features().clear_scripts();
    ASSERT_EQ(win.found()->rowCount(), 3);
    // A recorder that never answers: the time-scaled wait ends in a notice, the table stays.
    zt_devsim::Script silent;
    silent.silent = true;
    win.o.dev->features().script(310, silent);
    win.click("ipcSearch");
    EXPECT_TRUE(busy->isVisible());
    EXPECT_TRUE(win.idle());
    EXPECT_EQ(win.message(), LoadStringFromID(6746));
    EXPECT_EQ(win.found()->rowCount(), 3);
    win.o.dev->features().clear_scripts();
    win.search();

    // The ONVIF camera checked and added: it takes channel 3, the first after the reserved PoE channels.
    const int onvif = win.foundRow(QStringLiteral("192.168.1.31"));
    ASSERT_GE(onvif, 0);
    win.found()->item(onvif, 0)->setCheckState(Qt::Checked);
    win.click("ipcAdd");
    EXPECT_TRUE(win.idle());
    const auto ch3 = win.o.store().record(530, 3);
    EXPECT_EQ(ch3[90], 1);
    EXPECT_EQ(text_at(ch3, 328, 64), "192.168.1.31");
    EXPECT_EQ(text_at(ch3, 52, 36), "OnvifCam-Hx19");
    EXPECT_EQ(t->item(3, 1)->text(), QStringLiteral("192.168.1.31"));
    EXPECT_EQ(win.foundRow(QStringLiteral("192.168.1.31")), -1); // bound: out of the search answer
    EXPECT_EQ(win.message(), LoadStringFromID(6742));
    t->grab().save(clienttest::outputDir() + QStringLiteral("/param_ipc_channels.png"));
    const QImage shot = t->grab().toImage();
    EXPECT_GT(shot.width(), 100);
    EXPECT_NE(shot.pixel(5, 5), shot.pixel(shot.width() / 3, t->rowViewportPosition(3) + t->horizontalHeader()->height() + 4));

    // Removal asks first; No sends nothing.
    t->selectRow(3);
    int asked = 0;
    ZtIpcChannelForm::s_ask = [&asked](QWidget*, int text) {
        asked = text;
        return false;
    };
    int before = win.sets();
    win.click("ipcRemove");
    EXPECT_EQ(asked, 6740);
    EXPECT_TRUE(win.idle());
    EXPECT_EQ(win.sets(), before);
    ZtIpcChannelForm::s_ask = [](QWidget*, int) { return true; };
    win.click("ipcRemove");
    EXPECT_TRUE(win.idle());
    EXPECT_EQ(win.o.store().record(530, 3)[90], 0);
    EXPECT_EQ(t->item(3, 4)->text(), LoadStringFromID(6732));
    EXPECT_GE(win.foundRow(QStringLiteral("192.168.1.31")), 0); // back in the search answer

    // Change of channel 2: the password field is masked and empty; left empty, the stored one is sent back.
    t->selectRow(2);
    bool masked = false, empty = false;
    onDialog("ipcChangeDialog", [&](QDialog* d) {
        auto* pw = d->findChild<QLineEdit*>(QStringLiteral("ipcPassword"));
        masked = pw->echoMode() == QLineEdit::Password;
        empty = pw->text().isEmpty();
        d->findChild<QLineEdit*>(QStringLiteral("ipcAlias"))->setText(QStringLiteral("Hall"));
    });
    win.click("ipcChange");
    EXPECT_TRUE(win.idle());
    EXPECT_TRUE(masked);
    EXPECT_TRUE(empty);
    auto ch2 = win.o.store().record(530, 2);
    EXPECT_EQ(text_at(ch2, 288, 36), "Hall");
    EXPECT_EQ(text_at(ch2, 52, 36), "HallCam-Wq83");
    EXPECT_EQ(t->item(2, 5)->text(), QStringLiteral("Hall"));
    // Cancelled, nothing goes.
    before = win.sets();
    onDialog("ipcChangeDialog", [](QDialog*) {}, false);
    win.click("ipcChange");
    EXPECT_TRUE(win.idle());
    EXPECT_EQ(win.sets(), before);

    // Network change of a found camera: asked after the dialog; No sends nothing.
    const int side = win.foundRow(QStringLiteral("192.168.1.20"));
    ASSERT_GE(side, 0);
    win.found()->selectRow(side);
    auto fill = [](QDialog* d) { d->findChild<QLineEdit*>(QStringLiteral("ipcNewAddress"))->setText(QStringLiteral("192.168.1.40")); };
    ZtIpcChannelForm::s_ask = [&asked](QWidget*, int text) {
        asked = text;
        return false;
    };
    onDialog("ipcNetworkDialog", fill);
    win.click("ipcNetwork");
    EXPECT_TRUE(win.idle());
    EXPECT_EQ(asked, 6741);
    EXPECT_TRUE(win.o.store().network_changes().empty());
    ZtIpcChannelForm::s_ask = [](QWidget*, int) { return true; };
    onDialog("ipcNetworkDialog", fill);
    win.click("ipcNetwork");
    EXPECT_TRUE(win.idle());
    ASSERT_EQ(win.o.store().network_changes().size(), 1u);
    const auto net = win.o.store().network_changes().front();
    EXPECT_EQ(net[316], 192);
    EXPECT_EQ(net[319], 40);
    EXPECT_EQ(net[4], 0xE7); // 999: a found camera has no channel
    EXPECT_EQ(text_at(net, 732, 32), "SideCam-Ub26"); // the default password sent back unchanged
    EXPECT_GE(win.foundRow(QStringLiteral("192.168.1.40")), 0);
    ZtIpcChannelForm::s_ask = nullptr;
}

TEST(RecorderForms, RecorderAndPushFormsShowTheDevice)
{
    RecorderWindow win;
    auto* nav = win.w.findChild<QListWidget*>(QStringLiteral("paramNav"));
    for (int page : {519, 702, 807, 601, 804, 872})
        EXPECT_FALSE(nav->isRowHidden(win.v->rowOfForm(formIndex(page)))) << page;
    // Record configuration: the device-wide values saved from the channel shown.
    nav->setCurrentRow(win.v->rowOfForm(formIndex(519)));
    ASSERT_TRUE(settled(win.v));
    auto* channel = win.w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    channel->setCurrentIndex(2);
    auto* pack = editor<QComboBox>(&win.w, "PackTime");
    ASSERT_NE(pack, nullptr);
    pack->setCurrentIndex(pack->findData(3));
    win.w.findChild<QPushButton*>(QStringLiteral("paramSave"))->click();
    ASSERT_TRUE(settled(win.v));
    EXPECT_EQ(win.o.store().head(519)[5], 3);
    // Record status as a table; the channel without status says so.
    nav->setCurrentRow(win.v->rowOfForm(formIndex(702)));
    ASSERT_TRUE(clienttest::waitFor([&] {
        auto* t = win.w.findChild<QTableWidget*>(QStringLiteral("recStatusTable"));
        return t && t->rowCount() == 4;
    }));
    auto* status = win.w.findChild<QTableWidget*>(QStringLiteral("recStatusTable"));
    EXPECT_EQ(status->item(2, 1)->text(), LoadStringFromID(6806));
    EXPECT_EQ(status->item(0, 5)->text(), QStringLiteral("1920 x 1080"));
    // Video output: the outputs the device has, resolutions from their masks.
    nav->setCurrentRow(win.v->rowOfForm(formIndex(807)));
    ASSERT_TRUE(settled(win.v));
    auto* res = editor<QComboBox>(&win.w, "resolution.0");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->count(), 3);
    EXPECT_EQ(res->currentText(), QStringLiteral("1920x1080"));
    EXPECT_EQ(editor<QComboBox>(&win.w, "resolution.2"), nullptr); // an output the device lacks
    EXPECT_NE(editor<QComboBox>(&win.w, "VideoIndex.0.3"), nullptr); // four windows
    EXPECT_EQ(editor<QComboBox>(&win.w, "VideoIndex.0.4"), nullptr);
    // HTTP alarm push and VPN: passwords masked, sent back as stored.
    for (const auto& f : {std::make_pair(804, "Password"), std::make_pair(872, "VpnPassword")}) {
        nav->setCurrentRow(win.v->rowOfForm(formIndex(f.first)));
        ASSERT_TRUE(settled(win.v));
        auto* pw = editor<QLineEdit>(&win.w, f.second);
        ASSERT_NE(pw, nullptr) << f.first;
        EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
        const auto stored = win.o.store().record(uint32_t(f.first), 0);
        win.w.findChild<QPushButton*>(QStringLiteral("paramSave"))->click();
        ASSERT_TRUE(settled(win.v));
        EXPECT_EQ(win.o.store().record(uint32_t(f.first), 0), stored) << f.first;
    }
}

TEST(RecorderForms, ZeroChannelPositionsFillWholePages)
{
    struct Case {
        int channels, splitMode, positions;
    } cases[] = {
        {4, 1, 4},     // four windows a page
        {4, 2, 6},     // six: one whole page
        {4, 5, 16},    // sixteen
        {20, 1, 20},   // five pages of four
        {20, 5, 32},   // two pages of sixteen
        {20, 4, 27},   // three pages of nine
        {300, 0, 256}, // more channels than the record holds
        {0, 1, 256},   // not known: every position of the record
        {8, 99, 16},   // a layout code the table lacks: sixteen a page
    };
    for (const Case& c : cases)
        EXPECT_EQ(paramform::zeroChannelPositions(c.channels, c.splitMode), c.positions) << c.channels << " " << c.splitMode;
}

// A recorder of twenty channels: the zero channel form shows every position
// its mosaic pages use, the video output every window of a 49-window layout,
// both offering the device's own channels; a save changes only the edited byte.
TEST(RecorderForms, OutputWindowsAndZeroChannelPositionsBeyondSixteen)
{
    Online o{0, {}, 20};
    zt_devsim::add_recorder_records(o.store());
    auto out = o.store().record(807, 0);
    ASSERT_TRUE(out[38] & 0x10); // output 0 offers 49 windows (layout code 20)
    out[72] = 20;
    o.store().set_record(807, 0, out);
    auto zero = o.store().record(601, 0);
    zero[73] = 1; // four windows a page
    zero[80 + 19] = 7;
    o.store().set_record(601, 0, zero);
    ztWebPage w{nullptr};
    w.resize(1000, 900);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
    w.show();
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(settled(v));
    auto* nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));

    nav->setCurrentRow(v->rowOfForm(formIndex(807)));
    ASSERT_TRUE(settled(v));
    auto* last = editor<QComboBox>(&w, "VideoIndex.0.48");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(editor<QComboBox>(&w, "VideoIndex.0.49"), nullptr);
    EXPECT_EQ(last->count(), 21); // twenty channels and "None"
    EXPECT_EQ(last->currentData().toInt(), 48 % 20);
    // The device's name of the channel, or its number where it has none.
    const QString name = o.d->channelDisplayName(8);
    EXPECT_EQ(last->currentText(), name.isEmpty() ? LoadStringFromID(6841).arg(9) : name);
    EXPECT_NE(editor<QComboBox>(&w, "VideoIndex.1.0"), nullptr); // the VGA output's one window
    EXPECT_EQ(editor<QComboBox>(&w, "VideoIndex.1.1"), nullptr);
    last->setCurrentIndex(last->findData(255));
    // Another layout shows its own windows at once and keeps the edit.
    auto* layout = editor<QComboBox>(&w, "SeqSplitMode.0");
    ASSERT_NE(layout, nullptr);
    layout->setCurrentIndex(layout->findData(16)); // 25 windows
    ASSERT_TRUE(clienttest::waitFor([&] { return editor<QComboBox>(&w, "VideoIndex.0.48") == nullptr; }, 5000));
    EXPECT_NE(editor<QComboBox>(&w, "VideoIndex.0.24"), nullptr);
    EXPECT_EQ(editor<QComboBox>(&w, "VideoIndex.0.25"), nullptr);
    w.findChild<QPushButton*>(QStringLiteral("paramSave"))->click();
    ASSERT_TRUE(settled(v));
    auto outSaved = o.store().record(807, 0);
    EXPECT_EQ(outSaved[72], 16);
    EXPECT_EQ(outSaved[128 + 48], 255);
    outSaved[72] = out[72];
    outSaved[128 + 48] = out[128 + 48];
    EXPECT_EQ(outSaved, out);

    nav->setCurrentRow(v->rowOfForm(formIndex(601)));
    ASSERT_TRUE(settled(v));
    auto* p19 = editor<QComboBox>(&w, "ChnList.19");
    ASSERT_NE(p19, nullptr);
    EXPECT_EQ(editor<QComboBox>(&w, "ChnList.20"), nullptr);
    EXPECT_EQ(p19->count(), 21);
    EXPECT_EQ(p19->currentData().toInt(), 7);
    EXPECT_EQ(editor<QComboBox>(&w, "ChnList.4")->currentData().toInt(), 4);
    p19->setCurrentIndex(p19->findData(12));
    // Nine windows a page: three pages of positions.
    auto* split = editor<QComboBox>(&w, "SplitMode");
    ASSERT_NE(split, nullptr);
    split->setCurrentIndex(split->findData(4));
    ASSERT_TRUE(clienttest::waitFor([&] { return editor<QComboBox>(&w, "ChnList.26") != nullptr; }, 5000));
    EXPECT_EQ(editor<QComboBox>(&w, "ChnList.27"), nullptr);
    EXPECT_EQ(editor<QComboBox>(&w, "ChnList.19")->currentData().toInt(), 12);
    w.grab().save(clienttest::outputDir() + QStringLiteral("/param_zero_channel.png"));
    w.findChild<QPushButton*>(QStringLiteral("paramSave"))->click();
    ASSERT_TRUE(settled(v));
    auto zeroSaved = o.store().record(601, 0);
    EXPECT_EQ(zeroSaved[80 + 19], 12);
    EXPECT_EQ(zeroSaved[73], 4);
    zeroSaved[80 + 19] = 7;
    zeroSaved[73] = 1;
    EXPECT_EQ(zeroSaved, zero); // positions past the shown ones go back as read
}
