// The parameter forms in the built-in client against the simulator, field
// by field: the values shown, masked secrets and read-only fields, pages a
// device does not answer left out of the list, and saves that change only
// the edited bytes of the records the device received.
#include "webview_client.h"

#include "zt_devsim/param_records.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

using namespace webclient_test;

std::string textAt(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

class ClientNetworkForms : public ClientForms {};

// The network form: its values, secrets masked and never shown as text, the
// device's own state read only; a web port edit changes its two bytes only
// (the RTSP set first); each text group goes with its own save, and in
// PPPoE mode a Wi-Fi edit is written too, while the PPPoE user with a Wi-Fi
// text in one save is said before anything is sent.
TEST_F(ClientNetworkForms, NetworkFormShowsMasksAndSaves)
{
    FormsDevice o;
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.open(511)) << c.message().toStdString();
    EXPECT_EQ(c.value("IPAddr"), QStringLiteral("192.168.1.64"));
    EXPECT_EQ(c.value("PPPOEuser"), QStringLiteral("home-dsl@isp.example"));
    for (const char* secret : {"Password", "WirelessPwd", "Pwd3G"})
        EXPECT_EQ(c.inputType(secret), QStringLiteral("password")) << secret;
    EXPECT_TRUE(c.disabled("PPPoEIPaddr"));
    EXPECT_TRUE(c.disabled("PPPoEState"));
    EXPECT_TRUE(c.exists("Global_ipv6_addr"));
    EXPECT_EQ(c.value("RtspPort"), QStringLiteral("554"));
    c.screenshot(QStringLiteral("client_network.png"));
    const QString shown = c.shownText();
    for (const std::string& s : zt_devsim::network_secrets())
        EXPECT_FALSE(shown.contains(QString::fromStdString(s))) << s;

    const std::vector<uint8_t> before = o.record(511);
    const size_t seen = o.messageCount();
    c.type("WebPort", QStringLiteral("8282"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> after = o.record(511);
    for (size_t k = 0; k < before.size(); ++k)
        if (k < 20 || k > 21)
            ASSERT_EQ(before[k], after[k]) << k;
    EXPECT_EQ(after[20] | after[21] << 8, 8282);
    EXPECT_EQ(o.sets(seen), std::vector<int>({548, 511, 600}));
    EXPECT_EQ(textAt(after, 72, 36), "PppoePass-Qx71");
    EXPECT_EQ(c.value("WebPort"), QStringLiteral("8282"));

    // Outside PPPoE mode a text group goes only with the "curPage" of the
    // group edited: the mobile texts here, not the PPPoE user.
    c.choose("NetworkMode", 0);
    c.type("APN", QStringLiteral("apn.changed.example"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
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
    const std::vector<uint8_t> pppoe = o.record(511);
    EXPECT_EQ(pppoe[24], 1);
    EXPECT_EQ(textAt(pppoe, 180, 36), "wifi-on-pppoe");
    // The PPPoE user and a Wi-Fi text in one save: said before, nothing sent.
    const size_t unsent = o.messageCount();
    c.type("PPPOEuser", QStringLiteral("other-dsl@isp.example"));
    c.type("WirelessUser", QStringLiteral("wifi-user-3"));
    c.click(QStringLiteral("paramSave"));
    EXPECT_TRUE(c.says(9953)) << c.message().toStdString();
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
        FormsDevice o;
        SettingsClient c(o.d.get());
        ASSERT_TRUE(c.open(813)) << c.message().toStdString();
        EXPECT_EQ(c.value("SMTP"), QStringLiteral("smtp-relay.long-domain-name-of-the-mail-provider.example"));
        EXPECT_EQ(c.inputType("SendEmailPW"), QStringLiteral("password"));
        EXPECT_TRUE(c.exists("StreamType"));
        c.screenshot(QStringLiteral("client_email.png"));
        EXPECT_TRUE(c.listed(547));
    }
    FormsDevice o(0, {}, 4, {}, [](zt_devsim::ParamRecords& r) { zt_devsim::add_network_records(r, false, false); });
    SettingsClient c(o.d.get());
    ASSERT_TRUE(c.idle());
    EXPECT_FALSE(c.listed(548));
    EXPECT_FALSE(c.listed(547));
    EXPECT_FALSE(c.listed(863));
    EXPECT_TRUE(c.listed(809));
    EXPECT_TRUE(c.listed(813));
    ASSERT_TRUE(c.open(813)) << c.message().toStdString();
    EXPECT_EQ(c.value("SMTP"), QStringLiteral("smtp.mail.example"));
    EXPECT_FALSE(c.exists("StreamType"));
    const size_t seen = o.messageCount();
    c.type("SMTP", QStringLiteral("smtp2.mail.example"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    EXPECT_EQ(textAt(o.record(514), 4, 36), "smtp2.mail.example");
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
        QFile f(cert);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CERTIFICATE-BYTES");
    }
    ASSERT_TRUE(c.listed(823));
    ASSERT_TRUE(c.open(823)) << c.message().toStdString();
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramRefresh').hidden")).toBool());
    EXPECT_TRUE(c.js(QStringLiteral("document.getElementById('paramDefaults').hidden")).toBool());
    EXPECT_EQ(c.value("CerType"), QStringLiteral("0"));
    c.type("CerType", QStringLiteral("3"));
    c.check("bInstall", true);
    ChooserAnswer answer;
    answer.arm(cert);
    c.click(QStringLiteral("paramFilePick_filePath"));
    ASSERT_TRUE(pumpUntil([&] { return answer.seen && c.record().value("filePath").toString() == cert; }, 20000));
    c.screenshot(QStringLiteral("client_certificate_upload.png"));
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> up = o.record(823);
    EXPECT_EQ(up[4], 3);
    EXPECT_EQ(std::string(up.begin() + 8, up.begin() + 8 + 17), "CERTIFICATE-BYTES");
    EXPECT_EQ(up[5128], 17);
    // Off removes it: an empty area of length 0.
    c.check("bInstall", false);
    ASSERT_TRUE(c.save()) << c.message().toStdString();
    const std::vector<uint8_t> off = o.record(823);
    EXPECT_EQ(off[8], 0);
    EXPECT_EQ(off[5128], 0);
}

} // namespace
