// A device's password transfer: the Base64 codec, the X25519 password
// encryptor (its typed texts, refusals, fresh keys per cipher text and a
// cipher text opened with keys the openssl command line derives), the
// password rules and their tips, and the first-password flow against the
// simulator, after which the device logs in with its new password.
#include "base64.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "first_password_flow.h"
#include "inprocess_test.h"
#include "psw_vertify_info.h"
#include "x25519encdec.h"
#include "zt_command.h"
#include "zt_devsim/devsim.h"
#include "ZTNet.h"
#include "ZTPlay.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray b64(const char* text, int length = -1)
{
    return Base64::Decode(text, length < 0 ? int(qstrlen(text)) : length);
}

QByteArray enc(const QByteArray& bytes)
{
    return Base64::Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}

} // namespace

TEST(Base64Codec, VectorsAndLenientDecoding)
{
    // RFC 4648, section 10.
    const char* const vectors[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                      {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(enc(v[0]), QByteArray(v[1])) << v[0];
        EXPECT_EQ(b64(v[1]), QByteArray(v[0])) << v[1];
    }
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    EXPECT_EQ(enc(all), all.toBase64());
    EXPECT_EQ(b64(all.toBase64().constData()), all);
    EXPECT_EQ(Base64::Encode(reinterpret_cast<const unsigned char*>("abc"), 0), QByteArray());

    struct Case {
        const char* text;
        int length;
        QByteArray out;
    } cases[] = {
        {"YW\nJj", 6, "abc"},           // a line break is skipped
        {"YWJj", 2, "a"},               // a group cut short gives what it completed
        {"Y=Jj", 4, ""},                // "=" in the second place empties everything
        {"YW=Jj", 5, "abc"},            // elsewhere it is skipped
        {"YW J\xc3j", 6, "abc"},        // blanks and high bytes are skipped
        {"YWJj\0Zm9v", 9, "abc"},       // a zero byte ends the text
        {"Zm9v", 100, "foo"},           // the zero byte after the text ends it too
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64::Decode(c.text, c.length), c.out) << c.text;
}

TEST(PasswordEncryptor, TypedTextsAndRefusals)
{
    std::unique_ptr<X25519EncDec> a(static_cast<X25519EncDec*>(createX25519()));
    std::unique_ptr<X25519EncDec> b(static_cast<X25519EncDec*>(createX25519()));
    const QByteArray raw = getPublicKey(a.get(), false);
    ASSERT_EQ(raw.size(), 33);
    EXPECT_EQ(uchar(raw.at(0)), 0xB0);
    const QByteArray aKey = getPublicKey(a.get(), true);
    ASSERT_EQ(aKey.size(), 45);
    EXPECT_EQ(aKey.at(0), '0');
    const QByteArray bKey = getPublicKey(b.get(), true);
    EXPECT_EQ(getPublicKey(nullptr, true), QByteArray());

    QByteArray out;
    ASSERT_TRUE(encrypt(a.get(), bKey, "123456", out, true));
    EXPECT_EQ(out.size(), 1 + 48); // 6 + 12 + 16 bytes
    EXPECT_EQ(out.at(0), '0');
    // The roles exchanged: b opens with a's key of that cipher text.
    QByteArray plain;
    ASSERT_TRUE(decrypt(b.get(), a->publicKeyText(), out, plain));
    EXPECT_EQ(plain, QByteArray("123456"));
    // Raw typed cipher texts open the same way.
    QByteArray rawOut;
    ASSERT_TRUE(encrypt(a.get(), bKey, "secret-2", rawOut, false));
    EXPECT_EQ(uchar(rawOut.at(0)), 0xB0);
    ASSERT_TRUE(decrypt(b.get(), a->publicKeyText(), rawOut, plain));
    EXPECT_EQ(plain, QByteArray("secret-2"));

    const QByteArray payload = bKey.mid(1);
    QByteArray tampered = out;
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    const QByteArray zeroKey = "0" + QByteArray(32, '\0').toBase64();
    struct Case {
        const char* name;
        QByteArray peer;
        QByteArray plain;
    } refused[] = {
        {"another type", "1" + payload, "pw"},
        {"a length not a multiple of 4", "0" + payload.left(43), "pw"},
        {"a character outside the alphabet", "0" + payload.left(42) + "-=", "pw"},
        {"a key of 31 bytes", "0" + QByteArray(31, 'k').toBase64(), "pw"},
        {"the all-zero key", zeroKey, "pw"},
        {"an empty key", "", "pw"},
        {"an empty plaintext", bKey, ""},
    };
    for (const Case& c : refused) {
        QByteArray o = "earlier";
        EXPECT_FALSE(encrypt(a.get(), c.peer, c.plain, o, true)) << c.name;
        EXPECT_EQ(o, QByteArray("earlier")) << c.name;
    }
    QByteArray p;
    EXPECT_FALSE(decrypt(b.get(), a->publicKeyText(), tampered, p)); // tag check
    EXPECT_FALSE(decrypt(b.get(), a->publicKeyText(), "0" + QByteArray(28, 'x').toBase64(), p));
    EXPECT_FALSE(decrypt(b.get(), bKey, out, p)); // not the key that made it
    std::unique_ptr<X25519EncDec> none(static_cast<X25519EncDec*>(createX25519()));
    EXPECT_FALSE(encrypt(none.get(), zeroKey, "pw", p, true)); // a bad peer key, even with a fresh pair
    EXPECT_FALSE(decrypt(none.get(), bKey, out, p));           // no key pair yet
    EXPECT_FALSE(encrypt(nullptr, bKey, "pw", p, true));
    destroyX25519(a.get());
    EXPECT_TRUE(a->publicKeyText().isEmpty());
}

namespace {

std::string run(const std::string& cmd)
{
    int status = 0;
    std::string out = zt_test::command_output(cmd, &status);
    EXPECT_EQ(status, 0) << cmd;
    return out;
}

QByteArray hexOf(std::string text)
{
    QByteArray h = QByteArray::fromStdString(text);
    h.replace(':', "").replace('\n', "").replace(' ', "");
    return h.toLower();
}

} // namespace

// Two encryptions of one password differ in key and cipher text; the
// command line derives key and IV from the device's private key and the
// client's public key of a cipher text (X25519, HKDF-Expand with SHA-256 and
// "expand key" / "expand iv") and opens it (GCM is CTR from IV || 2).
TEST(PasswordEncryptor, CommandLineOpensEachCipherText)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    run("openssl genpkey -algorithm X25519 -out '" + d + "/dev.pem' 2>&1");
    const QByteArray devRaw = QByteArray::fromStdString(
        run("openssl pkey -in '" + d + "/dev.pem' -pubout -outform DER | tail -c 32 | base64 -w0"));
    PSW_Vertify_info info;
    info.setPublicKeyAndSeq("0" + devRaw, 7);
    PSW_Vertify_info copy = info; // shares the encryptor

    QList<QByteArray> ciphers, keys;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString cipher = info.setPassWord(QStringLiteral("Same-pass1"));
        ASSERT_FALSE(cipher.isEmpty());
        ciphers << cipher.toLatin1();
        keys << copy.getMypbk();
        EXPECT_EQ(info.getMypbk(), copy.getMypbk());
        EXPECT_EQ(info.passwordSetData().value("base_enc_password").toObject().value("peer_key").toString(),
                  QString::fromLatin1(copy.getMypbk()));

        const QByteArray peerRaw = QByteArray::fromBase64(keys.last().mid(1));
        ASSERT_EQ(peerRaw.size(), 32);
        QFile der(dir.filePath("peer.der"));
        ASSERT_TRUE(der.open(QIODevice::WriteOnly));
        der.write(QByteArray::fromHex("302a300506032b656e032100") + peerRaw);
        der.close();
        const QByteArray secret = hexOf(run("openssl pkeyutl -derive -inkey '" + d + "/dev.pem' -peerkey '" + d +
                                            "/peer.der' -peerform DER | od -An -v -tx1"));
        ASSERT_EQ(secret.size(), 64);
        auto hkdf = [&](int size, const char* label) {
            return hexOf(run("openssl kdf -keylen " + std::to_string(size) +
                             " -kdfopt digest:SHA256 -kdfopt mode:EXPAND_ONLY -kdfopt hexkey:" + secret.toStdString() +
                             " -kdfopt info:'expand " + label + "' HKDF"));
        };
        const QByteArray key = hkdf(32, "key"), iv = hkdf(12, "iv");
        ASSERT_EQ(key.size(), 64);
        ASSERT_EQ(iv.size(), 24);
        const QByteArray sealed = QByteArray::fromBase64(ciphers.last().mid(1));
        ASSERT_EQ(sealed.size(), 10 + 28);
        EXPECT_EQ(sealed.mid(10, 12).toHex(), iv); // the IV travels with the cipher text
        QFile ct(dir.filePath("ct.bin"));
        ASSERT_TRUE(ct.open(QIODevice::WriteOnly));
        ct.write(sealed.left(10));
        ct.close();
        EXPECT_EQ(run("openssl enc -d -aes-256-ctr -K " + key.toStdString() + " -iv " + iv.toStdString() +
                      "00000002 -in '" + d + "/ct.bin'"),
                  "Same-pass1");
    }
    EXPECT_NE(ciphers[0], ciphers[1]);
    EXPECT_NE(keys[0], keys[1]);
    // A failed encryption keeps the last cipher text and its key.
    info.setPublicKeyAndSeq("1" + devRaw, 7);
    EXPECT_EQ(info.setPassWord(QStringLiteral("Other-pass1")).toLatin1(), ciphers[1]);
    EXPECT_EQ(copy.getMypbk(), keys[1]);
}

namespace {

QJsonObject rules(const QStringList& kinds, int num, const QString& special, int min = 8, int max = 16,
                  const QStringList& deny = {}, bool notSameUser = false)
{
    return QJsonObject{{"min_length", min},
                       {"max_length", max},
                       {"not_same_username", notSameUser},
                       {"character_combinations_num", num},
                       {"character_combinations", QJsonArray::fromStringList(kinds)},
                       {"deny_password", QJsonArray::fromStringList(deny)},
                       {"special", special}};
}

} // namespace

TEST(PasswordPolicy, ChecksInOrderWithTheirReasons)
{
    const QStringList four{"alpha", "ALPHA", "digit", "special"};
    const QString tooShortOrLong = LoadStringFromID(1888).arg(8).arg(16);
    const QString classes43 = LoadStringFromID(1891).arg(4).arg(3);
    struct Case {
        const char* name;
        QJsonObject rules;
        QString user;
        QString password;
        bool ok;
        QString reason;
    } cases[] = {
        {"three classes pass", rules(four, 3, "!#%"), "", "Abcdefg1", true, ""},
        {"two classes fail", rules(four, 3, "!#%"), "", "abcdefg1", false, classes43},
        {"too short whatever its classes", rules(four, 3, "!#%"), "", "A1!b", false, tooShortOrLong},
        {"too long", rules(four, 3, "!#%"), "", "Abcdefg1Abcdefg1X", false, tooShortOrLong},
        {"16 characters pass", rules(four, 3, "!#%"), "", "Abcdefg1Abcdefg1", true, ""},
        {"a special character counts", rules(four, 3, "!#%"), "", "abcdefg1#", true, ""},
        {"Alpha counts once for any letters", rules({"Alpha", "digit"}, 2, ""), "", "abc12345", true, ""},
        {"Alpha alone is one class", rules({"Alpha", "digit"}, 2, ""), "", "abcdefgh", false,
         LoadStringFromID(1891).arg(2).arg(2)},
        {"alpha and ALPHA count two", rules({"alpha", "ALPHA"}, 2, ""), "", "aB------", true, ""},
        {"a non-ASCII letter counts for nothing", rules({"alpha", "special"}, 1, "!"), "", QString::fromUtf8("ééééééé1"),
         false, LoadStringFromID(1891).arg(2).arg(1)},
        {"denied, with the whole list", rules(four, 4, "!"), "", "Password",
         false, LoadStringFromID(1890) + "Password,12345678", },
        {"the user name", rules(four, 1, "!", 4, 16, {}, true), "admin", "admin", false, LoadStringFromID(1889)},
    };
    cases[10].rules = rules(four, 4, "!", 8, 16, {"Password", "12345678"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PSW_Vertify_info info;
        info.setPswObj(c.rules);
        if (!c.user.isEmpty())
            info.userName = c.user;
        info.setPassWord(c.password);
        QString reason;
        EXPECT_EQ(info.isPassWordOk(reason), c.ok);
        EXPECT_EQ(reason, c.reason);
    }

    // A second rule object replaces the first: digits stop counting.
    PSW_Vertify_info info;
    info.setPswObj(rules({"digit", "alpha"}, 2, ""));
    info.setPassWord("abcdefg1");
    QString reason;
    EXPECT_TRUE(info.isPassWordOk(reason));
    info.setPswObj(rules({"alpha", "ALPHA"}, 2, ""));
    EXPECT_FALSE(info.isPassWordOk(reason));

    // Before any rules nothing may be sent.
    PSW_Vertify_info fresh;
    fresh.setPassWord("anything");
    EXPECT_FALSE(fresh.isPassWordOk(reason));
    EXPECT_EQ(reason, LoadStringFromID(7250));
    EXPECT_FALSE(reason.startsWith("[T"));
    // The candidate is wiped once sent.
    info.clearPassword();
    EXPECT_TRUE(info.password.isEmpty());
}

TEST(PasswordPolicy, TipsLeaveOutWhatTheRulesDoNotAsk)
{
    struct Case {
        const char* name;
        QJsonObject rules;
        QStringList present, absent;
    } cases[] = {
        {"every class", rules({"alpha", "ALPHA", "digit", "special"}, 3, "!#", 8, 16, {}, true),
         {"[a-z]", "[A-Z]", "[0-9]", "[symbols]", "!#", LoadStringFromID(1895)}, {}},
        {"letters of either case", rules({"Alpha", "digit"}, 2, ""), {"[a-z]", "[A-Z]", "[0-9]"}, {"[symbols]", "Symbols"}},
        {"lower case only", rules({"alpha"}, 1, ""), {"[a-z]"}, {"[A-Z]", "[0-9]", "[symbols]"}},
        {"no length without both limits", rules({"digit"}, 1, "", 0, 16), {"[0-9]"}, {"Length"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PSW_Vertify_info info;
        info.setPswObj(c.rules);
        const QString tips = QString(info.getTips()).remove('\n');
        for (const QString& s : c.present)
            EXPECT_TRUE(tips.contains(s)) << tips.toStdString() << " lacks " << s.toStdString();
        for (const QString& s : c.absent)
            EXPECT_FALSE(tips.contains(s)) << tips.toStdString() << " has " << s.toStdString();
        EXPECT_FALSE(tips.contains("[T"));
    }
    // Line breaks after every 40 characters while text follows, at most ten.
    struct Breaks {
        int length;
        int breaks;
    } lengths[] = {{40, 0}, {41, 1}, {80, 1}, {81, 2}, {2000, 10}};
    for (const Breaks& b : lengths) {
        PSW_Vertify_info info;
        info.setPswObj(QJsonObject{{"special", QString(b.length - LoadStringFromID(1894).arg("").size(), 'x')}});
        const QString tips = info.getTips();
        ASSERT_EQ(tips.size() - tips.count('\n'), b.length);
        EXPECT_EQ(tips.count('\n'), b.breaks) << b.length;
        const QStringList lines = tips.split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 40);
    }
}

namespace {

void startSdks()
{
    static const bool started = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)started;
}

} // namespace

// A device waiting for its first password: the flow reads the rules and the
// transfer key, refuses a password the rules refuse, sends the new one
// encrypted, and the device object logs in again with it.
TEST(FirstPassword, SetEncryptedThenLoggedInWithIt)
{
    startSdks();
    zt_devsim::DeviceConfig cfg;
    cfg.name = "fresh";
    cfg.password = "Old-pass-7";
    cfg.channels = 2;
    zt_devsim::Device dev(cfg);
    zt_devsim::HttpFaults faults;
    faults.tls_not_found = true;
    faults.first_login = true;
    dev.set_http_faults(faults);

    auto d = std::make_unique<DeviceIteminfo>(true, nullptr);
    d->m_ID = 1;
    d->m_Name = QStringLiteral("fresh");
    d->m_Address = QStringLiteral("127.0.0.1");
    d->m_Port = dev.port();
    d->m_WebPort = dev.port();
    d->m_User = QStringLiteral("admin");
    d->m_Password = QStringLiteral("Old-pass-7");
    d->login(true, true, QString());
    ASSERT_TRUE(clienttest::waitFor([&] { return d->m_LoginStatus == DevLogin_FirstLogin; }, 60000))
        << d->m_LoginStatus;

    {
        // Refused by the rules: nothing is sent.
        FirstPasswordFlow weak(d.get());
        weak.start(QStringLiteral("short"));
        ASSERT_TRUE(clienttest::waitFor([&] { return weak.keyRead; }, 30000));
        EXPECT_TRUE(weak.rulesRead);
        EXPECT_FALSE(weak.sent);
        EXPECT_EQ(weak.refusal, LoadStringFromID(1888).arg(8).arg(16));
    }
    FirstPasswordFlow flow(d.get());
    flow.start(QStringLiteral("New-pass-42"));
    ASSERT_TRUE(clienttest::waitFor([&] { return flow.setResult >= 0; }, 30000));
    EXPECT_TRUE(flow.sent);
    EXPECT_EQ(flow.setReply.value("result").toString(), QStringLiteral("success"));
    EXPECT_TRUE(flow.info.password.isEmpty());
    ASSERT_TRUE(dev.first_login_password().has_value());
    EXPECT_EQ(*dev.first_login_password(), "New-pass-42");
    // The device object logged out and in again, now with the new password.
    ASSERT_TRUE(clienttest::waitFor([&] { return d->m_LoginStatus == DevLogin_Online; }, 60000)) << d->m_LoginStatus;
    EXPECT_EQ(d->m_Password, QStringLiteral("New-pass-42"));
    bool loggedInWithNew = false;
    for (const auto& r : dev.http_requests())
        if (r.target.rfind("/API/Web/Login", 0) == 0 && r.status == 200)
            loggedInWithNew = true;
    EXPECT_TRUE(loggedInWithNew);
    d->logout();
}
