// The parameter forms as data (what the built-in client draws from): their
// JSON export, the text cap, the audio encodings a record offers; and the
// device object's read of the channel names against the simulator. Which
// keys a record shows is the built-in client's rule (the web view's tests).
#include "param_device_util.h"
#include "ztparamforms.h"
#include "cxmllanguage.h"
#include "program_hooks.h"

#include <QDir>
#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(ParamForms, ExportAndTextCap)
{
    const QJsonObject j = paramform::formsAsJson();
    const QJsonArray pages = j.value(QStringLiteral("pages")).toArray();
    ASSERT_EQ(pages.size(), paramform::forms().size());
    EXPECT_EQ(pages.at(0).toObject().value(QStringLiteral("page")).toInt(), 516);
    struct Case {
        QString text;
        int bytes;
        QString want;
    } cases[] = {
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QString::fromUtf8("h\xC3\xA9llo"), 2, QStringLiteral("h")},     // é is two bytes
        {QString::fromUtf8("h\xC3\xA9llo"), 3, QString::fromUtf8("h\xC3\xA9")},
        {QString::fromUtf8("\xF0\x9F\x98\x80x"), 3, QString()},          // a four-byte character
        {QString::fromUtf8("\xF0\x9F\x98\x80x"), 5, QString::fromUtf8("\xF0\x9F\x98\x80x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paramform::capUtf8(c.text, c.bytes), c.want) << c.text.toStdString();
}

// The export is kept between windows; a language table set up again gives
// its texts, and the first one's come back with it.
TEST(ParamForms, ExportFollowsTheLanguageTable)
{
    const auto firstLabel = [] {
        const QJsonArray pages = paramform::formsAsJson().value(QStringLiteral("pages")).toArray();
        return pages.at(0).toObject().value(QStringLiteral("keys")).toArray().at(0).toObject().value(QStringLiteral("label")).toString();
    };
    const QString english = firstLabel();
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(paramform::formsAsJson(), paramform::formsAsJson());

    const QString path = clienttest::appDir() + QStringLiteral("/Language/ENU.xml");
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(source.readAll());
    const QString other = english + QStringLiteral(" (other)");
    text.replace(QLatin1Char('>') + english + QLatin1Char('<'), QLatin1Char('>') + other + QLatin1Char('<'));
    const QString otherPath = QDir(clienttest::scratchDir()).filePath(QStringLiteral("forms_other.xml"));
    QFile out(otherPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
    out.close();
    struct Restore {
        QString path;
        ~Restore() { InitXmlLanguage(path); }
    } restore{path};
    InitXmlLanguage(otherPath);
    EXPECT_EQ(firstLabel(), other);
    UnInitXmlLanguage();
    EXPECT_EQ(firstLabel(), QString()) << "no table, no texts";
    InitXmlLanguage(path);
    EXPECT_EQ(firstLabel(), english);
}

TEST(ParamForms, AudioEncodingsFollowTheSupportMask)
{
    // Audio: the encodings the support mask offers, all seven without a mask.
    EXPECT_EQ(paramform::dynamicChoices(paramform::Dynamic::AudioEncoding, QJsonObject{{"AdecEncodingSupport", 0x81}}).size(), 2);
    EXPECT_EQ(paramform::dynamicChoices(paramform::Dynamic::AudioEncoding, QJsonObject{{"AdecEncodingSupport", 0}}).size(), 7);
}

TEST(ParamForms, DeviceObjectReadsTheChannelNames)
{
    Online o;
    o.d->m_ChNameDoc = QJsonDocument();
    o.d->queryChName(true);
    ASSERT_TRUE(clienttest::waitFor([&] { return o.d->m_ChNameDoc.isArray(); }, 30000));
    const QJsonArray names = o.d->m_ChNameDoc.array();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.at(0).toObject().value(QStringLiteral("ChnName")).toString(), QStringLiteral("Camera 1"));
    EXPECT_EQ(names.at(1).toObject().value(QStringLiteral("ChnName")).toString(), QString(40, QLatin1Char('A')));
}
