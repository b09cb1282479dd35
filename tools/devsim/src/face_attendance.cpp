// The attendance timetable of a face device: its employees and their
// matched sightings.
#include "zt_devsim/face_attendance.h"

#include "face_api_impl.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"

#include <cstdio>

namespace zt_devsim {

namespace {
// Seconds in a day. Times in this code are Unix seconds, and days are cut at UTC midnight.
constexpr int64_t kDay = 86400;
// Pictures of the employees: a few colours in turn (each one an ffmpeg run).
const uint32_t kEmployeeColours[] = {0x3a7bd5, 0x3ad57b, 0xd5a33a, 0x9b3ad5, 0x3ad5c8, 0xd53a7b};
} // namespace

// Computed from the two numbers alone, so the same person and day give the same kind on each call.
// Day 20000 leaves 2 modulo 11: person 0 gets 2, Normal; person 2 gets (14 + 2) % 11 = 5, Absent.
AttendanceDay attendance_day(size_t person, int64_t day)
{
    switch ((person * 7 + size_t(day)) % 11) {
    case 0: return AttendanceDay::Late;
    case 3: return AttendanceDay::LeaveEarly;
    case 5: return AttendanceDay::Absent;
    case 8: return AttendanceDay::Overtime;
    default: return AttendanceDay::Normal;
    }
}

// Gives up to two sightings per person and working day, oldest day first. With days at 0 or below
// the result is empty. The index in `people`, not the face id, picks the kind of day.
std::vector<SnappedFace> attendance_sightings(const std::vector<AttendancePerson>& people, int channels,
                                              int64_t wall_now, int days, int on_minutes, int off_minutes)
{
    std::vector<SnappedFace> out;
    // The double modulo keeps the remainder at 0 or above for a negative clock too. 200000 leaves
    // 27200, so today starts at 172800.
    const int64_t today = wall_now - ((wall_now % kDay) + kDay) % kDay;
    size_t n = 0;
    for (int64_t back = days - 1; back >= 0; --back) {
        const int64_t midnight = today - back * kDay;
        const int64_t day_number = midnight / kDay;
        // 1970-01-01 was a Thursday: 0 Thursday ... 2 Saturday, 3 Sunday.
        const int64_t weekday = ((day_number % 7) + 7) % 7;
        // Day 20000 gives 1, a Friday, and is kept; day 20001 gives 2 and is skipped.
        if (weekday == 2 || weekday == 3)
            continue;
        for (size_t p = 0; p < people.size(); ++p) {
            const AttendanceDay kind = attendance_day(p, day_number);
            if (kind == AttendanceDay::Absent)
                continue;
            // Minutes beside the duty times, different per person.
            const int64_t jitter = int64_t((p * 13 + size_t(day_number)) % 11);
            // The jitter is 0 to 10, so a normal day starts 4 to 14 minutes early and ends 3 to 13
            // minutes late. The branches below move just one end.
            int64_t first = on_minutes - 4 - jitter;
            int64_t last = off_minutes + 3 + jitter;
            if (kind == AttendanceDay::Late)
                first = on_minutes + 20 + jitter;
            else if (kind == AttendanceDay::LeaveEarly)
                last = off_minutes - 35 - jitter;
            else if (kind == AttendanceDay::Overtime)
                last = off_minutes + 150 + jitter;
            for (int64_t minute : {first, last}) {
                // The added seconds stay below 50, so a sighting never slips into the next minute.
                const int64_t at = midnight + minute * 60 + int64_t((p * 17) % 50);
                // Today's later sightings are left out, so before the evening a person may have
                // only an arrival.
                if (at > wall_now)
                    continue;
                SnappedFace f;
                char id[64];
                std::snprintf(id, sizeof id, "at-%lld-%lld-%lld", static_cast<long long>(people[p].face_id),
                              static_cast<long long>(day_number), static_cast<long long>(minute));
                f.uuid = id;
                // `n` counts sightings, not people, so the channels take turns; without channels
                // the modulo by zero is avoided.
                f.channel = channels > 0 ? int(n % size_t(channels)) : 0;
                f.start = at;
                f.person = people[p].face_id;
                f.person_group = people[p].group;
                f.similarity = 80 + double((p * 3) % 19);
                f.gender = int(p % 2);
                f.age = 22 + int((p * 7) % 40);
                f.colour = kEmployeeColours[p % (sizeof kEmployeeColours / sizeof kEmployeeColours[0])];
                out.push_back(f);
                ++n;
            }
        }
    }
    return out;
}

// The returned list is the input for attendance_sightings. Ids run from 7001, and a library face
// that already has such an id is replaced.
std::vector<AttendancePerson> seed_employees(FaceApi& api, int count, const std::string& cache_dir)
{
    std::vector<std::string> pictures;
    // Made once before the loop, so employees share them: the first and the seventh have the same
    // picture.
    for (uint32_t c : kEmployeeColours)
        pictures.push_back(colour_jpeg_base64(c, 96, 112, cache_dir));
    std::vector<AttendancePerson> people;
    for (int i = 0; i < count; ++i) {
        LibraryFace f;
        f.id = 7001 + i;
        f.group = 2;
        f.name = "Employee " + std::to_string(i + 1);
        f.sex = i % 2;
        f.age = 22 + (i * 7) % 40;
        f.country = "Utopia";
        f.job = "Staff";
        f.id_code = "E" + std::to_string(10000 + i);
        f.phone = "555-02" + std::to_string(10 + i % 90);
        f.image = pictures[size_t(i) % pictures.size()];
        add_library_face(api, f);
        people.push_back({f.id, f.group});
    }
    return people;
}

std::vector<SnappedFace> board_day_sightings(FaceApi& api, int channels, int64_t wall_now, const std::string& cache_dir,
                                             int64_t until)
{
    // An `until` in the past is raised to now, so the range never ends before the present.
    if (until < wall_now)
        until = wall_now;
    struct Person {
        const char* name;
        uint32_t colour;
        int first, last; // seconds of the day; last -1: seen once
    } const persons[] = {
        {"Ada Early", 0x3ad57b, 7 * 3600 + 58 * 60, 17 * 3600 + 52 * 60},
        {"Ben Punctual", 0x3a7bd5, 8 * 3600 + 30 * 60, 17 * 3600 + 30 * 60},
        {"Cleo Late", 0xd5a33a, 9 * 3600 + 7 * 60, 17 * 3600 + 41 * 60},
        {"Dan Leaves Early", 0x9b3ad5, 8 * 3600 + 16 * 60, 16 * 3600 + 4 * 60},
        {"Eve Late And Early", 0xd53a7b, 9 * 3600 + 21 * 60, 15 * 3600 + 47 * 60},
        {"Finn Seen Once", 0x3ad5c8, 8 * 3600 + 11 * 60, -1},
    };
    const int64_t today = wall_now - ((wall_now % kDay) + kDay) % kDay;
    std::vector<SnappedFace> out;
    int64_t id = 8001;
    for (const Person& p : persons) {
        LibraryFace f;
        f.id = id++;
        f.group = 2;
        f.name = p.name;
        f.job = "Staff";
        f.image = colour_jpeg_base64(p.colour, 96, 112, cache_dir);
        add_library_face(api, f);
        // Weekends are not skipped here; each person repeats the same times every day up to
        // `until`.
        for (int64_t day = today; day <= until; day += kDay) {
            for (int at : {p.first, p.last}) {
                // Drops the -1 of a person seen once, and times after `until`.
                if (at < 0 || day + at > until)
                    continue;
                SnappedFace s;
                s.uuid = "board-" + std::to_string(f.id) + "-" + std::to_string(at);
                // Later days need the day number to keep the ids unique: "board-8001-28680" today,
                // "board-8001-28680-20001" on day 20001.
                if (day != today)
                    s.uuid += "-" + std::to_string(day / kDay);
                s.channel = channels > 0 ? int(out.size() % size_t(channels)) : 0;
                s.start = day + at;
                s.person = f.id;
                s.person_group = f.group;
                s.similarity = 91;
                s.colour = p.colour;
                out.push_back(s);
            }
        }
    }
    return out;
}

} // namespace zt_devsim
