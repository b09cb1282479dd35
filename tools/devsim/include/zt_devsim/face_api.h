/*
 * The simulated device's face functions (a face device of DeviceConfig::face_api).
 *
 * - The face API: every "AI_..." request, posted to "/API/AI/..." over the
 *   HTTP API or sent over the face-parameter socket (message 283), is kept in
 *   the request log (device, transport "http" or "session", path or
 *   "msgType", body) and answered with its "MsgId" (taken from "data" or
 *   the top level) in "data"."MsgId" and "Result" 0; "AI_getGroupConfig"
 *   answers the device's groups.
 * - Settings calls in the {"version", "data"} form (no "msgType"): the
 *   recognition models ("/API/AI/Model/Get", "/API/AI/Model/Set"), one row
 *   per channel, judged by the top-level "result" ("success" or "failed");
 *   the group calls of that form answer a group add or removal with one
 *   integer "Result" and keep every member of a group, members the device
 *   does not know included, across a modify. A fault set for a path (or msgType) makes
 *   it give no answer, an answer that is not JSON, or "Result" 1.
 * - Face alarms: face records ("FaceInfo": channel, times, group, id, name,
 *   similarity, pictures, attributes), object records ("SnapedObjInfo") of
 *   every type and scene reports, pushed over the AI alarm report (the
 *   private protocol's alarm information frames, or the HTTP API's long
 *   poll), each record with a JPEG of a colour of its own made by ffmpeg.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "zt_devsim/answer_form.h"
#include "zt_devsim/face_ai_setup.h"
#include "zt_devsim/face_alarm_linkage.h"
#include "zt_devsim/face_database.h"

namespace zt_devsim {

struct FaceGroup {
    int64_t id = 0;
    std::string name;
    int policy = 0;
    int similarity = 80;
    bool enabled = true;
};
// "Stranger" (1), the allow list (2, shown green), the block list (3, red),
// the internal group (4) and visitors (5).
std::vector<FaceGroup> standard_face_groups();

// Late: the answer (made when the request came) is held as long as
// NoAnswer holds its empty body, then given in full.
// BadPicture, BadGrid and ShortReport: a statistics answer whose scene
// picture does not decode, whose heat grid holds fewer values than its size
// names, or whose report holds fewer counts than its period has.
// NoResult: the face answer's "data" carries no "Result" at all.
// ShortResult: an answer's per-item "Result" array loses its last entry;
// ScalarResult: it is answered as one "Result" 0 instead.
// FailedWord: a write answered "result" "failed" beside a "Result" of a 0
// per item, and not carried out.
enum class FaceFault { None, NoAnswer, NotJson, ResultError, BadPicture, BadGrid, ShortReport, Late, NoResult, ShortResult, ScalarResult, FailedWord };

// One channel's recognition model row.
struct RecognitionModel {
    std::string channel;     // as the device names it
    std::string recognition; // "face_recognition"
    std::string detection;   // "face_detection"
    bool enabled = false;    // "enable_face_recognition"
    bool numeric_channel = false; // "channel" sent as the JSON number `channel` spells ("7", "7.5", "1e300")
};

struct FaceRequest {
    std::string device;
    std::string transport; // "http" or "session"
    std::string path;      // the HTTP path, or the msgType over the session
    std::string body;
};

class FaceApi {
public:
    FaceApi();
    ~FaceApi();
    FaceApi(const FaceApi&) = delete;
    FaceApi& operator=(const FaceApi&) = delete;

    void set_groups(std::vector<FaceGroup> groups);
    // By HTTP path ("/API/AI/FDGroup/Get") or msgType ("AI_getGroupConfig").
    void set_fault(const std::string& path_or_type, FaceFault fault);
    // The form of the answer to that path or msgType (zt_devsim/answer_form.h);
    // "success" takes the form away. A form is looked for by path first.
    void set_answer_form(const std::string& path_or_type, const AnswerFormSpec& spec);
    void clear_answer_forms();
    // The bodies answered twice over HTTP since the last call, oldest first,
    // each with when it was sent. A client's HTTP stack reads one answer per
    // request and drops the rest of the connection's bytes; a test hands
    // these on as the second copy a session's transport would deliver.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> take_twice_answers();
    // How long an HTTP request with the NoAnswer fault is held before the
    // connection gets an empty body.
    void set_no_answer_ms(int ms);
    // Appends one JSON line per request to the file (empty: none).
    void set_log_file(const std::string& path);
    std::vector<FaceRequest> requests() const;
    // The channel rows of "/API/AI/Model/Get"; "auto_select_enable" only when offered.
    void set_recognition_models(std::vector<RecognitionModel> rows, bool offer_auto_select, bool auto_select = false);
    // The rows as the device keeps them now (after the last accepted Set), JSON text of the array.
    std::string recognition_rows_json() const;
    // -1 when not offered, else 0 or 1.
    int auto_select() const;
    // A member the device keeps with group `id` (JSON text of its value).
    void set_group_member(int64_t id, const std::string& key, const std::string& json_value);
    // The group as the device answers it (JSON text), empty when it has none of that id.
    std::string group_json(int64_t id) const;
    // The "Count" of the group list answer; -1: the number of groups.
    void set_group_count(int count);
    // The database the maintenance request backs up and imports.
    FaceDatabase& database();
    // The AI alarm linkage and face-attendance settings.
    AlarmLinkage& alarm_linkage();
    // The AI rule settings and AI schedules.
    AiSetup& ai_setup();

    struct Impl;
    Impl& impl() { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

// One record of a face alarm push.
struct FaceAlarmRecord {
    enum Kind { MatchedFace, UnmatchedFace, Object } kind = UnmatchedFace;
    int channel = 0;
    int64_t group = -1;   // matched faces
    int64_t face_id = -1; // matched faces
    std::string name;     // matched faces
    double similarity = 0;
    int object_type = 1;  // objects: 1 to 6
    uint32_t colour = 0x808080; // of its picture
    // When it was snapped, in the device's numbers (its wall clock written
    // as if UTC); 0: now.
    int64_t time = 0;
    // false: the record without its pictures and feature (a recorder's
    // storm of snapshots of one person sends them so).
    bool pictures = true;
};

// Someone standing in front of a camera: `records` matched snapshots of one
// library face in one push, spread over the `span_s` seconds up to `end`
// (the device's numbers; 0: now), without pictures.
struct FaceStorm {
    int64_t face_id = 0;
    int64_t group = -1;
    std::string name;
    int channel = 0;
    int records = 20000;
    int span_s = 6;
};
std::vector<FaceAlarmRecord> face_storm_records(const FaceStorm& storm, int64_t end = 0);

// The body of a push ({"FaceInfo": [...]} or {"SnapedObjInfo": [...]}) of
// records of one kind (faces, or objects); times in the device's clock.
std::string face_alarm_body(const std::vector<FaceAlarmRecord>& records, const std::string& cache_dir);
// A scene report body (report type 6).
std::string scene_report_body(int channel, int enter, int exit);
class Device;
// Pushes the records in order, each run of faces or of objects as one push:
// over the alarm information sockets open now, or, when none is, as the
// HTTP API's next long-poll answers. How many pushes went out.
int push_face_alarms(Device& device, const std::vector<FaceAlarmRecord>& records);
// A scene report (report type 6) over the alarm information sockets.
int push_scene_report(Device& device, int channel, int enter, int exit);
// A base64 JPEG of one colour (w x h), made by ffmpeg once per cache folder.
std::string colour_jpeg_base64(uint32_t rgb, int w, int h, const std::string& cache_dir);

} // namespace zt_devsim
