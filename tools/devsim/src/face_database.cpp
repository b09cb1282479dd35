// The face database of a face device and its maintenance request.
#include "face_database_impl.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace zt_devsim {

namespace {

// Largest number of bytes one export answer takes from the file. Import chunks are not held to it.
constexpr uint64_t kMaxChunk = 524288;

// EVP_EncodeBlock writes a closing zero byte after the text, hence the extra byte, which the
// resize cuts off. 5 bytes need 8 characters, so 9 are reserved.
std::string base64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

// False when the length is no multiple of four or the decoder refuses the text; `out` is then not
// to be used.
bool unbase64(const std::string& text, std::string& out)
{
    if (text.size() % 4 != 0)
        return false;
    out.assign(text.size() / 4 * 3 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as zero bytes, so they are taken off here: "QQ==" decodes to
    // 3 bytes, of which 1 is kept.
    size_t pad = 0;
    if (!text.empty() && text.back() == '=')
        ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        ++pad;
    out.resize(size_t(n) - pad);
    return true;
}

// A file that cannot be opened reads as empty, without an error.
std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives upper-case digits. The import compares the digest as text, so the client's must be upper
// case too.
std::string md5_hex(const std::string& bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

} // namespace

// `mu` guards all of these. The import fields live across requests: operation 2 sets them, 3
// appends and 4 ends the import.
struct FaceDatabase::Impl {
    std::mutex mu;
    std::string file;
    FaceDbFault fault = FaceDbFault::None;
    // The import under way.
    bool importing = false;
    uint64_t import_size = 0;
    std::string import_md5;
    std::string import_bytes;
    int imports_done = 0;
    // Never reset, not even by a new file, and StopAfterFirstChunk depends on it.
    int chunks_sent = 0;
    int chunks_taken = 0;
};

FaceDatabase::FaceDatabase() : d_(std::make_unique<Impl>()) {}
FaceDatabase::~FaceDatabase() = default;

void FaceDatabase::set_file(const std::string& path)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->file = path;
}

// The same seed and length give the same bytes. On failure the device keeps its former file.
bool FaceDatabase::make_file(const std::string& path, uint64_t bytes, uint32_t seed)
{
    std::string data(size_t(bytes), '\0');
    // A zero state would stay zero through the shifts, so seed 0 becomes 1. From seed 1 the first
    // byte is 0x21.
    uint32_t x = seed ? seed : 1;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xFF);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    if (!out)
        return false;
    // set_file takes the lock itself; holding it here would deadlock.
    set_file(path);
    return true;
}

std::string FaceDatabase::file() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->file;
}

void FaceDatabase::set_fault(FaceDbFault fault)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->fault = fault;
}

int FaceDatabase::imports_done() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->imports_done;
}

int FaceDatabase::chunks_sent() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->chunks_sent;
}

int FaceDatabase::chunks_taken() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->chunks_taken;
}

// Operations: 0 digest and size, 1 a chunk out, 2 import start, 3 a chunk in, 4 import end. The
// lock is held for the whole request, file access included.
void answer_maintain_db(FaceDatabase& db, const Json::Value& request, Json::Value& answer)
{
    FaceDatabase::Impl& s = db.impl();
    std::lock_guard<std::mutex> lk(s.mu);
    const int op = request["OpType"].isNumeric() ? request["OpType"].asInt() : -1;
    // A missing number reads as -1, so the range checks refuse it like a negative one.
    auto number = [&](const char* key) -> int64_t {
        return request[key].isNumeric() ? request[key].asInt64() : -1;
    };
    int code = 0;
    bool array_result = false;
    switch (op) {
    case 0: {
        const std::string bytes = s.file.empty() ? std::string() : read_all(s.file);
        answer["MD5"] = s.fault == FaceDbFault::WrongDigest ? md5_hex(bytes + "x") : md5_hex(bytes);
        if (s.fault == FaceDbFault::LowerCaseDigest) {
            std::string lower = answer["MD5"].asString();
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            answer["MD5"] = lower;
        }
        uint64_t size = bytes.size();
        // Adds 2^32, which leaves the low 32 bits as they were: a client that keeps only those
        // sees the true size.
        if (s.fault == FaceDbFault::HugeSize)
            size += uint64_t(1) << 32;
        answer["FileSize"] = Json::UInt64(size);
        if (s.fault == FaceDbFault::FractionalSize)
            answer["FileSize"] = double(size) + 0.5;
        array_result = true;
        break;
    }
    case 1: {
        array_result = true;
        const int64_t pos = number("Pos");
        int64_t size = number("Size");
        const std::string bytes = s.file.empty() ? std::string() : read_all(s.file);
        // A position right at the end is allowed and gives an empty chunk with result 0.
        if (pos < 0 || size < 0 || uint64_t(pos) > bytes.size()) {
            code = 1;
            break;
        }
        // Too large a request is cut, not refused: 1000000 gives at most 524288 bytes.
        if (uint64_t(size) > kMaxChunk)
            size = int64_t(kMaxChunk);
        // Rounds up, so 5 becomes 3 and a chunk never shrinks to nothing.
        if (s.fault == FaceDbFault::ShortChunk && size > 1)
            size = (size + 1) / 2;
        std::string chunk = bytes.substr(size_t(pos), size_t(size));
        if (s.fault == FaceDbFault::LongChunk)
            chunk += std::string(16, 'L');
        if (s.fault == FaceDbFault::EmptyChunk)
            chunk.clear();
        if (s.fault == FaceDbFault::StopAfterFirstChunk && s.chunks_sent > 0) {
            code = 1;
            break;
        }
        answer["Data"] = base64(chunk);
        ++s.chunks_sent;
        break;
    }
    case 2: {
        array_result = true;
        if (s.fault == FaceDbFault::RefuseImport || number("FileSize") < 0 || !request["MD5"].isString()) {
            code = 1;
            break;
        }
        // A new start drops whatever an unfinished import had gathered.
        s.importing = true;
        s.import_size = uint64_t(number("FileSize"));
        s.import_md5 = request["MD5"].asString();
        s.import_bytes.clear();
        Json::Value pos(Json::arrayValue);
        // The start answers "Pos" as an array, the chunks below as a plain number.
        pos.append(0);
        answer["Pos"] = pos;
        break;
    }
    case 3: {
        std::string chunk;
        const int64_t pos = number("Pos");
        // A chunk must begin where the held bytes end, so gaps and repeats are refused. With 10
        // bytes announced and 8 held, a chunk of 3 is too long. A refusal keeps the import open,
        // so the client can send the right chunk next.
        if (!s.importing || pos != int64_t(s.import_bytes.size()) || !request["Data"].isString() ||
            !unbase64(request["Data"].asString(), chunk) || int64_t(chunk.size()) != number("Size") ||
            s.import_bytes.size() + chunk.size() > s.import_size) {
            code = 1;
            break;
        }
        // The chunk is confirmed but not stored, so the position never moves on.
        if (s.fault == FaceDbFault::PosStays) {
            answer["Pos"] = Json::Int64(pos);
            answer["Size"] = Json::UInt64(chunk.size());
            break;
        }
        s.import_bytes += chunk;
        ++s.chunks_taken;
        answer["Pos"] = Json::UInt64(s.fault == FaceDbFault::PosPastEnd ? s.import_size + 1 : s.import_bytes.size());
        answer["Size"] = Json::UInt64(chunk.size());
        break;
    }
    case 4: {
        // The device's file is touched only once every byte has arrived and the digest fits.
        const bool good = s.importing && s.import_bytes.size() == s.import_size &&
                          md5_hex(s.import_bytes) == s.import_md5 && !s.file.empty();
        if (good) {
            std::ofstream out(s.file, std::ios::binary | std::ios::trunc);
            out.write(s.import_bytes.data(), std::streamsize(s.import_bytes.size()));
            ++s.imports_done;
        }
        // Ends the import in either case; after a failure the client must start again with
        // operation 2.
        s.importing = false;
        s.import_bytes.clear();
        code = good ? 0 : 1;
        break;
    }
    default:
        code = 1;
        break;
    }
    // Only the result is left out; the operation itself has already taken effect.
    if (s.fault == FaceDbFault::MissingResult) {
        answer.removeMember("Result");
        return;
    }
    // Operations 0 to 3 answer [code]; 4 and unknown ones a plain number.
    if (array_result) {
        Json::Value r(Json::arrayValue);
        r.append(code);
        answer["Result"] = r;
    } else {
        answer["Result"] = code;
    }
}

} // namespace zt_devsim
