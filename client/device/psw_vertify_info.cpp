/*
 * Holds one device's password rules, checks a candidate against them and seals it for sending. The
 * device key must be set before setPassWord, which keeps the plain text for the checks and makes
 * the cipher text. passwordSetData then packs that cipher text with the sequence number and the
 * matching public key. The checks read the kept text, so clearPassword comes after them. Copies
 * have their own rules and texts but share one encryptor and its key pair.
 */
#include "psw_vertify_info.h"
#include "ztjsonnumber.h"

#include "cxmllanguage.h"
#include "x25519encdec.h"

#include <QJsonArray>

namespace {

// Our own: the rules were never read, so nothing may be sent yet.
constexpr int kRulesNotRead = 7250;

// ASCII ranges only: "é" is the bytes C3 A9 in UTF-8 and matches none of these three tests.
bool isDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLowerByte(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool isUpperByte(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The UTF-8 form of the candidate, wiped when the check is done with it.
struct WipedUtf8 {
    explicit WipedUtf8(const QString& s) : bytes(s.toUtf8()) {}
    ~WipedUtf8() { bytes.fill('\0'); }
    QByteArray bytes;
};

} // namespace

void wipeSecretText(QString& s)
{
    // fill() on a shared text would fill a fresh copy and leave the shared
    // characters as they were.
    if (s.isDetached())
        s.fill(QChar(0));
    s = QString();
}

QString secretCopy(const QString& text)
{
    // Building from pointer and length allocates new characters; a plain copy would share them,
    // and wipeSecretText would then skip its overwrite.
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

PSW_Vertify_info::PSW_Vertify_info() : encryptor(std::make_shared<X25519EncDec>())
{
    // This call creates the first key pair. The true also makes the encryptor write later public
    // keys as base64, which passwordSetData can put into JSON as text.
    ownPublicKey = getPublicKey(encryptor.get(), true);
    reset();
}

// Leaves the encryptor, its key pair and the last cipher text alone. With policyRead false,
// isPassWordOk refuses until setPswObj has run again.
void PSW_Vertify_info::reset()
{
    seq = minLength = maxLength = combinationsNum = 0;
    digit = lower = upper = letter = special = notSameUsername = policyRead = false;
    combinations.clear();
    denyPasswords.clear();
    specialChars = QLatin1String("");
    wipeSecretText(password);
    userName = QString();
    devicePublicKey.clear();
}

void PSW_Vertify_info::setPswObj(const QJsonObject& rules)
{
    minLength = quint32(jsonWhole(rules.value(QStringLiteral("min_length"))));
    maxLength = quint32(jsonWhole(rules.value(QStringLiteral("max_length"))));
    notSameUsername = rules.value(QStringLiteral("not_same_username")).toBool();
    combinationsNum = quint32(jsonWhole(rules.value(QStringLiteral("character_combinations_num"))));
    // Emptied first, so that a second set of rules replaces the lists instead of adding to them.
    combinations.clear();
    for (const QJsonValue& v : rules.value(QStringLiteral("character_combinations")).toArray())
        combinations << v.toString();
    denyPasswords.clear();
    for (const QJsonValue& v : rules.value(QStringLiteral("deny_password")).toArray())
        denyPasswords << v.toString();
    specialChars = rules.value(QStringLiteral("special")).toString();
    // The names differ by case alone: "alpha" asks for a lower-case letter, "ALPHA" for an
    // upper-case one, "Alpha" for either.
    digit = combinations.contains(QStringLiteral("digit"));
    lower = combinations.contains(QStringLiteral("alpha"));
    upper = combinations.contains(QStringLiteral("ALPHA"));
    letter = combinations.contains(QStringLiteral("Alpha"));
    special = combinations.contains(QStringLiteral("special"));
    policyRead = true;
}

void PSW_Vertify_info::setDefaultUsrnameAndMaxlen(const QString& name, unsigned max)
{
    userName = name;
    // Overwrites the limit setPswObj read, so the later of the two calls decides.
    maxLength = max;
}

void PSW_Vertify_info::setPublicKeyAndSeq(const QByteArray& key, int sequence)
{
    // setPassWord reads the key when it seals, passwordSetData reads seq when it packs. Changing
    // the two in between would pair a new number with a cipher text made for the old key.
    devicePublicKey = key;
    seq = quint32(sequence);
}

QByteArray PSW_Vertify_info::getMypbk() const
{
    // Asks the encryptor first because a copy of this object may have sealed since, which replaces
    // the shared key pair.
    return encryptor ? encryptor->publicKeyText() : ownPublicKey;
}

QString PSW_Vertify_info::setPassWord(const QString& text)
{
    // A text of its own, so that clearPassword can overwrite it.
    wipeSecretText(password);
    password = secretCopy(text);
    QByteArray plain = text.toUtf8();
    QByteArray out;
    if (encrypt(encryptor.get(), devicePublicKey, plain, out, true)) {
        encryptedPassword = QString::fromUtf8(out);
        ownPublicKey = getMypbk();
    }
    plain.fill('\0');
    return encryptedPassword;
}

// Returning from inside the loop is fine for the secret: the destructor of utf8 wipes the bytes on
// either way out.
bool PSW_Vertify_info::anyByte(bool (*test)(unsigned char)) const
{
    const WipedUtf8 utf8(password);
    for (char c : utf8.bytes)
        if (test(static_cast<unsigned char>(c)))
            return true;
    return false;
}

bool PSW_Vertify_info::isDigit() const { return anyByte(isDigitByte); }
bool PSW_Vertify_info::isLowerCase() const { return anyByte(isLowerByte); }
bool PSW_Vertify_info::isUpperCase() const { return anyByte(isUpperByte); }

bool PSW_Vertify_info::isSpecialChar() const
{
    const WipedUtf8 utf8(password);
    for (char c : utf8.bytes)
        if (specialChars.contains(QChar::fromLatin1(c)))
            return true;
    return false;
}

// Stops at the first rule broken, so reason names one cause; it is left untouched when the
// password passes.
bool PSW_Vertify_info::isPassWordOk(QString& reason) const
{
    // Without the device's rules every password would pass.
    if (!policyRead) {
        reason = LoadStringFromID(kRulesNotRead);
        return false;
    }
    const int length = password.size();
    // A maxLength of 0 means no upper limit. Length counts UTF-16 units, not UTF-8 bytes.
    if (length < int(minLength) || (maxLength > 0 && length > int(maxLength))) {
        reason = LoadStringFromID(1888).arg(minLength).arg(maxLength);
        return false;
    }
    if (notSameUsername && password == userName) {
        reason = LoadStringFromID(1889);
        return false;
    }
    if (!denyPasswords.isEmpty() && denyPasswords.contains(password)) {
        reason = LoadStringFromID(1890) + denyPasswords.join(QLatin1Char(','));
        return false;
    }
    // Counts the listed character kinds the password contains. With "digit", "alpha" and "ALPHA"
    // listed and two required, "abc123" scores 2 and passes, "abcdef" scores 1 and fails.
    quint32 count = 0;
    if (special && isSpecialChar())
        ++count;
    if (digit && isDigit())
        ++count;
    if (lower && isLowerCase())
        ++count;
    if (upper && isUpperCase())
        ++count;
    if (letter && (isLowerCase() || isUpperCase()))
        ++count;
    if (count >= combinationsNum)
        return true;
    reason = LoadStringFromID(1891).arg(combinations.size()).arg(combinationsNum);
    return false;
}

QString PSW_Vertify_info::getTips() const
{
    const QString lengthText = LoadStringFromID(1892).arg(minLength).arg(maxLength);
    // The full sentence names every kind; the phrases of kinds the device doesn't list are then
    // cut out, which works only while those strings occur word for word in string 1893.
    QString comboText = LoadStringFromID(1893).arg(combinationsNum);
    const bool alphaAny = combinations.contains(QStringLiteral("Alpha"));
    if (!alphaAny && !combinations.contains(QStringLiteral("alpha")))
        comboText.remove(LoadStringFromID(1896));
    if (!alphaAny && !combinations.contains(QStringLiteral("ALPHA")))
        comboText.remove(LoadStringFromID(1897));
    if (!combinations.contains(QStringLiteral("digit")))
        comboText.remove(LoadStringFromID(1898));
    if (specialChars.isEmpty())
        comboText.remove(LoadStringFromID(1899));
    QString tips;
    if (minLength && maxLength)
        tips += lengthText;
    if (!combinations.isEmpty())
        tips += comboText;
    if (!specialChars.isEmpty())
        tips += LoadStringFromID(1894).arg(specialChars);
    if (notSameUsername)
        tips += LoadStringFromID(1895);
    // Breaks the text into lines of 40 characters. The step is 41 because each inserted newline
    // shifts the rest by one: 100 characters get breaks at 40 and 81, giving lines of 40, 40 and
    // 20. At most ten breaks are made.
    for (int pos = 40; pos <= 409; pos += 41) {
        if (pos >= tips.size())
            break;
        tips.insert(pos, QLatin1Char('\n'));
    }
    return tips;
}

QJsonObject PSW_Vertify_info::passwordSetData() const
{
    // seq is widened to qint64 because QJsonValue has no unsigned constructor.
    return QJsonObject{{QStringLiteral("base_enc_password"),
                        QJsonObject{{QStringLiteral("cipher"), encryptedPassword},
                                    {QStringLiteral("seq"), qint64(seq)},
                                    {QStringLiteral("peer_key"), QString::fromLatin1(getMypbk())}}}};
}

void PSW_Vertify_info::clearPassword()
{
    // The cipher text stays, so passwordSetData still works afterwards.
    wipeSecretText(password);
}
