// AES-128 blocks, the base64 helpers and the 44-character stored form.
#include "aes.h"
#include "ztcipher.h"
#include "ztdbsettings.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }
}

// Key, plaintext and ciphertext are the standard's published example, so a match shows agreement
// with other AES implementations, which a mere encrypt and decrypt round trip could not.
TEST(PasswordCipher, Fips197AppendixC1)
{
    const QByteArray key = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    const QByteArray cipher = hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    AES aes(reinterpret_cast<const unsigned char*>(key.constData()));
    unsigned char block[16];
    std::memcpy(block, plain.constData(), 16);
    aes.Cipher(block);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(block), 16), cipher);
    aes.InvCipher(block);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(block), 16), plain);

    // Blocks are independent: two equal blocks give two equal ciphertexts.
    unsigned char two[32];
    std::memcpy(two, plain.constData(), 16);
    std::memcpy(two + 16, plain.constData(), 16);
    aes.Cipher(two, 32);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(two), 16), cipher);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(two + 16), 16), cipher);
    // A length of zero leaves the buffer alone here, unlike aes_endec below, where zero means that
    // the text is measured.
    aes.InvCipher(two, 0); // nothing
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(two), 16), cipher);
}

TEST(PasswordCipher, LengthZeroEncryptsTheTextAndItsTerminator)
{
    // "abc" and its zero are four bytes: exactly one block changes.
    unsigned char buf[32] = {'a', 'b', 'c', 0};
    // The reference block goes through AES directly under ZTDbSettings::cipherKey(), which ties
    // aes_endec to that key.
    unsigned char ref[16] = {'a', 'b', 'c', 0};
    aes_endec(buf, 0);
    const QByteArray key = ZTDbSettings::cipherKey();
    AES(reinterpret_cast<const unsigned char*>(key.constData())).Cipher(ref);
    EXPECT_EQ(0, std::memcmp(buf, ref, 16));
    // Four bytes round up to one block of 16; a write past it would overrun a buffer sized for the
    // padded text.
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(buf[i], 0) << i;
    // Decryption needs the ciphertext's length, since ciphertext has no terminator to measure by.
    aes_dec(buf, 16);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "abc");
}

TEST(PasswordCipher, Base64Decoding)
{
    struct Case {
        const char* in;
        int result;
        QByteArray bytes;
    };
    // The result is the number of bytes written, or -1 on a bad character. A carriage return ends
    // the text, so one at the start gives 0, while a leading "+ " is skipped: "+ QUJD" still gives
    // 3.
    const std::vector<Case> cases = {
        {"QQ==", 1, "A"},
        {"QUI=", 2, "AB"},
        {"QUJD\rmore text", 3, "ABC"},
        {"QUJDRA==", 4, "ABCD"},
        {"+ QUJD", 3, "ABC"},
        {"\rQUJD", 0, ""},
        {"Q$==", -1, ""},
        {"QUJD\xc3\xa9", -1, "ABC"}, // bytes written before the bad group stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char out[64] = {};
        const int n = base64_64_to_bits(out, c.in);
        EXPECT_EQ(n, c.result);
        // The length comes from the expected bytes and not from n, which is -1 in the row where
        // "ABC" was already written.
        EXPECT_EQ(QByteArray(out, int(c.bytes.size())), c.bytes);
    }
}

TEST(PasswordCipher, Base64EncodingRoundTrips)
{
    // Lengths 0 to 48 pass through all three padding cases; 48 bytes make 64 characters of text.
    for (int len = 0; len <= 48; ++len) {
        SCOPED_TRACE(len);
        unsigned char in[48];
        for (int i = 0; i < len; ++i)
            in[i] = static_cast<unsigned char>(i * 37 + 11);
        const QByteArray text = QByteArray(reinterpret_cast<char*>(in), len).toBase64();
        EXPECT_EQ(text.size(), 4 * ((len + 2) / 3));
        char back[64] = {};
        // For length 0 only the encoded size is checked.
        if (len > 0) {
            EXPECT_EQ(base64_64_to_bits(back, text.constData()), len);
            EXPECT_EQ(0, std::memcmp(back, in, size_t(len)));
        }
    }
}

TEST(PasswordCipher, StoredFormRoundTrips)
{
    const std::vector<QString> secrets = {
        "a",
        "admin123",
        "0123456789abcdef0123456789abcdef", // 32 ASCII bytes
        QString::fromUtf8("pässwörd"),
        QString::fromUtf8("中文密码"),
        "it's \"quoted\"; --",
    };
    for (const QString& s : secrets) {
        SCOPED_TRACE(s.toStdString());
        const QString stored = ZTCipher::MEncrypt(s);
        // The secret fills two AES blocks whatever its length, and 32 bytes in base64 are 4 * ((32
        // + 2) / 3) = 44 characters with one "=" at the end.
        EXPECT_EQ(stored.size(), 44);
        EXPECT_TRUE(stored.endsWith("="));
        // There is no salt: equal secrets give equal stored forms.
        EXPECT_EQ(ZTCipher::MEncrypt(s), stored);
        EXPECT_EQ(ZTCipher::MDecrypt(stored), s);
        EXPECT_TRUE(ZTCipher::fits(s));
    }
}

TEST(PasswordCipher, StoredFormEdges)
{
    EXPECT_EQ(ZTCipher::MEncrypt(""), "");
    // The limit counts UTF-8 bytes, not characters: eleven characters of three bytes each are one
    // too many.
    EXPECT_EQ(ZTCipher::MEncrypt(QString::fromUtf8("一二三四五六七八九十十")), ""); // 33 bytes
    EXPECT_EQ(ZTCipher::MEncrypt(QString(33, 'x')), "");
    EXPECT_FALSE(ZTCipher::fits(""));
    EXPECT_FALSE(ZTCipher::fits(QString(33, 'x')));
    EXPECT_EQ(ZTCipher::MDecrypt(""), "");
    EXPECT_EQ(ZTCipher::MDecrypt(QString(65, 'A')), "");

    // Only the part before a zero character counts.
    const QString withZero = QString("ab") + QChar(0) + "cd";
    EXPECT_EQ(ZTCipher::MEncrypt(withZero), ZTCipher::MEncrypt("ab"));
    // What follows the zero would be lost in a round trip, so fits refuses the text although
    // MEncrypt accepts it.
    EXPECT_FALSE(ZTCipher::fits(withZero));

    // The first 21 characters depend on the first block only.
    const QString a = ZTCipher::MEncrypt("0123456789abcdefXYZ");
    const QString b = ZTCipher::MEncrypt("0123456789abcdef-other");
    // 21 characters carry 126 bits, all inside the first 128-bit block; the 22nd already mixes in
    // bits of the second.
    EXPECT_EQ(a.left(21), b.left(21));
    EXPECT_NE(a, b);
}
