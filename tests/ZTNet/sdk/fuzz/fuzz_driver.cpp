// Runs the fuzz entry point without libFuzzer: mutations of a few valid
// inputs and of random bytes, for a bounded time, so it can run in CI
// under the sanitizers with any compiler.
//   netsdk_fuzz_parsers [--seconds N] [--seed S] [file...]
// Files given are run once each (to replay a crash) and then also used as seeds.
#include "private_proto/msg_head.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); }

Bytes head(uint8_t sel, uint16_t type, uint16_t sub, uint32_t size, uint32_t seq, uint8_t flags = 0)
{
    Bytes b(1 + 16, 0);
    b[0] = sel;
    MsgHeadWrap h{};
    h.flags = flags;
    h.MsgType = type;
    h.MsgSubType = sub;
    h.MsgSize = size;
    h.Seq = seq;
    memcpy(b.data() + 1, &h, 16);
    return b;
}

std::vector<Bytes> seeds()
{
    std::vector<Bytes> s;
    // A login reply, a report, a remote-test reply and record lists.
    for (auto [type, sub] : {std::pair<int, int>{31, 0}, {890, 191}, {211, 723}, {111, 101}, {111, 102}, {429, 0},
                             {367, 0}, {309, 0}}) {
        Bytes b = head(0, uint16_t(type), uint16_t(sub), 96, 7);
        Bytes p(96, 0);
        put32(p, 0, 24); // a record size, or L of a remote-test reply
        put32(p, 28, 40);
        put32(p, 32, 20);
        put32(p, 36, 8);
        b.insert(b.end(), p.begin(), p.end());
        s.push_back(b);
    }
    // With an extension, and scrambled mode bits.
    Bytes e = head(0, 32, 0, 4, 9, 0x08);
    e.resize(e.size() + 8 + 4, 0x11);
    s.push_back(e);
    Bytes sc = head(0, 32, 0, 0, 9, 0x02);
    s.push_back(sc);
    // Envelopes for modes 2 and 4.
    for (uint8_t sel : {uint8_t(8), uint8_t(12)}) {
        Bytes b = head(sel, 10003, 0, 400 + 16 + 28, 3);
        Bytes p(400 + 16 + 28, 0);
        put32(p, 0, sel == 8 ? 400 : 272);
        put32(p, 8, 16 + 28);
        b.insert(b.end(), p.begin(), p.end());
        s.push_back(b);
    }
    // Two packs of one frame.
    Bytes packs(1, 1);
    for (uint16_t no = 0; no < 2; ++no) {
        PackHead ph{};
        ph.PackNum = 2;
        ph.FrameNo = 5;
        ph.PackNo = no;
        ph.PackSize = no == 0 ? 1400 : 60;
        Bytes pk(12 + ph.PackSize, 0);
        memcpy(pk.data(), &ph, 12);
        if (no == 0) {
            memcpy(pk.data() + 12, "ZTFmI", 5);
            put32(pk, 12 + 12, 1420);
        }
        packs.insert(packs.end(), pk.begin(), pk.end());
    }
    s.push_back(packs);
    // A plain V1 frame.
    Bytes v1(1, 2);
    {
        Bytes m(16 + 272 + 16 + 40 + 8, 0);
        MsgHeadWrap env{};
        env.MsgType = 10003;
        env.MsgSize = uint32_t(m.size() - 16);
        memcpy(m.data(), &env, 16);
        put32(m, 16, 272);
        memcpy(m.data() + 16 + 272 + 16, "ZTFmI", 5);
        put32(m, 16 + 272 + 16 + 12, 8);
        v1.insert(v1.end(), m.begin(), m.end());
    }
    s.push_back(v1);
    return s;
}

const uint32_t kInteresting[] = {0, 1, 3, 4, 16, 28, 143, 144, 271, 272, 399, 400, 1399, 1400, 1401, 8192, 8193,
                                 102400, 102401, 16777216, 16777217, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};

void mutate(Bytes& b, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    int rounds = 1 + int(rng() % 6);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 7) {
        case 0:
            if (!b.empty())
                b[pick(b.size())] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:
            if (!b.empty())
                b[pick(b.size())] = uint8_t(rng());
            break;
        case 2:
            if (b.size() >= 4) {
                uint32_t v = kInteresting[rng() % (sizeof kInteresting / sizeof kInteresting[0])];
                memcpy(b.data() + pick(b.size() - 3), &v, 4);
            }
            break;
        case 3:
            if (b.size() >= 2) {
                uint16_t v = uint16_t(kInteresting[rng() % (sizeof kInteresting / sizeof kInteresting[0])]);
                memcpy(b.data() + pick(b.size() - 1), &v, 2);
            }
            break;
        case 4:
            if (b.size() > 1)
                b.resize(1 + pick(b.size()));
            break;
        case 5: {
            size_t n = 1 + pick(64);
            size_t at = pick(b.size() + 1);
            Bytes ins(n);
            for (auto& c : ins)
                c = uint8_t(rng());
            b.insert(b.begin() + long(at), ins.begin(), ins.end());
            break;
        }
        case 6:
            if (!b.empty())
                b[0] = uint8_t(rng());
            break;
        }
    }
    if (b.size() > 200000)
        b.resize(200000);
}

Bytes read_file(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 20;
    uint32_t seed = uint32_t(std::random_device{}());
    std::vector<Bytes> corpus = seeds();
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = atof(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = uint32_t(strtoul(argv[++i], nullptr, 10));
        else
            files.push_back(argv[i]);
    }
    fprintf(stderr, "fuzzing the parsers for %.0f s, seed %u\n", seconds, seed);
    // The parsers print a line for each refused input; keep CI logs short.
    if (!freopen("/dev/null", "w", stdout))
        return 2;
    for (const char* f : files) {
        Bytes b = read_file(f);
        LLVMFuzzerTestOneInput(b.data(), b.size());
        corpus.push_back(b);
    }
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned long runs = 0;
    for (const Bytes& b : corpus) {
        LLVMFuzzerTestOneInput(b.data(), b.size());
        ++runs;
    }
    while (std::chrono::steady_clock::now() < end) {
        Bytes b;
        if (rng() % 8 == 0) {
            b.resize(1 + rng() % 512);
            for (auto& c : b)
                c = uint8_t(rng());
        } else {
            b = corpus[rng() % corpus.size()];
            mutate(b, rng);
        }
        LLVMFuzzerTestOneInput(b.data(), b.size());
        ++runs;
        // Keep some variety: inputs that got past the head checks join the seeds.
        if (runs % 997 == 0 && corpus.size() < 256)
            corpus.push_back(b);
    }
    fprintf(stderr, "%lu runs\n", runs);
    return 0;
}
