// The parameter forms in the built-in client against the simulator, field
// by field: the values shown, masked secrets and read-only fields, pages a
// device does not answer left out of the list, and saves that change only
// the edited bytes of the records the device received.
#include "webview_client.h"

#include "zt_devsim/param_records.h"
#include "zttimescale.h"

#include <map>
#include <gtest/gtest.h>

#include <QFile>
#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstring>
#include <set>
#include <unistd.h>

#include <string>

namespace {

using namespace webclient_test;

// Collects at most `width` characters and stops at the first zero byte, so a text that fills its
// field comes back whole without a terminator. The width test runs before the byte is looked at,
// and b.at() throws for an offset past the record instead of reading beyond it. textAt(after, 72,
// 36) looks at bytes 72 to 107 at most.
std::string textAt(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

// Adds only a suite name to ClientForms, whose SetUp skips the test body where DISPLAY is empty.
class ClientNetworkForms : public ClientForms {};

// The network form: its values, secrets masked and never shown as text, the
// device's own state read only; a web port edit changes its two bytes only
// (the RTSP set first); each text group goes with its own save, and in
// PPPoE mode a Wi-Fi edit is written too, while the PPPoE user with a Wi-Fi
// text in one save is said before anything is sent.
TEST_F(ClientNetworkForms, NetworkFormShowsMasksAndSaves)
{
    // The order of these two declarations matters. Locals are destroyed in reverse, so the client
    // with its web window goes first, and only then does ~FormsDevice log out and free the device
    // object the client was given a pointer to.
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(511)) << c.message().toStdString();
    EXPECT_EQ(c.value("IPAddr"), QStringLiteral("192.168.1.64"));
    EXPECT_EQ(c.value("PPPOEuser"), QStringLiteral("home-dsl@isp.example"));
    // inputType() answers an empty string for a missing element, so a secret whose field is not on
    // the page fails here just as one shown in a plain text input does.
    for (const char* secret : {"Password", "WirelessPwd", "Pwd3G"})
        EXPECT_EQ(c.inputType(secret), QStringLiteral("password")) << secret;
    EXPECT_TRUE(c.disabled("PPPoEIPaddr"));
    EXPECT_TRUE(c.disabled("PPPoEState"));
    EXPECT_TRUE(c.exists("Global_ipv6_addr"));
    EXPECT_EQ(c.value("RtspPort"), QStringLiteral("554"));
    c.screenshot(QStringLiteral("client_network.png"));
    // innerText holds labels and shown values but not what inputs contain, so this search covers
    // texts drawn on the page. The inputs themselves are covered by the check of their type above.
    const QString shown = c.shownText();
    for (const std::string& s : zt_devsim::network_secrets())
        EXPECT_FALSE(shown.contains(QString::fromStdString(s))) << s;

    // Both snapshots come from the simulator's store and not from the page, so the comparison is
    // about the bytes the device holds. `before` must be read ahead of the save that alters them.
    const std::vector<uint8_t> before = o.record(511);
    // An index into the device's message list. sets(seen) starts there, which leaves out whatever
    // was sent while logging in and opening the page.
    const size_t seen = o.messageCount();
    c.type("WebPort", QStringLiteral("8282"));
    // save() returns once the success text has shown and no request is queued or running. The
    // reread after the save is therefore over, and both the store and the page can be examined at
    // once.
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(511);
    for (size_t k = 0; k < before.size(); ++k)
        if (k < 20 || k > 21) {
            ASSERT_EQ(before[k], after[k]) << k;
        }
    // The port is stored low byte first, and the shift binds tighter than the or. 8282 is 0x205A,
    // so byte 20 holds 0x5A and byte 21 holds 0x20.
    EXPECT_EQ(after[20] | after[21] << 8, 8282);
    // Comparing whole vectors fixes the number and the order of the sets as well as their pages. A
    // second 511, or 600 ahead of it, would fail.
    EXPECT_EQ(o.sets(seen), std::vector<int>({548, 511, 600}));
    // The loop above only says that nothing moved. This pins the stored password itself, so the
    // mask of the form cannot have taken its place.
    EXPECT_EQ(textAt(after, 72, 36), "PppoePass-Qx71");
    EXPECT_EQ(c.value("WebPort"), QStringLiteral("8282"));

    // Outside PPPoE mode a text group goes only with the "curPage" of the
    // group edited: the mobile texts here, not the PPPoE user.
    c.choose("NetworkMode", 0);
    c.type("APN", QStringLiteral("apn.changed.example"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    // The mode byte at 24 and the mobile text at 108 changed in one save, while the PPPoE user at
    // 36 is compared with the record left by the save before.
    const std::vector<uint8_t> mobile = o.record(511);
    EXPECT_EQ(mobile[24], 0);
    EXPECT_EQ(textAt(mobile, 108, 36), "apn.changed.example");
    EXPECT_EQ(textAt(mobile, 36, 36), textAt(after, 36, 36));
    EXPECT_EQ(c.value("APN"), QStringLiteral("apn.changed.example"));
    // Wi-Fi texts alone go with their own group.
    c.type("WirelessUser", QStringLiteral("wifi-user-2"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    EXPECT_EQ(textAt(o.record(511), 180, 36), "wifi-user-2");
    // In PPPoE mode a Wi-Fi edit is written too, not dropped behind "Saved.".
    c.choose("NetworkMode", 1);
    c.type("WirelessUser", QStringLiteral("wifi-on-pppoe"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    // Kept as the reference for the refused save below, which has to leave the whole record equal
    // to this one.
    const std::vector<uint8_t> pppoe = o.record(511);
    EXPECT_EQ(pppoe[24], 1);
    EXPECT_EQ(textAt(pppoe, 180, 36), "wifi-on-pppoe");
    // The PPPoE user and a Wi-Fi text in one save: said before, nothing sent.
    const size_t unsent = o.messageCount();
    // With the mode still 1 from the save before, these two edits belong to different text groups,
    // and that combination is what the form refuses.
    c.type("PPPOEuser", QStringLiteral("other-dsl@isp.example"));
    c.type("WirelessUser", QStringLiteral("wifi-user-3"));
    c.click(QStringLiteral("paramSave"));
    EXPECT_TRUE(c.says(9953)) << c.message().toStdString();
    // The message alone would not prove that nothing was sent. The pause gives a set already on
    // its way time to arrive before the record and the message list are checked.
    wait(300);
    EXPECT_EQ(o.record(511), pppoe);
    EXPECT_TRUE(o.sets(unsent).empty());
}

// The e-mail form in both layouts: the newer one where the device answers
// it, else the older one, saved alone; a device of the older firmware has
// no RTSP, IPv6 or IP filter list, and their pages and fields are not shown.
TEST_F(ClientNetworkForms, EmailLayoutsAndHiddenForms)
{
    {
        // The block ends the first recorder and its client before the second pair is built, so the
        // two logins do not overlap and the second window starts without any page state of the
        // first.
        FormsDevice o;
        SettingsClient c(o.d.get());
        ASSERT_TRUE(c.open(813)) << c.message().toStdString();
        EXPECT_EQ(c.value("SMTP"), QStringLiteral("smtp-relay.long-domain-name-of-the-mail-provider.example"));
        EXPECT_EQ(c.inputType("SendEmailPW"), QStringLiteral("password"));
        EXPECT_TRUE(c.exists("StreamType"));
        c.screenshot(QStringLiteral("client_email.png"));
        EXPECT_TRUE(c.listed(547));
    }
    // The records callback runs inside the FormsDevice constructor, before the login. The client
    // therefore meets the reduced set of records from its first check of the pages, and the
    // navigation is built from it.
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_network_records(r, false, false); });
    SettingsClient c(o.d.get());
    // The constructor of SettingsClient only records a failed wait and goes on. Asserting idle()
    // here stops the test instead of reading a navigation that is still being built.
    ASSERT_TRUE(c.idle());
    EXPECT_FALSE(c.listed(548));
    EXPECT_FALSE(c.listed(547));
    EXPECT_FALSE(c.listed(863));
    EXPECT_TRUE(c.listed(809));
    // Page 813 stays in the list although this device answers only the older layout. The save
    // further down shows which record stands behind it then: the single set sent is 514.
    EXPECT_TRUE(c.listed(813));
    ASSERT_TRUE(c.open(813)) << c.message().toStdString();
    EXPECT_EQ(c.value("SMTP"), QStringLiteral("smtp.mail.example"));
    EXPECT_FALSE(c.exists("StreamType"));
    const size_t seen = o.messageCount();
    c.type("SMTP", QStringLiteral("smtp2.mail.example"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    EXPECT_EQ(textAt(o.record(514), 4, 36), "smtp2.mail.example");
    // One set, and it is 514: nothing is written under 813, the page number the form was opened
    // with.
    EXPECT_EQ(o.sets(seen), std::vector<int>({514}));
    ASSERT_TRUE(c.open(511)) << c.message().toStdString();
    EXPECT_FALSE(c.exists("Global_ipv6_addr"));
    EXPECT_FALSE(c.exists("RtspPort"));
}

// The address filters and the certificate upload: the entries in use
// shown as addresses, all 64 ranges of each list with the last one's edit
// reaching its bytes; the upload page, which has no query, starts empty,
// sends the chosen file, and off removes it.
TEST_F(ClientNetworkForms, FilterRowsAndCertificateUpload)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(547)) << c.message().toStdString();
    EXPECT_EQ(c.value("IpInfo.1"), QStringLiteral("10.0.0.12"));
    // Rows are numbered from 0 and only entries in use get a field. Entry 1 is the last one here,
    // so index 2 must not exist.
    EXPECT_FALSE(c.exists("IpInfo.2"));
    ASSERT_TRUE(c.open(809)) << c.message().toStdString();
    EXPECT_EQ(c.value("RowsData.0.AddressArr"), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(c.value("RowsData.1.AddressArr"), QStringLiteral("00:1A:2B:3C:4D:5E"));
    ASSERT_TRUE(c.open(863)) << c.message().toStdString();
    EXPECT_EQ(c.value("Whitelist.1.StartIPAddress"), QStringLiteral("2001:db8::1"));
    for (const char* last : {"Blacklist.63.StartIPAddress", "Blacklist.63.EndIPAddress", "Whitelist.63.StartIPAddress",
                             "Whitelist.63.EndIPAddress"})
        EXPECT_TRUE(c.exists(last)) << last;
    c.type("Blacklist.63.StartIPAddress", QStringLiteral("10.9.8.7"));
    // Reads the page's own copy of the record, and waits until the typed address has been taken
    // apart into numbers, so that the save cannot go out with the old row. A missing list or row
    // gives 0 at each step of the chain, which keeps the wait going rather than crashing.
    ASSERT_TRUE(pumpUntil([&] { return c.record().value("Blacklist").toArray().at(63).toObject().value("StartIPAddress").toArray().at(0).toInt() == 10; }, 5000));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    {
        const std::vector<uint8_t> lists = o.record(863);
        const size_t at = 16 + 63 * 40;
        EXPECT_EQ(std::vector<uint8_t>(lists.begin() + at, lists.begin() + at + 4), std::vector<uint8_t>({10, 9, 8, 7}));
    }

    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("form_cert.pem"));
    {
        // The inner block closes the file, which flushes it. Without that the upload could read it
        // before the bytes are on disk.
        QFile f(cert);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CERTIFICATE-BYTES");
    }
    ASSERT_TRUE(c.listed(823));
    ASSERT_TRUE(c.open(823)) << c.message().toStdString();
    // With nothing to query there is nothing to read again and no default to fetch, so both
    // buttons must be hidden on this page.
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramRefresh').hidden")).toBool());
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramDefaults').hidden")).toBool());
    EXPECT_EQ(c.value("CerType"), QStringLiteral("0"));
    c.type("CerType", QStringLiteral("3"));
    c.check("bInstall", true);
    ChooserAnswer answer;
    // Armed before the click, so the timer is already looking for a visible QFileDialog when the
    // page opens one.
    answer.arm(cert);
    c.click(QStringLiteral("paramFilePick_filePath"));
    // Waits for two things: that the chooser was really met, and that its path has come back into
    // the page's record. Saving after the first alone could send the form without a file.
    ASSERT_TRUE(pumpUntil([&] { return answer.seen && c.record().value("filePath").toString() == cert; }, 20000));
    c.screenshot(QStringLiteral("client_certificate_upload.png"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> up = o.record(823);
    EXPECT_EQ(up[4], 3);
    EXPECT_EQ(std::string(up.begin() + 8, up.begin() + 8 + 17), "CERTIFICATE-BYTES");
    // The file's 17 bytes lie from 8 on, and the count at 5128 comes after the 5120 bytes of the
    // area. Being under 256, the length fits the one byte looked at.
    EXPECT_EQ(up[5128], 17);
    // Off removes it: an empty area of length 0.
    c.check("bInstall", false);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> off = o.record(823);
    EXPECT_EQ(off[8], 0);
    EXPECT_EQ(off[5128], 0);
}

} // namespace

namespace {

using namespace webclient_test;

// Like the other fixtures here, a suite name over ClientForms with the same skip.
class ClientSystemForms : public ClientForms {};

// No "[T…]" placeholder on the page.
void noPlaceholders(SettingsClient& c)
{
    EXPECT_FALSE(c.shownText().contains(QStringLiteral("[T")));
    // Looks at the option elements one by one, so entries of lists that are not open count as
    // well. The index must be 0: a label that merely contains the marker further on is not counted
    // here.
    EXPECT_EQ(c.js(QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('option'),"
                                  "function(o){return o.textContent.indexOf('[T')===0;}).length"))
                  .toInt(),
              0);
}

// The channel boxes of a bits field, checked or not, in order.
QList<bool> boxes(SettingsClient& c, const QString& key)
{
    // One value per input inside the field, in document order, so index i stands for box i. A
    // missing field gives an empty list, which is why callers check the size before they use at().
    QList<bool> out;
    for (const QVariant& v : c.js(QStringLiteral("(function(){var e=document.getElementById(%1);return e?Array.prototype.map.call("
                                                 "e.querySelectorAll('input'),function(b){return b.checked;}):[];})()")
                                      .arg(quoted(QStringLiteral("param_") + key)))
                                 .toList())
        out << v.toBool();
    return out;
}
QList<bool> boxesEnabled(SettingsClient& c, const QString& key)
{
    // The same walk as boxes(), with `disabled` turned round: true means the operator can change
    // the box.
    QList<bool> out;
    for (const QVariant& v : c.js(QStringLiteral("(function(){var e=document.getElementById(%1);return e?Array.prototype.map.call("
                                                 "e.querySelectorAll('input'),function(b){return !b.disabled;}):[];})()")
                                      .arg(quoted(QStringLiteral("param_") + key)))
                                 .toList())
        out << v.toBool();
    return out;
}
void clickBox(SettingsClient& c, const QString& key, int i)
{
    // A click toggles, so the result depends on the state before. Callers read boxes() first to
    // know which way it goes. For a missing field or box the script throws inside the page and
    // nothing is changed.
    c.js(QStringLiteral("document.getElementById(%1).querySelectorAll('input')[%2].click()")
             .arg(quoted(QStringLiteral("param_") + key))
             .arg(i));
}
QStringList channelNames(SettingsClient& c)
{
    // The selector does not always list channels: other pages put disks, accounts, streams or
    // kinds of fault in it. This returns its texts in order, and their index is what showChannel()
    // takes.
    return c.js(QStringLiteral("Array.prototype.map.call(document.getElementById('paramChannel').options,"
                               "function(o){return o.textContent;})"))
        .toStringList();
}

} // namespace

TEST_F(ClientSystemForms, DateAndTimeShowsAndSavesOnlyTheEditedByte)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(524)) << c.message().toStdString();
    EXPECT_EQ(c.value("DSTSet.Hour"), QStringLiteral("9"));
    EXPECT_EQ(c.value("DSTSet.Year"), QStringLiteral("26"));
    EXPECT_EQ(c.value("NtpServAddr"), QStringLiteral("ntp.example.net"));
    EXPECT_EQ(c.choiceText("DateMode"), LoadStringFromID(7040));
    EXPECT_TRUE(c.exists("DSTSet.StartMonth")); // by week
    EXPECT_FALSE(c.exists("DSTSet.StartDate.0"));
    c.screenshot(QStringLiteral("client_datetime.png"));
    noPlaceholders(c);
    // What the device receives: the edited byte and, for its clock, the
    // flag at byte 82 that says its time was set by hand.
    const struct {
        // Each edit carries the full list of bytes it may touch with their new values. Every other
        // byte of the record has to come back as it was.
        const char* key;
        const char* value;
        std::map<size_t, uint8_t> changed;
    } edits[] = {
        {"DSTSet.Hour", "15", {{12, 15}, {82, 1}}},
        {"DSTSet.Year", "27", {{8, 27}, {82, 1}}},
        {"vgaresolution", "5", {{81, 5}}},
    };
    // Every round puts byte 82 back to 0 in the store and opens the page again. Otherwise the 1
    // left by the first clock edit would hide whether the second one sets it, and the third could
    // not show that an edit outside the clock leaves it alone.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.key);
        std::vector<uint8_t> fresh = o.record(524);
        ASSERT_GT(fresh.size(), 82u);
        fresh[82] = 0; // a device whose clock nobody has set from here
        // Written straight into the store, behind the client's back, so the page has to be opened
        // again afterwards to work on these bytes.
        o.store().set_record(524, 0, fresh);
        ASSERT_TRUE(c.open(524)) << c.message().toStdString();
        const std::vector<uint8_t> before = o.record(524);
        ASSERT_GT(before.size(), 82u);
        ASSERT_EQ(before[82], 0);
        c.type(e.key, QString::fromLatin1(e.value));
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        const std::vector<uint8_t> after = o.record(524);
        ASSERT_EQ(after.size(), before.size());
        // The expected byte is the listed one where the edit names the offset and the old one
        // elsewhere. For "DSTSet.Hour" that means 15 at 12, 1 at 82, and the rest unchanged.
        for (size_t k = 0; k < before.size(); ++k) {
            const auto it = e.changed.find(k);
            ASSERT_EQ(after[k], it == e.changed.end() ? before[k] : it->second) << k;
        }
    }
}

// The date and time formats a device uses: a camera's in its clock block,
// a recorder's beside the menu settings; the other pair is sent back as read.
// "PageBit" bits 0 and 1 say the device fixes the date or the time format.
TEST_F(ClientSystemForms, DateAndTimeFormatsAreTheDeviceKindsOwnAndFixedWhereTheDeviceSaysSo)
{
    // The two kinds keep their formats in opposite order: a recorder has the date at 76 and the
    // time at 77, a camera the time at 16 and the date at 17. `absentKey` is the date key of the
    // other kind.
    const struct {
        const char* name;
        bool camera;
        uint8_t pageBit;
        const char *dateKey, *timeKey, *absentKey;
        size_t dateAt, timeAt;
        bool dateFixed, timeFixed;
    } cases[] = {
        {"recorder", false, 0, "DateMode", "TimeMode", "DSTSet.DateMode", 76, 77, false, false},
        {"camera", true, 0, "DSTSet.DateMode", "DSTSet.TimeMode", "DateMode", 17, 16, false, false},
        {"recorder, date format fixed", false, 1, "DateMode", "TimeMode", "DSTSet.DateMode", 76, 77, true, false},
        {"camera, time format fixed", true, 2, "DSTSet.DateMode", "DSTSet.TimeMode", "DateMode", 17, 16, false, true},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Byte 5 of the login reply set to 4 is all that makes this simulator a camera. The
        // records are the same for both kinds, so what differs on the page follows from the login.
        FormsDevice o(0, cs.camera ? std::vector<std::pair<size_t, uint8_t>>{{5, 4}} : std::vector<std::pair<size_t, uint8_t>>{});
        std::vector<uint8_t> fresh = o.record(524);
        ASSERT_GT(fresh.size(), 83u);
        // Both pairs are seeded alike, date 1 and time 0, so the check of the shown date text
        // holds for either kind. The edits below choose 2 and 1, which differ from the seed and so
        // really change a byte.
        fresh[16] = 0;
        fresh[17] = 1;
        fresh[76] = 1;
        fresh[77] = 0;
        // Replaces the two lowest bits and keeps the other six. With 0xA5 in the record and
        // pageBit 2, 0xA5 becomes 0xA4 and then 0xA6.
        fresh[83] = uint8_t((fresh[83] & ~3u) | cs.pageBit);
        o.store().set_record(524, 0, fresh);
        SettingsClient c(o.d.get());
        ASSERT_TRUE(c.open(524)) << c.message().toStdString();
        EXPECT_TRUE(c.exists(QLatin1String(cs.dateKey)));
        EXPECT_TRUE(c.exists(QLatin1String(cs.timeKey)));
        EXPECT_FALSE(c.exists(QLatin1String(cs.absentKey))) << "the other kind's pair is not offered";
        EXPECT_EQ(c.choiceText(QLatin1String(cs.dateKey)), LoadStringFromID(7040));
        EXPECT_EQ(c.disabled(QLatin1String(cs.dateKey)), cs.dateFixed);
        EXPECT_EQ(c.disabled(QLatin1String(cs.timeKey)), cs.timeFixed);
        const std::vector<uint8_t> before = o.record(524);
        // Filled along with the edits, so a fixed format stays out of it and must return as read.
        // Byte 82 is not in it either: choosing a format must not mark the clock as set by hand.
        std::map<size_t, uint8_t> changed;
        if (!cs.dateFixed) {
            c.choose(QLatin1String(cs.dateKey), 2);
            changed[cs.dateAt] = 2;
        }
        if (!cs.timeFixed) {
            c.choose(QLatin1String(cs.timeKey), 1);
            changed[cs.timeAt] = 1;
        }
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        const std::vector<uint8_t> after = o.record(524);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            const auto it = changed.find(k);
            ASSERT_EQ(after[k], it == changed.end() ? before[k] : it->second) << k;
        }
    }
}

TEST_F(ClientSystemForms, InformationDisksFtpAndHiddenForms)
{
    // The type is removed before the login, so the device does not answer it when the client works
    // out its navigation.
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) { r.remove_type(525); });
    SettingsClient c(o.d.get(), QSize(1100, 1000));
    EXPECT_FALSE(c.listed(525));
    EXPECT_TRUE(c.listed(502));
    EXPECT_TRUE(c.listed(503));
    ASSERT_TRUE(c.open(502)) << c.message().toStdString();
    EXPECT_EQ(c.value("DeviceName"), QStringLiteral("Recorder"));
    EXPECT_EQ(c.value("GateWay"), QStringLiteral("010.000.000.001"));
    c.screenshot(QStringLiteral("client_devinfo.png"));
    const std::vector<uint8_t> info = o.record(502);
    c.type("DeviceName", QStringLiteral("Front door"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> renamed = o.record(502);
    // Skips the name's field, bytes 4 to 39, and requires every other byte to be as before. The
    // read-only values of the page are thereby shown to go back untouched.
    for (size_t k = 0; k < info.size(); ++k)
        if (k < 4 || k >= 40) {
            ASSERT_EQ(info[k], renamed[k]) << k;
        }
    // Reads up to the first zero byte, so the shorter new name must have been terminated.
    // Leftovers of the old one behind it would show up here if it were not.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&renamed[4])), "Front door");

    ASSERT_TRUE(c.open(503)) << c.message().toStdString();
    EXPECT_EQ(c.value("HddTotalSize"), QStringLiteral("4194304"));
    // On this page the selector lists the disks, so two entries mean two disks.
    const QStringList disks = channelNames(c);
    ASSERT_EQ(disks.size(), 2);
    EXPECT_EQ(disks.at(1), LoadStringFromID(7087));

    ASSERT_TRUE(c.open(549)) << c.message().toStdString();
    EXPECT_EQ(c.inputType("FtpLoginPwd"), QStringLiteral("password"));
    EXPECT_EQ(c.inputType("CertPwd"), QStringLiteral("password"));
    c.screenshot(QStringLiteral("client_ftp.png"));
    const QString shown = c.shownText();
    for (const std::string& s : zt_devsim::system_secrets())
        EXPECT_FALSE(shown.contains(QString::fromStdString(s))) << s;
}

TEST_F(ClientSystemForms, PtzLinksPerChannelAndTheSerialPort)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.listed(510));
    ASSERT_TRUE(c.listed(504));
    ASSERT_TRUE(c.open(510)) << c.message().toStdString();
    ASSERT_EQ(channelNames(c).size(), 4);
    c.showChannel(1);
    EXPECT_EQ(c.choiceText("Protocol"), LoadStringFromID(8859));
    EXPECT_EQ(c.choiceText("SignalType"), LoadStringFromID(8867));
    EXPECT_EQ(c.value("Number"), QStringLiteral("2"));
    c.screenshot(QStringLiteral("client_ptz.png"));
    noPlaceholders(c);
    // All four channels are kept, not just the edited one, because the save could touch the
    // records of its neighbours.
    std::vector<std::vector<uint8_t>> before;
    for (int ch = 0; ch < 4; ++ch)
        before.push_back(o.record(510, ch));
    c.type("Number", QStringLiteral("9"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    // The conditional applies to the whole `ch == 1 && k == 16`: 9 is expected at that single byte
    // of channel 1, and the old byte everywhere else in all four records.
    for (int ch = 0; ch < 4; ++ch) {
        const std::vector<uint8_t> after = o.record(510, ch);
        for (size_t k = 0; k < after.size(); ++k)
            ASSERT_EQ(after[k], ch == 1 && k == 16 ? 9 : before[size_t(ch)][k]) << ch << " " << k;
    }

    ASSERT_TRUE(c.open(504)) << c.message().toStdString();
    EXPECT_EQ(c.choiceText("KbSwitch"), LoadStringFromID(8871));
    const std::vector<uint8_t> serial = o.record(504);
    c.choose("FlowCtrl", 2);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(504);
    for (size_t k = 0; k < after.size(); ++k)
        ASSERT_EQ(after[k], k == 10 ? 2 : serial[k]) << k;
}

TEST_F(ClientSystemForms, UsersAreMaskedAndARightChangesOnlyItsAccount)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.listed(505));
    ASSERT_TRUE(c.open(505)) << c.message().toStdString();
    ASSERT_EQ(channelNames(c), QStringList({QStringLiteral("admin"), QStringLiteral("guest")}));
    c.showChannel(1);
    EXPECT_EQ(c.inputType("Password"), QStringLiteral("password"));
    EXPECT_EQ(c.value("Password"), QStringLiteral("********"));
    EXPECT_EQ(c.value("c32Password"), QStringLiteral("*************"));
    // Read from the page to be sure that box 0 is on and box 1 off. The later click on box 1 then
    // adds a channel instead of taking one away.
    const QList<bool> playback = boxes(c, QStringLiteral("PlayBackChannel"));
    ASSERT_EQ(playback.size(), 4);
    EXPECT_TRUE(playback.at(0));
    EXPECT_FALSE(playback.at(1));
    c.screenshot(QStringLiteral("client_users.png"));
    noPlaceholders(c);
    EXPECT_FALSE(c.shownText().contains(QStringLiteral("guest123")));
    // Goes through the values of all inputs, password fields included. A stored password behind
    // dots would still be in the page, so the inputs must hold only asterisks.
    EXPECT_EQ(c.js(QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('input'),"
                                  "function(e){return e.value.indexOf('guest123')>=0;}).length"))
                  .toInt(),
              0);
    // The administrator's rights are the device's: shown, not editable; its names and passwords are.
    for (int account : {0, 1}) {
        SCOPED_TRACE(account);
        c.showChannel(account);
        const QList<bool> on = boxesEnabled(c, QStringLiteral("PlayBackChannel"));
        ASSERT_EQ(on.size(), 4);
        EXPECT_EQ(on.at(1), account != 0);
        // A right may be a single control or a group of boxes, and the two are asked differently.
        // The default given to value(0, ...) is the opposite of what is expected, so a right found
        // in neither form fails for both accounts.
        for (const char* right : {"UserPreview", "UserRtsp", "UserSetRight_1", "UserSetRight_4096", "OnivfRight"}) {
            if (c.exists(right))
                EXPECT_EQ(c.disabled(right), account == 0) << right;
            else
                EXPECT_EQ(boxesEnabled(c, QLatin1String(right)).value(0, account == 0), account != 0) << right;
        }
        EXPECT_FALSE(c.disabled("UserName2"));
        EXPECT_FALSE(c.disabled("c32Password"));
    }

    // Saved once unchanged for the device's bytes, then with one more playback channel.
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    ASSERT_EQ(o.dev->features().user_list_sets().size(), 1u);
    // The list as the client sends it without any edit. It serves as the baseline because it has
    // the layout of the message, so the next message can be compared with it byte by byte.
    const std::vector<uint8_t> was = o.dev->features().user_list_sets().back();
    c.showChannel(1);
    clickBox(c, QStringLiteral("PlayBackChannel"), 1);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    ASSERT_EQ(o.dev->features().user_list_sets().size(), 2u);
    const std::vector<uint8_t> p = o.dev->features().user_list_sets().back();
    // u32, the 48-byte head, u32 list bytes, then per account u32 and 272 bytes.
    const size_t guest = 4 + 48 + 4 + 2 * 4 + 272;
    // `guest` is 336: 56 bytes ahead of the first account, its u32 and 272 bytes, then the second
    // account's u32. The two size checks ensure that bytes 336 to 607 exist before they are
    // indexed.
    ASSERT_EQ(p.size(), was.size());
    ASSERT_GE(p.size(), guest + 272);
    // Channel 1 was allowed already, 0x01, and the click added channel 2, 0x02, which makes 0x03.
    EXPECT_EQ(p[guest + 48], 0x03);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[guest + 8]), 8), std::string("guest123", 8))
        << "the placeholder keeps the stored password";
    for (size_t k = 0; k < p.size(); ++k)
        if (k != guest + 48) {
            ASSERT_EQ(p[k], was[k]) << k;
        }
}

// The device log: nothing found says so; a range whose entries do not fit
// one answer asks for a narrower search rather than saying the log could
// not be read.
TEST_F(ClientSystemForms, DeviceLogNothingFoundAndTooWide)
{
    FormsDevice o;
    std::vector<zt_devsim::DeviceLogEntry> entries;
    // One entry for each second from 00:00:00: the last, i = 29999, gets hour 8, minute 19 and
    // second 59. All of them lie on a single day, so the second search covers all 30000 and the
    // first, a year earlier, none.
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
    SettingsClient c(o.d.get());
    // The entry for the log appears only after the client has found out that the device offers it.
    // Clicking earlier would address an element that does not exist yet.
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztDevLog.state().offered")).toBool(); }, 60000));
    c.click(QStringLiteral("nav_devlog"));
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("document.getElementById('devLogSearch')!==null")).toBool(); }));
    // Fills the fields, starts the search, waits until it is over and returns the number of rows.
    // It relies on the click having set `searching` by the time the script returns, as the wait
    // would otherwise end before the search began.
    const auto search = [&](const QString& from, const QString& to) {
        c.js(QStringLiteral("document.getElementById('devLogFrom').value='%1';document.getElementById('devLogTo').value='%2';"
                            "document.getElementById('devLogType').value='255';document.getElementById('devLogSearch').click()")
                 .arg(from, to));
        EXPECT_TRUE(pumpUntil([&] { return !c.js(QStringLiteral("ztDevLog.state().searching")).toBool(); }, 60000));
        return c.js(QStringLiteral("document.querySelectorAll('#devLogTable tbody tr').length")).toInt();
    };
    const auto said = [&] { return c.js(QStringLiteral("document.getElementById('devLogMessage').textContent")).toString(); };
    // Both searches end with no rows, so the count cannot tell them apart. The message beside the
    // table has to.
    EXPECT_EQ(search(QStringLiteral("2025-01-01T00:00:00"), QStringLiteral("2025-01-02T00:00:00")), 0);
    EXPECT_EQ(said(), LoadStringFromID(816));
    EXPECT_EQ(search(QStringLiteral("2026-03-05T00:00:00"), QStringLiteral("2026-03-05T23:59:59")), 0);
    EXPECT_EQ(said(), LoadStringFromID(9952));
}

TEST_F(ClientSystemForms, FtpUploadKindsContinuousVideoAndPictures)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(549)) << c.message().toStdString();
    // The number in the key is the value of the bit: 0x06 is 4 and 2 together, so both boxes are
    // on.
    EXPECT_TRUE(c.checked("ReqTypeMask_4")); // the last entry's 0x06
    EXPECT_TRUE(c.checked("ReqTypeMask_2"));
    EXPECT_EQ(c.choiceText("PicResolution"), QStringLiteral("1920x1080"));
    EXPECT_EQ(c.value("MaxPackInterval"), QStringLiteral("2"));
    const QList<bool> channels = boxes(c, QStringLiteral("NormalVideoSwitch"));
    ASSERT_EQ(channels.size(), 4);
    EXPECT_TRUE(channels.at(3));
    c.screenshot(QStringLiteral("client_ftp_uploads.png"));
    const std::vector<uint8_t> before = o.record(549);
    c.check("ReqTypeMask_2", false);
    // Box 3 was found on above, so this click switches it off. It clears 0x08 and leaves 0x07 in
    // byte 8742.
    clickBox(c, QStringLiteral("NormalVideoSwitch"), 3);
    c.choose("PicResolution", 3);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(549);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
        if (k != 8742 && k != 8737) {
            ASSERT_EQ(after[k], before[k]) << k;
        }
    EXPECT_EQ(after[8742], 0x07);
    EXPECT_EQ(after[8737], 3);
    // The upload kinds are kept in separate entries and not in the record just compared. Taking
    // 0x02 out of 0x06 leaves the 0x04 expected at offset 9 of the entry.
    const auto entries = o.store().entries(549);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front()[9], 0x04) << "one entry sent: the last one read, its picture bit off";
}

TEST_F(ClientSystemForms, PlatformFormsWithMaskedPasswordsAndOneIdPerChannel)
{
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) { r.remove_type(810); });
    SettingsClient c(o.d.get());
    EXPECT_FALSE(c.listed(810)) << "the device does not answer the centre report";
    for (int page : {529, 709, 722})
        EXPECT_TRUE(c.listed(page)) << page;
    // Two searches are needed because innerText leaves out what inputs hold. The values of plain
    // text inputs are collected apart. Password inputs are not among them; their masking is
    // checked through inputType() where each form is opened.
    const auto checkTexts = [&] {
        noPlaceholders(c);
        const QString shown = c.shownText();
        const QString typed = c.js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('input[type=text]'),"
                                                  "function(e){return e.value;}).join('\\n')"))
                                  .toString();
        for (const std::string& s : zt_devsim::platform_secrets()) {
            EXPECT_FALSE(shown.contains(QString::fromStdString(s))) << s;
            EXPECT_FALSE(typed.contains(QString::fromStdString(s))) << s;
        }
    };

    ASSERT_TRUE(c.open(529)) << c.message().toStdString();
    EXPECT_EQ(c.value("PlatAddr"), QStringLiteral("platform.example.net"));
    EXPECT_EQ(c.choiceText("PlatProtocol"), LoadStringFromID(6834));
    c.screenshot(QStringLiteral("client_platform.png"));
    checkTexts();
    const std::vector<uint8_t> plat = o.record(529);
    c.type("PlatPort", QStringLiteral("7700"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> platAfter = o.record(529);
    for (size_t k = 0; k < plat.size(); ++k)
        if (k < 76 || k > 77) {
            ASSERT_EQ(platAfter[k], plat[k]) << k;
        }
    // 7700 is 0x1E14, so byte 76 becomes 0x14 and byte 77 becomes 0x1E.
    EXPECT_EQ(platAfter[76] | platAfter[77] << 8, 7700);

    ASSERT_TRUE(c.open(709)) << c.message().toStdString();
    EXPECT_EQ(c.inputType("passwd"), QStringLiteral("password"));
    EXPECT_EQ(c.value("platform_ip"), QStringLiteral("10.20.30.240"));
    EXPECT_EQ(c.value("remotePort"), QStringLiteral("-25536"));
    c.screenshot(QStringLiteral("client_power_grid.png"));
    checkTexts();
    const std::vector<uint8_t> grid = o.record(709);
    c.type("platform_ip", QStringLiteral("10.20.30.9"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> gridAfter = o.record(709);
    // The typed address differs from the stored one in its last part only, 240 to 9. That part is
    // byte 2311, and the other three are written again with the same values.
    for (size_t k = 0; k < grid.size(); ++k)
        ASSERT_EQ(gridAfter[k], k == 2311 ? 9 : grid[k]) << k;

    ASSERT_TRUE(c.open(722)) << c.message().toStdString();
    // Identifiers are numbered from 0, so a device of four channels has .3 as its last and .4 must
    // be absent.
    ASSERT_TRUE(c.exists("channel_nvr_id.3"));
    EXPECT_FALSE(c.exists("channel_nvr_id.4")) << "the device has four channels";
    EXPECT_EQ(c.inputType("pwd"), QStringLiteral("password"));
    EXPECT_EQ(c.value("channel_nvr_id.1"), QStringLiteral("34020000001310000011"));
    c.screenshot(QStringLiteral("client_gb28181.png"));
    checkTexts();
    const std::vector<uint8_t> sip = o.record(722);
    c.type("channel_nvr_id.3", QStringLiteral("34020000001310000013"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> sipAfter = o.record(722);
    // The identifiers are 64 bytes each from 168 on, so that of channel 4 takes bytes 360 to 423.
    // Everything before and behind them is compared.
    for (size_t k = 0; k < sip.size(); ++k)
        if (k < 168 + 64 * 3 || k >= 168 + 64 * 4) {
            ASSERT_EQ(sipAfter[k], sip[k]) << k;
        }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sipAfter[168 + 64 * 3])), "34020000001310000013");
}

TEST_F(ClientSystemForms, CentreReportOffersOnlyTheDevicesReportTypes)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.listed(810));
    ASSERT_TRUE(c.open(810)) << c.message().toStdString();
    EXPECT_EQ(c.choiceText("ReportPeriod"), LoadStringFromID(7037));
    EXPECT_TRUE(c.checked("EnableReport")) << "the device's 255";
    // The keys carry the value of the bit, 1 up to 512. Bits 0, 2 and 4 are set in the record,
    // which is 0x15.
    for (int bit = 0; bit < 10; ++bit) {
        const QString key = QStringLiteral("ReportType_%1").arg(1 << bit);
        ASSERT_TRUE(c.exists(key)) << bit;
        EXPECT_EQ(c.checked(key), bit == 0 || bit == 2 || bit == 4) << bit;
    }
    c.screenshot(QStringLiteral("client_centre_report.png"));
    noPlaceholders(c);
    const std::vector<uint8_t> before = o.record(810);
    c.check("ReportType_4", false);
    c.check("ReportType_512", true);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(810);
    for (size_t k = 0; k < before.size(); ++k)
        if (k < 144 || k > 145) {
            ASSERT_EQ(after[k], before[k]) << k;
        }
    // From 0x15, taking off 0x04 gives 0x11 and adding 0x200 gives 0x211: byte 144 is 0x11 and
    // byte 145 is 0x02.
    EXPECT_EQ(after[144] | after[145] << 8, 0x0211) << "bit 2 off, bit 9 on, the top bit kept";
    // No box stands for this bit. It must survive all the same, so the save has to change single
    // bits of the stored value instead of building it anew from the boxes.
    EXPECT_EQ(after[147], 0x80);

    // A device offering two types shows two.
    std::vector<uint8_t> fewer = after;
    // Bytes 140 to 143 say which types the device offers. 0x03 leaves bits 0 and 1, so
    // ReportType_1 and ReportType_2 remain and ReportType_4 has to go.
    fewer[140] = 0x03;
    fewer[141] = fewer[142] = fewer[143] = 0;
    o.store().set_record(810, 0, fewer);
    c.click(QStringLiteral("paramRefresh"));
    // The box vanishing is the sign that the refreshed record has arrived. A fixed pause would not
    // tell a slow answer from a wrong one.
    ASSERT_TRUE(pumpUntil([&] { return !c.exists(QStringLiteral("ReportType_4")); }, 20000));
    EXPECT_TRUE(c.exists(QStringLiteral("ReportType_2")));
}

TEST_F(ClientSystemForms, StreamProtocolsAndTheCloudDriveWithItsMail)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.listed(589));
    ASSERT_TRUE(c.listed(563));
    EXPECT_FALSE(c.listed(805)) << "a device without the edition's page";

    ASSERT_TRUE(c.open(589)) << c.message().toStdString();
    const QStringList entryNames = channelNames(c);
    ASSERT_EQ(entryNames.size(), 4);
    EXPECT_EQ(entryNames.at(2), QStringLiteral("Custom 3"));
    c.showChannel(1);
    EXPECT_EQ(c.value("MainSourcePath"), QStringLiteral("/live/main/1"));
    EXPECT_EQ(c.choiceText("MainTransmisson"), LoadStringFromID(6835));
    EXPECT_TRUE(c.exists("SubPort")) << "entry 1 has its sub stream on";
    c.screenshot(QStringLiteral("client_stream_protocols.png"));
    noPlaceholders(c);
    // The entries hold the paths, so they are read as a list. All four are compared after the
    // save, although only entry 1 is edited.
    const auto before = o.store().entries(589);
    c.type("MainSourcePath", QStringLiteral("/live/main/one"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const auto after = o.store().entries(589);
    ASSERT_EQ(after.size(), 4u);
    // The path starts at 36 and both texts share the 11 characters of "/live/main/". They differ
    // from byte 47 on: "1" gives way to "one" in 47 to 49 with its end at 50. Those four bytes of
    // entry 1 are the only ones allowed to change.
    for (size_t e = 0; e < 4; ++e)
        for (size_t k = 0; k < 284; ++k)
            if (e != 1 || k < 47 || k > 50) {
                ASSERT_EQ(after[e][k], before[e][k]) << e << " " << k;
            }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[1][36])), "/live/main/one");

    // The drive upload: the keys of the service in use, masked; the mail account as its tab.
    ASSERT_TRUE(c.open(563)) << c.message().toStdString();
    // Each service has its own numbered key and secret, and only those of the service in use are
    // shown. Finding key1 without key0 proves that the form follows the chosen service.
    EXPECT_FALSE(c.exists("key0"));
    ASSERT_TRUE(c.exists("key1"));
    EXPECT_EQ(c.inputType("key1"), QStringLiteral("password"));
    EXPECT_EQ(c.inputType("secret1"), QStringLiteral("password"));
    EXPECT_EQ(c.choiceText("CloudType"), LoadStringFromID(7156));
    const QStringList tabs = c.js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#paramTabs button'),"
                                                 "function(t){return t.textContent;})"))
                                 .toStringList();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs.at(1), LoadStringFromID(7162));
    c.screenshot(QStringLiteral("client_cloud_drive.png"));
    noPlaceholders(c);
    const std::vector<uint8_t> drive = o.record(563);
    const QList<bool> channels = boxes(c, QStringLiteral("Channel"));
    ASSERT_EQ(channels.size(), 4);
    EXPECT_TRUE(channels.at(2));
    // Box 2 is on already and this adds box 1, 0x02. Together with box 0 that makes the 0x07
    // expected at byte 424.
    clickBox(c, QStringLiteral("Channel"), 1);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> saved = o.record(563);
    for (size_t k = 0; k < saved.size(); ++k)
        ASSERT_EQ(saved[k], k == 424 ? 0x07 : drive[k]) << k << " (the mask's top bit and the other keys kept)";

    c.click(QStringLiteral("tab_564_tab"));
    // The page number changes when the tab is taken, while its record may still be on its way.
    // idle() then waits for that read, so the snapshot and the edit below work on the new page.
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztSettings.state().page")).toInt() == 564; }));
    ASSERT_TRUE(c.idle());
    EXPECT_EQ(c.inputType("SendEmailPW"), QStringLiteral("password"));
    const std::vector<uint8_t> mail = o.record(564);
    c.type("Port", QStringLiteral("587"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> m = o.record(564);
    for (size_t k = 0; k < m.size(); ++k)
        if (k != 220 && k != 221) {
            ASSERT_EQ(m[k], mail[k]) << k;
        }
    // 587 is 0x024B: byte 220 holds 0x4B and byte 221 holds 0x02.
    EXPECT_EQ(m[220] | m[221] << 8, 587);
    const QString shown = c.shownText();
    for (const std::string& s : zt_devsim::cloud_secrets())
        EXPECT_FALSE(shown.contains(QString::fromStdString(s))) << s;
}

TEST_F(ClientSystemForms, TheEditionCloudTakesTheDrivesPlaceAndSavesTheShownChannel)
{
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_cloud_records(r, true); });
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.listed(805));
    EXPECT_FALSE(c.listed(563));
    ASSERT_TRUE(c.open(805)) << c.message().toStdString();
    ASSERT_EQ(channelNames(c).size(), 4);
    EXPECT_EQ(c.inputType("Dropboxtoken"), QStringLiteral("password"));
    EXPECT_TRUE(c.disabled("CloudStatus"));
    EXPECT_EQ(c.choiceText("CloudStatus"), LoadStringFromID(7165));
    EXPECT_EQ(c.choiceText("VideoType"), LoadStringFromID(7173));
    EXPECT_EQ(c.choiceText("CloudOverwrite"), LoadStringFromID(1102));
    c.screenshot(QStringLiteral("client_cloud_edition.png"));
    noPlaceholders(c);
    const QString shown = c.shownText();
    for (const std::string& s : zt_devsim::cloud_secrets())
        EXPECT_FALSE(shown.contains(QString::fromStdString(s))) << s;

    // The switch turned on channel 0 holds on channel 2, whose record the save names.
    const std::vector<uint8_t> head = o.record(805);
    // Page 805 has a part common to all channels and one entry per channel. `head` and `entries`
    // keep them apart, since the save below must alter one byte of the first and one field of the
    // second.
    const auto entries = o.store().entries(805);
    c.check("cloudEnable", false);
    c.showChannel(2);
    EXPECT_FALSE(c.checked("cloudEnable"));
    c.type("DriveName", QStringLiteral("Yard"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> h = o.record(805);
    // The switch is byte 133 of the common part. It was turned off while channel 0 was shown and
    // must be saved although channel 2 is shown at the time.
    for (size_t k = 0; k < h.size(); ++k)
        ASSERT_EQ(h[k], k == 133 ? 0 : head[k]) << k;
    const auto after = o.store().entries(805);
    ASSERT_EQ(after.size(), 4u);
    // In entry 2 the 64 bytes of the drive name, 36 to 99, may differ. The other three entries
    // must be equal throughout, so no other channel is written with values of the one shown.
    for (size_t e = 0; e < 4; ++e)
        for (size_t k = 0; k < 164; ++k)
            if (e != 2 || k < 36 || k >= 100) {
                ASSERT_EQ(after[e][k], entries[e][k]) << e << " " << k;
            }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[2][36])), "Yard");
}

TEST_F(ClientSystemForms, UpgradeRestoreWithItsConfirmationAndSystemId)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.listed(556));
    ASSERT_TRUE(c.listed(521));
    ASSERT_TRUE(c.listed(558));

    ASSERT_TRUE(c.open(556)) << c.message().toStdString();
    ASSERT_TRUE(c.exists("AutoUpgradePrompt"));
    EXPECT_EQ(c.value("SoftwareVer"), QStringLiteral("V8.2.4.1-20260914"));
    const std::vector<uint8_t> upgrade = o.record(556);
    c.check("AutoUpgradePrompt", true);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> u = o.record(556);
    for (size_t k = 0; k < u.size(); ++k)
        ASSERT_EQ(u[k], k == 5 ? 1 : upgrade[k]) << k;

    // The restore: every group unchecked at first; a declined question sends nothing.
    ASSERT_TRUE(c.open(521)) << c.message().toStdString();
    EXPECT_EQ(c.choiceText("NetworkSet_flag"), LoadStringFromID(7191));
    for (const char* k : {"DisplaySet_flag", "RecordSet_flag", "Pairing_flag"})
        EXPECT_FALSE(c.checked(k)) << k;
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramDefaults').hidden")).toBool());
    c.screenshot(QStringLiteral("client_restore.png"));
    noPlaceholders(c);
    c.choose("NetworkSet_flag", 2);
    c.check("Pairing_flag", true);
    // Counts the restores among all sets since the device was started. Only the difference from
    // `n` means anything, so every check is made against it.
    const auto restores = [&] {
        const std::vector<int> s = o.sets();
        return std::count(s.begin(), s.end(), 521);
    };
    const auto n = restores();
    // Waits for the question to be visible and to carry the text of the restore. The text alone
    // would not do, since it could remain in the hidden box from an earlier question.
    const auto asked = [&] {
        return pumpUntil([&] {
            return !c.js(QStringLiteral("document.getElementById('question').hidden")).toBool() &&
                   c.js(QStringLiteral("document.getElementById('questionText').textContent")).toString() == LoadStringFromID(7193);
        }, 10000);
    };
    // A plain click instead of save(): the question comes first, and the success text that save()
    // waits for can only follow the answer.
    c.click(QStringLiteral("paramSave"));
    ASSERT_TRUE(asked());
    c.screenshot(QStringLiteral("client_restore_confirm.png"));
    c.click(QStringLiteral("questionNo"));
    // Leaves time for a set to arrive, so that an unchanged count really means that the declined
    // question sent nothing.
    wait(300);
    EXPECT_EQ(restores(), n);
    c.click(QStringLiteral("paramSave"));
    ASSERT_TRUE(asked());
    c.click(QStringLiteral("questionYes"));
    ASSERT_TRUE(c.says(6090)) << c.message().toStdString();
    ASSERT_TRUE(c.idle());
    ASSERT_EQ(restores(), n + 1);
    const std::vector<uint8_t> r = o.record(521);
    // Nine flags lie in bytes 4 to 12. The third, byte 6, holds the network choice 2, and the
    // last, byte 12, the pairing box.
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 4, r.begin() + 13), (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 1}));
    // Started afresh: the next restore carries nothing of this one.
    EXPECT_FALSE(c.checked("Pairing_flag"));
    c.check("DisplaySet_flag", true);
    c.click(QStringLiteral("paramSave"));
    ASSERT_TRUE(asked());
    c.click(QStringLiteral("questionYes"));
    ASSERT_TRUE(c.says(6090)) << c.message().toStdString();
    ASSERT_TRUE(c.idle());
    const std::vector<uint8_t> r2 = o.record(521);
    // Had the form kept its state, the 2 of the first restore would stand in byte 6 again. Only
    // byte 4, the box ticked this time, may be set.
    EXPECT_EQ(std::vector<uint8_t>(r2.begin() + 4, r2.begin() + 13), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0}));

    ASSERT_TRUE(c.open(558)) << c.message().toStdString();
    EXPECT_EQ(c.value("systemID"), QStringLiteral("117"));
    c.type("systemID", QStringLiteral("42"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> s = o.record(558);
    EXPECT_EQ(s[4] | s[5] << 8 | s[6] << 16 | s[7] << 24, 42);
}

// The PTZ tours of another channel are read before anything of it is shown
// or saved, and a save writes that channel's record alone.
TEST_F(ClientSystemForms, PtzToursOfAnotherChannelAreReadFirst)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztPtzTours.state().offered")).toBool(); }, 60000));
    c.click(QStringLiteral("nav_ptztours"));
    // Both conditions are needed: the channel number may already be the new one while its record
    // is still being read.
    const auto ready = [&](int ch) {
        return pumpUntil([&] {
            return c.js(QStringLiteral("ztPtzTours.state().channel===%1&&!ztPtzTours.state().pending").arg(ch)).toBool();
        }, 40000);
    };
    // The ids name the row first and then the column. parseInt turns the field's text into a
    // number, so it can be compared with the record's bytes.
    const auto cell = [&](int p, int ch) {
        return c.js(QStringLiteral("parseInt(document.getElementById('ptzTour_%1_%2').value,10)").arg(p).arg(ch)).toInt();
    };
    ASSERT_TRUE(ready(0));
    EXPECT_EQ(cell(2, 0), 3);
    // Channel 0 is read before the switch. At the end it must still be equal, which shows that the
    // save did not go to the channel shown first.
    const std::vector<uint8_t> first = o.record(510, 0);
    ASSERT_EQ(c.js(QStringLiteral("document.getElementById('ptzTourChannel').options.length")).toInt(), 4);
    c.js(QStringLiteral("var s=document.getElementById('ptzTourChannel');s.value='1';s.dispatchEvent(new Event('change'))"));
    ASSERT_TRUE(ready(1));
    // Its second tour (the record's bytes 404 on).
    c.js(QStringLiteral("var t=document.getElementById('ptzTourNumber');t.value='1';t.dispatchEvent(new Event('change'))"));
    EXPECT_EQ(cell(4, 0), 0);
    // The value is set without any event, so the save has to take it from the field itself. The
    // result in byte 404 proves that it does.
    c.js(QStringLiteral("document.getElementById('ptzTour_0_0').value='9';document.getElementById('ptzTourSave').click()"));
    ASSERT_TRUE(pumpUntil([&] {
        return c.js(QStringLiteral("document.getElementById('ptzTourMessage').textContent")).toString() == LoadStringFromID(6090);
    }, 40000));
    // Tours are 128 bytes long and the first starts at 276, so the second starts at 404. Its first
    // value is the 9 entered above.
    EXPECT_EQ(o.record(510, 1)[276 + 128], 9);
    EXPECT_EQ(o.record(510, 0), first);
}

// A recorder as the demo runs it: the login account and two operators, and
// days of its own log with entries of every type, read through the pages.
TEST_F(ClientSystemForms, TheDemosOperatorsAndDaysOfDeviceLog)
{
    FormsDevice o;
    o.dev->features().set_accounts(zt_devsim::two_operators());
    // Taken once and used for the log as well as for the ranges searched. A test that runs past
    // midnight then still asks for the days it wrote.
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<zt_devsim::DeviceLogEntry> log = zt_devsim::device_log_of_days(3, now.toSecsSinceEpoch());
    o.dev->features().set_device_log(log);
    SettingsClient c(o.d.get());

    ASSERT_TRUE(c.open(505)) << c.message().toStdString();
    ASSERT_EQ(channelNames(c), QStringList({QStringLiteral("admin"), QStringLiteral("operator1"), QStringLiteral("operator2")}));
    // Starts at 1 to leave out the login account. The two operators differ in box 1, so the form
    // has to change with the selector.
    for (int k = 1; k < 3; ++k) {
        c.showChannel(k);
        EXPECT_EQ(c.inputType("Password"), QStringLiteral("password"));
        const QList<bool> playback = boxes(c, QStringLiteral("PlayBackChannel"));
        ASSERT_EQ(playback.size(), 4);
        EXPECT_TRUE(playback.at(0)) << k;
        EXPECT_EQ(playback.at(1), k == 1) << "operator1 plays back channels 1 and 2, operator2 channel 1";
        const QString typed = c.js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('input'),"
                                                  "function(e){return e.value;}).join('\\n')"))
                                  .toString();
        for (const auto& a : zt_devsim::two_operators())
            EXPECT_FALSE(typed.contains(QString::fromStdString(a.password)));
    }

    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztDevLog.state().offered")).toBool(); }, 60000));
    c.click(QStringLiteral("nav_devlog"));
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("document.getElementById('devLogSearch')!==null")).toBool(); }));
    // Each search covers whole days, from 00:00:00 of the first to 23:59:59 of the last. The rows
    // come back as lists of cell texts, so both their number and their contents can be checked.
    const auto search = [&](const QDate& from, const QDate& to, int type) {
        c.js(QStringLiteral("document.getElementById('devLogFrom').value='%1T00:00:00';document.getElementById('devLogTo').value='%2T23:59:59';"
                            "document.getElementById('devLogType').value='%3';document.getElementById('devLogSearch').click()")
                 .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                 .arg(type));
        EXPECT_TRUE(pumpUntil([&] { return !c.js(QStringLiteral("ztDevLog.state().searching")).toBool(); }, 40000));
        return c.js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#devLogTable tbody tr'),"
                                   "function(r){return Array.prototype.map.call(r.cells,function(c){return c.textContent;});})"))
            .toList();
    };
    // Three days counting today: with two taken off, the range from here to today holds everything
    // the log was filled with.
    const QDate first = now.date().addDays(-2);
    QVariantList rows = search(first, now.date(), 255);
    ASSERT_EQ(rows.size(), int(log.size()))
        << c.js(QStringLiteral("document.getElementById('devLogMessage').textContent")).toString().toStdString();
    QSet<QString> names;
    // The second cell is the name of the type. Eight different names mean that types 0 to 7 all
    // occur, and that none of them shares its text with another.
    for (const QVariant& r : rows)
        names << r.toStringList().value(1);
    EXPECT_EQ(names.size(), 8) << "entries of every log type";
    // Each type by itself over the first day alone: that day's entries of the type, with their details.
    for (int t = 0; t <= 7; ++t) {
        SCOPED_TRACE(t);
        rows = search(first, first, t);
        // The expected count comes from the entries given to the simulator and not from the page:
        // each entry that has this type and lies on the first day adds one.
        int expected = 0;
        for (const auto& e : log)
            expected += e.main_type == t && QDate(e.year, e.month, e.day) == first;
        // Without this floor a type that has no entry on the day would pass with zero rows on both
        // sides. It also makes rows.at(0) below valid.
        ASSERT_GE(expected, 1);
        ASSERT_EQ(rows.size(), expected);
        // The name is taken from the chosen option, so the cells are compared with the very text
        // the operator picked.
        const QString typeName = c.js(QStringLiteral("(function(){var s=document.getElementById('devLogType');"
                                                     "return s.options[s.selectedIndex].textContent;})()"))
                                     .toString();
        for (const QVariant& row : rows) {
            const QStringList cells = row.toStringList();
            ASSERT_EQ(cells.size(), 6);
            EXPECT_TRUE(cells.at(0).startsWith(first.toString(QStringLiteral("yyyy-MM-dd"))));
            EXPECT_EQ(cells.at(1), typeName);
            // Alarms name their channel and storage its disk; the system the clock's change, records their span.
            if (t != 1 && t != 7) {
                EXPECT_FALSE(cells.at(5).isEmpty()) << cells.at(0).toStdString();
            }
        }
        if (t == 0) {
            EXPECT_TRUE(rows.at(0).toStringList().at(5).contains(QStringLiteral(" 00:28:00"))) << rows.at(0).toStringList().at(5).toStdString();
        }
        if (t == 4) {
            EXPECT_TRUE(rows.at(0).toStringList().at(5).contains(QStringLiteral(" 12:00:00"))) << rows.at(0).toStringList().at(5).toStdString();
        }
    }
    c.screenshot(QStringLiteral("client_devlog_demo.png"));
}

namespace {

// A suite name over ClientForms. The helpers changed() and span() below describe expected edits as
// sets of byte offsets.
class ClientAlarmForms : public ClientForms {};

// Lists the offsets at which two records differ. It stops at the shorter one, so a difference in
// length alone goes unreported here.
std::set<size_t> changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::set<size_t> out;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k])
            out.insert(k);
    return out;
}

// The n offsets from `from` on: span(96, 64) is 96 to 159.
std::set<size_t> span(size_t from, size_t n)
{
    std::set<size_t> out;
    for (size_t k = 0; k < n; ++k)
        out.insert(from + k);
    return out;
}

} // namespace

// The configuration backup on the exports page: the device's data written
// owner-only to the file the save dialog names; an oversized file refused
// before anything is sent; the exported file going back whole, named after itself.
TEST_F(ClientAlarmForms, BackupExportsOwnerOnlyAndRefusesOversizedImports)
{
    FormsDevice o;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The device's configuration blob: 40-byte head, then its data.
    QByteArray data(3000, '\0');
    // The step of 7 runs through all 256 byte values before it repeats, zeros included. Data cut
    // at a zero byte or changed as text on the way would therefore not compare equal.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QByteArray blob(40, '\0');
    // The head begins with the size of everything, 3040, and then that of the data alone, 3000.
    // Both are copied in the machine's byte order into bytes 0 to 7, and the other 32 bytes of the
    // head stay zero.
    const quint32 total = quint32(40 + data.size()), len = quint32(data.size());
    std::memcpy(blob.data(), &total, 4);
    std::memcpy(blob.data() + 4, &len, 4);
    blob += data;
    const QString deviceBlob = dir.filePath(QStringLiteral("device.bin"));
    {
        QFile f(deviceBlob);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(blob);
    }
    o.dev->features().set_export_file(deviceBlob.toStdString());
    SettingsClient c(o.d.get());
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("document.getElementById('nav_export')!==null")).toBool(); }));
    c.click(QStringLiteral("nav_export"));
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("document.getElementById('exportConfig')!==null")).toBool(); }));
    const auto note = [&] { return c.js(QStringLiteral("document.getElementById('exportConfigNote').textContent")).toString(); };
    const QString exported = dir.filePath(QStringLiteral("exported.cfg"));
    ChooserAnswer save;
    save.arm(exported);
    c.click(QStringLiteral("exportConfig"));
    // The note is the page's sign that the export is finished. The file is opened only after it,
    // so a half-written one is not read.
    ASSERT_TRUE(pumpUntil([&] { return note() == LoadStringFromID(7214); }, 30000)) << note().toStdString();
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Equal to the data without the 40-byte head: what the operator gets is the content alone.
    EXPECT_EQ(out.readAll(), data);
    // Any read or write bit for group or others makes the result non-zero, whatever the owner's
    // own bits are.
    EXPECT_EQ(out.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // An oversized file is refused before anything is sent.
    const QString big = dir.filePath(QStringLiteral("big.cfg"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 0x60001 is 393217 bytes, one more than 0x60000, so the refusal is tried right at the
        // edge and not with some far larger file.
        f.write(QByteArray(0x60001, 'x'));
    }
    // The path where the simulator leaves an import. The file is removed first, so that its
    // absence after the refused attempt proves that nothing arrived, and its presence later proves
    // that the second attempt did.
    const std::string sent = o.dev->features().import_file();
    ::unlink(sent.c_str());
    ChooserAnswer open;
    open.arm(big);
    c.click(QStringLiteral("importConfig"));
    ASSERT_TRUE(pumpUntil([&] { return note() == LoadStringFromID(6126); }, 30000)) << note().toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sent)));
    // The exported file goes back whole, named after itself.
    open.arm(exported);
    c.click(QStringLiteral("importConfig"));
    ASSERT_TRUE(pumpUntil([&] { return note() == LoadStringFromID(6125); }, 30000)) << note().toStdString();
    QFile in(QString::fromStdString(sent));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray got = in.readAll();
    // The head is put back in front of the data on the way to the device, which gives 3040 bytes
    // again.
    ASSERT_EQ(got.size(), 40 + data.size());
    // The name has 12 characters, and the thirteenth byte compared is its end. Giving the length
    // explicitly keeps that zero in the expected value.
    EXPECT_EQ(got.mid(8, 13), QByteArray("exported.cfg\0", 13));
    EXPECT_EQ(got.mid(40), data);
}

// A device of one alarm output answers no list of its outputs, but the
// record keeps that output's switch in the list's first byte (20): a save
// sends it built from "AlarmOut", never a cleared list.
TEST_F(ClientAlarmForms, OneAlarmOutputKeepsItsLinkOnSave)
{
    // FormsDevice writes 4 at this offset first and the bytes given here afterwards, so the 1
    // wins.
    FormsDevice o(0, {{169, 1}}); // "AlarmOutNum" 1
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(518)) << c.message().toStdString();
    ASSERT_EQ(c.channel(), 0);
    // The page has no list to show or send back, so bytes from 20 on can only be right if the save
    // works them out from "AlarmOut".
    EXPECT_FALSE(c.record().contains(QStringLiteral("AlarmOutManager")));
    const std::vector<uint8_t> seeded = o.record(518);
    ASSERT_GT(seeded.size(), 20u);
    ASSERT_EQ(seeded[9], 1);  // "AlarmOut"
    ASSERT_EQ(seeded[20], 1); // the one output switched with it
    // The steps build on each other: each starts from what the last one saved. Switching off
    // clears 9 and 20 together, and switching on again starts from those zeros and must set both.
    const struct {
        const char* what;
        std::function<void()> edit;
        std::map<size_t, uint8_t> changed;
    } edits[] = {
        {"contact kind", [&] { c.choose(QStringLiteral("IoAlarmSet"), 1); }, {{8, 1}}},
        {"output off", [&] { c.check(QStringLiteral("AlarmOut"), false); }, {{9, 0}, {20, 0}}},
        {"output on", [&] { c.check(QStringLiteral("AlarmOut"), true); }, {{9, 1}, {20, 1}}},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        // Read anew in each round and before the edit, so the comparison covers that single step.
        const std::vector<uint8_t> before = o.record(518);
        e.edit();
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        const std::vector<uint8_t> after = o.record(518);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            const auto it = e.changed.find(k);
            ASSERT_EQ(after[k], it == e.changed.end() ? before[k] : it->second) << k;
        }
    }
}

TEST_F(ClientAlarmForms, AlarmInputsSensorNamesAndCameraInputs)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(518)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    EXPECT_EQ(c.value("IoAlarmSet").toInt(), o.record(518)[8]);
    {
        const std::vector<uint8_t> before = o.record(518);
        c.choose("IoAlarmSet", 1);
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        // An exact set and not a list of permitted bytes: offset 8 must change and nothing else
        // may.
        EXPECT_EQ(changed(before, o.record(518)), std::set<size_t>{8});
    }
    ASSERT_TRUE(c.open(818)) << c.message().toStdString();
    EXPECT_EQ(c.value("SensorName.0"), QStringLiteral("Front door"));
    // This name fills all 64 bytes and so has no terminating zero. It must be shown whole, without
    // anything of the next field behind it.
    EXPECT_EQ(c.value("SensorName.5"), QString(64, QLatin1Char('N')));
    {
        // Typed text is held to the field's 64 bytes on a character boundary: 31 two-byte
        // letters and "xy" fit, "z" does not.
        c.js(QStringLiteral("(function(){var e=document.getElementById('param_SensorName.1');e.focus();e.select();})()"));
        const QString typed = QString(31, QChar(0x00E9)) + QStringLiteral("xyz");
        c.js(QStringLiteral("(function(){var e=document.getElementById('param_SensorName.1');e.value=%1;"
                            "e.dispatchEvent(new Event('input'));e.dispatchEvent(new Event('change'));})()")
                 .arg(quoted(typed)));
        // Counted in UTF-8 bytes and not in characters: 31 letters of two bytes make 62, and "xy"
        // brings it to 64.
        EXPECT_EQ(c.value("SensorName.1").toUtf8().size(), 64);
        c.check("ChangeDispatched.7", true);
        const std::vector<uint8_t> before = o.record(818);
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        const std::vector<uint8_t> after = o.record(818);
        // The name's 64 bytes start at 96, and the ticked box is byte 23. These offsets may change
        // but need not, since a new byte can equal the old one. That is why the loop asks for
        // membership instead of an equal set.
        std::set<size_t> allowed = span(96, 64);
        allowed.insert(23);
        for (size_t k : changed(before, after))
            EXPECT_TRUE(allowed.count(k)) << "byte " << k;
        EXPECT_EQ(after[23], 1);
        // The length is given because the text fills its field and no zero ends it.
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(after.data() + 96), 64), QString(31, QChar(0x00E9)) + "xy");
    }
    ASSERT_TRUE(c.open(808)) << c.message().toStdString();
    const QStringList inputs = channelNames(c);
    // The inputs of the recorder and those of its cameras share one selector. Index 1 is the
    // recorder's second input, 5 is named after channel 2, and 9 must be told apart from 5.
    ASSERT_EQ(inputs.size(), 12);
    EXPECT_EQ(inputs.at(1), LoadStringFromID(6138).arg(2));
    EXPECT_EQ(inputs.at(5), LoadStringFromID(6139).arg(c.js(QStringLiteral("ztForms.channels[1]||'2'")).toString()));
    EXPECT_NE(inputs.at(5), inputs.at(9));
    c.showChannel(5); // the first camera input of channel 2
    const QList<bool> recordOn = boxes(c, QStringLiteral("RecordChannel"));
    ASSERT_EQ(recordOn.size(), 4);
    EXPECT_TRUE(recordOn.at(1));
    EXPECT_FALSE(recordOn.at(3));
    clickBox(c, QStringLiteral("RecordChannel"), 3);
    // Entry 5 of the selector is kept in record 1, the record of channel 2, within a block of its
    // own from byte 152 on.
    std::vector<uint8_t> before = o.record(808, 1);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(808, 1);
    EXPECT_EQ(changed(before, after), std::set<size_t>{152 + 16});
    // Box 3 was off, so the click adds 0x08 to the mask at 152 + 16 = 168 and keeps the channels
    // already in it.
    EXPECT_EQ(after[152 + 16], before[152 + 16] | 0x08);
    // The camera input's PTZ actions: channel 2's preset as the device has it, channel 4's set.
    c.showChannel(5);
    ASSERT_TRUE(c.js(QStringLiteral("document.getElementById('ptz0_3')!==null")).toBool());
    // The value for channel 2 lies at 560 + 256 + 1 = 817, and that for channel 4 two bytes later
    // at 819.
    EXPECT_EQ(c.js(QStringLiteral("parseInt(document.getElementById('ptz0_1').value,10)")).toInt(), after[560 + 256 + 1]);
    c.js(QStringLiteral("(function(){var e=document.getElementById('ptz0_3');e.value='7';e.dispatchEvent(new Event('input'));"
                        "e.dispatchEvent(new Event('change'));})()"));
    // The action aims at channel 4 but belongs to an input of channel 2. It has to be stored in
    // record 1, so record 3 is kept to show that it was left alone.
    const std::vector<uint8_t> r3 = o.record(808, 3);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    EXPECT_EQ(o.record(808, 3), r3) << "record 3 untouched";
    const std::vector<uint8_t> moved = o.record(808, 1);
    EXPECT_EQ(changed(after, moved), std::set<size_t>{560 + 256 + 3});
    EXPECT_EQ(moved[560 + 256 + 3], 7);
}

TEST_F(ClientAlarmForms, AlarmStreamHasItsOwnChoices)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(815)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    // The alarm stream and the main stream are separate records with similar fields. Both are
    // kept, so that an edit of one cannot land in the other without being seen.
    const std::vector<uint8_t> alarm = o.record(815), main = o.record(570);
    EXPECT_EQ(c.value("AlarmStream.Fps").toInt(), alarm[17]);
    EXPECT_EQ(c.choiceTexts("AlarmStream.ResolutionsetIndex").size(), 3) << "the alarm stream's own resolutions";
    EXPECT_FALSE(c.exists("ResolutionsetIndex")) << "the main stream has its own page";
    // Takes 5, or 6 where the device already has 5. The edit is a real change in either case, and
    // the set of changed bytes below cannot come out empty.
    c.type("AlarmStream.Fps", QString::number(alarm[17] == 5 ? 6 : 5));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    EXPECT_EQ(changed(alarm, o.record(815)), std::set<size_t>{17});
    EXPECT_EQ(o.record(570), main);
}

TEST_F(ClientAlarmForms, NewerAlarmInputsTakeTheEntryWhereTheDeviceAnswersThem)
{
    // Runs once for each kind of device, with a recorder and client of its own, since which entry
    // is listed is settled when the client starts.
    for (const bool has808 : {true, false}) {
        SCOPED_TRACE(has808 ? "808 answered" : "808 missing");
        FormsDevice o(0, {}, 4, {}, [has808](zt_devsim::ParamRecords& r) {
            if (!has808)
                r.remove_type(808);
        });
        SettingsClient c(o.d.get());
        EXPECT_EQ(c.listed(808), has808);
        EXPECT_EQ(c.listed(518), !has808);
        const int shown = has808 ? 808 : 518;
        // Whichever of the two pages is listed, its entry carries the same name, so the operator
        // finds the alarm inputs in either case.
        EXPECT_EQ(c.js(QStringLiteral("document.getElementById('page_%1').textContent").arg(shown)).toString(), LoadStringFromID(6128));
        if (has808) { // the newer inputs come first: where the older ones would be
            EXPECT_LT(c.js(QStringLiteral("Array.prototype.indexOf.call(document.getElementById('paramNav').children,"
                                          "document.getElementById('page_808'))")).toInt(),
                      c.js(QStringLiteral("Array.prototype.indexOf.call(document.getElementById('paramNav').children,"
                                          "document.getElementById('page_723'))")).toInt() + 100);
        }
    }
}

TEST_F(ClientAlarmForms, NewerAlarmInputsLocalOutputsMessageBitsAndPtzEnables)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(808)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 12);
    // The recorder's first input: local outputs as many as the login reply's four.
    const QList<bool> outputs = boxes(c, QStringLiteral("AlarmOutManager.0"));
    ASSERT_EQ(outputs.size(), 4);
    EXPECT_TRUE(outputs.at(0));
    EXPECT_FALSE(outputs.at(2));
    // "LinkFlag" 5: the message and full-screen bits, not the e-mail bit.
    EXPECT_TRUE(c.checked("LinkFlag_1"));
    // 5 is 1 and 4 together, so the box of value 2 is the one that is off. Ticking it makes the 7
    // expected in byte 13.
    EXPECT_FALSE(c.checked("LinkFlag_2"));
    EXPECT_TRUE(c.checked("LinkFlag_4"));
    clickBox(c, QStringLiteral("AlarmOutManager.0"), 2);
    c.check("LinkFlag_2", true);
    std::vector<uint8_t> before = o.record(808, 0);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    std::vector<uint8_t> after = o.record(808, 0);
    EXPECT_EQ(changed(before, after), (std::set<size_t>{13, 48}));
    EXPECT_EQ(after[13], 7);
    // The third output is bit 2 of the mask, and the bits of the other outputs stay as they were.
    EXPECT_EQ(after[48], before[48] | 0x04);
    // The first camera input of channel 2: its PTZ enable bytes by channel.
    c.showChannel(5);
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('ptzOn_1').checked")).toBool());
    EXPECT_FALSE(c.js(QStringLiteral("document.getElementById('ptzOn_3').checked")).toBool());
    // The two clicks go in opposite directions, one enable off and one on, so that a save which
    // only sets or only clears would be caught.
    c.click(QStringLiteral("ptzOn_1"));
    c.click(QStringLiteral("ptzOn_3"));
    before = o.record(808, 1);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    after = o.record(808, 1);
    // The enables lie one byte per channel from 464 + 32 = 496 on: channel 2 at 497 and channel 4
    // at 499.
    EXPECT_EQ(changed(before, after), (std::set<size_t>{464 + 32 + 1, 464 + 32 + 3}));
    EXPECT_EQ(after[464 + 32 + 1], 0);
    EXPECT_EQ(after[464 + 32 + 3], 1);
    c.showChannel(5);
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('ptzOn_3').checked")).toBool()) << "read again";
}

TEST_F(ClientAlarmForms, NoLocalOutputBoxesWithoutAlarmOutputs)
{
    // Writes 0 over the four outputs that FormsDevice puts into the login reply by default.
    FormsDevice o(0, {{169, 0}});
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(808)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 12);
    EXPECT_FALSE(c.exists("AlarmOutManager.0"));
    // Only the recorder's own outputs depend on that count. The boxes of the next output list are
    // still offered.
    EXPECT_TRUE(c.exists("AlarmOutManager.1"));
}

namespace {

// A suite name over ClientForms. The helpers below work on weeks of seven days with 48 half hours
// each, day 0 being Sunday.
class ClientScheduleForms : public ClientForms {};

// Byte cells start at 8 and run day by day. Friday 08:00 is day 5, cell 16, so it lies at 8 + 5 *
// 48 + 16 = 264. The seven days end at 344.
uint8_t cell(const std::vector<uint8_t>& r, int day, int k) { return r[8 + size_t(day) * 48 + size_t(k)]; }

// The kinds a week editor offers.
int kindCount(SettingsClient& c, const QString& week)
{
    return c.js(QStringLiteral("document.querySelectorAll('#param_%1 input[type=radio]').length").arg(week)).toInt();
}
// The kind chosen here is what the next drag or heading click applies, so it has to be called
// before each change of kind.
void chooseKind(SettingsClient& c, const QString& kind) { c.click(QStringLiteral("weekKind_") + kind); }
// Cells c0 to c1 of one day painted (or cleared) by a drag of the real pointer.
bool paint(SettingsClient& c, const QString& week, int day, int c0, int c1)
{
    // Whether the drag paints or clears follows from the cell it starts on: a cell that already
    // has the kind is cleared. Callers therefore check the first cell beforehand. Both ends are
    // included.
    return c.drag(QStringLiteral("week_%1_%2_%3").arg(week).arg(day).arg(c0), QStringLiteral("week_%1_%2_%3").arg(week).arg(day).arg(c1));
}
// A kind's 48 bits of a day in the shown record.
quint64 dayBits(SettingsClient& c, const QString& kind, const QString& lo, const QString& hi, int day)
{
    // The page keeps a day as two numbers of 32 bits: cells 0 to 31 in the low one, 32 to 47 in
    // the high one. The shift by zero makes them unsigned, and they are fetched as doubles because
    // they can exceed an int. Cell 40 is thus bit 8 of the high half.
    const QVariantList v = c.js(QStringLiteral("(function(){var r=ztSettings.state().records[ztSettings.state().channel];"
                                               "var d=(r['%1']||[])[%2]||{};return [d['%3']>>>0,d['%4']>>>0];})()")
                                    .arg(kind)
                                    .arg(day)
                                    .arg(lo, hi))
                                .toList();
    // All ones when the page gave no two numbers. A full day is only the low 48 bits, so this
    // value matches neither a full nor an empty day.
    return v.size() == 2 ? (quint64(v.at(1).toDouble()) << 32) | quint64(v.at(0).toDouble()) : ~0ull;
}

} // namespace

TEST_F(ClientScheduleForms, AlarmScheduleDragsHeadingsAndCopiesReachTheCellsAndHiddenKindsStay)
{
    FormsDevice o;
    SettingsClient c(o.d.get(), QSize(1300, 900));
    EXPECT_TRUE(c.listed(716)) << "the device answers its schedules";
    ASSERT_TRUE(c.open(716)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    ASSERT_EQ(kindCount(c, QStringLiteral("Alarm1")), 2) << "the alarm and motion schedules only";
    const std::vector<uint8_t> before = o.record(716);
    // Alarm on Monday evening, 20:00 to 22:00 (cells 40 to 43): painted.
    chooseKind(c, QStringLiteral("Alarm1"));
    // Noted before anything is painted, since the later drag clears this cell only if it has the
    // alarm to begin with.
    const bool friday16 = cell(before, 5, 16) & 0x01;
    ASSERT_TRUE(paint(c, QStringLiteral("Alarm1"), 1, 40, 43));
    // Motion all Sunday: the day's heading (twice where the day was all set already).
    chooseKind(c, QStringLiteral("Alarm2"));
    c.click(QStringLiteral("weekDay_Alarm1_0"));
    // A heading click on a day that is already full empties it, and the second click then fills it
    // again. A full day is 48 ones.
    if (dayBits(c, QStringLiteral("Alarm2"), QStringLiteral("AlarmLo"), QStringLiteral("AlarmHi"), 0) != (quint64(1) << 48) - 1)
        c.click(QStringLiteral("weekDay_Alarm1_0"));
    // Friday's 08:00 cell cleared of the alarm by a drag that starts on it.
    chooseKind(c, QStringLiteral("Alarm1"));
    ASSERT_TRUE(friday16) << "the simulator's Friday 08:00 holds the alarm";
    ASSERT_TRUE(paint(c, QStringLiteral("Alarm1"), 5, 16, 16));
    // Monday copied to Saturday.
    c.js(QStringLiteral("(function(){var f=document.getElementById('weekCopyFrom_Alarm1');f.value='1';f.dispatchEvent(new Event('change'));"
                        "var t=document.getElementById('weekCopyTo_Alarm1');t.value='6';t.dispatchEvent(new Event('change'));})()"));
    // Copied after Monday was painted, so Saturday receives the new evening cells as well.
    c.click(QStringLiteral("weekCopy_Alarm1"));
    c.screenshot(QStringLiteral("client_alarm_schedule.png"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(716);
    // Works out for every cell what the four edits should have made of it, starting from the old
    // byte. This checks all 336 cells and not only the painted ones.
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 48; ++k) {
            const uint8_t was = cell(before, d, k), now = cell(after, d, k);
            uint8_t want = was;
            if (d == 1 && k >= 40 && k <= 43)
                want |= 0x01;
            if (d == 0)
                want |= 0x02;
            if (d == 5 && k == 16)
                want &= ~0x01;
            // Saturday takes Monday's two shown kinds and keeps its own other bits. With 0x82 on
            // Saturday and 0x01 on Monday the result is 0x80 | 0x01 = 0x81.
            if (d == 6)
                want = uint8_t((was & ~0x03) | (cell(after, 1, k) & 0x03));
            EXPECT_EQ(now, want) << "day " << d << " cell " << k;
            EXPECT_EQ(now & 0xFC, was & 0xFC) << "the kinds not shown stay, day " << d << " cell " << k;
        }
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 344, after.end()), std::vector<uint8_t>(before.begin() + 344, before.end()))
        << "the eighth day block";
    // Read again, the painted cells are there.
    EXPECT_EQ((dayBits(c, QStringLiteral("Alarm1"), QStringLiteral("AlarmLo"), QStringLiteral("AlarmHi"), 1) >> 40) & 0xF, 0xFu);
    EXPECT_EQ(dayBits(c, QStringLiteral("Alarm2"), QStringLiteral("AlarmLo"), QStringLiteral("AlarmHi"), 0), (quint64(1) << 48) - 1);
}

TEST_F(ClientScheduleForms, PtzTasksOnePerHalfHourWithTheSwitchAndReturnTime)
{
    FormsDevice o;
    SettingsClient c(o.d.get(), QSize(1300, 900));
    ASSERT_TRUE(c.open(868)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    ASSERT_EQ(kindCount(c, QStringLiteral("PTZ1")), 4);
    // The linear scan painted over the track's 13:00 to 14:00 on Sunday.
    chooseKind(c, QStringLiteral("PTZ1"));
    // Cells 26 and 27 are the half hours from 13:00 and 13:30.
    ASSERT_TRUE(paint(c, QStringLiteral("PTZ1"), 0, 26, 27));
    // Only one task may hold a half hour, so painting one kind has to take these two bits from the
    // other. Checked in the page, before anything is saved.
    EXPECT_EQ((dayBits(c, QStringLiteral("PTZ2"), QStringLiteral("PTZLo"), QStringLiteral("PTZHi"), 0) >> 26) & 3, 0u)
        << "the track gave way";
    // An hour heading: 01:00 to 02:00 on every day becomes the pattern scan.
    chooseKind(c, QStringLiteral("PTZ3"));
    // The heading of hour 1 covers two cells, 2 and 3, on all seven days.
    c.click(QStringLiteral("weekHour_PTZ1_1"));
    c.type("Recovertime", QStringLiteral("720"));
    c.screenshot(QStringLiteral("client_ptz_schedule.png"));
    const std::vector<uint8_t> before = o.record(868);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(868);
    // Here a cell is a word of four bytes, low byte first. Cell k of day d starts at 8 + (d * 48 +
    // k) * 4, so Sunday's cell 26 is at 112.
    auto word = [](const std::vector<uint8_t>& r, int d, int k) {
        const size_t at = 8 + (size_t(d) * 48 + size_t(k)) * 4;
        return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
    };
    // Kind n is kept as bit n: the first kind gives 0x02 and the third 0x08.
    EXPECT_EQ(word(after, 0, 26), 0x02u);
    EXPECT_EQ(word(after, 0, 27), 0x02u);
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(word(after, d, 2), 0x08u) << "one task per half hour, the bits no kind owns cleared";
        EXPECT_EQ(word(after, d, 3), 0x08u);
        // An untouched cell keeps its low byte. The bits above it do not come back in the saved
        // word.
        EXPECT_EQ(word(after, d, 20), word(before, d, 20) & 0xFF);
    }
    // Eight day blocks of 192 bytes follow the first 8 bytes, which puts the return time at 1544.
    // 720 is 0x02D0, so the two bytes are 0xD0 and 0x02.
    EXPECT_EQ(after[1544] | after[1545] << 8, 720);
}

TEST_F(ClientScheduleForms, FtpKindsByPageBitAndEmailDeviceEventsFromAnyChannel)
{
    FormsDevice o;
    SettingsClient c(o.d.get(), QSize(1300, 900));
    ASSERT_TRUE(c.open(866)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    EXPECT_EQ(kindCount(c, QStringLiteral("Normal")), 5) << "channel 1 offers the normal kind";
    // The flags that decide which kinds are offered belong to each channel's record, so the editor
    // has to be built anew when the selector moves.
    c.showChannel(1);
    ASSERT_EQ(kindCount(c, QStringLiteral("Normal")), 4) << "channel 2 does not";
    // Motion on Wednesday night; bits 5 to 7 stay.
    chooseKind(c, QStringLiteral("Motion"));
    {
        const std::vector<uint8_t> before = o.record(866, 1);
        // Cells 44 to 47 are 22:00 to 24:00, the end of the day's row.
        ASSERT_TRUE(paint(c, QStringLiteral("Normal"), 3, 44, 47));
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        const std::vector<uint8_t> after = o.record(866, 1);
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < 48; ++k)
                EXPECT_EQ(cell(after, d, k), (d == 3 && k >= 44) ? (cell(before, d, k) | 0x02) : cell(before, d, k));
    }
    ASSERT_TRUE(c.open(578)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    // The device-wide events edited while the third channel is shown.
    c.showChannel(2);
    c.click(QStringLiteral("weekDay_Event_0"));
    if (dayBits(c, QStringLiteral("Event"), QStringLiteral("EventLo"), QStringLiteral("EventHi"), 0) != (quint64(1) << 48) - 1)
        c.click(QStringLiteral("weekDay_Event_0"));
    // The events are kept in the page's common part and the rest in the channel's record. Both are
    // read before the save, because saving from the third channel writes both.
    const std::vector<uint8_t> head = o.store().head(578), r2 = o.record(578, 2);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> now = o.store().head(578);
    for (int k = 0; k < 48; ++k)
        EXPECT_EQ(now[4 + size_t(k)], 1) << k;
    // The common part holds Sunday's 48 cells in bytes 4 to 51. The remaining days behind them
    // must be as they were.
    EXPECT_EQ(std::vector<uint8_t>(now.begin() + 52, now.end()), std::vector<uint8_t>(head.begin() + 52, head.end()));
    // Its channel record lost only the bit no kind owns.
    const std::vector<uint8_t> r2now = o.record(578, 2);
    // Covers the seven days, bytes 8 to 343. The mask 0x7F takes off the highest bit, the only one
    // that may be missing after the save.
    for (size_t k = 8; k < 344; ++k)
        EXPECT_EQ(r2now[k], r2[k] & 0x7F) << k;
}

TEST_F(ClientScheduleForms, RecordScheduleByteAndWordCellsSavedDumpedAndShownAgain)
{
    FormsDevice o;
    SettingsClient c(o.d.get(), QSize(1300, 900));
    ASSERT_TRUE(c.open(520)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    c.showChannel(1);
    ASSERT_EQ(kindCount(c, QStringLiteral("Normal")), 5);
    const std::vector<uint8_t> before = o.record(520, 1);
    // Byte cells start at 348, so Tuesday 12:00 is at 348 + 2 * 48 + 24 = 468.
    const auto byteAt = [](int d, int k) { return 348 + size_t(d) * 48 + size_t(k); };
    // Word cells follow the 384 bytes of eight byte-cell days, from 732 on. Thursday 00:00 is at
    // 732 + 4 * 48 * 4 = 1500.
    const auto wordAt = [](int d, int k) { return 732 + (size_t(d) * 48 + size_t(k)) * 4; };
    // A drag that starts on a cell already set would clear instead of paint. These two checks make
    // sure that both drags below add their kind.
    ASSERT_EQ(before[byteAt(2, 24)] & 0x04, 0) << "Tuesday 12:00 has no alarm recording yet";
    ASSERT_EQ(before[wordAt(4, 0)] & 0x01, 0) << "Thursday 00:00 has no intelligent recording yet";
    // Alarm recording on Tuesday 12:00 to 14:00, the intelligent kind on Thursday's first hour.
    chooseKind(c, QStringLiteral("Alarm"));
    ASSERT_TRUE(paint(c, QStringLiteral("Normal"), 2, 24, 27));
    chooseKind(c, QStringLiteral("Intelligent"));
    ASSERT_TRUE(paint(c, QStringLiteral("Normal"), 4, 0, 1));
    c.screenshot(QStringLiteral("client_record_schedule.png"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(520, 1);
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 48; ++k) {
            // Of a word cell only its first byte is compared here, the one that holds the bit
            // painted.
            const size_t b = byteAt(d, k), w = wordAt(d, k);
            EXPECT_EQ(after[b], (d == 2 && k >= 24 && k <= 27) ? (before[b] | 0x04) : before[b]) << d << " " << k;
            EXPECT_EQ(after[w], (d == 4 && k <= 1) ? (before[w] | 0x01) : before[w]) << d << " " << k;
        }
    // The dump holds the painted cells, and the page shows them again.
    std::ifstream dump(o.store().dump_file(520, 1), std::ios::binary);
    // The additional parentheses round the first argument keep the compiler from reading this line
    // as the declaration of a function.
    const std::vector<uint8_t> dumped((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dumped, after);
    // Leaving the channel and coming back makes the page build the editor again from its records,
    // so the bits read below are not merely those of the drawing.
    c.showChannel(0);
    c.showChannel(1);
    EXPECT_EQ((dayBits(c, QStringLiteral("Alarm"), QStringLiteral("AlarmLo"), QStringLiteral("AlarmHi"), 2) >> 24) & 0xF, 0xFu);
    EXPECT_EQ(dayBits(c, QStringLiteral("Intelligent"), QStringLiteral("IntelligentLo"), QStringLiteral("IntelligentHi"), 4) & 3, 3u);
}

TEST_F(ClientScheduleForms, SmartSchedulePaintedCellsAreStoredWhole)
{
    FormsDevice o;
    SettingsClient c(o.d.get(), QSize(1300, 900));
    ASSERT_TRUE(c.open(585)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    ASSERT_EQ(kindCount(c, QStringLiteral("Smart")), 1);
    const std::vector<uint8_t> before = o.record(585);
    // No kind is chosen first, as the editor offers a single one.
    ASSERT_TRUE(paint(c, QStringLiteral("Smart"), 3, 10, 11));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(585);
    // A painted cell gets all six low bits at once. Cell 12, just behind the end of the drag,
    // shows that the drag did not run on.
    EXPECT_EQ(cell(after, 3, 10), 0x3F);
    EXPECT_EQ(cell(after, 3, 11), 0x3F);
    EXPECT_EQ(cell(after, 3, 12), cell(before, 3, 12));
}

namespace {

// A kind painted on one day of channel 0 through a page.
struct Paint {
    // The page the step is painted on. The steps go through different pages, but the result is
    // read from record 520 for all of them.
    int page;
    const char* week; // the editor's key
    // The kind's name in the ids of the page, which chooseKind() clicks before the drag.
    const char* kind;
    // One day, and the first and last cell, both included.
    int day, from, to;
};
// A bit of channel 0's record schedule at the cells a step painted.
struct Bit {
    bool word; // a word cell, else a byte cell
    // The bit to look at in each of the cells. The others are left out, since other pages may have
    // written them.
    uint32_t mask;
    int day, from, to;
    // False where a later step has to remove what an earlier one painted.
    bool set;
};

// Reads a cell of record 520 from either of its two grids: one byte per half hour from 348 on, or
// four bytes, low byte first, from 732 on. Both are returned as 32 bits so that one mask test
// serves either kind.
uint32_t cellOf520(const std::vector<uint8_t>& r, bool word, int day, int k)
{
    if (!word)
        return r[348 + size_t(day) * 48 + size_t(k)];
    const size_t at = 732 + (size_t(day) * 48 + size_t(k)) * 4;
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

} // namespace

TEST_F(ClientScheduleForms, RecordScheduleSavesThroughItsThreePagesKeepWhatTheOthersChanged)
{
    // Steps are carried out in order, and the wanted bits are checked once after the last one.
    // Only then can it be seen whether a later save has undone an earlier one.
    struct Case {
        const char* name;
        bool camera;
        std::vector<Paint> steps;
        std::vector<Bit> want;
    } const cases[] = {
        {"recorder: face detection, then motion recording",
         false,
         {{522, "Intelligent", "AI_FD", 3, 20, 23}, {520, "Normal", "Motion", 3, 20, 23}},
         {{true, 0x02, 3, 20, 23, true}, {false, 0x02, 3, 20, 23, true}}},
        {"recorder: intelligent recording, then person detection",
         false,
         {{520, "Normal", "Intelligent", 4, 0, 1}, {522, "Intelligent", "AI_PD", 4, 0, 1}},
         {{true, 0x01, 4, 0, 1, true}, {true, 0x04, 4, 0, 1, true}}},
        {"camera: sound recording, then smart recording",
         true,
         {{160825, "Normal", "Sound", 1, 44, 45}, {522, "Intelligent", "Intelligent", 1, 44, 45}},
         {{true, 0x40, 1, 44, 45, true}, {true, 0x01, 1, 44, 45, true}}},
        // The camera form writes its word cells whole: the smart mark goes.
        {"camera: smart recording, then normal recording",
         true,
         {{522, "Intelligent", "Intelligent", 2, 10, 11}, {160825, "Normal", "Normal", 2, 10, 11}},
         {{true, 0x01, 2, 10, 11, false}, {false, 0x01, 2, 10, 11, true}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // A new device for each case, so the painted cells of one do not affect the next. As
        // elsewhere, 4 at byte 5 of the login reply makes it a camera.
        FormsDevice o(0, cs.camera ? std::vector<std::pair<size_t, uint8_t>>{{5, 4}} : std::vector<std::pair<size_t, uint8_t>>{});
        SettingsClient c(o.d.get(), QSize(1300, 900));
        EXPECT_EQ(c.listed(520), !cs.camera) << "the recorders' form";
        EXPECT_EQ(c.listed(160825), cs.camera) << "the cameras' form";
        for (const Paint& p : cs.steps) {
            SCOPED_TRACE(p.page);
            // Each step opens its page anew and so starts from what the previous step saved.
            // Working on an older copy would write the earlier change away.
            ASSERT_TRUE(c.open(p.page)) << c.message().toStdString();
            ASSERT_EQ(c.records(), 4);
            if (p.page == 522) {
                EXPECT_EQ(kindCount(c, QLatin1String(p.week)), cs.camera ? 1 : 4) << "a camera keeps no AI schedule here";
            }
            chooseKind(c, QLatin1String(p.kind));
            ASSERT_TRUE(paint(c, QLatin1String(p.week), p.day, p.from, p.to));
            ASSERT_TRUE(c.save()) << c.message().toStdString();
        }
        // Read once all steps are saved. Although steps are made on other pages, their cells are
        // expected in this record.
        const std::vector<uint8_t> r = o.record(520);
        for (const Bit& b : cs.want)
            for (int k = b.from; k <= b.to; ++k)
                EXPECT_EQ((cellOf520(r, b.word, b.day, k) & b.mask) != 0, b.set)
                    << (b.word ? "word" : "byte") << " cell " << k << " mask " << b.mask;
    }
}

TEST_F(ClientScheduleForms, SnapshotSettingsOfferTheChosenStreamsResolutionsAndKeepAFullWidthName)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(598)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    EXPECT_EQ(c.choiceTexts("AlarmCapEncIndex"), (QStringList{"3840x2160", "1920x1080", "1280x720"}));
    EXPECT_EQ(c.value("AlarmCapEncIndex"), QStringLiteral("1"));
    c.choose("StreamType", 1);
    // The list is exchanged by the page's script after the change of stream, hence the wait and
    // not a single look.
    EXPECT_TRUE(pumpUntil([&] { return c.choiceTexts("AlarmCapEncIndex") == QStringList{"704x576", "640x360", "352x288"}; }, 5000))
        << "the sub stream's";
    EXPECT_EQ(c.value("AlarmCapEncIndex"), QStringLiteral("1")) << "the same entry of the other stream";
    const QStringList intervals = c.choiceTexts("NormalCapInterv");
    ASSERT_EQ(intervals.size(), 7);
    EXPECT_EQ(intervals.at(6), LoadStringFromID(6241));
    // The name at the field's full width; FTP snapshots on.
    const QString full = QStringLiteral("front-gate-").leftJustified(64, QLatin1Char('x'));
    // The field takes 64 bytes and the text typed has 67, so the three letters at the end must
    // fall away.
    c.type("FileName", full + QStringLiteral("cut"));
    c.check("FTPCapEnable", true);
    c.screenshot(QStringLiteral("client_snapshot_settings.png"));
    const std::vector<uint8_t> before = o.record(598);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(598);
    // Bytes 88 to 151 are taken by position and not up to a zero, since a name of full width has
    // none.
    EXPECT_EQ(std::string(after.begin() + 88, after.begin() + 152), full.toStdString());
    EXPECT_EQ(after[10], 1) << "the sub stream";
    EXPECT_EQ(after[155], 1);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 156, after.end()), std::vector<uint8_t>(before.begin() + 156, before.end()));
    EXPECT_EQ(c.value("FileName"), full) << "read back whole";
    // The fourth channel hides the stream choice.
    c.showChannel(3);
    EXPECT_FALSE(c.exists("StreamType"));
}

TEST_F(ClientScheduleForms, SnapshotScheduleKindsByPageBitAndTheAnalysisOverviewIsReadOnly)
{
    FormsDevice o;
    SettingsClient c(o.d.get(), QSize(1300, 900));
    ASSERT_TRUE(c.open(599)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    EXPECT_EQ(kindCount(c, QStringLiteral("Normal")), 5) << "channel 1 offers timed snapshots";
    c.showChannel(1);
    ASSERT_EQ(kindCount(c, QStringLiteral("Normal")), 4) << "channel 2 does not";
    // PIR on Wednesday 16:00 to 17:00.
    chooseKind(c, QStringLiteral("Pir"));
    const std::vector<uint8_t> before = o.record(599, 1);
    // The cell must lack the kind at first, or the drag would clear it.
    ASSERT_EQ(cell(before, 3, 32) & 0x80, 0);
    ASSERT_TRUE(paint(c, QStringLiteral("Normal"), 3, 32, 33));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(599, 1);
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 48; ++k) {
            // 0x8F keeps the highest bit and the four lowest, and bits 4 to 6 are dropped on
            // saving. A cell of 0x71 therefore becomes 0x01, and 0x81 where it was painted.
            const uint8_t was = cell(before, d, k) & 0x8F;
            EXPECT_EQ(cell(after, d, k), (d == 3 && (k == 32 || k == 33)) ? (was | 0x80) : was) << d << " " << k;
        }
    EXPECT_EQ(after[392], before[392]) << "PageBit";

    ASSERT_TRUE(c.open(708)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    // The page shows only what the device reports, so there must be no way to save it.
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramSave').hidden")).toBool());
    // Channel 1: perimeter intrusion, line crossing and face detection; cloud video.
    for (int b = 0; b < 6; ++b) {
        const QString key = QStringLiteral("FunSwitchDisplay_%1").arg(1 << b);
        ASSERT_TRUE(c.exists(key)) << b;
        // 0x13 has bits 0, 1 and 4 set, which are the boxes with values 1, 2 and 16. The other
        // three must be off.
        EXPECT_EQ(c.checked(key), ((0x13 >> b) & 1) != 0) << b;
        EXPECT_TRUE(c.disabled(key));
    }
    EXPECT_TRUE(c.checked("CloudVideoIsUsed"));
    EXPECT_TRUE(c.disabled("CloudVideoIsUsed"));
}

namespace {

// A suite name over ClientForms. The helpers that follow work with the real pointer on the page's
// drawings.
class ClientSmartForms : public ClientForms {};

// A drawing of the page ("picture_<key>"): frame points to the screen and back, as the page rounds them.
struct Canvas {
    // Where the drawing lies inside the web view, in the page's own units.
    QRectF box;
    // `frame` is the range of coordinates the records use, taken from the "data-frame" attribute
    // as width x height. `pixels` is the size of the canvas itself.
    QSize frame, pixels;
    // The web view's upper left corner on the screen. Added going out to the screen and taken off
    // coming back.
    QPoint origin;
    static Canvas of(SettingsClient& c, const QString& id)
    {
        // The element is scrolled into view before it is measured, so the result holds only until
        // the page scrolls or lays itself out again. Take a new one after each change of page or
        // rule. A missing element leaves all sizes empty, and valid() then says so.
        Canvas d;
        const QVariantList r = c.js(QStringLiteral("(function(){var e=document.getElementById(%1);if(!e)return [];"
                                                   "e.scrollIntoView({block:'center'});var b=e.getBoundingClientRect();"
                                                   "var f=e.getAttribute('data-frame').split('x');"
                                                   "return [b.left,b.top,b.width,b.height,+f[0],+f[1],e.width,e.height];})()")
                                        .arg(quoted(id)))
                                   .toList();
        if (r.size() == 8) {
            d.box = QRectF(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble());
            d.frame = QSize(r.at(4).toInt(), r.at(5).toInt());
            d.pixels = QSize(r.at(6).toInt(), r.at(7).toInt());
        }
        d.origin = c.body->webView()->mapToGlobal(QPoint(0, 0));
        return d;
    }
    bool valid() const { return box.width() > 0 && frame.width() > 0 && pixels.width() > 0; }
    // Scales a frame point to the box and moves it to its place on the screen. With a box 500 wide
    // at left 100 and a frame 1000 wide, x = 500 lands 350 to the right of the origin.
    QPoint screen(QPoint f) const
    {
        return origin + QPoint(qRound(box.left() + f.x() * box.width() / frame.width()),
                               qRound(box.top() + f.y() * box.height() / frame.height()));
    }
    // The way back, to learn which point the page will store. The screen has fewer positions than
    // the frame may have, so tests compare with this result and not with the point they started
    // from.
    QPoint frameAt(QPoint s) const
    {
        const QPointF v = s - origin;
        const double sx = double(pixels.width()) / frame.width(), sy = double(pixels.height()) / frame.height();
        // Rounds halves upward, as JavaScript's Math.round does. The result is then held within
        // the frame, from 0 up to and including its width and height.
        const auto round = [](double x) { return int(std::floor(x + 0.5)); };
        return QPoint(qBound(0, round((v.x() - box.left()) / sx), frame.width()), qBound(0, round((v.y() - box.top()) / sy), frame.height()));
    }
};

bool pointerUp(SettingsClient& c, const std::function<bool()>& act)
{
    // The counter is put on the page at the first call and stays there, so its present value is
    // the baseline. The listener runs in the capture phase and counts a release even if the
    // drawing stops the event.
    const int before = c.js(QStringLiteral("(function(){if(window.ztTestUps===undefined){window.ztTestUps=0;"
                                           "document.addEventListener('pointerup',function(){++window.ztTestUps;},true);}"
                                           "return window.ztTestUps;})()"))
                           .toInt();
    // Pointer events reach the page some time after the X server has taken them. Returning only
    // when the count has grown ensures that a save afterwards includes the drawing. If the action
    // itself fails, there is no wait.
    return act() && pumpUntil([&] { return c.js(QStringLiteral("window.ztTestUps")).toInt() > before; }, 20000);
}
bool dragOn(SettingsClient& c, QPoint a, QPoint b)
{
    return pointerUp(c, [&] { return zt_fake::xdrag(a, b); });
}
bool clickOn(SettingsClient& c, QPoint a)
{
    // Moves the pointer and clicks button 1 in a single call of xdotool, so nothing comes between
    // the two.
    return pointerUp(c, [&] {
        return zt_fake::xdotool({QStringLiteral("mousemove"), QString::number(a.x()), QString::number(a.y()), QStringLiteral("click"),
                                 QStringLiteral("1")});
    });
}

} // namespace

// The rule editors of the smart pages with the real pointer: each line
// kind's direction sets its own member's bits of the chosen rule; a zone,
// a polygon of clicks, the snapshot area and the meter's rectangle reach
// the device in the frame's coordinates and read back as drawn; the
// analysis engine's channel locks the others', whichever it is.
TEST_F(ClientSmartForms, RuleDirectionsShapesAndTheEnginesLock)
{
    FormsDevice o(0, {{512, 2}, {720, 4}}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_smart_records(r, -1); });
    SettingsClient c(o.d.get(), QSize(1100, 1000));
    const struct {
        int page;
        const char* member;
        int rule, choice;
        // `mask` is the part of the member that belongs to the rule, and `bits` what the choice
        // makes of it. With two bits per rule, rule 3 owns 0xC0 and choice 1 is 0x40, while rule 1
        // owns 0x0C and choice 2 is 0x08. "RuleTypeAdd" has one bit per rule, so rule 2 owns 0x04.
        unsigned mask, bits;
    } directions[] = {
        {706, "RuleType", 0, 1, 0x03, 0x01},    {706, "RuleType", 3, 1, 0xC0, 0x40}, {707, "RuleTypeAdd", 2, 1, 0x04, 0x04},
        {566, "NewRuleType", 1, 2, 0x0C, 0x08}, {566, "NewRuleType", 3, 1, 0xC0, 0x40},
    };
    for (const auto& d : directions) {
        SCOPED_TRACE(std::string(d.member) + " " + std::to_string(d.rule));
        ASSERT_TRUE(c.open(d.page)) << c.message().toStdString();
        c.showChannel(0);
        if (d.page == 706)
            c.choose("RuleKind", 1); // lines, not areas
        ASSERT_TRUE(c.js(QStringLiteral("document.getElementById('pictureRuleDirection_RuleLine')!==null")).toBool());
        const unsigned was = unsigned(c.record().value(QLatin1String(d.member)).toDouble());
        // The rule has to be chosen first, as the direction is applied to whichever rule is
        // selected at that moment.
        c.js(QStringLiteral("(function(){var s=document.getElementById('pictureRule_RuleLine');s.value='%1';s.dispatchEvent(new Event('change'));"
                            "var r=document.getElementById('pictureRuleDirection_RuleLine');r.value='%2';r.dispatchEvent(new Event('change'));})()")
                 .arg(d.rule)
                 .arg(d.choice));
        // Kept from the page just before the save, to show that choosing a direction does not move
        // any line.
        const QJsonArray lines = c.record().value(QStringLiteral("RuleLine")).toArray();
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        // The bits of the other rules are kept and only the chosen rule's are replaced, whatever
        // the device had there before.
        EXPECT_EQ(unsigned(c.record(0).value(QLatin1String(d.member)).toDouble()), (was & ~d.mask) | d.bits);
        EXPECT_EQ(c.record(0).value(QStringLiteral("RuleLine")).toArray(), lines) << "no geometry drawn";
    }

    // A zone of rule 3 on the face page: the corners of entries 6 and 7.
    ASSERT_TRUE(c.open(706)) << c.message().toStdString();
    c.showChannel(0);
    c.choose("RuleKind", 0); // areas
    c.js(QStringLiteral("var s=document.getElementById('pictureRule_RuleRect');s.value='3';s.dispatchEvent(new Event('change'))"));
    // Measured after the choice of areas and of the rule, since both may change what is drawn.
    Canvas zone = Canvas::of(c, QStringLiteral("picture_RuleRect"));
    ASSERT_TRUE(zone.valid());
    // The drag runs from the lower right to the upper left on purpose: the stored corners must
    // come out in order all the same.
    const QPoint z0 = zone.screen(QPoint(500, 400)), z1 = zone.screen(QPoint(200, 100));
    const QJsonArray zonesBefore = c.record().value(QStringLiteral("RuleRect")).toArray();
    ASSERT_TRUE(dragOn(c, z0, z1));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    // `a` is the start, the lower right corner, and `b` the end, the upper left. Entry 6 runs
    // along the top from b.x to a.x, and entry 7 goes back along the bottom from a.x to b.x.
    const QPoint a = zone.frameAt(z0), b = zone.frameAt(z1);
    const QJsonArray zones = c.record(0).value(QStringLiteral("RuleRect")).toArray();
    EXPECT_EQ(zones[6].toObject()["x1"].toInt(), b.x());
    EXPECT_EQ(zones[6].toObject()["y1"].toInt(), b.y());
    EXPECT_EQ(zones[6].toObject()["x2"].toInt(), a.x());
    EXPECT_EQ(zones[7].toObject()["x1"].toInt(), a.x());
    EXPECT_EQ(zones[7].toObject()["y1"].toInt(), a.y());
    EXPECT_EQ(zones[7].toObject()["x2"].toInt(), b.x());
    // Each rule owns two entries, so all but 6 and 7 belong to other rules and must be as before.
    for (int k = 0; k < zones.size(); ++k)
        if (k != 6 && k != 7) {
            EXPECT_EQ(zones[k], zonesBefore[k]) << k;
        }

    // A polygon of four clicks replaces the stored one.
    ASSERT_TRUE(c.open(725)) << c.message().toStdString();
    c.showChannel(0);
    Canvas poly = Canvas::of(c, QStringLiteral("picture_totalPoints"));
    ASSERT_TRUE(poly.valid());
    QList<QPoint> clicked;
    for (QPoint p : {QPoint(100, 100), QPoint(600, 120), QPoint(640, 500), QPoint(80, 480)}) {
        ASSERT_TRUE(clickOn(c, poly.screen(p)));
        // Keeps the point as the page will round it, because the exact frame point may fall
        // between two positions on the screen.
        clicked << poly.frameAt(poly.screen(p));
    }
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    // Four, whatever number of points was stored before: the clicks begin a new polygon instead of
    // adding to the old one.
    EXPECT_EQ(c.record(0).value(QStringLiteral("totalPoints")).toInt(), 4);
    const QJsonObject third = c.record(0).value(QStringLiteral("points")).toArray().at(2).toObject();
    EXPECT_EQ(QPoint(third["x"].toInt(), third["y"].toInt()), clicked.at(2));

    // The snapshot area and the meter's rectangle, drawn from either corner.
    const struct {
        int page;
        const char* key;
        // The first rectangle is drawn from the upper left and the second from the lower right.
        // The lesser coordinates and the absolute differences must come out in both cases.
        QPoint from, to;
        const char *x, *y, *w, *h; // members: inside "Rect", or of the record itself
    } rects[] = {{826, "Rect", {40, 60}, {440, 360}, "x", "y", "w", "h"}, {724, "left", {300, 200}, {100, 100}, "left", "top", "width", "height"}};
    for (const auto& r : rects) {
        SCOPED_TRACE(r.page);
        ASSERT_TRUE(c.open(r.page)) << c.message().toStdString();
        c.showChannel(0);
        Canvas d = Canvas::of(c, QStringLiteral("picture_") + QLatin1String(r.key));
        ASSERT_TRUE(d.valid());
        const QPoint s0 = d.screen(r.from), s1 = d.screen(r.to);
        ASSERT_TRUE(dragOn(c, s0, s1));
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        const QPoint f0 = d.frameAt(s0), f1 = d.frameAt(s1);
        const QJsonObject rec = c.record(0);
        // One page nests the four numbers in an object of their own, the other has them directly
        // in the record.
        const QJsonObject at = r.page == 826 ? rec.value(QStringLiteral("Rect")).toObject() : rec;
        EXPECT_EQ(at.value(QLatin1String(r.x)).toInt(), qMin(f0.x(), f1.x()));
        EXPECT_EQ(at.value(QLatin1String(r.y)).toInt(), qMin(f0.y(), f1.y()));
        EXPECT_EQ(at.value(QLatin1String(r.w)).toInt(), qAbs(f1.x() - f0.x()));
        EXPECT_EQ(at.value(QLatin1String(r.h)).toInt(), qAbs(f1.y() - f0.y()));
    }
    c.screenshot(QStringLiteral("client_meter_rect.png"));

    // The engine's channel locks the others: none, then the fourth.
    for (const int holder : {-1, 3}) {
        SCOPED_TRACE(holder);
        zt_devsim::add_smart_records(o.store(), holder);
        // The second round begins with 566 still on the screen. Going by way of 707 makes the next
        // open a change of page and not a call for the page already shown.
        ASSERT_TRUE(c.open(707)) << c.message().toStdString();
        ASSERT_TRUE(c.open(566)) << c.message().toStdString();
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            c.showChannel(ch);
            // With -1 nobody holds the engine and all four channels are free. With 3 the channels
            // 0, 1 and 2 are locked, and the holder itself is not.
            const bool locked = holder >= 0 && ch != holder;
            EXPECT_EQ(c.js(QStringLiteral("document.getElementById('paramEngineLock')!==null")).toBool(), locked);
            EXPECT_EQ(c.js(QStringLiteral("document.getElementById('paramSave').disabled")).toBool(), locked);
            EXPECT_EQ(c.disabled("ChnSwitch"), locked);
        }
    }
}

// On with the PIR sensor: a channel without a sensor keeps the device's
// value by name and does not offer it again once left; on a sensor's
// channel it is saved in its byte alone.
TEST_F(ClientSmartForms, OnWithPirSavedOnASensorsChannelAndKeptNamedWhereThereIsNone)
{
    // The overlay is applied to the login reply after the single bytes given before it. The
    // records callback then names channels 0 and 2 as those with a sensor, which leaves 1 and 3
    // without.
    FormsDevice o(0, {{512, 2}, {720, 4}}, 4, [](zt_devsim::Bytes& b) { zt_devsim::announce_pir(b); },
                  [](zt_devsim::ParamRecords& r) {
                      zt_devsim::add_smart_records(r, -1);
                      zt_devsim::set_pir_channels(r, {0, 2});
                  });
    SettingsClient c(o.d.get());
    // Object left and lost: the device has it on with PIR on channel 1, which has no sensor.
    ASSERT_TRUE(c.open(568)) << c.message().toStdString();
    c.showChannel(1);
    // The value 2 is not among the ordinary choices of a channel without a sensor. It is listed
    // here only because the device holds it, and it has to be shown by its name.
    ASSERT_TRUE(pumpUntil([&] { return c.choiceText("ChnSwitch") == LoadStringFromID(6348); }, 10000)) << c.choiceText("ChnSwitch").toStdString();
    EXPECT_EQ(c.value("ChnSwitch"), QStringLiteral("2"));
    c.choose("ChnSwitch", 0);
    // Moving to another channel and back rebuilds the list. As the value is 0 by now, only the
    // choices 0 and 1 may be left.
    c.showChannel(2);
    c.showChannel(1);
    EXPECT_EQ(c.js(QStringLiteral("Array.prototype.map.call(document.getElementById('param_ChnSwitch').options,"
                                  "function(o){return o.value;}).join(',')"))
                  .toString(),
              QStringLiteral("0,1"));
    // Reads the page again to drop the unsaved choice, so that the next page is opened without an
    // edit pending. A question may come first, but need not, so the short wait only looks whether
    // there is one.
    c.click(QStringLiteral("paramRefresh"));
    if (pumpUntil([&] { return !c.js(QStringLiteral("document.getElementById('question').hidden")).toBool(); }, 3000))
        c.click(QStringLiteral("questionYes"));
    ASSERT_TRUE(c.idle());
    // Face detection on channel 2 (a sensor) switched on with PIR reaches the device.
    ASSERT_TRUE(c.open(706)) << c.message().toStdString();
    c.showChannel(2);
    // The starting value must be 0, or choosing 2 would not prove that the save carried the
    // change.
    ASSERT_EQ(c.value("ChnSwitch"), QStringLiteral("0"));
    c.choose("ChnSwitch", 2);
    const std::vector<uint8_t> before = o.record(706, 2);
    // A click and not save(), since a question may stand between the click and the success text.
    c.click(QStringLiteral("paramSave"));
    if (pumpUntil([&] { return !c.js(QStringLiteral("document.getElementById('question').hidden")).toBool(); }, 5000))
        c.click(QStringLiteral("questionYes"));
    ASSERT_TRUE(c.says(6090)) << c.message().toStdString();
    ASSERT_TRUE(c.idle());
    const std::vector<uint8_t> after = o.record(706, 2);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[8], 2);
    // Nothing else, not the alarm outputs' codes of boxes left alone; the
    // segment with a negative start at 48 reads, so saves, as zeros.
    for (size_t k = 0; k < after.size(); ++k)
        if (k != 8 && (k < 48 || k >= 56)) {
            EXPECT_EQ(after[k], before[k]) << k;
        }
    c.showChannel(2);
    EXPECT_EQ(c.choiceText("ChnSwitch"), LoadStringFromID(6348));
}

namespace {

// A suite name over ClientForms, for the pages of a recorder with IP channels.
class ClientRecorderForms : public ClientForms {};

// Text that is not a valid JSON array gives an empty array, without an error being reported.
QJsonArray parseArray(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).array(); }

} // namespace

// The channel each found camera is added to, and the add element the
// recorder reads, as the built-in client works them out.
TEST_F(ClientRecorderForms, ChannelOfAnAddedCamera)
{
    FormsDevice o(0, {{233, 2}}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_recorder_records(r); });
    SettingsClient c(o.d.get());
    // Channel 0 bound; the first record says whether the PoE channels are reserved.
    const QJsonArray reserved = parseArray(R"([{"Enable":1,"switchmode":0},{"Enable":0},{"Enable":0},{"Enable":0},{"Enable":0}])");
    // The same channels with `switchmode` 1 in the first record: the PoE channels are open to any
    // camera.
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
        // The number of PoE ports handed to the function under test.
        int poe;
        // The channel for each camera in the order of the cameras, -1 for one that gets none. With
        // channel 0 bound and two reserved, {lan, poe1, lan} gives 2, 1 and 3: the PoE camera
        // takes channel 1, and the others share out what follows the reserved ones. In the last
        // case only channel 2 is free, so the second camera gets -1.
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
    const auto json = [](const QJsonArray& a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); };
    for (const Case& cs : cases) {
        QList<int> got;
        // Calls the page's function directly with made-up lists. The cases therefore need no
        // matching set of cameras in the simulator.
        for (const QVariant& v :
             c.js(QStringLiteral("ztIpcChannels.chooseChannels(%1,%2,%3)").arg(json(cs.cameras), json(cs.channels)).arg(cs.poe)).toList())
            got << v.toInt();
        EXPECT_EQ(got, cs.chosen) << cs.name;
    }
    // The add element carries the search answer's keys the add reads.
    const QString cam = QStringLiteral(
        R"({"IPAddr":"10.1.1.11","port":6036,"Protocol":0,"UserName":"admin","UserPW":"x","Netmask_0":255,"Netmask_1":255,
            "Netmask_2":255,"Netmask_3":0,"DevTypeULLlo":-2147483647,"DevTypeULLhi":4,"switchflag":1,"portnum":1,"NetWorekMode":2})");
    const QJsonObject e =
        QJsonDocument::fromJson(c.js(QStringLiteral("JSON.stringify(ztIpcChannels.addElement(%1,1))").arg(cam)).toString().toUtf8()).object();
    // The second argument of addElement is the channel, which is carried over as it is.
    EXPECT_EQ(e.value("boundchannel").toInt(), 1);
    EXPECT_EQ(e.value("ip").toString(), QStringLiteral("10.1.1.11"));
    EXPECT_EQ(e.value("mask_2").toInt(), 255);
    EXPECT_EQ(e.value("Netmask_0").toInt(), 255);
    // A value beyond the middle of the 32-bit range stays negative. Turned into an unsigned
    // number, it would no longer fit toInt() and come out as 0.
    EXPECT_EQ(e.value("DevTypeULLlo").toInt(), -2147483647);
    EXPECT_EQ(e.value("netMode").toInt(), 2);
    EXPECT_EQ(e.value("password").toString(), QString()) << "never the search's default password";
}

// The search shows the busy indicator for as long as the recorder takes;
// a recorder that never answers ends the (time-scaled) wait with a notice
// and the found cameras stay.
TEST_F(ClientRecorderForms, IpChannelSearchIsBusyWhileItLastsAndASilentRecorderIsSaid)
{
    FormsDevice o(0, {{233, 2}}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_recorder_records(r); });
    SettingsClient c(o.d.get());
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztIpcChannels.state().offered")).toBool(); }, 60000));
    c.click(QStringLiteral("nav_ipcchannels"));
    // Both conditions count: no request on its way, and all four channels in the list.
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("!ztIpcChannels.state().pending&&ztIpcChannels.state().channels.length===4")).toBool(); }));
    const QStringList row2 = c.js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#ipcChannelTable tbody tr')[2].cells,"
                                                 "function(x){return x.textContent;})"))
                                 .toStringList();
    EXPECT_TRUE(row2.contains(QStringLiteral("192.168.1.20"))) << row2.join('|').toStdString();
    EXPECT_FALSE(c.shownText().contains(QStringLiteral("[T")));
    const auto busy = [&] { return !c.js(QStringLiteral("document.getElementById('busy').hidden")).toBool(); };
    zt_devsim::Script slow;
    // A tenth of the scaled 30 seconds: long enough for the busy indicator to be seen, and still
    // within the time the client waits for an answer.
    slow.delay_ms = int(ZtTimeScale::ms(30000) / 10);
    o.dev->features().script(310, slow);
    c.click(QStringLiteral("ipcSearch"));
    // Asked straight after the click, without waiting, so the indicator has to appear with the
    // request and not only some time later.
    EXPECT_TRUE(busy());
    ASSERT_TRUE(pumpUntil([&] { return !c.js(QStringLiteral("ztIpcChannels.state().pending")).toBool(); }, 30000));
    EXPECT_FALSE(busy());
    // The delay is taken away before the next script is set, so the second search is affected by
    // the silence alone.
    o.dev->features().clear_scripts();
    ASSERT_EQ(c.js(QStringLiteral("ztIpcChannels.state().found.length")).toInt(), 3);
    zt_devsim::Script silent;
    silent.silent = true;
    o.dev->features().script(310, silent);
    c.click(QStringLiteral("ipcSearch"));
    EXPECT_TRUE(busy());
    // The recorder will not answer, so only the client's own time limit can end this. The test's
    // limit has to be the longer of the two.
    ASSERT_TRUE(pumpUntil([&] { return !c.js(QStringLiteral("ztIpcChannels.state().pending")).toBool(); }, 60000));
    EXPECT_TRUE(c.shownText().contains(LoadStringFromID(6746)));
    // Still the three cameras of the first search: a search that fails does not empty the list.
    EXPECT_EQ(c.js(QStringLiteral("ztIpcChannels.state().found.length")).toInt(), 3);
    o.dev->features().clear_scripts();
}

// Refused for want of a right, the IP channel list, its camera search and
// the record status each say so with the rights text, never as a failure;
// a page refused at the login check stays in the navigation, and a list
// refused on a reread shows nothing of the answer before.
TEST_F(ClientRecorderForms, RightsRefusalsOfTheChannelListItsSearchAndTheRecordStatusAreSaidAsSuch)
{
    FormsDevice o(0, {{233, 2}}, 4, {}, [](zt_devsim::ParamRecords& r) {
        zt_devsim::add_recorder_records(r);
        // From the start the device answers type 702 with code 50, which the client has to report
        // as a missing right.
        r.refuse(702, false, 50);
    });
    SettingsClient c(o.d.get());
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztIpcChannels.state().offered")).toBool(); }, 60000));
    ASSERT_TRUE(c.idle());
    EXPECT_TRUE(c.js(QStringLiteral("ztRecStatus.state().offered")).toBool()) << "refused, yet listed";
    ASSERT_TRUE(c.js(QStringLiteral("document.getElementById('nav_recstatus')!==null")).toBool());
    // A missing element gives an undefined value and so an empty string. The waits below then
    // simply go on until the text appears.
    const auto text = [&](const char* id) {
        return c.js(QStringLiteral("(document.getElementById('%1')||{}).textContent").arg(QLatin1String(id))).toString();
    };
    c.click(QStringLiteral("nav_recstatus"));
    ASSERT_TRUE(pumpUntil([&] { return text("recStatusMessage") == LoadStringFromID(6080); })) << text("recStatusMessage").toStdString();
    EXPECT_EQ(c.js(QStringLiteral("document.querySelectorAll('#recStatusTable tbody tr').length")).toInt(), 0);
    c.screenshot(QStringLiteral("client_record_status_refused.png"));
    // Answered again, then refused on "List Again": the rows of the answer before go.
    o.store().refuse(702, false, 0);
    c.click(QStringLiteral("recStatusRefresh"));
    // The refusal has been lifted, so rows must appear. Without rows here, the empty table after
    // the next refusal would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("document.querySelectorAll('#recStatusTable tbody tr').length")).toInt() > 0; }));
    EXPECT_EQ(text("recStatusMessage"), QString());
    o.store().refuse(702, false, 50);
    c.click(QStringLiteral("recStatusRefresh"));
    ASSERT_TRUE(pumpUntil([&] { return text("recStatusMessage") == LoadStringFromID(6080); }));
    EXPECT_EQ(c.js(QStringLiteral("document.querySelectorAll('#recStatusTable tbody tr').length")).toInt(), 0);

    c.click(QStringLiteral("nav_ipcchannels"));
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("!ztIpcChannels.state().pending&&ztIpcChannels.state().channels.length===4")).toBool(); }));
    const struct {
        uint32_t type;
        const char* button;
        int failed; // the failure's own text, never shown for a refusal
    } refusals[] = {{530, "ipcRefresh", 6745}, {310, "ipcSearch", 6746}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.button);
        o.store().refuse(r.type, false, 50);
        c.click(QLatin1String(r.button));
        // Waits for the message as well as for the end of the request, so that the text is not
        // read in the moment between them.
        ASSERT_TRUE(pumpUntil([&] { return !c.js(QStringLiteral("ztIpcChannels.state().pending")).toBool() && !text("ipcMessage").isEmpty(); }));
        EXPECT_EQ(text("ipcMessage"), LoadStringFromID(6080));
        // Also guards the check above it: if both identifiers had the same text, a failure could
        // pass for a refusal.
        EXPECT_NE(text("ipcMessage"), LoadStringFromID(r.failed));
        // Lifted again before the next round, so that each button is tried with its own request as
        // the only one refused.
        o.store().refuse(r.type, false, 0);
    }
    // The list went when its reread was refused, and the refused search after it does not bring
    // the old rows back.
    EXPECT_EQ(c.js(QStringLiteral("document.querySelectorAll('#ipcChannelTable tbody tr').length")).toInt(), 0)
        << "no list of before to change";
    c.screenshot(QStringLiteral("client_ipc_channels_refused.png"));
}

TEST_F(ClientRecorderForms, RecorderAndPushFormsShowTheDevice)
{
    FormsDevice o(0, {{233, 2}}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_recorder_records(r); });
    SettingsClient c(o.d.get());
    for (int page : {519, 807, 601, 804, 872})
        EXPECT_TRUE(c.listed(page)) << page;
    // Record configuration: the device-wide values saved from the channel shown.
    ASSERT_TRUE(c.open(519)) << c.message().toStdString();
    c.showChannel(2);
    c.choose("PackTime", 3);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    // The value is in the part common to all channels, at byte 5, although it was changed while
    // the third channel was shown.
    EXPECT_EQ(o.store().head(519)[5], 3);
    // Video output: the outputs the device has, resolutions from their masks.
    ASSERT_TRUE(c.open(807)) << c.message().toStdString();
    EXPECT_EQ(c.choiceTexts("resolution.0").size(), 3);
    EXPECT_EQ(c.choiceText("resolution.0"), QStringLiteral("1920x1080"));
    EXPECT_FALSE(c.exists("resolution.2")) << "an output the device lacks";
    // The outputs are numbered like the entries of the record, and index 2 is one this device does
    // not have.
    EXPECT_TRUE(c.exists("VideoIndex.0.3")) << "four windows";
    EXPECT_FALSE(c.exists("VideoIndex.0.4"));
    // HTTP alarm push and VPN: passwords masked, sent back as stored.
    for (const auto& f : {std::make_pair(804, "Password"), std::make_pair(872, "VpnPassword")}) {
        SCOPED_TRACE(f.first);
        ASSERT_TRUE(c.open(f.first)) << c.message().toStdString();
        EXPECT_EQ(c.inputType(QLatin1String(f.second)), QStringLiteral("password"));
        // Nothing is edited before the save. An equal record afterwards shows that the stored
        // password went back, and not the mask of the form.
        const auto stored = o.record(f.first);
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        EXPECT_EQ(o.record(f.first), stored);
    }
}

// The HTTP alarm push: an edit of an alarm type's entry tells the device
// which entry it was ("CurAlarmType", byte 5) and writes the entry's own
// type; an edit of the server leaves both.
TEST_F(ClientRecorderForms, HttpPushEditNamesItsEntry)
{
    // Entry n starts at 236 + 88 * n: entry 3 at 500 and entry 7 at 852.
    constexpr size_t kEntries = 236, kEntry = 88;
    // The callback captures by reference, which is in order because it is called while the
    // FormsDevice constructor runs.
    FormsDevice o(0, {}, 4, {}, [&](zt_devsim::ParamRecords& r) {
        zt_devsim::add_recorder_records(r);
        std::vector<uint8_t> h = r.record(804, 0);
        h[kEntries + kEntry * 3] = 0; // an entry whose type the device never filled
        r.set_record(804, 0, h);
    });
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(804)) << c.message().toStdString();
    // Starts at 1, a value that none of the edits below uses, so each change of this byte can be
    // told from the seed.
    ASSERT_EQ(o.record(804)[5], 1);
    // The steps build on one another. Entry 3 had no type, so its save also writes 3 at 500. Entry
    // 7 has one already and changes only byte 5 and its interval at 854. The last step concerns
    // the server and leaves byte 5 at the 0 of the step before.
    const struct {
        const char* what;
        std::function<void()> edit;
        std::map<size_t, uint8_t> changed;
    } edits[] = {
        {"entry 3 time", [&] { c.type(QStringLiteral("data.3.PostAlarmTime"), QStringLiteral("20")); },
         {{5, 3}, {kEntries + kEntry * 3, 3}, {kEntries + kEntry * 3 + 1, 20}}},
        {"entry 7 interval", [&] { c.type(QStringLiteral("data.7.IntervalTime"), QStringLiteral("45")); },
         {{5, 7}, {kEntries + kEntry * 7 + 2, 45}}},
        {"entry 0 off", [&] { c.check(QStringLiteral("data.0.AlarmEnable"), false); },
         {{5, 0}, {kEntries + 3, 0}}},
        {"server off", [&] { c.check(QStringLiteral("Switch"), false); }, {{4, 0}}},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        const std::vector<uint8_t> before = o.record(804);
        e.edit();
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        const std::vector<uint8_t> after = o.record(804);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            const auto it = e.changed.find(k);
            ASSERT_EQ(after[k], it == e.changed.end() ? before[k] : it->second) << k;
        }
    }
}

// A recorder of twenty channels: the zero channel form shows every position
// its mosaic pages use, the video output every window of a 49-window layout,
// both offering the device's own channels; a save changes only the edited byte.
TEST_F(ClientRecorderForms, OutputWindowsAndZeroChannelPositionsBeyondSixteen)
{
    // Declared ahead of the device, because the callback that fills them runs while the device is
    // being built. They keep the records as seeded and serve as the expected result later.
    std::vector<uint8_t> out, zero;
    FormsDevice o(0, {}, 20, {}, [&](zt_devsim::ParamRecords& r) {
        zt_devsim::add_recorder_records(r);
        out = r.record(807, 0);
        out[72] = 20;
        r.set_record(807, 0, out);
        zero = r.record(601, 0);
        zero[73] = 1; // four windows a page
        // Position 19 is the last of the twenty. The 7 differs from its own number, so a form that
        // fills in a default order instead of reading the record would be noticed.
        zero[80 + 19] = 7;
        r.set_record(601, 0, zero);
    });
    // 0x10 in byte 38 is bit 20 of a mask counted from byte 36, two whole bytes and four bits on.
    ASSERT_TRUE(out[38] & 0x10); // output 0 offers 49 windows (layout code 20)
    SettingsClient c(o.d.get(), QSize(1100, 1000));
    ASSERT_TRUE(c.open(807)) << c.message().toStdString();
    // 49 windows are numbered 0 to 48, so .48 is the last and .49 must be absent.
    ASSERT_TRUE(c.exists("VideoIndex.0.48"));
    EXPECT_FALSE(c.exists("VideoIndex.0.49"));
    const QStringList offered = c.choiceTexts("VideoIndex.0.48");
    EXPECT_EQ(offered.size(), 21); // twenty channels and "None"
    // The channels repeat through the windows, so window 48 shows channel 48 % 20 = 8.
    EXPECT_EQ(c.value("VideoIndex.0.48"), QString::number(48 % 20));
    EXPECT_TRUE(c.exists("VideoIndex.1.0")) << "the VGA output's one window";
    EXPECT_FALSE(c.exists("VideoIndex.1.1"));
    c.choose("VideoIndex.0.48", 255);
    // Another layout shows its own windows at once and keeps the edit.
    c.choose("SeqSplitMode.0", 16); // 25 windows
    // The layout of 25 windows has 0 to 24. Window 48 leaves the page, yet the 255 chosen for it
    // must still be saved.
    ASSERT_TRUE(pumpUntil([&] { return !c.exists("VideoIndex.0.48"); }, 5000));
    EXPECT_TRUE(c.exists("VideoIndex.0.24"));
    EXPECT_FALSE(c.exists("VideoIndex.0.25"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    auto outSaved = o.record(807);
    EXPECT_EQ(outSaved[72], 16);
    EXPECT_EQ(outSaved[128 + 48], 255);
    // The two bytes that were edited are put back to their old values. A single comparison then
    // covers all the others.
    outSaved[72] = out[72];
    outSaved[128 + 48] = out[128 + 48];
    EXPECT_EQ(outSaved, out);

    ASSERT_TRUE(c.open(601)) << c.message().toStdString();
    // Twenty channels at four to a page take five pages, which gives positions 0 to 19.
    ASSERT_TRUE(c.exists("ChnList.19"));
    EXPECT_FALSE(c.exists("ChnList.20"));
    EXPECT_EQ(c.choiceTexts("ChnList.19").size(), 21);
    EXPECT_EQ(c.value("ChnList.19"), QStringLiteral("7"));
    EXPECT_EQ(c.value("ChnList.4"), QStringLiteral("4"));
    c.choose("ChnList.19", 12);
    // Nine windows a page: three pages of positions.
    c.choose("SplitMode", 4);
    // Nine to a page need three pages for twenty channels, so there are 27 positions, 0 to 26,
    // more than there are channels.
    ASSERT_TRUE(pumpUntil([&] { return c.exists("ChnList.26"); }, 5000));
    EXPECT_FALSE(c.exists("ChnList.27"));
    // The edit of position 19 was made under the old layout and must survive the rebuilding of the
    // form.
    EXPECT_EQ(c.value("ChnList.19"), QStringLiteral("12"));
    c.screenshot(QStringLiteral("client_zero_channel.png"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    auto zeroSaved = o.record(601);
    EXPECT_EQ(zeroSaved[80 + 19], 12);
    EXPECT_EQ(zeroSaved[73], 4);
    zeroSaved[80 + 19] = 7;
    zeroSaved[73] = 1;
    EXPECT_EQ(zeroSaved, zero); // positions past the shown ones go back as read
}

namespace {

// A suite name over ClientForms for the channel settings. Its helpers compare whole records and
// count what was sent.
class ClientSettings : public ClientForms {};

// Counts all sets since the device was started, so it is of use only as a difference between two
// moments.
size_t setCount(FormsDevice& o)
{
    return o.sets().size();
}
// Waits until a question with this text is visible. It gives false after ten seconds without one,
// so it can also be used to find out whether the page asks at all.
bool asked(SettingsClient& c, int text)
{
    return pumpUntil([&] {
        return !c.js(QStringLiteral("document.getElementById('question').hidden")).toBool() &&
               c.js(QStringLiteral("document.getElementById('questionText').textContent")).toString() == LoadStringFromID(text);
    }, 10000);
}
// Four bytes, low byte first, each widened before it is shifted so that the highest one cannot
// overflow an int.
uint32_t word(const std::vector<uint8_t>& r, size_t at)
{
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}
// Lists the differing offsets in rising order. Unlike changed(), it counts every byte that only
// the longer record has, so a change of length is reported too.
std::vector<size_t> bytesChanged(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<size_t> out;
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k])
            out.push_back(k);
    return out;
}

} // namespace

// The selector names the channels as the device object does, from the
// device's channel 0 (a hybrid recorder).
TEST_F(ClientSettings, TheSelectorNamesEachChannelAsTheDeviceObjectDoes)
{
    {
        FormsDevice o(2);
        SettingsClient c(o.d.get());
        ASSERT_TRUE(c.open(516)) << c.message().toStdString();
        const QStringList names = channelNames(c);
        ASSERT_EQ(names.size(), 4);
        // The device object's names (its number where it has none).
        for (int i = 0; i < 4; ++i) {
            // An empty name is replaced by the channel's number counted from 1, as the selector
            // does.
            const QString shown = o.d->channelDisplayName(i);
            EXPECT_EQ(names.at(i), shown.isEmpty() ? QString::number(i + 1) : shown) << i;
        }
        EXPECT_NE(names.at(0), names.at(2));
        EXPECT_TRUE(names.at(0).endsWith(QLatin1Char('1'))) << names.at(0).toStdString();
    }
}

TEST_F(ClientSettings, MotionShowsEditsAndSavesTheDevice)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(516)) << c.message().toStdString();
    EXPECT_EQ(c.js(QStringLiteral("document.getElementById('page_516').textContent")).toString(), LoadStringFromID(6001));
    EXPECT_EQ(c.js(QStringLiteral("document.getElementById('paramNav').firstElementChild.id")).toString(), QStringLiteral("page_516"))
        << "the first entry";
    ASSERT_EQ(c.records(), 4);
    const std::vector<uint8_t> r0 = o.record(516, 0), r1 = o.record(516, 1);
    EXPECT_EQ(c.value("Sensitivity").toInt(), r0[8]);
    EXPECT_EQ(c.checked("ChnSwitch"), r0[9] != 0);
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('picture_BlockRegion')!==null")).toBool());
    c.screenshot(QStringLiteral("client_motion.png"));
    // An edit on channel 1 survives a switch to channel 2 and back.
    c.showChannel(1);
    // Takes 6, or 1 where the device already has 6, so that there is always something to change.
    const int want = r1[8] == 6 ? 1 : 6;
    c.choose("Sensitivity", want);
    // Going to another channel and back makes the form show the record again. The edit must come
    // from the page's copy, as nothing has been saved yet.
    c.showChannel(2);
    c.showChannel(1);
    EXPECT_EQ(c.value("Sensitivity").toInt(), want);
    EXPECT_TRUE(c.js(QStringLiteral("ztSettings.state().dirty")).toBool());
    // Leaving asks; refused, the page stays with its edits.
    c.click(QStringLiteral("page_517"));
    ASSERT_TRUE(asked(c, 6091));
    c.click(QStringLiteral("questionNo"));
    // The page number and the edited value are both checked: declining must neither leave the page
    // nor read it again.
    EXPECT_EQ(c.js(QStringLiteral("ztSettings.state().page")).toInt(), 516);
    EXPECT_EQ(c.value("Sensitivity").toInt(), want);
    // Save: only the sensitivity byte of channel 1 changes.
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> s1 = o.record(516, 1);
    for (size_t k = 0; k < s1.size(); ++k)
        if (k != 8) {
            EXPECT_EQ(s1[k], r1[k]) << "byte " << k;
        }
    EXPECT_EQ(s1[8], want);
    // Channel 0 was not edited, so its record must be exactly what was read at the start.
    EXPECT_EQ(o.record(516, 0), r0);
    EXPECT_FALSE(c.js(QStringLiteral("ztSettings.state().dirty")).toBool());
    // Defaults fill the form and stay unsaved.
    c.click(QStringLiteral("paramDefaults"));
    ASSERT_TRUE(c.says(6092)) << c.message().toStdString();
    c.showChannel(0);
    // The defaults are taken from the device's own default record. They appear in the form while
    // the stored record remains as it was.
    EXPECT_EQ(c.value("Sensitivity").toInt(), o.store().default_record(516, 0)[8]);
    EXPECT_TRUE(c.js(QStringLiteral("ztSettings.state().dirty")).toBool());
    EXPECT_EQ(o.record(516, 0), r0) << "nothing saved";
    // Leaving with agreement drops them and reads the main stream.
    c.click(QStringLiteral("page_570"));
    ASSERT_TRUE(asked(c, 6091));
    c.click(QStringLiteral("questionYes"));
    // The number changes first, and idle() then waits for the record of the new page, whose
    // choices are read below.
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztSettings.state().page")).toInt() == 570; }));
    ASSERT_TRUE(c.idle());
    const QStringList res = c.choiceTexts("ResolutionsetIndex");
    ASSERT_EQ(res.size(), 3) << "resolutions from the record's capabilities";
    EXPECT_EQ(res.at(0), QStringLiteral("1920x1080"));
    EXPECT_EQ(c.choiceTexts("VideoEncType").size(), 3) << "H.264, H.265 and MJPEG";
}

TEST_F(ClientSettings, AbnormityKindsInTheSelector)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(517)) << c.message().toStdString();
    const QStringList kinds = channelNames(c);
    // The selector lists kinds of fault here and not channels. Its index is not the device's
    // record number, so the record belonging to entry 0 has to be asked for as 2.
    ASSERT_EQ(kinds.size(), 6);
    EXPECT_EQ(kinds.at(0), LoadStringFromID(6101));
    // Element 0 is the device's record 2 (disk full).
    EXPECT_EQ(c.checked("Enable"), o.record(517, 2)[8] != 0);
    ASSERT_FALSE(boxes(c, QStringLiteral("AlarmOutManager")).isEmpty());
    clickBox(c, QStringLiteral("AlarmOutManager"), 0);
    const std::vector<uint8_t> before = o.record(517, 2);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(517, 2);
    // The first box is bit 0 of byte 16. The exclusive or gives the expected value whether the
    // click switched it on or off.
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 16 ? uint8_t(before[16] ^ 1) : before[k]) << "byte " << k;
}

TEST_F(ClientSettings, PtzLinkagePresetsFromTheTable)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(814)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 4);
    EXPECT_TRUE(c.exists("IOLinkage"));
    c.showChannel(1);
    EXPECT_FALSE(c.exists("IOLinkage")) << "255: the channel has no I/O alarm";
    // Row 0 moves PTZ channel 2 (index 2), which has presets 1 to 4.
    const auto sel = [&](const QString& id) { return c.js(QStringLiteral("document.getElementById('%1').value").arg(id)).toInt(); };
    // The change event is what makes the page take over the value, so setting the field alone
    // would not be enough.
    const auto set = [&](const QString& id, int v) {
        c.js(QStringLiteral("var e=document.getElementById('%1');e.value='%2';e.dispatchEvent(new Event('change'))").arg(id).arg(v));
    };
    EXPECT_EQ(sel(QStringLiteral("ptzChannel0")), 2);
    // The list depends on the PTZ channel chosen in the row: four presets and the entry for none
    // make five.
    EXPECT_EQ(c.js(QStringLiteral("document.getElementById('ptzPreset0').options.length")).toInt(), 5)
        << "none and presets 1 to 4 "
        << c.js(QStringLiteral("Array.prototype.map.call(document.getElementById('ptzPreset0').options,function(o){return o.value;}).join(',')"))
               .toString()
               .toStdString()
        << " channel " << c.channel() << " " << o.store().record(814, 1).size();
    EXPECT_EQ(sel(QStringLiteral("ptzPreset0")), 1);
    set(QStringLiteral("ptzPreset0"), 4);
    const std::vector<uint8_t> before = o.record(814, 1);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(814, 1);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 48 ? 4 : before[k]) << "byte " << k;
    // Two rows in use sending PTZ channel 2 to presets 4 and 2: refused, nothing sent.
    c.showChannel(1);
    // Clicks only the boxes that are off, because a click on one already on would take that row
    // out of use and remove the conflict.
    for (int r : {0, 1})
        if (!c.js(QStringLiteral("document.getElementById('ptzEnable%1').checked").arg(r)).toBool())
            c.click(QStringLiteral("ptzEnable%1").arg(r));
    set(QStringLiteral("ptzChannel1"), 2);
    set(QStringLiteral("ptzPreset1"), 2);
    ASSERT_EQ(sel(QStringLiteral("ptzPreset0")), 4);
    // Read after the first save, so it already holds preset 4 in row 0. The refused save must
    // leave exactly this.
    const std::vector<uint8_t> kept = o.record(814, 1);
    const size_t sets = setCount(o);
    c.click(QStringLiteral("paramSave"));
    EXPECT_TRUE(c.says(9951)) << c.message().toStdString();
    EXPECT_EQ(o.record(814, 1), kept);
    EXPECT_EQ(setCount(o), sets);
    // One preset for both: saved.
    set(QStringLiteral("ptzPreset1"), 4);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> both = o.record(814, 1);
    // Each row has one byte in three lists: the channel from 16, the preset from 48 and the enable
    // from 80. Row 1 is therefore found at 17, 49 and 81.
    EXPECT_EQ(both[16 + 1], 2);
    EXPECT_EQ(both[48 + 1], 4);
    EXPECT_EQ(both[80], 1);
    EXPECT_EQ(both[80 + 1], 1);
}

// Refusals and failures keep their own texts and the form: a save refused
// for want of a right, a failed one, a read refused while the busy
// indicator shows and Save waits; never zeros as settings.
TEST_F(ClientSettings, RefusalsShowMessagesAndKeepTheForm)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(516)) << c.message().toStdString();
    const QString shown = c.value("Sensitivity");
    const std::vector<uint8_t> before = o.record(516, 0);
    // The simulator answers type 216, the sets, with this code. 50 has to be shown as a missing
    // right, and the 1 used next as an ordinary failure.
    o.dev->features().script(216, zt_devsim::Script{50});
    c.click(QStringLiteral("paramSave"));
    EXPECT_TRUE(c.says(6081)) << c.message().toStdString();
    o.dev->features().script(216, zt_devsim::Script{1});
    c.click(QStringLiteral("paramSave"));
    EXPECT_TRUE(c.says(6082)) << c.message().toStdString();
    EXPECT_EQ(o.record(516, 0), before);
    o.dev->features().clear_scripts();
    // Clears the way for the reads: both scripts are gone and no request is left that could still
    // meet one.
    ASSERT_TRUE(c.idle());

    zt_devsim::Script refuse;
    refuse.ack = 50;
    // The delay holds the answer back long enough for the busy state to be seen right after the
    // click.
    refuse.delay_ms = 300;
    o.dev->features().script(211, refuse);
    c.click(QStringLiteral("paramRefresh"));
    EXPECT_FALSE(c.js(QStringLiteral("document.getElementById('busy').hidden")).toBool()) << "busy while the device answers";
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramSave').disabled")).toBool());
    EXPECT_TRUE(c.says(6080)) << c.message().toStdString();
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('busy').hidden")).toBool());
    // Never zeros, nor the values of the read before left to edit and save as if just read.
    EXPECT_FALSE(c.exists("Sensitivity")) << c.value("Sensitivity").toStdString();
    EXPECT_EQ(c.records(), 0);
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramSave').disabled")).toBool());
    const size_t beforeClick = setCount(o);
    // A click on a disabled button has no effect in the browser. The count of sets after the pause
    // confirms that none went out.
    c.js(QStringLiteral("document.getElementById('paramSave').click()"));
    wait(300);
    EXPECT_EQ(setCount(o), beforeClick);
    EXPECT_FALSE(c.js(QStringLiteral("ztSettings.state().dirty")).toBool());
    o.dev->features().clear_scripts();
    // Answered again: the device's values are back.
    c.click(QStringLiteral("paramRefresh"));
    // Waits for the field itself, since it was removed with the refused read and returns only with
    // the new record.
    ASSERT_TRUE(pumpUntil([&] { return c.exists("Sensitivity"); })) << c.message().toStdString();
    EXPECT_EQ(c.value("Sensitivity"), shown);
    EXPECT_FALSE(c.js(QStringLiteral("document.getElementById('paramSave').disabled")).toBool());
}

// A page whose device has no factory defaults to read offers no Default
// (asked, it would read the current values again and show them as defaults
// to be saved); a page with defaults keeps it.
TEST_F(ClientSettings, DefaultIsOfferedOnlyWhereTheDeviceHasFactoryDefaults)
{
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_smart_records(r, -1); });
    SettingsClient c(o.d.get());
    const struct {
        int page;
        bool defaults;
    } pages[] = {{817, false}, {701, false}, {516, true}, {725, true}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        ASSERT_TRUE(c.open(p.page)) << c.message().toStdString();
        ASSERT_GT(c.records(), 0);
        EXPECT_EQ(c.js(QStringLiteral("document.getElementById('paramDefaults').hidden")).toBool(), !p.defaults);
        if (p.defaults)
            continue;
        // The number of queries the device has seen so far. It must be the same after the click,
        // which shows that the hidden button asks for nothing.
        const int defaultsAsked = o.store().query_inputs().size();
        c.js(QStringLiteral("document.getElementById('paramDefaults').click()"));
        wait(300);
        EXPECT_FALSE(c.js(QStringLiteral("ztSettings.state().dirty")).toBool());
        EXPECT_NE(c.message(), LoadStringFromID(6092));
        EXPECT_EQ(int(o.store().query_inputs().size()), defaultsAsked) << "nothing asked";
    }
}

// Moving on while a page is still being read: the late answer of the page
// left is not taken for the next one, which is read itself; its save sends
// the device's own bytes back.
TEST_F(ClientSettings, ALateAnswerOfAPageLeftIsNotTakenForTheNext)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(516)) << c.message().toStdString();
    const std::vector<uint8_t> net = o.record(511), stream = o.record(570);
    // Late, but within the (time-scaled) wait of the device's answer.
    zt_devsim::Script late;
    // A quarter of the scaled 30 seconds. The answer is late enough to arrive after the page has
    // been left, yet early enough not to count as missing.
    late.delay_ms = int(ZtTimeScale::ms(30000) / 4);
    o.dev->features().script(211, late);
    // Started without waiting, unlike open(). The next line then asks for another page while this
    // answer is still outstanding.
    c.js(QStringLiteral("ztSettings.open(511)"));
    ASSERT_TRUE(c.open(570)) << c.message().toStdString();
    ASSERT_TRUE(c.idle());
    o.dev->features().clear_scripts();
    // The other page's record has no such list, so three entries show that the form was filled
    // from its own record.
    EXPECT_EQ(c.choiceTexts("ResolutionsetIndex").size(), 3)
        << "the main stream's own record: "
        << c.js(QStringLiteral("JSON.stringify([ztSettings.state().page,ztSettings.state().records.length,"
                               "document.getElementById('paramMessage').textContent,Object.keys(ztSettings.state().records[0]||{}).slice(0,5)])"))
               .toString()
               .toStdString();
    const size_t before = setCount(o);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    // Exactly one set, and the two records compared below are unchanged, so nothing of the page
    // left behind was written.
    EXPECT_EQ(setCount(o), before + 1);
    EXPECT_EQ(o.record(570), stream);
    EXPECT_EQ(o.record(511), net);
}

TEST_F(ClientSettings, ImageColourAndMasksAgainstTheDevice)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(587)) << c.message().toStdString();
    // Channel 3 hides the rotation, channel 1 has backlight levels.
    c.showChannel(3);
    EXPECT_FALSE(c.exists("Rotate"));
    c.showChannel(1);
    ASSERT_TRUE(c.exists("Rotate"));
    ASSERT_EQ(c.inputType("BackLightLevel"), QStringLiteral("number"));
    EXPECT_EQ(c.value("BackLightLevel").toInt(), o.record(587, 1)[15]);
    c.screenshot(QStringLiteral("client_image.png"));
    // A mirror switched on reaches byte 11 of channel 1 only.
    const std::vector<uint8_t> before = o.record(587, 1), other = o.record(587, 2);
    // The switch is clicked and not set, so byte 11 is expected to turn over, whichever state it
    // had.
    c.click(QStringLiteral("param_Mirror"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(587, 1);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 11 ? uint8_t(before[11] ^ 1) : before[k]) << "byte " << k;
    EXPECT_EQ(o.record(587, 2), other);

    // Colour: the range by "ColorMode" (channel c has mode c % 3), the restore where offered.
    ASSERT_TRUE(c.open(508)) << c.message().toStdString();
    // The upper limits for modes 0, 1 and 2, in this order. As channel c has mode c % 3, the
    // channel number serves as the index.
    const int tops[] = {63, 255, 100};
    for (int ch = 0; ch < 3; ++ch) {
        c.showChannel(ch);
        EXPECT_EQ(c.js(QStringLiteral("document.getElementById('param_Brightness').max")).toString(), QString::number(tops[ch])) << ch;
        EXPECT_EQ(c.js(QStringLiteral("document.querySelector('#paramForm button')!==null")).toBool(), ch == 1) << "restore where offered";
    }

    // Privacy masks: the grid of channel 1, none in rectangle mode; a cell clicked reaches the grid bytes only.
    ASSERT_TRUE(c.open(509)) << c.message().toStdString();
    c.showChannel(0);
    c.showChannel(1);
    // Finds the grid by what it is not: the first drawing whose id does not contain "VideoCover".
    // The result is empty if there is none.
    const QString gridId = c.js(QStringLiteral("(function(){var l=document.querySelectorAll('#paramForm canvas');"
                                               "for(var i=0;i<l.length;++i)if(l[i].id.indexOf('VideoCover')<0)return l[i].id;return '';})()"))
                               .toString();
    ASSERT_FALSE(gridId.isEmpty()) << "the grid of channel 1";
    Canvas grid = Canvas::of(c, gridId);
    ASSERT_TRUE(grid.valid());
    const std::vector<uint8_t> m0 = o.record(509, 1);
    // The last column of row 0 (16 columns by 12 rows of the frame).
    const QPoint cellAt((grid.frame.width() * 15 + grid.frame.width() / 2) / 16, grid.frame.height() / 24);
    // The point is the middle of a cell, so rounding cannot move it into the next one. For a frame
    // 160 wide, x is (2400 + 80) / 16 = 155, half way through the last column from 150 to 160.
    ASSERT_TRUE(clickOn(c, grid.screen(cellAt)));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> m1 = o.record(509, 1);
    // The click adds the highest bit of byte 12, which is the last of the 16 columns of row 0. The
    // cells set before stay.
    EXPECT_EQ(m1[12], uint8_t(m0[12] | 0x80));
    for (size_t k = 13; k < m1.size(); ++k)
        EXPECT_EQ(m1[k], m0[k]) << "byte " << k;
}

TEST_F(ClientSettings, ChannelNameSavedAndShownOnReopen)
{
    FormsDevice o;
    const QString want = QStringLiteral("Gate ") + QString(11, QChar(0x95E8)); // 5 + 33 bytes of 40
    {
        SettingsClient c(o.d.get());
        ASSERT_TRUE(c.open(573)) << c.message().toStdString();
        c.showChannel(0);
        EXPECT_EQ(c.value("ChnName"), QStringLiteral("Camera 1"));
        // Longer than the field: cut on a whole character.
        c.type("ChnName", QStringLiteral("Gate ") + QString(20, QChar(0x95E8)));
        // The twelfth letter would need bytes 39 to 41 of a 40-byte field. It is left out whole,
        // which leaves 38 bytes.
        EXPECT_EQ(c.value("ChnName"), want);
        ASSERT_TRUE(c.save()) << c.message().toStdString();
    }
    std::ifstream dump(o.store().dump_file(573, 0), std::ios::binary);
    const std::vector<uint8_t> dumped((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    ASSERT_EQ(dumped.size(), 1696u);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(&dumped[16]), int(want.toUtf8().size())), want);
    // The text ends at 16 + 38 = 54, and the byte there must be zero so that nothing typed beyond
    // the cut is stored behind it.
    EXPECT_EQ(dumped[16 + size_t(want.toUtf8().size())], 0);
    // A second web window on the same login. It shares no page state with the first, which has
    // been closed, so the name has to come from the device.
    SettingsClient again(o.d.get());
    ASSERT_TRUE(again.open(573)) << again.message().toStdString();
    again.showChannel(0);
    EXPECT_EQ(again.value("ChnName"), want);
}

TEST_F(ClientSettings, AnalogSaveAsksFirst)
{
    FormsDevice o(2);
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(597)) << c.message().toStdString();
    ASSERT_EQ(c.records(), 2) << "the analog inputs only";
    const std::vector<uint8_t> before = o.record(597, 0);
    c.click(QStringLiteral("param_Status"));
    // Counted after the edit and before the save, so an edit that sent something by itself would
    // not be taken for the save.
    const size_t sets = setCount(o);
    c.click(QStringLiteral("paramSave"));
    ASSERT_TRUE(asked(c, 8094)) << "the device restarts";
    c.click(QStringLiteral("questionNo"));
    wait(300);
    EXPECT_EQ(setCount(o), sets) << "No sends nothing";
    c.click(QStringLiteral("paramSave"));
    ASSERT_TRUE(asked(c, 8094));
    c.click(QStringLiteral("questionYes"));
    ASSERT_TRUE(c.says(6090)) << c.message().toStdString();
    ASSERT_TRUE(c.idle());
    EXPECT_EQ(setCount(o), sets + 1);
    const std::vector<uint8_t> after = o.record(597, 0);
    // The switch is byte 28. All other bytes must be equal, and the exclusive or works for either
    // starting state.
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 28 ? uint8_t(before[28] ^ 1) : before[k]) << "byte " << k;
}

TEST_F(ClientSettings, CameraModesAreATabOfTheImageFormAndSaveTheirOwnRecords)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(587)) << c.message().toStdString();
    EXPECT_FALSE(c.js(QStringLiteral("document.getElementById('paramTabs').hidden")).toBool()) << "the device answers the camera-mode records";
    // Three records are kept: the one to be edited, the same page's record of another channel, and
    // the image record of the same channel, which shares the form.
    const std::vector<uint8_t> image1 = o.record(587, 1), modes1 = o.record(712, 1), modes2 = o.record(712, 2);
    c.click(QStringLiteral("tab_587_tab"));
    ASSERT_TRUE(pumpUntil([&] { return c.js(QStringLiteral("ztSettings.state().tab")).toBool(); }));
    ASSERT_TRUE(c.idle());
    c.showChannel(1);
    EXPECT_EQ(c.value("mode"), QStringLiteral("1")) << "channel c is in mode c % 3";
    // Each mode's image settings follow that block's own flags: channel 1 has backlight levels.
    ASSERT_EQ(c.inputType("item.2.BackLightLevel"), QStringLiteral("number"));
    // Each mode has a block of 104 bytes from 24 on. The backlight level of mode 2 is at 24 + 2 *
    // 104 + 15 = 247.
    EXPECT_EQ(c.value("item.2.BackLightLevel").toInt(), modes1[24 + 2 * 104 + 15]);
    c.choose("mode", 2);
    c.click(QStringLiteral("param_item.2.Mirror"));
    c.screenshot(QStringLiteral("client_camera_modes.png"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(712, 1);
    // The chosen mode is byte 8, and the mirror of mode 2 lies at 24 + 208 + 11 = 243. Nothing
    // else may differ.
    EXPECT_EQ(bytesChanged(modes1, after), (std::vector<size_t>{8, 24 + 2 * 104 + 11}));
    EXPECT_EQ(after[8], 2);
    EXPECT_EQ(o.record(712, 2), modes2);
    EXPECT_EQ(o.record(587, 1), image1) << "the image records are not touched";
    // The camera modes' defaults come from the device's own defaults and are only shown.
    const size_t sets = setCount(o);
    c.click(QStringLiteral("paramDefaults"));
    ASSERT_TRUE(c.says(6092)) << c.message().toStdString();
    EXPECT_EQ(c.value("mode"), QStringLiteral("0"));
    EXPECT_TRUE(c.js(QStringLiteral("ztSettings.state().dirty")).toBool());
    EXPECT_EQ(setCount(o), sets) << "nothing saved";
    // The store still has the 2 saved above, while the form shows the 0 of the defaults.
    EXPECT_EQ(o.record(712, 1)[8], 2);
    // Back on the image tab the image records show again.
    c.click(QStringLiteral("tab_587"));
    // The defaults are still unsaved, so the page may ask before it leaves. Used here to find out
    // whether it does, and the question is answered only then.
    if (asked(c, 6091))
        c.click(QStringLiteral("questionYes"));
    ASSERT_TRUE(pumpUntil([&] { return !c.js(QStringLiteral("ztSettings.state().tab")).toBool(); }));
    ASSERT_TRUE(c.idle());
    EXPECT_FALSE(c.exists("mode"));
    EXPECT_TRUE(c.exists("IRCutMode"));
}

TEST_F(ClientSettings, MosaicBlocksAndTheMaskModesOfEachChannel)
{
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) {
        // Channel 0 without the 64-pixel blocks (bit 4), a colour of the fourth byte elsewhere.
        std::vector<uint8_t> r0 = r.record(509, 0);
        // Two things in one byte: the block size 1 in the low four bits, and bit 4 above them.
        r0[11] = 0x11;
        r.set_record(509, 0, r0);
    });
    const std::vector<uint8_t> r0 = o.record(509, 0);
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(509)) << c.message().toStdString();
    c.showChannel(0);
    ASSERT_TRUE(c.js(QStringLiteral("document.getElementById('picture_VideoCoverArea')!==null")).toBool());
    Canvas mosaic = Canvas::of(c, QStringLiteral("picture_VideoCoverArea2"));
    ASSERT_TRUE(mosaic.valid());
    // 1920 / 16 is 120, and 1080 / 16 is 67.5, of which only the 67 whole blocks count.
    EXPECT_EQ(mosaic.frame, QSize(120, 67)) << "blocks of 16 pixels on 1920 x 1080";
    EXPECT_EQ(c.choiceTexts("mosaicLevel_15").size(), 3) << "64 withheld";
    EXPECT_EQ(c.value("mosaicLevel_15"), QStringLiteral("1"));
    c.choose("mosaicLevel_15", 2);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(509, 0);
    // From 0x11 the low half becomes 2 and the upper half stays 1, so bit 4 is not lost by the
    // edit.
    EXPECT_EQ(after[11], 0x12) << "only the low four bits of the block size";
    EXPECT_EQ(bytesChanged(r0, after), std::vector<size_t>{11});
    // The grid channel shows the grid and no rectangles; a channel of neither mode only the mosaic.
    c.showChannel(1);
    EXPECT_FALSE(c.js(QStringLiteral("document.getElementById('picture_VideoCoverArea')!==null")).toBool());
    c.showChannel(2);
    EXPECT_FALSE(c.js(QStringLiteral("document.getElementById('picture_VideoCoverArea')!==null")).toBool());
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('picture_VideoCoverArea2')!==null")).toBool());
}

// The main stream's I-frame interval: 1 to four times the stream's frame
// rate; a value past it is refused beside the field and nothing is sent.
TEST_F(ClientSettings, IFrameIntervalUpToFourTimesTheFrameRate)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(570)) << c.message().toStdString();
    const int fps = c.value(QStringLiteral("Fps")).toInt();
    ASSERT_GT(fps, 0);
    // The test needs a limit that comes from the frame rate and not from the field's general
    // maximum. It also keeps the largest value within the single byte compared below.
    ASSERT_LT(4 * fps, 240) << "the check must be tighter than the field's own";
    const auto note = [&] {
        return c.js(QStringLiteral("(document.getElementById('paramError_IFrameInterval')||{}).textContent||''")).toString();
    };
    // With 25 frames a second the four values are 101, 0, 100 and 1: one step outside and one step
    // inside at each end of the range.
    const struct {
        int value;
        bool taken;
    } cases[] = {{4 * fps + 1, false}, {0, false}, {4 * fps, true}, {1, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        // Opened again for every value, so that each case starts from the record of the device and
        // not from an entry refused before.
        ASSERT_TRUE(c.open(570)) << c.message().toStdString();
        const std::vector<uint8_t> before = o.record(570);
        c.type(QStringLiteral("IFrameInterval"), QString::number(k.value));
        if (!k.taken) {
            EXPECT_EQ(note(), LoadStringFromID(9957).arg(1).arg(4 * fps)) << note().toStdString();
            // save() is given the text of the refusal in place of the success text, and so returns
            // once the page has said no and has come to rest.
            ASSERT_TRUE(c.save(9960)) << c.message().toStdString();
            EXPECT_EQ(o.record(570), before);
            continue;
        }
        EXPECT_EQ(note(), QString());
        ASSERT_TRUE(c.save()) << c.message().toStdString();
        // If the record already had this value, no byte changes at all. The empty set allows for
        // that, and the next line still checks the value itself.
        EXPECT_EQ(changed(before, o.record(570)), before[16] == k.value ? std::set<size_t>{} : std::set<size_t>{16});
        EXPECT_EQ(o.record(570)[16], k.value);
    }
}

TEST_F(ClientSettings, RegionsOfInterestPerStreamKeepWhatIsNotEdited)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(591)) << c.message().toStdString();
    const QStringList streams = channelNames(c);
    ASSERT_EQ(streams.size(), 3);
    EXPECT_EQ(streams.at(2), LoadStringFromID(8384));
    c.showChannel(2);
    EXPECT_EQ(c.js(QStringLiteral("document.querySelectorAll('[id^=picturePick_roi_]').length")).toInt(), 8);
    EXPECT_EQ(c.js(QStringLiteral("document.getElementById('pictureFps_1').max")).toString(), QStringLiteral("15")) << "up to the stream's Maxfps";
    // The main stream's regions are kept as well, since the streams are chosen by the same
    // selector and only the third one is edited.
    const std::vector<uint8_t> before = o.record(591, 2), main = o.record(591, 0);
    c.click(QStringLiteral("pictureOn_roi_1"));
    c.js(QStringLiteral("var e=document.getElementById('pictureLevel_1');e.value='5';e.dispatchEvent(new Event('change'))"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(591, 2);
    // A region takes 24 bytes from 8 on, so region 1 starts at 32. Its switch is at 33 and its
    // level at 35.
    EXPECT_EQ(bytesChanged(before, after), (std::vector<size_t>{8 + 24 + 1, 8 + 24 + 3}));
    // This word belongs to region 0, which was not edited. A value brought into the editor's range
    // would lose its highest bit.
    EXPECT_EQ(word(after, 28), 0x80000010u) << "a height beyond the editor's range is kept";
    EXPECT_EQ(o.record(591, 0), main);
}

TEST_F(ClientSettings, OnScreenTextLinesPositionsAndColours)
{
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) {
        std::vector<uint8_t> r1 = r.record(573, 1);
        // Offset 1559, right behind the three colour bytes 1556 to 1558. It is given a value the
        // form does not show, to see whether the save keeps it.
        r1[1552 + 4 + 3] = 0x7F; // the fourth byte of the name's colour
        r.set_record(573, 1, r1);
    });
    const std::vector<uint8_t> r1 = o.record(573, 1);
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(573)) << c.message().toStdString();
    c.showChannel(0);
    EXPECT_FALSE(c.exists("MulitRowOsdContent.4")) << "no free text offered";
    c.showChannel(1);
    ASSERT_TRUE(c.exists("MulitRowOsdContent.4"));
    ASSERT_TRUE(c.exists("MulitRowOsdContent2.8"));
    c.type("MulitRowOsdContent.4", QStringLiteral("Dock 5"));
    c.type("MulitRowOsdContent2.8", QStringLiteral("Last"));
    EXPECT_EQ(c.value("ChnNamePos_X"), QStringLiteral("16"));
    c.type("ChnNamePos_X", QStringLiteral("120"));
    ASSERT_TRUE(c.exists("ColorArr.1"));
    // In decimal the colour is 10, 20 and 30, the order in which the bytes are stored.
    c.type("ColorArr.1", QStringLiteral("#0a141e"));
    EXPECT_TRUE(c.exists("ShowChnAlarmFlag"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(573, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[264 + 4 * 64])), "Dock 5");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[976 + 8 * 64])), "Last");
    EXPECT_EQ(after[8] | after[9] << 8, 120);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 1556, after.begin() + 1560), (std::vector<uint8_t>{10, 20, 30, 0x7F}));
    // The position goes from 16 to 120, both below 256, so only its low byte at 8 may change and
    // not byte 9. Of the colour, 1556 to 1558 are allowed and 1559 is not.
    for (size_t k : bytesChanged(r1, after)) {
        const bool expected = k == 8 || (k >= 264 + 4 * 64 && k < 264 + 5 * 64) || (k >= 976 + 8 * 64 && k < 976 + 9 * 64) ||
                              (k >= 1556 && k < 1559);
        EXPECT_TRUE(expected) << "byte " << k;
    }
}

TEST_F(ClientSettings, FisheyeViewsAndFocusPowerUpSaveOnlyTheirBytes)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(711)) << c.message().toStdString();
    const std::vector<uint8_t> fish = o.record(711);
    // Positions can be negative, so the page has to read them with their sign.
    EXPECT_EQ(c.value("pos.2.y"), QStringLiteral("-5"));
    c.type("pos.2.w", QStringLiteral("400"));
    ASSERT_TRUE(c.exists("show_mode_1")) << "dewarped by the camera";
    EXPECT_EQ(c.value("show_mode_1"), QStringLiteral("3"));
    EXPECT_FALSE(c.exists("show_mode_0"));
    c.choose("mount_mode_1", 3);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(711);
    // 320 is 0x140 and 400 is 0x190. The high byte is 1 in both, so only offset 68 differs, and
    // not 69.
    EXPECT_EQ(bytesChanged(fish, after), (std::vector<size_t>{32, 48 + 16 + 4})) << "320 to 400 changes the low byte";
    EXPECT_EQ(after[32], 3) << "sloped wall";
    EXPECT_EQ(after[48 + 16 + 4] | after[48 + 16 + 5] << 8, 400);

    ASSERT_TRUE(c.open(714)) << c.message().toStdString();
    c.showChannel(1);
    const std::vector<uint8_t> focus = o.record(714, 1);
    EXPECT_EQ(c.value("PowerMode"), QStringLiteral("1"));
    c.choose("PowerMode", 2);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    EXPECT_EQ(bytesChanged(focus, o.record(714, 1)), (std::vector<size_t>{9}));
}

TEST_F(ClientSettings, GroupsOnlyWithThePagesTheDeviceAnswers)
{
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) {
        // Removed before the login, like a firmware that does not know these pages. Some of them
        // stand alone in their group, so the heading has to go with them.
        for (uint32_t type : {712u, 591u, 597u, 701u, 581u})
            r.remove_type(type);
    });
    SettingsClient c(o.d.get());
    EXPECT_TRUE(c.listed(587));
    EXPECT_TRUE(c.listed(509));
    EXPECT_FALSE(c.listed(591));
    EXPECT_FALSE(c.listed(597));
    EXPECT_FALSE(c.listed(701));
    EXPECT_TRUE(c.listed(516));
    // Every group heading shown has a page under it before the next heading.
    const QVariantList nav = c.js(QStringLiteral("Array.prototype.map.call(document.getElementById('paramNav').children,"
                                                 "function(e){return e.className.indexOf('navGroup')>=0?'G':'P';})"))
                                 .toList();
    ASSERT_FALSE(nav.isEmpty());
    // Reads the navigation as a row of headings and pages. A heading at the very end, or followed
    // by another heading, has no pages of its own.
    for (int i = 0; i < nav.size(); ++i)
        if (nav.at(i).toString() == QLatin1String("G")) {
            EXPECT_TRUE(i + 1 < nav.size() && nav.at(i + 1).toString() == QLatin1String("P")) << "heading " << i << " without pages";
        }
    // A device without IP channels, its own recording, sound, occlusion or smart analysis pages has none of those groups.
    const QStringList groups = c.js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#paramNav .navGroup'),"
                                                   "function(e){return e.textContent;})"))
                                   .toStringList();
    for (int g : {8001, 6700, 6300, 6301})
        EXPECT_FALSE(groups.contains(LoadStringFromID(g))) << g;
    ASSERT_TRUE(c.open(587)) << c.message().toStdString();
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramTabs').hidden")).toBool()) << "no camera modes";
}

// A face mode's factory limits leave the edits made before them and the
// record's own face type; a cloud upload within the login's limit is saved
// without a question.
TEST_F(ClientSmartForms, FaceModeLimitsKeepOtherEditsAndUploadsWithinTheLimitAreNotAsked)
{
    FormsDevice o(0, {{512, 3}, {720, 4}}, 4, {}, [](zt_devsim::ParamRecords& r) {
        zt_devsim::add_smart_records(r, -1);
        // Channels 1 and 2 upload video already, nothing else is on; channel 0 uploads none.
        for (int ch = 0; ch < 4; ++ch) {
            std::vector<uint8_t> rec = r.record(708, ch);
            // True is stored as 1 and false as 0, so channels 1 and 2 count as uploading and
            // channels 0 and 3 do not.
            rec[37] = ch == 1 || ch == 2;
            rec[8] = 0;
            r.set_record(708, ch, rec);
        }
        std::vector<uint8_t> zone = r.record(703, 0);
        zone[327] = 0;
        r.set_record(703, 0, zone);
    });
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(706)) << c.message().toStdString();
    c.showChannel(0);
    // Edited before the limits are fetched, and not one of the values they set. It has to be still
    // there afterwards.
    c.choose("SnapNum", 255);
    c.click(QStringLiteral("paramFaceDefaults_874"));
    // Used as the sign that the limits have arrived. The other three are checked once it is there.
    ASSERT_TRUE(pumpUntil([&] { return c.value("BlurStage") == QStringLiteral("60"); }, 20000)) << c.value("BlurStage").toStdString();
    const struct {
        const char* key;
        int value;
    } limits[] = {{"RollRange", 60}, {"PitchRange", 50}, {"YawRange", 90}, {"BlurStage", 60}};
    for (const auto& l : limits)
        EXPECT_EQ(c.value(QLatin1String(l.key)).toInt(), l.value) << l.key;
    EXPECT_EQ(c.value("SnapNum"), QStringLiteral("255")) << "the edit made before stays";
    EXPECT_EQ(c.value("FaceType"), QStringLiteral("2")) << "the record's own";
    c.click(QStringLiteral("paramSave"));
    // Face detection may be asked about where another function runs on the channel.
    ASSERT_TRUE(pumpUntil([&] {
        // Either outcome ends the wait: the save went through, or the page asks first. The next
        // lines then deal with the question only if there is one.
        return c.message() == LoadStringFromID(6090) || !c.js(QStringLiteral("document.getElementById('question').hidden")).toBool();
    }, 20000));
    if (c.message() != LoadStringFromID(6090))
        c.click(QStringLiteral("questionYes"));
    ASSERT_TRUE(c.says(6090)) << c.message().toStdString();
    ASSERT_TRUE(c.idle());
    const std::vector<uint8_t> r = o.record(706);
    // The saved bytes confirm what the form showed: the limits at 424 and 427, the face type still
    // 2 at 423, and the earlier edit 255 at 431.
    EXPECT_EQ(r[424], 60);
    EXPECT_EQ(r[427], 60);
    EXPECT_EQ(r[423], 2);
    EXPECT_EQ(r[431], 255);

    // Three uploads where the login allows three: no question.
    ASSERT_TRUE(c.open(703)) << c.message().toStdString();
    c.showChannel(0);
    // Must be off at first. With two channels uploading already, this one makes the third.
    ASSERT_FALSE(c.checked("CloudVideoUpload"));
    c.check("CloudVideoUpload", true);
    c.click(QStringLiteral("paramSave"));
    ASSERT_TRUE(c.says(6090)) << c.message().toStdString();
    // Checked after the success text, when a question would have had to come already.
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('question').hidden")).toBool());
    EXPECT_EQ(o.record(703)[327], 1);
}

// The rules the client runs on a record, in the web view: which editors a
// form's flags show or hide, and the top of a number that another member
// sets. The records are made here, so each flag is seen alone.
TEST_F(ClientSettings, FormRulesFollowTheRecordsFlags)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.idle());
    // Whether a key of a page with that editor ("" any) shows on the record.
    auto shown = [&c](int page, const QJsonObject& rec, const char* key, const char* editor) {
        // A key may occur more than once on a page with different editors, and flags decide which
        // of them shows. The script therefore asks whether any key with this name and editor is
        // shown. An empty editor accepts all.
        const QString script = QStringLiteral(
            "(function (page, rec, key, editor) {"
            "  var f = ztForms.forms.pages.filter(function (p) { return p.page === page; })[0];"
            "  if (!f) return 'no form';"
            "  return f.keys.some(function (k) {"
            "    return k.key === key && (!editor || k.editor === editor) && ztSettings.shownFor(k, rec); });"
            "})(%1, %2, %3, %4)")
            .arg(page)
            .arg(QString::fromUtf8(QJsonDocument(rec).toJson(QJsonDocument::Compact)), quoted(QLatin1String(key)),
                 quoted(QLatin1String(editor)));
        const QVariant v = c.js(script);
        // For a page without a form the script returns a text. toBool() would turn that into true,
        // so the type of the answer is checked first.
        EXPECT_EQ(v.userType(), int(QMetaType::Bool)) << key << ": " << v.toString().toStdString();
        return v.toBool();
    };
    // The starting record for all cases, with the flags at rest. The values are made up and are
    // not sent to the device.
    const QJsonObject base{{"IRCutMode", 0},        {"Rotate", 0},         {"HideRotate", 0},   {"BackLightLevel", 1},
                           {"BackLightLevelCheck", 0}, {"DwdrMode", 0},     {"WDRFlag", 0},      {"GainControlMode", 1},
                           {"AgcMode", 0},          {"AntiShakeLevel", 2}, {"AntiShakeLevelFlag", 0},
                           {"IRLEDStrength", 30},   {"IRLEDStrengthEx", 30}, {"IRLEDNum", 0},
                           {"StartTime", QJsonObject{{"Hour", 18}, {"Minute", 0}}}};
    struct Case {
        const char* name;
        const char* flag;
        int value;
        const char* key;
        const char* editor;
        // Whether the editor shows before the flag is set and after. Where both are false, the
        // flag must not bring up this editor.
        bool before, after;
    } cases[] = {
        {"rotation hidden", "HideRotate", 1, "Rotate", "choice", true, false},
        {"backlight as a level", "BackLightLevelCheck", 1, "BackLightLevel", "number", false, true},
        {"backlight steps go", "BackLightLevelCheck", 1, "BackLightLevel", "choice", true, false},
        {"digital dynamic range", "WDRFlag", 1, "DwdrMode", "switch", false, true},
        {"gain as a level", "AgcMode", 1, "GainControlMode", "number", false, true},
        {"gain steps go", "AgcMode", 1, "GainControlMode", "choice", true, false},
        {"anti-shake level", "AntiShakeLevelFlag", 1, "AntiShakeLevel", "number", false, true},
        {"one LED group", "IRLEDNum", 1, "IRLEDStrength", "number", false, true},
        {"one LED group: not the second", "IRLEDNum", 1, "IRLEDStrengthEx", "number", false, false},
        {"two LED groups", "IRLEDNum", 2, "IRLEDStrengthEx", "number", false, true},
        {"schedule times", "IRCutMode", 5, "StartTime", "time", false, true},
        {"schedule times only for the schedule", "IRCutMode", 2, "StartTime", "time", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh copy in every round, so the flag of one case is not still set in the next.
        QJsonObject rec = base;
        EXPECT_EQ(shown(587, rec, k.key, k.editor), k.before);
        rec[QLatin1String(k.flag)] = k.value;
        EXPECT_EQ(shown(587, rec, k.key, k.editor), k.after);
    }
    // On-screen text: the long name by its flag, the formats unless bit 1 of "DisplayRule".
    QJsonObject osd{{"ChnName", "a"}, {"NewChName", "b"}, {"NewNameFlag", 0}, {"TimeMode", 0}, {"DisplayRule", 1}};
    EXPECT_TRUE(shown(573, osd, "ChnName", ""));
    EXPECT_FALSE(shown(573, osd, "NewChName", ""));
    EXPECT_TRUE(shown(573, osd, "TimeMode", ""));
    // The long name replaces the short one by its flag. 2 in "DisplayRule" is bit 1, which hides
    // the formats, while the 1 used before is bit 0 and does not.
    osd["NewNameFlag"] = 1;
    osd["DisplayRule"] = 2;
    EXPECT_FALSE(shown(573, osd, "ChnName", ""));
    EXPECT_TRUE(shown(573, osd, "NewChName", ""));
    EXPECT_FALSE(shown(573, osd, "TimeMode", ""));

    // The colour numbers' top follows "ColorMode"; a number without that rule keeps its own.
    auto top = [&c](const char* key, const QJsonObject& rec) {
        // Asks the page's rule directly for the upper limit of a number on the given record,
        // without opening the form.
        return c.js(QStringLiteral("(function (key, rec) {"
                                   "  var f = ztForms.forms.pages.filter(function (p) { return p.page === 508; })[0];"
                                   "  var k = f.keys.filter(function (k) { return k.key === key; })[0];"
                                   "  return ztSettings.maxFor(k, rec);"
                                   "})(%1, %2)")
                        .arg(quoted(QLatin1String(key)),
                             QString::fromUtf8(QJsonDocument(rec).toJson(QJsonDocument::Compact))))
            .toInt();
    };
    struct Top {
        QJsonObject rec;
        const char* key;
        // The limit expected. A record without "ColorMode" is treated like mode 0, which gives 63,
        // and an unlisted mode such as 7 gives 255. "Gamma" does not follow the mode and has 255
        // even in mode 0.
        int max;
    } tops[] = {
        {{{"ColorMode", 0}}, "Brightness", 63},  {{{"ColorMode", 1}}, "Brightness", 255},
        {{{"ColorMode", 2}}, "Brightness", 100}, {{{"ColorMode", 7}}, "Sharpness2", 255},
        {{}, "contrast", 63},                    {{{"ColorMode", 0}}, "Gamma", 255},
    };
    for (const Top& t : tops)
        EXPECT_EQ(top(t.key, t.rec), t.max) << t.key << " " << QJsonDocument(t.rec).toJson().toStdString();
}
