// The registry's status icons, overlay pictures and layout icon paths.
#include "model_servicelocator.h"

#include "resfun.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"

namespace {

// Rows 1-31 of the status icons, in build order.
const char* const kIconNames[31] = {
    "model/ch_online",
    "model/ch_offline",
    "model/ch_alarm",
    "model/ch_sleep",
    "model/ch_online+play",
    "model/ch_offline+play",
    "model/ch_alarm+play",
    "model/Ball_machine/ch_online",
    "model/Ball_machine/ch_offline",
    "model/Ball_machine/ch_alarm",
    "model/Ball_machine/ch_sleep",
    "model/Ball_machine/ch_online+play",
    "model/Ball_machine/ch_offline+play",
    "model/Ball_machine/ch_alarm+play",
    "model/grp_online",
    "model/grp_offline",
    "model/localRec_ch_online",
    "model/localRec_ch_offline",
    "model/Ball_machine/localRec_ch_online",
    "model/Ball_machine/localRec_ch_offline",
    "model/ch_online+map",
    "model/ch_offline+map",
    "model/Ball_machine/ch_online+map",
    "model/Ball_machine/ch_offline+map",
    "emap/red-color",
    "emap/green-color",
    "emap/gray-color",
    "emap/black-color",
    "emap/yellow-color",
    "emap/blue-color",
    "emap/white-color",
};

// Callers of getPicList find a picture by its position here, so moving or inserting one shifts the
// index of those behind it.
const char* const kPreviewPics[12] = {"model/covered", "model/intelligent", "model/motion", "model/PIR",
                                      "model/recording", "model/IO", "model/PID", "model/LCD",
                                      "model/SOD", "model/PD", "model/FD", "model/CC"};
const char* const kVanticPics[9] = {"model/Green_Motion", "model/Red_Motion", "model/Green_IO",
                                    "model/Red_IO", "model/Green_Pir", "model/Red_Pir",
                                    "model/Continous", "model/Red_Hdd", "model/Red_preson"};

// Entry by entry the same layouts as kCruiseIcons, so one index serves both: 6 is layout10_1 here
// and Cruise_10-1 there. The getters check against a literal 18, which has to follow the length of
// the tables.
const char* const kViewIcons[19] = {"view/layout1_2", "view/layout4_2", "view/layout6", "view/layout8",
                                    "view/layout9", "view/layout10", "view/layout10_1", "view/layout13",
                                    "view/layout13_1", "view/layout14", "view/layout16", "view/layout17",
                                    "view/layout19", "view/layout22", "view/layout25", "view/layout32",
                                    "view/layout48", "view/layout64", "view/layout128"};
const char* const kCruiseIcons[19] = {"cruise/Cruise_1", "cruise/Cruise_4", "cruise/Cruise_6", "cruise/Cruise_8",
                                      "cruise/Cruise_9", "cruise/Cruise_10", "cruise/Cruise_10-1",
                                      "cruise/Cruise_13", "cruise/Cruise_13-1", "cruise/Cruise_14",
                                      "cruise/Cruise_16", "cruise/Cruise_17", "cruise/Cruise_19",
                                      "cruise/Cruise_22", "cruise/Cruise_25", "cruise/Cruise_32",
                                      "cruise/Cruise_48", "cruise/Cruise_64", "cruise/Cruise_128"};

// Icon rows by status 0-10, plain and dome cameras.
const int kPlainRows[11] = {2, 1, 5, 6, 3, 7, 4, 17, 18, 21, 22};
// Both tables hold 1-based rows of kIconNames, so a name inserted there shifts the numbers here.
// Status 5 gives row 7 (ch_alarm+play) for a plain camera and row 14, its Ball_machine twin, for a
// dome.
const int kDomeRows[11] = {9, 8, 12, 13, 10, 14, 11, 19, 20, 23, 24};

// A null entry marks a row that buildIcons has not reached yet.
QIcon* s_icons[31] = {};
QList<QImage> s_previewPics;
QList<QImage> s_vanticPics;

// Takes the 1-based row, so row 1 is s_icons[0]. An unbuilt row gives an empty icon, but the
// number itself is not checked: callers must stay within 1-31.
QIcon row(int r)
{
    return s_icons[r - 1] ? *s_icons[r - 1] : QIcon();
}

// A picture that fails to load stays a null image through the conversion and is still appended, so
// the pictures after it keep their index.
QImage loadPicture(const char* name)
{
    return QImage(ResFun::GetPngResUrlByName(QString::fromLatin1(name), true)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Builds the rows firstRow to lastRow, both 1-based and inclusive, so the work can be split over
// several calls. Rows already built are kept, which makes overlapping or repeated ranges harmless.
void Model_ServiceLocator::buildIcons(int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow; ++r)
        if (!s_icons[r - 1])
            s_icons[r - 1] = new QIcon(ResFun::GetPngResUrlByName(QString::fromLatin1(kIconNames[r - 1]), true));
    // The picture lists come with the last row: until a call ends at 31, getPicList and
    // getVanticPicList return empty lists.
    if (lastRow == 31) {
        if (s_previewPics.isEmpty())
            for (const char* n : kPreviewPics)
                s_previewPics << loadPicture(n);
        if (s_vanticPics.isEmpty())
            for (const char* n : kVanticPics)
                s_vanticPics << loadPicture(n);
    }
    // The tree nodes draw with these.
    ztGroupData::s_groupIcon = &Model_ServiceLocator::getGrpIconForStatus;
    // ztChannelData::icon tests these pointers before calling them, so a channel asked for its
    // icon before this point keeps the one it has.
    ztChannelData::s_iconForStatus = &Model_ServiceLocator::getChIconForStatus;
    ztChannelData::s_onlineIcon = &Model_ServiceLocator::getChIcon;
}

QIcon Model_ServiceLocator::getChIconForStatus(int status, int shape)
{
    const int* rows = shape == 0 ? kPlainRows : kDomeRows;
    // A status outside 0-10 would read past the row tables, so it gets the alarm+play icon
    // instead: row 7 plain, row 14 dome.
    if (status < 0 || status > 10)
        return row(shape == 0 ? 7 : 14);
    return row(rows[status]);
}

QIcon Model_ServiceLocator::getGrpIconForStatus(int status)
{
    // Here 0 picks the online picture and anything else the offline one, the reverse of the
    // channel statuses, where 0 is offline.
    return row(status == 0 ? 15 : 16);
}

QIcon Model_ServiceLocator::getChIcon(bool online, int shape)
{
    if (shape != 0)
        return row(online ? 8 : 9);
    return row(online ? 1 : 2);
}

QIcon Model_ServiceLocator::getColorIcon(int index)
{
    if (index < 0 || index > 6)
        return QIcon();
    // The seven colours fill rows 25-31, so index 0 is red (row 25) and index 6 is white (row 31).
    return row(25 + index);
}

QList<QImage> Model_ServiceLocator::getPicList()
{
    return s_previewPics;
}

QList<QImage> Model_ServiceLocator::getVanticPicList()
{
    return s_vanticPics;
}

QString Model_ServiceLocator::getViewPicPath(int index)
{
    if (index < 0 || index > 18)
        return QString();
    return ResFun::GetPngResUrlByName(QString::fromLatin1(kViewIcons[index]), true);
}

QString Model_ServiceLocator::getViewPicPathEx(int index)
{
    if (index < 0 || index > 18)
        return QString();
    return ResFun::GetPngResUrlByName(QString::fromLatin1(kCruiseIcons[index]), true);
}

// Lists the names without the path that GetPngResUrlByName makes of them: 31 + 12 + 9 + 19 + 19
// from the tables and one more, 91 in all. Reading the tables themselves keeps the list in step
// with them.
QStringList Model_ServiceLocator::iconResourceNames()
{
    QStringList out;
    for (const char* n : kIconNames)
        out << QString::fromLatin1(n);
    for (const char* n : kPreviewPics)
        out << QString::fromLatin1(n);
    for (const char* n : kVanticPics)
        out << QString::fromLatin1(n);
    for (const char* n : kViewIcons)
        out << QString::fromLatin1(n);
    for (const char* n : kCruiseIcons)
        out << QString::fromLatin1(n);
    out << QStringLiteral("preview/ChannelTree");
    return out;
}
