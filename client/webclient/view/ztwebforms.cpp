/*
 * Supplies the settings pages with forms, texts, channel names and choices as JSON. The
 * constructor collects forms, texts and channels once, which suits properties declared CONSTANT,
 * while the choice and address slots convert through paramform on each call and change no state.
 * For files, pemText first asks the installed check, then readPemFile tests and reads. Its errors
 * are text numbers that are also listed in clientTexts, so a page can look them up in the texts it
 * already has.
 */
#include "ztwebforms.h"

#include "cxmllanguage.h"
#include "zttimescale.h"
#include "ztparamforms.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

ztWebForms::ztWebForms(const QString& deviceName, const QStringList& channels, bool pirSupported, QObject* parent)
    : QObject(parent), m_forms(paramform::formsAsJson()), m_deviceName(deviceName), m_pirSupported(pirSupported)
{
    // JSON keys are strings, so text 987 is found under "987". The texts are loaded here once; a
    // later language change does not reach this object.
    for (int n : clientTexts())
        m_texts.insert(QString::number(n), LoadStringFromID(n));
    for (const QString& c : channels)
        m_channels.append(c);
}

QJsonArray ztWebForms::zeroPositions() const
{
    QJsonArray out;
    // The mode is the position in the outer array, so each mode needs its entry, in order.
    for (int mode = 0; mode < paramform::zeroLayoutWindows().size(); ++mode)
        out.append(paramform::zeroChannelPositions(m_channels.size(), mode));
    return out;
}

int ztWebForms::startTimeout() const
{
    // ztWebWindow::startBuiltIn sets its start timer from the same expression; the two must change
    // together.
    return int(ZtTimeScale::ms(120000));
}

// A number missing from this list is missing from the texts property too, so a page that shows a
// new text needs its number added here. The list is built on the first call and lives as long as
// the program.
const QList<int>& ztWebForms::clientTexts()
{
    // The login states of the banner, the settings page's buttons, notices
    // and questions, the client's own (7253 on).
    static const QList<int> numbers{63,   64,   67,   95,   126,  219,  290,  304,  305,  315,  316,  987,
                                    6000, 6005, 6006, 6007, 6010, 6080, 6081, 6082, 6083, 6090, 6091, 6092,
                                    6115, 6179, 6180, 6181, 6494, 6495, 6499, 7253, 7254, 7255, 9951, 9952, 9953, 9956, 9957, 9958, 9959, 9960, 9964, 9965,
                                    // the live, status and maintenance pages
                                    6, 68, 132, 146, 268, 269, 307, 359, 360, 361, 490, 517, 518, 520, 560, 561,
                                    562, 569, 1025, 1070, 1800, 1801, 1816, 1817, 1818, 7226, 7227, 7228, 7229,
                                    7230, 7231, 7232, 7233, 7234, 7236, 7238, 7239, 7240, 7241, 7242, 7243, 7244,
                                    7245, 7246, 7247, 7248, 7249,
                                    // the week schedules: day names, copying a day
                                    1325, 1326, 1327, 1328, 1329, 1330, 1331, 8460, 8461, 8462, 8463,
                                    // the editors drawn over the picture
                                    6011, 6488, 6489, 6496, 6497, 6498, 8379, 8380, 8381, 8382, 8383,
                                    // the device log and the record status
                                    1,    11,   12,   14,   207,  303,  475,  478,  483,  494,  718,
                                    764,  776,  810,  812,  816,  818,  846,  6720, 6781, 6782, 6783, 6784,
                                    6710, 6800, 6801, 6802, 6803, 6804, 6805, 6806, 6807, 6808, 6809, 6810,
                                    6811, 7000, 8700,
                                    // the IP channels
                                    6711, 6712, 6713, 6714, 6715, 6716, 6717, 6718, 6719, 6721, 6722, 6724,
                                    6730, 6731, 6732, 6733, 6734, 6735, 6736, 6740, 6742, 6744, 6745, 6746,
                                    6747, 6748, 6749, 6752,
                                    // the PTZ tours
                                    766,  877,  6841, 7196, 7197,
                                    // restore colours, face mode limits, file choices
                                    8060, 6491, 6492, 6493, 8780, 9966, 9967, 9968, 9969, 9970, 9971, 9972, 9973, 9974,
                                    // the alarm inputs' names
                                    6138, 6139, 6140,
                                    // an IP channel's change, a found camera's network
                                    6723, 6725, 6741, 6743, 6750, 6751, 6760, 6761, 6762, 6763,
                                    6765, 6766, 6767, 6768, 6769, 6770,
                                    // the exports, the configuration import
                                    6122, 6125, 6126,
                                    7201, 7202, 7203, 7204, 7205, 7206, 7207, 7208, 7209, 7210, 7211, 7212, 7213,
                                    7214, 7215, 7216, 7217, 7218, 7219, 7220, 7221, 7222, 7223, 7224, 7225};
    return numbers;
}

QJsonArray ztWebForms::choices(int dynamic, const QJsonObject& record, int index) const
{
    QJsonArray out;
    // The number comes from the page, so its range is tested before the cast to the enum. An
    // enumerator placed after NtpServer would be refused here until the upper bound is moved.
    if (dynamic <= int(paramform::Dynamic::None) || dynamic > int(paramform::Dynamic::NtpServer))
        return out;
    for (const auto& c : paramform::dynamicChoices(paramform::Dynamic(dynamic), record, index))
        out.append(QJsonObject{{QStringLiteral("value"), c.first}, {QStringLiteral("text"), c.second}});
    return out;
}

QString ztWebForms::addressText(const QJsonValue& value, int bytes) const
{
    return paramform::addressText(value, bytes);
}

QJsonObject ztWebForms::addressValue(const QString& text, int bytes, const QJsonValue& value) const
{
    // paramform::addressValue writes into its argument, so it gets a copy. After a failure the
    // copy is dropped and the page gets no value.
    QJsonValue v = value;
    if (!paramform::addressValue(text, bytes, v))
        return QJsonObject{{QStringLiteral("ok"), false}};
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("value"), v}};
}

// The path and size are tested before the file is opened, the content after reading. With bytes =
// 2048, a file of 2049 bytes is refused with 9968 unopened, and one of 2048 goes on to the text
// tests.
QJsonObject ztWebForms::readPemFile(const QString& path, int bytes)
{
    const auto refused = [](int text) { return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), text}}; };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return refused(9969);
    // The device's field holds `bytes`: a longer text would be cut, so it is never taken.
    if (bytes <= 0 || info.size() > bytes)
        return refused(9968);
    QFile file(info.canonicalFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return refused(9969);
    // One byte beyond the limit is asked for, so a file that grew after the size test is noticed:
    // with a limit of 2048, 2049 bytes arrive and the test below refuses them.
    const QByteArray data = file.read(bytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(9969);
    if (data.size() > bytes)
        return refused(9968);
    // PEM is text: a binary (DER) file or one without a PEM block is not taken.
    QTextCodec::ConverterState state;
    // The state object counts invalid UTF-8 sequences. A zero byte is valid UTF-8 and therefore
    // needs its own test. Of the PEM form only the opening mark is looked for; the content of the
    // block is not examined.
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars > 0 || data.contains('\0') || !data.contains("-----BEGIN "))
        return refused(9970);
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("text"), text}};
}

// Without an installed check, or with a path it rejects, readPemFile gets an empty path and
// answers 9969. The page therefore cannot tell an unchosen file from one that does not exist.
QJsonObject ztWebForms::pemText(const QString& path, int bytes) const
{
    if (!m_chosen || !m_chosen(path))
        return readPemFile(QString(), bytes);
    return readPemFile(path, bytes);
}
