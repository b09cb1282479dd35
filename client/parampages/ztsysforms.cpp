// The forms of the system pages: date and time, device information, disks,
// automatic maintenance, the PTZ links, the serial port, the accounts and
// the device's own log. Each page is one object for the device (the
// disks one record per disk); a form shows only where the device answers it.
#include "ztparamforms.h"

namespace paramform {

namespace {

using namespace keys;

constexpr int kGroup = 7000;
constexpr int kCameraKind = 4; // bits 8 to 11 of "HighType"
constexpr bool kRecorder = false, kCamera = true;

// A key holds one condition, so a second when() replaces the first. The default -1 names no
// particular value and is used for plain switches such as Dst; a choice gets the exact value, such
// as DstMode 1.
Key when(Key k, const QString& shownIf, int value = -1)
{
    k.shownIf = shownIf;
    k.shownValue = value;
    return k;
}

// Presets single, one record for the whole page; the disks, PTZ and users forms turn it off again
// because they hold several records.
Form form(int page, int nav)
{
    Form f;
    f.page = page;
    f.group = kGroup;
    f.nav = f.title = nav;
    f.single = true;
    return f;
}

} // namespace

// Builds each form locally and copies it into the list, so a field or key set after the form's all
// << line would be lost.
QList<Form> systemForms()
{
    QList<Form> all;
    // The FTP upload goes with the network settings.
    Form ftp = form(549, 7073);
    ftp.group = 8700;
    // The number after a text label is that member's length, which differs between the two
    // addresses: 16 for FtpIpAddr, 64 for FtpIpAddr2. A final true marks a password.
    ftp.keys << sw(QStringLiteral("UseFtp"), 6010) << text(QStringLiteral("FtpIpAddr"), 776, 16)
             << text(QStringLiteral("FtpIpAddr2"), 7094, 64) << num(QStringLiteral("FtpPort"), 747, 0, 65535)
             << text(QStringLiteral("FtpLoginName"), 303, 64) << text(QStringLiteral("FtpLoginPwd"), 177, 64, true)
             << text(QStringLiteral("FilePath"), 7095, 96) << num(QStringLiteral("SendFileSize"), 7096, 0, 65535)
             << sw(QStringLiteral("VideoSwitch"), 306) << num(QStringLiteral("PicQulity"), 8379, 0, 5)
             << choice(QStringLiteral("EncMode"), 7097, {{0, 9972}, {1, 9973}, {2, 9974}});
    // The encrypted mode's certificate and key: PEM texts loaded from files.
    Key cert = make(QStringLiteral("CertPem"), Editor::Pem, 7247), key = make(QStringLiteral("PrivateKey"), Editor::Pem, 7248);
    cert.bytes = key.bytes = 4096;
    // All four rows hang on EncMode 2, the third choice in the list above; renumbering that choice
    // means changing these conditions too.
    ftp.keys << when(cert, QStringLiteral("EncMode"), 2)
             << when(text(QStringLiteral("CertPwd"), 7098, 64, true), QStringLiteral("EncMode"), 2)
             << when(key, QStringLiteral("EncMode"), 2)
             << when(text(QStringLiteral("PrivateKeyPwd"), 7099, 64, true), QStringLiteral("EncMode"), 2);
    // Uploads on request (pictures, stream), continuous video per channel, and the pictures.
    Key onRequest[2] = {sw(QStringLiteral("ReqTypeMask"), 638), sw(QStringLiteral("ReqTypeMask"), 843)};
    // Both rows edit ReqTypeMask and are told apart by their bits. A value of 6 means both are on,
    // 2 only the first; without the masks each row would take the whole value as its own.
    onRequest[0].valueMask = 0x02;
    onRequest[1].valueMask = 0x04;
    Key picture = choice(QStringLiteral("PicResolution"), 6030, {});
    // The choices are passed in empty because dynamic names the source that supplies them; the NTP
    // server and time zone rows work the same way.
    picture.dynamic = Dynamic::FtpPicture;
    ftp.keys << onRequest[0] << onRequest[1] << sw(QStringLiteral("EnNormalVideo"), 1066)
             << when(make(QStringLiteral("NormalVideoSwitch"), Editor::ChannelBits, 748), QStringLiteral("EnNormalVideo"))
             << choice(QStringLiteral("VideoStreamType"), 1065, {{0, 238}, {1, 243}})
             << choice(QStringLiteral("MaxPackInterval"), 6792, {{0, 7038}, {1, 8886}, {2, 6794}, {3, 6795}, {4, 6796}})
             << picture << choice(QStringLiteral("FileMode"), 6247, {{0, 6248}, {1, 6249}})
             << when(text(QStringLiteral("FileName"), 6250, 16), QStringLiteral("FileMode"), 1)
             << choice(QStringLiteral("PhotoSize"), 6251, {{0, 6252}, {1, 6253}, {2, 6254}});
    all << ftp << cloudForms();
    Form dst = form(524, 7001);
    // The dot leads into a nested block: DSTSet.Year is the member Year inside DSTSet.
    const QString d = QStringLiteral("DSTSet.");
    // A camera keeps its date and time formats in the clock block, a recorder
    // beside the menu settings; "PageBit" bits 0 and 1 say the device fixes them.
    const auto formats = [](const QString& at, bool camera) {
        // With an empty prefix the pair is DateMode and TimeMode at the top level; with d it is
        // DSTSet.DateMode and DSTSet.TimeMode. Both pairs go into the form, and the onlyKind or
        // exceptKind set below leaves each device with one of them.
        QList<Key> pair{choice(at + QStringLiteral("DateMode"), 856, {{0, 7039}, {1, 7040}, {2, 7041}}),
                        choice(at + QStringLiteral("TimeMode"), 857, {{0, 7042}, {1, 7043}})};
        for (int i = 0; i < pair.size(); ++i) {
            (camera ? pair[i].onlyKind : pair[i].exceptKind) = kCameraKind;
            pair[i].lockIf = QStringLiteral("PageBit");
            // The position in the pair is the bit number: DateMode comes first and gets mask 1,
            // TimeMode gets mask 2. Swapping the two entries would lock the wrong row.
            pair[i].lockMask = 1 << i;
        }
        return pair;
    };
    // The device's clock: a change tells the device that its time was set here.
    const auto clock = [&d](const char* key, int label, int min, int max) {
        Key k = num(d + QLatin1String(key), label, min, max);
        k.changedFlag = QStringLiteral("bIEChangeTime");
        return k;
    };
    dst.keys << clock("Year", 7005, 0, 255) << clock("Month", 7006, 1, 12) << clock("Day", 7007, 1, 31)
             << clock("Hour", 7008, 0, 23) << clock("Minute", 7009, 0, 59) << clock("Second", 7010, 0, 59)
             << formats(QString(), kRecorder) << formats(d, kCamera)
             << sw(d + QStringLiteral("Dst"), 7011)
             << when(choice(d + QStringLiteral("Offset"), 7012, {{0, 7013}, {1, 7014}}), d + QStringLiteral("Dst"))
             << when(choice(d + QStringLiteral("DstMode"), 7015, {{0, 7016}, {1, 7017}}), d + QStringLiteral("Dst"));
    // Months count from 0 to 11 in these members but from 1 to 12 in StartDate and EndDate below,
    // so the two ranges must not be made alike.
    const struct {
        const char* key;
        int label, max;
    } week[] = {{"StartMonth", 7018, 11}, {"StartWeek", 7019, 4}, {"StartWeekDay", 7020, 6},
                {"EndMonth", 7021, 11},   {"EndWeek", 7022, 4},   {"EndWeekDay", 7023, 6}};
    for (const auto& w : week) {
        // The week rows go with DstMode 0 and the date rows below with DstMode 1, so a mode shows
        // one way of giving the period and not the other.
        Key k = when(num(d + QLatin1String(w.key), w.label, 0, w.max), d + QStringLiteral("DstMode"), 0);
        dst.keys << k;
    }
    // Date mode: year (from 2000), month and day; both modes: the time of day.
    const struct {
        const char* key;
        int k, label, min, max;
        bool byDate;
    } parts[] = {{"StartDate", 0, 7076, 0, 255, true}, {"StartDate", 1, 7077, 1, 12, true},
                 {"StartDate", 2, 7078, 1, 31, true},  {"StartHour", 0, 7079, 0, 23, false},
                 {"StartHour", 1, 7080, 0, 59, false}, {"EndDate", 0, 7081, 0, 255, true},
                 {"EndDate", 1, 7082, 1, 12, true},    {"EndDate", 2, 7083, 1, 31, true},
                 {"EndHour", 0, 7084, 0, 23, false},   {"EndHour", 1, 7085, 0, 59, false}};
    for (const auto& p : parts) {
        // The index is appended to the member name: StartDate with k 1 gives DSTSet.StartDate.1,
        // the month, from 1 to 12. For StartHour, index 0 is the hour and 1 the minute.
        Key k = num(d + QLatin1String(p.key) + QStringLiteral(".%1").arg(p.k), p.label, p.min, p.max);
        dst.keys << (p.byDate ? when(k, d + QStringLiteral("DstMode"), 1) : when(k, d + QStringLiteral("Dst")));
    }
    Key server = choice(QStringLiteral("NtpSet.NtpIPAddr"), 7025, {});
    server.dynamic = Dynamic::NtpServer;
    Key zone = choice(QStringLiteral("NtpSet.TimeZone"), 7027, {});
    zone.dynamic = Dynamic::TimeZone;
    // NtpServAddr has no NtpSet prefix: it lies beside that block, not inside it.
    dst.keys << sw(QStringLiteral("NtpSet.UseNtp"), 7024) << server << text(QStringLiteral("NtpServAddr"), 7026, 64) << zone
             << num(QStringLiteral("NtpSet.SyncPeriod"), 7028, 0, 65535) << num(QStringLiteral("Language"), 7029)
             << choice(QStringLiteral("VideoFormat"), 7030, {{0, 7031}, {1, 7032}})
             << choice(QStringLiteral("AutoLogout"), 7033, {{0, 70}, {1, 7034}, {2, 7035}, {3, 7036}, {4, 7037}, {5, 7038}})
             << sw(QStringLiteral("ShowWizard"), 7044) << num(QStringLiteral("vgaresolution"), 7045, 1, 10)
             << sw(QStringLiteral("WaterMark"), 7046);
    all << dst;

    Form info = form(502, 7002);
    info.askedWithData = true;
    info.keys << text(QStringLiteral("DeviceName"), 746, 36) << shown(QStringLiteral("DeviceID"), 608)
              << shown(QStringLiteral("DeviceType"), 69) << shown(QStringLiteral("SoftwareVer"), 7047)
              << shown(QStringLiteral("HardwareVer"), 7048) << shown(QStringLiteral("IEVer"), 7049)
              << shown(QStringLiteral("MacAddr"), 749) << shown(QStringLiteral("IpAddr"), 776)
              << shown(QStringLiteral("GateWay"), 7075) << shown(QStringLiteral("Port"), 7051)
              << shown(QStringLiteral("WebPort"), 7052) << shown(QStringLiteral("MobilePort"), 7053)
              << shown(QStringLiteral("SerialNumber"), 7050) << shown(QStringLiteral("P2pUID"), 7074)
              << shown(QStringLiteral("DrivesNumber"), 7054);
    all << info;

    // One record per disk; only the first disk's overwrite settings are saved.
    Form disks = form(503, 7003);
    disks.single = false;
    // Labels 7086 to 7093, one for each of eight disks. There is no room for a ninth, since 7094
    // already labels the second FTP address.
    for (int i = 0; i < 8; ++i)
        disks.items << 7086 + i;
    disks.keys << num(QStringLiteral("OverWrite"), 7061, 0, 7) << sw(QStringLiteral("ESataRecEnable"), 7062)
               << shown(QStringLiteral("HddState"), 7055) << shown(QStringLiteral("HddType"), 7059)
               << shown(QStringLiteral("HddNo"), 7060) << shown(QStringLiteral("HddTotalSize"), 7056)
               << shown(QStringLiteral("HddFreeSize"), 7057) << shown(QStringLiteral("HddFreeRecord"), 7058);
    all << disks;

    Form maintain = form(525, 7004);
    maintain.keys << sw(QStringLiteral("automaintain"), 6010)
                  << choice(QStringLiteral("maintainperiod1"), 7065, {{0, 7066}, {1, 7067}, {2, 7068}})
                  << num(QStringLiteral("maintainperiod2"), 7069, 0, 31) << num(QStringLiteral("time_0"), 7063, 0, 23)
                  << num(QStringLiteral("time_1"), 7064, 0, 59)
                  << num(QStringLiteral("defaultuserid"), 7070, 0, 7)
                  << sw(QStringLiteral("IRLed"), 7071);
    for (int n = 0; n < 7; ++n) {
        Key k = shown(QStringLiteral("UserName_%1").arg(n), 7072);
        // The member counts from 0 and the label from 1: UserName_0 is shown with the argument 1,
        // UserName_6 with 7.
        k.labelArg = n + 1;
        maintain.keys << k;
    }
    all << maintain;
    Form upgrade = form(556, 7182);
    upgrade.keys << sw(QStringLiteral("AutoUpgradeEnable"), 6010) << sw(QStringLiteral("AutoUpgradePrompt"), 7183)
                 << shown(QStringLiteral("DeviceType"), 69) << shown(QStringLiteral("SoftwareVer"), 1803);
    all << upgrade;
    // No query: the groups chosen start unchecked each time and are confirmed before they go.
    Form restore = form(521, 361);
    // This is the page number of the maintenance form above, while the form's own page is 521; the
    // two numbers differ and must not be made equal.
    restore.saveOnly = 525;
    restore.confirmSave = 7193;
    // NetworkSet_flag is a choice of three values, not a switch like the others, so it cannot be
    // treated as just on or off.
    restore.keys << sw(QStringLiteral("DisplaySet_flag"), 7184) << sw(QStringLiteral("RecordSet_flag"), 7185)
                 << choice(QStringLiteral("NetworkSet_flag"), 609, {{0, 7191}, {1, 14}, {2, 7192}})
                 << sw(QStringLiteral("AlarmSet_flag"), 7186) << sw(QStringLiteral("DeviceSet_flag"), 7187)
                 << sw(QStringLiteral("SystemSet_flag"), 655) << sw(QStringLiteral("AdvanceSet_flag"), 7188)
                 << sw(QStringLiteral("IntelligentSet_flag"), 7189) << sw(QStringLiteral("Pairing_flag"), 7190);
    all << restore;
    Form id = form(558, 7194);
    id.keys << num(QStringLiteral("systemID"), 7194, 0, 999);
    all << id;

    // The PTZ link of each channel; the serial port of the device.
    const QList<QPair<int, int>> bauds{{0, 8876}, {1, 8877}, {2, 8878}, {3, 8879}};
    const QList<QPair<int, int>> dataBits{{0, 8880}, {1, 8881}, {2, 8882}, {3, 8883}};
    const QList<QPair<int, int>> stopBits{{0, 8884}, {1, 8885}};
    const QList<QPair<int, int>> parity{{0, 6115}, {1, 8862}, {2, 8863}, {3, 8864}, {4, 8865}};
    Form ptz = form(510, 8850);
    ptz.single = false;
    // Protocol skips the value 2: the stored values are 0, 1, 3 and 4, so the third entry is 3.
    // The serial form has a Protocol too, with other choices.
    ptz.keys << choice(QStringLiteral("Protocol"), 728, {{0, 8858}, {1, 8859}, {3, 8860}, {4, 8861}})
             << num(QStringLiteral("Number"), 726, 0, 65535) << choice(QStringLiteral("Baudrate"), 8852, bauds)
             << choice(QStringLiteral("DataBit"), 8853, dataBits) << choice(QStringLiteral("StopBit"), 8854, stopBits)
             << choice(QStringLiteral("Check"), 8855, parity) << sw(QStringLiteral("EnablePtzCruise"), 8856)
             << choice(QStringLiteral("SignalType"), 8857, {{0, 8866}, {1, 8867}})
             << sw(QStringLiteral("FocusMode"), 8084);
    all << ptz;
    // One channel's cruise tours at a time, in a form of its own.
    Form tours = form(510, 7195);
    // The second form on page 510. It is given no keys, so what it shows depends on own; the log
    // form below uses the same field with the value 3.
    tours.perChannel = false;
    tours.own = 4;
    all << tours;
    Form serial = form(504, 8851);
    serial.keys << choice(QStringLiteral("Protocol"), 8868, {{0, 8887}, {1, 8888}})
                << choice(QStringLiteral("Baudrate"), 8852, bauds) << choice(QStringLiteral("DataBit"), 8853, dataBits)
                << choice(QStringLiteral("StopBit"), 8854, stopBits) << choice(QStringLiteral("Check"), 8855, parity)
                << choice(QStringLiteral("KbSwitch"), 8869, {{0, 8870}, {1, 8871}})
                << choice(QStringLiteral("FlowCtrl"), 8872, {{0, 6115}, {1, 8873}, {2, 8874}});
    all << serial;

    // The accounts, passwords masked; the administrator's rights are the device's.
    Form users = form(505, 8889);
    users.single = false;
    users.queryData = QStringLiteral("{\"nClient\":165}");
    users.itemKeys << QStringLiteral("UserName2") << QStringLiteral("UserName");
    Key longPassword = text(QStringLiteral("c32Password"), 8891, 32, true);
    // Of the three password rows only this one carries a changed flag; Password and Password2 have
    // none.
    longPassword.changedFlag = QStringLiteral("bChangedPsw");
    users.keys << text(QStringLiteral("UserName"), 303, 10) << text(QStringLiteral("UserName2"), 8890, 32)
               << text(QStringLiteral("Password"), 177, 8, true) << text(QStringLiteral("Password2"), 912, 8, true)
               << longPassword << sw(QStringLiteral("HaveUser"), 8875) << sw(QStringLiteral("HaveSwitch"), 177);
    // The place in this array is the bit in UserSetRight: 744 at index 4 gets mask 16. A new right
    // belongs at the end, with both 13s raised, because an insertion would move every later label
    // to another bit.
    const int rights[13] = {8892, 8893, 8894, 8895, 744, 8856, 8896, 207, 505, 6040, 8897, 6705, 8898};
    // Taken after the account rows and before the first right, so it is the index of the first
    // right, 7 here. The last loop starts from it; an account row added further down would become
    // read-only for the first user as well.
    const int accountKeys = users.keys.size();
    for (int bit = 0; bit < 13; ++bit) {
        Key k = sw(QStringLiteral("UserSetRight"), rights[bit]);
        k.valueMask = 1 << bit;
        users.keys << k;
    }
    const struct {
        const char *right, *channels;
        int label;
    } kinds[] = {{"UserPreview", "PreviewChannel", 132},
                 {"UserPlayBack", "PlayBackChannel", 927},
                 {"UserBackup", "BackupChannel", 8899},
                 {"UserPtzControl", "PtzControlChannel", 689}};
    // Each right is followed by its own channel row. All four channel rows have the label 748, so
    // the switch in front is what tells them apart.
    for (const auto& c : kinds)
        users.keys << sw(QLatin1String(c.right), c.label)
                   << make(QLatin1String(c.channels), Editor::ChannelBits, 748);
    users.keys << sw(QStringLiteral("UserRtsp"), 8703)
               << choice(QStringLiteral("OnivfRight"), 587, {{0, 672}, {1, 718}, {2, 132}});
    // The device keeps the administrator's rights whatever is sent: shown, not editable.
    for (int i = accountKeys; i < users.keys.size(); ++i)
        users.keys[i].readOnlyInFirst = true;
    all << users;

    // The device's own log, searched by range and type; the check asks for one second of 2000.
    Form log = form(160608, 915);
    log.perChannel = false;
    log.readOnly = true;
    log.own = 3;
    // The fields ending in 1 give the start and those ending in 2 the end; the two differ only in
    // the second, 0 and 1.
    log.queryData = QStringLiteral("{\"year1\":2000,\"month1\":1,\"day1\":1,\"hour1\":0,\"minute1\":0,\"second1\":0,"
                                   "\"year2\":2000,\"month2\":1,\"day2\":1,\"hour2\":0,\"minute2\":0,\"second2\":1,"
                                   "\"MainType\":255,\"SubType\":0}");
    all << log;
    return all;
}

} // namespace paramform
