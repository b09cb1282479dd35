// Stored form of a secret that must be read back (device credentials, the
// client's account passwords): the UTF-8 bytes (1 to 32) zero-filled to 32,
// encrypted as two AES-128 blocks, base64 encoded into 44 characters.
// ZTEquipmentTable and Widget_DialogBase expose these as their own MEncrypt /
// MDecrypt.
#pragma once

#include <QString>

class ZTCipher
{
public:
    // The stored form, or an empty text for an empty secret or one longer than
    // 32 UTF-8 bytes (only the part before a zero character counts).
    static QString MEncrypt(const QString& text);
    // The secret of a stored form, or an empty text.
    static QString MDecrypt(const QString& text);
    // Whether the secret has a stored form: 1 to 32 UTF-8 bytes, no zero
    // character. Entry fields check this before they accept a password.
    static bool fits(const QString& text);

    static constexpr int kMaxSecretBytes = 32;
    static constexpr int kStoredLength = 44;
};
