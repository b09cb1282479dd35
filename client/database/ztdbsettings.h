// The two secrets of the local database layer: the key of the encrypted
// database "base" and the key of the stored-password cipher, and the cost of
// the account password hashes. All live in the settings file (section
// "security") and fall back to built-in defaults, so a site can change them.
// Neither key is ever written to a log.
#pragma once

#include <QByteArray>
#include <QString>

class ZTDbSettings
{
public:
    // Key of "base"; default of 20 characters.
    static QString baseKey();
    // Key of the password cipher: exactly 16 bytes. A configured value of
    // another length is not used (the default is, with a warning).
    static QByteArray cipherKey();

    // PBKDF2 iterations of new password hashes: "security/password_iterations",
    // default 600000; a configured value below 1000 counts as 1000.
    static int passwordIterations();

    // The settings file read by the accessors. Default: the executable's
    // folder + "/" + executable name in lower case + ".ini"; empty when there
    // is no application object yet (then only the defaults are used).
    static QString fileName();
    // Points the accessors at another settings file (the shell's, or a test's).
    // Call before the first encryption: the cipher key is read once.
    static void setFileName(const QString& path);

    static const char* const kBaseKeyName;   // "security/database_key"
    static const char* const kCipherKeyName; // "security/secret_key"
    static const char* const kIterationsName; // "security/password_iterations"
    static constexpr int kDefaultIterations = 600000;
    static constexpr int kMinIterations = 1000;
};
