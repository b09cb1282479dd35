// The state behind zt_devsim/face_api.h, shared with the device.
#pragma once
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_alarm_linkage.h"
#include "zt_devsim/face_statistics.h"
#include "face_library_impl.h"
#include "features_io.h"

#include <json/json.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace zt_devsim {

struct FaceAnswer {
    bool answered = true;
    int hold_ms = 0;
    std::string text;
    int status = 200; // HTTP; over the face session any other is its text alone
    // Cut: the head and half the body, then the connection closes.
    enum class Delivery { Whole, Cut, Twice } delivery = Delivery::Whole;
};

struct SnappedStore; // face_snapped.cpp
struct SceneState;   // face_scene.cpp

struct FaceApi::Impl {
    FaceApi* owner = nullptr;
    mutable std::mutex mu;
    std::vector<FaceGroup> groups;
    std::map<std::string, FaceFault> faults;
    std::map<std::string, AnswerFormSpec> forms; // by path or msgType
    // HTTP bodies sent twice, not yet taken, with when they were sent
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> twice_answers;
    int no_answer_ms = 30000;
    std::string log_file;
    std::vector<FaceRequest> requests;
    Json::Value model_rows{Json::arrayValue};
    int auto_select = -1;
    std::map<int64_t, Json::Value> group_members; // group id -> members kept as sent
    int group_count = -1;
    std::shared_ptr<SnappedStore> snapped;
    std::shared_ptr<SceneState> scene;
    FaceLibraryState library;
    FaceDatabase database;
    AlarmLinkage linkage;
    AiSetup setup;
    // The records of the last face statistics search, handed out by "/Get".
    std::vector<FaceStatisticsRecord> face_statistics;

    // Logs the request and answers it (or not, by its fault).
    FaceAnswer answer(const std::string& device, const std::string& transport, const std::string& path,
                      const std::string& body);
};

// The recognition models' answer ("/API/AI/Model/..."): the whole reply text (locks mu).
std::string answer_models(FaceApi::Impl& api, const std::string& path, const Json::Value& request, bool fail);

// The snapped-face and snapped-object requests (face_snapped.h); false for others.
bool answer_snapped(FaceApi::Impl& api, const std::string& type, const Json::Value& data, Json::Value& out);
// The face library's answer to `op` (locks mu): fills the reply's "data".
void face_library_answer(FaceApi::Impl& api, const std::string& op, const Json::Value& data, Json::Value& reply);

// The people-counting scenario's answer to a "/API/AI/Scenario/CC/" path (locks mu).
// refused: the device answers "failed" (its "reason" says why).
std::string answer_scene(FaceApi::Impl& api, const std::string& path, const Json::Value& request, bool refused);

// The cross-counting statistics' answer to a "/API/AI/CCStatistics/" path.
std::string answer_cc_statistics(const std::string& path, const Json::Value& request, bool failed);
// The heat-map statistics' answer to a "/API/AI/HeatMapStatistics/" path.
std::string answer_heat_map_statistics(const std::string& path, const Json::Value& request, FaceFault fault);
// The human and vehicle statistics' answer to "/API/AI/ObjectStatistics/Get".
std::string answer_object_statistics(const Json::Value& request, FaceFault fault);
// The face statistics' answer to a "/API/AI/FaceStatistics/" path (locks mu).
std::string answer_face_statistics(FaceApi::Impl& api, const std::string& path, const Json::Value& request,
                                   bool failed);

// POST "/API/AI/..." (the alarm long poll aside); nothing for other paths.
std::optional<HttpFeatureAnswer> http_face_api(FaceApi& api, const std::string& device, const std::string& path,
                                               const std::string& body);

} // namespace zt_devsim
