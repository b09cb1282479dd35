// The AI setup bodies as the setup tab's pages and the scene's counting-rule
// editor both read and write them: a cross-counting channel of a Get reply
// and of a Set, the counting words ("Motion", "Person", "Vehicle") and
// their shown texts, and the message of a refused Set that names the
// functions it conflicts with. Also the requests of the counting editor and
// the people-counting scene page, each named once beside its path.
#pragma once

#include "ztrulepagebase.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>

// A request on a device's reply channel: the number the device's replies
// are routed and matched by, and the path it goes to.
struct ZtAiRequest {
    int index;
    const char* path;
};

namespace ZtAiRequests {
// The scene's counting-rule editor: one channel's cross-counting rule.
constexpr ZtAiRequest CountingRange{50, "/API/AI/Setup/CrossCount/Range"};
constexpr ZtAiRequest CountingGet{51, "/API/AI/Setup/CrossCount/Get"};
constexpr ZtAiRequest CountingSet{52, "/API/AI/Setup/CrossCount/Set"};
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

namespace ZtAiSetupCodec {

// A counting word as shown, and a shown text back to its word; another
// value goes through as it is.
QString kindText(const QString& word);
QString kindWord(const QString& shown);
// The cross-counting members by how a Get reply and a Set carry them.
const ztRulePageBase::Members& countingMembers();
// One cross-counting channel of a Get reply as kept (a member of the wrong
// JSON type reads as false, 0 or empty), and a kept channel as a Set sends it.
QMap<QString, QVariant> readChannel(const QJsonObject& channel);
QJsonObject channelBody(const QMap<QString, QVariant>& values);
// The message of a refused Set: the functions of its "ch_error_code" it
// conflicts with, else the plain failure.
QString analysisRes(const QJsonObject& reply);

} // namespace ZtAiSetupCodec
