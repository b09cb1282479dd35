// Device audio decodes to the same samples as ffmpeg's own decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Audio/AudioRenderWrapper.h"
#include "audio_test_util.h"

using namespace zt_audio_test;

namespace {

const char* kSource8k = "-f lavfi -i \"sine=frequency=440:sample_rate=8000:duration=2,volume=0.8\" "
                        "-f lavfi -i \"anoisesrc=d=2:c=pink:r=8000:a=0.1:s=1\" -filter_complex amix=inputs=2";

struct DecodeCase {
    const char* name;
    int codec;
    int rate;
    const char* encode_args; // ffmpeg: source to the encoded file
    const char* decode_args; // ffmpeg: the encoded file (%s) to s16le
    int pack_len;            // 0: one ADTS frame per packet
    bool packet_header;      // 00 01 + word count in front of every packet
    int max_diff;            // largest sample difference allowed
    double max_rel_rms;      // error energy against signal energy (RMS ratio)
};

std::string replace(std::string s, const std::string& what, const std::string& with)
{
    s.replace(s.find(what), what.size(), with);
    return s;
}

std::vector<int16_t> play_through_wrapper(const DecodeCase& c, const std::vector<uint8_t>& encoded)
{
    PcmCollector pcm(0);
    AudioRenderWrapper w;
    w.SetCallbacks(pcm.block);
    w.OpenSound();
    if (c.pack_len == 0) {
        for (auto& adts : adts_frames(encoded)) {
            auto f = make_frame(c.codec, c.rate, 1, 16, int(adts.size()), adts.data(), adts.size());
            EXPECT_EQ(w.Update(head(f)), 0);
        }
    } else {
        // Two packets per frame, as devices send them.
        const size_t per_frame = size_t(c.pack_len) * 2;
        for (size_t pos = 0; pos + per_frame <= encoded.size(); pos += per_frame) {
            std::vector<uint8_t> payload;
            for (int k = 0; k < 2; ++k) {
                if (c.packet_header) {
                    uint16_t words = uint16_t(c.pack_len / 2);
                    uint8_t h[4] = {0x00, 0x01, uint8_t(words & 0xFF), uint8_t(words >> 8)};
                    payload.insert(payload.end(), h, h + 4);
                }
                auto* p = encoded.data() + pos + size_t(k) * c.pack_len;
                payload.insert(payload.end(), p, p + c.pack_len);
            }
            int pack = c.pack_len + (c.packet_header ? 4 : 0);
            auto f = make_frame(c.codec, c.rate, 1, 16, pack, payload.data(), payload.size());
            EXPECT_EQ(w.Update(head(f)), 0);
        }
    }
    return to_samples(pcm.pcm);
}

} // namespace

TEST(AudioDecode, MatchesFfmpeg)
{
    const DecodeCase cases[] = {
        {"alaw", ZT_ACODEC_PCMA, 8000, "-c:a pcm_alaw -f alaw", "-f alaw -ar 8000 -ac 1 -i %s", 160, false, 0, 0.0},
        {"alaw_hdr", ZT_ACODEC_PCMA, 8000, "-c:a pcm_alaw -f alaw", "-f alaw -ar 8000 -ac 1 -i %s", 160, true, 0, 0.0},
        {"mulaw", ZT_ACODEC_PCMU, 8000, "-c:a pcm_mulaw -f mulaw", "-f mulaw -ar 8000 -ac 1 -i %s", 160, false, 0, 0.0},
        {"g726_32", ZT_ACODEC_G726_32, 8000, "-c:a g726 -b:a 32k -f g726",
         "-f g726 -code_size 4 -sample_rate 8000 -i %s", 80, false, 400, 0.05},
        {"aac_16k", ZT_ACODEC_AAC, 16000, "-ar 16000 -c:a aac -b:a 48k -f adts", "-i %s", 0, false, 2, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The noise is seeded: ffmpeg's G.726 decoder is not bit-exact with
        // spandsp's, and how far they part depends on the signal.
        std::string base = std::string(c.name) + "_s1";
        if (base == "alaw_hdr_s1")
            base = "alaw_s1";
        std::string enc = media(base + ".enc", std::string(kSource8k) + " -ac 1 " + c.encode_args);
        std::string dec = media(base + ".s16", replace(c.decode_args, "%s", zt_test::shell_quote(enc)) + " -ac 1 -f s16le");
        auto encoded = read_file(enc);
        auto expected = to_samples(read_file(dec));
        ASSERT_GT(encoded.size(), 1000u);
        ASSERT_GT(expected.size(), 8000u);

        auto got = play_through_wrapper(c, encoded);
        // Whole packets only: the tail that did not fill a frame is not sent.
        ASSERT_GT(got.size(), expected.size() * 9 / 10);
        ASSERT_LE(got.size(), expected.size());
        int worst = 0;
        double err = 0, sig = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            int d = int(got[i]) - int(expected[i]);
            worst = std::max(worst, std::abs(d));
            err += double(d) * d;
            sig += double(expected[i]) * expected[i];
        }
        EXPECT_LE(worst, c.max_diff);
        EXPECT_LE(std::sqrt(err / sig), c.max_rel_rms);
    }
}
