// The forms of the custom stream protocols and the cloud storage, in the
// network settings: the cloud drive upload with its mail account as a tab,
// or where the device answers it, one edition's cloud page in its place.
#include "ztparamforms.h"

namespace paramform {

namespace {

using namespace keys;

constexpr int kNetworkGroup = 8700;

Form form(int page, int nav)
{
    Form f;
    f.page = page;
    f.group = kNetworkGroup;
    f.nav = f.title = nav;
    return f;
}

Key when(Key k, const QString& shownIf, int value = -1)
{
    k.shownIf = shownIf;
    k.shownValue = value;
    return k;
}

Key everyChannel(Key k)
{
    k.deviceWide = true;
    return k;
}

} // namespace

QList<Form> cloudForms()
{
    QList<Form> all;
    // One record per protocol, named by the protocol; the transport codes of both streams.
    Form protocols = form(589, 7150);
    protocols.perChannel = false;
    protocols.itemKeys << QStringLiteral("ProtocolName");
    const QList<QPair<int, int>> types{{0, 8703}};
    const QList<QPair<int, int>> transports{{0, 8030}, {1, 6835}, {2, 7151}};
    protocols.keys << text(QStringLiteral("ProtocolName"), 761, 16)
                   << make(QStringLiteral("MainPort"), Editor::Heading, 238)
                   << num(QStringLiteral("MainPort"), 747, 0, 65535) << choice(QStringLiteral("MainType"), 12, types)
                   << choice(QStringLiteral("MainTransmisson"), 6833, transports)
                   << text(QStringLiteral("MainSourcePath"), 7152, 120)
                   << make(QStringLiteral("SubPort"), Editor::Heading, 243)
                   << sw(QStringLiteral("EnableSubStream"), 6010)
                   << when(num(QStringLiteral("SubPort"), 747, 0, 65535), QStringLiteral("EnableSubStream"))
                   << when(choice(QStringLiteral("SubType"), 12, types), QStringLiteral("EnableSubStream"))
                   << when(choice(QStringLiteral("SubTransmisson"), 6833, transports), QStringLiteral("EnableSubStream"))
                   << when(text(QStringLiteral("SubSourcePath"), 7152, 120), QStringLiteral("EnableSubStream"));
    all << protocols;

    // The drive upload shows the keys of the service in use; the other pair goes back as read.
    Form drive = form(563, 7153);
    drive.single = true;
    drive.tab = 7153;
    drive.keys << sw(QStringLiteral("Enable"), 6010)
               << choice(QStringLiteral("CloudType"), 7154, {{0, 7155}, {1, 7156}});
    for (int s = 0; s < 2; ++s)
        drive.keys << when(text(QStringLiteral("key%1").arg(s), 7157, 64, true), QStringLiteral("CloudType"), s)
                   << when(text(QStringLiteral("secret%1").arg(s), 7158, 64, true), QStringLiteral("CloudType"), s);
    drive.keys << text(QStringLiteral("DriveName"), 7159, 32) << text(QStringLiteral("FTPPATH"), 1115, 36)
               << make(QStringLiteral("Channel"), Editor::ChannelBits, 748)
               << num(QStringLiteral("TimeTrigger"), 7160) << sw(QStringLiteral("MotionEnable"), 7161);
    all << drive;
    Form mail = form(564, 7162);
    mail.single = true;
    mail.tabOf = 563;
    mail.tab = 7162;
    mail.keys << sw(QStringLiteral("EmailSwitch"), 6010) << text(QStringLiteral("SMTP"), 8757, 36)
              << num(QStringLiteral("Port"), 747, 0, 65535) << sw(QStringLiteral("SSLSwitch"), 8758)
              << text(QStringLiteral("SendEmail"), 8759, 36) << text(QStringLiteral("SendEmailPW"), 177, 36, true)
              << text(QStringLiteral("RecvEmail"), 7163, 36);
    all << mail;

    // One record per channel; the global settings edited on any channel are those of all,
    // and the save names the channel shown as the one whose global settings count.
    Form edition = form(805, 7153);
    edition.replaces = 563;
    edition.channelKey = QStringLiteral("curCh");
    Key status = choice(QStringLiteral("CloudStatus"), 268, {{0, 7165}, {1, 7166}, {2, 7167}, {3, 7168}});
    status.readOnly = true;
    edition.keys << everyChannel(sw(QStringLiteral("cloudEnable"), 6010)) << status
                 << everyChannel(text(QStringLiteral("Dropboxtoken"), 7164, 128, true))
                 << everyChannel(choice(QStringLiteral("CloudOverwrite"), 7169,
                                        {{0, 70}, {1, 8030}, {2, 1100}, {3, 1101}, {4, 1102}, {5, 1103}, {6, 1104}, {7, 1105}}))
                 << everyChannel(num(QStringLiteral("IntervalTime"), 6359))
                 << everyChannel(when(choice(QStringLiteral("VideoType"), 7170, {{0, 7171}, {1, 7172}, {2, 7173}}),
                                      QStringLiteral("SupportVideo"), 2))
                 << everyChannel(make(QStringLiteral("ChnRecordEnable.0"), Editor::ChannelBits, 7174))
                 << text(QStringLiteral("DriveName"), 7159, 64)
                 << choice(QStringLiteral("StreamType"), 1065, {{0, 238}, {1, 243}})
                 << num(QStringLiteral("RecordTime"), 7175) << num(QStringLiteral("VideoBKFormat"), 7176)
                 << sw(QStringLiteral("MotionEnable"), 7177) << sw(QStringLiteral("MotionRecordEnable"), 7178)
                 << sw(QStringLiteral("IoAlamRecordEnable"), 7179) << sw(QStringLiteral("PirRecordEnable"), 7180)
                 << sw(QStringLiteral("IntelRecordEnable"), 7181);
    all << edition;
    return all;
}

} // namespace paramform
