#include "mp4_muxer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "atom_basic.h"
#include "atom_ftyp.h"
#include "atom_mdat.h"
#include "atom_moov.h"
#include "atom_mvhd.h"
#include "atom_trak.h"
#include "zt_extra_data.h"
#include "zt_frame.h"

namespace {

bool has_block_header(const uint8_t* p, uint32_t len, uint32_t block)
{
    if (len < 4 || p[0] != 0x00 || p[1] != 0x01)
        return false;
    uint16_t words;
    std::memcpy(&words, p + 2, 2);
    return words == (block - 4) / 2;
}

// Ticks of the time between two samples; jumps of more than 3 s count as 40 ms.
long long duration_ticks(uint64_t from, uint64_t to, uint32_t timescale)
{
    long long delta = (long long)(to - from);
    if (std::llabs(delta) > 3000000)
        delta = 40000;
    return std::llround(double(timescale) * (double(delta) / 1000000.0));
}

// The bytes of a box tree as write_to_file would write them.
void serialise(atom_basic* a, std::vector<uint8_t>& out)
{
    if (a->data_size_) {
        if (a->data_) {
            out.insert(out.end(), a->data_, a->data_ + a->data_size_);
        } else {
            const uint32_t n = a->total_size_;
            const uint8_t h[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
            out.insert(out.end(), h, h + 4);
            out.insert(out.end(), a->type_, a->type_ + 4);
        }
    }
    for (atom_basic* c : a->children_)
        serialise(c, out);
}

// Room left between the samples and the interim index at least.
constexpr uint64_t kIndexRoom = 64 * 1024;

} // namespace

int ff_avc_parse_nal_units(const unsigned char* data, int len, mp4file& file)
{
    int written = 0;
    bool ok = true;
    zt_walk_nal_units(data, size_t(len), [&](const uint8_t* unit, size_t n, bool) {
        if (!ok)
            return;
        unsigned char h[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        if (file.write(reinterpret_cast<const char*>(h), 4) != 4 ||
            file.write(reinterpret_cast<const char*>(unit), int(n)) != int(n))
            ok = false;
        written += 4 + int(n);
    });
    return ok ? written : -1;
}

int ff_avc_unparse_nal_units(char* out, int len, mp4file& file)
{
    if (len <= 0)
        return 0;
    if (file.read(out, len) != 1)
        return -1;
    uint8_t* p = reinterpret_cast<uint8_t*>(out);
    long long pos = 0;
    while (pos + 4 <= len) {
        uint32_t d = mp4_rb32(p + pos);
        if (pos + 4 + (long long)d > len)
            return int(std::min<long long>(pos + 4 + d, 0x7FFFFFFF));
        p[pos] = 0;
        p[pos + 1] = 0;
        p[pos + 2] = 0;
        p[pos + 3] = 1;
        pos += 4 + d;
    }
    return pos == len ? len : len + 1;
}

mp4_muxer::mp4_muxer(const char* path)
{
    if (path)
        open(path);
}

mp4_muxer::~mp4_muxer()
{
    close();
}

std::vector<atom_trak*> mp4_muxer::tracks() const
{
    std::vector<atom_trak*> t;
    if (atom_trak_video_)
        t.push_back(atom_trak_video_);
    if (atom_trak_audio_)
        t.push_back(atom_trak_audio_);
    return t;
}

int mp4_muxer::open(const char* path)
{
    close();
    const int rc = file_.open(path, false);
    if (rc == 0) {
        journal_.open(path);
        path_ = path;
    }
    return rc;
}

int mp4_muxer::build_root_atom()
{
    if (root_)
        return 0;
    root_ = new atom_basic(file_, nullptr);
    root_->add_child(new atom_ftyp(file_, h264_));
    mdat_ = new atom_mdat(file_);
    root_->add_child(mdat_);
    return root_->write_to_file();
}

atom_basic* mp4_muxer::moov_atom()
{
    if (build_root_atom() != 0)
        return nullptr;
    atom_basic* moov = root_->find_child_atom("moov");
    if (!moov) {
        moov = new atom_moov(file_);
        root_->add_child(moov);
    }
    if (!moov->find_child_atom("mvhd")) {
        atom_mvhd* mvhd = new atom_mvhd(file_, this);
        mvhd->parent_ = moov;
        moov->children_.insert(moov->children_.begin(), mvhd);
    }
    return moov;
}

int mp4_muxer::add_video_track(unsigned timescale, int width, int height, int codec)
{
    video_timescale_ = timescale;
    h264_ = !(codec == 7 || codec == 8 || codec == 10);
    atom_basic* moov = moov_atom();
    if (!moov)
        return -1;
    atom_trak_video_ = new atom_trak(file_, ZT_TRAK_VIDEO, codec, timescale, width, height, this);
    moov->add_child(atom_trak_video_);
    video_added_ = true;
    return 0;
}

int mp4_muxer::add_audio_track(unsigned sample_rate, int channels, int bits, int codec)
{
    audio_timescale_ = sample_rate;
    atom_basic* moov = moov_atom();
    if (!moov)
        return -1;
    atom_trak_audio_ = new atom_trak(file_, ZT_TRAK_AUDIO, codec, sample_rate, channels, bits, this);
    moov->add_child(atom_trak_audio_);
    audio_added_ = true;
    return 0;
}

int mp4_muxer::WriteFrame(void* frame, int& len)
{
    if (!file_.is_open() || file_.failed() || !frame)
        return -1;
    const uint8_t* f = static_cast<const uint8_t*>(frame);
    __ZT_FRAME_S__ head;
    std::memcpy(&head, f, sizeof head);
    if (head.FrameType == ZT_FRAME_KIND_A) {
        if (zt_g726_rate_index(head.Codec) >= 0) {
            if (!g726_.Convert(f, converted_))
                return -1;
            f = converted_.data();
            std::memcpy(&head, f, sizeof head);
        }
        // Without a sample rate there is no time scale for the track.
        if (head.AudioHead.SampleRate == 0)
            return -1;
        if (!audio_added_ && add_audio_track(head.AudioHead.SampleRate, head.AudioHead.Channels,
                                             head.AudioHead.BitsPerSample, head.Codec) != 0)
            return -1;
        const char* payload = reinterpret_cast<const char*>(f) + ZT_FRAME_HEAD_LEN;
        int n = int(head.FrameSize);
        // Devices put a header on every block; the sample keeps only the
        // sound (the private record keeps the first header for the reader).
        stripped_.clear();
        if (head.Codec != ZT_ACODEC_AAC) {
            const uint8_t* u = reinterpret_cast<const uint8_t*>(payload);
            if (zt_audio_strip_block_headers(u, size_t(n), head.AudioHead.PackLen, stripped_)) {
                payload = reinterpret_cast<const char*>(stripped_.data());
                n = int(stripped_.size());
            } else if (has_block_header(u, uint32_t(n), uint32_t(n))) {
                payload += 4;
                n -= 4;
            }
        }
        // No sound, no sample: an empty chunk would end the sound there.
        if (n <= 0 && (head.Codec == ZT_ACODEC_PCMA || head.Codec == ZT_ACODEC_PCMU))
            return 0;
        return write_sample(payload, n, reinterpret_cast<const char*>(f), MP4_PRIVATE_RECORD, head.Time,
                            head.FrameType, head.Codec);
    }
    if (!video_added_) {
        if (add_video_track(90000, head.VideoHead.Width, head.VideoHead.Height, head.Codec) != 0)
            return -1;
        if (head.VideoHead.FrameRate)
            video_fps_ = head.VideoHead.FrameRate;
    }
    return write_sample(reinterpret_cast<const char*>(f) + ZT_FRAME_HEAD_LEN, int(head.FrameSize),
                        reinterpret_cast<const char*>(f), MP4_PRIVATE_RECORD, head.Time, head.FrameType, head.Codec);
}

int mp4_muxer::write_sample(const char* data, int len, const char* head, int head_len, unsigned long long time,
                            int kind, int codec)
{
    const long long p = file_.ftell();
    atom_trak* t = kind == ZT_FRAME_KIND_A ? atom_trak_audio_ : atom_trak_video_;
    if (!t || p < 0)
        return -1;
    // A sample never overwrites the interim index: it moves on first.
    // When it cannot move (a full disk), the sample is refused: written
    // over the index it would leave other players nothing.
    uint64_t most = uint64_t(std::max(len, 0));
    if (kind != ZT_FRAME_KIND_A && zt_codec_is_startcode(unsigned(codec))) {
        // Each unit gets a 4-byte length for its start code.
        most = 0;
        zt_walk_nal_units(reinterpret_cast<const uint8_t*>(data), size_t(std::max(len, 0)),
                          [&](const uint8_t*, size_t n, bool) { most += 4 + n; });
    }
    if (index_end_ && uint64_t(p) + most > index_pos_ && write_index(most) != 0) {
        file_.mark_failed();
        return -1;
    }
    // The sample's bytes reach the disk now, so that a failing write (a
    // full disk) is the failure of this frame; what did get written of it
    // is cut off again, and the tables never name it.
    auto on_disk = [&](bool ok) {
        if (write_behind_) {
            // Earlier samples may still be in the buffer: no cutting back.
            if (!ok)
                file_.mark_failed();
            return ok;
        }
        if (ok && file_.flush() == 0)
            return true;
        // The file has failed. What was written of the sample lies before
        // the interim index, inside 'mdat': the index stays, so that other
        // players read the file when the close cannot write another one.
        file_.drop_to(p);
        if (!index_end_)
            file_.cut_at(p);
        return false;
    };
    int written;
    if (kind == ZT_FRAME_KIND_A) {
        const uint8_t* u = reinterpret_cast<const uint8_t*>(data);
        int skip = (codec == ZT_ACODEC_AAC && len >= 7 && u[0] == 0xFF && (u[1] & 0xF0) == 0xF0) ? 7 : 0;
        written = file_.write(data + skip, len - skip);
        if (!on_disk(written == len - skip))
            return -1;
        if (codec == ZT_ACODEC_AAC && t->first_frame_.empty()) {
            t->first_frame_.assign(u, u + std::min(len, t->first_frame_size_));
            journal_.add(mp4_journal_first_frame{0, 0, t->first_frame_});
        }
    } else {
        if (zt_codec_is_startcode(unsigned(codec))) {
            written = ff_avc_parse_nal_units(reinterpret_cast<const unsigned char*>(data), len, file_);
            if (!on_disk(written >= 0))
                return -1;
        } else {
            written = file_.write(data, len);
            if (!on_disk(written == len))
                return -1;
        }
        if (zt_codec_is_startcode(unsigned(codec)) && kind == ZT_FRAME_KIND_I && t->first_frame_.empty()) {
            const uint8_t* u = reinterpret_cast<const uint8_t*>(data);
            t->first_frame_.assign(u, u + std::min(len, t->first_frame_size_));
            t->first_frame_cut_ = len > t->first_frame_size_;
            journal_.add(mp4_journal_first_frame{1, uint8_t(t->first_frame_cut_), t->first_frame_});
        }
    }
    if (add_to_tables(p, written, time, kind, head, head_len) != 0)
        return -1;
    __ZT_FRAME_S__ h;
    std::memcpy(&h, head, sizeof h);
    mp4_journal_sample js;
    js.pos = uint64_t(p);
    js.written = uint32_t(written);
    js.time = time;
    js.kind = uint8_t(kind);
    js.codec = codec;
    const size_t keep = std::min<size_t>(size_t(head_len), ZT_FRAME_HEAD_LEN + size_t(h.FrameSize));
    js.head.assign(reinterpret_cast<const uint8_t*>(head), reinterpret_cast<const uint8_t*>(head) + keep);
    journal_.add(js);
    // The journal names every sample once its bytes are written (writing
    // behind: with each key frame and each second of media), so that a
    // repair keeps every whole frame.
    if (!write_behind_ || !journaled_ || kind == ZT_FRAME_KIND_I || time < last_journal_time_ ||
        time - last_journal_time_ >= 1000000) {
        // The journal names only samples whose bytes are in the file.
        if (write_behind_ && file_.flush() != 0)
            return -1;
        journal_.flush();
        last_journal_time_ = time;
        journaled_ = true;
    }
    maybe_write_index(time, kind);
    return 0;
}

void mp4_muxer::maybe_write_index(unsigned long long time, int kind)
{
    if (kind == ZT_FRAME_KIND_A || write_behind_ || file_.failed())
        return;
    const bool key = kind == ZT_FRAME_KIND_I;
    if (!index_end_) {
        if (key && write_index(0) == 0)
            index_time_ = time;
        return;
    }
    // A second of media on, so that a copy or a crash loses a second at
    // most; only an index larger than eight times the samples since waits
    // for more (a long file of a slow stream), so that rewriting it never
    // costs more than eight times the writing of the samples.
    const uint64_t since = time >= index_time_ ? time - index_time_ : UINT64_MAX;
    if (since < 1000000)
        return;
    const long long end = file_.ftell();
    if (end < 0 || 8 * (uint64_t(end) - std::min<uint64_t>(index_samples_end_, uint64_t(end))) < index_size_)
        return;
    if (write_index(0) == 0)
        index_time_ = time;
}

int mp4_muxer::write_index(uint64_t need)
{
    atom_basic* moov = root_ ? root_->find_child_atom("moov") : nullptr;
    if (!moov || !mdat_ || file_.failed() || file_.flush() != 0)
        return -1;
    const long long end = file_.ftell();
    if (end < 0)
        return -1;
    // The tables as the close would write them, then back to writing on.
    struct Mark {
        atom_trak* t;
        int64_t duration;
        int64_t last;
    };
    std::vector<Mark> marks;
    for (atom_trak* t : tracks())
        marks.push_back({t, t->duration_, t->samples().empty() ? 0 : t->samples().back().duration});
    uint64_t bytes = 0;
    finish_tracks(bytes);
    root_->write();
    root_->update_size();
    std::vector<uint8_t> box;
    serialise(moov, box);
    const size_t moov_size = box.size();
    // With the first frame heads, which date the samples for a reader
    // of a copy that has no journal.
    auto build = [&](uint64_t at) {
        box.resize(moov_size);
        free_tag(at + moov_size, box, true);
    };
    for (const Mark& m : marks) {
        m.t->delete_child_atom();
        if (!m.t->samples().empty())
            m.t->set_last_duration(m.last);
        m.t->duration_ = m.duration;
    }
    // Room for the samples until the next index is due (a second on) and
    // a half more, past the last one; on a disk short of room, none.
    const uint64_t since = uint64_t(end) - std::min<uint64_t>(index_samples_end_, uint64_t(end));
    const uint64_t room = std::max<uint64_t>(kIndexRoom, since + since / 2);
    // The old index still ends past the samples.
    const bool old = index_end_ > uint64_t(end);
    auto place = [&](uint64_t r) {
        uint64_t a = uint64_t(end) + need + r;
        if (old && a < index_end_)
            a = index_end_;
        if (old && a > index_end_ && a - index_end_ < 8)
            a = index_end_ + 8;
        return a;
    };
    uint64_t at = place(room);
    // The new index past the old; a 'free' box between them; then 'mdat'
    // reaches up to the new one, the old now inside it.
    build(at);
    bool ok = file_.write_at((long long)at, box.data(), box.size()) == 0;
    if (!ok && at != place(0)) {
        file_.cut_at(std::max<long long>(end, (long long)index_end_));
        at = place(0);
        build(at);
        ok = file_.write_at((long long)at, box.data(), box.size()) == 0;
    }
    if (ok && old && at > index_end_) {
        small_buffer<8> gap;
        gap.u32(uint32_t(at - index_end_));
        gap.fourcc("free");
        ok = file_.write_at((long long)index_end_, gap.data(), gap.size()) == 0;
    }
    if (ok) {
        small_buffer<16> h;
        atom_mdat::header(h, at - mdat_->file_pos_ - 16);
        ok = file_.write_at((long long)mdat_->file_pos_, h.data(), h.size()) == 0;
    }
    if (!ok) {
        file_.cut_at(std::max<long long>(end, (long long)index_end_));
        return -1;
    }
    index_pos_ = at;
    index_end_ = at + box.size();
    index_samples_end_ = uint64_t(end);
    index_size_ = box.size();
    return 0;
}

int mp4_muxer::add_to_tables(long long p, int written, unsigned long long time, int kind, const char* head,
                             int head_len)
{
    atom_trak* t = kind == ZT_FRAME_KIND_A ? atom_trak_audio_ : atom_trak_video_;
    if (!t)
        return -1;
    if (kind == ZT_FRAME_KIND_A) {
        if (have_last_audio_)
            t->set_last_duration(duration_ticks(last_audio_time_, time, audio_timescale_));
        t->update_samle_info(p, written, 0, false);
        last_audio_time_ = time;
        have_last_audio_ = true;
    } else {
        if (have_last_video_)
            t->set_last_duration(duration_ticks(last_video_time_, time, video_timescale_));
        t->update_samle_info(p, written, 0, kind == ZT_FRAME_KIND_I);
        last_video_time_ = time;
        have_last_video_ = true;
    }
    __ZT_FRAME_S__ h;
    std::memcpy(&h, head, sizeof h);
    if (!t->add_private_record(reinterpret_cast<const uint8_t*>(head),
                               std::min<size_t>(size_t(head_len), ZT_FRAME_HEAD_LEN + size_t(h.FrameSize))))
        return -1;
    return 0;
}

int mp4_muxer::replay(const std::vector<mp4_journal_entry>& entries, long long file_size, long long& end)
{
    const mp4_journal_first_frame* first[2] = {nullptr, nullptr};
    end = -1;
    for (const mp4_journal_entry& e : entries) {
        if (!e.is_sample) {
            first[e.first.video ? 1 : 0] = &e.first;
            continue;
        }
        const mp4_journal_sample& s = e.sample;
        __ZT_FRAME_S__ h;
        if (s.head.size() < sizeof h || s.written == 0 || (long long)(s.pos + s.written) > file_size)
            break;
        std::memcpy(&h, s.head.data(), sizeof h);
        if (s.kind == ZT_FRAME_KIND_A) {
            if (!audio_added_ &&
                add_audio_track(h.AudioHead.SampleRate, h.AudioHead.Channels, h.AudioHead.BitsPerSample, s.codec) != 0)
                return -1;
        } else if (!video_added_) {
            if (add_video_track(90000, h.VideoHead.Width, h.VideoHead.Height, s.codec) != 0)
                return -1;
            if (h.VideoHead.FrameRate)
                video_fps_ = h.VideoHead.FrameRate;
        }
        // The samples lie after the boxes the tracks' creation wrote again.
        if ((long long)s.pos < file_.ftell())
            break;
        atom_trak* t = s.kind == ZT_FRAME_KIND_A ? atom_trak_audio_ : atom_trak_video_;
        const mp4_journal_first_frame* f = first[s.kind == ZT_FRAME_KIND_A ? 0 : 1];
        if (t && f && t->first_frame_.empty()) {
            t->first_frame_ = f->bytes;
            t->first_frame_cut_ = f->cut != 0;
        }
        if (add_to_tables((long long)s.pos, int(s.written), s.time, s.kind,
                          reinterpret_cast<const char*>(s.head.data()), int(s.head.size())) != 0)
            return -1;
        end = std::max<long long>(end, (long long)(s.pos + s.written));
    }
    return end > 0 ? 0 : -1;
}

int mp4_muxer::recover(const char* path)
{
    std::vector<mp4_journal_entry> entries;
    if (!path || !mp4_journal::read(path, entries) || entries.empty())
        return -1;
    mp4_muxer m;
    if (m.file_.open_existing(path) != 0)
        return -1;
    const long long size = m.file_.size();
    long long end = -1;
    if (size <= 0 || m.replay(entries, size, end) != 0 || m.file_.truncate_to(end) != 0) {
        // Nothing usable: the boxes are dropped unwritten.
        if (m.root_) {
            m.root_->delete_child_atom();
            delete m.root_;
        }
        m.reset();
        m.file_.close();
        return -1;
    }
    if (m.close() != 0)
        return -1;
    mp4_journal::remove_of(path);
    return 0;
}

void mp4_muxer::free_tag(uint64_t at, std::vector<uint8_t>& out, bool first)
{
    std::vector<atom_trak*> with;
    for (atom_trak* t : tracks())
        if (t->private_data_.size() >= size_t(MP4_PRIVATE_RECORD))
            with.push_back(t);
    if (with.empty())
        return;
    auto records = [first](atom_trak* t) { return first ? size_t(MP4_PRIVATE_RECORD) : t->private_data_.size(); };
    const size_t base = out.size();
    uint64_t total = 16;
    for (atom_trak* t : with)
        total += 24 + records(t);
    small_buffer<24> h;
    h.u32(uint32_t(total));
    h.fourcc("free");
    h.u32(uint32_t(with.size()));
    h.u32(first ? 1 : 0);
    out.insert(out.end(), h.data(), h.data() + h.size());
    for (atom_trak* t : with) {
        small_buffer<24> e;
        e.u32(t->track_id_);
        e.u32(uint32_t(first ? 1 : t->samples().size()));
        e.u32(uint32_t(records(t)));
        e.u32(0);
        e.u64(at + (out.size() - base));
        out.insert(out.end(), e.data(), e.data() + e.size());
        out.insert(out.end(), t->private_data_.begin(), t->private_data_.begin() + long(records(t)));
    }
}

int mp4_muxer::finish_file()
{
    atom_basic* moov = root_->find_child_atom("moov");
    if (!moov || !mdat_)
        return 0;
    if (file_.flush() != 0)
        return -1;
    const long long e = file_.ftell();
    if (e < 0)
        return -1;
    root_->write();
    root_->update_size();
    std::vector<uint8_t> box;
    serialise(moov, box);
    const size_t moov_size = box.size();
    auto build = [&](uint64_t at) {
        box.resize(moov_size);
        free_tag(at + moov_size, box);
    };
    auto reach = [&](uint64_t at) {
        small_buffer<16> h;
        atom_mdat::header(h, at - mdat_->file_pos_ - 16);
        return file_.write_at((long long)mdat_->file_pos_, h.data(), h.size()) == 0;
    };
    const uint64_t end = uint64_t(e);
    build(end);
    // Right after the samples, when that leaves the interim index whole
    // until the new one is complete.
    if (!index_end_ || end + box.size() <= index_pos_ || end >= index_end_) {
        if (file_.write_at((long long)end, box.data(), box.size()) != 0 || !reach(end))
            return -1;
        return file_.cut_at((long long)(end + box.size()));
    }
    // Else past the interim index first (which then lies inside 'mdat'),
    // and only then moved to the samples: at every step the file reads.
    const uint64_t past = index_end_;
    build(past);
    if (file_.write_at((long long)past, box.data(), box.size()) != 0 || !reach(past)) {
        file_.cut_at((long long)past);
        return -1;
    }
    build(end);
    // The part before the copy first: only it may need room on the disk.
    const size_t front = size_t(std::min<uint64_t>(box.size(), past - end));
    if (file_.write_at((long long)end, box.data(), front) != 0)
        return 0; // finished, with the old index inside 'mdat'
    if (front < box.size() && file_.write_at((long long)past, box.data() + front, box.size() - front) != 0)
        return -1;
    if (!reach(end))
        return -1;
    return file_.cut_at((long long)(end + box.size()));
}

void mp4_muxer::finish_tracks(uint64_t& bytes)
{
    bytes = 0;
    for (atom_trak* t : tracks()) {
        // The last sample lasts as long as the one before it.
        const auto& s = t->samples();
        if (s.size() >= 2) {
            t->set_last_duration(s[s.size() - 2].duration);
        } else if (s.size() == 1) {
            long long d = 0;
            if (t->trak_type_ == ZT_TRAK_VIDEO)
                d = video_fps_ > 0 ? 90000 / video_fps_ : 3600;
            else if (t->codec_ == ZT_ACODEC_AAC)
                d = 1024;
            else if (t->codec_ == ZT_ACODEC_PCMA || t->codec_ == ZT_ACODEC_PCMU)
                d = s[0].size / std::max<uint32_t>(t->channels_, 1);
            t->set_last_duration(d);
        }
        t->build_chunks_write();
        if (t->raw_audio())
            t->duration_ = t->raw_samples(t->total_bytes_);
        t->build_atoms();
        bytes += t->total_bytes_;
    }
}

int mp4_muxer::close()
{
    int rc = 0;
    bool finished = false;
    bool held = false;
    for (atom_trak* t : tracks())
        held = held || !t->samples().empty();
    if (root_) {
        uint64_t bytes = 0;
        finish_tracks(bytes);
        if (file_.failed())
            rc = -1;
        // A file that lost frames (a full disk) is still finished with
        // what it holds once there is room; else it keeps its interim
        // index, and its journal for the repair.
        finished = finish_file() == 0 && !(write_behind_ && file_.failed());
        if (!finished)
            rc = -1;
        root_->delete_child_atom();
        delete root_;
    }
    reset();
    // A file finished in order needs no journal; one that could not be
    // finished keeps it for its repair.
    if (file_.close() != 0)
        rc = -1, finished = false;
    // A file that got no frame (the disk was full from its start) is no
    // recording: no player opens it.
    if (!held && !path_.empty()) {
        ::unlink(path_.c_str());
        finished = true;
    }
    path_.clear();
    if (finished)
        journal_.remove();
    else
        journal_.abandon();
    return rc;
}

void mp4_muxer::reset()
{
    root_ = nullptr;
    mdat_ = nullptr;
    atom_trak_audio_ = atom_trak_video_ = nullptr;
    audio_timescale_ = 0;
    video_timescale_ = 90000;
    last_video_time_ = last_audio_time_ = 0;
    have_last_video_ = have_last_audio_ = false;
    video_fps_ = 25;
    h264_ = true;
    next_track_id_ = 1;
    video_added_ = audio_added_ = false;
    last_journal_time_ = 0;
    journaled_ = false;
    index_pos_ = index_end_ = index_samples_end_ = index_size_ = index_time_ = 0;
    converted_.clear();
    converted_.shrink_to_fit();
    stripped_.clear();
    stripped_.shrink_to_fit();
}
