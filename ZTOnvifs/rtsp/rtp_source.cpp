/*
 * Turns the RTP and RTCP bytes of one media subsession into whole codec units and builds the RTCP
 * answers. RtpSource::on_rtp checks the RTP header, follows sequence numbers and jitter, works out
 * a presentation time and calls the depacketize of the codec's subclass, which hands finished
 * units to deliver and so to the frame handler. RtpSource::create picks the subclass.
 * on_sender_report moves time stamps onto the sender's clock and feeds the delay fields that
 * report_block writes. None of this locks, so packets, reports and closure of one source must come
 * from one thread or be serialized by the caller.
 */
#include "rtsp/rtp_source.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Reads network byte order with no bounds check: each caller must first have made sure that two
// bytes remain (four for be32).
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// Only the low 16 bits of x are written, high byte first; larger values are cut without notice.
void put16(std::vector<uint8_t>& v, unsigned x)
{
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}
void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x >> 16);
    put16(v, x & 0xFFFF);
}

// Seconds from the NTP epoch (1900) to the Unix epoch (1970).
const uint64_t kNtpToUnix = 2208988800ULL;

// The fallback covers only a missing or empty value. Text that does not start with a number gives
// 0 from strtoul, not the fallback.
unsigned fmtp_uint(const std::map<std::string, std::string>& fmtp, const char* key, unsigned fallback)
{
    auto it = fmtp.find(key);
    if (it == fmtp.end() || it->second.empty())
        return fallback;
    return static_cast<unsigned>(std::strtoul(it->second.c_str(), nullptr, 10));
}

// A unit gathered from fragments, bounded by the sink's buffer.
class Gather {
public:
    // Leaves the gatherer inactive, so later fragments of a broken unit are refused by append
    // until start is called. clear() keeps the capacity, so the next unit reuses the allocation.
    void reset()
    {
        m_bytes.clear();
        m_active = false;
    }
    // Also discards a unit whose end never came, so two units cannot run together.
    void start() { m_bytes.clear(); m_active = true; }
    bool active() const { return m_active; }
    // False (and the unit dropped) when it would outgrow the bound.
    bool append(const uint8_t* p, std::size_t n)
    {
        if (!m_active)
            return false;
        if (m_bytes.size() + n > kMaxFrameSize) {
            reset();
            return false;
        }
        m_bytes.insert(m_bytes.end(), p, p + n);
        return true;
    }
    // Handed out writable because JpegSource puts the rebuilt header in front of the gathered data
    // in place.
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_active = false;
};

// RFC 6184: single units, STAP-A/B aggregates, FU-A/B fragments.
class H264Source : public RtpSource {
public:
    explicit H264Source(unsigned clock) : RtpSource(clock) {}

protected:
    void depacketize(const uint8_t* p, std::size_t n, bool, bool lost, uint64_t pts) override
    {
        // A gap may have swallowed a middle fragment; joining the rest would give a corrupt unit,
        // so the remaining fragments are ignored until the next start bit.
        if (lost)
            m_fu.reset();
        if (n < 1)
            return;
        // The low five bits of the first byte are the NAL type. Types not handled below (0, 26,
        // 27, 30, 31) are dropped silently.
        unsigned type = p[0] & 0x1F;
        if (type >= 1 && type <= 23) {
            m_fu.reset();
            deliver(p, n, pts);
        } else if (type == 24 || type == 25) { // STAP-A, STAP-B (with DON)
            // Skips the one-byte aggregate header, and for STAP-B the two-byte DON after it as
            // well. The DON is not used: units are delivered in packet order.
            std::size_t i = type == 25 ? 3 : 1;
            while (i + 2 <= n) {
                std::size_t size = be16(p + i);
                i += 2;
                if (size == 0 || i + size > n)
                    break; // a length beyond the packet ends the aggregate
                std::size_t next = i + size;
                // Looks ahead with the same tests the next round would make, so the marker bit is
                // credited to the last unit really delivered, even if trailing bytes are unusable.
                // With n = 20 and a 10-byte unit at offset 3, next is 13; a size of 5 there ends
                // exactly at 20, so the first unit is not last and the second is.
                bool last = next + 2 > n || be16(p + next) == 0 || next + 2 + be16(p + next) > n;
                deliver(p + i, size, pts, last);
                i = next;
            }
        } else if (type == 28 || type == 29) { // FU-A, FU-B
            if (n < 2)
                return;
            bool start = p[1] & 0x80, end = p[1] & 0x40;
            // Indicator and FU header take two bytes; FU-B adds a two-byte DON, which is skipped
            // on the starting fragment.
            std::size_t head = (type == 29 && start) ? 4 : 2;
            if (n < head)
                return;
            if (start) {
                m_fu.start();
                // The real NAL header is not sent; it is put together from the top three bits of
                // the indicator and the type in the FU header. Indicator 0x7C with FU header 0x85
                // gives 0x60 | 0x05 = 0x65, an IDR slice.
                uint8_t nal = static_cast<uint8_t>((p[0] & 0xE0) | (p[1] & 0x1F));
                m_fu.append(&nal, 1);
            }
            // Fails too when no start fragment was seen, which is how the tail of a damaged unit
            // is skipped.
            if (!m_fu.append(p + head, n - head))
                return;
            if (end) {
                deliver(m_fu.bytes().data(), m_fu.bytes().size(), pts);
                // Runs after the frame handler has returned, so that handler may close the source
                // but must not destroy it.
                m_fu.reset();
            }
        }
    }

private:
    Gather m_fu;
};

// RFC 7798: single units, aggregation packets, fragmentation units; DONL
// fields when the session announces a decoding order.
class H265Source : public RtpSource {
public:
    H265Source(unsigned clock, bool donl) : RtpSource(clock), m_donl(donl) {}

protected:
    void depacketize(const uint8_t* p, std::size_t n, bool, bool lost, uint64_t pts) override
    {
        if (lost)
            m_fu.reset();
        // Two bytes of NAL header and at least one byte after it are needed; the fragment branch
        // reads p[2] without a further check.
        if (n < 3)
            return;
        unsigned type = (p[0] >> 1) & 0x3F;
        if (type < 48) {
            m_fu.reset();
            deliver(p, n, pts);
        } else if (type == 48) { // aggregation packet
            std::size_t i = 2;
            bool first = true;
            // Finds the unit whose length field is near `at`: returns the offset of its bytes and
            // sets size, or returns 0 when none fits. Zero can mean "none" because real offsets
            // come after the two-byte packet header. With DONL the first unit is preceded by two
            // bytes of order number and later ones by a single difference byte.
            auto unit_at = [&](std::size_t at, bool firstUnit, std::size_t& size) -> std::size_t {
                if (m_donl)
                    at += firstUnit ? 2 : 1;
                if (at + 2 > n)
                    return 0;
                size = be16(p + at);
                at += 2;
                return (size < 2 || at + size > n) ? 0 : at;
            };
            while (i < n) {
                std::size_t size = 0;
                std::size_t at = unit_at(i, first, size);
                first = false;
                if (!at)
                    break;
                std::size_t nextSize = 0;
                // A trial read of the following unit, so that the last usable one carries the end
                // of the packet; nextSize is only scratch.
                bool last = at + size >= n || !unit_at(at + size, false, nextSize);
                deliver(p + at, size, pts, last);
                i = at + size;
            }
        } else if (type == 49) { // fragmentation unit
            bool start = p[2] & 0x80, end = p[2] & 0x40;
            std::size_t head = 3 + ((m_donl && start) ? 2 : 0);
            if (n < head)
                return;
            if (start) {
                m_fu.start();
                // Puts back the two-byte NAL header: the type from the FU header replaces the one
                // in the first byte, while the outer bits 0x81 and the whole second byte are kept.
                // First byte 0x62 with FU header 0x93 (start, type 19) gives 0x26.
                uint8_t nal[2] = {static_cast<uint8_t>((p[0] & 0x81) | ((p[2] & 0x3F) << 1)), p[1]};
                m_fu.append(nal, 2);
            }
            if (!m_fu.append(p + head, n - head))
                return;
            if (end) {
                deliver(m_fu.bytes().data(), m_fu.bytes().size(), pts);
                m_fu.reset();
            }
        }
    }

private:
    bool m_donl;
    Gather m_fu;
};

// RFC 2435: fragments of one picture by offset; the headers are rebuilt.
class JpegSource : public RtpSource {
public:
    explicit JpegSource(unsigned clock) : RtpSource(clock) {}

protected:
    void depacketize(const uint8_t* p, std::size_t n, bool marker, bool lost, uint64_t pts) override
    {
        if (lost)
            m_data.reset();
        if (n < 8)
            return;
        // The 24-bit byte offset of this fragment within the picture's scan data.
        uint32_t offset = (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        unsigned type = p[4], q = p[5], w8 = p[6], h8 = p[7];
        std::size_t i = 8;
        unsigned dri = 0;
        // These types carry a four-byte restart header, of which only the interval is kept. Taking
        // off the 64 later leaves the base type, so 65 is handled as 1.
        if (type >= 64 && type <= 127) {
            if (i + 4 > n)
                return;
            dri = be16(p + i);
            i += 4;
        }
        // Offset 0 begins a picture and drops an unfinished one. The header values are stored here
        // because the JPEG header is built only when the marker arrives, in what is usually
        // another packet.
        if (offset == 0) {
            m_data.start();
            m_type = type & 0x3F;
            m_w8 = w8;
            m_h8 = h8;
            m_dri = dri;
            m_q = q;
            m_precision = 0;
            m_tablesLength = 0;
            // Q values from 128 up bring their tables in the first fragment, after a four-byte
            // header with precision bits and length. Since Q is one byte, q - 128 stays within the
            // 128 cache slots.
            if (q >= 128) {
                if (i + 4 > n)
                    return m_data.reset();
                m_precision = p[i + 1];
                unsigned length = be16(p + i + 2);
                i += 4;
                // The limit of 256 bytes is room for two 16-bit tables and also protects the cache
                // entry, which has the same size.
                if (i + length > n || length > sizeof m_tables)
                    return m_data.reset();
                if (length > 0) {
                    std::memcpy(m_tables, p + i, length);
                    m_tablesLength = length;
                    std::memcpy(m_cached[q - 128].data, p + i, length);
                    m_cached[q - 128].length = length;
                    m_cached[q - 128].precision = m_precision;
                } else if (m_cached[q - 128].length) {
                    // An empty table header reuses the tables sent earlier with this Q.
                    std::memcpy(m_tables, m_cached[q - 128].data, m_cached[q - 128].length);
                    m_tablesLength = m_cached[q - 128].length;
                    m_precision = m_cached[q - 128].precision;
                } else {
                    return m_data.reset();
                }
                i += length;
            } else {
                // Smaller Q values need no tables in the stream: two 8-bit tables of 64 bytes are
                // computed, matching the precision of 0 set above.
                jpeg_make_tables(static_cast<int>(q), m_tables);
                m_tablesLength = 128;
            }
            m_expected = 0;
        }
        // Fragments must follow each other without a hole: after 1400 bytes at offset 0 the next
        // offset must be 1400. Anything else, a missing start or a base type above 1 drops the
        // picture up to the next offset 0.
        if (!m_data.active() || offset != m_expected || m_type > 1)
            return m_data.reset();
        if (!m_data.append(p + i, n - i))
            return;
        m_expected = offset + static_cast<uint32_t>(n - i);
        if (!marker)
            return;
        std::vector<uint8_t> head =
            jpeg_headers(m_type, m_w8, m_h8, m_tables, m_tablesLength, m_precision, m_dri);
        std::vector<uint8_t>& body = m_data.bytes();
        bool hasEoi = body.size() >= 2 && body[body.size() - 2] == 0xFF && body.back() == 0xD9;
        // Checked again because append bounded the scan data alone; the header and a possible
        // two-byte end marker have to fit as well.
        if (head.size() + body.size() + 2 > kMaxFrameSize)
            return m_data.reset();
        body.insert(body.begin(), head.begin(), head.end());
        if (!hasEoi) {
            body.push_back(0xFF);
            body.push_back(0xD9);
        }
        deliver(body.data(), body.size(), pts);
        m_data.reset();
    }

private:
    // The tables last sent with one Q value, kept across pictures and packet loss. A length of 0
    // means none were sent yet, and a picture relying on them is dropped.
    struct Cached {
        uint8_t data[256];
        unsigned length = 0;
        unsigned precision = 0;
    };
    Gather m_data;
    uint32_t m_expected = 0;
    unsigned m_type = 0, m_w8 = 0, m_h8 = 0, m_dri = 0, m_q = 0, m_precision = 0, m_tablesLength = 0;
    uint8_t m_tables[256];
    Cached m_cached[128];
};

// RFC 3640 (AAC-hbr and the like): AU headers, then the access units; an
// access unit larger than one packet is gathered up to the marker.
class Mpeg4GenericSource : public RtpSource {
public:
    Mpeg4GenericSource(unsigned clock, unsigned sizeLength, unsigned indexLength, unsigned deltaLength)
        : RtpSource(clock), m_sizeLength(sizeLength), m_indexLength(indexLength), m_deltaLength(deltaLength)
    {
    }

protected:
    void depacketize(const uint8_t* p, std::size_t n, bool marker, bool lost, uint64_t pts) override
    {
        if (lost)
            m_frag.reset();
        // This early return also keeps the loop below finite, since with a zero size length its
        // bit position might never advance.
        if (m_sizeLength == 0) { // no AU headers: one unit per packet
            deliver(p, n, pts);
            return;
        }
        if (n < 2)
            return;
        // The length of the AU header section is given in bits and rounded up to bytes: two
        // headers of 13 + 3 bits give 32 bits, so the data begins at offset 2 + 4 = 6.
        unsigned headerBits = be16(p);
        std::size_t headerBytes = (headerBits + 7) / 8;
        if (2 + headerBytes > n)
            return;
        const uint8_t* data = p + 2 + headerBytes;
        std::size_t left = n - 2 - headerBytes;
        if (m_frag.active()) {
            // The rest of an access unit begun in an earlier packet.
            if (!m_frag.append(data, left))
                return;
            // The unit is done at the marker or once the announced size is reached, but is
            // delivered only when the sizes agree exactly: 3000 announced and 1400 + 1400 + 200
            // gathered passes, while a marker after 2800 drops it.
            if (marker || m_frag.bytes().size() >= m_fragSize) {
                if (m_frag.bytes().size() == m_fragSize)
                    deliver(m_frag.bytes().data(), m_fragSize, pts);
                m_frag.reset();
            }
            return;
        }
        unsigned bit = 0;
        bool first = true;
        // Walks headers and data side by side. The first header has an index field and the others
        // a delta field; both are stepped over unread, so units go out in packet order, all with
        // the packet's time.
        while (bit + m_sizeLength <= headerBits) {
            unsigned size = read_bits(p + 2, bit, m_sizeLength);
            bit += m_sizeLength + (first ? m_indexLength : m_deltaLength);
            first = false;
            if (size <= left) {
                deliver(data, size, pts);
                data += size;
                left -= size;
                continue;
            }
            // Only a single access unit may be split over packets.
            if (!marker && size <= kMaxFrameSize) {
                m_frag.start();
                m_frag.append(data, left);
                m_fragSize = size;
            }
            return;
        }
    }

private:
    // Reads most significant bit first. The result holds 32 bits, which is why create rejects
    // longer fields; the caller keeps the range within the header section.
    static unsigned read_bits(const uint8_t* p, unsigned bit, unsigned count)
    {
        unsigned v = 0;
        for (unsigned i = 0; i < count; ++i, ++bit)
            v = (v << 1) | ((p[bit >> 3] >> (7 - (bit & 7))) & 1u);
        return v;
    }
    unsigned m_sizeLength, m_indexLength, m_deltaLength;
    Gather m_frag;
    std::size_t m_fragSize = 0;
};

// G.711, G.726 and every other format: one delivery per packet.
class SimpleSource : public RtpSource {
public:
    explicit SimpleSource(unsigned clock) : RtpSource(clock) {}

protected:
    void depacketize(const uint8_t* p, std::size_t n, bool, bool, uint64_t pts) override { deliver(p, n, pts); }
};

// Base quantization tables for Q 50. They are scaled and copied into the DQT segment without
// reordering, so both must stay in zig-zag order.
const uint8_t kLumaQ[64] = {16,  11, 12, 14, 12, 10,  16, 14,  13,  14,  18,  17,  16,  19, 24,  40,
                            26,  24, 22, 22, 24, 49,  35, 37,  29,  40,  58,  51,  61,  60, 57,  51,
                            56,  55, 64, 72, 92, 78,  64, 68,  87,  69,  55,  56,  80,  109, 81, 87,
                            95,  98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
const uint8_t kChromaQ[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Each Huffman table is a pair: 16 counts of codes by length 1 to 16, then the symbols in code
// order. The counts must add up to the number of symbols, here 1 + 5 + 6 × 1 = 12, or decoders
// misread the segment.
const uint8_t kLumDcCodelens[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kLumDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kLumAcCodelens[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t kLumAcSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
const uint8_t kChmDcCodelens[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const uint8_t kChmDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kChmAcCodelens[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t kChmAcSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

void put_huffman(std::vector<uint8_t>& v, const uint8_t* codelens, const uint8_t* symbols, unsigned nsymbols,
                 unsigned tableNo, unsigned tableClass)
{
    v.push_back(0xFF);
    v.push_back(0xC4);
    // The segment length counts itself (2), the class and number byte (1), the 16 counts and the
    // symbols: 31 for a DC table, 181 for an AC table.
    put16(v, 3 + 16 + nsymbols);
    v.push_back(static_cast<uint8_t>((tableClass << 4) | tableNo));
    v.insert(v.end(), codelens, codelens + 16);
    v.insert(v.end(), symbols, symbols + nsymbols);
}

} // namespace

void jpeg_make_tables(int q, uint8_t out[128])
{
    int factor = q < 1 ? 1 : (q > 99 ? 99 : q);
    // Scale in percent: q 50 gives 100 and leaves the base tables as they are, q 75 gives 50 (16
    // becomes 8), q 10 gives 500. Entries are then held to 1..255, because zero is not a valid
    // quantizer and the output is 8-bit; at q 10 the 99 becomes 255.
    int scale = q < 50 ? 5000 / factor : 200 - factor * 2;
    for (int i = 0; i < 64; ++i) {
        int lq = (kLumaQ[i] * scale + 50) / 100;
        int cq = (kChromaQ[i] * scale + 50) / 100;
        out[i] = static_cast<uint8_t>(lq < 1 ? 1 : (lq > 255 ? 255 : lq));
        out[64 + i] = static_cast<uint8_t>(cq < 1 ? 1 : (cq > 255 ? 255 : cq));
    }
}

std::vector<uint8_t> jpeg_headers(unsigned type, unsigned width8, unsigned height8, const uint8_t* qtables,
                                  unsigned qtableLength, unsigned precision, unsigned restartInterval)
{
    std::vector<uint8_t> v;
    v.reserve(700);
    v.push_back(0xFF);
    v.push_back(0xD8);
    // One DQT per table: 64 bytes, or 128 for a 16-bit table (precision bit per table).
    unsigned at = 0;
    // Stops early rather than reading past qtableLength, so a short table block yields fewer DQT
    // segments.
    for (unsigned t = 0; t < 2 && at < qtableLength; ++t) {
        unsigned size = (precision >> t) & 1 ? 128 : 64;
        if (at + size > qtableLength)
            break;
        v.push_back(0xFF);
        v.push_back(0xDB);
        put16(v, 3 + size);
        v.push_back(static_cast<uint8_t>(((size == 128 ? 1 : 0) << 4) | t));
        v.insert(v.end(), qtables + at, qtables + at + size);
        at += size;
    }
    if (restartInterval) {
        v.push_back(0xFF);
        v.push_back(0xDD);
        put16(v, 4);
        put16(v, restartInterval);
    }
    v.push_back(0xFF);
    v.push_back(0xC0);
    put16(v, 17);
    v.push_back(8);
    // RTP carries the dimensions in blocks of 8 pixels in one byte each: 240 × 135 becomes 1920 ×
    // 1080, and the largest side is 2040.
    put16(v, height8 * 8);
    put16(v, width8 * 8);
    v.push_back(3);
    // Component id, sampling factors and quantization table. Type 0 is 4:2:2 (luma 0x21), any
    // other type is written as 4:2:0 (0x22); both chroma components share table 1.
    const uint8_t comps[3][3] = {{0, static_cast<uint8_t>(type == 0 ? 0x21 : 0x22), 0}, {1, 0x11, 1}, {2, 0x11, 1}};
    for (auto& c : comps)
        v.insert(v.end(), c, c + 3);
    put_huffman(v, kLumDcCodelens, kLumDcSymbols, sizeof kLumDcSymbols, 0, 0);
    put_huffman(v, kLumAcCodelens, kLumAcSymbols, sizeof kLumAcSymbols, 0, 1);
    put_huffman(v, kChmDcCodelens, kChmDcSymbols, sizeof kChmDcSymbols, 1, 0);
    put_huffman(v, kChmAcCodelens, kChmAcSymbols, sizeof kChmAcSymbols, 1, 1);
    const uint8_t sos[] = {0xFF, 0xDA, 0, 12, 3, 0, 0x00, 1, 0x11, 2, 0x11, 0, 63, 0};
    v.insert(v.end(), sos, sos + sizeof sos);
    return v;
}

std::unique_ptr<RtpSource> RtpSource::create(const std::string& codec, unsigned clockRate,
                                             const std::map<std::string, std::string>& fmtp)
{
    // Codec names are matched exactly, in upper case; any other name falls through to
    // SimpleSource.
    if (codec == "H264")
        return std::unique_ptr<RtpSource>(new H264Source(clockRate));
    if (codec == "H265") {
        // A positive value means that packets carry decoding order fields, whose bytes H265Source
        // must skip.
        bool donl = fmtp_uint(fmtp, "sprop-max-don-diff", 0) > 0;
        return std::unique_ptr<RtpSource>(new H265Source(clockRate, donl));
    }
    if (codec == "JPEG")
        return std::unique_ptr<RtpSource>(new JpegSource(clockRate));
    if (codec == "MPEG4-GENERIC") {
        unsigned size = fmtp_uint(fmtp, "sizelength", 0);
        unsigned index = fmtp_uint(fmtp, "indexlength", 0);
        unsigned delta = fmtp_uint(fmtp, "indexdeltalength", 0);
        // Field lengths over 32 bits cannot be read, so all three are cleared and each packet is
        // then delivered as one unit.
        if (size > 32 || index > 32 || delta > 32)
            size = index = delta = 0;
        return std::unique_ptr<RtpSource>(new Mpeg4GenericSource(clockRate, size, index, delta));
    }
    return std::unique_ptr<RtpSource>(new SimpleSource(clockRate));
}

void RtpSource::handle_closure()
{
    // The handler is moved out and both members are cleared before the call, so closure is
    // reported at most once, deliver goes quiet, and the handler may release this source because
    // no member is touched afterwards.
    auto h = std::move(m_onClosure);
    m_onClosure = nullptr;
    m_onFrame = nullptr;
    if (h)
        h();
}

void RtpSource::deliver(const uint8_t* bytes, std::size_t size, uint64_t pts, bool last)
{
    if (!m_onFrame || size == 0)
        return;
    // Set before the handler runs so that it can be read there. In a marker packet with two
    // aggregated units it is false for the first and true for the second.
    m_unitEnds = m_packetMarker && last;
    unsigned cut = 0;
    // An oversized unit is still delivered, shortened to the limit, and the handler is told how
    // many bytes were cut.
    if (size > kMaxFrameSize) {
        cut = static_cast<unsigned>(size - kMaxFrameSize);
        size = kMaxFrameSize;
    }
    // A copy: the handler may stop this source while it runs.
    FrameHandler h = m_onFrame;
    h(bytes, static_cast<unsigned>(size), cut, pts);
}

uint64_t RtpSource::presentation_time(uint32_t rtpTime, uint64_t now_us)
{
    // Until a sender report comes, time runs from the local arrival of the first packet;
    // afterwards from the sender's clock. The result can therefore jump, forwards or backwards, at
    // the first report.
    if (!m_haveBase) {
        m_haveBase = true;
        m_baseRtp = rtpTime;
        m_baseUs = now_us;
    }
    uint32_t refRtp = m_haveSR ? m_srRtp : m_baseRtp;
    uint64_t refUs = m_haveSR ? m_srUs : m_baseUs;
    // The signed 32-bit difference works across wraparound and for slightly older stamps:
    // 0x00000100 after 0xFFFFFF00 is +512. It holds within 2^31 ticks of the reference. At 90 kHz,
    // 3000 ticks become 33333 µs.
    int64_t delta = static_cast<int32_t>(rtpTime - refRtp);
    int64_t us = delta * 1000000 / static_cast<int64_t>(m_clock);
    return static_cast<uint64_t>(static_cast<int64_t>(refUs) + us);
}

bool RtpSource::on_rtp(const uint8_t* p, std::size_t n, uint64_t now_us)
{
    if (n < 12 || (p[0] >> 6) != 2)
        return false;
    // The fixed header plus four bytes for each contributing source, up to 15 of them.
    std::size_t head = 12 + 4u * (p[0] & 0x0F);
    if (p[0] & 0x10) { // header extension
        if (head + 4 > n)
            return false;
        // The extension length counts 32-bit words after its own four-byte header. The sum may
        // pass the packet's end; the check against `end` below catches that.
        head += 4 + 4u * be16(p + head + 2);
    }
    std::size_t end = n;
    if (p[0] & 0x20) { // padding
        // The last byte gives the padding length, itself included, so 0 is invalid.
        unsigned pad = p[n - 1];
        if (pad == 0 || pad > n)
            return false;
        end = n - pad;
    }
    if (head > end)
        return false;
    bool marker = p[1] & 0x80;
    uint16_t seq = be16(p + 2);
    uint32_t ts = be32(p + 4);
    uint32_t ssrc = be32(p + 8);
    bool lost = false;
    // A new SSRC is a new sender with its own numbering, so the counters start afresh instead of
    // reporting a huge loss.
    if (!m_started || ssrc != m_ssrc) {
        m_started = true;
        m_ssrc = ssrc;
        m_maxSeq = seq;
        m_baseSeq = seq;
        m_cycles = 0;
        m_received = 0;
        m_expectedPrior = m_receivedPrior = 0;
        m_haveTransit = false;
        m_jitter = 0;
    } else {
        // Distance modulo 65536: going from 65535 to 0 gives 1, which is no loss, while half the
        // range or more counts as behind.
        uint16_t delta = static_cast<uint16_t>(seq - m_maxSeq);
        if (delta == 0 || delta >= 0x8000)
            return true; // duplicate or late: already passed on
        if (delta > 1)
            lost = true;
        // A smaller number that is still ahead means the counter wrapped. This has to be compared
        // before m_maxSeq is replaced.
        if (seq < m_maxSeq)
            m_cycles += 0x10000;
        m_maxSeq = seq;
    }
    ++m_received;
    // Interarrival jitter in timestamp units.
    int64_t arrival = static_cast<int64_t>(now_us * m_clock / 1000000);
    int64_t transit = arrival - static_cast<int64_t>(ts);
    if (m_haveTransit) {
        int64_t d = transit - m_lastTransit;
        if (d < 0)
            d = -d;
        m_jitter += (static_cast<double>(d) - m_jitter) / 16.0;
    }
    m_lastTransit = transit;
    m_haveTransit = true;
    // Both must be set before depacketize, since deliver reads the marker while units are handed
    // out.
    m_unitRtpTime = ts;
    m_packetMarker = marker;
    depacketize(p + head, end - head, marker, lost, presentation_time(ts, now_us));
    return true;
}

void RtpSource::on_sender_report(uint32_t ntpSec, uint32_t ntpFrac, uint32_t rtpTime, uint64_t now_us)
{
    uint64_t sec = ntpSec >= kNtpToUnix ? ntpSec - kNtpToUnix : 0;
    // The NTP fraction is in units of 2^-32 s: 0x80000000 becomes 500000 µs.
    m_srUs = sec * 1000000 + ((uint64_t(ntpFrac) * 1000000) >> 32);
    m_srRtp = rtpTime;
    m_haveSR = true;
    // The middle 32 bits of the NTP time, the form in which a receiver report returns it to the
    // sender.
    m_lsr = (ntpSec << 16) | (ntpFrac >> 16);
    m_lsrArrival = now_us;
}

bool RtpSource::report_block(uint8_t out[24], uint64_t now_us)
{
    // Without a packet there is no sender to report on, and the caller writes an empty report.
    if (!m_started)
        return false;
    uint64_t extMax = m_cycles + m_maxSeq;
    // With first number 65530 and highest 4 after one wrap, that is 65540 - 65530 + 1 = 11 packets
    // expected.
    uint64_t expected = extMax - m_baseSeq + 1;
    int64_t lost = static_cast<int64_t>(expected) - static_cast<int64_t>(m_received);
    // The cumulative loss field is a signed 24-bit number; the limits stop it from wrapping.
    if (lost > 0x7FFFFF)
        lost = 0x7FFFFF;
    if (lost < -0x800000)
        lost = -0x800000;
    uint64_t expectedInterval = expected - m_expectedPrior;
    uint64_t receivedInterval = m_received - m_receivedPrior;
    // Each call closes an interval and starts the next, so it should run once per report sent.
    m_expectedPrior = expected;
    m_receivedPrior = m_received;
    int64_t lostInterval = static_cast<int64_t>(expectedInterval) - static_cast<int64_t>(receivedInterval);
    // Loss of this interval in 1/256: 5 of 100 give 1280 / 100 = 12. It stays below 256 because
    // the highest number moves only when a packet is received.
    unsigned fraction = (expectedInterval == 0 || lostInterval <= 0)
                            ? 0
                            : static_cast<unsigned>((lostInterval << 8) / static_cast<int64_t>(expectedInterval));
    uint32_t dlsr = 0;
    // Time since the last sender report in 1/65536 s: 1.5 s gives 98304. It stays 0 when no report
    // came.
    if (m_lsr && now_us > m_lsrArrival)
        dlsr = static_cast<uint32_t>((now_us - m_lsrArrival) * 65536 / 1000000);
    std::vector<uint8_t> v;
    put32(v, m_ssrc);
    put32(v, (static_cast<uint32_t>(fraction & 0xFF) << 24) | (static_cast<uint32_t>(lost) & 0xFFFFFF));
    put32(v, static_cast<uint32_t>(extMax));
    put32(v, static_cast<uint32_t>(m_jitter));
    put32(v, m_lsr);
    put32(v, dlsr);
    std::memcpy(out, v.data(), 24);
    return true;
}

std::vector<uint8_t> rtcp_receiver_report(uint32_t ourSsrc, RtpSource* source, uint64_t now_us, bool bye,
                                          const std::string& cname)
{
    std::vector<uint8_t> v;
    uint8_t block[24];
    bool have = source && source->report_block(block, now_us);
    v.push_back(static_cast<uint8_t>(0x80 | (have ? 1 : 0)));
    v.push_back(201);
    // RTCP lengths are in 32-bit words minus one: 8 bytes give 1, and 32 bytes with a report block
    // give 7.
    put16(v, have ? 7 : 1);
    put32(v, ourSsrc);
    if (have)
        v.insert(v.end(), block, block + 24);
    // SDES with the CNAME, padded to a 32-bit boundary.
    std::string name = cname.substr(0, 255);
    // SSRC, item type and length, the text and one zero ending the list. For "abc" that is 10
    // bytes, padded to 12.
    std::size_t chunk = 4 + 2 + name.size() + 1;
    std::size_t padded = (chunk + 3) & ~std::size_t(3);
    v.push_back(0x81);
    v.push_back(202);
    put16(v, static_cast<unsigned>(padded / 4));
    put32(v, ourSsrc);
    v.push_back(1);
    v.push_back(static_cast<uint8_t>(name.size()));
    v.insert(v.end(), name.begin(), name.end());
    // Starts at the closing zero, so at least one is always written; for "abc" three are.
    for (std::size_t i = chunk - 1; i < padded; ++i)
        v.push_back(0);
    if (bye) {
        v.push_back(0x81);
        v.push_back(203);
        put16(v, 1);
        put32(v, ourSsrc);
    }
    return v;
}

bool rtcp_parse(const uint8_t* p, std::size_t n, RtcpInfo& info)
{
    std::size_t i = 0;
    bool any = false;
    // Steps through a compound packet. A malformed part ends the walk, but what was read before it
    // stays in info, and the result tells whether at least one whole packet was seen. Fields are
    // only ever set here, so info must come in cleared.
    while (i + 4 <= n) {
        if ((p[i] >> 6) != 2)
            return any;
        unsigned pt = p[i + 1];
        std::size_t len = (std::size_t(be16(p + i + 2)) + 1) * 4;
        if (i + len > n)
            return any;
        // 28 bytes are the header, the SSRC and the 20 bytes of sender information; the NTP time
        // starts at offset 8.
        if (pt == 200 && len >= 28) {
            info.senderReport = true;
            info.ntpSec = be32(p + i + 8);
            info.ntpFrac = be32(p + i + 12);
            info.rtpTime = be32(p + i + 16);
        } else if (pt == 203) {
            info.bye = true;
        }
        any = true;
        i += len;
    }
    return any;
}
