// The system forms of the remote settings window against the simulator:
// date and time with the device's values, device information read only but
// its name, one record per disk, the FTP upload with its masked password,
// and a form hidden for a page the device does not answer.
#include "cxmllanguage.h"
#include "param_window_util.h"
#include "ztdevlogform.h"
#include "ztparamforms.h"
#include "ztptztourform.h"
#include "ztwebpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <string>

namespace {

// Turns a page number into a position in paramform::forms(), which is what rowOfForm() takes. The
// first form with that page wins, so a second form sharing the number can't be reached this way.
int formIndex(int page)
{
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == page)
            return i;
    // An unknown page gives -1. open() stops on the negative row it expects from that, while
    // shown() passes the row straight to the list, so shown() needs a page that is in the table.
    return -1;
}

// One settings window on one device, left visible and settled by its constructor. The view and the
// navigation list belong to w and are kept as plain pointers. Message and buttons are looked up by
// object name on every call, so these helpers still work after a page has been rebuilt.
struct SysWindow {
    ztWebPage w{nullptr};
    ZtParamView* v = nullptr;
    QListWidget* nav = nullptr;
    // The device is set before startPage(), and the view and the list are fetched only after the
    // window is shown. The wait here uses EXPECT because a googletest ASSERT returns from its
    // function and can't be used in a constructor.
    explicit SysWindow(DeviceIteminfo* d)
    {
        w.resize(960, 1100);
        w.setDev(d);
        w.startPage(0, QString(), QString(), -1);
        w.show();
        v = w.paramView();
        EXPECT_TRUE(settled(v));
        nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
    }
    // Selecting the row is what loads the form, as a user's click would. A failed ASSERT here
    // leaves only this helper and the test runs on, which is one reason the tests check their
    // first editor for null after opening a page.
    void open(int page)
    {
        const int row = v->rowOfForm(formIndex(page));
        ASSERT_GE(row, 0) << page;
        nav->setCurrentRow(row);
        EXPECT_TRUE(settled(v));
    }
    // A form that isn't offered still has its row in the list, but hidden, so this asks for the
    // row's hidden state and not for its existence.
    bool shown(int page) { return !nav->isRowHidden(v->rowOfForm(formIndex(page))); }
    QString message() { return w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(); }
    // Clicks the real save button, so that the button's wiring is tested too. The second wait
    // covers work that starts only once the view has first gone quiet; without it a test could
    // read the store too early.
    void save()
    {
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
        EXPECT_TRUE(settled(v));
        EXPECT_TRUE(settled(v));
    }
};

} // namespace

// Loads the record into editors, changes one of them, saves, and compares the stored bytes from
// before and after. A form that rebuilt the record from its editors and lost bytes it doesn't show
// would fail here.
TEST(ParamWindowSystemForms, DateAndTimeShowsAndSavesOnlyTheEditedByte)
{
    // The window is declared after the connection it uses, here and in the tests below. Locals are
    // destroyed in reverse order, so the window goes first and never outlives the device it points
    // to.
    Online o;
    SysWindow win(o.d.get());
    win.open(524);
    auto* hour = editor<QSpinBox>(&win.w, "DSTSet.Hour");
    // A missing editor usually means that the page did not load, so the page's own message is
    // printed with the failure.
    ASSERT_NE(hour, nullptr) << win.message().toStdString();
    EXPECT_EQ(hour->value(), 9);
    // The year editor holds two digits, 26, not the full year.
    EXPECT_EQ(editor<QSpinBox>(&win.w, "DSTSet.Year")->value(), 26);
    EXPECT_EQ(editor<QLineEdit>(&win.w, "NtpServAddr")->text(), QStringLiteral("ntp.example.net"));
    auto* date = editor<QComboBox>(&win.w, "DateMode");
    ASSERT_NE(date, nullptr);
    // Expected texts are taken from the string table by number, so the test doesn't depend on the
    // wording.
    EXPECT_EQ(date->currentText(), LoadStringFromID(7040));
    // The two ways of giving the start of summer time exclude each other: with the month editor
    // present, the one for a plain date must not be found.
    EXPECT_NE(editor<QSpinBox>(&win.w, "DSTSet.StartMonth"), nullptr); // by week
    EXPECT_EQ(editor<QSpinBox>(&win.w, "DSTSet.StartDate.0"), nullptr);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_datetime.png"));
    // A label starting with this mark is treated as a text that was never filled in;
    // noPlaceholders() further down looks for the same mark.
    for (QLabel* l : win.w.findChildren<QLabel*>())
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("[T"))) << l->text().toStdString();
    const std::vector<uint8_t> before = o.store().record(524, 0);
    hour->setValue(15);
    win.save();
    const std::vector<uint8_t> after = o.store().record(524, 0);
    // Equal sizes come first because the loop indexes both records by the length of the old one.
    ASSERT_EQ(after.size(), before.size());
    // Byte 12 is the hour: 9 before the edit and 15 after it. The other bytes must come back as
    // the device gave them.
    for (size_t k = 0; k < before.size(); ++k)
        if (k != 12)
            ASSERT_EQ(before[k], after[k]) << k;
    EXPECT_EQ(after[12], 15);
}

TEST(ParamWindowSystemForms, InformationDisksFtpAndHiddenForms)
{
    Online o;
    // The record type has to be gone before the window is built, because the window settles which
    // forms it offers while it opens.
    o.store().remove_type(525);
    SysWindow win(o.d.get());
    EXPECT_FALSE(win.shown(525));
    EXPECT_TRUE(win.shown(502));
    EXPECT_TRUE(win.shown(503));
    win.open(502);
    auto* name = editor<QLineEdit>(&win.w, "DeviceName");
    ASSERT_NE(name, nullptr) << win.message().toStdString();
    EXPECT_EQ(name->text(), QStringLiteral("Recorder"));
    // A read-only value is a label and not an input, so it is found by its object name, "param_"
    // and the field. The address is shown with three digits in each group.
    auto* gw = win.w.findChild<QLabel*>(QStringLiteral("param_GateWay"));
    ASSERT_NE(gw, nullptr);
    EXPECT_EQ(gw->text(), QStringLiteral("010.000.000.001"));
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_devinfo.png"));
    const std::vector<uint8_t> info = o.store().record(502, 0);
    name->setText(QStringLiteral("Front door"));
    win.save();
    const std::vector<uint8_t> renamed = o.store().record(502, 0);
    // Bytes 4 to 39 are left out because they hold the name. The rest of the record must survive
    // the rename.
    for (size_t k = 0; k < info.size(); ++k)
        if (k < 4 || k >= 40)
            ASSERT_EQ(info[k], renamed[k]) << k;
    // Building the string from a pointer stops at the first zero byte. The ten characters fill
    // bytes 4 to 13, so this also proves that a zero follows at byte 14.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&renamed[4])), "Front door");

    win.open(503);
    auto* total = win.w.findChild<QLabel*>(QStringLiteral("param_HddTotalSize"));
    ASSERT_NE(total, nullptr) << win.message().toStdString();
    EXPECT_EQ(total->text(), QStringLiteral("4194304"));
    auto* disks = win.w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    if (disks) {
        EXPECT_EQ(disks->count(), 2);
        EXPECT_EQ(disks->itemText(1), LoadStringFromID(7087));
    }

    win.open(549);
    auto* pw = editor<QLineEdit>(&win.w, "FtpLoginPwd");
    ASSERT_NE(pw, nullptr) << win.message().toStdString();
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor<QLineEdit>(&win.w, "CertPwd")->echoMode(), QLineEdit::Password);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_ftp.png"));
    // Only labels are searched here. The password editors are covered by the echo mode checks
    // above.
    for (const std::string& s : zt_devsim::system_secrets())
        for (QLabel* l : win.w.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(QString::fromStdString(s))) << s;
}

// Uses a page with one record per channel, then one with a single record, and checks in both that
// a save changes nothing but the edited byte.
TEST(ParamWindowSystemForms, PtzLinksPerChannelAndTheSerialPort)
{
    Online o;
    SysWindow win(o.d.get());
    ASSERT_TRUE(win.shown(510));
    ASSERT_TRUE(win.shown(504));
    win.open(510);
    auto* channel = win.w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->count(), 4);
    // The channel is chosen before any editor is looked up, so the pointers below belong to
    // channel 1's fields.
    channel->setCurrentIndex(1);
    auto* protocol = editor<QComboBox>(&win.w, "Protocol");
    ASSERT_NE(protocol, nullptr) << win.message().toStdString();
    EXPECT_EQ(protocol->currentText(), LoadStringFromID(8859));
    EXPECT_EQ(editor<QComboBox>(&win.w, "SignalType")->currentText(), LoadStringFromID(8867));
    EXPECT_EQ(editor<QSpinBox>(&win.w, "Number")->value(), 2);
    // Lets the layout finish before the picture is taken; otherwise the screenshot could show
    // widgets at their old places.
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_ptz.png"));
    for (QLabel* l : win.w.findChildren<QLabel*>())
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("[T"))) << l->text().toStdString();
    // The records of the four channels are copied, not just the one being edited, to catch a save
    // that writes to the wrong channel or to several.
    std::vector<std::vector<uint8_t>> before;
    for (int c = 0; c < 4; ++c)
        before.push_back(o.store().record(510, c));
    editor<QSpinBox>(&win.w, "Number")->setValue(9);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    // The number sits in byte 16 of channel 1's record and goes from 2 to 9. Wherever channel and
    // byte don't both match, the old value is expected.
    for (int c = 0; c < 4; ++c) {
        const std::vector<uint8_t> after = o.store().record(510, c);
        for (size_t k = 0; k < after.size(); ++k)
            ASSERT_EQ(after[k], c == 1 && k == 16 ? 9 : before[size_t(c)][k]) << c << " " << k;
    }

    win.open(504);
    auto* flow = editor<QComboBox>(&win.w, "FlowCtrl");
    ASSERT_NE(flow, nullptr) << win.message().toStdString();
    EXPECT_EQ(editor<QComboBox>(&win.w, "KbSwitch")->currentText(), LoadStringFromID(8871));
    const std::vector<uint8_t> serial = o.store().record(504, 0);
    // The item is found by the value it stores, not by its row, so reordering the list doesn't
    // change what is tested. The value 2 must arrive in byte 10.
    flow->setCurrentIndex(flow->findData(2));
    win.save();
    const std::vector<uint8_t> after = o.store().record(504, 0);
    for (size_t k = 0; k < after.size(); ++k)
        ASSERT_EQ(after[k], k == 10 ? 2 : serial[k]) << k;
}

// Covers what the accounts page shows, which fields it lets the user edit, and what it sends. The
// last part compares two sent lists, one saved without an edit and one with a single right added.
TEST(ParamWindowSystemForms, UsersAreMaskedAndARightChangesOnlyItsAccount)
{
    Online o;
    SysWindow win(o.d.get());
    ASSERT_TRUE(win.shown(505));
    win.open(505);
    auto* accounts = win.w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(accounts->count(), 2) << win.message().toStdString();
    EXPECT_EQ(accounts->itemText(0), QStringLiteral("admin"));
    EXPECT_EQ(accounts->itemText(1), QStringLiteral("guest"));
    accounts->setCurrentIndex(1);
    auto* pw = editor<QLineEdit>(&win.w, "Password");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    // The stars are the field's actual text. Masking by echo mode alone would leave the password
    // readable through text().
    EXPECT_EQ(pw->text(), QStringLiteral("********"));
    EXPECT_EQ(editor<QLineEdit>(&win.w, "c32Password")->text(), QStringLiteral("*************"));
    QWidget* playback = win.w.findChild<QWidget*>(QStringLiteral("paramBits_PlayBackChannel"));
    ASSERT_NE(playback, nullptr);
    // Box k stands for bit k of the channel mask. Box 0 ticked and box 1 clear is the state that
    // becomes 0x03 at the end of the test.
    const QList<QCheckBox*> boxes = playback->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes.at(0)->isChecked());
    EXPECT_FALSE(boxes.at(1)->isChecked());
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_users.png"));
    for (QLabel* l : win.w.findChildren<QLabel*>()) {
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("[T"))) << l->text().toStdString();
        EXPECT_FALSE(l->text().contains(QStringLiteral("guest123")));
    }
    // text() returns the content whatever the echo mode, so this catches a stored password that is
    // merely drawn as dots.
    for (QLineEdit* e : win.w.findChildren<QLineEdit*>())
        EXPECT_FALSE(e->text().contains(QStringLiteral("guest123")));
    // The administrator's rights are the device's: shown, not editable; its names and passwords are.
    for (int account : {0, 1}) {
        // Names the account in any failure of this pass, since both passes run the same checks.
        SCOPED_TRACE(account);
        accounts->setCurrentIndex(account);
        // The mask widget is looked up again after the account changes, because the earlier
        // pointer may belong to fields that have been replaced.
        QWidget* bits = win.w.findChild<QWidget*>(QStringLiteral("paramBits_PlayBackChannel"));
        ASSERT_NE(bits, nullptr);
        // The expected state is written as a comparison: false for account 0, the administrator,
        // and true for account 1.
        EXPECT_EQ(bits->findChildren<QCheckBox*>().at(1)->isEnabled(), account != 0);
        for (const char* right : {"UserPreview", "UserRtsp", "UserSetRight_1", "UserSetRight_4096"})
            EXPECT_EQ(editor<QWidget>(&win.w, right)->isEnabled(), account != 0) << right;
        EXPECT_EQ(editor<QWidget>(&win.w, "OnivfRight")->isEnabled(), account != 0);
        EXPECT_TRUE(editor<QLineEdit>(&win.w, "UserName2")->isEnabled());
        EXPECT_TRUE(editor<QLineEdit>(&win.w, "c32Password")->isEnabled());
    }

    // Saved once unchanged for the device's bytes, then with one more playback channel.
    win.save();
    // A save with nothing edited still sends the list once. That message is the baseline, so the
    // later comparison is between two lists in the same sent format.
    ASSERT_EQ(o.dev->features().user_list_sets().size(), 1u);
    const std::vector<uint8_t> was = o.dev->features().user_list_sets().back();
    // After the save the account is chosen again and the mask widget fetched again, so that the
    // tick goes to the fields now on screen.
    accounts->setCurrentIndex(1);
    playback = win.w.findChild<QWidget*>(QStringLiteral("paramBits_PlayBackChannel"));
    ASSERT_NE(playback, nullptr);
    playback->findChildren<QCheckBox*>().at(1)->setChecked(true);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    ASSERT_EQ(o.dev->features().user_list_sets().size(), 2u);
    const std::vector<uint8_t> p = o.dev->features().user_list_sets().back();
    // u32, the 48-byte head, u32 list bytes, then per account u32 and 272 bytes.
    const size_t guest = 4 + 48 + 4 + 2 * 4 + 272;
    ASSERT_EQ(p.size(), was.size());
    // The offset comes to 336: 56 bytes before the first account, 276 for that account with its
    // leading u32, then the guest's own u32. The guest's 272 bytes end at 608, so the list must be
    // at least that long before it is indexed.
    ASSERT_GE(p.size(), guest + 272);
    // Byte 384 is the playback mask. It gains bit 1 and goes from 0x01 to 0x03.
    EXPECT_EQ(p[guest + 48], 0x03);
    // The password is read from byte 344 with an explicit length of eight, so the check doesn't
    // rely on a terminating zero. The stars shown in the editor must not be sent in its place.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[guest + 8]), 8), std::string("guest123", 8))
        << "the placeholder keeps the stored password";
    // Everything but the mask byte must match the unedited save, including the administrator's
    // account and the head of the list.
    for (size_t k = 0; k < p.size(); ++k)
        if (k != guest + 48)
            ASSERT_EQ(p[k], was[k]) << k;
}

// Fills the simulator's log, then searches through the page three times: the whole day, one type,
// and a span with no entries. It checks both the rows shown and the condition that reached the
// device.
TEST(ParamWindowSystemForms, DeviceLogByRangeAndType)
{
    Online o;
    std::vector<zt_devsim::DeviceLogEntry> entries;
    // Seven entries, one for each type from 0 to 6. The hour is 8 plus the type, so a row's time
    // tells which entry it came from.
    for (int type = 0; type <= 6; ++type) {
        zt_devsim::DeviceLogEntry e;
        e.year = 2026;
        e.month = 3;
        e.day = 5;
        e.hour = 8 + type;
        e.minute = 5;
        e.second = 9;
        e.main_type = type;
        e.operation = 10 + type;
        e.channel = 1;
        e.user = "operator1";
        e.ip = "192.168.1.77";
        entries.push_back(e);
    }
    o.dev->features().set_device_log(entries);
    SysWindow win(o.d.get());
    ASSERT_TRUE(win.shown(160608));
    win.open(160608);
    auto* form = win.w.findChild<ZtDevLogForm*>(QStringLiteral("devLogForm"));
    ASSERT_NE(form, nullptr);
    auto* from = win.w.findChild<QDateTimeEdit*>(QStringLiteral("devLogFrom"));
    auto* to = win.w.findChild<QDateTimeEdit*>(QStringLiteral("devLogTo"));
    auto* type = win.w.findChild<QComboBox*>(QStringLiteral("devLogType"));
    auto* table = win.w.findChild<QTableWidget*>(QStringLiteral("devLogTable"));
    // The pointers are checked together here because everything below uses them without another
    // check.
    ASSERT_TRUE(from && to && type && table);
    // Clicks the button and waits until the form is idle again. This relies on isBusy() being true
    // by the time the click returns; if the search began later, the wait would end at once and the
    // old rows would be checked.
    auto search = [&] {
        QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("devLogSearch")), Qt::LeftButton);
        EXPECT_TRUE(clienttest::waitFor([&] { return !form->isBusy(); }, 40000));
    };
    from->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    to->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)));
    search();
    // Rows keep the order of the log. Row 0 is type 0 at 8 + 0 hours, hence 08:05:09, and row 6 is
    // the last entry.
    ASSERT_EQ(table->rowCount(), 7) << win.w.findChild<QLabel*>(QStringLiteral("devLogMessage"))->text().toStdString();
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("2026-03-05 08:05:09"));
    EXPECT_EQ(table->item(6, 4)->text(), QStringLiteral("192.168.1.77"));
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_devlog.png"));
    // The condition the device read: the span and the type chosen.
    type->setCurrentIndex(type->findData(2));
    search();
    // Read after the second search, so back() is the search with the type filter and not the one
    // for the whole day.
    const auto searches = o.dev->features().device_log_searches();
    ASSERT_FALSE(searches.empty());
    EXPECT_EQ(searches.back().start, "2026-03-05 00:00:00");
    EXPECT_EQ(searches.back().end, "2026-03-05 23:59:59");
    EXPECT_EQ(searches.back().main_type, 2);
    // Column 1 holds the type as text, so the rows found for type 2 must carry that type's name.
    for (int r = 0; r < table->rowCount(); ++r)
        EXPECT_EQ(table->item(r, 1)->text(), LoadStringFromID(1)) << r;
    // Nothing found: no rows, and the page says so.
    from->setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // The entries are dated 5 March 2026, so this span from January 2025 can't match one of them.
    to->setDateTime(QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
    type->setCurrentIndex(0);
    search();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(win.w.findChild<QLabel*>(QStringLiteral("devLogMessage"))->text(), LoadStringFromID(816));
}

// A range whose entries do not fit one answer asks for a narrower search
// rather than saying the log could not be read.
TEST(ParamWindowSystemForms, DeviceLogTooWideAsksToNarrow)
{
    Online o;
    std::vector<zt_devsim::DeviceLogEntry> entries;
    // One entry per second from midnight. The last one, number 29999, falls at 08:19:59, so they
    // fit in a single day and a search over that day has to return them all. The long user name
    // adds to the size of the answer.
    for (int i = 0; i < 30000; ++i) {
        zt_devsim::DeviceLogEntry e;
        e.year = 2026;
        e.month = 3;
        e.day = 5;
        e.hour = i / 3600 % 24;
        e.minute = i / 60 % 60;
        e.second = i % 60;
        e.main_type = 1;
        e.operation = 11;
        e.channel = 1;
        e.user = "operator-with-a-long-name";
        e.ip = "192.168.100.177";
        entries.push_back(e);
    }
    o.dev->features().set_device_log(entries);
    SysWindow win(o.d.get());
    win.open(160608);
    auto* form = win.w.findChild<ZtDevLogForm*>(QStringLiteral("devLogForm"));
    ASSERT_NE(form, nullptr);
    win.w.findChild<QDateTimeEdit*>(QStringLiteral("devLogFrom"))->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    win.w.findChild<QDateTimeEdit*>(QStringLiteral("devLogTo"))->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("devLogSearch")), Qt::LeftButton);
    // The limit is longer than in the test above because far more entries are involved.
    EXPECT_TRUE(clienttest::waitFor([&] { return !form->isBusy(); }, 60000));
    // The message must differ from the one for an empty result, and the table must hold no rows,
    // so a partial list can't be mistaken for the whole log.
    EXPECT_EQ(win.w.findChild<QLabel*>(QStringLiteral("devLogMessage"))->text(), LoadStringFromID(9952));
    EXPECT_EQ(win.w.findChild<QTableWidget*>(QStringLiteral("devLogTable"))->rowCount(), 0);
}

// The page mixes two kinds of data: fields of the main record and a mask kept in the entries that
// follow it. The test edits both and checks each where it is stored.
TEST(ParamWindowSystemForms, FtpUploadKindsContinuousVideoAndPictures)
{
    Online o;
    SysWindow win(o.d.get());
    win.open(549);
    // The number in the object name is the value of the bit, not its position: 0x06 is 4 plus 2,
    // so both boxes start ticked.
    auto* stream = win.w.findChild<QCheckBox*>(QStringLiteral("param_ReqTypeMask_4"));
    auto* pictures = win.w.findChild<QCheckBox*>(QStringLiteral("param_ReqTypeMask_2"));
    ASSERT_TRUE(stream && pictures) << win.message().toStdString();
    EXPECT_TRUE(stream->isChecked()); // the last entry's 0x06
    EXPECT_TRUE(pictures->isChecked());
    auto* size = editor<QComboBox>(&win.w, "PicResolution");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->currentText(), QStringLiteral("1920x1080"));
    EXPECT_EQ(editor<QComboBox>(&win.w, "MaxPackInterval")->currentData().toInt(), 2);
    QWidget* channels = win.w.findChild<QWidget*>(QStringLiteral("paramBits_NormalVideoSwitch"));
    ASSERT_NE(channels, nullptr);
    const QList<QCheckBox*> boxes = channels->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes.at(3)->isChecked());
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_ftp_uploads.png"));
    const std::vector<uint8_t> before = o.store().record(549, 0);
    pictures->setChecked(false);
    // Clears bit 3 of the channel mask, which takes byte 8742 from 0x0F to 0x07.
    boxes.at(3)->setChecked(false);
    size->setCurrentIndex(size->findData(3));
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(549, 0);
    ASSERT_EQ(after.size(), before.size());
    // Two bytes are excepted though three edits were made, because the picture box belongs to the
    // entry and must leave the main record alone.
    for (size_t k = 0; k < after.size(); ++k)
        if (k != 8742 && k != 8737)
            ASSERT_EQ(after[k], before[k]) << k;
    EXPECT_EQ(after[8742], 0x07);
    EXPECT_EQ(after[8737], 3);
    const auto entries = o.store().entries(549);
    ASSERT_FALSE(entries.empty());
    // Removing the picture bit from 0x06 leaves 0x04. Byte 9 of the entry holds this mask.
    EXPECT_EQ(entries.front()[9], 0x04) << "one entry sent: the last one read, its picture bit off";
}

TEST(ParamWindowSystemForms, PlatformFormsWithMaskedPasswordsAndOneIdPerChannel)
{
    Online o;
    // Removed before the window opens, so that the missing page is already known when the rows are
    // first checked.
    o.store().remove_type(810);
    SysWindow win(o.d.get());
    EXPECT_FALSE(win.shown(810)) << "the device does not answer the centre report";
    for (int page : {529, 709, 722})
        EXPECT_TRUE(win.shown(page)) << page;
    // Collects the text of labels and of editors that show their content. Password editors are
    // left out because their text isn't drawn on screen. findChildren() also returns hidden
    // widgets, so text that is present but not visible is searched as well.
    auto visibleTexts = [&] {
        QStringList all;
        for (QLabel* l : win.w.findChildren<QLabel*>())
            all << l->text();
        for (QLineEdit* e : win.w.findChildren<QLineEdit*>())
            if (e->echoMode() == QLineEdit::Normal)
                all << e->text();
        return all;
    };
    // Looks at the widgets that exist when it is called, so it has to be called again after each
    // page is opened.
    auto checkTexts = [&] {
        for (const QString& t : visibleTexts()) {
            EXPECT_FALSE(t.startsWith(QStringLiteral("[T"))) << t.toStdString();
            for (const std::string& s : zt_devsim::platform_secrets())
                EXPECT_FALSE(t.contains(QString::fromStdString(s))) << s;
        }
    };

    win.open(529);
    auto* address = editor<QLineEdit>(&win.w, "PlatAddr");
    ASSERT_NE(address, nullptr) << win.message().toStdString();
    EXPECT_EQ(address->text(), QStringLiteral("platform.example.net"));
    auto* transport = editor<QComboBox>(&win.w, "PlatProtocol");
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->currentText(), LoadStringFromID(6834));
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_platform.png"));
    checkTexts();
    const std::vector<uint8_t> plat = o.store().record(529, 0);
    editor<QSpinBox>(&win.w, "PlatPort")->setValue(7700);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> platAfter = o.store().record(529, 0);
    // Bytes 76 and 77 hold the port, low byte first. 7700 is 0x1E14, so they become 0x14 and 0x1E.
    for (size_t k = 0; k < plat.size(); ++k)
        if (k < 76 || k > 77)
            ASSERT_EQ(platAfter[k], plat[k]) << k;
    EXPECT_EQ(platAfter[76] | platAfter[77] << 8, 7700);

    win.open(709);
    auto* password = editor<QLineEdit>(&win.w, "passwd");
    ASSERT_NE(password, nullptr) << win.message().toStdString();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor<QLineEdit>(&win.w, "platform_ip")->text(), QStringLiteral("10.20.30.240"));
    // The port is shown as a signed number. In sixteen bits, -25536 has the same pattern as 40000,
    // since 40000 - 65536 = -25536.
    EXPECT_EQ(editor<QSpinBox>(&win.w, "remotePort")->value(), -25536);
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_power_grid.png"));
    checkTexts();
    const std::vector<uint8_t> grid = o.store().record(709, 0);
    editor<QLineEdit>(&win.w, "platform_ip")->setText(QStringLiteral("10.20.30.9"));
    win.save();
    const std::vector<uint8_t> gridAfter = o.store().record(709, 0);
    for (size_t k = 0; k < grid.size(); ++k)
        ASSERT_EQ(gridAfter[k], k == 2311 ? 9 : grid[k]) << k;

    win.open(722);
    // The fields are numbered from 0, so four channels give 0 to 3 and number 4 must not be found.
    ASSERT_NE(editor<QLineEdit>(&win.w, "channel_nvr_id.3"), nullptr) << win.message().toStdString();
    EXPECT_EQ(editor<QLineEdit>(&win.w, "channel_nvr_id.4"), nullptr) << "the device has four channels";
    EXPECT_EQ(editor<QLineEdit>(&win.w, "pwd")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor<QLineEdit>(&win.w, "channel_nvr_id.1")->text(), QStringLiteral("34020000001310000011"));
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_gb28181.png"));
    checkTexts();
    const std::vector<uint8_t> sip = o.store().record(722, 0);
    // Index 3 is the fourth channel.
    auto* third = editor<QLineEdit>(&win.w, "channel_nvr_id.3");
    third->setText(QStringLiteral("34020000001310000013"));
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> sipAfter = o.store().record(722, 0);
    const std::string id = "34020000001310000013";
    // Channel ids start at byte 168 and take 64 bytes each, so index 3 covers bytes 360 to 423.
    // The neighbouring ids are part of the comparison and must stay as they were.
    for (size_t k = 0; k < sip.size(); ++k)
        if (k < 168 + 64 * 3 || k >= 168 + 64 * 4)
            ASSERT_EQ(sipAfter[k], sip[k]) << k;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sipAfter[168 + 64 * 3])), id);
}

// One mask in the record says which report types are ticked and another says which are offered.
// The test edits the first through the page, then changes the second in the simulator and reloads.
TEST(ParamWindowSystemForms, CentreReportOffersOnlyTheDevicesReportTypes)
{
    Online o;
    SysWindow win(o.d.get());
    ASSERT_TRUE(win.shown(810));
    win.open(810);
    auto* period = editor<QComboBox>(&win.w, "ReportPeriod");
    ASSERT_NE(period, nullptr) << win.message().toStdString();
    EXPECT_EQ(period->currentText(), LoadStringFromID(7037));
    EXPECT_TRUE(editor<QCheckBox>(&win.w, "EnableReport")->isChecked()) << "the device's 255";
    // The box names carry the bit's value, so bit 3 is param_ReportType_8. Bits 0, 2 and 4 are
    // ticked, which makes 0x15.
    for (int bit = 0; bit < 10; ++bit) {
        auto* c = win.w.findChild<QCheckBox*>(QStringLiteral("param_ReportType_%1").arg(1 << bit));
        ASSERT_NE(c, nullptr) << bit;
        EXPECT_EQ(c->isChecked(), bit == 0 || bit == 2 || bit == 4) << bit;
    }
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_centre_report.png"));
    for (QLabel* l : win.w.findChildren<QLabel*>())
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("[T"))) << l->text().toStdString();
    const std::vector<uint8_t> before = o.store().record(810, 0);
    win.w.findChild<QCheckBox*>(QStringLiteral("param_ReportType_4"))->setChecked(false);
    win.w.findChild<QCheckBox*>(QStringLiteral("param_ReportType_512"))->setChecked(true);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(810, 0);
    // Both edits fall in bytes 144 and 145, the low half of the ticked mask, so the rest must be
    // unchanged.
    for (size_t k = 0; k < before.size(); ++k)
        if (k < 144 || k > 145)
            ASSERT_EQ(after[k], before[k]) << k;
    // 0x0015 without bit 2 is 0x0011, and bit 9 adds 0x0200, giving 0x0211.
    EXPECT_EQ(after[144] | after[145] << 8, 0x0211) << "bit 2 off, bit 9 on, the top bit kept";
    // No box stands for this bit, so it survives only if the save changes the old mask and doesn't
    // build a new one from the boxes.
    EXPECT_EQ(after[147], 0x80);

    // A device offering two types shows two.
    std::vector<uint8_t> fewer = after;
    // Bytes 140 to 143 are the offered mask. 0x03 leaves bits 0 and 1, so the boxes named 1 and 2
    // remain and the one named 4 goes.
    fewer[140] = 0x03;
    fewer[141] = fewer[142] = fewer[143] = 0;
    o.store().set_record(810, 0, fewer);
    // The store was changed behind the window's back, so the page has to be refreshed before it
    // can show the difference.
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramRefresh")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_NE(win.w.findChild<QCheckBox*>(QStringLiteral("param_ReportType_2")), nullptr);
    EXPECT_EQ(win.w.findChild<QCheckBox*>(QStringLiteral("param_ReportType_4")), nullptr);
}

namespace {

// Counts the messages the simulator has received with type 216 for the given page. The list also
// holds earlier messages, so callers take the count before an action and compare against it.
size_t setCount(Online& o, uint16_t type)
{
    size_t n = 0;
    for (const auto& m : o.dev->messages())
        n += m.type == 216 && m.sub == type;
    return n;
}

// Checks the items of the combo boxes as well as the labels, including items not currently
// selected, which a screenshot would not show.
void noPlaceholders(QWidget* w)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("[T"))) << l->text().toStdString();
    for (QComboBox* c : w->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            EXPECT_FALSE(c->itemText(i).startsWith(QStringLiteral("[T"))) << c->itemText(i).toStdString();
}

} // namespace

// Takes a page with several entries, then a page with two tabs whose records are stored
// separately. Each save is checked byte by byte against the record or entry it should touch.
TEST(ParamWindowCloudForms, StreamProtocolsAndTheCloudDriveWithItsMail)
{
    Online o;
    SysWindow win(o.d.get());
    ASSERT_TRUE(win.shown(589));
    ASSERT_TRUE(win.shown(563));
    EXPECT_FALSE(win.shown(805)) << "a device without the edition's page";

    win.open(589);
    auto* entries = win.w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_EQ(entries->count(), 4) << win.message().toStdString();
    EXPECT_EQ(entries->itemText(2), QStringLiteral("Custom 3"));
    // Selects the second entry; the path and the ports below are that entry's own.
    entries->setCurrentIndex(1);
    auto* path = editor<QLineEdit>(&win.w, "MainSourcePath");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), QStringLiteral("/live/main/1"));
    EXPECT_EQ(editor<QComboBox>(&win.w, "MainTransmisson")->currentText(), LoadStringFromID(6835));
    EXPECT_NE(editor<QSpinBox>(&win.w, "SubPort"), nullptr) << "entry 1 has its sub stream on";
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_stream_protocols.png"));
    noPlaceholders(&win.w);
    const auto before = o.store().entries(589);
    path->setText(QStringLiteral("/live/main/one"));
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const auto after = o.store().entries(589);
    ASSERT_EQ(after.size(), 4u);
    // The path starts at byte 36 of entry 1. "/live/main/" fills bytes 36 to 46 and stays the
    // same; "1" becomes "one" in bytes 47 to 49 and the ending zero moves to byte 50. Hence just
    // 47 to 50 are excepted.
    for (size_t e = 0; e < 4; ++e)
        for (size_t k = 0; k < 284; ++k)
            if (e != 1 || k < 47 || k > 50)
                ASSERT_EQ(after[e][k], before[e][k]) << e << " " << k;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[1][36])), "/live/main/one");

    // The drive upload: the keys of the service in use, masked; the mail account as its tab.
    win.open(563);
    // The page offers the key of the service in use, number 1, so the editor for number 0 must be
    // absent.
    EXPECT_EQ(editor<QLineEdit>(&win.w, "key0"), nullptr);
    auto* key = editor<QLineEdit>(&win.w, "key1");
    ASSERT_NE(key, nullptr) << win.message().toStdString();
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor<QLineEdit>(&win.w, "secret1")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor<QComboBox>(&win.w, "CloudType")->currentText(), LoadStringFromID(7156));
    auto* tabs = win.w.findChild<QTabBar*>(QStringLiteral("paramTabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), LoadStringFromID(7162));
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_cloud_drive.png"));
    noPlaceholders(&win.w);
    const std::vector<uint8_t> drive = o.store().record(563, 0);
    QWidget* channels = win.w.findChild<QWidget*>(QStringLiteral("paramBits_Channel"));
    ASSERT_NE(channels, nullptr);
    const QList<QCheckBox*> boxes = channels->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes.at(2)->isChecked());
    boxes.at(1)->setChecked(true);
    win.save();
    const std::vector<uint8_t> saved = o.store().record(563, 0);
    // Bits 0 and 2 were set, which is 0x05. Ticking box 1 gives 0x07 in byte 424.
    for (size_t k = 0; k < saved.size(); ++k)
        ASSERT_EQ(saved[k], k == 424 ? 0x07 : drive[k]) << k << " (the mask's top bit and the other keys kept)";

    tabs->setCurrentIndex(1);
    // The second tab loads a record of its own, type 564, so the view has to settle again before
    // its editors are looked up.
    EXPECT_TRUE(settled(win.v));
    auto* pw = editor<QLineEdit>(&win.w, "SendEmailPW");
    ASSERT_NE(pw, nullptr) << win.message().toStdString();
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    const std::vector<uint8_t> mail = o.store().record(564, 0);
    editor<QSpinBox>(&win.w, "Port")->setValue(587);
    win.save();
    const std::vector<uint8_t> m = o.store().record(564, 0);
    // The port is in bytes 220 and 221, low byte first: 587 is 0x024B, so they become 0x4B and
    // 0x02.
    for (size_t k = 0; k < m.size(); ++k)
        if (k != 220 && k != 221)
            ASSERT_EQ(m[k], mail[k]) << k;
    EXPECT_EQ(m[220] | m[221] << 8, 587);
    for (const std::string& s : zt_devsim::cloud_secrets())
        for (QLabel* l : win.w.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(QString::fromStdString(s))) << s;
}

// Here the on/off switch sits in a head shared by the channels, while the drive name belongs to
// one channel's entry. The test edits one on channel 0 and the other on channel 2, then saves
// once.
TEST(ParamWindowCloudForms, TheEditionCloudTakesTheDrivesPlaceAndSavesTheShownChannel)
{
    Online o;
    // Added before the window is built, because the window picks between this page and the drive
    // page, 563, as it opens.
    zt_devsim::add_cloud_records(o.store(), true);
    SysWindow win(o.d.get());
    ASSERT_TRUE(win.shown(805));
    EXPECT_FALSE(win.shown(563));
    win.open(805);
    auto* channel = win.w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_EQ(channel->count(), 4) << win.message().toStdString();
    auto* token = editor<QLineEdit>(&win.w, "Dropboxtoken");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->echoMode(), QLineEdit::Password);
    auto* status = editor<QComboBox>(&win.w, "CloudStatus");
    ASSERT_NE(status, nullptr);
    // The status is information from the device, so its combo box is shown disabled.
    EXPECT_FALSE(status->isEnabled());
    EXPECT_EQ(status->currentText(), LoadStringFromID(7165));
    EXPECT_EQ(editor<QComboBox>(&win.w, "VideoType")->currentText(), LoadStringFromID(7173));
    EXPECT_EQ(editor<QComboBox>(&win.w, "CloudOverwrite")->currentText(), LoadStringFromID(1102));
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_cloud_edition.png"));
    noPlaceholders(&win.w);
    for (const std::string& s : zt_devsim::cloud_secrets())
        for (QLabel* l : win.w.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(QString::fromStdString(s))) << s;

    // The switch turned on channel 0 holds on channel 2, whose record the save names.
    const std::vector<uint8_t> head = o.store().record(805, 0);
    // Head and entries are kept apart, as the two edits land in different places.
    const auto entries = o.store().entries(805);
    // Not saved yet. The change has to survive the switch to another channel below, because it
    // doesn't belong to channel 0 alone.
    editor<QCheckBox>(&win.w, "cloudEnable")->setChecked(false);
    channel->setCurrentIndex(2);
    EXPECT_FALSE(editor<QCheckBox>(&win.w, "cloudEnable")->isChecked());
    editor<QLineEdit>(&win.w, "DriveName")->setText(QStringLiteral("Yard"));
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> h = o.store().record(805, 0);
    // The switch is byte 133 of the head and goes to 0.
    for (size_t k = 0; k < h.size(); ++k)
        ASSERT_EQ(h[k], k == 133 ? 0 : head[k]) << k;
    const auto after = o.store().entries(805);
    ASSERT_EQ(after.size(), 4u);
    // The name takes bytes 36 to 99 of entry 2. The other channels' entries, and the rest of this
    // one, must be as before.
    for (size_t e = 0; e < 4; ++e)
        for (size_t k = 0; k < 164; ++k)
            if (e != 2 || k < 36 || k >= 100)
                ASSERT_EQ(after[e][k], entries[e][k]) << e << " " << k;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[2][36])), "Yard");
}

// Visits three pages. The middle one asks for confirmation before it sends anything, so the test
// replaces the question with its own function and counts the messages sent.
TEST(ParamWindowSystemForms, UpgradeRestoreWithItsConfirmationAndSystemId)
{
    Online o;
    SysWindow win(o.d.get());
    ASSERT_TRUE(win.shown(556));
    ASSERT_TRUE(win.shown(521));
    ASSERT_TRUE(win.shown(558));

    win.open(556);
    auto* prompt = editor<QCheckBox>(&win.w, "AutoUpgradePrompt");
    ASSERT_NE(prompt, nullptr) << win.message().toStdString();
    EXPECT_EQ(win.w.findChild<QLabel*>(QStringLiteral("param_SoftwareVer"))->text(), QStringLiteral("V8.2.4.1-20260914"));
    const std::vector<uint8_t> upgrade = o.store().record(556, 0);
    prompt->setChecked(true);
    win.save();
    const std::vector<uint8_t> u = o.store().record(556, 0);
    // The prompt box is byte 5 of the record, which becomes 1.
    for (size_t k = 0; k < u.size(); ++k)
        ASSERT_EQ(u[k], k == 5 ? 1 : upgrade[k]) << k;

    // The restore: every group unchecked at first; a declined question sends nothing.
    win.open(521);
    auto* network = editor<QComboBox>(&win.w, "NetworkSet_flag");
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->currentText(), LoadStringFromID(7191));
    for (const char* k : {"DisplaySet_flag", "RecordSet_flag", "Pairing_flag"})
        EXPECT_FALSE(editor<QCheckBox>(&win.w, k)->isChecked()) << k;
    // The page is itself a restore, so the window's general defaults button must not be visible on
    // it.
    EXPECT_FALSE(win.w.findChild<QPushButton*>(QStringLiteral("paramDefaults"))->isVisible());
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_restore.png"));
    noPlaceholders(&win.w);
    int asked = 0;
    bool answer = false;
    // Takes the place of the real question, which would wait for a user. It counts the calls and
    // returns whatever answer holds at that moment, so the test can decline first and accept
    // later. It refers to local variables, so it must be removed before they go out of scope.
    ZtParamView::s_askQuestion = [&](QWidget* parent, int text) {
        ++asked;
        EXPECT_EQ(text, 7193);
        // The question as the operator sees it.
        QMessageBox box(QMessageBox::Question, LoadStringFromID(6000), LoadStringFromID(text),
                        QMessageBox::Yes | QMessageBox::No, parent);
        // show() returns at once, unlike exec(), so the box can be pictured without blocking the
        // test.
        box.show();
        box.grab().save(clienttest::outputDir() + QStringLiteral("/param_restore_confirm.png"));
        return answer;
    };
    network->setCurrentIndex(network->findData(2));
    editor<QCheckBox>(&win.w, "Pairing_flag")->setChecked(true);
    // Taken just before the first attempt. Declining must leave the count at n, and accepting must
    // raise it by exactly one.
    const size_t n = setCount(o, 521);
    win.save();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(setCount(o, 521), n);
    answer = true;
    win.save();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(setCount(o, 521), n + 1);
    const std::vector<uint8_t> r = o.store().record(521, 0);
    // Bytes 4 to 12 are the nine flags. The network choice 2 is at byte 6 and the pairing flag at
    // byte 12. The extra parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 4, r.begin() + 13), (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 1}));
    // Started afresh: the next restore carries nothing of this one.
    EXPECT_FALSE(editor<QCheckBox>(&win.w, "Pairing_flag")->isChecked());
    editor<QCheckBox>(&win.w, "DisplaySet_flag")->setChecked(true);
    win.save();
    const std::vector<uint8_t> r2 = o.store().record(521, 0);
    // Now just the display flag at byte 4 is set. The 2 and the 1 of the previous restore must be
    // back to zero, or this save would repeat that restore in part.
    EXPECT_EQ(std::vector<uint8_t>(r2.begin() + 4, r2.begin() + 13), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The hook is static and outlives the test, while the function in it refers to asked and
    // answer. Clearing it here keeps later saves from calling into variables that no longer exist.
    ZtParamView::s_askQuestion = nullptr;

    win.open(558);
    auto* id = editor<QSpinBox>(&win.w, "systemID");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->value(), 117);
    id->setValue(42);
    win.save();
    const std::vector<uint8_t> s = o.store().record(558, 0);
    // Four bytes from offset 4, lowest first, so 42 is in byte 4 and the other three are zero.
    EXPECT_EQ(s[4] | s[5] << 8 | s[6] << 16 | s[7] << 24, 42);
}

// Tours are stored inside the same channel records as page 510. The test edits one point of one
// tour, saves, then does the same for another channel and checks that neither save reaches the
// other's record.
TEST(ParamWindowSystemForms, PtzToursOfOneChannelAtATime)
{
    Online o;
    SysWindow win(o.d.get());
    // The tour form is found by its place, directly after the form of page 510, so this line
    // depends on the order of the forms table.
    const int row = win.v->rowOfForm(formIndex(510) + 1);
    ASSERT_GE(row, 0);
    ASSERT_FALSE(win.nav->isRowHidden(row));
    win.nav->setCurrentRow(row);
    auto* form = win.w.findChild<ZtPtzTourForm*>();
    ASSERT_NE(form, nullptr);
    // This form loads and saves by itself, so the waits ask the form whether it is busy instead of
    // using settled().
    ASSERT_TRUE(clienttest::waitFor([form] { return !form->isBusy(); }, 30000));
    // Finds the spin box for point p and column c, both from 0. Column 0 is the preset, and the
    // three columns are stored in consecutive bytes.
    auto cell = [&](int p, int c) { return win.w.findChild<QSpinBox*>(QStringLiteral("ptzTour_%1_%2").arg(p).arg(c)); };
    // Channel 0's first tour: presets 1 to 3.
    EXPECT_EQ(cell(2, 0)->value(), 3);
    EXPECT_EQ(cell(2, 2)->value(), 15);
    auto* tour = win.w.findChild<QComboBox*>(QStringLiteral("ptzTourNumber"));
    // Tours are counted from 1 on screen and from 0 in the list, so row 1 reads as number 2.
    EXPECT_EQ(tour->itemText(1), LoadStringFromID(7196).arg(2));
    tour->setCurrentIndex(1);
    EXPECT_EQ(cell(0, 0)->value(), 11);
    cell(4, 0)->setValue(7);
    cell(4, 1)->setValue(5);
    cell(4, 2)->setValue(30);
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_ptz_tours.png"));
    noPlaceholders(&win.w);
    const std::vector<uint8_t> before = o.store().record(510, 0);
    const std::vector<uint8_t> other = o.store().record(510, 1);
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("ptzTourSave")), Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([form] { return !form->isBusy(); }, 30000));
    EXPECT_EQ(win.w.findChild<QLabel*>(QStringLiteral("ptzTourMessage"))->text(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(510, 0);
    // Tours start at byte 276 with 128 bytes each and 4 bytes per point. Tour 1, point 4 is
    // therefore 276 + 128 + 16 = 420, and bytes 420 to 422 take 7, 5 and 30.
    const size_t at = 276 + 128 + 4 * 4;
    for (size_t k = 0; k < after.size(); ++k)
        ASSERT_EQ(after[k], k == at ? 7 : k == at + 1 ? 5 : k == at + 2 ? 30 : before[k]) << k;
    EXPECT_EQ(o.store().record(510, 1), other);

    // Another channel is read before anything of it is shown or saved.
    auto* channel = win.w.findChild<QComboBox*>(QStringLiteral("ptzTourChannel"));
    ASSERT_EQ(channel->count(), 4);
    channel->setCurrentIndex(1);
    ASSERT_TRUE(clienttest::waitFor([form] { return !form->isBusy(); }, 30000));
    // The same cell was set to 7 for channel 0. A 0 here shows that the value came from channel
    // 1's record and was not left over.
    EXPECT_EQ(cell(4, 0)->value(), 0);
    cell(0, 0)->setValue(9);
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("ptzTourSave")), Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([form] { return !form->isBusy(); }, 30000));
    // Byte 404 is point 0 of tour 1, so the tour chosen earlier stays selected when the channel
    // changes.
    EXPECT_EQ(o.store().record(510, 1)[276 + 128], 9);
    // The second save must leave channel 0 exactly as the first one stored it.
    EXPECT_EQ(o.store().record(510, 0), after);
}

// A recorder as the demo runs it: the login account and two operators, and
// days of its own log with entries of every type, read through the pages.
TEST(ParamWindowSystemForms, TheDemosOperatorsAndDaysOfDeviceLog)
{
    Online o;
    o.dev->features().set_accounts(zt_devsim::two_operators());
    // The time is read once and used for both the log and the search range, so the two agree even
    // if midnight passes during the test.
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<zt_devsim::DeviceLogEntry> log = zt_devsim::device_log_of_days(3, now.toSecsSinceEpoch());
    o.dev->features().set_device_log(log);
    SysWindow win(o.d.get());

    win.open(505);
    auto* accounts = win.w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(accounts->count(), 3) << win.message().toStdString();
    EXPECT_EQ(accounts->itemText(0), QStringLiteral("admin"));
    EXPECT_EQ(accounts->itemText(1), QStringLiteral("operator1"));
    EXPECT_EQ(accounts->itemText(2), QStringLiteral("operator2"));
    for (int k = 1; k < 3; ++k) {
        accounts->setCurrentIndex(k);
        auto* pw = editor<QLineEdit>(&win.w, "Password");
        ASSERT_NE(pw, nullptr);
        EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
        QWidget* playback = win.w.findChild<QWidget*>(QStringLiteral("paramBits_PlayBackChannel"));
        ASSERT_NE(playback, nullptr);
        const QList<QCheckBox*> boxes = playback->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 4);
        EXPECT_TRUE(boxes.at(0)->isChecked()) << k;
        // The condition is true for operator1 alone.
        EXPECT_EQ(boxes.at(1)->isChecked(), k == 1) << "operator1 plays back channels 1 and 2, operator2 channel 1";
        for (const auto& a : zt_devsim::two_operators())
            for (QLineEdit* e : win.w.findChildren<QLineEdit*>())
                EXPECT_FALSE(e->text().contains(QString::fromStdString(a.password)));
    }

    win.open(160608);
    auto* form = win.w.findChild<ZtDevLogForm*>(QStringLiteral("devLogForm"));
    auto* from = win.w.findChild<QDateTimeEdit*>(QStringLiteral("devLogFrom"));
    auto* to = win.w.findChild<QDateTimeEdit*>(QStringLiteral("devLogTo"));
    auto* type = win.w.findChild<QComboBox*>(QStringLiteral("devLogType"));
    auto* table = win.w.findChild<QTableWidget*>(QStringLiteral("devLogTable"));
    ASSERT_TRUE(form && from && to && type && table);
    auto search = [&] {
        QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("devLogSearch")), Qt::LeftButton);
        EXPECT_TRUE(clienttest::waitFor([&] { return !form->isBusy(); }, 40000));
    };
    // Two days back plus today makes the three days of the log. If today is the 5th, the span
    // starts on the 3rd.
    const QDate first = now.date().addDays(-2);
    from->setDateTime(QDateTime(first, QTime(0, 0)));
    to->setDateTime(QDateTime(now.date(), QTime(23, 59, 59)));
    type->setCurrentIndex(type->findData(255));
    search();
    // Value 255 stands for no type filter, so the row count must equal the size of the generated
    // log.
    ASSERT_EQ(table->rowCount(), int(log.size())) << win.w.findChild<QLabel*>(QStringLiteral("devLogMessage"))->text().toStdString();
    // A set keeps one copy of each name, so its size is the number of different types seen.
    QSet<QString> names;
    for (int r = 0; r < table->rowCount(); ++r)
        names << table->item(r, 1)->text();
    EXPECT_EQ(names.size(), 8) << "entries of every log type";
    // Each type by itself over the first day alone: that day's entries of the type, with their details.
    to->setDateTime(QDateTime(first, QTime(23, 59, 59)));
    // The expected count is worked out from the generated log with the same type and day, so it
    // stays right whatever day the test runs on.
    for (int t = 0; t <= 7; ++t) {
        SCOPED_TRACE(t);
        type->setCurrentIndex(type->findData(t));
        search();
        int expected = 0;
        for (const auto& e : log)
            expected += e.main_type == t && QDate(e.year, e.month, e.day) == first;
        // At least one entry is required, because the checks below read row 0 and a type without
        // entries would prove nothing.
        ASSERT_GE(expected, 1);
        ASSERT_EQ(table->rowCount(), expected);
        for (int r = 0; r < table->rowCount(); ++r) {
            EXPECT_TRUE(table->item(r, 0)->text().startsWith(first.toString(QStringLiteral("yyyy-MM-dd"))));
            // The rows must carry the same name as the filter that found them.
            EXPECT_EQ(table->item(r, 1)->text(), type->currentText());
            // Alarms name their channel and storage its disk; the system the clock's change, records their span.
            if (t != 1 && t != 7)
                EXPECT_FALSE(table->item(r, 5)->text().isEmpty()) << table->item(r, 0)->text().toStdString();
        }
        // The leading space ties the match to a time that follows something else, such as a date,
        // within the details column.
        if (t == 0)
            EXPECT_TRUE(table->item(0, 5)->text().contains(QStringLiteral(" 00:28:00"))) << table->item(0, 5)->text().toStdString();
        if (t == 4)
            EXPECT_TRUE(table->item(0, 5)->text().contains(QStringLiteral(" 12:00:00"))) << table->item(0, 5)->text().toStdString();
    }
    settleLayout(&win.w);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_devlog_demo.png"));
}
