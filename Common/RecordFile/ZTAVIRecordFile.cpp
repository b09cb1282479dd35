/*
 * Stores frames as AVI chunks through an AviContext that Open creates and Close releases. Writing
 * passes each frame through TakeFrame, so nothing is stored before the first key frame; video then
 * goes out as one chunk per frame, while audio is cut into blocks by WriteAudio. The stream
 * parameters are not known at Open: the first key frame and the first audio frame supply them,
 * once per file. Reading hands the work to AVI_read_data, which gives back the frame with its
 * head.
 */
#include "RecordFile/ZTAVIRecordFile.h"

#include <cstring>

#include "zt_frame.h"

int zt_avi_audio_format(int codec)
{
    switch (codec) {
    case 0: return 1;
    case 1: return 6;
    case 2: return 7;
    case 3: return 17;
    case 4: case 5: case 6: case 7: return 100;
    case 8: case 9: return 0;
    // ADTS AAC, the tag other players know the stream by.
    case 10: return 0x1600;
    case 35: return 17;
    default: return 6;
    }
}

const char* zt_avi_compressor(int codec)
{
    switch (codec) {
    case ZT_VCODEC_H265: case ZT_VCODEC_H265_B: case ZT_VCODEC_H265_C: return "H265";
    case ZT_VCODEC_JPEG: case ZT_VCODEC_JPEG_RTP: return "MJPG";
    default: return "H264";
    }
}

int CZTAVIRecordFile::Open(const char* path, bool read, const char* password, bool refuseProtected,
                           const backupspecialinfo_t* backup)
{
    Close();
    if (!path || !*path)
        return -1;
    m_bRead = read;
    m_avi = read ? AVI_open_input_file(path, true) : AVI_open_output_file(path);
    // A file whose writer never finished it is finished now (other players
    // then see all its frames), unless a writer still holds it or it cannot
    // be written: it is read by its chunks then.
    if (read && m_avi && m_avi->ownFile && m_avi->headerDisagrees && AVI_repair(path) == 0) {
        // The context was built from the file before the repair, so it is dropped and the file
        // opened anew. If that second open fails, m_avi is null and Open returns -1.
        AVI_close(m_avi);
        m_avi = AVI_open_input_file(path, true);
    }
    m_bWaitingForKey = true;
    m_beginTime = m_endTime = 0;
    m_audioSet = m_videoSet = false;
    return m_avi ? 0 : -1;
}

int CZTAVIRecordFile::Close()
{
    int rc = 0;
    if (m_avi) {
        if (AVI_close(m_avi) != 0)
            rc = -1;
        m_avi = nullptr;
    }
    // Runs even when AVI_close failed, so the base class still frees its own resources; either
    // failure makes the result -1.
    if (CBaseRecordFile::Close() != 0)
        rc = -1;
    return rc;
}

int CZTAVIRecordFile::ReadFrame(void* frame, int& size)
{
    if (!m_avi || !m_bRead || !frame || size <= 0)
        return -1;
    m_bReadEnded = false;
    int r = AVI_read_data(m_avi, frame, size);
    if (r != 1 && r != 2) {
        // Only a result of 0 is the end of the frames; other failures leave the flag false, which
        // callers read as damage or a buffer too small.
        m_bReadEnded = r == 0;
        return -1;
    }
    // Unlike the raw and private forms there is no padding to 8 bytes: a payload of 100 gives a
    // size of 140.
    size = ZT_FRAME_HEAD_LEN + int(static_cast<const __ZT_FRAME_S__*>(frame)->FrameSize);
    return 0;
}

int CZTAVIRecordFile::WriteAudio(const uint8_t* frame)
{
    // G.726 has no AVI tag that other players decode alike (packing and
    // bit rate are not in the header): it is stored as A-law, as in MP4.
    if (zt_g726_rate_index(reinterpret_cast<const __ZT_FRAME_S__*>(frame)->Codec) >= 0) {
        if (!m_g726.Convert(frame, m_converted))
            return -1;
        // From here on the frame is the converted copy in m_converted, so head, block length and
        // payload below must be read after this point.
        frame = m_converted.data();
    }
    __ZT_FRAME_S__ head;
    std::memcpy(&head, frame, sizeof head);
    const unsigned block = head.AudioHead.PackLen;
    // A block shorter than the 4-byte block header cannot be split; the frame is dropped without
    // being an error. This also keeps a length of 0 from making the loop below endless.
    if (block < 4)
        return 0;
    const uint8_t* payload = frame + ZT_FRAME_HEAD_LEN;
    if (!m_audioSet) {
        const bool hdr = zt_audio_block_header(payload, block);
        const int chunk = int(block) - (hdr ? 4 : 0);
        int bits, bitRate;
        if (head.Codec == 1 || head.Codec == 2) {
            bits = head.AudioHead.BitsPerSample / 2;
            bitRate = int(head.AudioHead.SampleRate) * bits;
        } else {
            bits = head.AudioHead.BitsPerSample / 4;
            // With a 248-byte block that has a header, the chunk is 244 bytes and the rate 244 *
            // 8000 / 60 = 32533 bits per second.
            bitRate = chunk * 8000 / (block == 248 ? 60 : 40);
        }
        AVI_set_audio(m_avi, head.AudioHead.Channels, int(head.AudioHead.SampleRate), bits, chunk, bitRate,
                      zt_avi_audio_format(head.Codec));
        m_audioSet = true;
    }
    uint8_t trailer[AVI_AUDIO_TRAILER];
    // Only whole blocks are written: a payload of 500 with blocks of 248 gives chunks at 0 and
    // 248, and the last 4 bytes are left out.
    for (uint32_t off = 0; off + block <= head.FrameSize; off += block) {
        const uint8_t* b = payload + off;
        const bool hdr = zt_audio_block_header(b, block);
        __ZT_FRAME_S__ t = head;
        // The head in the trailer states the full block, header included, even where the chunk
        // itself is 4 bytes shorter.
        t.FrameSize = block;
        std::memcpy(trailer, &t, sizeof t);
        std::memset(trailer + ZT_FRAME_HEAD_LEN, 0, 8);
        // The header goes into the trailer so that the chunk holds only
        // what a decoder wants; a block without one is stored whole.
        if (hdr)
            std::memcpy(trailer + ZT_FRAME_HEAD_LEN, b, 4);
        const unsigned skip = hdr ? 4 : 0;
        if (AVI_write_audio(m_avi, b + skip, block - skip, trailer, sizeof trailer) != 0)
            return -1;
    }
    return 0;
}

int CZTAVIRecordFile::WriteFrame(void* frame, int& size)
{
    if (!m_avi || m_bRead)
        return -1;
    const uint8_t* f = static_cast<const uint8_t*>(frame);
    __ZT_FRAME_S__ head;
    int take = TakeFrame(frame, size, head);
    if (take <= 0)
        return take;
    m_endTime = head.Time;
    if (head.FrameType == ZT_FRAME_KIND_A)
        return WriteAudio(f);
    if (head.FrameType == ZT_FRAME_KIND_I && !m_videoSet) {
        AVI_set_video(m_avi, head.VideoHead.Width, head.VideoHead.Height, head.VideoHead.FrameRate,
                      zt_avi_compressor(head.Codec), 12);
        m_videoSet = true;
    }
    if (AVI_write_frame(m_avi, f + ZT_FRAME_HEAD_LEN, head.FrameSize, head.FrameType == ZT_FRAME_KIND_I, f,
                        ZT_FRAME_HEAD_LEN) != 0)
        return -1;
    // The day is checked on key frames only, so a result of 2 comes with a key frame, where a new
    // file can start decoding.
    if (head.FrameType == ZT_FRAME_KIND_I && CrossDay(m_endTime))
        return 2;
    return 0;
}

int CZTAVIRecordFile::SeekByTime(uint64_t time)
{
    if (m_avi && m_bRead)
        AVI_seek_by_time(m_avi, time);
    return 0;
}

int CZTAVIRecordFile::GetTimeRange(uint64_t& begin, uint64_t& end)
{
    if (m_avi && m_bRead)
        return AVI_get_time_range(m_avi, &begin, &end);
    begin = m_beginTime;
    end = m_endTime;
    return 0;
}
