// The AVI layer: plain functions over one AviContext per file. Files are
// RIFF "AVI " with a fixed 2048-byte header block, media chunks each
// followed by a "JUNK" chunk that holds its frame head (files written
// before carry the head right behind the payload, outside the chunk's
// size; they still read), "idx1" and a table of video frame times after
// it. A file whose writer died has a complete header counting every frame
// written but no index; readers, ours and other players, walk its chunks.
#pragma once
#include <cstdint>
#include <vector>

enum {
    AVI_ERR_NONE = 0,
    AVI_ERR_SIZELIM = 1,
    AVI_ERR_OPEN = 2,
    AVI_ERR_READ = 3,
    AVI_ERR_WRITE = 4,
    AVI_ERR_WRITE_INDEX = 5,
    AVI_ERR_CLOSE = 6,
    AVI_ERR_NOT_PERM = 7,
    AVI_ERR_NO_MEM = 8,
    AVI_ERR_NO_AVI = 9,
    AVI_ERR_NO_HDRL = 10,
    AVI_ERR_NO_MOVI = 11,
    AVI_ERR_NO_VIDS = 12,
    AVI_ERR_NO_IDX = 13,
};

enum { AVI_MODE_WRITE = 0, AVI_MODE_READ = 1, AVI_MODE_REPAIR = 2 };

constexpr uint32_t AVI_HEADER_BLOCK = 2048;
// While a file is written, its header's counts follow its frames at each
// key frame and at least each this much media time (microseconds).
constexpr uint64_t kAviHeaderEveryUs = 500000;
constexpr uint64_t AVI_MAX_LEN = 2000000000ull;
constexpr int AVI_VIDEO_TRAILER = 40;
constexpr int AVI_AUDIO_TRAILER = 48;

struct AviIndexEntry {
    char tag[4];
    uint32_t flags;
    uint32_t offset; // absolute offset of the chunk's tag
    uint32_t length; // payload bytes
};

struct AviVideoIndexEntry {
    uint64_t dataOffset;
    uint64_t length;
    uint8_t seekPoint;      // a key frame ("00db") or a "V" frame
    uint64_t keyDataOffset; // data offset of the "I" frame it depends on
    uint32_t keyIndex;      // index of that "I" frame
    uint8_t referenceOnly;  // first entry only
};

struct AviAudioIndexEntry {
    uint64_t dataOffset;
    uint64_t length;
    uint64_t bytesBefore;
};

struct AviContext {
    int fd = -1;
    int mode = AVI_MODE_WRITE;
    int64_t firstSecond = -1;
    int64_t lastSecond = 0;
    int width = 0, height = 0, bitCount = 12;
    double fps = 0;
    char compressor[5] = {0};
    int videoStream = 0;
    char videoTag[5] = {0};
    uint64_t videoPos = 0;
    uint64_t videoFrames = 0;
    int audioFormat = 0, audioChannels = 0, audioRate = 0, audioBits = 0, audioBlock = 0, audioBitRate = 0;
    int audioStream = 99;
    char audioTag[5] = {0};
    uint64_t audioChunks = 0, audioPosChunk = 0, audioPosByte = 0;
    uint64_t audioBytes = 0;
    uint32_t position = 0;
    std::vector<AviIndexEntry> index;
    std::vector<AviVideoIndexEntry> videoIndex;
    std::vector<AviAudioIndexEntry> audioIndex;
    uint32_t lastChunkPos = 0, lastChunkLen = 0;
    bool mustUseIndex = false;
    uint64_t moviStart = 0;
    std::vector<uint64_t> frameTimes;
    bool markNextFrame = true;
    bool firstFrameUsable = true;
    uint64_t pendingIndex = 0;
    uint64_t pendingJump = 0; // chunk head to continue at after the next video frame; 0 none
    // Writing: the media time (frame head, microseconds) of the last frame
    // the header on disk counts.
    uint64_t headerTime = 0;
    // reading
    uint64_t readPos = 0;
    uint64_t fileSize = 0;
    bool hasIndex = false;
    // Reading: the header does not describe the frames found (a writer
    // that never finished: no index, or another frame count).
    bool headerDisagrees = false;
    // Reading: the chunks carry our trailers (our own file).
    bool ownFile = false;
};

extern int AVI_errno;

AviContext* AVI_open_output_file(const char* path);
void AVI_set_video(AviContext* ctx, int width, int height, double fps, const char* compressor, int bitCount = 12);
void AVI_set_audio(AviContext* ctx, int channels, int rate, int bits, int block, int bitRate, int format);
// One video chunk with its trailer (the frame head). 0 or -1.
int AVI_write_frame(AviContext* ctx, const void* data, uint32_t length, bool keyframe, const void* head,
                    uint32_t headLength);
// One audio chunk with its trailer. 0 or -1.
int AVI_write_audio(AviContext* ctx, const void* data, uint32_t length, const void* trailer, uint32_t trailerLength);
// Repeats the last video chunk in the index.
int AVI_dup_frame(AviContext* ctx);
uint64_t AVI_bytes_remain(const AviContext* ctx);
// Finishes a written file (index, frame-time table, final header), frees
// the context. 0, or -1 when the file could not be finished.
int AVI_close(AviContext* ctx);

AviContext* AVI_open_input_file(const char* path, bool getIndex);
// Next media chunk as a frame (head, then payload): 1 video, 2 audio,
// 0 end, -1 video or -2 audio chunk too large for the buffer (skipped),
// -3 a chunk that is not one of our frames (skipped).
int AVI_read_data(AviContext* ctx, void* buffer, int64_t capacity);
int AVI_seek_by_time(AviContext* ctx, uint64_t time);
int AVI_get_time_range(AviContext* ctx, uint64_t* begin, uint64_t* end);
uint64_t AVI_get_first_frame_time(AviContext* ctx);
int AVI_read_ref_frame_info(AviContext* ctx);

// Gives a file without index one (and fixes its header), and our own file
// its frame-time table. 0 or -1 (also while a writer holds the file).
int AVI_repair(const char* path);

const char* AVI_strerror();
void AVI_print_error(const char* text);

// Stream accessors.
long AVI_video_frames(const AviContext* ctx);
int AVI_video_width(const AviContext* ctx);
int AVI_video_height(const AviContext* ctx);
double AVI_video_frame_rate(const AviContext* ctx);
const char* AVI_video_compressor(const AviContext* ctx);
int AVI_audio_channels(const AviContext* ctx);
int AVI_audio_bits(const AviContext* ctx);
int AVI_audio_format(const AviContext* ctx);
long AVI_audio_rate(const AviContext* ctx);
long AVI_audio_bytes(const AviContext* ctx);

// Access by position through the indexes (reading mode).
long AVI_frame_size(AviContext* ctx, long frame);
int AVI_seek_start(AviContext* ctx);
int AVI_set_video_position(AviContext* ctx, long frame);
// Payload of the current video frame; its size, or -1.
long AVI_read_frame(AviContext* ctx, char* buffer, long capacity, int* keyframe);
int AVI_set_audio_position(AviContext* ctx, long byte);
int AVI_set_audio_frame(AviContext* ctx, long chunk);
// Up to `bytes` audio payload bytes from the current position; the count read, or -1.
long AVI_read_audio(AviContext* ctx, char* buffer, long bytes);
