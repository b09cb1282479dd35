// The AI pages' requests on a device's reply channel, each named once beside
// its path: the statistics tabs, the scene's counting-rule editor, the
// recognition tab, the group face editor and the people-counting scene page.
// No two kinds share a number.
#pragma once

#include "ztaifunctions.h"

// A request on a device's reply channel: the number the device's replies
// are routed and matched by, and the path it goes to.
struct ZtAiRequest {
    int index;
    const char* path;
};

namespace ZtAiRequests {
// The statistics tabs (on the device's configuration channel, 1 to 7): the
// heat map's period set and its report, the cross counting's, the face
// statistics' search and report, the human and vehicle report.
constexpr ZtAiRequest HeatMapStatisticsSet{1, "/API/AI/HeatMapStatistics/Set"};
constexpr ZtAiRequest HeatMapStatisticsGet{2, "/API/AI/HeatMapStatistics/Get"};
constexpr ZtAiRequest CrossStatisticsSet{3, "/API/AI/CCStatistics/Set"};
constexpr ZtAiRequest CrossStatisticsGet{4, "/API/AI/CCStatistics/Get"};
constexpr ZtAiRequest FaceStatisticsSearch{5, "/API/AI/FaceStatistics/Search"};
constexpr ZtAiRequest FaceStatisticsGet{6, "/API/AI/FaceStatistics/Get"};
constexpr ZtAiRequest ObjectStatisticsGet{7, "/API/AI/ObjectStatistics/Get"};
// The scene's counting-rule editor: one channel's cross-counting rule.
constexpr ZtAiRequest CountingRange{50, "/API/AI/Setup/CrossCount/Range"};
constexpr ZtAiRequest CountingGet{51, "/API/AI/Setup/CrossCount/Get"};
constexpr ZtAiRequest CountingSet{52, "/API/AI/Setup/CrossCount/Set"};
// The recognition tab: the model and the device's face groups.
constexpr ZtAiRequest RecognitionModelGet{53, "/API/AI/Model/Get"};
constexpr ZtAiRequest RecognitionModelSet{54, "/API/AI/Model/Set"};
constexpr ZtAiRequest RecognitionGroupGet{60, "/API/AI/FDGroup/Get"};
constexpr ZtAiRequest RecognitionGroupAdd{61, "/API/AI/FDGroup/Add"};
constexpr ZtAiRequest RecognitionGroupSave{62, "/API/AI/FDGroup/Modify"};
constexpr ZtAiRequest RecognitionGroupRemove{63, "/API/AI/FDGroup/Remove"};
// The group face editor: its group's faces, page by page, removed or moved.
constexpr ZtAiRequest EditorFaceSearch{55, "/API/AI/AddedFaces/Search"};
constexpr ZtAiRequest EditorFaceList{56, "/API/AI/AddedFaces/GetByIndex"};
constexpr ZtAiRequest EditorFacePage{57, "/API/AI/AddedFaces/GetById"};
constexpr ZtAiRequest EditorFaceRemove{58, "/API/AI/Faces/Remove"};
constexpr ZtAiRequest EditorFaceMove{59, "/API/AI/FDGroup/Change"};
// The people-counting scene page: the live counts of every poll, the
// search page's statistics, the day totals behind the live counts, a
// group's map and its saving, the scene setup, its pictures, and the
// counts cleared.
constexpr ZtAiRequest SceneLiveCounts{64, "/API/AI/Scenario/CC/RealTime/Get"};
constexpr ZtAiRequest SceneSearch{65, "/API/AI/Scenario/CC/Statistics/Set"};
constexpr ZtAiRequest SceneDayTotals{66, "/API/AI/Scenario/CC/Statistics/Set"};
constexpr ZtAiRequest SceneMapGet{67, "/API/AI/Scenario/CC/MapConfig/Get"};
constexpr ZtAiRequest SceneMapSet{68, "/API/AI/Scenario/CC/MapConfig/Set"};
constexpr ZtAiRequest SceneSetupRange{90, "/API/AI/Scenario/CC/Config/Range"};
constexpr ZtAiRequest SceneSetupGet{91, "/API/AI/Scenario/CC/Config/Get"};
constexpr ZtAiRequest SceneSetupSet{92, "/API/AI/Scenario/CC/Config/Set"};
constexpr ZtAiRequest ScenePictureList{93, "/API/AI/Scenario/CC/Config/ImageManage"};
constexpr ZtAiRequest ScenePictureGet{94, "/API/AI/Scenario/CC/Config/ImageManage"};
constexpr ZtAiRequest ScenePictureAdd{95, "/API/AI/Scenario/CC/Config/ImageManage"};
constexpr ZtAiRequest ScenePictureDelete{96, "/API/AI/Scenario/CC/Config/ImageManage"};
// The live counts cleared (a channel, a group, or all of either): a request
// of its own, whose answer is said.
constexpr ZtAiRequest SceneCountsClear{101, "/API/AI/Scenario/CC/RealTime/Set"};
} // namespace ZtAiRequests

namespace ZtAiRequests {
// Every kind above. The alarm linkage tab numbers its own 8 to 27 and the
// AI setup tab 28 to 49 (Range, Get and Set of each function of the AI
// function table): no kind here takes one of those.
constexpr const ZtAiRequest* kAll[] = {
    &HeatMapStatisticsSet, &HeatMapStatisticsGet, &CrossStatisticsSet, &CrossStatisticsGet, &FaceStatisticsSearch,
    &FaceStatisticsGet,    &ObjectStatisticsGet,  &CountingRange,      &CountingGet,        &CountingSet,
    &SceneLiveCounts,      &SceneSearch,          &SceneDayTotals,     &SceneMapGet,        &SceneMapSet,
    &SceneSetupRange,      &SceneSetupGet,        &SceneSetupSet,      &ScenePictureList,   &ScenePictureGet,
    &ScenePictureAdd,      &ScenePictureDelete,   &SceneCountsClear,
    &RecognitionModelGet,  &RecognitionModelSet,  &RecognitionGroupGet, &RecognitionGroupAdd, &RecognitionGroupSave,
    &RecognitionGroupRemove, &EditorFaceSearch,   &EditorFaceList,     &EditorFacePage,     &EditorFaceRemove,
    &EditorFaceMove,
};

constexpr bool numbersDistinct()
{
    for (const ZtAiRequest* a : kAll) {
        if (a->index >= 8 && a->index <= 49)
            return false;
        for (const ZtAiRequest* b : kAll)
            if (a != b && a->index == b->index)
                return false;
    }
    return true;
}
static_assert(numbersDistinct(), "two AI request kinds share a number");

// path is the AI function's path with the operation after it.
constexpr bool pathOf(const char* path, ZtAiFunctionKind function, const char* operation)
{
    const char* stem = ZtAiFunctions::of(function).path;
    while (*stem)
        if (*path++ != *stem++)
            return false;
    while (*operation)
        if (*path++ != *operation++)
            return false;
    return *path == 0;
}
// The counting-rule editor reads and writes the cross-counting function
// where the AI setup tab does.
static_assert(pathOf(CountingRange.path, ZtAiFunctionKind::CrossCounting, "Range") &&
                  pathOf(CountingGet.path, ZtAiFunctionKind::CrossCounting, "Get") &&
                  pathOf(CountingSet.path, ZtAiFunctionKind::CrossCounting, "Set"),
              "the counting editor's paths are the cross-counting function's");
} // namespace ZtAiRequests
