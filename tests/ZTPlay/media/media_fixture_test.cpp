#include <gtest/gtest.h>
#include "zt_media_fixture.h"

using namespace zt_test;

// The splitter must find exactly the pictures ffmpeg wrote, key frames where
// the GOP puts them, so decoder tests can trust one access unit per picture.
TEST(MediaFixture, SplitsIntoOneAccessUnitPerPicture)
{
    struct Case {
        Codec codec;
        int gop;
    } cases[] = {{Codec::H264, 4}, {Codec::H265, 4}, {Codec::MJPEG, 1}};
    for (const Case& c : cases) {
        MediaSpec s;
        s.codec = c.codec;
        s.frames = 9;
        s.gop = c.gop;
        SCOPED_TRACE(codec_name(c.codec));
        std::vector<AccessUnit> aus = access_units(s);
        ASSERT_EQ(aus.size(), 9u);
        for (size_t i = 0; i < aus.size(); ++i) {
            EXPECT_EQ(aus[i].key, c.codec == Codec::MJPEG || i % c.gop == 0) << i;
            if (c.codec != Codec::MJPEG) {
                ASSERT_GE(aus[i].data.size(), 5u);
                EXPECT_EQ(0, std::memcmp(aus[i].data.data(), "\0\0\0\1", 4));
            }
        }
    }
}
