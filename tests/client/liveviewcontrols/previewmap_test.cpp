// The register of live windows by channel node and by device and channel
// number.
#include "controls_env.h"

#include "deviceiteminfo.h"
#include "previewmap.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "ztchanneldata.h"

#include <memory>

using controlstest::ControlsTest;

namespace {

// Fixture with a device of id 7 and three windows that start out bound to no channel. The cases
// register these windows in PreviewMap, whose tables are static and outlive a single test.
class PreviewMapTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        zt_fake::DeviceSpec spec;
        spec.id = 7;
        device = services.addDevice(spec);
        // The frames have no parent widget, so the unique_ptr is their only owner.
        for (auto& f : frames)
            f = std::make_unique<PreviewVideoFrame>(nullptr);
    }
    // Removal runs for all three windows, registered or not, so a case need not undo its own
    // registrations. The frames themselves live until the fixture is destroyed, after this.
    void TearDown() override
    {
        // Windows the cases registered by hand go before their frames.
        for (auto& f : frames)
            PreviewMap::removePreviewVideo(f->video());
        ControlsTest::TearDown();
    }
    PreviewVideo* w(int i) const { return frames[i]->video(); }
    // Looks windows up by device id and channel number, the second way into the register next to
    // the channel node. The id is signed here.
    static QList<PreviewVideo*> byKey(qint64 device, quint16 channel)
    {
        devch_index key{device, channel};
        return PreviewMap::getPreviewVideo(key);
    }

    DeviceIteminfo* device = nullptr;
    std::unique_ptr<PreviewVideoFrame> frames[3];
};

} // namespace

TEST_F(PreviewMapTest, TwoWindowsOfOneChannelLatestFirstAndRegisteringTwiceKeepsOne)
{
    ztChannelData* ch = services.addChannel(70, device, 2);
    PreviewMap::mapChToVideo(ch, w(0));
    PreviewMap::mapChToVideo(ch, w(1));
    // Registering w(0) again neither adds a second entry nor moves it to the front: the order
    // stays w(1), w(0).
    PreviewMap::mapChToVideo(ch, w(0));
    EXPECT_EQ(PreviewMap::getPreviewVideo(ch), QList<PreviewVideo*>({w(1), w(0)}));
    EXPECT_EQ(byKey(7, 2), QList<PreviewVideo*>({w(1), w(0)}));
    // The two tables are counted directly, because a duplicate could be hidden by the lookup.
    EXPECT_EQ(PreviewMap::channelToVideo.count(ch), 2);
    EXPECT_EQ(PreviewMap::chToVideo.size(), 2);

    // One call has to take the pair out of both tables, so each removal is checked by node and by
    // key.
    PreviewMap::breakChToVideoMap(ch, w(1));
    EXPECT_EQ(PreviewMap::getPreviewVideo(ch), QList<PreviewVideo*>({w(0)}));
    EXPECT_EQ(byKey(7, 2), QList<PreviewVideo*>({w(0)}));
    PreviewMap::breakChToVideoMap(ch, w(0));
    EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).isEmpty());
    EXPECT_TRUE(byKey(7, 2).isEmpty());
}

TEST_F(PreviewMapTest, UnregisteringAStrangerChangesNothing)
{
    ztChannelData* ch = services.addChannel(70, device, 0);
    PreviewMap::mapChToVideo(ch, w(0));
    // An entry goes only when channel and window both match: w(2) was never registered, and w(0)
    // is registered, but under another channel.
    PreviewMap::breakChToVideoMap(ch, w(2));
    ztChannelData* other = services.addChannel(71, device, 1);
    PreviewMap::breakChToVideoMap(other, w(0));
    EXPECT_EQ(PreviewMap::getPreviewVideo(ch), QList<PreviewVideo*>({w(0)}));
    EXPECT_EQ(byKey(7, 0), QList<PreviewVideo*>({w(0)}));
}

TEST_F(PreviewMapTest, ChannelsWithoutADeviceAreFoundOnlyByNode)
{
    struct Row {
        const char* what;
        bool withDevice;
        qint64 deviceId;
    };
    const Row rows[] = {
        {"no device object with that id", false, 99},
        {"device id -1", false, -1},
    };
    for (const Row& r : rows) {
        // The pointer difference is the row's index, so the two channels get the keys 80 and 81.
        ztChannelData* ch = services.addChannel(quint64(80 + (&r - rows)), nullptr, 3);
        // The field is unsigned, so -1 wraps to the largest 64-bit value, while the lookup below
        // passes it as a signed -1.
        ch->m_deviceId = quint64(r.deviceId);
        PreviewMap::mapChToVideo(ch, w(0));
        EXPECT_EQ(PreviewMap::getPreviewVideo(ch), QList<PreviewVideo*>({w(0)})) << r.what;
        EXPECT_TRUE(byKey(r.deviceId, 3).isEmpty()) << r.what;
        PreviewMap::breakChToVideoMap(ch, w(0));
    }
    // Neither row left anything in the table kept by device key.
    EXPECT_TRUE(PreviewMap::chToVideo.isEmpty());
}

TEST_F(PreviewMapTest, TwoNodesOfOneDeviceChannelShareTheDeviceKeyOnly)
{
    ztChannelData* a = services.addChannel(70, device, 4);
    ztChannelData* b = services.addChannel(71, device, 4); // the same channel placed in another group
    PreviewMap::mapChToVideo(a, w(0));
    PreviewMap::mapChToVideo(b, w(1));
    EXPECT_EQ(PreviewMap::getPreviewVideo(a), QList<PreviewVideo*>({w(0)}));
    EXPECT_EQ(PreviewMap::getPreviewVideo(b), QList<PreviewVideo*>({w(1)}));
    // The device key gathers the windows of both nodes, again with the latest first, while each
    // node sees just its own.
    EXPECT_EQ(byKey(7, 4), QList<PreviewVideo*>({w(1), w(0)}));
    EXPECT_TRUE(byKey(7, 5).isEmpty());
    EXPECT_TRUE(byKey(8, 4).isEmpty()) << "a device without windows";
}

TEST_F(PreviewMapTest, KeysOrderBySignedDeviceIdThenChannel)
{
    // Compared as unsigned numbers, -1 would sort last; it has to come before 0.
    EXPECT_TRUE((devch_index{-1, 9} < devch_index{0, 0}));
    EXPECT_TRUE((devch_index{3, 1} < devch_index{3, 65535}));
    // A key must not be less than itself, or an ordered container could not recognise equal keys.
    EXPECT_FALSE((devch_index{3, 2} < devch_index{3, 2}));
    // The device id decides first: channel 9 of device 3 still sorts before channel 0 of device 4.
    EXPECT_FALSE((devch_index{4, 0} < devch_index{3, 9}));
}

TEST_F(PreviewMapTest, ABoundWindowRegistersAndItsStopUnregisters)
{
    ztChannelData* ch = services.addChannel(70, device, 1);
    // Here the window registers itself while being bound, and stopPreview takes it out of both
    // tables again; the test never calls the register's own add or remove.
    frames[0]->setChannel(ch, false);
    EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).contains(w(0)));
    EXPECT_TRUE(byKey(7, 1).contains(w(0)));
    frames[0]->stopPreview(true);
    EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).isEmpty());
    EXPECT_TRUE(byKey(7, 1).isEmpty());
}
