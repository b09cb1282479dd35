/*
 * Opens a recording, gives back its frames one by one and seeks in it by time or key frame.
 * open_as parses the boxes into a tree, then do_after_read_all picks the tracks and prepares one
 * of two ways of reading. Plain files have a 48-byte record per sample, and the file position
 * decides what ReadFrame returns next, so a seek moves the file. Fragmented files get sample lists
 * from their 'moof' boxes, and two cursors decide instead. The track pointers lead into the tree
 * and are valid until close.
 */
#include "mp4_demuxer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

#include "../include/avio.h"
#include "RecordFile/AudioBlocks.h"
#include "atom_free.h"
#include "atom_hdlr.h"
#include "atom_mdhd.h"
#include "atom_mdia.h"
#include "atom_minf.h"
#include "atom_moov.h"
#include "atom_mvex.h"
#include "atom_stbl.h"
#include "atom_stco.h"
#include "atom_stsc.h"
#include "atom_stsd.h"
#include "atom_stss.h"
#include "atom_stsz.h"
#include "atom_stts.h"
#include "atom_tkhd.h"
#include "get_bits.h"
#include "mp4_muxer.h"
#include "zt_frame.h"

namespace {

bool is(const uint8_t* t, const char* s) { return std::memcmp(t, s, 4) == 0; }

// The box object for a type the reader knows, or null. `container` tells
// whether a failure inside it is a failure of the whole tree.
atom_basic* make_box(mp4file& f, const uint8_t* t, bool& container)
{
    container = false;
    char type[5] = {char(t[0]), char(t[1]), char(t[2]), char(t[3]), 0};
    if (is(t, "moov")) { container = true; return new atom_moov(f); }
    if (is(t, "trak")) { container = true; return new atom_trak(f, ZT_TRAK_UNKNOWN, 0, 0, 0, 0, nullptr); }
    if (is(t, "mdia")) { container = true; return new atom_mdia(f); }
    if (is(t, "minf")) { container = true; return new atom_minf(f); }
    if (is(t, "stbl")) { container = true; return new atom_stbl(f); }
    if (is(t, "mvex")) { container = true; return new atom_mvex(f); }
    if (is(t, "tkhd")) return new atom_tkhd(f, nullptr);
    if (is(t, "mdhd")) return new atom_mdhd(f, nullptr);
    if (is(t, "hdlr")) return new atom_hdlr(f, nullptr);
    if (is(t, "stsd")) return new atom_stsd(f, nullptr);
    if (is(t, "stts")) return new atom_stts(f, nullptr);
    if (is(t, "stss")) return new atom_stss(f, nullptr);
    if (is(t, "stsc")) return new atom_stsc(f, nullptr);
    if (is(t, "stsz")) return new atom_stsz(f, nullptr);
    if (is(t, "stco")) return new atom_stco(f, nullptr, "stco");
    if (is(t, "co64")) return new atom_stco(f, nullptr, "co64");
    if (is(t, "trex")) return new atom_trex(f);
    if (is(t, "free")) return new atom_free(f);
    // No fields of these are read here, but the plain box keeps its type and file_pos_, by which
    // 'mdat' is found later.
    if (is(t, "ftyp") || is(t, "mvhd") || is(t, "vmhd") || is(t, "smhd") || is(t, "mdat") || is(t, "dinf"))
        return new atom_basic(f, type);
    // The caller passes over a box of another type by its size.
    return nullptr;
}

// size counts the head too, so the payload has size - header bytes; header is 8, or 16 with a
// 64-bit length.
struct BoxHead {
    uint64_t size;
    uint32_t header;
    uint8_t type[4];
};

// 1 read, 0 no whole head before end or the file ended, -1 malformed.
int read_box_head(mp4file& file, long long pos, long long end, BoxHead& h)
{
    if (pos + 8 > end || file.fseek(pos, SEEK_SET) != 0)
        return 0;
    uint8_t b[16];
    if (file.read(reinterpret_cast<char*>(b), 8) != 1)
        return 0;
    std::memcpy(h.type, b + 4, 4);
    h.size = mp4_rb32(b);
    h.header = 8;
    // A 32-bit size of 1 says that the real size follows the type as 64 bits.
    if (h.size == 1) {
        if (end - pos < 16 || file.read(reinterpret_cast<char*>(b + 8), 8) != 1)
            return -1;
        h.size = mp4_rb64(b + 8);
        h.header = 16;
    }
    if (h.size == 8)
        return 1;
    // A size smaller than the head, 0 included, is malformed. What is accepted has at least 8
    // bytes, so loops that step by size move forward.
    if (h.size < h.header)
        return -1;
    return 1;
}

// The next box at or after pos, passing over empty ones (a head alone):
// what read_box_head gives for it.
int next_box(mp4file& file, long long& pos, long long end, BoxHead& h)
{
    for (;;) {
        int r = read_box_head(file, pos, end, h);
        // pos stays on the head of the box returned, and callers reckon the payload from pos +
        // h.header.
        if (r != 1 || h.size != 8)
            return r;
        pos += 8;
    }
}

// A field of a fragment box that its flags may leave out: the 32 bits at
// `at` (moving past them; 0 past the payload's end) when flag is set,
// otherwise dflt.
uint32_t optional32(const std::vector<uint8_t>& p, size_t& at, uint32_t flags, uint32_t flag, uint32_t dflt)
{
    if (!(flags & flag))
        return dflt;
    uint32_t v = at + 4 <= p.size() ? mp4_rb32(p.data() + at) : 0;
    // Moves on even when the field was not there, so that at > p.size() tells the caller that the
    // payload was too short.
    at += 4;
    return v;
}

} // namespace

// Reads the boxes from the current file position up to end as children of parent; containers come
// back here through their own read. A malformed head, a box that is too long or a failed container
// gives -1. A leaf box that fails stays in the tree and reading goes on.
int mp4_demuxer::read_atom_tag(atom_basic* parent, mp4file& file, long long end, atom_trak* trak)
{
    long long pos = file.ftell();
    for (;;) {
        BoxHead h;
        int r = next_box(file, pos, end, h);
        if (r == 0)
            break;
        if (r < 0)
            return -1;
        // A box reaching past its parent (or past the end of the file: a
        // file whose writer stopped) is not read as if it were whole. Our
        // private 'free' box comes last: cut short, its whole records are
        // still good, and the boxes before it are complete.
        if (h.size > uint64_t(end - pos)) {
            // The root is the one box with neither parent nor type; open_as makes it with a null
            // type.
            const bool root = !parent->parent_ && !parent->type_[0];
            if (!root || !is(h.type, "free") || end - pos < h.header)
                return -1;
            atom_free* tail = new atom_free(file);
            parent->add_child(tail);
            // Tells do_after_read_all that records may be missing and have to be completed from
            // the sample tables.
            tail->cut_ = true;
            tail->file_pos_ = uint64_t(pos) + h.header;
            if (file.fseek(pos + h.header, SEEK_SET) != 0)
                return -1;
            // Gets the bytes that are there, not the size the head claims. Its result does not
            // matter: whole records read so far count.
            tail->read(end - pos - h.header, trak);
            pos = end;
            break;
        }
        if (is(h.type, "moof") && !parent->parent_ && !parent->type_[0]) {
            parent->fragmented_ = true;
            // The file position is left on the first 'moof', because parse_default_atom starts
            // from wherever the file stands.
            file.fseek(pos, SEEK_SET);
            return 0;
        }
        bool container = false;
        atom_basic* box = make_box(file, h.type, container);
        if (box) {
            // Goes into the tree before it is read, so that close also frees a box whose read
            // fails.
            parent->add_child(box);
            box->file_pos_ = uint64_t(pos) + h.header;
            if (file.fseek(pos + h.header, SEEK_SET) != 0)
                return -1;
            int rc = box->read((long long)(h.size - h.header), trak);
            if (rc != 0 && container)
                return -1;
        }
        // Steps by the size in the head, wherever the box's own read left the file position.
        pos += (long long)h.size;
    }
    file.fseek(std::min(pos, end), SEEK_SET);
    return 0;
}

// Turns 4-byte NAL lengths into start codes in place, which works because both take 4 bytes: 00 00
// 00 02 before two bytes becomes 00 00 00 01. The lengths must end exactly at len, otherwise the
// result is false and the units before the bad one are already changed.
bool zt_write_mp4_to_annexb(uint8_t* data, size_t len)
{
    if (len < 4)
        return false;
    size_t pos = 0;
    while (pos + 4 <= len) {
        uint32_t d = mp4_rb32(data + pos);
        // Compared with what is left behind the length field, so that a huge length cannot wrap
        // the sum.
        if (d > len - pos - 4)
            return false;
        data[pos] = data[pos + 1] = data[pos + 2] = 0;
        data[pos + 3] = 1;
        pos += 4 + d;
    }
    return pos == len;
}

// --- open and close ------------------------------------------------------------

void mp4_demuxer::close()
{
    if (root_) {
        root_->delete_child_atom();
        delete root_;
        root_ = nullptr;
    }
    // The tracks and 'trex' boxes were part of the tree just deleted, so no pointer to them may
    // stay.
    audio_ = video_ = skipped_ = nullptr;
    audio_trex_ = video_trex_ = nullptr;
    cur_track_ = nullptr;
    audio_samples_.clear();
    video_samples_.clear();
    audio_cursor_ = video_cursor_ = 0;
    mark_next_frame_ = true;
    pending_jump_ = 0;
    fps_ = 0;
    growing_ = false;
    path_.clear();
    journal_.clear();
    file_.close();
}

// Gives -5 for a file with IMKH in its first 64 bytes, 0 for one with ZTFm in its last 64 and -6
// for others, also those under 64 bytes. open_as turns away only the -5. The file is put back to
// its start.
int mp4_demuxer::get_mp4_file_type()
{
    int rc = -6;
    long long size = file_.size();
    if (size >= 64) {
        char b[65] = {0};
        static const char kHead[] = "IMKH", kTail[] = "ZTFm";
        if (file_.fseek(0, SEEK_SET) == 0 && file_.read(b, 64) == 1 && std::search(b, b + 64, kHead, kHead + 4) != b + 64) {
            rc = -5;
        } else if (file_.fseek(size - 64, SEEK_SET) == 0 && file_.read(b, 64) == 1 &&
                   std::search(b, b + 64, kTail, kTail + 4) != b + 64) {
            rc = 0;
        }
    }
    file_.fseek(0, SEEK_SET);
    return rc;
}

int mp4_demuxer::open(const char* path) { return open_as(path, false); }

int mp4_demuxer::open_growing(const char* path)
{
    // The writer moves its interim index on while we read it: a torn read
    // is tried again.
    int rc = -1;
    for (int attempt = 0; attempt < 3 && rc != 0; ++attempt) {
        rc = open_as(path, true);
        // These results end the tries early; -1, which a torn index or journal gives, is worth
        // another one.
        if (rc == -2 || rc == -3 || rc == -5)
            break;
    }
    return rc;
}

int mp4_demuxer::open_as(const char* path, bool growing)
{
    // Clears path_, so path must not point into it.
    close();
    int rc = file_.open(path, true);
    if (rc != 0)
        return rc;
    // This size is the limit for the whole open. What a writer appends meanwhile is not seen until
    // the next refresh.
    file_size_ = file_.size();
    if (get_mp4_file_type() == -5) {
        close();
        return -5;
    }
    growing_ = growing;
    path_ = path;
    try {
        // A growing file gets its samples from the journal, so without entries there is nothing to
        // open. The journal may name bytes beyond file_size_; take_journal stops at those.
        if (growing && (!mp4_journal::read(path, journal_) || journal_.empty())) {
            close();
            return -1;
        }
        root_ = new atom_basic(file_, nullptr);
        file_.fseek(0, SEEK_SET);
        rc = read_atom_tag(root_, file_, file_size_, nullptr);
        if (rc == 0)
            rc = do_after_read_all(file_size_);
    } catch (const std::bad_alloc&) {
        rc = -1;
    }
    // Only take_journal needs the entries; the memory is given back here, not at close.
    journal_.clear();
    journal_.shrink_to_fit();
    if (rc != 0) {
        close();
        return -1;
    }
    return 0;
}

// Opens a growing file again to see its new samples and goes on at the same place. When it fails
// the demuxer is closed. Once the finished file was opened through open, growing_ is false and
// further calls return -1.
int mp4_demuxer::refresh()
{
    if (!growing_ || !root_)
        return -1;
    // All that close resets has to be saved first; path is a copy because opening clears path_.
    const std::string path = path_;
    const long long pos = file_.ftell();
    const uint64_t jump = pending_jump_;
    const bool mark = mark_next_frame_;
    const size_t video_at = video_ ? video_->read_cursor_ : 0, audio_at = audio_ ? audio_->read_cursor_ : 0;
    // Closed in the meantime: the finished file has the same samples at the
    // same places. A writer gone without closing it leaves no more to come.
    const bool held = mp4file::held_by_writer(path.c_str());
    // open_growing is tried just while a writer holds the file; if it is not held or that fails,
    // the file is opened as a finished one.
    if ((!held || open_growing(path.c_str()) != 0) && open(path.c_str()) != 0)
        return -1;
    // The position carries over because samples already written keep their offsets.
    if (pos < 0 || file_.fseek(pos, SEEK_SET) != 0) {
        close();
        return -1;
    }
    // A seek to a refresh frame may be half done, its key frame still to be read or the jump still
    // to be made.
    pending_jump_ = jump;
    mark_next_frame_ = mark;
    if (video_)
        video_->read_cursor_ = video_at;
    if (audio_)
        audio_->read_cursor_ = audio_at;
    return 0;
}

const uint8_t* mp4_demuxer::record(atom_trak* t, size_t i) const
{
    // Null when record i is not there in full, so a cut last record counts as missing.
    if (!t || (i + 1) * MP4_PRIVATE_RECORD > t->private_data_.size())
        return nullptr;
    return t->private_data_.data() + i * MP4_PRIVATE_RECORD;
}

// Chooses the tracks and gives each sample its record, from the 'free' box, the journal or the
// tables. The order matters: records are completed before usable compares their number with the
// samples, and the key index is built last because it reads the records. Without usable video the
// open fails; sound that is not usable is only set aside.
int mp4_demuxer::do_after_read_all(long long size)
{
    std::vector<atom_basic*> traks;
    root_->find_all_child_atom("trak", traks);
    for (atom_basic* b : traks) {
        atom_trak* t = static_cast<atom_trak*>(b);
        // With several tracks of a type the last one is taken.
        if (t->trak_type_ == ZT_TRAK_VIDEO)
            video_ = t;
        else if (t->trak_type_ == ZT_TRAK_AUDIO)
            audio_ = t;
    }
    if (!video_)
        return -1;
    if (root_->fragmented_) {
        std::vector<atom_basic*> trexes;
        root_->find_all_child_atom("trex", trexes);
        for (atom_basic* b : trexes) {
            atom_trex* x = static_cast<atom_trex*>(b);
            if (audio_ && x->track_id_ == audio_->track_id_)
                audio_trex_ = x;
            if (x->track_id_ == video_->track_id_)
                video_trex_ = x;
        }
        // The fragment headers fall back on the values of 'trex', so video without one cannot be
        // parsed.
        if (!video_trex_)
            return -1;
        return parse_fmp4_file(size);
    }
    std::vector<atom_basic*> frees;
    root_->find_all_child_atom("free", frees);
    if (growing_) {
        // The interim index has no frame heads and lags the journal: the
        // journal names the samples.
        if (!take_journal(video_))
            return -1;
        if (audio_ && !take_journal(audio_)) {
            skipped_ = audio_;
            audio_ = nullptr;
        }
        // take_journal has set the records already; emptying the list keeps the 'free' boxes from
        // replacing them.
        frees.clear();
    }
    // The interim index of a file whose writer did not finish it has the
    // first record of each track only.
    bool interim = false;
    for (atom_basic* b : frees) {
        atom_free* f = static_cast<atom_free*>(b);
        if (f->entries_.empty())
            continue;
        // Only the first 'free' box with entries is used. Its records are moved into the tracks
        // with the same number, not copied.
        interim = f->first_only_;
        for (atom_trak* t : {video_, audio_}) {
            if (!t)
                continue;
            for (mp4_private_entry& e : f->entries_)
                if (e.track_id == t->track_id_)
                    t->private_data_ = std::move(e.data);
        }
        break;
    }
    // Its journal names more (and every frame head): the caller finishes
    // the file from it.
    if (interim && !growing_ && !path_.empty() && ::access(mp4_journal::path_of(path_.c_str()).c_str(), F_OK) == 0)
        return -1;
    // A cut 'free' box lost the records of the last samples, an interim
    // index has only the first: the sample tables tell what the others are.
    for (atom_basic* b : frees)
        if (static_cast<atom_free*>(b)->cut_ || interim) {
            if (!complete_records(video_))
                return -1;
            // Sound without complete records moves to skipped_, so ReadFrame can still step over
            // its bytes between the video samples.
            if (audio_ && !complete_records(audio_)) {
                skipped_ = audio_;
                audio_ = nullptr;
            }
            break;
        }
    // Every sample needs its record; records that do not match the samples
    // are another writer's data, not ours.
    auto usable = [&](atom_trak* t) {
        // Usable means samples exist, the first record begins with the frame magic and there is
        // exactly one record per sample: 100 samples need 4800 bytes.
        const uint8_t* r = record(t, 0);
        return !t->read_samples_.empty() && r && std::memcmp(r, ZT_FRAME_MAGIC, 4) == 0 &&
               t->private_data_.size() == t->read_samples_.size() * MP4_PRIVATE_RECORD;
    };
    if (!usable(video_))
        return -1;
    if (audio_ && !usable(audio_)) {
        skipped_ = audio_;
        audio_ = nullptr;
    }
    // Reading goes by file position, so the file has to stand at the first media byte when the
    // open is done.
    atom_basic* mdat = root_->find_child_atom("mdat");
    if (!mdat || file_.fseek((long long)mdat->file_pos_, SEEK_SET) != 0)
        return -1;
    build_key_index();
    return 0;
}

// Replaces the track's samples and records by those of the journal. The track is changed only at
// the very end, so a false result leaves it as it was.
bool mp4_demuxer::take_journal(atom_trak* t)
{
    const bool video = t->trak_type_ == ZT_TRAK_VIDEO;
    std::vector<mp4_read_sample> samples;
    std::vector<uint8_t> records;
    std::vector<uint64_t> times;
    for (const mp4_journal_entry& e : journal_) {
        const mp4_journal_sample& s = e.sample;
        // Both tracks share one journal: the video track takes the samples that are not of kind A,
        // the sound track those that are.
        if (!e.is_sample || (s.kind == ZT_FRAME_KIND_A) == video)
            continue;
        // Stops at the first entry with a short head, a size out of range or bytes not yet in the
        // file. Passing over it instead would shift the numbers of all later samples against the
        // index.
        if (s.head.size() < ZT_FRAME_HEAD_LEN || s.written == 0 || s.written > uint32_t(INT32_MAX) ||
            s.pos + s.written > uint64_t(file_size_))
            break;
        // The tables the interim index has so far name the same samples.
        const size_t i = samples.size();
        // A different offset under the same number means that journal and index do not belong
        // together.
        if (i < t->read_samples_.size() && t->read_samples_[i].offset != s.pos)
            return false;
        samples.push_back(mp4_read_sample{uint32_t(video ? (s.kind == ZT_FRAME_KIND_A ? 'P' : s.kind) : 'A'),
                                          int32_t(s.written), s.pos, 0});
        uint8_t rec[MP4_PRIVATE_RECORD] = {0};
        std::memcpy(rec, s.head.data(), std::min<size_t>(s.head.size(), MP4_PRIVATE_RECORD));
        records.insert(records.end(), rec, rec + MP4_PRIVATE_RECORD);
        times.push_back(s.time);
    }
    if (samples.empty() || std::memcmp(records.data(), ZT_FRAME_MAGIC, 4) != 0)
        return false;
    const uint32_t scale = t->media_timescale_ ? t->media_timescale_ : 90000;
    // Journal times are microseconds, durations are in the track's timescale: 40000 at 90000 ticks
    // a second gives 3600. If the time does not rise, the duration stays 0.
    for (size_t i = 0; i + 1 < samples.size(); ++i)
        if (times[i + 1] > times[i])
            samples[i].duration = zt_rescale_near(int64_t(times[i + 1] - times[i]), scale, 1000000);
    // No later sample tells how long the last one lasts, so it takes the duration of the one
    // before.
    if (samples.size() >= 2)
        samples.back().duration = samples[samples.size() - 2].duration;
    t->read_samples_ = std::move(samples);
    t->private_data_ = std::move(records);
    return true;
}

// Appends records until there is one per sample, copying the head of the last record and
// correcting what changes from frame to frame. Fails without a timescale, for sound without any
// record, or for a video codec it does not know.
bool mp4_demuxer::complete_records(atom_trak* t)
{
    const size_t n = t->read_samples_.size();
    const size_t have = t->private_data_.size() / MP4_PRIVATE_RECORD;
    if (have >= n)
        return true;
    const bool video = t == video_;
    const uint32_t scale = t->media_timescale_;
    if (!scale || (!video && have == 0))
        return false;
    // The pattern for the missing heads: the last record that is there, or
    // what the video track's tables and sample entry say.
    uint8_t rec[MP4_PRIVATE_RECORD] = {0};
    __ZT_FRAME_S__ h;
    std::memset(&h, 0, sizeof h);
    if (have) {
        std::memcpy(rec, record(t, have - 1), MP4_PRIVATE_RECORD);
        std::memcpy(&h, rec, sizeof h);
    } else {
        std::memcpy(h.Magic, ZT_FRAME_MAGIC, 4);
        switch (t->codec_id_) {
        case MP4_CODEC_H264: h.Codec = ZT_VCODEC_H264; break;
        case MP4_CODEC_H265: h.Codec = ZT_VCODEC_H265; break;
        case MP4_CODEC_MJPEG: h.Codec = ZT_VCODEC_JPEG; break;
        default: return false;
        }
        // Chosen so that the numbering below gives the first made-up frame the number 0.
        h.FrameNo = -1;
        h.VideoHead.Width = uint16_t(t->video_width_);
        h.VideoHead.Height = uint16_t(t->video_height_);
        const int64_t first = t->read_samples_[0].duration;
        // Ticks per second over ticks per frame, rounded: 90000 and 3600 give 25. The field has 8
        // bits, hence the limit of 255; without a duration 25 is assumed.
        h.VideoHead.FrameRate = uint8_t(first > 0 ? std::min<int64_t>(255, (scale + first / 2) / first) : 25);
    }
    if (!video)
        std::memset(rec + ZT_FRAME_HEAD_LEN, 0, 8);
    const bool adts = !video && h.Codec == ZT_ACODEC_AAC && rec[ZT_FRAME_HEAD_LEN] == 0xFF;
    if (adts)
        std::memcpy(rec + ZT_FRAME_HEAD_LEN, record(t, have - 1) + ZT_FRAME_HEAD_LEN, 7);
    // Times run on from the pattern by the durations of the table.
    const uint64_t base = have ? h.Time : 0;
    // Starts at the sample of the pattern, so that its duration is the first one added to its
    // time.
    const size_t from = have ? have - 1 : 0;
    int64_t ticks = 0;
    const int32_t number = h.FrameNo;
    try {
        // Drops an incomplete record at the end, behind which the new ones would not lie on a
        // multiple of 48.
        t->private_data_.resize(have * MP4_PRIVATE_RECORD);
        for (size_t i = from; i < n; ++i) {
            if (i > from)
                ticks += t->read_samples_[i - 1].duration;
            if (i < have)
                continue;
            const mp4_read_sample& s = t->read_samples_[i];
            const uint64_t time = base + uint64_t(zt_rescale_near(ticks, 1000000, scale));
            h.Time = h.Pts = time;
            // With three records of which the last has number 7, sample 3 gets 8. Without records
            // sample 0 gets -1 + 0 + 1 = 0.
            h.FrameNo = number + int32_t(i - from) + (have ? 0 : 1);
            if (video) {
                h.FrameType = s.kind == 'I' ? ZT_FRAME_KIND_I : ZT_FRAME_KIND_P;
                h.FrameSize = uint32_t(s.size);
                // This flag and the reference distance belong to the frame the pattern was taken
                // from and must not spread to the others.
                h.Flags &= uint8_t(~ZT_FRAME_FLAG_DECODE_ONLY);
                h.VideoHead.Flags &= uint16_t(~(0x7FFu << ZT_VFLAG_REF_DIST_SHIFT));
            } else {
                h.FrameType = ZT_FRAME_KIND_A;
                const uint32_t len = uint32_t(s.size) + (adts ? 7 : 0);
                h.FrameSize = len;
                h.AudioHead.PackLen = uint16_t(len);
                if (adts) {
                    uint8_t* a = rec + ZT_FRAME_HEAD_LEN;
                    a[3] = uint8_t((a[3] & 0xFC) | ((len >> 11) & 3));
                    a[4] = uint8_t(len >> 3);
                    a[5] = uint8_t(((len & 7) << 5) | (a[5] & 0x1F));
                }
            }
            std::memcpy(rec, &h, sizeof h);
            t->private_data_.insert(t->private_data_.end(), rec, rec + MP4_PRIVATE_RECORD);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Lists the places a seek may go to. key_offset is where reading starts and offset where the
// wanted frame lies; they differ for a refresh frame that needs an earlier key frame. Each video
// sample must have its record, which usable has made sure of.
void mp4_demuxer::build_key_index()
{
    atom_trak* v = video_;
    v->key_index_.clear();
    const size_t n = v->read_samples_.size();
    size_t keys = 0;
    for (size_t i = 0; i < n; ++i) {
        // Byte 4 of a record, right behind the magic, is the frame type.
        char kind = char(record(v, i)[4]);
        if (kind == ZT_FRAME_KIND_I || kind == ZT_FRAME_KIND_V)
            ++keys;
    }
    auto time_of = [&](size_t i) {
        __ZT_FRAME_S__ h;
        std::memcpy(&h, record(v, i), sizeof h);
        return h.Time;
    };
    auto* stss = static_cast<atom_stss*>(v->find_child_atom("stss"));
    if (stss && !stss->entries_.empty() && stss->entries_.size() == keys) {
        for (uint32_t s : stss->entries_) {
            if (s == 0 || s > n)
                continue;
            uint64_t off = v->read_samples_[s - 1].offset;
            v->key_index_.push_back(mp4_key_entry{time_of(s - 1), off, off, 0});
        }
    } else {
        uint64_t key = 0;
        for (size_t i = 0; i < n; ++i) {
            char kind = char(record(v, i)[4]);
            uint64_t off = v->read_samples_[i].offset;
            if (kind == ZT_FRAME_KIND_I) {
                key = off;
                v->key_index_.push_back(mp4_key_entry{time_of(i), off, off, 0});
            } else if (kind == ZT_FRAME_KIND_V) {
                v->key_index_.push_back(mp4_key_entry{time_of(i), off, key ? key : off, 0});
            }
        }
    }
    // A recording that begins with a key frame followed by a refresh frame:
    // that key frame only serves as reference.
    if (n >= 2 && record(v, 1)[4] == ZT_FRAME_KIND_V && !v->key_index_.empty()) {
        // False is the marking state: read_own_video then sets the decode-only flag on the next
        // video frame and turns this back to true.
        mark_next_frame_ = false;
        v->key_index_.front().reference_only = 1;
    }
}

// --- fragmented files -----------------------------------------------------------

int mp4_demuxer::parse_default_atom(long long end)
{
    long long pos = file_.ftell();
    for (;;) {
        BoxHead h;
        int r = next_box(file_, pos, end, h);
        if (r == 0)
            break;
        if (r < 0)
            return -1;
        // The end of a file whose writer stopped: what follows is incomplete.
        if (h.size > uint64_t(end - pos))
            break;
        const long long body = pos + h.header;
        const long long box_end = pos + (long long)h.size;
        std::vector<uint8_t> p;
        if (is(h.type, "moof")) {
            cur_track_ = nullptr;
            // Until a run was read, the data of the fragment counts from the start of its 'moof'.
            moof_start_ = data_end_ = uint64_t(pos);
            file_.fseek(body, SEEK_SET);
            if (parse_default_atom(box_end) != 0)
                return -1;
        } else if (is(h.type, "traf")) {
            file_.fseek(body, SEEK_SET);
            if (parse_default_atom(box_end) != 0)
                return -1;
        } else if (is(h.type, "tfhd")) {
            if (!mp4_read_payload(file_, box_end - body, p) || p.size() < 8)
                return -1;
            uint32_t flags = mp4_rb32(p.data()) & 0xFFFFFF;
            uint32_t id = mp4_rb32(p.data() + 4);
            atom_trex* x = nullptr;
            if (video_ && id == video_->track_id_) {
                cur_track_ = video_;
                x = video_trex_;
            } else if (audio_ && id == audio_->track_id_) {
                cur_track_ = audio_;
                x = audio_trex_;
            }
            // A fragment of a track other than the two chosen, or of one without its 'trex', fails
            // the whole parse.
            if (!cur_track_ || !x)
                return -1;
            size_t at = 8;
            if (flags & 0x000001) {
                base_data_offset_ = at + 8 <= p.size() ? mp4_rb64(p.data() + at) : 0;
                at += 8;
            } else if (flags & 0x020000) {
                base_data_offset_ = moof_start_;
            } else {
                // With neither an explicit base nor the 'moof' flag the data goes on where the
                // last run ended, or starts at the 'moof' for the first one.
                base_data_offset_ = data_end_;
            }
            sample_description_index_ = optional32(p, at, flags, 0x000002, x->default_sample_description_index_);
            default_duration_ = optional32(p, at, flags, 0x000008, x->default_sample_duration_);
            default_size_ = optional32(p, at, flags, 0x000010, x->default_sample_size_);
            default_flags_ = optional32(p, at, flags, 0x000020, x->default_sample_flags_);
            // Unless a 'tfdt' follows, the fragment goes on at the time the track's last run
            // ended.
            base_decode_time_ = cur_track_ == video_ ? video_next_time_ : audio_next_time_;
        } else if (is(h.type, "tfdt")) {
            if (!mp4_read_payload(file_, box_end - body, p) || p.size() < 8)
                return -1;
            // Version 1 has a 64-bit time, version 0 one of 32 bits.
            base_decode_time_ = p[0] == 1 && p.size() >= 12 ? mp4_rb64(p.data() + 4) : mp4_rb32(p.data() + 4);
        } else if (is(h.type, "trun")) {
            if (!cur_track_)
                return -1;
            if (!mp4_read_payload(file_, box_end - body, p) || p.size() < 8)
                return -1;
            uint32_t flags = mp4_rb32(p.data()) & 0xFFFFFF;
            uint32_t count = mp4_rb32(p.data() + 4);
            size_t at = 8;
            const int32_t data_offset = int32_t(optional32(p, at, flags, 0x000001, 0));
            const bool have_first = flags & 0x000004;
            const uint32_t first_flags = optional32(p, at, flags, 0x000004, 0);
            const bool video = cur_track_ == video_;
            auto& list = video ? video_samples_ : audio_samples_;
            // The offset of a run is signed, so the sum is made in signed numbers.
            uint64_t offset = uint64_t(int64_t(base_data_offset_) + data_offset);
            uint64_t time = base_decode_time_;
            uint32_t since_key = list.empty() ? 0 : list.back().since_key + 1;
            // An empty run adds nothing; parsing goes on.
            for (uint32_t i = 0; i < count; ++i) {
                // The count comes from the file. A table shorter than it ends the run at the first
                // sample whose fields are not all there.
                if (at > p.size())
                    break;
                uint32_t dur = optional32(p, at, flags, 0x000100, default_duration_);
                uint32_t size = optional32(p, at, flags, 0x000200, default_size_);
                // Flags of the sample itself come first, then the run's flags for its first
                // sample, then the default of the fragment.
                uint32_t sflags = optional32(p, at, flags, 0x000400, i == 0 && have_first ? first_flags : default_flags_);
                // The composition offset is stepped over; samples are listed with their decode
                // time.
                if (flags & 0x000800)
                    at += 4;
                if (at > p.size())
                    break;
                sflags &= 0xFFFF0000u;
                // Video is a key frame unless marked as not sync (0x10000) or as depending on
                // others (0x1000000): 0x02000000 is one, 0x01010000 is not. Sound samples all
                // count as keys.
                bool key = !video || !(sflags & 0x10000u || sflags & 0x1000000u);
                // Samples whose bytes are not all in the file are not there.
                if (offset + size <= uint64_t(file_size_)) {
                    since_key = key ? 0 : since_key + 1;
                    list.push_back(Mp4FragmentSample{offset, time, size, key, since_key});
                }
                // Place and time move on past a sample that was left out too, so the ones after it
                // stay right.
                offset += size;
                time += dur;
            }
            if (video)
                video_next_time_ = time;
            else
                audio_next_time_ = time;
            // A second run in the same 'traf' goes on from here in time.
            base_decode_time_ = time;
            data_end_ = offset;
        }
        pos = box_end;
        file_.fseek(pos, SEEK_SET);
    }
    return 0;
}

// Parses the fragments, checks that both tracks can be made into frames and turns the sample times
// into microseconds. Needs the file to stand on the first 'moof', as read_atom_tag leaves it.
int mp4_demuxer::parse_fmp4_file(long long size)
{
    int rc = parse_default_atom(size);
    atom_trak* v = video_;
    bool video_ok = rc == 0 && (v->codec_id_ == MP4_CODEC_H264 || v->codec_id_ == MP4_CODEC_H265 ||
                                v->codec_id_ == MP4_CODEC_MJPEG) &&
                    !video_samples_.empty() && v->media_timescale_ && v->video_width_ && v->video_height_;
    if (!video_ok) {
        video_samples_.clear();
        audio_samples_.clear();
        return -1;
    }
    // Audio we cannot make frames of is left out; the video still plays.
    atom_trak* a = audio_;
    if (a && a->codec_id_ == MP4_CODEC_AAC && !a->aac_config_) {
        // Writers that put the 'moov' first may not know the stream's
        // configuration yet: AAC LC at the entry's rate, and the channel
        // count of the entry.
        static const uint32_t rates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                           22050, 16000, 12000, 11025, 8000, 7350};
        // An ADTS header stores the object type less one, so 1 means AAC LC.
        a->aac_profile_ = 1;
        // 15 stands for a rate not in the table; the check below then drops the sound. 44100 gives
        // index 4.
        a->sampling_index_ = 15;
        for (uint32_t i = 0; i < 13; ++i)
            if (rates[i] == a->sample_rate_)
                a->sampling_index_ = i;
        // Up to six channels the configuration equals the count, eight channels are configuration
        // 7, and other counts become 0.
        a->channel_config_ = a->audio_channels_ <= 6 ? a->audio_channels_ : a->audio_channels_ == 8 ? 7 : 0;
    }
    // (An ADTS header cannot name every configuration.)
    if (a && !(a->codec_id_ == MP4_CODEC_AAC && !audio_samples_.empty() && a->media_timescale_ &&
               a->audio_sample_size_ && a->sample_rate_ && a->audio_channels_ && a->aac_profile_ <= 3 &&
               a->sampling_index_ < 13 && a->channel_config_ <= 7)) {
        audio_samples_.clear();
        // No need for skipped_ here: fragments are read from their lists, so sound without a list
        // is simply not visited.
        audio_ = nullptr;
    }
    for (Mp4FragmentSample& s : video_samples_)
        s.time = uint64_t(zt_rescale_near(int64_t(s.time), 1000000, v->media_timescale_));
    if (audio_)
        for (Mp4FragmentSample& s : audio_samples_)
            s.time = uint64_t(zt_rescale_near(int64_t(s.time), 1000000, audio_->media_timescale_));
    const uint64_t last = video_samples_.back().time;
    // 250 samples with the last one at 10000000 microseconds give 25. When the last time is 0 the
    // rate stays 0.
    fps_ = last ? int(uint64_t(video_samples_.size()) * 1000000ull / last) : 0;
    return 0;
}

// --- reading frames -------------------------------------------------------------

int mp4_demuxer::read_own_video(size_t i, uint8_t* frame, int& size)
{
    const mp4_read_sample& s = video_->read_samples_[i];
    const uint8_t* rec = record(video_, i);
    if (!rec || s.size < 0 || int64_t(ZT_FRAME_HEAD_LEN) + s.size > size)
        return -1;
    __ZT_FRAME_S__ h;
    std::memcpy(&h, rec, sizeof h);
    if (file_.fseek((long long)s.offset, SEEK_SET) != 0)
        return -1;
    char* out = reinterpret_cast<char*>(frame) + ZT_FRAME_HEAD_LEN;
    if (zt_codec_is_startcode(h.Codec)) {
        // The NAL lengths of the file become start codes while reading. Other than s.size bytes
        // coming out means a damaged sample.
        if (ff_avc_unparse_nal_units(out, s.size, file_) != s.size)
            return -1;
    } else if (s.size && file_.read(out, s.size) != 1) {
        return -1;
    }
    h.FrameSize = uint32_t(s.size);
    // One frame only: the key frame that is decoded for the sake of the refresh frame after it.
    if (!mark_next_frame_) {
        h.Flags |= ZT_FRAME_FLAG_DECODE_ONLY;
        mark_next_frame_ = true;
    }
    std::memcpy(frame, &h, sizeof h);
    size = ZT_FRAME_HEAD_LEN + s.size;
    video_->read_cursor_ = i + 1;
    // Second half of a seek to a refresh frame: its key frame has just been delivered, so the file
    // moves on to the refresh frame itself.
    if (pending_jump_) {
        file_.fseek((long long)pending_jump_, SEEK_SET);
        pending_jump_ = 0;
    }
    return 0;
}

// Restores what the stored sample lacks from its record, which keeps the first bytes of the frame
// behind the head. Handled are blocks with a header each, an ADTS header, a single block header,
// or none of these.
int mp4_demuxer::read_own_audio(size_t i, uint8_t* frame, int& size)
{
    const mp4_read_sample& s = audio_->read_samples_[i];
    const uint8_t* rec = record(audio_, i);
    if (!rec || s.size < 0)
        return -1;
    __ZT_FRAME_S__ h;
    std::memcpy(&h, rec, sizeof h);
    const uint8_t* p = rec + ZT_FRAME_HEAD_LEN;
    // A sample of blocks that each lost their header: the headers go back
    // in, so the frame reads back as the device sent it.
    const uint32_t block = h.AudioHead.PackLen;
    // PackLen is the length of a block with its 4-byte header. For 164 and a FrameSize of 328
    // there are 2 blocks, and the path is taken only if the sample has 2 * 160 = 320 bytes.
    if (h.Codec != ZT_ACODEC_AAC && block > 4 && h.FrameSize >= block && zt_audio_block_header(p, block)) {
        const uint32_t blocks = h.FrameSize / block;
        if (uint64_t(blocks) * (block - 4) == uint64_t(s.size) && int64_t(ZT_FRAME_HEAD_LEN) + int64_t(blocks) * block <= size) {
            uint8_t* out = frame + ZT_FRAME_HEAD_LEN;
            // The sample is read to the end of the output, leaving room for all headers in front
            // of it, so no second buffer is needed.
            uint8_t* src = out + size_t(blocks) * 4;
            if (file_.fseek((long long)s.offset, SEEK_SET) != 0 ||
                (s.size && file_.read(reinterpret_cast<char*>(src), s.size) != 1))
                return -1;
            for (uint32_t k = 0; k < blocks; ++k) {
                uint8_t* dst = out + size_t(k) * block;
                std::memcpy(dst, p, 4);
                // Going upwards is what makes this work: block k moves down by 4 * (blocks - k -
                // 1) bytes and ends before the next unread one starts. With two blocks of 164 the
                // first payload moves from 8 to 4, the second stays at 168. The areas may overlap,
                // hence memmove.
                std::memmove(dst + 4, src + size_t(k) * (block - 4), block - 4);
            }
            h.FrameSize = blocks * block;
            std::memcpy(frame, &h, sizeof h);
            size = ZT_FRAME_HEAD_LEN + int(h.FrameSize);
            audio_->read_cursor_ = i + 1;
            return 0;
        }
    }
    int prefix = ZT_FRAME_HEAD_LEN;
    if (h.Codec == ZT_ACODEC_AAC && p[0] == 0xFF && (p[1] & 0xF0) == 0xF0) {
        prefix = ZT_FRAME_HEAD_LEN + 7; // the ADTS header the sample lost
    } else if (p[0] == 0x00 && p[1] == 0x01 && uint32_t(p[2] | p[3] << 8) == uint32_t(s.size) / 2) {
        // Bytes 2 and 3 of that header are half the payload length, low byte first: 320 bytes give
        // 0xA0 0x00.
        prefix = ZT_FRAME_HEAD_LEN + 4; // the audio block header
    }
    if (int64_t(prefix) + s.size > size)
        return -1;
    if (file_.fseek((long long)s.offset, SEEK_SET) != 0)
        return -1;
    // Copies the head together with the bytes of the lost header that the record holds behind it.
    std::memcpy(frame, rec, size_t(prefix));
    if (s.size && file_.read(reinterpret_cast<char*>(frame) + prefix, s.size) != 1)
        return -1;
    // The header put back counts as payload: an AAC sample of 300 bytes gives 307.
    h.FrameSize = uint32_t(prefix - ZT_FRAME_HEAD_LEN + s.size);
    std::memcpy(frame, &h, sizeof h);
    size = prefix + s.size;
    audio_->read_cursor_ = i + 1;
    return 0;
}

int mp4_demuxer::read_fragment_video(uint8_t* frame, int& size)
{
    const size_t i = video_cursor_;
    const Mp4FragmentSample& s = video_samples_[i];
    // Moves on before anything can fail, so that the next call does not meet the same bad sample
    // again.
    ++video_cursor_;
    uint8_t codec;
    switch (video_->codec_id_) {
    case MP4_CODEC_H264: codec = ZT_VCODEC_H264_B; break;
    case MP4_CODEC_H265: codec = ZT_VCODEC_H265_B; break;
    case MP4_CODEC_MJPEG: codec = ZT_VCODEC_JPEG; break;
    default: return -1;
    }
    if (int64_t(ZT_FRAME_HEAD_LEN) + s.size > size)
        return -1;
    uint8_t* out = frame + ZT_FRAME_HEAD_LEN;
    if (file_.fseek((long long)s.offset, SEEK_SET) != 0 ||
        (s.size && file_.read(reinterpret_cast<char*>(out), int(s.size)) != 1))
        return -1;
    // Some samples already begin with a start code and stay as they are. The others have NAL
    // lengths, and if those do not add up to the sample the read fails.
    const bool annexb = s.size >= 4 && out[0] == 0 && out[1] == 0 && out[2] == 0 && out[3] == 1;
    if (codec != ZT_VCODEC_JPEG && !annexb && !zt_write_mp4_to_annexb(out, s.size))
        return -1;
    __ZT_FRAME_S__ h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.Magic, ZT_FRAME_MAGIC, 4);
    h.FrameType = s.key ? ZT_FRAME_KIND_I : ZT_FRAME_KIND_P;
    h.Codec = codec;
    h.FrameNo = int32_t(i);
    h.FrameSize = s.size;
    h.Time = h.Pts = s.time;
    h.VideoHead.Width = uint16_t(video_->video_width_);
    h.VideoHead.Height = uint16_t(video_->video_height_);
    // The head has 8 bits for the rate.
    h.VideoHead.FrameRate = uint8_t(std::min(fps_, 255));
    std::memcpy(frame, &h, sizeof h);
    size = ZT_FRAME_HEAD_LEN + int(s.size);
    return 0;
}

int mp4_demuxer::read_fragment_audio(uint8_t* frame, int& size)
{
    const size_t i = audio_cursor_;
    const Mp4FragmentSample& s = audio_samples_[i];
    // As for video, a sample that fails is not tried again.
    ++audio_cursor_;
    const uint32_t len = s.size + 7;
    // The limits are the widths of the ADTS fields: 2 bits of profile, 4 of rate index, 3 of
    // channels and 13 of length, the 7 header bytes included.
    if (audio_->aac_profile_ > 3 || audio_->sampling_index_ > 15 || audio_->channel_config_ > 7 || len > 8191)
        return -1;
    if (int64_t(ZT_FRAME_HEAD_LEN) + len > size)
        return -1;
    uint8_t* adts = frame + ZT_FRAME_HEAD_LEN;
    // The fields below add up to 56 bits, exactly these 7 bytes.
    PutBitContext pb{adts, 7};
    zt_put_bits(&pb, 12, 0xFFF);
    zt_put_bits(&pb, 1, 0); // MPEG-4
    zt_put_bits(&pb, 2, 0); // layer
    zt_put_bits(&pb, 1, 1); // no CRC
    zt_put_bits(&pb, 2, audio_->aac_profile_);
    zt_put_bits(&pb, 4, audio_->sampling_index_);
    zt_put_bits(&pb, 1, 0);
    zt_put_bits(&pb, 3, audio_->channel_config_);
    zt_put_bits(&pb, 4, 0);
    zt_put_bits(&pb, 13, len);
    // A buffer fullness of all ones stands for a variable bit rate.
    zt_put_bits(&pb, 11, 0x7FF);
    zt_put_bits(&pb, 2, 0); // one raw data block
    if (file_.fseek((long long)s.offset, SEEK_SET) != 0 ||
        (s.size && file_.read(reinterpret_cast<char*>(adts + 7), int(s.size)) != 1))
        return -1;
    __ZT_FRAME_S__ h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.Magic, ZT_FRAME_MAGIC, 4);
    h.FrameType = ZT_FRAME_KIND_A;
    h.Codec = ZT_ACODEC_AAC;
    h.FrameNo = int32_t(i);
    h.FrameSize = len;
    h.Time = h.Pts = s.time;
    h.AudioHead.SampleRate = audio_->sample_rate_;
    h.AudioHead.Channels = uint8_t(audio_->audio_channels_);
    h.AudioHead.BitsPerSample = uint8_t(audio_->audio_sample_size_);
    h.AudioHead.PackLen = uint16_t(len);
    std::memcpy(frame, &h, sizeof h);
    size = ZT_FRAME_HEAD_LEN + int(len);
    return 0;
}

// Returns the next frame in file order. In a fragmented file that is the sample with the lower
// offset under the two cursors. Otherwise it is the sample that starts at the file position, so
// nothing else may move the file between calls.
int mp4_demuxer::ReadFrame(void* frame, int& size)
{
    if (!root_ || !video_ || !frame || size <= 0)
        return -1;
    uint8_t* f = static_cast<uint8_t*>(frame);
    if (root_->fragmented_) {
        bool v = video_cursor_ < video_samples_.size();
        bool a = audio_ && audio_cursor_ < audio_samples_.size();
        // With both tracks waiting, sound goes first only if it lies before the video sample.
        if (v && !(a && audio_samples_[audio_cursor_].offset < video_samples_[video_cursor_].offset))
            return read_fragment_video(f, size);
        return a ? read_fragment_audio(f, size) : -1;
    }
    long long pos = file_.ftell();
    if (pos < 0)
        return -1;
    // Samples of a track that cannot be read (its records are lost) are
    // passed over: the video after them still plays.
    if (skipped_) {
        const auto& ss = skipped_->read_samples_;
        for (;;) {
            auto it = std::lower_bound(ss.begin(), ss.end(), uint64_t(pos),
                                       [](const mp4_read_sample& r, uint64_t o) { return r.offset < o; });
            // Several skipped samples may follow each other, hence the loop; one without bytes has
            // to end it, because pos would not move.
            if (it == ss.end() || it->offset != uint64_t(pos) || it->size <= 0)
                break;
            pos += it->size;
            if (file_.fseek(pos, SEEK_SET) != 0)
                return -1;
        }
    }
    auto& vs = video_->read_samples_;
    // In steady reading the sample under the cursor is the one at this position, which saves the
    // search below.
    if (video_->read_cursor_ < vs.size() && vs[video_->read_cursor_].offset == uint64_t(pos))
        return read_own_video(video_->read_cursor_, f, size);
    if (audio_) {
        auto& as = audio_->read_samples_;
        if (audio_->read_cursor_ < as.size() && as[audio_->read_cursor_].offset == uint64_t(pos))
            return read_own_audio(audio_->read_cursor_, f, size);
    }
    // After a seek: the sample that starts here.
    auto by_offset = [&](const std::vector<mp4_read_sample>& s) {
        auto it = std::lower_bound(s.begin(), s.end(), uint64_t(pos),
                                   [](const mp4_read_sample& r, uint64_t o) { return r.offset < o; });
        return it != s.end() && it->offset == uint64_t(pos) ? size_t(it - s.begin()) : s.size();
    };
    // read_own_video sets the cursor behind the sample it finds, so the quick way works again from
    // the next call on.
    size_t i = by_offset(vs);
    if (i < vs.size())
        return read_own_video(i, f, size);
    if (audio_) {
        i = by_offset(audio_->read_samples_);
        if (i < audio_->read_samples_.size())
            return read_own_audio(i, f, size);
    }
    return -1;
}

// Tells the end of the recording from a failed read, as ReadFrame returns -1 for both. A demuxer
// that is not open is not at its end.
bool mp4_demuxer::at_end() const
{
    if (!root_ || !video_)
        return false;
    if (root_->fragmented_)
        return video_cursor_ >= video_samples_.size() && (!audio_ || audio_cursor_ >= audio_samples_.size());
    // Reading goes by file position: the end is the position behind the
    // sample that lies last in the file.
    uint64_t last = 0;
    // The skipped track counts too: its samples may be the last ones in the file.
    for (const atom_trak* t : {video_, audio_, skipped_})
        if (t && !t->read_samples_.empty()) {
            const mp4_read_sample& s = t->read_samples_.back();
            last = std::max<uint64_t>(last, s.offset + uint64_t(std::max(s.size, 0)));
        }
    const long long pos = const_cast<mp4file&>(file_).ftell();
    return pos >= 0 && uint64_t(pos) >= last;
}

// --- seeking and ranges -----------------------------------------------------------

int mp4_demuxer::SeekByTime(uint64_t time)
{
    if (!root_ || !video_)
        return -1;
    if (root_->fragmented_) {
        for (size_t i = 0; i < video_samples_.size(); ++i) {
            const Mp4FragmentSample& s = video_samples_[i];
            if (!s.key || s.time < time)
                continue;
            video_cursor_ = i;
            // Counted again from the start, because the seek may go backwards. Sound that lies
            // before the key frame is left out.
            audio_cursor_ = 0;
            while (audio_ && audio_cursor_ < audio_samples_.size() && audio_samples_[audio_cursor_].offset < s.offset)
                ++audio_cursor_;
            return 0;
        }
        return -1;
    }
    for (const mp4_key_entry& e : video_->key_index_) {
        // A leading key frame that only serves as reference is no target; the refresh frame behind
        // it is.
        if (e.time < time || e.reference_only)
            continue;
        if (file_.fseek((long long)e.key_offset, SEEK_SET) != 0)
            return -1;
        if (e.key_offset == e.offset) {
            pending_jump_ = 0;
            mark_next_frame_ = true;
        } else {
            // The frame at offset needs the key frame at key_offset: the next ReadFrame gives that
            // one marked decode-only and then moves the file to e.offset.
            pending_jump_ = e.offset;
            mark_next_frame_ = false;
        }
        return 0;
    }
    return -1;
}

int mp4_demuxer::SeekByKeyFrameIndex(int index)
{
    if (!root_ || !video_ || index < 0)
        return -1;
    int n = 0;
    if (root_->fragmented_) {
        for (const Mp4FragmentSample& s : video_samples_)
            if (s.key && n++ == index)
                return SeekByTime(s.time);
        return -1;
    }
    for (size_t i = 0; i < video_->read_samples_.size(); ++i) {
        const uint8_t* r = record(video_, i);
        if (r && (r[4] == ZT_FRAME_KIND_I || r[4] == ZT_FRAME_KIND_V) && n++ == index) {
            __ZT_FRAME_S__ h;
            std::memcpy(&h, r, sizeof h);
            return SeekByTime(h.Time);
        }
    }
    return -1;
}

int mp4_demuxer::get_total_key_frame_count()
{
    if (!root_ || !video_)
        return 0;
    int n = 0;
    if (root_->fragmented_) {
        for (const Mp4FragmentSample& s : video_samples_)
            n += s.key;
        return n;
    }
    for (size_t i = 0; i < video_->read_samples_.size(); ++i) {
        const uint8_t* r = record(video_, i);
        n += r && (r[4] == ZT_FRAME_KIND_I || r[4] == ZT_FRAME_KIND_V);
    }
    return n;
}

// Gives the times of the first and last video frame in microseconds, not the end of the last one.
// Both are 0 when it fails.
int mp4_demuxer::GetTimeRange(uint64_t& begin, uint64_t& end)
{
    begin = end = 0;
    if (!root_ || !video_)
        return -1;
    if (root_->fragmented_) {
        if (video_samples_.empty())
            return -1;
        // begin stays 0 for fragmented files, whatever time the first sample has.
        end = video_samples_.back().time;
        return 0;
    }
    const size_t n = video_->read_samples_.size();
    if (n == 0)
        return -1;
    __ZT_FRAME_S__ h;
    std::memcpy(&h, record(video_, 0), sizeof h);
    begin = h.Time;
    // The key frame before a leading refresh frame is only a reference, so the range begins with
    // the refresh frame, the first one a seek can reach.
    if (n >= 2 && record(video_, 1)[4] == ZT_FRAME_KIND_V) {
        std::memcpy(&h, record(video_, 1), sizeof h);
        begin = h.Time;
    }
    std::memcpy(&h, record(video_, n - 1), sizeof h);
    end = h.Time;
    return 0;
}
