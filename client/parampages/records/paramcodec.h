// The one codec of the record pages: a page describes its record as a table
// of fields (key, offset, kind, count, save rule) and the codec turns a record
// into its JSON object and a JSON object back into the record.
//
// Conversions of saves: integers take the low bits of any JSON integer; a
// double is truncated toward zero when it fits the signed (or unsigned) 32-bit
// range; null reads 0, true and false 1 and 0. 32-bit masks go through a
// double, so 4294967295 and -1 store the same bits. Any other value (a text,
// an array, an object, a double out of range) fails the whole save.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace parampage {

using Record = std::vector<uint8_t>;

enum class Kind : uint8_t {
    U8,     // unsigned byte
    U16,    // unsigned 16 bits
    I16,    // signed 16 bits
    U32,    // unsigned 32 bits
    Mask32, // 32-bit mask, saved through a double
    Bits,   // bits [bit, bit + width) of a byte
    Text,   // fixed-width text of `count` bytes
    I32,    // signed 32 bits
    I8,     // signed byte (the analysis-engine channel: 255 reads -1)
    Seg,    // rule segment {"x1", "y1", "x2", "y2"} of signed 16 bits; a negative x1 reads all zeros
    SegEach,// the same, each negative coordinate read as 0 on its own
    F32,    // float, read rounded to 4 decimals (roundTo), saved narrowed as it comes
    Point,  // point {"x", "y"} of signed 32 bits, saved unsigned; bounded by `countAt`
};

enum class Save : uint8_t {
    Write,       // written back; a missing member writes 0
    ReadOnly,    // reported, never read back
    WhenPresent, // written back only when present and not null
    Hidden,      // not reported; written back only when present and not null
    Zeroed,      // as Write; an array's missing elements (or a missing array) write 0
};

// One member. With count > 0 (and a kind other than Text) the member is an
// array of `count` elements, element k at offset + k * stride (stride 0: the
// element's width); `item` wraps each element as {"item": value}. With
// groups > 1 the member is an array of `groups` such arrays, group g at
// offset + g * groupStride. A key "A.B" is member "B" of the object "A".
struct Field {
    const char* key;
    int offset;
    Kind kind;
    Save save = Save::Write;
    int count = 0;
    int stride = 0;
    bool item = false;
    int groups = 0;
    int groupStride = 0;
    int bit = 0;
    int width = 1; // of Bits
    // Of a Point array: the record's int32 count of points in use. Only that
    // many (at most `count`) are read and written; none used: no member.
    int countAt = -1;
};

struct Table {
    const Field* fields;
    size_t size;
};

template <size_t N>
constexpr Table table(const Field (&f)[N]) { return Table{f, N}; }

// Conversions of saves; false: the value has the wrong type or range.
bool toInt(const Json::Value& v, int64_t& out);
bool toUInt(const Json::Value& v, uint64_t& out);
bool toMask(const Json::Value& v, uint32_t& out);
bool toDouble(const Json::Value& v, double& out);

// The tuning pages' rounding: half away from zero at `digits` decimals,
// nudged by 1e-7 of the last digit so that a float's representation error
// (0.1f is 0.100000001...) does not show.
double roundTo(double value, int digits);

// Little-endian access, bounded by the record.
uint32_t rd(const Record& r, int offset, int bytes);
void wr(Record& r, int offset, int bytes, uint64_t v);

// Adds the table's members of the record to the object.
void toJson(const Table& t, const Record& rec, Json::Value& obj);
// Writes the table's members of the object into the record. False (and the
// record half-written: callers work on a copy) when a member has the wrong
// type. Arrays are written for as many elements as they have, at most the
// field's count; a missing array leaves its bytes.
bool fromJson(const Table& t, const Json::Value& obj, Record& rec);

// Clears the text field of `width` bytes at `at` and copies the text, cut at
// the last whole UTF-8 character that fits (a text of the full width has no
// terminating zero).
void storeText(Record& r, int at, int width, const std::string& text);
// The field's bytes up to the first zero byte, never past the field.
std::string readText(const Record& r, int at, int width);

// A member of an object by a dotted key ("A.B"); null when absent.
const Json::Value& member(const Json::Value& obj, const char* key);

// Compact text of a value (object members in key order), one newline at the end.
std::string write(const Json::Value& v);
// Parses with comments allowed; false for a text that is not JSON.
bool parse(const std::string& text, Json::Value& out);

} // namespace parampage
