// Snapshots, thumbnails, the logo picture and local recording of the
// net-stream family.
#include "NetStreamPlay.h"
#include "Base/zt_clock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <strings.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <libyuv.h>

#include "Base/zt_play_log.h"
#include "Decoder/VideoDecodeWrapper.h"
#include "Frame/zt_frame_util.h"
#include "Frame/zt_picture_cache.h"
#include "RecordFile/BaseRecordFile.h"
#include "RecordFile/RecordFileFactory.h"
#include "Video/zt_snapshot.h"

namespace {

// 14 bytes of file header and 40 bytes of info header. process_yuv_to_picture writes its pixels
// from this offset and MakeLogo reads them from it.
constexpr int kBmpHeadLen = 54;

// BMP fields sit at offsets such as 2 and 10, which are not aligned for 32 bits, so these helpers
// copy bytes instead of casting pointers. The value keeps the host's byte order, which fits BMP on
// a little-endian host.
void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t get16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// pV is not tested, because a null pV marks a two-plane picture. The limit of 32768 keeps a row of
// three bytes a pixel within int (98304 at most); a whole picture of that size needs size_t.
bool valid_picture(const __ZT_DEC_FRAME_S__* p)
{
    return p && p->pY && p->pU && p->Width > 0 && p->Height > 0 && p->Width <= 32768 && p->Height <= 32768;
}

// B, G, R rows of `stride` bytes, top row first. Two-plane pictures (pV
// null) carry interleaved chroma.
bool to_bgr(const __ZT_DEC_FRAME_S__* p, uint8_t* out, int stride)
{
    const int w = int(p->Width), h = int(p->Height);
    if (p->pV)
        return libyuv::I420ToRGB24(p->pY, int(p->PitchY), p->pU, int(p->PitchUV), p->pV, int(p->PitchUV), out, stride,
                                   w, h) == 0;
    return libyuv::NV12ToRGB24(p->pY, int(p->PitchY), p->pU, int(p->PitchUV), out, stride, w, h) == 0;
}

// Hands finished bytes to the one target the mode names; false if that target is not set or the
// file could not be written. The data stays the caller's and is freed after the return, so a
// callback has to copy what it wants to keep.
bool deliver(const _CAPTURE_CALLBACK_PARAM_& where, unsigned char* data, size_t length, int type)
{
    switch (where.mode) {
    case ZT_CAPTURE_TO_BUFFER:
        if (!where.buffer_callback)
            return false;
        where.buffer_callback(data, unsigned(length), type, where.user);
        return true;
    case ZT_CAPTURE_TO_THUMBNAIL:
        if (!where.thumbnail_callback)
            return false;
        where.thumbnail_callback(data, int(length), where.value, where.user);
        return true;
    case ZT_CAPTURE_TO_FILE: {
        if (!where.path)
            return false;
        FILE* f = std::fopen(where.path, "wb");
        if (!f)
            return false;
        bool ok = std::fwrite(data, 1, length, f) == length;
        // fclose writes out what is still buffered, so a full disk may show up only here. It
        // stands first in the condition so that the file is closed even after a failed fwrite; a
        // half-written file is then removed.
        ok = std::fclose(f) == 0 && ok;
        if (!ok)
            std::remove(where.path);
        return ok;
    }
    default:
        return false;
    }
}

const char* extension_of(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? nullptr : path.c_str() + dot + 1;
}

// Room a recording needs before it resumes after a full disk: the index of
// the file that filled up, and a new file's first seconds.
constexpr unsigned long long kResumeFreeBytes = 4ull << 20;

// "_YYYY-MM-DD-hh-mm-ss." of a frame time in local time, rounded to the
// second: the basis of the client's file names, day folders and index rows,
// so a part's name reads the time its row and folder show.
std::string split_suffix(uint64_t time_us)
{
    // Half a second is added before the division: 1400000 us gives second 1, 1600000 us gives
    // second 2.
    time_t s = time_t((time_us + 500000) / 1000000);
    struct tm tm;
    localtime_r(&s, &tm);
    char text[80]; // room for any int the compiler cannot rule out
    std::snprintf(text, sizeof text, "_%04d-%02d-%02d-%02d-%02d-%02d.", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

__ZT_FRAME_S__* copy_frame(const __ZT_FRAME_S__* f)
{
    // FrameSize counts the bytes after the head, so the head length is added. The 64 bytes behind
    // the frame are zeroed padding and belong to no length field. The caller owns the copy and
    // releases it with std::free.
    size_t n = size_t(f->FrameSize) + ZT_FRAME_HEAD_LEN;
    auto* c = static_cast<__ZT_FRAME_S__*>(std::malloc(n + 64));
    if (!c)
        return nullptr;
    std::memcpy(c, f, n);
    std::memset(reinterpret_cast<uint8_t*>(c) + n, 0, 64);
    return c;
}

} // namespace

// ---- pictures --------------------------------------------------------------

int CNetStreamPlay::PictureTypeOfPath(const char* path)
{
    // The comparison is case-sensitive, so "a.bmp" gives BMP while "a.BMP" gives JPEG. JPEG is
    // also the answer for a null path, a path without a dot and an unknown extension.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return ZT_PICTURE_JPEG;
    const char* ext = dot + 1;
    if (std::strcmp(ext, "bmp") == 0)
        return ZT_PICTURE_BMP;
    if (std::strcmp(ext, "png") == 0)
        return ZT_PICTURE_PNG;
    if (std::strcmp(ext, "rgb24") == 0)
        return ZT_PICTURE_RGB24;
    if (std::strcmp(ext, "yuv420") == 0)
        return ZT_PICTURE_YUV420;
    return ZT_PICTURE_JPEG;
}

// Builds the raw formats in one heap block: packed planes for YUV420, otherwise B, G, R rows with
// a BMP header in front if asked for. Gives 1 when the target took the data and 0 for a bad
// picture, no memory or a failed delivery.
int CNetStreamPlay::process_yuv_to_picture(const __ZT_DEC_FRAME_S__* p, _CAPTURE_CALLBACK_PARAM_& where, int type)
{
    if (!valid_picture(p))
        return 0;
    const size_t w = p->Width, h = p->Height;
    uint8_t* data = nullptr;
    size_t length = 0;
    if (type == ZT_PICTURE_YUV420) {
        // Tightly packed planes: a reader knows only the picture size.
        const size_t cw = zt_chroma_extent(p->Width), ch = zt_chroma_extent(p->Height);
        length = w * h + 2 * cw * ch;
        data = static_cast<uint8_t*>(std::malloc(length));
        if (!data)
            return 0;
        uint8_t* o = data;
        // Copied row by row, because PitchY may be larger than the width and the padding must not
        // reach the output.
        for (size_t r = 0; r < h; ++r, o += w)
            std::memcpy(o, p->pY + r * p->PitchY, w);
        if (p->pV) {
            for (const uint8_t* plane : {p->pU, p->pV})
                for (size_t r = 0; r < ch; ++r, o += cw)
                    std::memcpy(o, plane + r * p->PitchUV, cw);
        } else {
            // Interleaved chroma is taken apart into a U plane followed by a V plane, the same
            // layout the three-plane branch writes.
            libyuv::SplitUVPlane(p->pU, int(p->PitchUV), o, int(cw), o + cw * ch, int(cw), int(cw), int(ch));
        }
    } else {
        // BMP rows are padded to 4 bytes, as every BMP reader expects;
        // RGB24 rows are packed.
        const bool bmp = type == ZT_PICTURE_BMP;
        // Adding 3 and clearing the low two bits rounds up to a multiple of 4: a width of 5 has 15
        // bytes of pixels and a stride of 16, a width of 4 stays at 12.
        const size_t stride = bmp ? (w * 3 + 3) & ~size_t(3) : w * 3;
        const size_t head = bmp ? kBmpHeadLen : 0;
        length = head + stride * h;
        // Zeroed memory, so row padding and the header fields not set below are 0 and no stray
        // heap bytes get into the picture.
        data = static_cast<uint8_t*>(std::calloc(1, length));
        if (!data)
            return 0;
        if (!to_bgr(p, data + head, int(stride))) {
            std::free(data);
            return 0;
        }
        if (bmp) {
            data[0] = 'B';
            data[1] = 'M';
            put32(data + 2, uint32_t(length));
            put32(data + 10, kBmpHeadLen);
            put32(data + 14, 40);
            put32(data + 18, uint32_t(w));
            // to_bgr writes the top row first, while a positive height would tell readers that the
            // bottom row comes first and turn the picture upside down.
            put32(data + 22, uint32_t(-int32_t(h))); // top-down rows
            put16(data + 26, 1);
            put16(data + 28, 24);
            put32(data + 30, 0);
            put32(data + 34, uint32_t(stride * h));
        }
    }
    bool ok = deliver(where, data, length, type);
    std::free(data);
    return ok ? 1 : 0;
}

// Picks the encoder: the raw types are built here, the others go through zt_save_image with a B,
// G, R copy. For a file the path's extension overrides the picture_type the caller set. The result
// is 1 for success and 0 for failure, unlike the 0 and -1 of the public capture calls.
int CNetStreamPlay::SaveImageWithoutLock(const __ZT_DEC_FRAME_S__* picture, _CAPTURE_CALLBACK_PARAM_& where)
{
    if (where.mode == ZT_CAPTURE_TO_FILE)
        where.picture_type = PictureTypeOfPath(where.path);
    const int type = where.picture_type;
    if (type == ZT_PICTURE_BMP || type == ZT_PICTURE_RGB24 || type == ZT_PICTURE_YUV420)
        return process_yuv_to_picture(picture, where, type);
    if (!valid_picture(picture))
        return 0;
    const size_t w = picture->Width, h = picture->Height;
    uint8_t* bgr = static_cast<uint8_t*>(std::malloc(w * h * 3));
    if (!bgr)
        return 0;
    bool ok = to_bgr(picture, bgr, int(w * 3)) && zt_save_image(picture, where, bgr);
    std::free(bgr);
    return ok ? 1 : 0;
}

// Copies the picture now on show under m_picMutex and encodes the copy after the lock is released,
// so a slow file or callback does not hold up whoever needs that mutex. The logo does not count as
// a picture. Returns 0, or -1 if there is nothing to capture or saving failed.
int CNetStreamPlay::CaptureShown(_CAPTURE_CALLBACK_PARAM_& where, const char* shortage_line)
{
    if (!m_bStarted.load())
        return -1;
    {
        // This lock ends before m_picMutex is taken, so the two are not nested here and set no
        // lock order.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bFirstDecoded)
            return -1;
    }
    __ZT_DEC_FRAME_S__* copy = nullptr;
    uint64_t time = 0;
    {
        std::lock_guard<std::mutex> lock(m_picMutex);
        const __ZT_PICTURE_S__* shown = m_pShown;
        if (!shown || shown == m_pLogo || !valid_picture(&shown->Dec))
            return -1;
        const __ZT_DEC_FRAME_S__& d = shown->Dec;
        const size_t ch = zt_chroma_extent(d.Height);
        const size_t y_bytes = size_t(d.PitchY) * d.Height;
        const size_t uv_bytes = size_t(d.PitchUV) * ch;
        // A two-plane picture has its whole chroma in pU, with PitchUV covering both components,
        // so one plane of uv_bytes is enough for it.
        const size_t planes = d.pV ? 2 : 1;
        const size_t size = sizeof(__ZT_DEC_FRAME_S__) + y_bytes + planes * uv_bytes;
        // Head and planes share one block, so the single free below releases everything.
        copy = static_cast<__ZT_DEC_FRAME_S__*>(std::malloc(size));
        if (!copy) {
            s_lack_resource.fetch_add(1);
            ZTPLAY_LOG(m_nChannel, this, "%s, size:%d\n", shortage_line, (int)size);
            return -1;
        }
        *copy = d;
        // The decoder's frame still belongs to the shown picture. The copy has its own planes and
        // must not carry a handle through which that frame could be freed.
        copy->hDecFrame = nullptr;
        uint8_t* base = reinterpret_cast<uint8_t*>(copy + 1);
        std::memcpy(base, d.pY, y_bytes);
        copy->pY = base;
        copy->pU = base + y_bytes;
        std::memcpy(copy->pU, d.pU, uv_bytes);
        // For two planes the pV copied with the struct is already null, which keeps to_bgr and the
        // YUV branch on their interleaved path.
        if (d.pV) {
            copy->pV = copy->pU + uv_bytes;
            std::memcpy(copy->pV, d.pV, uv_bytes);
        }
        time = shown->Head.Time;
    }
    if (where.mode != ZT_CAPTURE_TO_FILE)
        where.value = time;
    int saved = SaveImageWithoutLock(copy, where);
    std::free(copy);
    // Turns the 1 or 0 of the save into the 0 or -1 callers of a capture expect.
    return saved == 1 ? 0 : -1;
}

int CNetStreamPlay::CapturePicture(const char* path)
{
    if (!path || !*path)
        return -1;
    _CAPTURE_CALLBACK_PARAM_ where{};
    where.mode = ZT_CAPTURE_TO_FILE;
    where.path = path;
    return CaptureShown(where, "[resources shortage] capture new fail");
}

int CNetStreamPlay::CapturePictureBuf(ZTPlayCaptureBufCallback cb, void* user, int type)
{
    if (!cb)
        return -1;
    _CAPTURE_CALLBACK_PARAM_ where{};
    where.mode = ZT_CAPTURE_TO_BUFFER;
    where.buffer_callback = cb;
    where.user = user;
    where.picture_type = type;
    return CaptureShown(where, "[resources shortage] capture to buffer new fail");
}

// Only queues a request; a result of 0 says that it was queued, not that a picture exists. The
// request is a heap object that the list owns from here on.
int CNetStreamPlay::CapturePictureEx(const _CapturePictureParamEx_* param)
{
    if (!param)
        return -1;
    auto* r = new (std::nothrow) _CAPTURE_PICTURE_INFO_;
    if (!r)
        return -1;
    // Copies the full size of the array rather than stopping at a terminator.
    std::memcpy(r->data, param->path, sizeof r->data);
    std::lock_guard<std::mutex> lock(m_captureMutex);
    m_captureRequests.push_back(r);
    return 0;
}

int CNetStreamPlay::SetCapturePictureCallback(ZTPlayThumbnailCallback cb, void* user, int type)
{
    // The three values change together under the lock, so DeliverThumbnail cannot pair a new
    // callback with an old user pointer. A null callback turns thumbnails off.
    std::lock_guard<std::mutex> lock(m_thumbMutex);
    m_fnThumbnail = cb;
    m_pThumbnailUser = user;
    m_nThumbnailType = type;
    return 0;
}

// Takes the callback settings under m_thumbMutex but calls out without it, so the callback may
// itself call SetCapturePictureCallback. For the same reason a replaced callback can still be
// running for a moment after the replacement. The result tells whether a callback was set, not
// whether the picture could be encoded.
bool CNetStreamPlay::DeliverThumbnail(const __ZT_DEC_FRAME_S__* dec, uint64_t time)
{
    _CAPTURE_CALLBACK_PARAM_ where{};
    {
        std::lock_guard<std::mutex> lock(m_thumbMutex);
        if (!m_fnThumbnail)
            return false;
        where.mode = ZT_CAPTURE_TO_THUMBNAIL;
        where.thumbnail_callback = m_fnThumbnail;
        where.user = m_pThumbnailUser;
        where.picture_type = m_nThumbnailType;
    }
    where.value = time;
    SaveImageWithoutLock(dec, where);
    return true;
}

int CNetStreamPlay::DecodeVideoFrame(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out) { return m_dec->Decode(frame, out); }

void CNetStreamPlay::ResetDecoder() { m_dec->Reset(); }

// ---- logo picture ----------------------------------------------------------

void CNetStreamPlay::FreeLogo()
{
    std::lock_guard<std::mutex> lock(m_picMutex);
    // The logo may be the picture on show; without this, m_pShown would point at freed memory.
    if (m_pShown == m_pLogo)
        m_pShown = nullptr;
    ZTFreePicture(m_pLogo);
    m_pLogo = nullptr;
}

// Turns an uncompressed 24-bit BMP in memory into an I420 picture, planes and head in one
// allocation. Gives null for any other form, a size out of range, a buffer that is too short or a
// failed allocation. The caller owns the result.
__ZT_PICTURE_S__* CNetStreamPlay::MakeLogo(const unsigned char* bmp, int length)
{
    if (!bmp || length < kBmpHeadLen || bmp[0] != 'B' || bmp[1] != 'M')
        return nullptr;
    const int32_t w = int32_t(get32(bmp + 18));
    const int32_t h_field = int32_t(get32(bmp + 22));
    // INT32_MIN is refused because its negation below would overflow.
    if (w <= 0 || w > 32768 || h_field == 0 || h_field == INT32_MIN || get16(bmp + 26) == 0 || get16(bmp + 28) != 24 ||
        get32(bmp + 30) != 0)
        return nullptr;
    const bool top_down = h_field < 0;
    const uint32_t h = uint32_t(top_down ? -h_field : h_field);
    if (h > 32768)
        return nullptr;
    // Rows are padded to 4 bytes; header and every row must be inside the
    // caller's buffer.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    // The length was checked against the header size above, so the subtraction cannot wrap. A 3 by
    // 2 picture has a stride of 12 and needs 24 bytes of pixels, 78 with the header.
    if (size_t(length) - kBmpHeadLen < stride * h)
        return nullptr;
    const uint8_t* pixels = bmp + kBmpHeadLen;
    const size_t cw = zt_chroma_extent(uint32_t(w)), ch = zt_chroma_extent(h);
    auto* pic = static_cast<__ZT_PICTURE_S__*>(zt_picture_alloc(zt_picture_bytes(uint32_t(w), h)));
    if (!pic)
        return nullptr;
    std::memset(pic, 0, ZT_PICTURE_ALLOC_EXTRA);
    uint8_t* y = reinterpret_cast<uint8_t*>(pic) + ZT_PICTURE_HEAD_LEN;
    uint8_t* u = y + size_t(w) * h;
    uint8_t* v = u + cw * ch;
    // A negative stride reads bottom-up rows upright.
    const uint8_t* first = top_down ? pixels : pixels + stride * (h - 1);
    // With two rows of 12 bytes stored bottom-up, reading starts at byte 12 of the pixels and
    // steps back to byte 0.
    const int src_stride = top_down ? int(stride) : -int(stride);
    if (libyuv::RGB24ToI420(first, src_stride, y, w, u, int(cw), v, int(cw), w, int(h)) != 0) {
        zt_picture_release(pic);
        return nullptr;
    }
    std::memcpy(pic->Head.Magic, ZT_FRAME_MAGIC, 4);
    pic->Head.FrameType = ZT_FRAME_KIND_I;
    pic->Head.Codec = ZT_VCODEC_H264;
    pic->Head.VideoHead.Width = uint16_t(w);
    pic->Head.VideoHead.Height = uint16_t(h);
    pic->Head.VideoHead.FrameRate = 25;
    pic->Dec.pY = y;
    pic->Dec.pU = u;
    pic->Dec.pV = v;
    pic->Dec.Width = uint32_t(w);
    pic->Dec.Height = h;
    // The planes were written without padding, so each pitch equals the plane's width.
    pic->Dec.PitchY = uint32_t(w);
    pic->Dec.PitchUV = uint32_t(cw);
    pic->Dec.Reserved0 = 1;
    return pic;
}

// A null param frees the logo and leaves the registered callback as it is.
int CNetStreamPlay::RegisterPictureCallback(const PictureCallbackParam* param)
{
    if (!param) {
        FreeLogo();
        return 0;
    }
    m_render->SetPictureCallback(param->callback, param->user);
    FreeLogo();
    // Built before the lock is taken, so the conversion does not block users of m_picMutex. An
    // unusable BMP just means no logo; the callback is registered and the result is 0 all the
    // same.
    __ZT_PICTURE_S__* logo = MakeLogo(param->logo_bmp, param->logo_length);
    std::lock_guard<std::mutex> lock(m_picMutex);
    m_pLogo = logo;
    return 0;
}

// ---- local recording -------------------------------------------------------

void CNetStreamPlay::ResetRecordStateWithoutLock()
{
    m_bSnapshotPending = true;
    m_nSizeLimit = 0;
    m_nBytesWritten = 0;
    m_recordPath.clear();
    m_snapshotPath.clear();
    m_pendingSnapshotPath.clear();
}

// Messages are collected while the recording state is locked; StartRecording sends its own after
// it has released m_mutex.
void CNetStreamPlay::RecordMessage(unsigned message, std::vector<unsigned>& msgs) { msgs.push_back(message); }

// On failure `out` is null and the instance's own file is untouched. Callers that change files
// pass a separate pointer, so they can keep the old file when the new one does not open. The plain
// form gets no backup information.
bool CNetStreamPlay::OpenRecordTargetWithoutLock(const std::string& path, bool plain_form, CBaseRecordFile*& out)
{
    out = zt_new_record_file(path.c_str());
    if (!out)
        return false;
    if (out->Open(path.c_str(), false, nullptr, plain_form, plain_form ? nullptr : m_pBackupInfo) != 0) {
        delete out;
        out = nullptr;
        return false;
    }
    return true;
}

void CNetStreamPlay::CloseRecordFileWithoutLock()
{
    if (!m_pRecordFile)
        return;
    // A failed close counts as a failed recording, which StopLocalRecord later reports as -1.
    if (m_pRecordFile->Close() != 0)
        m_bRecordFailed = true;
    delete m_pRecordFile;
    m_pRecordFile = nullptr;
    // A file that got no frame (begun on a full disk) is no recording: no
    // player opens it.
    if (m_nBytesWritten == 0 && !m_currentPath.empty()) {
        ::unlink(m_currentPath.c_str());
        ::unlink((m_currentPath + ".journal").c_str());
    }
}

bool CNetStreamPlay::RecordSpaceBackWithoutLock() const
{
    // Finds the folder to ask about: "/rec/a.mp4" gives "/rec", "/a.mp4" gives "/" and "a.mp4"
    // gives the current folder.
    const size_t slash = m_currentPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : m_currentPath.substr(0, slash);
    struct statvfs st;
    if (::statvfs(dir.c_str(), &st) != 0)
        return true; // cannot tell: try
    // f_bavail counts blocks of f_frsize bytes open to ordinary users; with blocks of 4096 bytes,
    // 1024 of them are enough. The cast comes first so that the product is formed in 64 bits.
    return (unsigned long long)st.f_bavail * st.f_frsize >= kResumeFreeBytes;
}

bool CNetStreamPlay::ResumeInNewFileWithoutLock(const __ZT_FRAME_S__* frame, std::vector<unsigned>& msgs)
{
    const char* ext = extension_of(m_recordPath);
    if (!ext)
        return false;
    // The file that filled up gets its index first, while there is room.
    CloseRecordFileWithoutLock();
    const std::string suffix = split_suffix(frame->Time);
    // Built from m_recordPath, which keeps the name the recording was started or switched with, so
    // suffixes do not pile up: "/rec/a.mp4" becomes "/rec/a_YYYY-MM-DD-hh-mm-ss.mp4" each time.
    const std::string path = m_recordPath.substr(0, m_recordPath.rfind('.')) + suffix + ext;
    CBaseRecordFile* next = nullptr;
    if (!OpenRecordTargetWithoutLock(path, false, next)) {
        RecordMessage(ZTPLAY_MSG_FILE_CREATE_FAILED, msgs);
        return false;
    }
    m_pRecordFile = next;
    m_currentPath = path;
    m_nBytesWritten = 0;
    m_bWriteBroken = false;
    m_bSnapshotPending = true;
    // Nothing is in the new file yet; the flag tells the snapshot step of RecordWithoutLock
    // whether the key frame still has to be written.
    m_bWroteToCurrent = false;
    const char* snap_ext = extension_of(m_snapshotPath);
    m_pendingSnapshotPath =
        snap_ext ? m_snapshotPath.substr(0, m_snapshotPath.rfind('.')) + suffix + snap_ext : std::string();
    return true;
}

// Opens the file and fills all recording state under m_mutex, then writes the frames already
// queued unless recording is to happen at decoding. Returns 0 on success and also when a recording
// is already running, whose path and limit then stay in force; -1 if the path has no dot, memory
// is short or the file does not open.
int CNetStreamPlay::StartRecording(const char* path, const char* picture, bool plain_form, bool at_decoding,
                                   uint64_t size_limit, const void* backup)
{
    std::vector<unsigned> msgs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A running recording is left exactly as it is.
        if (m_bRecording)
            return 0;
        ResetRecordStateWithoutLock();
        // Size limit and backup information exist only for the non-plain form; a limit of 0 means
        // no split.
        if (!plain_form) {
            m_nSizeLimit = size_limit;
            std::free(m_pBackupInfo);
            m_pBackupInfo = nullptr;
            if (backup) {
                // A private copy, because files opened later by a split, switch or resume need it
                // after the caller's block may be gone. The block must be at least as long as the
                // struct.
                m_pBackupInfo = static_cast<backupspecialinfo_t*>(std::malloc(sizeof(backupspecialinfo_t)));
                if (!m_pBackupInfo)
                    return -1;
                std::memcpy(m_pBackupInfo, backup, sizeof(backupspecialinfo_t));
            }
        }
        if (!path || !std::strrchr(path, '.'))
            return -1;
        delete m_pRecordFile;
        m_pRecordFile = nullptr;
        CBaseRecordFile* file = nullptr;
        if (!OpenRecordTargetWithoutLock(path, plain_form, file))
            return -1;
        m_pRecordFile = file;
        m_currentPath = path;
        m_bRecordFailed = false;
        m_bWriteBroken = false;
        m_recordPath = path;
        m_snapshotPath = picture ? picture : "";
        m_pendingSnapshotPath = m_snapshotPath;
        m_bRecordAtDecoding = at_decoding;
        m_bRecording = true;
        m_bSnapshotPending = true;
        m_bSwitchPending = false;
        // The clock shift belongs to one recording and is measured anew from its first video
        // frame.
        m_bRecordShiftKnown = false;
        // Refresh frames still to come refer to the last 'I' frame that came
        // in; the last one decoded may be far older (a lagging or stalled
        // decoder), and its time would become every new file's start.
        std::free(m_pRecordIFrame);
        const __ZT_FRAME_S__* reference = m_pLastInputIFrame ? m_pLastInputIFrame : m_pLastIFrame;
        // Copied, since NoteInputKeyWithoutLock frees the original when the next one comes in.
        m_pRecordIFrame = reference ? copy_frame(reference) : nullptr;
        if (!m_bRecordAtDecoding) {
            // The file begins with what is already buffered, from its newest
            // 'I' frame on: a queue the decoder has not drained for a while
            // (a stalled output) holds old frames, and every file begun on
            // it would start with them, at the same old time.
            auto from = m_frames.begin();
            // In a queue of I, P, P, I, P the walk ends with `from` on the second I, and two
            // frames go into the file. Without an 'I' frame `from` stays at the front. A null
            // entry ends the usable part of the queue.
            for (auto it = m_frames.begin(); it != m_frames.end() && *it; ++it)
                if ((*it)->FrameType == ZT_FRAME_KIND_I)
                    from = it;
            // Frames that went only into the file (no output, a shortage)
            // were never queued: a queue whose newest 'I' frame is older
            // than the last one that came in is behind, its frames are in
            // the file before, and this file begins at the next key frame.
            if (from != m_frames.end() && *from && m_pLastInputIFrame && (*from)->Time < m_pLastInputIFrame->Time)
                from = m_frames.end();
            for (auto it = from; it != m_frames.end(); ++it) {
                if (!*it)
                    break;
                RecordWithoutLock(*it, msgs);
            }
        }
    }
    // Sent after the lock is released, so a receiver that calls back into the player does not meet
    // a held m_mutex.
    SendMessages(msgs);
    return 0;
}

void CNetStreamPlay::NoteInputKeyWithoutLock(const __ZT_FRAME_S__* frame)
{
    // The new copy is made before the old one is freed, so when memory is short the older frame
    // stays available.
    __ZT_FRAME_S__* keep = copy_frame(frame);
    if (!keep)
        return;
    std::free(m_pLastInputIFrame);
    m_pLastInputIFrame = keep;
}

int CNetStreamPlay::StartlocalrecordFile(ZTFILE_INFO* info)
{
    if (!info)
        return -1;
    return StartRecording(info->path, info->picture_path, true, info->record_at_decoding != 0, 0, nullptr);
}

int CNetStreamPlay::StartlocalrecordFileEx(ZTFILE_INFO_EX* info)
{
    if (!info)
        return -1;
    // Widened before the multiplication: 4096 MiB are 4294967296 bytes, more than 32 bits hold.
    // Zero or a negative value means no limit.
    uint64_t limit = info->max_file_size_mib > 0 ? uint64_t(info->max_file_size_mib) * 1048576u : 0;
    return StartRecording(info->path, info->picture_path, false, false, limit, info->backup_info);
}

// Closes the recording and resets its state. begin and end are written only if the file could tell
// its range, so the caller should set them beforehand. Calling it without a recording returns 0
// and still drops a pending switch.
int CNetStreamPlay::StopLocalRecord(uint64_t& begin, uint64_t& end)
{
    int rc = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRecording) {
        if (!m_bStarted.load()) {
            // Nothing will decode what is queued.
            for (__ZT_FRAME_S__* f : m_frames)
                std::free(f);
            m_frames.clear();
            m_nQueuedBytes = 0;
        }
        if (m_pRecordFile) {
            uint64_t b = 0, e = 0;
            // Asked before the close, which deletes the file object.
            if (m_pRecordFile->GetTimeRange(b, e) == 0) {
                begin = b;
                end = e;
            }
            CloseRecordFileWithoutLock();
        }
        m_bRecording = false;
        // Frames were lost on the way (a full disk): the recording is not
        // what was asked for, whatever files it left.
        if (m_bRecordFailed)
            rc = -1;
    }
    m_bSwitchPending = false;
    m_bRecordFailed = false;
    m_bWriteBroken = false;
    std::free(m_pRecordIFrame);
    m_pRecordIFrame = nullptr;
    ResetRecordStateWithoutLock();
    return rc;
}

void CNetStreamPlay::NoteRecordArrivalWithoutLock(const __ZT_FRAME_S__* frame)
{
    if (!m_bRecording || !frame || frame->FrameType == ZT_FRAME_KIND_A)
        return;
    // Arrival time minus frame stamp contains the clock difference plus the delay on the way. The
    // smallest value seen comes from the least delayed frame and is the best estimate: shifts of
    // 5000, 3000 and 9000 us leave 3000. Audio frames are not used.
    const int64_t shift = int64_t(zt_now_us()) - int64_t(frame->Time);
    if (!m_bRecordShiftKnown || shift < m_recordShiftUs)
        m_recordShiftUs = shift;
    m_bRecordShiftKnown = true;
}

int CNetStreamPlay::GetRecordClockShift(int64_t& shift_us)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Until a video frame has arrived in this recording there is no shift; shift_us is then left
    // alone.
    if (!m_bRecording || !m_bRecordShiftKnown)
        return -1;
    shift_us = m_recordShiftUs;
    return 0;
}

int CNetStreamPlay::SwitchRecordFile(const char* path, int value)
{
    // Only notes the wish; RecordWithoutLock opens the file at the next key frame. While one
    // switch waits, another is refused.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bSwitchPending || !path)
        return -1;
    m_switchPath = path;
    m_nSwitchValue = value;
    m_bSwitchPending = true;
    return 0;
}

int CNetStreamPlay::GetPlayFileTimeRange(uint64_t& begin, uint64_t& end)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRecording && m_pRecordFile) {
        uint64_t b = 0, e = 0;
        if (m_pRecordFile->GetTimeRange(b, e) == 0) {
            begin = b;
            end = e;
        }
    }
    return -1;
}

// Writes one frame to the current file and keeps the byte count for the size split. A result of -1
// marks the file as broken, so nothing more goes into it; 2 is a success that also raises the
// cross-day message.
int CNetStreamPlay::WriteRecordWithoutLock(const __ZT_FRAME_S__* frame, std::vector<unsigned>& msgs)
{
    // Passed by pointer, so the count below adds whatever length the writer leaves here.
    int length = int(frame->FrameSize) + ZT_FRAME_HEAD_LEN;
    int rc = write_standard_record_frame(m_pRecordFile, const_cast<__ZT_FRAME_S__*>(frame), &length);
    if (rc == -1) {
        RecordMessage(ZTPLAY_MSG_FILE_WRITE_FAILED, msgs);
        m_bRecordFailed = true;
        m_bWriteBroken = true;
        return -1;
    }
    if (rc == 2)
        RecordMessage(kCrossDayMessage, msgs);
    m_nBytesWritten += uint64_t(length);
    return rc;
}

// Decodes the file's first key frame into the snapshot picture. It uses a software decoder of its
// own, so the playing decoder's reference pictures are not disturbed. Decoding and saving run
// inside the caller's recording step, which takes longer for that one frame.
void CNetStreamPlay::SnapshotKeyFrameWithoutLock(const __ZT_FRAME_S__* frame)
{
    VideoDecodeWrapper decoder;
    decoder.SetHardwareDecode(false);
    __ZT_DEC_FRAME_S__ out{};
    if (frame->FrameType == ZT_FRAME_KIND_V && m_pRecordIFrame) {
        __ZT_FRAME_S__* ref = copy_frame(m_pRecordIFrame);
        if (!ref)
            return;
        // A refresh frame is coded against the last 'I' frame, so that one is decoded first to
        // give the new decoder its reference; its picture is thrown away.
        decoder.DecodeVideoFrame(ref, &out, false);
        zt_free_decoder_frame(out.hDecFrame);
        std::free(ref);
        out = __ZT_DEC_FRAME_S__{};
    }
    __ZT_FRAME_S__* key = copy_frame(frame);
    if (!key)
        return;
    int rc = -1;
    // The same frame is passed a second time if the first call gives no picture.
    for (int attempt = 0; attempt < 2 && rc != 0; ++attempt)
        rc = decoder.DecodeVideoFrame(key, &out, false);
    if (rc == 0) {
        _CAPTURE_CALLBACK_PARAM_ where{};
        where.mode = ZT_CAPTURE_TO_FILE;
        where.path = m_pendingSnapshotPath.c_str();
        SaveImageWithoutLock(&out, where);
    }
    zt_free_decoder_frame(out.hDecFrame);
    std::free(key);
}

// Takes each frame of a recording through fixed steps: leave a broken file, carry out a pending
// switch, write, split by size, take the snapshot. The order matters, as the later steps depend on
// the file and flags the earlier ones set. The caller holds m_mutex and sends the collected
// messages afterwards.
void CNetStreamPlay::RecordWithoutLock(const __ZT_FRAME_S__* frame, std::vector<unsigned>& msgs)
{
    if (!m_bRecording || !m_pRecordFile || !frame)
        return;
    const uint8_t kind = frame->FrameType;
    // A refresh frame can begin a file only if the 'I' frame it refers to is at hand.
    const bool opens_file = kind == ZT_FRAME_KIND_I || (kind == ZT_FRAME_KIND_V && m_pRecordIFrame);

    // After a failed write nothing goes into that file; at a key frame,
    // once the disk has room again, a new file takes the recording on (a
    // pending switch opens its own).
    if (m_bWriteBroken) {
        // The key frame test comes first, so the file system is asked about free space at key
        // frames and not for every frame.
        if (!opens_file || !RecordSpaceBackWithoutLock())
            return;
        // With a switch pending, the step below opens the new file, so no resume file is made in
        // between.
        if (!m_bSwitchPending && !ResumeInNewFileWithoutLock(frame, msgs))
            return;
    }

    // A pending switch takes effect at a key frame.
    if (m_bSwitchPending && opens_file) {
        if (!extension_of(m_switchPath))
            return;
        CBaseRecordFile* next = nullptr;
        // The new file is opened before the old one is closed. If that fails, the switch stays
        // pending, the old file goes on and the next key frame tries again.
        if (!OpenRecordTargetWithoutLock(m_switchPath, false, next)) {
            RecordMessage(ZTPLAY_MSG_FILE_CREATE_FAILED, msgs);
        } else {
            CloseRecordFileWithoutLock();
            m_pRecordFile = next;
            m_currentPath = m_switchPath;
            m_bWriteBroken = false;
            m_nBytesWritten = 0;
            m_recordPath = m_switchPath;
            m_bSwitchPending = false;
            m_bSnapshotPending = true;
            m_bRecordShiftKnown = false; // another recording
        }
    }
    // Still set here when the old file is broken and the file to switch to did not open.
    if (m_bWriteBroken)
        return;

    WriteRecordWithoutLock(frame, msgs);
    m_bWroteToCurrent = true;
    if (m_bWriteBroken)
        return;
    if (kind == ZT_FRAME_KIND_I) {
        // Kept for later refresh frames: they need it to open a file and to decode the snapshot.
        __ZT_FRAME_S__* keep = copy_frame(frame);
        if (keep) {
            std::free(m_pRecordIFrame);
            m_pRecordIFrame = keep;
        }
    }

    // Size split at the first 'I' frame past the limit.
    if (m_nSizeLimit && m_nBytesWritten > m_nSizeLimit && kind == ZT_FRAME_KIND_I && !m_recordPath.empty()) {
        // The limit is tested after the write, so a file ends somewhat above it. With a limit of
        // 1048576 and 1048000 bytes written, an 'I' frame of 1000 bytes makes 1049000 and causes
        // the split, while other frames past the limit do not.
        const char* ext = extension_of(m_recordPath);
        if (!ext)
            return;
        const std::string suffix = split_suffix(frame->Time);
        const std::string path = m_recordPath.substr(0, m_recordPath.rfind('.')) + suffix + ext;
        CBaseRecordFile* next = nullptr;
        // If the next part cannot be opened, the current file simply grows on and the next 'I'
        // frame tries again.
        if (!OpenRecordTargetWithoutLock(path, false, next)) {
            RecordMessage(ZTPLAY_MSG_FILE_CREATE_FAILED, msgs);
        } else {
            CloseRecordFileWithoutLock();
            m_pRecordFile = next;
            m_currentPath = path;
            m_nBytesWritten = 0;
            m_bSnapshotPending = true;
            // The 'I' frame that caused the split is already in the old file. Clearing the flag
            // makes the snapshot step write it again as the first frame of the new one, so both
            // files hold it.
            m_bWroteToCurrent = false;
            const char* snap_ext = extension_of(m_snapshotPath);
            m_pendingSnapshotPath =
                snap_ext ? m_snapshotPath.substr(0, m_snapshotPath.rfind('.')) + suffix + snap_ext : std::string();
        }
    }

    // Every file begins with a key frame; its first one gives the snapshot.
    if (m_bSnapshotPending && (kind == ZT_FRAME_KIND_I || (kind == ZT_FRAME_KIND_V && m_pRecordIFrame))) {
        if (kind == ZT_FRAME_KIND_V) {
            // A new file stored nothing before its first 'I' frame.
            WriteRecordWithoutLock(m_pRecordIFrame, msgs);
            WriteRecordWithoutLock(frame, msgs);
        } else if (!m_bWroteToCurrent) {
            WriteRecordWithoutLock(frame, msgs);
        }
        // An empty path means that no picture was asked for. The pending flag is cleared either
        // way, so a file gets at most one snapshot.
        if (!m_pendingSnapshotPath.empty())
            SnapshotKeyFrameWithoutLock(frame);
        m_pendingSnapshotPath.clear();
        m_bSnapshotPending = false;
    }
}
