/*
 * The face database of a simulated face device: one stored file that the
 * face API's maintenance request ("AI_maintainDB", "/API/AI/MaintainDB/Config")
 * hands out and takes in, by its "OpType":
 *   0 the file's MD5 (32 upper-case hex digits) and "FileSize";
 *   1 "Data" (base64) of the bytes at "Pos", at most "Size" and 512 KiB,
 *     "Result" an array;
 *   2 an import announced with "FileSize" and "MD5": "Result" and "Pos" ([0])
 *     as arrays;
 *   3 a chunk at "Pos" ("Size" bytes, "Data" base64), appended to the import;
 *     "Result", the next "Pos" and the "Size" taken as numbers; a chunk at
 *     another offset than the import's end is refused ("Result" 1);
 *   4 the import ends: when its size and digest are those announced it
 *     becomes the stored file ("Result" 0), else "Result" 1.
 * Faults on request change every answer until cleared.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zt_devsim {

enum class FaceDbFault {
    None,
    MissingResult, // no "Result" in any answer
    ShortChunk,    // a chunk answer carries half the bytes asked for (rounded up)
    LongChunk,     // a chunk answer carries 16 bytes more than asked for
    WrongDigest,   // the announced digest is not the file's
    HugeSize,      // "FileSize" announced as 2^32 + the real size
    RefuseImport,  // the start of an import answers "Result" [1]
    EmptyChunk,    // a chunk answer carries "Result" [0] and no bytes
    StopAfterFirstChunk, // chunk requests after the first answer "Result" [1]
    LowerCaseDigest,     // the digest is announced in lower-case hex
    FractionalSize,      // "FileSize" announced as the real size and a half
    PosPastEnd,          // a chunk taken is answered with a "Pos" one past the import's size
    PosStays,            // a chunk is answered "Result" 0 with the "Pos" it was sent at, and not kept
};

class FaceDatabase {
public:
    FaceDatabase();
    ~FaceDatabase();
    FaceDatabase(const FaceDatabase&) = delete;
    FaceDatabase& operator=(const FaceDatabase&) = delete;

    // The stored file (none: an empty database).
    void set_file(const std::string& path);
    // Writes `bytes` bytes of a pattern of its seed to path and stores it.
    bool make_file(const std::string& path, uint64_t bytes, uint32_t seed = 1);
    std::string file() const;
    void set_fault(FaceDbFault fault);
    // Imports that ended with their announced size and digest.
    int imports_done() const;
    // The chunk requests answered (OpType 1) and taken (OpType 3).
    int chunks_sent() const;
    int chunks_taken() const;

    struct Impl;
    Impl& impl() { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
