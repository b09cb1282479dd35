/*
 * Pins the frame head's fields to byte offsets 4 to 38, then checks that a video frame's reference
 * number comes from its own number and a distance packed in its flags.
 */
#include <cstddef>
#include <gtest/gtest.h>
#include "zt_frame.h"

// The head is a wire format: every field must sit at its fixed offset.
TEST(FrameHead, FieldOffsets)
{
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, FrameType), 4u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, Codec), 5u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, Channel), 6u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, Flags), 7u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, FrameNo), 8u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, FrameSize), 12u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, Time), 16u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, Pts), 24u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, VideoHead.Width), 32u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, VideoHead.Height), 34u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, VideoHead.FrameRate), 36u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, VideoHead.Flags), 38u);
    // The audio head overlaps the video head: offset 36 is also FrameRate and 38 also Flags, so
    // writing one overwrites the other.
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, AudioHead.Channels), 36u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, AudioHead.BitsPerSample), 37u);
    EXPECT_EQ(offsetof(__ZT_FRAME_S__, AudioHead.PackLen), 38u);
}

TEST(FrameHead, RefreshFrameReference)
{
    __ZT_FRAME_S__ f{};
    f.FrameType = ZT_FRAME_KIND_V;
    f.FrameNo = 110;
    // The shift binds before the OR; 110 - 10 = 100 holds only if the fisheye bit stays out of the
    // distance.
    f.VideoHead.Flags = 10 << ZT_VFLAG_REF_DIST_SHIFT | ZT_VFLAG_FISHEYE;
    EXPECT_EQ(zt_frame_ref_number(&f), 100);
}
