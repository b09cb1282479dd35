// The AI functions of a recorder in one table, which the AI setup tab and
// the AI alarm linkage tab both follow: each function's name, the device
// path its Range, Get and Set share, and the tabs that show it. A function
// of both tabs has the same name and path on each; the tabs' buttons come
// in the table's order.
#pragma once

#include <QString>

#include <cstddef>

enum class ZtAiFunctionKind {
    FaceDetection,
    AttributeDetection,
    PedestrianVehicle,
    Intrusion,
    LineCrossing,
    CrossCounting,
    HeatMap,
    FaceAttendance,
    Schedule,
};

// How the linkage tab edits a function: not at all, by its face-group alarm
// policies, on the shared linkage editor (channel by channel, over the
// function's own path), or on the face-attendance editor.
enum class ZtAiLinkage { None, Policies, Shared, Attendance };

struct ZtAiFunction {
    ZtAiFunctionKind kind;
    int text;         // its name
    const char* path; // "/API/AI/Setup/PVD/": "Range", "Get" and "Set" follow
    bool setup;       // a page of the AI setup tab
    ZtAiLinkage linkage;
};

namespace ZtAiFunctions {

inline constexpr ZtAiFunction kAll[] = {
    {ZtAiFunctionKind::FaceDetection, 1158, "/API/AI/Setup/FD/", true, ZtAiLinkage::Policies},
    {ZtAiFunctionKind::AttributeDetection, 1561, "/API/AI/Alarm/AttributeDetect/", false, ZtAiLinkage::Shared},
    {ZtAiFunctionKind::PedestrianVehicle, 1563, "/API/AI/Setup/PVD/", true, ZtAiLinkage::Shared},
    {ZtAiFunctionKind::Intrusion, 1567, "/API/AI/Setup/PID/", true, ZtAiLinkage::Shared},
    {ZtAiFunctionKind::LineCrossing, 1566, "/API/AI/Setup/LCD/", true, ZtAiLinkage::Shared},
    {ZtAiFunctionKind::CrossCounting, 1583, "/API/AI/Setup/CrossCount/", true, ZtAiLinkage::Shared},
    {ZtAiFunctionKind::HeatMap, 1640, "/API/AI/Setup/HeatMap/", true, ZtAiLinkage::None},
    {ZtAiFunctionKind::FaceAttendance, 1269, "/API/AI/FDAttendance/", false, ZtAiLinkage::Attendance},
    {ZtAiFunctionKind::Schedule, 1641, "/API/Schedules/AI/", true, ZtAiLinkage::None},
};
inline constexpr int kCount = int(sizeof(kAll) / sizeof(kAll[0]));

constexpr bool onSetup(const ZtAiFunction& f) { return f.setup; }
constexpr bool onLinkage(const ZtAiFunction& f) { return f.linkage != ZtAiLinkage::None; }
constexpr bool onShared(const ZtAiFunction& f) { return f.linkage == ZtAiLinkage::Shared; }

// How many functions a tab (or the shared editor) shows.
constexpr int count(bool (*on)(const ZtAiFunction&))
{
    int n = 0;
    for (const ZtAiFunction& f : kAll)
        n += on(f) ? 1 : 0;
    return n;
}
// A function's place among those a tab shows (its button, its page); -1
// where the tab does not show it.
constexpr int place(bool (*on)(const ZtAiFunction&), ZtAiFunctionKind kind)
{
    int n = 0;
    for (const ZtAiFunction& f : kAll) {
        if (f.kind == kind)
            return on(f) ? n : -1;
        n += on(f) ? 1 : 0;
    }
    return -1;
}
// The function at a tab's place n (n within count(on)).
constexpr const ZtAiFunction& at(bool (*on)(const ZtAiFunction&), int n)
{
    for (const ZtAiFunction& f : kAll)
        if (on(f) && n-- == 0)
            return f;
    return kAll[0];
}
constexpr const ZtAiFunction& of(ZtAiFunctionKind kind)
{
    for (const ZtAiFunction& f : kAll)
        if (f.kind == kind)
            return f;
    return kAll[0];
}

constexpr bool kindsDistinct()
{
    for (int i = 0; i < kCount; ++i)
        for (int j = i + 1; j < kCount; ++j)
            if (kAll[i].kind == kAll[j].kind)
                return false;
    return true;
}
static_assert(kindsDistinct(), "an AI function listed twice");

// The shown name, and the path of one of its requests ("Range", "Get", "Set").
QString name(const ZtAiFunction& f);
QString path(const ZtAiFunction& f, const char* operation);

} // namespace ZtAiFunctions
