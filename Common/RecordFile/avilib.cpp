/*
 * Writes, reads and repairs AVI files whose media chunks carry a copy of the frame head behind the
 * payload, so that a frame can be handed back just as it was recorded. An AviContext holds all
 * state of one open file and is either a writer or a reader. A writer appends chunks behind a
 * fixed header block, rewrites that block as it goes, and adds the index and a table of frame
 * times at close. A reader builds its index from the stored one or by walking the chunks, then
 * serves a sequential cursor and a separate access by frame or byte position. The repair does
 * after the fact what the close of a dead writer did not do.
 */
#include "RecordFile/avilib.h"
#include "Base/zt_play_log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "zt_frame.h"

// Holds the code of the last failure for the whole process. Success does not reset it, so it means
// something only right after a call that failed, and some failures (a null context, for one)
// return without setting it.
int AVI_errno = 0;

namespace {

// Marks a key frame in an index entry. AVI_repair tests the same bit value in the header flags,
// where it tells that an index was written.
constexpr uint32_t kIndexFlagKey = 0x10;
// The two header flag words differ only in bit 0x10. AVI_repair reads that bit from byte 44 to
// tell a finished file from an unfinished one, so both values must keep this difference.
constexpr uint32_t kFlagsHasIndex = 0x10030;
constexpr uint32_t kFlagsNoIndex = 0x10020;

// These helpers go through memcpy because the fields lie at any byte offset, aligned or not.
// Values keep the byte order of the machine, which equals that of the file on a little-endian one.
// put4cc takes exactly four bytes, so a shorter string must be padded by its owner.
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void put4cc(uint8_t* p, const char* s) { std::memcpy(p, s, 4); }
uint32_t get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t get16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Writes all of iov at offset; false on any failure or short write.
bool write_all(int fd, struct iovec* iov, int n, uint64_t offset)
{
    // Loops because pwritev may take less than it was given. The caller's iov array is changed on
    // the way and cannot be used again afterwards.
    size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += iov[i].iov_len;
    while (total > 0) {
        ssize_t w = ::pwritev(fd, iov, n, off_t(offset));
        if (w < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too; otherwise the loop could go round without end.
        if (w <= 0)
            return false;
        offset += uint64_t(w);
        total -= size_t(w);
        size_t left = size_t(w);
        // Drops the entries that are fully written and then shortens the one cut in the middle.
        // With lengths 8, 1000, 40 and 0 and 508 bytes written, the first entry goes, 500 are left
        // over, and the second now starts 500 bytes in. The >= also drops entries of length 0.
        while (n > 0 && left >= iov[0].iov_len) {
            left -= iov[0].iov_len;
            ++iov;
            --n;
        }
        if (n > 0) {
            iov[0].iov_base = static_cast<char*>(iov[0].iov_base) + left;
            iov[0].iov_len -= left;
        }
    }
    return true;
}

bool write_at(int fd, const void* data, size_t len, uint64_t offset)
{
    struct iovec iov = {const_cast<void*>(data), len};
    return write_all(fd, &iov, 1, offset);
}

// Reads exactly len bytes or fails; reaching the end of the file early is a failure, and the
// buffer may then be partly filled. A length of 0 succeeds without a read.
bool read_at(int fd, void* data, size_t len, uint64_t offset)
{
    char* p = static_cast<char*>(data);
    while (len > 0) {
        ssize_t r = ::pread(fd, p, len, off_t(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        len -= size_t(r);
        offset += uint64_t(r);
    }
    return true;
}

bool is_frame_head(const uint8_t* p) { return std::memcmp(p, ZT_FRAME_MAGIC, 4) == 0; }

// Rounds to the nearest microsecond: 25 fps gives 40000, 29.97 gives 33367. A rate near zero gives
// 0 instead of a division by it.
uint32_t us_per_frame(double fps) { return fps < 0.001 ? 0 : uint32_t(1000000.0 / fps + 0.5); }

// Becomes true with the first stored audio bytes, not with AVI_set_audio, so a recording that was
// set up for sound but got none is written with one stream.
bool has_audio(const AviContext* ctx) { return ctx->audioChannels > 0 && ctx->audioBytes > 0; }

// ADTS AAC: frames of varying size, timed by count.
constexpr uint16_t kFormatAdtsAac = 0x1600;
constexpr uint32_t kAacFrameSamples = 1024;
bool avi_audio_is_vbr(int format) { return format == kFormatAdtsAac; }

// The fixed 2048-byte header block, written at offset 0.
int avi_write_header_block(AviContext* ctx, bool withAudio, bool final)
{
    // Set only when the index really reached the file, because it decides the index bit in the
    // header flags. If the index write fails, the bit stays clear and AVI_repair can still build
    // the index later.
    bool indexWritten = false;
    int rc = 0;
    // Taken before the index is appended, since the movi list must end where the index begins. The
    // position is still 0 when nothing was written, so the end is at least the header block.
    const uint32_t moviEnd = std::max(ctx->position, AVI_HEADER_BLOCK);
    if (final) {
        ctx->position = moviEnd;
        std::vector<uint8_t> idx(8 + 16 * ctx->index.size());
        put4cc(idx.data(), "idx1");
        put32(idx.data() + 4, uint32_t(16 * ctx->index.size()));
        for (size_t i = 0; i < ctx->index.size(); ++i) {
            const AviIndexEntry& e = ctx->index[i];
            uint8_t* p = idx.data() + 8 + 16 * i;
            put4cc(p, e.tag);
            put32(p + 4, e.flags);
            put32(p + 8, e.offset);
            put32(p + 12, e.length);
        }
        if (write_at(ctx->fd, idx.data(), idx.size(), ctx->position)) {
            indexWritten = true;
            ctx->position += uint32_t(idx.size());
            // One 8-byte time per video frame, in frame order, as a JUNK chunk that other players
            // pass over. AVI_open_input_file expects it directly behind the index. If its write
            // fails, the index stays valid and the reader can take the times from the frame heads.
            std::vector<uint8_t> junk(8 + 8 * ctx->frameTimes.size());
            put4cc(junk.data(), "JUNK");
            put32(junk.data() + 4, uint32_t(8 * ctx->frameTimes.size()));
            if (!ctx->frameTimes.empty())
                std::memcpy(junk.data() + 8, ctx->frameTimes.data(), 8 * ctx->frameTimes.size());
            if (write_at(ctx->fd, junk.data(), junk.size(), ctx->position)) {
                ctx->position += uint32_t(junk.size());
            } else {
                AVI_errno = AVI_ERR_WRITE_INDEX;
                rc = -1;
            }
        } else {
            AVI_errno = AVI_ERR_WRITE_INDEX;
            rc = -1;
        }
    }
    const bool audio = withAudio || has_audio(ctx);
    const uint32_t usPerFrame = us_per_frame(ctx->fps);
    // The RIFF size below leaves out its own tag and size field, hence the 8 taken off.
    const uint32_t fileEnd = std::max(ctx->position, AVI_HEADER_BLOCK);
    uint8_t h[AVI_HEADER_BLOCK];
    std::memset(h, 0, sizeof h);
    put4cc(h, "RIFF");
    put32(h + 4, fileEnd - 8);
    put4cc(h + 8, "AVI ");
    put4cc(h + 12, "LIST");
    // The size counts from byte 20, so the header list ends at 20 + 192 = 212 with video alone and
    // at 20 + 300 = 320 with audio. These are the two places where the JUNK chunk begins; a change
    // to any header field size must keep them in step, here and in AVI_repair.
    put32(h + 16, audio ? 300 : 192);
    put4cc(h + 20, "hdrl");
    put4cc(h + 24, "avih");
    put32(h + 28, 56);
    put32(h + 32, usPerFrame);
    put32(h + 36, 10000000);
    put32(h + 44, indexWritten ? kFlagsHasIndex : kFlagsNoIndex);
    put32(h + 48, uint32_t(ctx->videoFrames));
    put32(h + 56, audio ? 2 : 1);
    put32(h + 64, uint32_t(ctx->width));
    put32(h + 68, uint32_t(ctx->height));
    put4cc(h + 88, "LIST");
    put32(h + 92, 116);
    put4cc(h + 96, "strl");
    put4cc(h + 100, "strh");
    put32(h + 104, 56);
    put4cc(h + 108, "vids");
    put4cc(h + 112, ctx->compressor);
    put32(h + 116, 1);
    // Scale and rate together give the frame rate: parse_hdrl divides 1000000 by this value, so
    // 40000 reads back as 25 fps.
    put32(h + 128, usPerFrame);
    put32(h + 132, 1000000);
    put32(h + 140, uint32_t(ctx->videoFrames));
    put32(h + 152, 0xFFFFFFFFu);
    put4cc(h + 164, "strf");
    put32(h + 168, 40);
    put32(h + 172, 40);
    put32(h + 176, uint32_t(ctx->width));
    put32(h + 180, uint32_t(ctx->height));
    put16(h + 184, 1);
    put16(h + 186, uint16_t(ctx->bitCount));
    put4cc(h + 188, ctx->compressor);
    put32(h + 192, uint32_t(ctx->width) * uint32_t(ctx->height) * 4);
    uint32_t junk = 212;
    if (audio) {
        uint8_t* a = h + 212;
        // At least 1, because the byte count is divided by it below.
        const uint32_t block = uint32_t(std::max(ctx->audioBlock, 1));
        const bool vbr = avi_audio_is_vbr(ctx->audioFormat);
        put4cc(a, "LIST");
        put32(a + 4, 100);
        put4cc(a + 8, "strl");
        put4cc(a + 12, "strh");
        put32(a + 16, 64);
        put4cc(a + 20, "auds");
        if (vbr) {
            // One chunk per AAC frame of 1024 samples: players time the
            // chunks by count, not by bytes (their sizes vary).
            put32(a + 40, kAacFrameSamples);
            put32(a + 44, uint32_t(ctx->audioRate));
            put32(a + 52, uint32_t(ctx->audioChunks));
        } else {
            // For audio of fixed block size the time unit is one block: the scale is the block,
            // the rate is bytes per second, and the length is counted in blocks. With 64000 bits
            // per second and a block of 1, one second is 8000 units.
            put32(a + 40, block);
            put32(a + 44, uint32_t(ctx->audioBitRate / 8));
            put32(a + 52, uint32_t(ctx->audioBytes / block));
            put32(a + 64, block);
        }
        put32(a + 60, 0xFFFFFFFFu);
        put4cc(a + 84, "strf");
        put32(a + 88, 16);
        put16(a + 92, uint16_t(ctx->audioFormat));
        put16(a + 94, uint16_t(ctx->audioChannels));
        put32(a + 96, uint32_t(ctx->audioRate));
        put32(a + 100, uint32_t(ctx->audioBitRate / 8));
        put16(a + 104, uint16_t(vbr ? kAacFrameSamples : block));
        put16(a + 106, uint16_t(ctx->audioBits));
        junk = 320;
    }
    put4cc(h + junk, "JUNK");
    // Fills the header up to byte 2036, where the movi list starts. From 212 the chunk's payload
    // begins at 220 and is 1816 long, from 320 it begins at 328 and is 1708 long; both end at
    // 2036.
    put32(h + junk + 4, 2028 - junk);
    // The recorded time in whole seconds is kept inside the JUNK payload, 4 bytes in. A first
    // second below 0 means that no frame time was seen yet.
    const int64_t seconds = ctx->firstSecond < 0 ? 0 : ctx->lastSecond - ctx->firstSecond;
    put32(h + junk + 12, uint32_t(seconds));
    put4cc(h + 2036, "LIST");
    // Counts from the "movi" tag at 2044, so an empty recording has a size of 4, the tag itself.
    put32(h + 2040, moviEnd - 2044);
    put4cc(h + 2044, "movi");
    // Written after the index, so the flag that announces an index does not go out ahead of it.
    if (!write_at(ctx->fd, h, sizeof h, 0)) {
        AVI_errno = AVI_ERR_CLOSE;
        return -1;
    }
    // Cuts off whatever lies behind the last complete part, such as the rest of a chunk or an
    // index whose write failed halfway.
    if (final && ::ftruncate(ctx->fd, off_t(ctx->position)) != 0) {
        AVI_errno = AVI_ERR_CLOSE;
        return -1;
    }
    // The first header of a recording moves the write position from 0 to the end of the block, and
    // the first chunk goes there. Later rewrites leave the position alone.
    if (ctx->position < AVI_HEADER_BLOCK)
        ctx->position = AVI_HEADER_BLOCK;
    return rc;
}

// Asked before a chunk is written, so a refusal leaves the file as it was. Besides the payload it
// counts 16 bytes for each index entry so far. The 32 equals the chunk's 8-byte head, the index's
// 8-byte head and the 16-byte entry about to be added. The sum is made in 64 bits because the
// position itself has 32.
bool room_for(AviContext* ctx, uint64_t bytes)
{
    if (uint64_t(ctx->position) + bytes + 16 * ctx->index.size() + 32 >= AVI_MAX_LEN) {
        AVI_errno = AVI_ERR_SIZELIM;
        return false;
    }
    return true;
}

// Needs a complete frame head behind the pointer; the callers check the length first. The head is
// copied out because it may lie unaligned. Frame times are divided by 1000000 to get seconds.
void note_time(AviContext* ctx, const void* head)
{
    __ZT_FRAME_S__ h;
    std::memcpy(&h, head, sizeof h);
    int64_t s = int64_t(h.Time / 1000000);
    if (ctx->firstSecond < 0)
        ctx->firstSecond = s;
    ctx->lastSecond = s;
}

// Writes tag, size (the payload's), payload, trailer (not counted by the
// size) and one zero byte when payload and trailer together are odd, at the
// write position. Other players find the frames of a file cut before its
// index only once the index is written (the repair does it).
int write_chunk(AviContext* ctx, const char* tag, uint32_t flags, const void* data, uint32_t length,
                const void* trailer, uint32_t trailerLength)
{
    uint8_t head[8];
    put4cc(head, tag);
    put32(head + 4, length);
    static const uint8_t zero[1] = {0};
    // Payload and trailer are padded as one: 1001 bytes with a trailer of 40 make 1041, so one
    // zero byte follows and the position grows by 8 + 1041 + 1 = 1050. read_trailer computes the
    // next chunk by the same rule.
    const uint32_t pad = (length + trailerLength) & 1u;
    struct iovec iov[4] = {{head, 8},
                           {const_cast<void*>(data), length},
                           {const_cast<void*>(trailer), trailerLength},
                           {const_cast<uint8_t*>(zero), pad}};
    // On failure neither the index nor the position has changed, so the next chunk overwrites the
    // broken one.
    if (!write_all(ctx->fd, iov, 4, ctx->position)) {
        AVI_errno = AVI_ERR_WRITE;
        return -1;
    }
    AviIndexEntry e;
    std::memcpy(e.tag, tag, 4);
    e.flags = flags;
    // Absolute file offset of the chunk head, not of the payload and not relative to the movi
    // list. The reader tries this reading of an offset first.
    e.offset = ctx->position;
    e.length = length;
    ctx->index.push_back(e);
    ctx->position += 8 + length + trailerLength + pad;
    return 0;
}

// --- reading ---------------------------------------------------------------

bool is_media_tag(const char* t)
{
    // Accepts two digits for the stream followed by db, dc, wb or pc in either case; setting bit
    // 0x20 turns a capital letter into a small one.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(t[0]) || !digit(t[1]))
        return false;
    char a = char(t[2] | 0x20), b = char(t[3] | 0x20);
    return (a == 'd' && (b == 'b' || b == 'c')) || (a == 'w' && b == 'b') || (a == 'p' && b == 'c');
}

bool is_video_tag(const AviContext* ctx, const char* t)
{
    if (t[0] != ctx->videoTag[0] || t[1] != ctx->videoTag[1])
        return false;
    char a = char(t[2] | 0x20), b = char(t[3] | 0x20);
    return a == 'd' && (b == 'b' || b == 'c');
}

bool is_audio_tag(const AviContext* ctx, const char* t)
{
    return t[0] == ctx->audioTag[0] && t[1] == ctx->audioTag[1] && (t[2] | 0x20) == 'w' && (t[3] | 0x20) == 'b';
}

// Our media chunks carry a trailer (the frame head) right behind the
// payload, outside the chunk's size; files of an earlier version of ours
// have it in a "JUNK" chunk of its own after the padded payload. Another
// writer's have none. Reads the trailer
// into `out` (its full size); false without one. `next`: where the next
// chunk begins past both.
bool read_trailer(int fd, uint64_t fileSize, uint64_t data, uint32_t length, bool audio, uint8_t* out,
                  uint64_t* next = nullptr)
{
    // The window read behind the payload is long enough for the longer layout: a pad byte, a JUNK
    // head of 8 bytes and the trailer. Near the end of the file it is shorter, and the JUNK form
    // is tried only if all of it was read. With a payload of 1001 bytes the JUNK head is looked
    // for one byte in, the direct trailer at once.
    const uint32_t t = audio ? AVI_AUDIO_TRAILER : AVI_VIDEO_TRAILER;
    const uint64_t end = data + length;
    const uint64_t pad = length & 1u;
    uint8_t w[8 + 1 + AVI_AUDIO_TRAILER];
    const uint64_t have = fileSize > end ? std::min<uint64_t>(sizeof w, fileSize - end) : 0;
    if (have < t || !read_at(fd, w, size_t(have), end))
        return false;
    if (have >= pad + 8 + t && std::memcmp(w + pad, "JUNK", 4) == 0 && get32(w + pad + 4) == t &&
        is_frame_head(w + pad + 8)) {
        std::memcpy(out, w + pad + 8, t);
        if (next)
            *next = end + pad + 8 + t;
        return true;
    }
    if (is_frame_head(w)) {
        std::memcpy(out, w, t);
        if (next)
            *next = end + t + ((length + t) & 1u);
        return true;
    }
    return false;
}

bool read_trailer(AviContext* ctx, uint64_t data, uint32_t length, bool audio, uint8_t* out, uint64_t* next = nullptr)
{
    return read_trailer(ctx->fd, ctx->fileSize, data, length, audio, out, next);
}

// Where the chunk after a media chunk (and its trailer) begins.
uint64_t after_media_chunk(AviContext* ctx, uint64_t data, uint32_t length, bool audio)
{
    uint8_t t[AVI_AUDIO_TRAILER];
    // Preset to the plain RIFF position, which stands when there is no trailer, because
    // read_trailer leaves `next` alone if it finds none. The callers that pass `next` rely on
    // this.
    uint64_t next = data + length + (length & 1u);
    read_trailer(ctx, data, length, audio, t, &next);
    return next;
}

// Rebuilds the index by walking the chunks from the movi data to the end of
// the file; a chunk cut off by the end is not taken.
void rebuild_index(AviContext* ctx)
{
    ctx->index.clear();
    uint64_t pos = ctx->moviStart;
    while (pos + 8 <= ctx->fileSize) {
        uint8_t h[8];
        if (!read_at(ctx->fd, h, 8, pos))
            break;
        char tag[4];
        std::memcpy(tag, h, 4);
        uint32_t size = get32(h + 4);
        if (std::memcmp(tag, "LIST", 4) == 0) {
            // Steps into the list, past its tag, size and type, instead of over it, so chunks
            // grouped in inner lists are found too.
            pos += 12;
            continue;
        }
        if (std::memcmp(tag, "idx1", 4) == 0)
            break;
        uint64_t data = pos + 8;
        // The size comes from the file; the sum is made in 64 bits, so a huge value cannot wrap
        // around and pass the test.
        if (data + size > ctx->fileSize)
            break;
        uint64_t next = data + size + (size & 1);
        if (is_media_tag(tag)) {
            bool audio = (tag[2] | 0x20) == 'w';
            next = after_media_chunk(ctx, data, size, audio);
            AviIndexEntry e;
            std::memcpy(e.tag, tag, 4);
            // Without a stored index the tag is the only hint: db counts as a key frame, dc does
            // not. AVI_write_frame chooses its tags by the same rule.
            e.flags = (tag[2] | 0x20) == 'd' && (tag[3] | 0x20) == 'b' ? kIndexFlagKey : 0;
            e.offset = uint32_t(pos);
            e.length = size;
            ctx->index.push_back(e);
        }
        pos = next;
    }
}

void parse_hdrl(AviContext* ctx, const std::vector<uint8_t>& hdrl)
{
    size_t pos = 0;
    int stream = -1;
    char type[5] = {0};
    while (pos + 8 <= hdrl.size()) {
        const uint8_t* p = hdrl.data() + pos;
        uint32_t size = get32(p + 4);
        if (std::memcmp(p, "LIST", 4) == 0) {
            if (pos + 12 <= hdrl.size() && std::memcmp(p + 8, "strl", 4) == 0) {
                // Streams are numbered in the order of their lists, and that number makes up the
                // chunk tag: the first list gives 00, the second 01. The type is cleared so that a
                // format chunk without a stream head of its own is not read as the previous
                // stream's kind.
                ++stream;
                type[0] = 0;
            }
            pos += 12;
            continue;
        }
        // Compares by subtraction against what is left, which the loop condition keeps from going
        // below zero, so every read of the payload stays inside the buffer.
        if (size > hdrl.size() - pos - 8)
            break;
        const uint8_t* d = p + 8;
        if (std::memcmp(p, "strh", 4) == 0 && size >= 36 && stream >= 0) {
            std::memcpy(type, d, 4);
            uint32_t scale = get32(d + 20), rate = get32(d + 24), length = get32(d + 32);
            // The first video stream and the first audio stream are taken; an already filled tag
            // keeps later ones out.
            if (std::memcmp(type, "vids", 4) == 0 && ctx->videoTag[0] == 0) {
                ctx->videoStream = stream;
                std::snprintf(ctx->videoTag, sizeof ctx->videoTag, "%02ddb", stream % 100);
                std::memcpy(ctx->compressor, d + 4, 4);
                ctx->fps = scale ? double(rate) / double(scale) : 0;
                ctx->videoFrames = length;
            } else if (std::memcmp(type, "auds", 4) == 0 && ctx->audioTag[0] == 0) {
                ctx->audioStream = stream;
                std::snprintf(ctx->audioTag, sizeof ctx->audioTag, "%02dwb", stream % 100);
            }
        } else if (std::memcmp(p, "strf", 4) == 0 && stream >= 0) {
            if (std::memcmp(type, "vids", 4) == 0 && stream == ctx->videoStream && size >= 20) {
                ctx->width = int(get32(d + 4));
                // A bitmap height may be negative to mark rows stored from the top, so the sign is
                // dropped.
                ctx->height = int(std::abs(int32_t(get32(d + 8))));
                ctx->bitCount = get16(d + 14);
            } else if (std::memcmp(type, "auds", 4) == 0 && stream == ctx->audioStream && size >= 16) {
                ctx->audioFormat = get16(d);
                ctx->audioChannels = get16(d + 2);
                ctx->audioRate = int(get32(d + 4));
                ctx->audioBitRate = int(get32(d + 8) * 8);
                ctx->audioBlock = get16(d + 12);
                ctx->audioBits = get16(d + 14);
            }
        }
        pos += 8 + size + (size & 1);
    }
}

// Takes over the context: closes the descriptor, frees everything and returns null, so a caller
// can return its result directly and must not touch the context again.
AviContext* fail_open(AviContext* ctx, int err)
{
    AVI_errno = err;
    if (ctx->fd >= 0)
        ::close(ctx->fd);
    delete ctx;
    return nullptr;
}

} // namespace

// --- writing ---------------------------------------------------------------

AviContext* AVI_open_output_file(const char* path)
{
    AviContext* ctx = new (std::nothrow) AviContext;
    if (!ctx) {
        AVI_errno = AVI_ERR_NO_MEM;
        return nullptr;
    }
    // Truncated now: the chunk walk of a recording that ends early must not
    // run into an older file's chunks.
    ctx->fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (ctx->fd < 0) {
        delete ctx;
        AVI_errno = AVI_ERR_OPEN;
        return nullptr;
    }
    // Readers repair a file only when no writer holds it.
    ::flock(ctx->fd, LOCK_EX | LOCK_NB);
    ctx->mode = AVI_MODE_WRITE;
    // No header is written yet. Position 0 tells the first write that the header block has to go
    // out before any chunk.
    ctx->position = 0;
    std::memcpy(ctx->compressor, "H264", 5);
    ctx->index.reserve(4096);
    ctx->frameTimes.reserve(4096);
    return ctx;
}

void AVI_set_video(AviContext* ctx, int width, int height, double fps, const char* compressor, int bitCount)
{
    if (!ctx || ctx->mode != AVI_MODE_WRITE)
        return;
    ctx->width = width;
    ctx->height = height;
    ctx->fps = fps;
    ctx->bitCount = bitCount;
    // At most four characters are copied over zeros, so a shorter or missing name leaves zero
    // bytes in the header. New values reach the file with the next header write.
    std::memset(ctx->compressor, 0, sizeof ctx->compressor);
    if (compressor)
        std::memcpy(ctx->compressor, compressor, std::min<size_t>(4, std::strlen(compressor)));
}

void AVI_set_audio(AviContext* ctx, int channels, int rate, int bits, int block, int bitRate, int format)
{
    if (!ctx || ctx->mode != AVI_MODE_WRITE)
        return;
    // Only stores the values; the stream is declared once audio arrives. Call it before
    // AVI_write_audio, because later header rewrites keep the audio stream only if the channel
    // count is above 0. The bit rate is in bits per second and is stored divided by 8.
    ctx->audioChannels = channels;
    ctx->audioRate = rate;
    ctx->audioBits = bits;
    ctx->audioBlock = block;
    ctx->audioBitRate = bitRate;
    ctx->audioFormat = format;
}

int AVI_write_frame(AviContext* ctx, const void* data, uint32_t length, bool keyframe, const void* head,
                    uint32_t headLength)
{
    if (!ctx)
        return -1;
    if (ctx->mode != AVI_MODE_WRITE) {
        AVI_errno = AVI_ERR_NOT_PERM;
        return -1;
    }
    if (!room_for(ctx, uint64_t(length) + headLength))
        return -1;
    if (ctx->position < AVI_HEADER_BLOCK && avi_write_header_block(ctx, has_audio(ctx), false) != 0)
        return -1;
    // Remembered before write_chunk moves the position, because AVI_dup_frame points its index
    // entry at this chunk.
    uint32_t pos = ctx->position;
    if (write_chunk(ctx, keyframe ? "00db" : "00dc", keyframe ? kIndexFlagKey : 0, data, length, head, headLength) != 0)
        return -1;
    if (headLength >= ZT_FRAME_HEAD_LEN) {
        note_time(ctx, head);
        __ZT_FRAME_S__ h;
        std::memcpy(&h, head, sizeof h);
        ctx->frameTimes.push_back(h.Time);
    } else {
        // A frame without a head still gets an entry, so that times and video frames stay matched
        // one to one.
        ctx->frameTimes.push_back(0);
    }
    ctx->lastChunkPos = pos;
    ctx->lastChunkLen = length;
    ++ctx->videoFrames;
    // The header is on disk from the first frame on, and its counts follow
    // the frames up to the last key frame or the last kAviHeaderEveryUs of
    // media, so that the repair of a file whose writer died, and players
    // that go by the header, see what was written. Rewriting it after
    // every frame doubled the writes of a recording. (The frame is in
    // whether or not it is rewritten.) Without a frame head, media time
    // goes by the frame rate.
    const uint64_t time = headLength >= ZT_FRAME_HEAD_LEN ? ctx->frameTimes.back()
                                                          : ctx->videoFrames * us_per_frame(ctx->fps > 0.001 ? ctx->fps : 25);
    // The test for a time that went backwards has to come before the subtraction, which is
    // unsigned and would wrap. The first frame is covered by the frame count. headerTime moves
    // only when the header was written, so a rewrite that was due by time and failed is tried
    // again with the next frame.
    if (ctx->videoFrames < 2 || keyframe || time < ctx->headerTime || time - ctx->headerTime >= kAviHeaderEveryUs) {
        if (avi_write_header_block(ctx, has_audio(ctx), false) == 0)
            ctx->headerTime = time;
    }
    return 0;
}

int AVI_write_audio(AviContext* ctx, const void* data, uint32_t length, const void* trailer, uint32_t trailerLength)
{
    if (!ctx)
        return -1;
    if (ctx->mode != AVI_MODE_WRITE) {
        AVI_errno = AVI_ERR_NOT_PERM;
        return -1;
    }
    if (!room_for(ctx, uint64_t(length) + trailerLength))
        return -1;
    // has_audio is still false before the first block, so the audio stream is asked for
    // explicitly. If the recording starts with audio, this call also moves the position behind the
    // header block.
    if (ctx->audioBytes == 0 && avi_write_header_block(ctx, true, false) != 0)
        return -1;
    if (write_chunk(ctx, "01wb", 0, data, length, trailer, trailerLength) != 0)
        return -1;
    if (trailerLength >= ZT_FRAME_HEAD_LEN)
        note_time(ctx, trailer);
    ctx->audioBytes += length;
    ++ctx->audioChunks;
    return 0;
}

int AVI_dup_frame(AviContext* ctx)
{
    if (!ctx)
        return -1;
    if (ctx->mode != AVI_MODE_WRITE) {
        AVI_errno = AVI_ERR_NOT_PERM;
        return -1;
    }
    // Chunks start behind the header block, so a position of 0 means that there is no frame to
    // repeat yet.
    if (ctx->lastChunkPos == 0)
        return -1;
    if (!room_for(ctx, 0))
        return -1;
    // Writes no chunk: the repeat is a second index entry for the same chunk, with the time of the
    // frame before it. It therefore exists only through the index; a walk over the chunks finds
    // that frame once.
    AviIndexEntry e;
    std::memcpy(e.tag, "00dc", 4);
    e.flags = 0;
    e.offset = ctx->lastChunkPos;
    e.length = ctx->lastChunkLen;
    ctx->index.push_back(e);
    ctx->frameTimes.push_back(ctx->frameTimes.empty() ? 0 : ctx->frameTimes.back());
    ++ctx->videoFrames;
    ctx->mustUseIndex = true;
    return 0;
}

uint64_t AVI_bytes_remain(const AviContext* ctx)
{
    if (!ctx || ctx->mode != AVI_MODE_WRITE)
        return 0;
    // Sets aside the index as it would be written now, 8 bytes plus 16 per entry.
    uint64_t used = uint64_t(ctx->position) + 8 + 16 * ctx->index.size();
    return used >= AVI_MAX_LEN ? 0 : AVI_MAX_LEN - used;
}

int AVI_close(AviContext* ctx)
{
    if (!ctx)
        return -1;
    int rc = 0;
    // Audio is not forced here; the header lists it if any was stored.
    if (ctx->mode == AVI_MODE_WRITE && ctx->fd >= 0)
        rc = avi_write_header_block(ctx, false, true);
    // A failing close matters to a writer, since the system may report a late write error there; a
    // reader ignores it. The context is freed in either case, so it must not be used after an
    // error either. Closing also gives up the lock.
    if (ctx->fd >= 0 && ::close(ctx->fd) != 0 && ctx->mode == AVI_MODE_WRITE) {
        AVI_errno = AVI_ERR_CLOSE;
        rc = -1;
    }
    delete ctx;
    return rc;
}

// --- reading ---------------------------------------------------------------

AviContext* AVI_open_input_file(const char* path, bool getIndex)
{
    AviContext* ctx = new (std::nothrow) AviContext;
    if (!ctx) {
        AVI_errno = AVI_ERR_NO_MEM;
        return nullptr;
    }
    ctx->mode = AVI_MODE_READ;
    ctx->fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (ctx->fd < 0)
        return fail_open(ctx, AVI_ERR_OPEN);
    struct stat st;
    if (::fstat(ctx->fd, &st) != 0)
        return fail_open(ctx, AVI_ERR_READ);
    ctx->fileSize = uint64_t(st.st_size);
    uint8_t riff[12];
    if (!read_at(ctx->fd, riff, 12, 0) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "AVI ", 4) != 0)
        return fail_open(ctx, AVI_ERR_NO_AVI);

    std::vector<uint8_t> hdrl;
    bool haveHdrl = false, haveMovi = false, haveIdx = false;
    std::vector<uint8_t> idx1, times;
    uint64_t pos = 12;
    // Walks the top-level chunks. The movi list is skipped by its stored size to reach the index;
    // in an unfinished file that size may be behind the real data, so the walk can land on a media
    // chunk.
    while (pos + 8 <= ctx->fileSize) {
        uint8_t h[12];
        if (!read_at(ctx->fd, h, 8, pos))
            break;
        uint32_t size = get32(h + 4);
        uint64_t end = pos + 8 + size;
        if (std::memcmp(h, "LIST", 4) == 0) {
            if (!read_at(ctx->fd, h + 8, 4, pos + 8))
                break;
            // The size must cover at least the list type, or the subtraction below would wrap, and
            // the list must end within the file before memory is taken for it.
            if (std::memcmp(h + 8, "hdrl", 4) == 0 && !haveHdrl && size >= 4 && end <= ctx->fileSize) {
                hdrl.resize(size - 4);
                if (!read_at(ctx->fd, hdrl.data(), hdrl.size(), pos + 12))
                    break;
                haveHdrl = true;
            } else if (std::memcmp(h + 8, "movi", 4) == 0 && !haveMovi) {
                haveMovi = true;
                ctx->moviStart = pos + 12;
            }
        } else if (std::memcmp(h, "idx1", 4) == 0 && end <= ctx->fileSize) {
            idx1.resize(size);
            if (!read_at(ctx->fd, idx1.data(), size, pos + 8))
                break;
            haveIdx = true;
            // The frame-time table follows the index directly.
            uint64_t next = end + (size & 1);
            uint8_t j[8];
            if (next + 8 <= ctx->fileSize && read_at(ctx->fd, j, 8, next) && std::memcmp(j, "JUNK", 4) == 0) {
                // Limited to what the file still holds and then rounded down to whole 8-byte
                // times, so a table cut short gives fewer entries. The count is compared with the
                // number of frames further down.
                uint64_t n = std::min<uint64_t>(get32(j + 4), ctx->fileSize - next - 8);
                times.resize(size_t(n / 8) * 8);
                if (!read_at(ctx->fd, times.data(), times.size(), next + 8))
                    times.clear();
            }
        } else if (is_media_tag(reinterpret_cast<const char*>(h)) || end > ctx->fileSize) {
            // Media chunks behind the movi list: its size was written before
            // the writer stopped, the chunks go on to the end of the file.
            break;
        }
        pos = end + (size & 1);
    }
    if (!haveHdrl)
        return fail_open(ctx, AVI_ERR_NO_HDRL);
    if (!haveMovi)
        return fail_open(ctx, AVI_ERR_NO_MOVI);
    parse_hdrl(ctx, hdrl);
    // Kept aside because videoFrames is replaced below by the number of frames found; the two are
    // compared to set headerDisagrees.
    const uint64_t headerFrames = ctx->videoFrames;
    if (ctx->videoTag[0] == 0)
        return fail_open(ctx, AVI_ERR_NO_VIDS);
    // Without an audio stream the tag is set to stream 99, so the tag comparisons need no separate
    // case for a file without sound.
    if (ctx->audioTag[0] == 0)
        std::memcpy(ctx->audioTag, "99wb", 5);

    bool indexed = false;
    if (haveIdx && getIndex) {
        size_t n = idx1.size() / 16;
        ctx->index.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = idx1.data() + 16 * i;
            std::memcpy(ctx->index[i].tag, p, 4);
            ctx->index[i].flags = get32(p + 4);
            ctx->index[i].offset = get32(p + 8);
            ctx->index[i].length = get32(p + 12);
        }
        // Offsets are absolute or relative to the movi list: the chunk head
        // at the first video entry tells which.
        for (const AviIndexEntry& e : ctx->index) {
            if (!is_video_tag(ctx, e.tag))
                continue;
            // With the movi data at 2048, an absolute entry for the first chunk holds 2048, a
            // relative one holds 4, and 2048 - 4 + 4 leads to the same head. One video entry
            // decides for the whole index. If neither place holds its tag, the index is not used
            // and the chunks are walked instead.
            uint8_t h[4];
            if (read_at(ctx->fd, h, 4, e.offset) && std::memcmp(h, e.tag, 4) == 0) {
                indexed = true;
            } else if (ctx->moviStart >= 4 && read_at(ctx->fd, h, 4, ctx->moviStart - 4 + e.offset) &&
                       std::memcmp(h, e.tag, 4) == 0) {
                for (AviIndexEntry& f : ctx->index)
                    f.offset = uint32_t(f.offset + ctx->moviStart - 4);
                indexed = true;
            }
            break;
        }
    }
    if (!indexed)
        rebuild_index(ctx);
    ctx->hasIndex = true;

    uint64_t audioTotal = 0;
    for (const AviIndexEntry& e : ctx->index) {
        uint64_t data = uint64_t(e.offset) + 8;
        // Entries that point past the end of the file are left out here, so videoIndex can be
        // shorter than the raw index.
        if (data + e.length > ctx->fileSize)
            continue;
        if (is_video_tag(ctx, e.tag)) {
            AviVideoIndexEntry v{};
            v.dataOffset = data;
            v.length = e.length;
            // Only the exact tag of the stream, such as 00db, makes a seek point at first.
            // AVI_read_ref_frame_info later adds the refresh frames, which are stored as 00dc when
            // they were not written as key frames.
            v.seekPoint = std::memcmp(e.tag, ctx->videoTag, 4) == 0;
            v.keyDataOffset = data;
            ctx->videoIndex.push_back(v);
        } else if (is_audio_tag(ctx, e.tag)) {
            // The running total gives each block its place in the audio byte stream, which
            // AVI_set_audio_position searches.
            ctx->audioIndex.push_back(AviAudioIndexEntry{data, e.length, audioTotal});
            audioTotal += e.length;
        }
    }
    ctx->videoFrames = ctx->videoIndex.size();
    ctx->audioChunks = ctx->audioIndex.size();
    ctx->audioBytes = audioTotal;
    if (ctx->videoFrames == 0)
        return fail_open(ctx, AVI_ERR_NO_VIDS);
    ctx->headerDisagrees = !haveIdx || headerFrames != ctx->videoFrames;
    // Only our own files carry the frame-time table; without it (a writer
    // that never finished) the frames' own heads give the times.
    uint8_t firstTrailer[AVI_AUDIO_TRAILER];
    if (read_trailer(ctx, ctx->videoIndex[0].dataOffset, uint32_t(ctx->videoIndex[0].length), false, firstTrailer)) {
        ctx->ownFile = true;
        ctx->frameTimes.resize(times.size() / 8);
        if (!times.empty())
            std::memcpy(ctx->frameTimes.data(), times.data(), times.size());
        // A table whose length differs from the frame count cannot be matched to the frames, so
        // the times are read from the heads. They replace the table only if every frame had one; a
        // partial list would shift nothing into place.
        if (ctx->frameTimes.size() != ctx->videoIndex.size()) {
            std::vector<uint64_t> fromHeads;
            fromHeads.reserve(ctx->videoIndex.size());
            for (const AviVideoIndexEntry& v : ctx->videoIndex) {
                uint8_t t[AVI_AUDIO_TRAILER];
                if (!read_trailer(ctx, v.dataOffset, uint32_t(v.length), false, t))
                    break;
                __ZT_FRAME_S__ h;
                std::memcpy(&h, t, sizeof h);
                fromHeads.push_back(h.Time);
            }
            if (fromHeads.size() == ctx->videoIndex.size())
                ctx->frameTimes.swap(fromHeads);
        }
    }
    // These defaults have to be set before AVI_read_ref_frame_info, which may clear both marks for
    // the first frame.
    ctx->readPos = ctx->moviStart;
    ctx->markNextFrame = true;
    ctx->firstFrameUsable = true;
    ctx->pendingJump = 0;
    AVI_read_ref_frame_info(ctx);
    return ctx;
}

int AVI_read_ref_frame_info(AviContext* ctx)
{
    if (!ctx || ctx->mode != AVI_MODE_READ)
        return -1;
    uint64_t keyOffset = 0;
    uint32_t keyIndex = 0;
    int32_t firstKeyNumber = 0;
    bool haveFirstKey = false;
    for (size_t i = 0; i < ctx->videoIndex.size(); ++i) {
        AviVideoIndexEntry& v = ctx->videoIndex[i];
        uint8_t t[AVI_AUDIO_TRAILER];
        if (read_trailer(ctx, v.dataOffset, uint32_t(v.length), false, t)) {
            __ZT_FRAME_S__ h;
            std::memcpy(&h, t, sizeof h);
            if (h.FrameType == ZT_FRAME_KIND_I) {
                keyOffset = v.dataOffset;
                keyIndex = uint32_t(i);
                if (!haveFirstKey) {
                    haveFirstKey = true;
                    firstKeyNumber = h.FrameNo;
                }
            } else if (h.FrameType == ZT_FRAME_KIND_V) {
                v.seekPoint = 1;
                // A file that begins with a key frame followed by a refresh
                // frame of it: that key frame only serves as reference.
                if (i == 1 && haveFirstKey && keyIndex == 0 && zt_frame_ref_number(&h) == firstKeyNumber) {
                    ctx->markNextFrame = false;
                    ctx->firstFrameUsable = false;
                    ctx->videoIndex[0].referenceOnly = 1;
                }
            }
        }
        v.keyDataOffset = keyOffset ? keyOffset : v.dataOffset;
        v.keyIndex = keyOffset ? keyIndex : uint32_t(i);
    }
    return 0;
}

int AVI_read_data(AviContext* ctx, void* buffer, int64_t capacity)
{
    if (!ctx || ctx->mode != AVI_MODE_READ)
        return 0;
    // Returns 1 for video, 2 for audio and 0 at the end; -1 and -2 mean that a video or audio
    // frame does not fit the buffer, -3 that the chunk is not a frame of ours. After a negative
    // result the cursor is already behind the chunk, so the caller can go on with the next call.
    // The buffer receives the frame head followed by the payload.
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (;;) {
        uint64_t pos = ctx->readPos;
        uint8_t h[8];
        if (pos + 8 > ctx->fileSize || !read_at(ctx->fd, h, 8, pos))
            return 0;
        const char* tag = reinterpret_cast<const char*>(h);
        uint32_t size = get32(h + 4);
        uint64_t data = pos + 8;
        if (std::memcmp(tag, "LIST", 4) == 0) {
            ctx->readPos = pos + 12;
            continue;
        }
        // A chunk cut off by the end of the file ends the reading.
        if (data + size > ctx->fileSize)
            return 0;
        // Three characters are compared, so 00db and 00dc both match.
        if (std::memcmp(tag, ctx->videoTag, 3) == 0) {
            ++ctx->videoPos;
            uint8_t t[AVI_AUDIO_TRAILER];
            uint64_t next = data + size + (size & 1);
            const bool own = read_trailer(ctx, data, size, false, t, &next);
            // A frame whose trailer the end of the file cut off ends the
            // reading, as one cut off in its payload.
            if (!own && data + size + AVI_VIDEO_TRAILER > ctx->fileSize)
                return 0;
            if (uint64_t(size) + ZT_FRAME_HEAD_LEN > uint64_t(capacity)) {
                ctx->readPos = next;
                return -1;
            }
            __ZT_FRAME_S__* f = reinterpret_cast<__ZT_FRAME_S__*>(out);
            bool ok = own && read_at(ctx->fd, out + ZT_FRAME_HEAD_LEN, size, data);
            if (ok)
                std::memcpy(out, t, ZT_FRAME_HEAD_LEN);
            // The head is looked at only after it was copied in. Its size must equal that of the
            // chunk, which also catches a trailer that belongs to something else.
            if (!ok || f->FrameSize != size || f->FrameType == ZT_FRAME_KIND_A) {
                // Not one of our frames (another writer's chunk has no
                // trailer): an error, never a frame made of picture bytes.
                ctx->readPos = next;
                return -3;
            }
            ctx->readPos = next;
            // A false mark means that the next video frame is needed only as a reference: it is
            // flagged decode-only, and the mark goes back to true so that the frames after it are
            // shown.
            if (!ctx->markNextFrame) {
                f->Flags |= ZT_FRAME_FLAG_DECODE_ONLY;
                ctx->markNextFrame = true;
            }
            // Second half of a seek to a refresh frame: once its key frame was delivered, reading
            // goes on at the refresh frame and leaves out everything between them.
            if (ctx->pendingJump) {
                ctx->readPos = ctx->pendingJump;
                ctx->pendingJump = 0;
            }
            return 1;
        }
        if (std::memcmp(tag, ctx->audioTag, 4) == 0) {
            uint8_t t[AVI_AUDIO_TRAILER];
            uint64_t next = data + size + (size & 1);
            const bool own = read_trailer(ctx, data, size, true, t, &next);
            if (!own && data + size + AVI_AUDIO_TRAILER > ctx->fileSize)
                return 0;
            // Checks against the full trailer length, so there is room for the 4-byte block header
            // whether or not the block has one.
            if (uint64_t(size) + AVI_AUDIO_TRAILER > uint64_t(capacity)) {
                ctx->readPos = next;
                return -2;
            }
            __ZT_FRAME_S__ head;
            if (!own) {
                ctx->readPos = next;
                return -3;
            }
            std::memcpy(&head, t, sizeof head);
            // The block header travels in the trailer; a block that had none
            // is stored whole.
            uint32_t hdr = head.FrameSize == uint64_t(size) + 4 ? 4 : 0;
            // A chunk of 320 bytes whose head says 324 had its 4-byte block header moved to the
            // trailer, and it is put back in front of the payload. A head that says 320 was stored
            // whole. With any other size the chunk is refused.
            if (head.FrameType != ZT_FRAME_KIND_A || head.FrameSize != uint64_t(size) + hdr) {
                ctx->readPos = next;
                return -3;
            }
            std::memcpy(out, &head, sizeof head);
            std::memcpy(out + ZT_FRAME_HEAD_LEN, t + ZT_FRAME_HEAD_LEN, hdr);
            if (!read_at(ctx->fd, out + ZT_FRAME_HEAD_LEN + hdr, size, data)) {
                ctx->readPos = next;
                return -3;
            }
            ctx->readPos = next;
            return 2;
        }
        // Anything else (index, frame-time table, trailers, another
        // stream) is passed over.
        ctx->readPos = is_media_tag(tag) ? after_media_chunk(ctx, data, size, (tag[2] | 0x20) == 'w')
                                         : data + size + (size & 1);
    }
}

int AVI_seek_by_time(AviContext* ctx, uint64_t time)
{
    if (!ctx || ctx->mode != AVI_MODE_READ || ctx->frameTimes.empty() || ctx->videoIndex.empty())
        return 0;
    // The table and the index can differ in length, so only frames that have both are searched.
    const size_t n = std::min(ctx->frameTimes.size(), ctx->videoIndex.size());
    // Searches backwards for the last seek point strictly earlier than the time. With seek points
    // at 0, 2000000 and 4000000, a seek to 4000000 lands on 2000000 and one to 4000001 lands on
    // 4000000. Frame 0 is not tested, because it is the fallback after the loop.
    for (size_t i = n; i-- > 1;) {
        const AviVideoIndexEntry& v = ctx->videoIndex[i];
        if (!(ctx->frameTimes[i] < time) || !v.seekPoint || v.referenceOnly)
            continue;
        if (v.keyIndex == i) {
            // The cursor points at chunk heads, which begin 8 bytes before the payload.
            ctx->readPos = v.dataOffset - 8;
            ctx->pendingJump = 0;
            ctx->markNextFrame = true;
        } else {
            // A refresh frame cannot be decoded alone. The next AVI_read_data delivers its key
            // frame marked decode-only, and the call after that delivers the refresh frame itself.
            // With the key chunk at 2048 and the refresh chunk at 90000, the cursor goes to 2048
            // and then jumps to 90000.
            ctx->readPos = v.keyDataOffset - 8;
            ctx->pendingJump = v.dataOffset - 8;
            ctx->markNextFrame = false;
        }
        return 0;
    }
    ctx->readPos = ctx->videoIndex[0].dataOffset - 8;
    ctx->pendingJump = 0;
    // If the first frame serves only as a reference, it is marked decode-only again, as at
    // opening.
    ctx->markNextFrame = ctx->firstFrameUsable;
    return 0;
}

int AVI_get_time_range(AviContext* ctx, uint64_t* begin, uint64_t* end)
{
    if (!ctx || !begin || !end)
        return -1;
    *begin = *end = 0;
    // Both results stay 0 if no times are known. A first frame that is only a reference is not
    // shown, so the range then begins with the second one.
    const size_t n = std::min(ctx->frameTimes.size(), ctx->videoIndex.size());
    if (n == 0)
        return 0;
    *begin = (!ctx->firstFrameUsable && n >= 2) ? ctx->frameTimes[1] : ctx->frameTimes[0];
    *end = ctx->frameTimes[n - 1];
    return 0;
}

uint64_t AVI_get_first_frame_time(AviContext* ctx)
{
    return ctx && !ctx->frameTimes.empty() ? ctx->frameTimes[0] : 0;
}

// --- repair ----------------------------------------------------------------

int AVI_repair(const char* path)
{
    int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        AVI_errno = AVI_ERR_OPEN;
        return -1;
    }
    struct stat st;
    uint8_t flags;
    // Byte 44 is the low byte of the header flags. A file too short to have one is refused.
    if (::fstat(fd, &st) != 0 || !read_at(fd, &flags, 1, 44)) {
        ::close(fd);
        AVI_errno = AVI_ERR_OPEN;
        return -1;
    }
    // A writer still at work holds the file: it is not ours to change.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        AVI_errno = AVI_ERR_OPEN;
        return -1;
    }
    // The index is already there, so the file stays untouched and the call succeeds.
    if (flags & kIndexFlagKey) {
        ::close(fd);
        return 0;
    }
    const uint64_t size = uint64_t(st.st_size);
    std::vector<AviIndexEntry> index;
    std::vector<uint64_t> times;
    uint64_t frames = 0, audioBytes = 0, audioChunks = 0;
    int64_t firstSecond = -1, lastSecond = 0;
    // Starts at the fixed end of the header block and does not look at the sizes in the header,
    // which may be out of date.
    uint64_t pos = AVI_HEADER_BLOCK;
    while (pos + 8 <= size) {
        uint8_t h[8];
        if (!read_at(fd, h, 8, pos))
            break;
        bool key = std::memcmp(h, "00db", 4) == 0;
        bool video = key || std::memcmp(h, "00dc", 4) == 0;
        bool audio = std::memcmp(h, "01wb", 4) == 0;
        // Ends at the first chunk that is not one of ours. Unlike rebuild_index, this walk also
        // ends at a frame without a complete trailer, because its time would be unknown.
        if (!video && !audio)
            break;
        uint32_t len = get32(h + 4);
        uint8_t t[AVI_AUDIO_TRAILER];
        uint64_t next = 0;
        if (pos + 8 + len > size || !read_trailer(fd, size, pos + 8, len, audio, t, &next))
            break;
        if (next > size)
            next = size; // the pad byte of the last chunk may be missing
        __ZT_FRAME_S__ fh;
        std::memcpy(&fh, t, sizeof fh);
        int64_t s = int64_t(fh.Time / 1000000);
        if (firstSecond < 0)
            firstSecond = s;
        lastSecond = s;
        AviIndexEntry e;
        std::memcpy(e.tag, h, 4);
        e.flags = key ? kIndexFlagKey : 0;
        e.offset = uint32_t(pos);
        e.length = len;
        index.push_back(e);
        if (video) {
            ++frames;
            times.push_back(fh.Time);
        } else {
            audioBytes += len;
            ++audioChunks;
        }
        pos = next;
    }
    std::vector<uint8_t> idx(8 + 16 * index.size());
    put4cc(idx.data(), "idx1");
    put32(idx.data() + 4, uint32_t(16 * index.size()));
    for (size_t i = 0; i < index.size(); ++i) {
        uint8_t* p = idx.data() + 8 + 16 * i;
        put4cc(p, index[i].tag);
        put32(p + 4, index[i].flags);
        put32(p + 8, index[i].offset);
        put32(p + 12, index[i].length);
    }
    // Everything behind the last whole frame, such as a chunk cut short, is overwritten by the
    // index or cut off at the end.
    const uint64_t moviEnd = pos;
    uint64_t end = moviEnd;
    // Added to 0x10000 below, this gives the same flags as kFlagsHasIndex. If the index cannot be
    // written it becomes 0, which leaves bit 0x10 clear, so a later repair tries again.
    uint8_t newFlags = 0x30;
    // The frame-time table follows the index, as a finished file has it.
    const size_t idxLen = idx.size();
    // Index and table share one buffer and one write, so they count as written together or not at
    // all.
    idx.resize(idxLen + 8 + 8 * times.size());
    put4cc(idx.data() + idxLen, "JUNK");
    put32(idx.data() + idxLen + 4, uint32_t(8 * times.size()));
    if (!times.empty())
        std::memcpy(idx.data() + idxLen + 8, times.data(), 8 * times.size());
    if (write_at(fd, idx.data(), idx.size(), moviEnd)) {
        end += idx.size();
    } else {
        AVI_errno = AVI_ERR_WRITE_INDEX;
        newFlags = 0x00;
    }
    uint8_t hb[AVI_HEADER_BLOCK];
    // The old block is read and patched instead of built anew, since width, height, codec and
    // audio format are known from nowhere else here.
    if (!read_at(fd, hb, sizeof hb, 0)) {
        ::close(fd);
        AVI_errno = AVI_ERR_CLOSE;
        return -1;
    }
    // The audio list starts at 212 and its stream type lies 20 bytes in, at 232. Both are checked
    // because without audio the JUNK chunk begins at 212.
    bool withAudio = std::memcmp(hb + 212, "LIST", 4) == 0 && std::memcmp(hb + 232, "auds", 4) == 0;
    put32(hb + 4, uint32_t(end - 8));
    put32(hb + 44, 0x10000u + newFlags);
    put32(hb + 48, uint32_t(frames));
    put32(hb + 56, withAudio ? 2 : 1);
    put32(hb + 140, uint32_t(frames));
    uint32_t junk = 212;
    if (withAudio) {
        uint32_t block = std::max<uint32_t>(get32(hb + 212 + 64), 1);
        // Follows the rule of avi_write_header_block: 100 blocks of 320 bytes count as 100 for
        // ADTS AAC and as 32000 for audio with a block of 1.
        put32(hb + 212 + 52, uint32_t(avi_audio_is_vbr(get16(hb + 212 + 92)) ? audioChunks : audioBytes / block));
        junk = 320;
    }
    put32(hb + 16, withAudio ? 300 : 192);
    put4cc(hb + junk, "JUNK");
    put32(hb + junk + 4, 2028 - junk);
    put32(hb + junk + 12, uint32_t(firstSecond < 0 ? 0 : lastSecond - firstSecond));
    put32(hb + 2040, uint32_t(moviEnd - 2044));
    // The header goes out after the index, and the file is cut last, to the length that was just
    // entered in the header.
    if (!write_at(fd, hb, sizeof hb, 0) || ::ftruncate(fd, off_t(end)) != 0) {
        ::close(fd);
        AVI_errno = AVI_ERR_CLOSE;
        return -1;
    }
    if (::close(fd) != 0) {
        AVI_errno = AVI_ERR_CLOSE;
        return -1;
    }
    return 0;
}

// --- errors ------------------------------------------------------------------

const char* AVI_strerror()
{
    // Indexed by AVI_errno, so the order must follow the error codes. The last text also serves
    // any code outside 0 to 14.
    static const char* texts[] = {
        "avilib - No Error",
        "avilib - AVI file size limit reached",
        "avilib - Error opening AVI file",
        "avilib - Error reading from AVI file",
        "avilib - Error writing to AVI file",
        "avilib - Error writing index (file may still be useable)",
        "avilib - Error closing AVI file",
        "avilib - Operation (read/write) not permitted",
        "avilib - Out of memory (malloc failed)",
        "avilib - Not an AVI file",
        "avilib - AVI file has no header list (corrupted?)",
        "avilib - AVI file has no MOVI list (corrupted?)",
        "avilib - AVI file has no video data",
        "avilib - operation needs an index",
        "avilib - Unkown Error",
    };
    // Each thread has its own buffer, and its next call overwrites the text. Codes 2 to 6 add the
    // system's reason from errno, so ask before another call changes errno.
    static thread_local char buf[512];
    int e = AVI_errno < 0 || AVI_errno > 14 ? 14 : AVI_errno;
    if (e >= 2 && e <= 6) {
        std::snprintf(buf, sizeof buf, "%s - %s", texts[e], std::strerror(errno));
        return buf;
    }
    return texts[e];
}

void AVI_print_error(const char* text)
{
    int e = AVI_errno;
    ZTPLAY_LOG_AT(zt::kLogError, "%s: %s\n", text ? text : "", AVI_strerror());
    if (e >= 2 && e <= 6)
        ZTPLAY_LOG_AT(zt::kLogError, "REASON: %s\n", std::strerror(errno));
}

// --- accessors and access by position ----------------------------------------

long AVI_video_frames(const AviContext* ctx) { return ctx ? long(ctx->videoFrames) : 0; }
int AVI_video_width(const AviContext* ctx) { return ctx ? ctx->width : 0; }
int AVI_video_height(const AviContext* ctx) { return ctx ? ctx->height : 0; }
double AVI_video_frame_rate(const AviContext* ctx) { return ctx ? ctx->fps : 0; }
// Points into the context and is valid until AVI_close.
const char* AVI_video_compressor(const AviContext* ctx) { return ctx ? ctx->compressor : ""; }
int AVI_audio_channels(const AviContext* ctx) { return ctx ? ctx->audioChannels : 0; }
int AVI_audio_bits(const AviContext* ctx) { return ctx ? ctx->audioBits : 0; }
int AVI_audio_format(const AviContext* ctx) { return ctx ? ctx->audioFormat : 0; }
long AVI_audio_rate(const AviContext* ctx) { return ctx ? ctx->audioRate : 0; }
long AVI_audio_bytes(const AviContext* ctx) { return ctx ? long(ctx->audioBytes) : 0; }

namespace {
// Common gate of the access by position. A null context fails without setting AVI_errno; a writer
// or a missing index sets it.
bool reading_with_index(const AviContext* ctx)
{
    if (!ctx)
        return false;
    if (ctx->mode != AVI_MODE_READ) {
        AVI_errno = AVI_ERR_NOT_PERM;
        return false;
    }
    if (!ctx->hasIndex) {
        AVI_errno = AVI_ERR_NO_IDX;
        return false;
    }
    return true;
}
} // namespace

long AVI_frame_size(AviContext* ctx, long frame)
{
    if (!reading_with_index(ctx) || frame < 0 || size_t(frame) >= ctx->videoIndex.size())
        return -1;
    return long(ctx->videoIndex[size_t(frame)].length);
}

int AVI_seek_start(AviContext* ctx)
{
    if (!reading_with_index(ctx))
        return -1;
    ctx->videoPos = 0;
    ctx->audioPosChunk = 0;
    ctx->audioPosByte = 0;
    // Resets both kinds of access: the frame, block and byte positions, and the cursor of
    // AVI_read_data.
    ctx->readPos = ctx->moviStart;
    return 0;
}

int AVI_set_video_position(AviContext* ctx, long frame)
{
    if (!reading_with_index(ctx))
        return -1;
    // A negative frame becomes 0. The upper end is not checked here; AVI_read_frame returns -1 for
    // a frame past the last one.
    ctx->videoPos = frame < 0 ? 0 : uint64_t(frame);
    return 0;
}

long AVI_read_frame(AviContext* ctx, char* buffer, long capacity, int* keyframe)
{
    if (!reading_with_index(ctx) || ctx->videoPos >= ctx->videoIndex.size())
        return -1;
    // Delivers the bare payload without the frame head, unlike AVI_read_data. The key flag is set
    // before the buffer is checked, so a call with a null buffer returns -1 but still tells
    // whether the frame is a key frame, and the position does not move. A refresh frame is a seek
    // point but depends on another frame, so it does not count as a key frame.
    const AviVideoIndexEntry& v = ctx->videoIndex[ctx->videoPos];
    if (keyframe)
        *keyframe = v.seekPoint && v.keyIndex == ctx->videoPos;
    if (!buffer || uint64_t(capacity) < v.length)
        return -1;
    if (!read_at(ctx->fd, buffer, size_t(v.length), v.dataOffset)) {
        AVI_errno = AVI_ERR_READ;
        return -1;
    }
    ++ctx->videoPos;
    return long(v.length);
}

int AVI_set_audio_position(AviContext* ctx, long byte)
{
    if (!reading_with_index(ctx))
        return -1;
    uint64_t b = byte < 0 ? 0 : uint64_t(byte);
    // Finds the block that holds the byte. With blocks of 320 bytes, byte 700 falls into block 2,
    // which starts at 640, at position 60. A byte past the end stops at the end of the last block,
    // from where AVI_read_audio returns 0.
    size_t i = 0;
    while (i + 1 < ctx->audioIndex.size() && ctx->audioIndex[i + 1].bytesBefore <= b)
        ++i;
    ctx->audioPosChunk = i;
    ctx->audioPosByte = ctx->audioIndex.empty() ? 0 : std::min(b - ctx->audioIndex[i].bytesBefore, ctx->audioIndex[i].length);
    return 0;
}

int AVI_set_audio_frame(AviContext* ctx, long chunk)
{
    if (!reading_with_index(ctx))
        return -1;
    ctx->audioPosChunk = chunk < 0 ? 0 : uint64_t(chunk);
    ctx->audioPosByte = 0;
    return 0;
}

long AVI_read_audio(AviContext* ctx, char* buffer, long bytes)
{
    if (!reading_with_index(ctx) || !buffer || bytes < 0)
        return -1;
    long done = 0;
    while (done < bytes && ctx->audioPosChunk < ctx->audioIndex.size()) {
        const AviAudioIndexEntry& a = ctx->audioIndex[ctx->audioPosChunk];
        // A read may span several blocks. An empty block, or a position at the end of one, leaves
        // nothing to copy, and the loop moves on to the next. The result is shorter than asked for
        // when the audio ends and 0 when none is left.
        uint64_t left = a.length - ctx->audioPosByte;
        uint64_t n = std::min<uint64_t>(left, uint64_t(bytes - done));
        if (n && !read_at(ctx->fd, buffer + done, size_t(n), a.dataOffset + ctx->audioPosByte)) {
            AVI_errno = AVI_ERR_READ;
            return -1;
        }
        done += long(n);
        ctx->audioPosByte += n;
        if (ctx->audioPosByte >= a.length) {
            ++ctx->audioPosChunk;
            ctx->audioPosByte = 0;
        }
    }
    return done;
}
