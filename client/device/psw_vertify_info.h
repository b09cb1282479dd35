// A device's password rules and the encrypted transfer of a new password.
// The device publishes its rules ("/API/AccountRules/Get") and a transfer
// key ("/API/Login/TransKey/Get"); the candidate is checked against the
// rules and sealed for the device (X25519EncDec). A copy shares the
// encryptor, so the public key any copy reports belongs to the last cipher
// text made through any of them.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

class X25519EncDec;

// Overwrites the text's characters where only it holds them, then empties
// it. A copy still shared elsewhere keeps its own characters: keep secrets
// in a text of their own (secretCopy) to be able to wipe them.
void wipeSecretText(QString& text);
// A deep copy that shares no characters with the original.
QString secretCopy(const QString& text);

class PSW_Vertify_info
{
public:
    PSW_Vertify_info();

    void reset();
    void setPswObj(const QJsonObject& rules);
    void setDefaultUsrnameAndMaxlen(const QString& userName, unsigned maxLength);
    void setPublicKeyAndSeq(const QByteArray& devicePublicKey, int seq);
    // The public key the device needs to open the last cipher text.
    QByteArray getMypbk() const;
    QString setPassWord(const QString& password);
    bool isPassWordOk(QString& reason) const;
    QString getTips() const;
    // The "data" of "/API/FirstLogin/Password/Set" for the last cipher text.
    QJsonObject passwordSetData() const;
    // Wipes the candidate once it has been checked and sealed (whether it
    // passed or not).
    void clearPassword();

    bool isDigit() const;
    bool isLowerCase() const;
    bool isUpperCase() const;
    bool isSpecialChar() const;

    quint32 seq = 0;
    quint32 minLength = 0;
    quint32 maxLength = 0;
    bool digit = false;
    bool lower = false;
    bool upper = false;
    bool letter = false;
    bool special = false;
    bool notSameUsername = false;
    bool policyRead = false;
    quint32 combinationsNum = 0;
    QStringList combinations;
    QStringList denyPasswords;
    QString specialChars;
    QString password;
    QString userName;
    QString encryptedPassword;
    QByteArray devicePublicKey;
    QByteArray ownPublicKey;
    std::shared_ptr<X25519EncDec> encryptor;

private:
    bool anyByte(bool (*test)(unsigned char)) const;
};
