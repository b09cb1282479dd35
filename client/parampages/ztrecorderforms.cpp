// The forms of a recorder: its IP channels (a widget of their own), and the
// network forms of the HTTP alarm push and the VPN. A form shows only where
// the device answers it.
#include "ztparamforms.h"

#include "cxmllanguage.h"

namespace paramform {

namespace {

using namespace keys;

constexpr int kRecorderGroup = 6700, kNetworkGroup = 8700;

Key dynamic(const QString& key, int label, Dynamic d, int index = 0)
{
    Key k = make(key, Editor::Choice, label);
    k.dynamic = d;
    k.index = index;
    return k;
}
Key need(Key k, const QString& member, int bits)
{
    k.needBits << qMakePair(member, bits);
    return k;
}
Key arg(Key k, int a)
{
    k.labelArg = a;
    return k;
}

// The outputs a video output record can name; the fourth is not used.
constexpr int kOutputs = 3;
// The entries of the zero channel's position list.
constexpr int kPositions = 256;

} // namespace

const QList<int>& outputLayoutWindows()
{
    static const QList<int> windows = {1, 4, 6, 8, 9, 10, 10, 12, 13, 13, 14, 16, 17, 19, 20, 22, 25, 32, 36, 42, 49};
    return windows;
}

const QList<int>& zeroLayoutWindows()
{
    static const QList<int> windows = {1, 4, 6, 8, 9, 16};
    return windows;
}

int zeroChannelPositions(int channels, int splitMode)
{
    if (channels <= 0)
        return kPositions;
    const int perPage = zeroLayoutWindows().value(splitMode, zeroLayoutWindows().last());
    return qMin(kPositions, (channels + perPage - 1) / perPage * perPage);
}

QList<Form> recorderForms()
{
    QList<Form> all;
    Form ipc;
    ipc.page = 530;
    ipc.group = kRecorderGroup;
    ipc.nav = ipc.title = 6701;
    ipc.perChannel = false;
    ipc.own = 1;
    all << ipc;
    // Per channel, with the device-wide values saved from the channel shown.
    Form rec;
    rec.page = 519;
    rec.group = kRecorderGroup;
    rec.nav = rec.title = 6702;
    rec.channelKey = QStringLiteral("curCh");
    Key stream = choice(QStringLiteral("RecordStreamMode"), 6781, {{0, 6782}, {1, 6783}, {2, 6784}});
    stream.hideIf = QStringLiteral("pageBit");
    stream.hideMask = 8;
    Key resolution = make(QStringLiteral("ResolutionIndex"), Editor::Choice, 6787);
    resolution.dynamic = Dynamic::Resolution;
    rec.keys << sw(QStringLiteral("ChnCloseOrOpen"), 6780) << stream << sw(QStringLiteral("PreRecSwitch"), 6785)
             << sw(QStringLiteral("RecordAudioEnable"), 6786) << resolution << sw(QStringLiteral("OffLineRecSwitch"), 6788)
             << choice(QStringLiteral("RecordMode"), 6789, {{0, 6790}, {1, 6791}})
             << choice(QStringLiteral("PackTime"), 6792, {{0, 6793}, {1, 6794}, {2, 6795}, {3, 6796}})
             << sw(QStringLiteral("PreRecordTime"), 6797) << num(QStringLiteral("RedundanceRec"), 6798, 0, 255);
    all << rec;
    Form status;
    status.page = 702;
    status.group = kRecorderGroup;
    status.nav = status.title = 6703;
    status.perChannel = false;
    status.readOnly = true;
    status.own = 2;
    all << status;

    // Each output the device has, with what its mask offers; the windows of its layout.
    Form out;
    out.page = 807;
    out.group = kRecorderGroup;
    out.nav = out.title = 6704;
    out.single = true;
    const QString seq = QStringLiteral("SeqSplitMode.%1");
    for (int o = 0; o < kOutputs; ++o) {
        const QString use = QStringLiteral("UseMask.%1").arg(o);
        auto on = [&](Key k, int bit) { return need(need(k, QStringLiteral("OutputDevFlag"), 1 << o), use, bit); };
        out.keys << on(make(seq.arg(o), Editor::Heading, 6850 + o), 0)
                 << on(dynamic(QStringLiteral("resolution.%1").arg(o), 6787, Dynamic::OutputResolution, o), 1 << 3)
                 << on(dynamic(seq.arg(o), 6855, Dynamic::OutputLayout, o), 1 << 2)
                 << on(num(QStringLiteral("AutoSEQTime.%1").arg(o), 6856, 5, 300), 1 << 1)
                 << on(num(QStringLiteral("transparency.%1").arg(o), 6857, 0, 128), 1 << 4);
        if (o == 0)
            out.keys << on(sw(QStringLiteral("HDMIOverscan"), 6858), 1 << 5);
        // Every window of the largest layout; a layout shows its own.
        for (int w = 0; w < outputLayoutWindows().last(); ++w) {
            Key k = on(arg(dynamic(QStringLiteral("VideoIndex.%1.%2").arg(o).arg(w), 6859, Dynamic::MosaicChannel), w + 1), 1 << 2);
            if (w > 0) {
                // Shown while the layout has more windows than w: the first code that has.
                int code = 0;
                while (code < outputLayoutWindows().size() && outputLayoutWindows().at(code) <= w)
                    ++code;
                k.shownIf = seq.arg(o);
                k.shownMin = code;
            }
            out.keys << k;
        }
    }
    all << out;

    Form zero;
    zero.page = 601;
    zero.group = kRecorderGroup;
    zero.nav = zero.title = 6705;
    zero.single = true;
    zero.keys << sw(QStringLiteral("zeroChnSwitch"), 6860) << text(QStringLiteral("ChnName"), 6861, 64)
              << num(QStringLiteral("fps"), 6862, 1, 30) << dynamic(QStringLiteral("bitrate"), 6863, Dynamic::ZeroBitrate)
              << choice(QStringLiteral("SplitMode"), 6864, {{0, 6870}, {1, 6871}, {2, 6872}, {3, 6873}, {4, 6874}, {5, 6875}})
              << choice(QStringLiteral("DwellTime"), 6865,
                        {{0, 6876}, {1, 6877}, {2, 6878}, {3, 6879}, {4, 6880}, {5, 6881}, {6, 6882}});
    // The positions of all mosaic pages, as many as the device's channels fill.
    for (int p = 0; p < kPositions; ++p) {
        Key k = arg(dynamic(QStringLiteral("ChnList.%1").arg(p), 6866, Dynamic::MosaicChannel), p + 1);
        k.position = p;
        zero.keys << k;
    }
    all << zero;
    return all;
}

QList<Form> pushForms()
{
    QList<Form> all;
    // The server and one entry per alarm type.
    Form http;
    http.page = 804;
    http.group = kNetworkGroup;
    http.nav = http.title = 6706;
    http.single = true;
    http.keys << sw(QStringLiteral("Switch"), 6883) << text(QStringLiteral("c2Name"), 6884, 32)
              << text(QStringLiteral("c2URL"), 6885, 128) << text(QStringLiteral("UserName"), 6761, 32)
              << text(QStringLiteral("Password"), 6762, 32, true);
    for (int t = 0; t < 9; ++t) {
        const QString e = QStringLiteral("data.%1.").arg(t);
        // An edit of an entry tells the device which entry it was, and the
        // entry carries its own alarm type.
        const QList<QPair<QString, int>> entry{{QStringLiteral("CurAlarmType"), t}, {e + QStringLiteral("AlarmType"), t}};
        QList<Key> edits;
        edits << sw(e + QStringLiteral("AlarmEnable"), 6886) << num(e + QStringLiteral("PostAlarmTime"), 6887, 0, 127)
              << num(e + QStringLiteral("IntervalTime"), 6888, 0, 127) << text(e + QStringLiteral("MessageInfo"), 6889, 80);
        http.keys << make(e + QStringLiteral("AlarmEnable"), Editor::Heading, 6890 + t);
        for (Key& k : edits) {
            k.setsOnEdit = entry;
            http.keys << k;
        }
    }
    all << http;
    Form vpn;
    vpn.page = 872;
    vpn.group = kNetworkGroup;
    vpn.nav = vpn.title = 6707;
    vpn.single = true;
    vpn.keys << sw(QStringLiteral("VpnSwitch"), 6830) << text(QStringLiteral("VpnServerIP"), 6831, 32)
             << num(QStringLiteral("VpnPort"), 6832, 0, 65535)
             << choice(QStringLiteral("VpnProtocol"), 6833, {{0, 6834}, {1, 6835}})
             << choice(QStringLiteral("VpnNetDev"), 6836, {{0, 6837}, {1, 6838}})
             << text(QStringLiteral("VpnUserName"), 6761, 32) << text(QStringLiteral("VpnPassword"), 6762, 32, true)
             << text(QStringLiteral("VpnCipher"), 6839, 16) << sw(QStringLiteral("VpnCompLzo"), 6843)
             << sw(QStringLiteral("VpnTlsKeySwitch"), 6844) << text(QStringLiteral("VpnAddOptions"), 6845, 256);
    all << vpn;
    return all;
}

} // namespace paramform
