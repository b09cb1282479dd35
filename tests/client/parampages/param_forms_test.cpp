// The parameter forms as data (what the built-in client draws from): their
// JSON export, the text cap, the keys each record shows; and the device
// object's read of the channel names against the simulator.
#include "param_device_util.h"
#include "ztparamforms.h"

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

TEST(ParamForms, ControlsFollowTheirFlags)
{
    const paramform::Form* img = paramform::formOf(587);
    ASSERT_NE(img, nullptr);
    auto shown = [img](const QJsonObject& rec, const char* key, paramform::Editor e) {
        for (const paramform::Key& k : img->keys)
            if (k.key == QLatin1String(key) && k.editor == e && paramform::shownFor(k, rec))
                return true;
        return false;
    };
    using E = paramform::Editor;
    const QJsonObject base{{"IRCutMode", 0},        {"Rotate", 0},         {"HideRotate", 0},   {"BackLightLevel", 1},
                           {"BackLightLevelCheck", 0}, {"DwdrMode", 0},     {"WDRFlag", 0},      {"GainControlMode", 1},
                           {"AgcMode", 0},          {"AntiShakeLevel", 2}, {"AntiShakeLevelFlag", 0},
                           {"IRLEDStrength", 30},   {"IRLEDStrengthEx", 30}, {"IRLEDNum", 0},
                           {"StartTime", QJsonObject{{"Hour", 18}, {"Minute", 0}}}};
    struct Case {
        const char* name;
        const char* flag;
        int value;
        const char* key;
        E editor;
        bool before, after;
    } cases[] = {
        {"rotation hidden", "HideRotate", 1, "Rotate", E::Choice, true, false},
        {"backlight as a level", "BackLightLevelCheck", 1, "BackLightLevel", E::Number, false, true},
        {"backlight steps go", "BackLightLevelCheck", 1, "BackLightLevel", E::Choice, true, false},
        {"digital dynamic range", "WDRFlag", 1, "DwdrMode", E::Switch, false, true},
        {"gain as a level", "AgcMode", 1, "GainControlMode", E::Number, false, true},
        {"gain steps go", "AgcMode", 1, "GainControlMode", E::Choice, true, false},
        {"anti-shake level", "AntiShakeLevelFlag", 1, "AntiShakeLevel", E::Number, false, true},
        {"one LED group", "IRLEDNum", 1, "IRLEDStrength", E::Number, false, true},
        {"one LED group: not the second", "IRLEDNum", 1, "IRLEDStrengthEx", E::Number, false, false},
        {"two LED groups", "IRLEDNum", 2, "IRLEDStrengthEx", E::Number, false, true},
        {"schedule times", "IRCutMode", 5, "StartTime", E::Time, false, true},
        {"schedule times only for the schedule", "IRCutMode", 2, "StartTime", E::Time, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject rec = base;
        EXPECT_EQ(shown(rec, c.key, c.editor), c.before);
        rec[QLatin1String(c.flag)] = c.value;
        EXPECT_EQ(shown(rec, c.key, c.editor), c.after);
    }
    // On-screen text: the long name by its flag, the formats unless bit 1 of "DisplayRule".
    const paramform::Form* osd = paramform::formOf(573);
    ASSERT_NE(osd, nullptr);
    auto osdShown = [osd](const QJsonObject& rec, const char* key) {
        for (const paramform::Key& k : osd->keys)
            if (k.key == QLatin1String(key) && paramform::shownFor(k, rec))
                return true;
        return false;
    };
    QJsonObject o{{"ChnName", "a"}, {"NewChName", "b"}, {"NewNameFlag", 0}, {"TimeMode", 0}, {"DisplayRule", 1}};
    EXPECT_TRUE(osdShown(o, "ChnName"));
    EXPECT_FALSE(osdShown(o, "NewChName"));
    EXPECT_TRUE(osdShown(o, "TimeMode"));
    o["NewNameFlag"] = 1;
    o["DisplayRule"] = 2;
    EXPECT_FALSE(osdShown(o, "ChnName"));
    EXPECT_TRUE(osdShown(o, "NewChName"));
    EXPECT_FALSE(osdShown(o, "TimeMode"));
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
