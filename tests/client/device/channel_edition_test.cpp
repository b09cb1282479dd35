// What the edition of the client changes in a device object's channels:
// the key by which the HTTP API addresses a channel, and the stream kind a
// new channel starts with. Both read the edition through the registry's
// device host from the application settings.
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

// "CH1 CH2 ..." from..to.
QString keys(const char* prefix, int from, int to)
{
    // Both ends are included, so keys("IP_CH", 1, 4) gives "IP_CH1 IP_CH2 IP_CH3 IP_CH4"; a range
    // with from above to would give an empty string.
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n);
    return out.join(QLatin1Char(' '));
}

QString join(const QString& a, const QString& b)
{
    // The separator has to stay the one keys() uses and the one the test joins the device's
    // answers with, since whole strings are compared.
    return a + QLatin1Char(' ') + b;
}

// The settings are shared by the whole process, so the values a test writes are taken back in a
// destructor, which also runs when an ASSERT leaves the test early. Declared after the Registry,
// it is destroyed before it.
struct EditionReset {
    ~EditionReset()
    {
        ZTAppSettings* s = ZTAppSettings::instance();
        s->editionChannelKeys = false;
        // The keys are removed rather than overwritten, so no stored value is left for a later
        // reader of these settings.
        for (const QString& key : {s->mainStreamModel1.key(), s->mainStreamModel2.key(), s->liveDefaultStream.key()})
            ZTAppSettingItemBase::settings()->remove(key);
    }
};

} // namespace

TEST(ChannelEdition, ChannelKeysOverKindsAnalogCountsAndTheSwitch)
{
    Registry registry;
    ASSERT_TRUE(registry.ok());
    EditionReset reset;
    // Outside the edition a hybrid device numbers its analog channels first and starts again at 1
    // for the rest: with 2 analog channels of 6, channels 0 and 1 are CH1 and CH2, and channels 2
    // to 5 are IP_CH1 to IP_CH4. In the edition the rows expect CH with the plain channel number.
    // Kind 4 depends on the count as well: one channel is CH1, four are IP_CH1 to IP_CH4.
    struct Case {
        const char* name;
        int kind, channels, analog;
        bool edition;
        QString expect;
    } cases[] = {
        {"analog DVR", 0, 4, 4, false, keys("CH", 1, 4)},
        {"NVR", 3, 8, 0, false, keys("CH", 1, 8)},
        {"NVR in the edition", 3, 8, 0, true, keys("CH", 1, 8)},
        {"hybrid DVR, 4 of 8 analog", 1, 8, 4, false, join(keys("CH", 1, 4), keys("IP_CH", 1, 4))},
        {"hybrid DVR, 2 of 6 analog", 1, 6, 2, false, join(keys("CH", 1, 2), keys("IP_CH", 1, 4))},
        {"hybrid DVR in the edition", 1, 8, 4, true, keys("CH", 1, 8)},
        {"single camera", 4, 1, 0, false, keys("CH", 1, 1)},
        {"camera kit", 4, 4, 0, false, keys("IP_CH", 1, 4)},
        {"camera kit in the edition", 4, 4, 0, true, keys("CH", 1, 4)},
        {"other kind without analog channels", 6, 2, 0, false, keys("IP_CH", 1, 2)},
        {"other kind in the edition", 6, 2, 0, true, keys("CH", 1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for both values, because the rows alternate and a row without the edition must
        // not inherit the switch from the one before.
        ZTAppSettings::instance()->editionChannelKeys = c.edition;
        // Made without a parameter wrapper, so the key has to come from the three fields set below
        // and the edition switch.
        DeviceIteminfo d(false, nullptr);
        d.m_DevType = c.kind;
        d.m_ChannelNum = c.channels;
        d.m_AnalogNum = c.analog;
        QStringList got;
        // Channels are counted from 0 here while the numbers in the keys start at 1.
        for (int ch = 0; ch < c.channels; ++ch)
            got << d.getBoardChName(ch);
        EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), c.expect.toStdString());
    }
}

// The stream kind of a new channel, seen on the channels a device-login
// mode device makes for a new channel count: channel 0 is the one the
// row's battery and stream types are about.
TEST(ChannelEdition, StreamKindOfANewChannel)
{
    Registry registry(1);
    ASSERT_TRUE(registry.ok());
    EditionReset reset;
    ZTAppSettings* s = ZTAppSettings::instance();
    // The values index the names array in the loop below, so both must keep the same order.
    enum Model { NoModel, FirstModel, SecondModel, OtherModel };
    // In expect, 0 is the main stream and 1 the sub stream. The rows fix an order of precedence.
    // In the edition a matching model name gives main, then 4K or a relay gives sub, then a
    // battery gives main, and otherwise the live default decides. Outside the edition just the
    // battery and the live default count.
    struct Case {
        const char* name;
        int liveDefault;
        bool wrapper, battery, edition, k4;
        Model model;
        int relay;
        int expect;
    } cases[] = {
        {"sub stream by default", 1, true, false, false, false, NoModel, 0, 1},
        {"main stream by the setting", 0, true, false, false, false, NoModel, 0, 0},
        {"battery camera: main", 1, true, true, false, false, NoModel, 0, 0},
        {"relay outside the edition changes nothing", 0, true, false, false, true, FirstModel, 1, 0},
        {"4K in the edition: sub", 0, true, false, true, true, NoModel, 0, 1},
        {"edition model: main", 1, true, false, true, false, FirstModel, 0, 0},
        {"second edition model: main", 1, true, false, true, false, SecondModel, 0, 0},
        {"edition model wins over 4K", 0, true, false, true, true, FirstModel, 0, 0},
        {"edition model wins over the relay", 0, true, false, true, false, FirstModel, 1, 0},
        {"another model keeps the setting", 1, true, false, true, false, OtherModel, 0, 1},
        {"relayed in the edition: sub", 0, true, false, true, false, OtherModel, 1, 1},
        {"edition battery camera without 4K or relay: main", 1, true, true, true, false, NoModel, 0, 0},
        {"edition 4K over the battery", 1, true, true, true, true, NoModel, 0, 1},
        {"edition relay over the battery", 0, true, true, true, false, NoModel, 1, 1},
        {"no wrapper, relayed in the edition: sub", 0, false, false, true, false, NoModel, 1, 1},
        {"no wrapper, not relayed", 0, false, false, true, false, NoModel, 0, 0},
        {"no wrapper keeps the setting", 1, false, false, true, false, NoModel, 0, 1},
        {"no wrapper outside the edition", 0, false, false, false, false, NoModel, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->editionChannelKeys = c.edition;
        // Only the first name is set in the settings for the rows without a
        // model, so an unnamed device must not match the empty second one.
        ZTAppSettingItemBase::settings()->setValue(s->mainStreamModel1.key(), QStringLiteral("VNR-A16"));
        ZTAppSettingItemBase::settings()->setValue(s->mainStreamModel2.key(),
                                                   c.model == SecondModel ? QStringLiteral("VNR-B32") : QString());
        ZTAppSettingItemBase::settings()->setValue(s->liveDefaultStream.key(), c.liveDefault);
        DeviceIteminfo d(c.wrapper, nullptr);
        d.m_ID = 9;
        d.m_RelayMode = c.relay;
        if (c.wrapper) {
            ZTDevParamWrap* w = d.m_pParamWrap;
            ASSERT_NE(w, nullptr);
            QJsonObject reply{{"ChannelNum", 2}, {"AnalogChNum", 0}};
            // The channel records come from this call, so it must precede the writes to
            // m_chnStatus; the check after it keeps index 0 valid.
            w->init(3, reply, 0, false);
            ASSERT_EQ(w->channelRecords(), 2);
            // Set on record 0 alone, because the stream kind is checked on channel 0.
            w->m_chnStatus[0]->batteryPowered = c.battery ? 1 : 0;
            w->m_bSupport4KType = c.k4;
            const char* const names[] = {"", "VNR-A16", "VNR-B32", "NVR-C8"};
            w->m_DeviceNameType = QString::fromLatin1(names[c.model]);
        } else {
            ASSERT_EQ(d.m_pParamWrap, nullptr);
        }
        // The channels are created here and take their stream kind at that moment, so all the
        // inputs above have to be in place before this call.
        d.updateGroupChannels(2, 0);
        ASSERT_EQ(d.m_Channels.size(), 2);
        EXPECT_EQ(d.m_Channels.at(0)->m_streamType, c.expect);
    }
}
