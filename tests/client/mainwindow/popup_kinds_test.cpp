// Every pop-up message says its kind where it is raised: the walk reads
// each call of the message service in the client's sources and checks the
// kind named there against this table, keyed by the text's number (or, for a
// text made at run time, by file and expression). A new call site fails here
// until its text is given a kind below.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

struct Expected {
    const char* key;
    const char* kind; // error, warning, info, success; "a/b" where the site picks one at run time
};

// Refusals and failed checks are errors, a "not now" or "choose first" a
// warning, a plain notice information, a done job a success.
const Expected kKinds[] = {
    {"7", "error"},  // The alarm recording could not be started.
    {"32", "error"},  // The file %1 does not exist.
    {"55", "error"},  // Delete failed.
    {"61", "error"},  // The device of this channel has been deleted.
    {"112", "error"},  // The file type does not match the filter.
    {"113", "warning"},  // Please select a schedule first.
    {"135", "error"},  // The device has reached its maximum number of live views.
    {"154", "warning"},  // No recordings were found in this span.
    {"155", "warning"},  // No recordings were found.
    {"156", "warning"},  // Some channels have no recordings on this day.
    {"164", "error"},  // The channel is not available.
    {"165", "error"},  // The live picture could not be started.
    {"166", "error"},  // The channel or its device is not available.
    {"169", "error"},  // The talk could not be started.
    {"183", "error"},  // You do not have permission for this operation.
    {"184", "error"},  // No permission to view this channel live.
    {"195", "error"},  // Enter a page number from 1 up.
    {"196", "warning"},  // Select a group first.
    {"212", "success"},  // Succeeded
    {"220", "error"},  // Not enough network bandwidth for this live view.
    {"225", "success"},  // PTZ mode set.
    {"229", "error"},  // The record search could not be started.
    {"254", "error"},  // Several channels were not opened. 
    {"255", "error"},  // You do not have permission to play back this channel.
    {"264", "error"},  // The recording could not be started.
    {"265", "success"},  // Recording started.
    {"282", "error"},  // Not opened: 
    {"284", "info"},  // Too many main streams are open; this window shows the sub st
    {"285", "warning"},  // All playback windows are in use: no more channels can be sel
    {"286", "error"},  // This name is already in use.
    {"287", "error"},  // Enter a name.
    {"288", "info"},  // There is no other account to switch to.
    {"295", "warning"},  // At most four live view pages can be open.
    {"300", "error"},  // You do not have permission to manage devices.
    {"378", "error"},  // The device did not answer, or its answer could not be read.
    {"481", "error"},  // The file could not be saved.
    {"484", "error"},  // The start time must be earlier than the end time.
    {"485", "warning"},  // Please choose a device first.
    {"503", "error"},  // The strategy could not be saved.
    {"504", "error"},  // The rows of the strategy could not be saved.
    {"514", "success"},  // The account was changed.
    {"550", "error"},  // Enter a name for the view.
    {"551", "error"},  // Enter the dwell time.
    {"554", "warning"},  // The limit is reached: no more can be added.
    {"594", "error"},  // The device name must not contain an apostrophe (').
    {"625", "warning"},  // The sort order is kept; stop the playback to reload the page
    {"626", "warning"},  // Please check a channel first.
    {"634", "error"},  // The record could not be converted.
    {"635", "error"},  // A record of a deleted device cannot be converted.
    {"636", "success"},  // The files were deleted.
    {"637", "warning"},  // No download folder is chosen.
    {"641", "error"},  // The end time is earlier than the start time.
    {"642", "warning"},  // Check a channel of a device first.
    {"644", "warning"},  // No file was found.
    {"678", "error"},  // The AVI file cannot be played.
    {"679", "error"},  // The file cannot be played.
    {"682", "error"},  // Snapshot failed.
    {"720", "success"},  // Saved successfully.
    {"721", "error"},  // Save failed.
    {"753", "error"},  // The item is no longer in the tree.
    {"823", "warning"},  // Please stop playback before changing the play mode.
    {"824", "warning"},  // The window has no record file to download.
    {"825", "warning"},  // No recordings in this month.
    {"826", "warning"},  // Please stop playback before searching again.
    {"850", "error"},  // The recording could not be saved; its files were removed.
    {"851", "error"},  // The snapshot failed.
    {"852", "warning"},  // Start playback first.
    {"855", "error"},  // The snapshot could not be saved.
    {"937", "warning"},  // There is no account to delete.
    {"938", "warning"},  // Please check the accounts to delete first.
    {"941", "error"},  // The super user cannot be deleted.
    {"982", "success"},  // The password was reset. Log in with the new password.
    {"984", "warning"},  // The device is offline.
    {"987", "error"},  // The device's web client did not start in time.
    {"994", "warning"},  // Please select the files to download.
    {"995", "info"},  // The selected files are already downloaded.
    {"996", "info"},  // Live view over the relay server ended after its time limit.
    {"1013", "success"},  // The face was modified.
    {"1014", "success"},  // The face was added to the group.
    {"1019", "error"},  // The face could not be added.
    {"1020", "error"},  // The face could not be modified.
    {"1024", "warning"},  // Choose from 1 to 30 picture files.
    {"1072", "warning"},  // Add a schedule first.
    {"1073", "success"},  // The schedule was saved.
    {"1074", "error"},  // The schedule could not be saved completely.
    {"1075", "error"},  // The schedule could not be saved.
    {"1076", "error"},  // This schedule no longer exists.
    {"1121", "warning"},  // Local recording is running: the current save folder cannot b
    {"1122", "success"},  // Saved.
    {"1123", "warning"},  // Choose a folder on the same drive.
    {"1125", "error"},  // Every save folder is full: local recording stopped.
    {"1127", "warning"},  // No save folder yet: check one and save.
    {"1142", "warning"},  // There are no recordings on this day.
    {"1143", "warning"},  // The password has changed since the last login. Please log in
    {"1144", "error"},  // The program cannot start and will close.
    {"1146", "error"},  // The device is busy with another playback.
    {"1147", "warning"},  // This device does not support this function.
    {"1168", "error"},  // The download folder does not exist.
    {"1169", "error"},  // There is not enough free disk space.
    {"1170", "warning"},  // Only the maker's own devices can download by time.
    {"1171", "error"},  // The setting failed.
    {"1179", "error"},  // The start and end of the clip are the same.
    {"1180", "warning"},  // Please select a window to download.
    {"1182", "warning"},  // Switch to edit mode to place channels on the map.
    {"1183", "error"},  // The hotspot could not be saved.
    {"1184", "warning"},  // Select an object on the map first.
    {"1185", "warning"},  // The selected item is not a map object.
    {"1190", "info"},  // Every other map is already linked from this map.
    {"1192", "error"},  // The hot region could not be saved.
    {"1198", "error"},  // The map folder could not be created.
    {"1199", "error"},  // The map picture could not be copied.
    {"1200", "warning"},  // Choose a map picture.
    {"1223", "error"},  // The picture could not be saved.
    {"1224", "error"},  // The search timed out.
    {"1225", "warning"},  // Please check the channels to search first.
    {"1226", "warning"},  // This device does not offer picture playback.
    {"1227", "error"},  // This recording cannot be decoded.
    {"1230", "error"},  // The file cannot be opened.
    {"1232", "warning"},  // Please check the pictures to export first.
    {"1247", "error"},  // The start cannot be earlier than the first time on the time 
    {"1248", "error"},  // The end cannot be later than the last time on the time line.
    {"1249", "error"},  // The end must be later than the start.
    {"1250", "error"},  // The start must be earlier than the end.
    {"1259", "success"},  // USB port enabled.
    {"1260", "success"},  // USB port disabled.
    {"1261", "error"},  // The USB port could not be disabled.
    {"1262", "error"},  // The USB port could not be enabled.
    {"1280", "warning"},  // No picture was chosen.
    {"1281", "success"},  // Saved.
    {"1282", "success"},  // The picture was added.
    {"1283", "error"},  // The device could not create the face group.
    {"1296", "warning"},  // None of these devices has a face group to pick.
    {"1297", "warning"},  // Instant playback is not available while a tour is running.
    {"1298", "warning"},  // Close instant playback before starting a tour.
    {"1299", "warning"},  // A channel of this group is playing, or synchronous playback 
    {"1303", "warning"},  // Click a device entry in the tree first.
    {"1305", "warning"},  // This tour is running on the live page. Stop it first.
    {"1308", "success"},  // The face database was backed up.
    {"1309", "success"},  // The face database was imported.
    {"1310", "error"},  // The device is offline or has no face functions.
    {"1311", "warning"},  // Tick the faces to delete first.
    {"1312", "error"},  // The device did not carry out the request.
    {"1314", "warning"},  // The device has no face groups yet.
    {"1315", "warning"},  // Choose a face picture first.
    {"1316", "warning"},  // Enter the name and the age.
    {"1317", "warning"},  // Choose exactly one database file.
    {"1318", "error"},  // The file could not be read or written.
    {"1319", "error"},  // The device could not carry out a face request; the backup is p
    {"1320", "info"},  // The device is connected again: press the resume button to go o
    {"1322", "info"},  // Only the first 4000 records are shown.
    {"1323", "error"},  // The password must have at least 8 characters.
    {"1349", "error"},  // The start time is later than the end time.
    {"1372", "error"},  // Enter a name.
    {"1373", "error"},  // This name is already in use.
    {"1377", "warning"},  // Stop the playback first.
    {"1379", "warning"},  // Not available while a smart search is running.
    {"1380", "warning"},  // Switch smart search off before you move this page.
    {"1381", "warning"},  // Smart search works on one channel only.
    {"1384", "success"},  // Layout saved.
    {"1385", "error"},  // The dwell time must be above 0.
    {"1389", "warning"},  // The window has no recordings to search: search the day first
    {"1390", "warning"},  // Play the recording first, then draw the area to search.
    {"1419", "warning"},  // The strip holds at most 200 pictures; the rest were not added.
    {"1420", "warning"},  // Please choose a file to export to.
    {"1425", "error"},  // The device could not delete the faces.
    {"1426", "warning"},  // Tick human, vehicle or both.
    {"1427", "error"},  // The device did not delete the extra face picture.
    {"1428", "success"},  // The extra face picture was deleted.
    {"1429", "success"},  // The extra face pictures were added.
    {"1430", "error"},  // The device did not add the extra face pictures.
    {"10460", "warning"},  // %1 of the %2 extra face pictures were added; the device refused the rest.
    {"1439", "error"},  // Playback stopped: not enough bandwidth.
    {"1456", "warning"},  // Check a picture of a person first.
    {"1457", "info"},  // The device is reached through the relay server: the live vie
    {"1458", "warning"},  // The device has no faces to back up.
    {"1459", "warning"},  // Playback of the main stream over the relay server may be slo
    {"1461", "error"},  // The screenshot could not be saved.
    {"1462", "success"},  // All windows were stopped.
    {"1486", "warning"},  // No channel is set up for local recording.
    {"1515", "error"},  // The device did not answer the request.
    {"1517", "error"},  // The request to the device timed out.
    {"1527", "error"},  // The device's settings could not be read.
    {"1528", "error"},  // The face group could not be removed.
    {"1529", "error"},  // The face group could not be added.
    {"1549", "error"},  // The face could not be removed.
    {"1550", "error"},  // The face could not be moved.
    {"1552", "error"},  // A device holds at most 16 face groups.
    {"1553", "warning"},  // There are no channels to save.
    {"1564", "success"},  // The settings were copied to the devices.
    {"1565", "error"},  // The copy failed.
    {"1738", "error"},  // Enter a name for the holiday.
    {"1739", "error"},  // That month has no such weekday.
    {"1740", "error"},  // Another holiday already has this name.
    {"1741", "warning"},  // This holiday shares days with another holiday.
    {"1766", "warning"},  // Please choose the file path first.
    {"1799", "error"},  // The device did not answer the request.
    {"1800", "success"},  // The factory settings were restored.
    {"1801", "error"},  // The factory settings could not be restored.
    {"1816", "warning"},  // Choose a firmware file first.
    {"1823", "warning"},  // Device password
    {"1824", "error"},  // The password is wrong.
    {"1825", "error"},  // The device does not offer this function.
    {"1835", "warning"},  // Please enter a tag name.
    {"1837", "warning"},  // This device keeps no tags: it needs an HTTP connection and t
    {"1843", "error"},  // Please answer the first question.
    {"1853", "error"},  // The minimum face size must be smaller than the maximum.
    {"1855", "success"},  // Device deleted.
    {"1861", "warning"},  // Choose between 1 and 30 picture files.
    {"1862", "error"},  // Check the times: the clock-in window must start by the on-duty time...
    {"1869", "warning"},  // A LAN search is running: the page cannot be closed now.
    {"1907", "error"},  // You have no right to use data analysis.
    {"1908", "error"},  // You have no right to change the AI configuration.
    {"5300", "error"},  // The live video of this channel could not be opened.
    {"5400", "error"},  // These devices could not be stored and were not added: %1
    {"5401", "error"},  // The device did not confirm the new network settings.
    {"7251", "warning"},  // These imported objects could not be stored and were left out
    {"7300", "error"},  // The view could not be deleted.
    {"7350", "error"},  // Synchronous playback could not start; the windows were stopp
    {"7504", "error"},  // Cannot set offline devices
    {"7505", "error"},  // Nothing was copied: a ticked channel has no linkage rows yet
    {"7600", "error"},  // %1 is not a picture or is damaged.
    {"7601", "error"},  // The picture is too large to show (%1 x %2 pixels; at most %3
    {"7650", "error"},  // PTZ Control The number of Presets Less Than 33
    {"7651", "warning"},  // The channel is not recording and cannot to add tag!
    {"7800", "error"},  // File %1 (%2) could not be downloaded: %3
    {"7801", "error"},  // Window %1: the download failed: %2
    {"7802", "error"},  // No download could be started.
    {"7805", "error"},  // Channel %1 does not have permission to download video
    {"7807", "error"},  // Bandwidth not enough, please reduce channels!
    {"7900", "error"},  // The device was deleted meanwhile; nothing was changed.
    {"7905", "error"},  // The search has ended, so the change cannot be sent. Please s
    {"7906", "error"},  // Enter a range of at most %1 addresses, the end address not b
    {"7907", "error"},  // The network settings were not sent: an address in them is no
    {"7908", "error"},  // The channel could not be stored; nothing was changed.
    {"7917", "error"},  // The device list could not be written to %1 (%2).
    {"7918", "warning"},  // The previous import is still being stored. Please try again 
    {"7919", "error"},  // These channels could not be stored: %1
    {"8101", "error"},  // The device did not rename the tag.
    {"8102", "error"},  // The device did not delete the tag.
    {"9000", "error"},  // The map picture cannot be shown: it is not a JPEG or PNG pic
    {"9052", "error"},  // The change could not be saved; the map shows the stored valu
    {"9100", "warning"},  // Choose between 1 and 30 pictures to add.
    {"9101", "error"},  // "%1" is not a JPEG or PNG picture of an accepted size; nothi
    {"9156", "error"},  // The database file could not be opened.
    {"9158", "error"},  // The picture file could not be read.
    {"9159", "error"},  // The picture file is larger than %1 KiB.
    {"9160", "error"},  // The file is not a JPEG or PNG picture.
    {"9251", "info"},  // Nothing was found in this period.
    {"9300", "error"},  // The picture file %1 could not be read; it was left out.
    {"9301", "error"},  // The picture file %1 is larger than %2 KiB; it was left out.
    {"9302", "error"},  // The file %1 is not a JPEG or PNG picture; it was left out.
    {"9303", "warning"},  // This result has no face picture to compare.
    {"9304", "error"},  // %1 of the pictures were refused by the device: right-click s
    {"9305", "error"},  // The device did not start the playback.
    {"9350", "error"},  // The device kept %1 of the pictures: they were not removed.
    {"9352", "warning"},  // This channel is not in the device list: there is nothing to 
    {"9652", "error"},  // The basic rules could not be saved.
    {"9653", "error"},  // The overtime settings could not be saved.
    {"10000", "error"},  // The schedule could not be deleted.
    {"10150", "warning"},  // There are no recordings to export: search for them first.
    {"10154", "warning"},  // No microphone was found: you hear the device, but it cannot 
    {"10275", "error"},  // %1 sent an answer larger than 8 MB; it was not read.
    {"10276", "error"},  // %1 reported a count that cannot be true (%2); its results we
    {"10277", "warning"},  // %1 found %2 results; only the first %3 are listed.
    {"10279", "error"},  // The map could not be saved: the database refused the change.
    {"10280", "error"},  // The map %1 could not be deleted: the database refused it. Th
    {"10281", "error"},  // A file named %1 is already in the map folder: choose another
    {"10282", "error"},  // The new picture could not be put in place: the map keeps its
    {"10283", "warning"},  // The recordings of this channel cannot be searched now: the d
    {"10284", "warning"},  // %1 has %2 faces in the picked groups; only the first %3 are 
    {"10285", "warning"},  // %1 face alarms came faster than the live list could show the
    {"10303", "error"},  // The device refused the group map: the hotspots moved and the
    {"10310", "error"},  // The picture cannot be read: %1
    {"10311", "error"},  // The picture has no file extension: %1
    {"10312", "error"},  // Pictures of this format cannot be stored: %1
    {"10313", "warning"},  // The device lists %1 scene pictures; the first %2 are read.
    {"10321", "error"},  // The copy ended, but not everything was written:
    {"10324", "warning"},  // The device sent more than the page shows (%1); the rest is l
    {"10353", "error"},  // The correction could not be changed; it is kept as it was.
    {"10354", "error"},  // These corrections could not be deleted: %1
    {"10357", "warning"},  // Files of an earlier export have these names: %1. Choose anot
    {"10400", "error"},  // The save folder %1 is missing and cannot be made.
    {"deviceiteminfo.cpp|reason", "error"},
    {"deviceiteminfo.cpp|s_host->text(text)", "error"},
    {"deviceitemupgrade.cpp|QStringLiteral(\"Upgrading,please wait\")", "info"},
    {"deviceitemupgrade.cpp|reason", "error"},
    {"faceiteminfo.cpp|why", "error"},
    {"filemanagementwork.cpp|LoadStringFromID(text).arg(names.size()).arg(list)", "error"},
    {"filemanagementwork.cpp|resultPath", "success"},
    {"mainwindow.cpp|text", "warning"},
    {"previewtreelist.cpp|LoadStringFromID(view ? kViewNotSaved : kGroupNotSaved)", "error"},
    {"widget_config.cpp|clash", "error"},
    {"ztaiscene.cpp|report.join(QLatin1Char('\\n'))", "info"},
    {"widget_config.cpp|message", "success/warning"},
    {"widget_config_hotkey.cpp|clash", "error"},
    {"widget_device_modify_new.cpp|QStringLiteral(\"The port number cannot conflict\")", "error"},
    {"widget_device_table.cpp|LoadStringFromID(refused).arg(detail)", "error"},
    {"widget_device_table.cpp|QDir::toNativeSeparators(path)", "success"},
    {"widget_localplayback_downloadrecord_file.cpp|lines.join(QLatin1Char('\\n'))", "warning"},
    {"widget_localplayback_search.cpp|m_strNoRight", "error"},
    {"widget_localplayback_video.cpp|m_strClipFile", "success"},
    {"widget_localplayback_video.cpp|path", "success"},
    {"widget_menu_openvideo.cpp|name", "success"},
    {"widget_playback_open.cpp|LoadStringFromID(refusal)", "warning"},
    {"widget_playback_pictures.cpp|refused + QStringLiteral(\"No playback permission!\")", "warning"},
    {"widget_playback_search.cpp|LoadStringFromID(text)", "warning"},
    {"widget_playback_search.cpp|lines.join(QLatin1Char('\\n'))", "warning"},
    {"widget_playback_search.cpp|text", "warning"},
    {"ztaddemapwidget.cpp|LoadStringFromID(bad)", "error"},
    {"ztdevicehost.cpp|text", "forwarded"},
    {"ztlogpage.cpp|path", "success"},
    {"ztplaybackimagewidget.cpp|QDir::toNativeSeparators(path)", "success"},
    {"ztpreview_commands.cpp|LoadStringFromID(messages[qBound(0, type, 2)])", "error"},
    {"ztremoteparametersettingmaintain.cpp|LoadStringFromID(kMsgFileEmpty)", "error"},
    {"ztremoteparametersettingmaintain.cpp|LoadStringFromID(kMsgFileTooLarge)", "error"},
    {"ztremoteparametersettingmaintain.cpp|LoadStringFromID(kMsgFileUnreadable)", "error"},
    {"ztremoteparametersettingmaintain.cpp|LoadStringFromID(m_fileError)", "error"},
    {"ztremoteparametersetting.cpp|LoadStringFromID(m_lastReadFailure)", "error"},
    {"ztfaceconfigbackupdatabasedialog.cpp|LoadStringFromID(text)", "error"},
    {"zttreemodel_checks.cpp|LoadStringFromID(text)", "warning"},
    {"ztvideoscreen_open.cpp|text", "error"},
    {"ztwindbase.cpp|QStringLiteral(\"Searhing device and can not be close now!\")", "warning"},    // AI statistics tabs.
    {"1637", "error"},
    {"1592", "error"},
    {"ztstatisticstab.cpp|path", "success"},
    {"1791", "error"},
    {"1518", "error"},
    {"1519", "error"},
    {"1520", "info"},
    {"1591", "error"},
    {"1792", "error"},
    {"1521", "error"},
    // People counting.
    {"1690", "warning"},  // The picture file is too large.
    {"10500", "error"},  // A map picture the map cannot draw.
    {"10497", "error"},  // The device's answer could not be read: the counts may not have been cleared.
    {"10498", "error"},  // The counts were not cleared: %1
    {"10499", "success"},  // The counts were cleared.
    {"ztaiscene.cpp|kept.join(QLatin1Char('\\n')) + QLatin1Char('\\n') + sceneRefusal(reply)", "error"},
    {"10501", "error"},  // The face groups of %1 could not be read; they are asked again less often.
    {"ztsceneccountwidget.cpp|analysisRes(reply)", "error"},
    // Repeat visitors and the picture export.
    {"1092", "warning"},  // The device has no face functions.
    {"1277", "warning"},  // Please check the visitors to export first.
    {"9751", "error"},  // The device did not answer in time.
    {"ztrepeatvisitors_chain.cpp|LoadStringFromID(message)", "warning"},
    {"1421", "warning"},  // No picture was exported.
    {"1422", "warning"},  // Some of the pictures could not be exported.
    {"1423", "warning"},  // The export was stopped.
    {"ztexportfacepicdlg.cpp|m_strPath", "success"},
    // The snapped-face pick dialog.
    {"1278", "warning"},  // The search found nothing to show.
    {"1694", "warning"},  // Pick one picture only.
    // The attendance board.
    {"1846", "error"},
    {"10525", "warning"},  // The attendance board left out %1 pushed faces ...
    // Personnel, corrections and attendance reports.
    {"9700", "error"},
    {"1864", "warning"},
    {"1765", "warning"},
    {"10480", "error"},  // The map could not be saved and was not added: %1.
    {"10510", "error"},  // The device refused the statistics search.
    {"10511", "warning"},  // The device sent more than the page shows; left out: ...
    {"10512", "warning"},  // The device sent %1 buckets that cannot be read; they are shown empty.
    {"10555", "error"},  // The device answered the statistics search with an HTTP error.
    {"1847", "success"},
    {"attendance_personnelmanagementwidget.cpp|text", "error"},
    {"ztdataanalysisheatmap.cpp|LoadStringFromID(kStatisticsRefusedText)", "error"},
    {"ztdataanalysiscross.cpp|LoadStringFromID(kStatisticsRefusedText)", "error"},
    {"10526", "warning"},  // The device found %1 sightings; only the first %2 are read.
    {"ztalarmwidget.cpp|refusalOf(reply)", "error"},
    {"ztattendance_search.cpp|range", "warning"},
    {"ztsetupwidget.cpp|refusalOf(function, reply)", "error"},
    {"ztattendancewidget.cpp|lines.join(QLatin1Char('\\n'))", "error"},  // the rules' failed save, one notice
    {"10605", "error"},  // The device answered a count that is not a whole number from 0 up; nothing was read.
    {"10606", "warning"},  // %1 records of the device carried an id that is not a whole number and were left out.
    {"ztaisceneattendance.cpp|text == kBoardNotWholeIdsText ? LoadStringFromID(text).arg(n) : LoadStringFromID(text)",
     "warning"},
    // The factory password changed from the add dialog and the device list.
    {"widget_device_add.cpp|code.isEmpty() ? LoadStringFromID(kPasswordNoAnswerText) : "
     "LoadStringFromID(kPasswordRefusedText).arg(code)",
     "error"},
    {"widget_device_table.cpp|code.isEmpty() ? LoadStringFromID(kFirstPasswordNoAnswerText) : "
     "LoadStringFromID(kFirstPasswordRefusedText).arg(code)",
     "error"},
    {"10593", "error"},  // The device did not answer; its password is unchanged.
    {"10594", "error"},
    // Face search, AI settings, linkage and recognition.
    {"10620", "error"},  // %1 did not answer in time; the search was given up.
    {"10621", "error"},  // The AI settings of %1 could not be read.
    {"10622", "error"},  // The alarm linkage settings of %1 could not be read.
    {"10623", "error"},  // %1 could not stop its search.
    {"10635", "warning"},  // The device lists %1 face groups; the first %2 are shown and %3 are left out.
    // The attendance detail dialog.
    {"9890", "warning"},  // The date is not one of the searched dates.
};

// Comments blanked (line structure kept), string literals left alone.
QString withoutComments(const QString& s)
{
    QString out = s;
    QChar quote;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (out.midRef(i, 2) == QLatin1String("//")) {
            while (i < out.size() && out.at(i) != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (out.midRef(i, 2) == QLatin1String("/*")) {
            const int end = out.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out.at(i) != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
            --i;
        }
    }
    return out;
}

// The text between the parenthesis at open and its match.
QString callArguments(const QString& s, int open)
{
    int depth = 0;
    QChar quote;
    for (int j = open; j < s.size(); ++j) {
        const QChar c = s.at(j);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++j;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return s.mid(open + 1, j - open - 1);
        }
    }
    return QString();
}

QStringList topLevelArguments(const QString& a)
{
    QStringList out;
    QString cur;
    int depth = 0;
    QChar quote;
    for (const QChar c : a) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (QStringLiteral("([{").contains(c)) {
            ++depth;
        } else if (QStringLiteral(")]}").contains(c)) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur.trimmed();
    return out;
}

// The table keys of a message's text: the number(s) it loads, else the file
// and the expression.
QStringList textKeys(const QString& file, const QString& source, const QString& expr)
{
    static const QRegularExpression named(QStringLiteral("^LoadStringFromID\\((k\\w+)\\)(\\.arg\\(.*\\))*$"));
    const QRegularExpressionMatch n = named.match(expr);
    if (n.hasMatch()) {
        const QRegularExpression def(QStringLiteral("\\b%1\\s*=\\s*(\\d+)\\s*;").arg(n.captured(1)));
        const QRegularExpressionMatch d = def.match(source);
        if (d.hasMatch())
            return {d.captured(1)};
    }
    static const QRegularExpression load(QStringLiteral("(?:LoadStringFromID|->text)\\("));
    const QRegularExpressionMatch m = load.match(expr);
    if (m.hasMatch()) {
        const QString inner = callArguments(expr, m.capturedEnd() - 1).trimmed();
        static const QRegularExpression number(QStringLiteral("^\\d+$"));
        if (number.match(inner).hasMatch())
            return {inner};
        static const QRegularExpression branch(QStringLiteral("[?:]\\s*\\(?\\s*(\\d+)\\b"));
        QStringList nums;
        for (auto it = branch.globalMatch(inner); it.hasNext();)
            nums << it.next().captured(1);
        if (!nums.isEmpty())
            return nums;
    }
    return {file + QLatin1Char('|') + QString(expr).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "))};
}

QString kindsNamed(const QString& expr)
{
    QStringList kinds;
    static const QRegularExpression kind(QStringLiteral("Kind::(\\w+)"));
    for (auto it = kind.globalMatch(expr); it.hasNext();) {
        QString k = it.next().captured(1).toLower();
        if (k == QLatin1String("information"))
            k = QStringLiteral("info");
        if (!kinds.contains(k))
            kinds << k;
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds.isEmpty() ? QStringLiteral("forwarded") : kinds.join(QLatin1Char('/'));
}

struct Site {
    QString where;
    QString key;
    QString kind;
};

QList<Site> walk(const QString& root, QStringList& kindless)
{
    QList<Site> sites;
    static const QRegularExpression call(
        QStringLiteral("\\bMsg\\(\\)\\s*(?:<<|\\.\\s*(\\w+)\\s*\\()|s_host->showMessage\\s*\\("));
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        const QString code = withoutComments(source);
        const QString file = QFileInfo(path).fileName();
        for (auto m = call.globalMatch(code); m.hasNext();) {
            const QRegularExpressionMatch c = m.next();
            const QString where = QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(code.leftRef(c.capturedStart()).count(QLatin1Char('\n')) + 1);
            if (c.captured(0).endsWith(QLatin1String("<<"))) {
                kindless << where;
                continue;
            }
            const QString method = c.captured(1).isEmpty() ? QStringLiteral("hostMessage") : c.captured(1);
            const QStringList a = topLevelArguments(callArguments(code, c.capturedEnd() - 1));
            auto add = [&](const QString& expr, const QString& kind) {
                for (const QString& key : textKeys(file, source, expr))
                    sites << Site{where, key, kind};
            };
            auto arg = [&](int i) { return i < a.size() ? a.at(i) : QString(); };
            if (method == QLatin1String("error") || method == QLatin1String("warning") || method == QLatin1String("info")
                || method == QLatin1String("success")) {
                add(arg(0), method);
            } else if (method == QLatin1String("outcome")) {
                add(arg(1), QStringLiteral("success"));
                add(arg(2), QStringLiteral("error"));
            } else if (method == QLatin1String("show") || method == QLatin1String("hostMessage")) {
                add(arg(0), kindsNamed(arg(1)));
            } else if (method == QLatin1String("Popup")) {
                add(arg(0), arg(2) == QLatin1String("true") ? QStringLiteral("success")
                            : arg(2) == QLatin1String("false") ? QStringLiteral("error")
                                                               : QStringLiteral("error/success"));
            } else if (method == QLatin1String("setMsg")) {
                add(arg(0), arg(1) == QLatin1String("0") ? QStringLiteral("error") : QStringLiteral("success"));
            } else if (method == QLatin1String("Popinfo")) {
                add(arg(0), QStringLiteral("info"));
            } else if (method == QLatin1String("NoticeInfo")) {
                add(arg(1), arg(2) == QLatin1String("2") ? QStringLiteral("success") : QStringLiteral("error"));
            } else {
                kindless << where + QStringLiteral(" (") + method + QLatin1Char(')');
            }
        }
    }
    return sites;
}

} // namespace

TEST(PopupKinds, EveryCallSiteSaysItsKindAndTheKindFitsItsText)
{
    const QString root = qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/client");
    ASSERT_TRUE(QDir(root).exists()) << root.toStdString();
    QMap<QString, QString> expected;
    for (const Expected& e : kKinds) {
        EXPECT_FALSE(expected.contains(QLatin1String(e.key))) << "listed twice: " << e.key;
        expected.insert(QLatin1String(e.key), QLatin1String(e.kind));
    }
    QStringList kindless;
    const QList<Site> sites = walk(root, kindless);
    EXPECT_TRUE(kindless.isEmpty()) << "messages without a kind: " << kindless.join(QStringLiteral(", ")).toStdString();
    ASSERT_GT(sites.size(), 100) << "the walk found the call sites";
    QSet<QString> seen;
    for (const Site& s : sites) {
        seen.insert(s.key);
        if (!expected.contains(s.key)) {
            ADD_FAILURE() << s.where.toStdString() << ": a message not in the table, key {\"" << s.key.toStdString()
                          << "\", \"" << s.kind.toStdString() << "\"}";
            continue;
        }
        EXPECT_EQ(s.kind, expected.value(s.key)) << s.where.toStdString() << " shows text " << s.key.toStdString();
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(seen.contains(it.key())) << "no call site shows " << it.key().toStdString() << " any more";
}
