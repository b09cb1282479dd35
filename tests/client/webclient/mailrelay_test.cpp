// The mail relay account of the device's mail tests: the substitution of
// "Auto" as a table (sub types, case, "@", empty settings, the 255-byte cut
// in whole characters), and its section of the settings file, whose clear
// password is sealed at the first read and read back whole.
#include "ztmailrelay.h"

#include "ztappsettings.h"
#include "ztcipher.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks the relay account in two steps that share this sample account. The first test passes
// mail-test objects to ztApplyMailRelay(), which changes them in place and reports by its return
// value whether it did. The second writes the account to the settings store, reads it back and
// follows the password through its sealed form.
const ZtMailRelay kRelay{QStringLiteral("smtp.relay.example"), QStringLiteral("RELAYUSER0123456789A"),
                         QStringLiteral("p4ssw0rdOfTheRelayAccountFortyFourCharsLong1"),
                         QStringLiteral("relay@relay.example")};

// A null sendEmail leaves the member out, which is not the same as an empty text. RecvEmail is
// there to show that the substitution leaves other members alone.
Json::Value mailTest(const char* smtp, const char* user, const char* password, const char* sendEmail)
{
    Json::Value v(Json::objectValue);
    v["SMTP"] = smtp;
    v["username"] = user;
    v["SendEmailPW"] = password;
    if (sendEmail)
        v["SendEmail"] = sendEmail;
    v["RecvEmail"] = "ops@site.example";
    return v;
}

} // namespace

TEST(MailRelay, AutoAccountFieldsTakeTheRelayAccount)
{
    // Guards the sample itself: with a short password the sealing test would no longer cover more
    // than one cipher block.
    ASSERT_EQ(kRelay.password.size(), 44);
    const struct {
        const char* name;
        int sub;
        Json::Value data;
        bool changed;
        const char* sendEmail; // after; null: as before
    } cases[] = {
        {"413, a sender name", 413, mailTest("Auto", "Auto", "Auto", "Front door"), true,
         "Front door<relay@relay.example>"},
        {"412, a sender address", 412, mailTest("Auto", "Auto", "Auto", "cam@site.example"), true, nullptr},
        {"427, no sender", 427, mailTest("Auto", "Auto", "Auto", nullptr), true, nullptr},
        {"413, SMTP in lower case", 413, mailTest("auto", "Auto", "Auto", "Front door"), false, nullptr},
        {"413, the user's own password", 413, mailTest("Auto", "Auto", "secret", "Front door"), false, nullptr},
        {"301, the plain mail test", 301, mailTest("Auto", "Auto", "Auto", "Front door"), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value v = c.data;
        EXPECT_EQ(ztApplyMailRelay(c.sub, v, kRelay), c.changed);
        if (!c.changed) {
            // Compares the whole object, so a partial substitution shows up too, for instance when
            // only the password is the user's own.
            EXPECT_EQ(v, c.data);
            continue;
        }
        EXPECT_EQ(v["SMTP"].asString(), kRelay.host.toStdString());
        EXPECT_EQ(v["username"].asString(), kRelay.user.toStdString());
        EXPECT_EQ(v["SendEmailPW"].asString(), kRelay.password.toStdString());
        EXPECT_EQ(v["RecvEmail"].asString(), "ops@site.example");
        if (c.sendEmail)
            EXPECT_EQ(v["SendEmail"].asString(), c.sendEmail);
        else
            EXPECT_EQ(v.isMember("SendEmail"), c.data.isMember("SendEmail"));
        // A sender that is already an address stays as it is, whereas "Front door" becomes a
        // display name in front of the relay's address.
        if (!c.sendEmail && c.data.isMember("SendEmail")) {
            EXPECT_EQ(v["SendEmail"], c.data["SendEmail"]);
        }
    }
    // Without a relay account nothing changes.
    Json::Value v = mailTest("Auto", "Auto", "Auto", "Front door");
    EXPECT_FALSE(ztApplyMailRelay(413, v, ZtMailRelay()));
    EXPECT_EQ(v["SMTP"].asString(), "Auto");
    // A long sender name is cut to 255 bytes without splitting a character.
    QString name;
    // The name has 130 * 2 + 1 = 261 bytes. The relay's address would follow it, so the cut
    // removes the address completely.
    for (int i = 0; i < 130; ++i)
        name += QString::fromUtf8("\xc3\xa9"); // two bytes each
    name += QStringLiteral("x");
    v = mailTest("Auto", "Auto", "Auto", name.toUtf8().constData());
    ASSERT_TRUE(ztApplyMailRelay(413, v, kRelay));
    const std::string cut = v["SendEmail"].asString();
    EXPECT_EQ(cut.size(), 254u) << "127 two-byte characters: the 128th would pass 255 bytes";
    // left() counts characters, not bytes: 127 of them are the 254 bytes checked above.
    EXPECT_EQ(QString::fromStdString(cut), name.left(127));
}

TEST(MailRelay, TheSettingsSectionSealsAClearPasswordAtItsFirstRead)
{
    ZtSettingsStore* s = ZTAppSettingItemBase::settings();
    ASSERT_NE(s, nullptr);
    const QString section = QStringLiteral("MailRelay/");
    s->setValue(section + QStringLiteral("MailRelayHost"), kRelay.host);
    s->setValue(section + QStringLiteral("MailRelayUser"), kRelay.user);
    s->setValue(section + QStringLiteral("MailRelayPassword"), kRelay.password);
    s->setValue(section + QStringLiteral("MailRelaySender"), kRelay.sender);
    // Puts the clear password into the file first, so the search further down looks at a file that
    // really had to be rewritten.
    s->sync();
    // Reading has a side effect: the caller gets the clear password while the stored value is
    // replaced by its sealed form.
    const ZtMailRelay first = ZtMailRelay::read();
    EXPECT_TRUE(first.complete());
    EXPECT_EQ(first.password, kRelay.password);
    const QString stored = s->value(section + QStringLiteral("MailRelayPassword")).toString();
    EXPECT_TRUE(ZtMailRelay::isSealed(stored)) << stored.toStdString();
    // Reads the raw file rather than the store, which could answer from memory.
    QFile file(s->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[MailRelay]"));
    EXPECT_FALSE(text.contains(kRelay.password.toUtf8())) << "no clear password left in the file";
    // The sealed form is read back whole (longer than one cipher block holds).
    const ZtMailRelay again = ZtMailRelay::read();
    EXPECT_EQ(again.password, kRelay.password);
    // A value that is already sealed is left alone; sealing it once more would change the text.
    EXPECT_EQ(s->value(section + QStringLiteral("MailRelayPassword")).toString(), stored);
    EXPECT_EQ(again.host, kRelay.host);
    EXPECT_EQ(again.sender, kRelay.sender);
    // Forms that are not ours read as no password.
    for (const QString& bad : {QStringLiteral("sealed:"), QStringLiteral("sealed:abc"), stored.left(stored.size() - 1)})
        EXPECT_TRUE(ZtMailRelay::unseal(bad).isEmpty()) << bad.toStdString();
    // The lengths lie on both sides of 32 characters. In the last secret characters and bytes
    // differ: five characters take 8 bytes, so the whole has 45 characters but 48 bytes.
    for (const QString& secret : {QStringLiteral("a"), QString(32, QLatin1Char('b')), QString(33, QLatin1Char('c')),
                                  QString::fromUtf8("p\xc3\xa4ss\xe2\x82\xac") + QString(40, QLatin1Char('d'))})
        EXPECT_EQ(ZtMailRelay::unseal(ZtMailRelay::seal(secret)), secret);
    // The settings store outlives this test, so the keys are removed again, and an account without
    // them must read as incomplete.
    for (const char* key : {"MailRelayHost", "MailRelayUser", "MailRelayPassword", "MailRelaySender"})
        s->remove(section + QLatin1String(key));
    EXPECT_FALSE(ZtMailRelay::read().complete());
}
