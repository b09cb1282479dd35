/*
 * The attendance of a face device: its employees (library faces) and, for
 * each of them and each working day, the snapped faces the device matched
 * to them (first and last sighting near the duty times, by a scripted
 * timetable in the device's wall clock). The search answers them by period,
 * channels and "AlarmGroup" (HTTP API) or by "FaceInfo" ids with "count"
 * (face-parameter session); every record carries "MatchedFaceId".
 */
#pragma once

#include "zt_devsim/face_snapped.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zt_devsim {

class Device;
class FaceApi;

struct AttendancePerson {
    int64_t face_id = 0;
    int64_t group = 2;
};

// The day's pattern of a person (by person and day index): what the
// timetable makes of that working day.
enum class AttendanceDay { Normal, Late, LeaveEarly, Absent, Overtime };
AttendanceDay attendance_day(size_t person, int64_t day);

// For each person and each Monday-to-Friday of the `days` days up to the
// day of wall_now (device wall clock, seconds written as UTC): a first
// sighting near on_minutes and a last near off_minutes (minutes of the day),
// late, early, absent or on overtime by attendance_day; none later than
// wall_now. Channels in turn.
std::vector<SnappedFace> attendance_sightings(const std::vector<AttendancePerson>& people, int channels,
                                              int64_t wall_now, int days, int on_minutes = 8 * 60 + 30,
                                              int off_minutes = 17 * 60 + 30);

// `count` employees ("Employee 1"...) in the allow list (group 2), ids from
// 7001, with pictures made into cache_dir; their persons.
std::vector<AttendancePerson> seed_employees(FaceApi& api, int count, const std::string& cache_dir);

// A designed day for the attendance board, whatever the weekday: six persons
// of the allow list (ids from 8001, with pictures made into cache_dir) and
// their sightings of today against the default duty times 08:30 and 17:30,
// none later than wall_now: early and on time, exactly at both times, late,
// leaving early, late and leaving early, seen once. With `until` past
// wall_now: the same day again on each day up to it, none later than it.
std::vector<SnappedFace> board_day_sightings(FaceApi& api, int channels, int64_t wall_now, const std::string& cache_dir,
                                             int64_t until = 0);

} // namespace zt_devsim
