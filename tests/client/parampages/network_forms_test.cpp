// The network forms of the remote settings window against the simulator:
// the values shown, masked secrets and read-only editors, the e-mail
// layouts, forms of pages a device does not answer hidden, and a save that
// changes only the edited bytes.
#include "cxmllanguage.h"
#include "param_window_util.h"
#include "ztparamforms.h"
#include "ztwebpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstring>
#include <string>

namespace {

// Gives the position of a page in the form list, or -1 for a page without a form. This is not the
// row in the navigation list; rowOfForm() turns one into the other.
int formIndex(int page)
{
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == page)
            return i;
    return -1;
}

// The settings window opened on one device. The view and the navigation list are found inside the
// window and not owned here, so they are valid only as long as w is.
struct NetWindow {
    ztWebPage w{nullptr};
    ZtParamView* v = nullptr;
    QListWidget* nav = nullptr;
    explicit NetWindow(DeviceIteminfo* d)
    {
        w.resize(960, 900);
        w.setDev(d);
        w.startPage(0, QString(), QString(), -1);
        w.show();
        v = w.paramView();
        // Waits for the first round of answers before anything is looked up: which rows are hidden
        // depends on what the device answered, so shown() would be too early without it.
        EXPECT_TRUE(settled(v));
        nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
    }
    // A failed ASSERT leaves just this method and the test goes on with the old form, which is why
    // the tests check an editor for null after opening a page.
    void open(int page)
    {
        const int row = v->rowOfForm(formIndex(page));
        ASSERT_GE(row, 0) << page;
        nav->setCurrentRow(row);
        EXPECT_TRUE(settled(v));
    }
    // Expects the page to have a row: a form the device cannot fill stays in the list as a hidden
    // row.
    bool shown(int page) { return !nav->isRowHidden(v->rowOfForm(formIndex(page))); }
    QString message() { return w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(); }
};

// Reads a text field of fixed width up to its first zero byte, or to the full width if there is
// none. at() throws on a record that is too short, so the plain index in the body is already
// checked.
std::string text_at(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

} // namespace

TEST(ParamWindowNetworkForms, NetworkFormShowsMasksAndSaves)
{
    // Declared before the window, so it is destroyed after it: the window works on a bare pointer
    // to the device held here.
    Online o;
    NetWindow win(o.d.get());
    win.open(511);
    auto* ip = editor<QLineEdit>(&win.w, "IPAddr");
    ASSERT_NE(ip, nullptr) << win.message().toStdString();
    EXPECT_EQ(ip->text(), QStringLiteral("192.168.1.64"));
    EXPECT_EQ(editor<QLineEdit>(&win.w, "PPPOEuser")->text(), QStringLiteral("home-dsl@isp.example"));
    auto* pw = editor<QLineEdit>(&win.w, "Password");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    // The editor holds the real password and displays something else, so an untouched secret can
    // go back unchanged in a save.
    EXPECT_NE(pw->displayText(), pw->text());
    for (const char* secret : {"WirelessPwd", "Pwd3G"})
        EXPECT_EQ(editor<QLineEdit>(&win.w, secret)->echoMode(), QLineEdit::Password) << secret;
    auto* pppoeAddr = editor<QLineEdit>(&win.w, "PPPoEIPaddr");
    ASSERT_NE(pppoeAddr, nullptr);
    EXPECT_FALSE(pppoeAddr->isEnabled());
    EXPECT_FALSE(editor<QSpinBox>(&win.w, "PPPoEState")->isEnabled());
    EXPECT_NE(editor<QLineEdit>(&win.w, "Global_ipv6_addr"), nullptr);
    EXPECT_EQ(editor<QSpinBox>(&win.w, "RtspPort")->value(), 554);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_network.png"));
    // No secret is visible as text anywhere in the window.
    for (const std::string& s : zt_devsim::network_secrets())
        for (QLabel* l : win.w.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(QString::fromStdString(s))) << s;
    // The web port: only its bytes change, the RTSP set goes first.
    const std::vector<uint8_t> before = o.store().record(511, 0);
    // Marks the end of the message log, so that just the messages caused by the save are looked at
    // below.
    const size_t seen = o.dev->messages().size();
    editor<QSpinBox>(&win.w, "WebPort")->setValue(8282);
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_TRUE(settled(win.v));
    const std::vector<uint8_t> after = o.store().record(511, 0);
    for (size_t k = 0; k < before.size(); ++k)
        if (k < 20 || k > 21)
            ASSERT_EQ(before[k], after[k]) << k;
    // The port is stored low byte first: 8282 is 0x205A, so byte 20 becomes 0x5A and byte 21
    // becomes 0x20.
    EXPECT_EQ(after[20] | after[21] << 8, 8282);
    std::vector<int> sets;
    const auto msgs = o.dev->messages();
    // Type 216 is the message of a save and its sub number names the page, so this collects the
    // pages in the order they were written.
    for (size_t k = seen; k < msgs.size(); ++k)
        if (msgs[k].type == 216)
            sets.push_back(msgs[k].sub);
    EXPECT_EQ(sets, std::vector<int>({548, 511, 600}));
    // The password was on screen just as a mask and was not edited; the record must still hold the
    // real text and not the mask.
    EXPECT_EQ(text_at(after, 72, 36), "PppoePass-Qx71");
    EXPECT_EQ(editor<QSpinBox>(&win.w, "WebPort")->value(), 8282);

    // Outside PPPoE mode a text group goes only with the "curPage" of the
    // group edited: the mobile texts here, not the PPPoE user.
    auto* mode = editor<QComboBox>(&win.w, "NetworkMode");
    ASSERT_NE(mode, nullptr);
    // Chosen by the value attached to the entry and not by its position in the list; the same
    // value is then expected in byte 24 of the record.
    mode->setCurrentIndex(mode->findData(0));
    editor<QLineEdit>(&win.w, "APN")->setText(QStringLiteral("apn.changed.example"));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_TRUE(settled(win.v));
    const std::vector<uint8_t> mobile = o.store().record(511, 0);
    EXPECT_EQ(mobile[24], 0);
    EXPECT_EQ(text_at(mobile, 108, 36), "apn.changed.example");
    // The user name at 36 must be as it was after the previous save. The text fields read here are
    // 36 bytes wide: user at 36, password at 72, APN at 108, Wi-Fi user at 180.
    EXPECT_EQ(text_at(mobile, 36, 36), text_at(after, 36, 36));
    EXPECT_EQ(editor<QLineEdit>(&win.w, "APN")->text(), QStringLiteral("apn.changed.example"));
    // Wi-Fi texts alone go with their own group.
    editor<QLineEdit>(&win.w, "WirelessUser")->setText(QStringLiteral("wifi-user-2"));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_TRUE(settled(win.v));
    EXPECT_EQ(text_at(o.store().record(511, 0), 180, 36), "wifi-user-2");
    // In PPPoE mode a Wi-Fi edit is written too, not dropped behind "Saved.".
    mode = editor<QComboBox>(&win.w, "NetworkMode");
    // Value 1 is PPPoE mode. The combo box was looked up anew, so the test does not depend on
    // editors surviving a save.
    mode->setCurrentIndex(mode->findData(1));
    editor<QLineEdit>(&win.w, "WirelessUser")->setText(QStringLiteral("wifi-on-pppoe"));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_TRUE(settled(win.v));
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    // Reading the record is what proves the save: the "Saved." message above would also appear if
    // the Wi-Fi text had been left out.
    const std::vector<uint8_t> pppoe = o.store().record(511, 0);
    EXPECT_EQ(pppoe[24], 1);
    EXPECT_EQ(text_at(pppoe, 180, 36), "wifi-on-pppoe");
    // The PPPoE user and a Wi-Fi text in one save: said before, nothing sent.
    editor<QLineEdit>(&win.w, "PPPOEuser")->setText(QStringLiteral("other-dsl@isp.example"));
    // The window is still in PPPoE mode, and the two texts belong to different groups, which one
    // save cannot carry together.
    editor<QLineEdit>(&win.w, "WirelessUser")->setText(QStringLiteral("wifi-user-3"));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    // There is no wait before this check: the refusal is made in the click itself, before any
    // traffic.
    EXPECT_EQ(win.message(), LoadStringFromID(9953));
    // Compares the whole record, so neither of the two edits may have reached the device, not even
    // in part.
    EXPECT_EQ(o.store().record(511, 0), pppoe);
}

TEST(ParamWindowNetworkForms, EmailLayoutsAndHiddenForms)
{
    {
        // This device lives in a block of its own and is gone, with its window, before the older
        // one is set up.
        Online o;
        NetWindow win(o.d.get());
        win.open(813);
        auto* smtp = editor<QLineEdit>(&win.w, "SMTP");
        ASSERT_NE(smtp, nullptr) << win.message().toStdString();
        // The name has 56 characters and would not fit the 36-byte field of the older layout, so
        // seeing it whole shows that the newer layout was read.
        EXPECT_EQ(smtp->text(), QStringLiteral("smtp-relay.long-domain-name-of-the-mail-provider.example"));
        EXPECT_EQ(editor<QLineEdit>(&win.w, "SendEmailPW")->echoMode(), QLineEdit::Password);
        EXPECT_NE(editor<QSpinBox>(&win.w, "StreamType"), nullptr);
        win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_email.png"));
        EXPECT_TRUE(win.shown(547));
    }
    // The older firmware: the e-mail form falls back to the older layout;
    // no RTSP, IPv6 or IP filter list forms.
    Online o;
    // Has to come before the window is created, since the window asks the device for its pages as
    // it opens.
    zt_devsim::add_network_records(o.store(), false, false);
    NetWindow win(o.d.get());
    EXPECT_FALSE(win.shown(548));
    EXPECT_FALSE(win.shown(547));
    EXPECT_FALSE(win.shown(863));
    EXPECT_TRUE(win.shown(809));
    EXPECT_TRUE(win.shown(813));
    win.open(813);
    auto* smtp = editor<QLineEdit>(&win.w, "SMTP");
    ASSERT_NE(smtp, nullptr) << win.message().toStdString();
    EXPECT_EQ(smtp->text(), QStringLiteral("smtp.mail.example"));
    // StreamType exists in the newer layout only, so its absence shows which layout the form was
    // built from.
    EXPECT_EQ(editor<QSpinBox>(&win.w, "StreamType"), nullptr);
    smtp->setText(QStringLiteral("smtp2.mail.example"));
    const size_t seen = o.dev->messages().size();
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_TRUE(settled(win.v));
    // The older layout is saved to the page it was read from, 514, although the form is opened as
    // 813; the server name starts at byte 4 there.
    EXPECT_EQ(text_at(o.store().record(514, 0), 4, 36), "smtp2.mail.example");
    int mailSets = 0;
    const auto msgs = o.dev->messages();
    // Adds 1 for a save of page 514 and 100 for a save of any other page. A sum of 1 thus means
    // one save, to the right page; a stray one to 813 would give 101.
    for (size_t k = seen; k < msgs.size(); ++k)
        if (msgs[k].type == 216)
            mailSets += msgs[k].sub == 514 ? 1 : 100;
    EXPECT_EQ(mailSets, 1);
    win.open(511);
    // The form itself stays, but the fields that come from the pages this device lacks are left
    // out and not shown empty.
    EXPECT_EQ(editor<QLineEdit>(&win.w, "Global_ipv6_addr"), nullptr);
    EXPECT_EQ(editor<QSpinBox>(&win.w, "RtspPort"), nullptr);
}

TEST(ParamWindowNetworkForms, FilterRowsAndCertificateFiles)
{
    Online o;
    NetWindow win(o.d.get());
    win.open(547);
    EXPECT_EQ(editor<QLineEdit>(&win.w, "IpInfo.1")->text(), QStringLiteral("10.0.0.12"));
    // Editors are made for the entries the device returned, so a number past the last one finds
    // none.
    EXPECT_EQ(editor<QLineEdit>(&win.w, "IpInfo.2"), nullptr);
    win.open(809);
    // Editors of list entries are named by list, number and field. The same address field holds an
    // IP address in row 0 and a hardware address in row 1.
    EXPECT_EQ(editor<QLineEdit>(&win.w, "RowsData.0.AddressArr")->text(), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(editor<QLineEdit>(&win.w, "RowsData.1.AddressArr")->text(), QStringLiteral("00:1A:2B:3C:4D:5E"));
    win.open(863);
    EXPECT_EQ(editor<QLineEdit>(&win.w, "Whitelist.1.StartIPAddress")->text(), QStringLiteral("2001:db8::1"));
    // All 64 ranges of each list, the last one edited reaching its bytes.
    for (const char* last : {"Blacklist.63.StartIPAddress", "Blacklist.63.EndIPAddress", "Whitelist.63.StartIPAddress",
                             "Whitelist.63.EndIPAddress"})
        EXPECT_NE(editor<QLineEdit>(&win.w, last), nullptr) << last;
    editor<QLineEdit>(&win.w, "Blacklist.63.StartIPAddress")->setText(QStringLiteral("10.9.8.7"));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_TRUE(settled(win.v));
    {
        const std::vector<uint8_t> lists = o.store().record(863, 0);
        // The ranges start at byte 16 and take 40 bytes each, so the last one begins at 16 + 63 *
        // 40 = 2536. Its start address fills the first four bytes in written order.
        const size_t at = 16 + 63 * 40;
        EXPECT_EQ(std::vector<uint8_t>(lists.begin() + at, lists.begin() + at + 4), std::vector<uint8_t>({10, 9, 8, 7}));
    }
    // The certificate pair comes only from the program's own file dialog.
    const std::string dir = clienttest::outputDir().toStdString();
    const std::string cert = dir + "/form_cert.pem", key = dir + "/form_key.pem";
    // The texts are written without a line end, so the files have 17 and 9 bytes, the lengths
    // expected in the record further down.
    FILE* f = std::fopen(cert.c_str(), "wb");
    std::fputs("CERTIFICATE-BYTES", f);
    std::fclose(f);
    f = std::fopen(key.c_str(), "wb");
    std::fputs("KEY-BYTES", f);
    std::fclose(f);
    // One of the two picked: refused with its message, nothing sent.
    win.open(827);
    const std::vector<uint8_t> unsent = o.store().record(827, 0);
    // Counts the saves in the whole log, those of the earlier steps included, so it is of use only
    // as a difference.
    auto setsSent = [&o] {
        size_t n = 0;
        for (const auto& m : o.dev->messages())
            n += m.type == 216 ? 1 : 0;
        return n;
    };
    const size_t setsBefore = setsSent();
    // Stands in for the file dialog, which would otherwise wait for a user. The hook is static and
    // holds references to locals of this test, so it is taken out again right after the click.
    ZtParamView::s_chooseFile = [&cert](QWidget*, bool) { return QString::fromStdString(cert); };
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramFilePick_CerFile")), Qt::LeftButton);
    ZtParamView::s_chooseFile = nullptr;
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_EQ(win.message(), LoadStringFromID(9950));
    EXPECT_EQ(o.store().record(827, 0), unsent);
    EXPECT_EQ(setsSent(), setsBefore) << "nothing sent";
    win.open(827);
    // Handed out in the order of the clicks, certificate first and key second. Once the list is
    // empty the hook returns an empty path.
    QStringList picks{QString::fromStdString(cert), QString::fromStdString(key)};
    ZtParamView::s_chooseFile = [&picks](QWidget*, bool save) {
        EXPECT_FALSE(save);
        return picks.isEmpty() ? QString() : picks.takeFirst();
    };
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramFilePick_CerFile")), Qt::LeftButton);
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramFilePick_KeyFile")), Qt::LeftButton);
    ZtParamView::s_chooseFile = nullptr;
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    EXPECT_TRUE(settled(win.v));
    const std::vector<uint8_t> r = o.store().record(827, 0);
    // Byte 16 starts the length of the certificate and byte 20 that of the key. Both files share
    // one area from byte 56, the key directly after the certificate: 17 + 9 = 26 bytes.
    EXPECT_EQ(r[16], 17);
    EXPECT_EQ(r[20], 9);
    EXPECT_EQ(std::string(r.begin() + 56, r.begin() + 56 + 26), "CERTIFICATE-BYTESKEY-BYTES");

    // The upload page has no query: its form goes with the HTTPS page,
    // starts empty and sends the picked file.
    EXPECT_TRUE(win.shown(823));
    win.open(823);
    EXPECT_FALSE(win.w.findChild<QPushButton*>(QStringLiteral("paramRefresh"))->isVisible());
    EXPECT_FALSE(win.w.findChild<QPushButton*>(QStringLiteral("paramDefaults"))->isVisible());
    ASSERT_NE(editor<QSpinBox>(&win.w, "CerType"), nullptr);
    EXPECT_EQ(editor<QSpinBox>(&win.w, "CerType")->value(), 0);
    editor<QSpinBox>(&win.w, "CerType")->setValue(3);
    editor<QCheckBox>(&win.w, "bInstall")->setChecked(true);
    ZtParamView::s_chooseFile = [&cert](QWidget*, bool) { return QString::fromStdString(cert); };
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramFilePick_filePath")), Qt::LeftButton);
    ZtParamView::s_chooseFile = nullptr;
    // Lets the layout come to rest, so the picture saved next shows the form as it ends up after
    // the pick.
    settleLayout(editor<QSpinBox>(&win.w, "CerType"));
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_certificate_upload.png"));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    // The certificate type is at byte 4, the file from byte 8 and its length at 5128, which leaves
    // 5120 bytes for the file.
    const std::vector<uint8_t> up = o.store().record(823, 0);
    EXPECT_EQ(up[4], 3);
    EXPECT_EQ(std::string(up.begin() + 8, up.begin() + 8 + 17), "CERTIFICATE-BYTES");
    EXPECT_EQ(up[5128], 17);
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    // Off removes it: an empty area of length 0.
    editor<QCheckBox>(&win.w, "bInstall")->setChecked(false);
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_TRUE(settled(win.v));
    // Both are checked: a length of 0 with the old bytes still in the area would leave the
    // certificate in the record.
    const std::vector<uint8_t> off = o.store().record(823, 0);
    EXPECT_EQ(off[8], 0);
    EXPECT_EQ(off[5128], 0);
}
