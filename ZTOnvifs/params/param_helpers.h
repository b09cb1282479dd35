// Helpers the parameter mappers share: zone rules, the PackBits codec of
// the motion cell mask and bit reversal. Include only where needed (the
// date and time headers are large).
#pragma once

#include <boost/date_time/local_time/local_time.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstddef>
#include <cstdint>

// Local time of a zone (east-positive POSIX rule) to UTC; a local time that
// a daylight-saving change skips or repeats gives not-a-date-time, which
// passes through unchanged.
boost::posix_time::ptime get_local_to_utc(const boost::posix_time::ptime& local,
                                          const boost::local_time::time_zone_ptr& zone);
// UTC to local time; without a zone the time is returned as given.
boost::posix_time::ptime get_utc_to_local(const boost::posix_time::ptime& utc,
                                          const boost::local_time::time_zone_ptr& zone);

// PackBits (TIFF 6.0, section 9). The destination holds length + length/128
// + 2 bytes; one zero byte follows the packed data (not counted).
int tiff6_PackBits(const uint8_t* src, int length, uint8_t* dst);
// With a null destination only counts. Never writes more than `capacity`
// bytes (the rest of the input is then left out).
int tiff6_unPackBits(const uint8_t* src, int length, uint8_t* dst, int capacity = 0x7fffffff);
uint8_t Byte_Change(uint8_t byte);
