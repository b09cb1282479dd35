// The forms of the network pages: basic network, DDNS, RTSP, e-mail, the
// address filters, HTTPS, 802.1X, SNMP, Wi-Fi and the PoE switch. Each page is
// one object for the device; a form shows only where the device answers it.
#include "ztparamforms.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QStringList>

namespace paramform {

namespace {

using namespace keys;

// Text ID of the heading that the forms of this source share. formsAsJson sends it both as a
// number and as its text, so the number still tells the group when the language changes.
constexpr int kGroup = 8700;

Key port(const QString& key, int label) { return num(key, label, 0, 65535); }
// The byte count alone tells the kinds of address apart: addressText and addressValue take 4 as
// dotted decimal, 6 as a MAC address in hex with colons and 16 as IPv6.
Key addr(const QString& key, int label, int bytes = 4)
{
    Key k = make(key, Editor::Address, label);
    k.bytes = bytes;
    return k;
}
Key ro(Key k)
{
    k.readOnly = true;
    return k;
}
// With the default of -1 just the name of the deciding field goes out, as formsAsJson sends a
// shownValue from 0 up. 0 is thus a real value to compare with, not a way to say none.
Key when(Key k, const QString& shownIf, int value = -1)
{
    k.shownIf = shownIf;
    k.shownValue = value;
    return k;
}
// The text group of the basic network record a save writes for this text
// ("curPage": 1 PPPoE, 2 mobile dial-up, 3 Wi-Fi).
Key group(Key k, int page)
{
    // 0 would mean no group: formsAsJson leaves "curPage" out for it.
    k.savePage = page;
    return k;
}
// Fills the placeholder in the label's text. 0 counts as no number, so rows are passed as i + 1
// and the first one reads 1.
Key arg(Key k, int a)
{
    k.labelArg = a;
    return k;
}

// Starting point of the forms in networkForms: menu entry and page title share one text, and the
// group and the single record are set here so that no page can forget them.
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

QList<Form> networkForms()
{
    QList<Form> all;
    // The basic record with the IPv6 and RTSP fields the device answers.
    Form net = form(511, 8701);
    net.keys << sw("EnableDHCP", 8712) << addr("IPAddr", 776) << addr("NetMask", 779) << addr("GateWay", 774)
             << addr("dns1", 8713) << addr("dns2", 8714) << port("Port", 8715) << port("WebPort", 8716)
             << port("MobilePort", 8717) << port("RtspPort", 8718) << port("RtspExtPort", 8719)
             << sw("UseUPNP", 8720) << sw("P2Pswitch", 8749)
             << [] {
                    // The codes have a gap at 2, so a choice has to be read by its value and not
                    // by its place in the list.
                    Key k = make(QStringLiteral("NetworkMode"), Editor::Choice, 8721);
                    k.choices = {{0, 8722}, {1, 8723}, {3, 8724}, {4, 8725}};
                    return k;
                }()
             << sw("EnablePPPOE", 8723) << group(text("PPPOEuser", 8726, 36), 1)
             << group(text("Password", 8727, 36, true), 1) << ro(num("PPPoEState", 8728))
             << ro(addr("PPPoEIPaddr", 8729)) << sw("EnableWifi", 8730) << group(text("WirelessUser", 8731, 36), 3)
             << group(text("WirelessPwd", 8732, 36, true), 3) << addr("WifiIPAdrr", 8733) << sw("Enable3G", 8734)
             << group(text("APN", 8735, 36), 2) << group(text("DialCode", 8736, 36), 2)
             << group(text("User3G", 8737, 36), 2) << group(text("Pwd3G", 8738, 36, true), 2)
             << ro(sw("UseIPV6", 8739))
             << when(text("Local_ipv6_addr", 8740, 40), QStringLiteral("UseIPV6"))
             << when(text("Global_ipv6_addr", 8741, 40), QStringLiteral("UseIPV6"))
             << when(text("ipv6_dns_addr", 8742, 40), QStringLiteral("UseIPV6"))
             << when(num("prefixlen", 8743, 0, 128), QStringLiteral("UseIPV6"))
             << ro(make(QStringLiteral("ExternIP"), Editor::ReadOnly, 8744)) << port("ClientExtPort", 8745)
             << port("WebExtPort", 8746) << port("HttpsIntPort", 8747) << port("HttpsExtPort", 8748);
    // The list takes a copy, so a form has to be complete before it is appended; later changes to
    // the local one would be lost.
    all << net;
    Form ddns = form(512, 8702);
    ddns.keys << sw("UseDDNS", 6010) << num("ServerAddr", 8750) << text("HostName", 8751, 36)
              << text("UserName", 303, 36) << text("UserPW", 177, 36, true) << text("DDNSID", 8752, 12)
              << text("UserUrl", 8753, 128) << ro(make(QStringLiteral("P2pKeyID"), Editor::ReadOnly, 8754));
    all << ddns;
    Form rtsp = form(548, 8703);
    rtsp.keys << sw("RtspEnable", 6010) << port("RtspPort", 8718) << num("enAuthMode", 8755)
              << text("RtspUserName", 303, 32) << text("RtspPassword", 177, 32, true) << sw("anonymousLogin", 8756);
    all << rtsp;
    // The newer layout first; a device without it has the older one.
    Form mail = form(813, 8704);
    mail.fallback = 514;
    mail.keys << sw("EmailSwitch", 6010) << text("SMTP", 8757, 128) << port("Port", 747) << sw("SSLSwitch", 8758)
              << text("username", 303, 128) << text("SendEmailPW", 177, 128, true) << text("SendEmail", 8759, 128);
    for (int r = 0; r < 3; ++r)
        mail.keys << arg(text(QStringLiteral("RecvEmail_%1").arg(r), 8760, 128), r + 1);
    mail.keys << num("intervaltime", 8761) << num("StreamType", 8762);
    all << mail;
    // The address filters: each device answers the one of its generation.
    Form rows = form(809, 8705);
    rows.keys << sw("FilterEnable", 6010) << num("FilterMode", 8763);
    // The record holds 16 rows; the device uses those its row count says,
    // which the save takes from the rows sent.
    rows.growKey = QStringLiteral("RowsData");
    // Has to equal the count of the loop below, which makes the keys of the rows: a row beyond it
    // would have no editors.
    rows.growMax = 16;
    // A new row starts as type 0 with eight zero elements. They must be there from the start,
    // because setByte fills existing elements and adds none, and a MAC address needs six.
    rows.growEntry = QJsonObject{{QStringLiteral("Type"), 0}, {QStringLiteral("AddressArr"), QJsonArray{0, 0, 0, 0, 0, 0, 0, 0}}};
    for (int i = 0; i < 16; ++i) {
        // valueOf splits a key at its dots, so "RowsData.2.Type" leads to the array, its third
        // element and that element's field.
        const QString at = QStringLiteral("RowsData.%1.").arg(i);
        rows.keys << arg(choice(at + QStringLiteral("Type"), 9961, {{0, 9962}, {1, 9963}}), i + 1);
        // Two editors stand on the same array, four bytes wide for type 0 and six for the others.
        // An IPv4 address written there leaves elements 4 to 7 as they were.
        rows.keys << arg(when(addr(at + QStringLiteral("AddressArr"), 8764), at + QStringLiteral("Type"), 0), i + 1);
        // A row of another type holds a MAC address.
        rows.keys << arg(when(addr(at + QStringLiteral("AddressArr"), 8765, 6), at + QStringLiteral("Type")), i + 1);
    }
    all << rows;
    Form entries = form(547, 8705);
    entries.keys << sw("FilterSwitch", 6010);
    // The device holds a fixed number of entries, some empty (first byte 0):
    // the list grows into the empty ones, as many as the answer says.
    entries.growKey = QStringLiteral("IpInfo");
    entries.growMax = 64;
    entries.growLimitKey = QStringLiteral("MaxCount");
    entries.growEmptyKey = QStringLiteral("IPAddr_0");
    // These entries keep the address as four named fields instead of an array, the object layout
    // that byteAt and setByte know. Enable is 1, so an added entry starts switched on.
    entries.growEntry = QJsonObject{{QStringLiteral("IPAddr_0"), 0}, {QStringLiteral("IPAddr_1"), 0}, {QStringLiteral("IPAddr_2"), 0},
                                    {QStringLiteral("IPAddr_3"), 0}, {QStringLiteral("Enable"), 1}};
    for (int i = 0; i < 64; ++i) {
        const QString at = QStringLiteral("IpInfo.%1").arg(i);
        // The address key names the whole entry, such as "IpInfo.0", since the bytes lie directly
        // in it. setByte changes the IPAddr_ fields and leaves Enable alone.
        entries.keys << arg(addr(at, 8764), i + 1) << arg(sw(at + QStringLiteral(".Enable"), 8766), i + 1);
    }
    all << entries;
    Form lists = form(863, 8705);
    // The counts end at 64, the number of rows per list for which keys are made below.
    lists.keys << sw("EnableIPFilter", 6010) << num("ChooseIPFilter", 8767) << num("RestrictedType", 8768)
               << num("BlacklistCount", 8769, 0, 64) << num("WhitelistCount", 8770, 0, 64);
    const struct {
        const char* list;
        int from, to;
    } kinds[] = {{"Blacklist", 8771, 8772}, {"Whitelist", 8773, 8774}};
    for (const auto& l : kinds)
        for (int i = 0; i < 64; ++i) {
            const QString at = QStringLiteral("%1.%2.").arg(QLatin1String(l.list)).arg(i);
            const QString type = at + QStringLiteral("IPType");
            // six is both the IPType that shows the editor and the choice of its width: type 0
            // gets 4 bytes, type 1 gets 16. Two lists of 64 rows, with a start and an end in two
            // widths, make 512 keys.
            for (int six = 0; six < 2; ++six) {
                lists.keys << arg(when(addr(at + QStringLiteral("StartIPAddress"), l.from, six ? 16 : 4), type, six), i + 1)
                           << arg(when(addr(at + QStringLiteral("EndIPAddress"), l.to, six ? 16 : 4), type, six), i + 1);
            }
        }
    all << lists;
    Form https = form(822, 8706);
    https.keys << sw("HttpsSwitch", 6010) << port("HttpsPort", 8747) << num("HttpsType", 8775, 0, 65535);
    all << https;
    Form cert = form(827, 8707);
    cert.keys << sw("HttpsEnable", 6010) << num("FileType", 8776) << ro(sw("FileExist", 8777))
              << make(QStringLiteral("CerFile"), Editor::File, 8778) << make(QStringLiteral("KeyFile"), Editor::File, 8779);
    // These are the names of the two file keys above and have to change with them.
    cert.together = QStringList{QStringLiteral("CerFile"), QStringLiteral("KeyFile")};
    cert.togetherText = 9950;
    all << cert;
    // The certificate upload has no query: shown where the device answers
    // its HTTPS page, started empty, only saved (off: the removal).
    Form upload = form(823, 6900);
    // The number is the page of the HTTPS form above, whose answer decides whether this one is
    // shown.
    upload.saveOnly = 822;
    upload.keys << num("CerType", 6901, -128, 127) << sw("bInstall", 6902)
                << make(QStringLiteral("filePath"), Editor::File, 8778);
    all << upload;
    Form ieee = form(819, 8708);
    ieee.keys << sw("Ieee8021xSwitch", 6010) << num("EapolVersion", 8781, 0, 65535) << text("EapId", 8782, 32)
              << text("Password", 177, 32, true);
    all << ieee;
    Form snmp = form(825, 8709);
    snmp.keys << sw("SnmpEnable", 6010) << port("SnmpPort", 8783) << port("Trapport", 8784)
              << num("SnmpVersions", 8785) << addr("Mac", 8786, 6) << text("readcommunity", 8787, 16, true)
              << text("writecommunity", 8788, 16, true) << text("TrapIPAddr", 8789, 32) << text("IpcIp", 8790, 32);
    const struct {
        const char* user;
        int heading;
    } users[] = {{"UserR", 8791}, {"UserRW", 8792}};
    for (const auto& u : users) {
        // The dot makes the user a nested object: "UserR.Username" is the field Username inside
        // UserR. The heading carries the name of the object itself.
        const QString at = QLatin1String(u.user) + QStringLiteral(".");
        snmp.keys << make(QLatin1String(u.user), Editor::Heading, u.heading) << text(at + QStringLiteral("Username"), 303, 16)
                  << num(at + QStringLiteral("Authentication"), 8793)
                  << text(at + QStringLiteral("AuthenticationPassword"), 8794, 16, true)
                  << num(at + QStringLiteral("EncryptedType"), 8795, -128, 127)
                  << text(at + QStringLiteral("EncryptedPassword"), 8796, 16, true);
    }
    all << snmp;
    Form wifi = form(717, 8710);
    wifi.keys << num("channel", 8797, 0, 255) << num("region", 8798)
              << ro(make(QStringLiteral("wifiVersion"), Editor::ReadOnly, 8799));
    all << wifi;
    Form poe = form(713, 8711);
    poe.keys << addr("IPAddr", 776) << addr("NetMask", 779) << addr("GateWay", 774);
    all << poe;
    return all;
}

namespace {

// Reads byte k from any of three layouts: an object with IPAddr_0 and so on, an array of numbers,
// or an array of {"item": n}. A missing field or element gives 0.
int byteAt(const QJsonValue& v, int k)
{
    if (v.isObject())
        return v.toObject().value(QStringLiteral("IPAddr_%1").arg(k)).toInt();
    const QJsonValue e = v.toArray().at(k);
    return e.isObject() ? e.toObject().value(QStringLiteral("item")).toInt() : e.toInt();
}

// Writes back in the layout it finds, so the record keeps its shape. Qt's JSON types are values:
// the object or array is changed as a copy and has to be assigned back to v.
void setByte(QJsonValue& v, int k, int b)
{
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        o[QStringLiteral("IPAddr_%1").arg(k)] = b;
        v = o;
        return;
    }
    QJsonArray a = v.toArray();
    // No element is added: an array that is too short keeps its length and the byte is dropped.
    if (k >= a.size())
        return;
    // Changes "item" inside the wrapper and keeps whatever else the wrapper holds.
    if (a.at(k).isObject()) {
        QJsonObject o = a.at(k).toObject();
        o[QStringLiteral("item")] = b;
        a[k] = o;
    } else {
        a[k] = b;
    }
    v = a;
}

} // namespace

QString addressText(const QJsonValue& v, int bytes)
{
    QStringList parts;
    if (bytes == 16) {
        Q_IPV6ADDR a;
        for (int k = 0; k < 16; ++k)
            a[k] = quint8(byteAt(v, k));
        return QHostAddress(a).toString();
    }
    // The mask turns bytes sent as signed numbers into 0 to 255: -56 & 255 is 200, so [192, 168,
    // 1, -56] reads 192.168.1.200. MAC bytes get two hex digits, 10 becoming 0A.
    for (int k = 0; k < bytes; ++k)
        parts << (bytes == 6 ? QStringLiteral("%1").arg(byteAt(v, k) & 255, 2, 16, QLatin1Char('0')).toUpper()
                             : QString::number(byteAt(v, k) & 255));
    return parts.join(bytes == 6 ? QLatin1Char(':') : QLatin1Char('.'));
}

// Parses the whole text before it touches v, so v is unchanged when the result is false. The
// layout comes from the old value in v, which must therefore hold the record's current one.
bool addressValue(const QString& text, int bytes, QJsonValue& v)
{
    QList<int> b;
    const QString t = text.trimmed();
    if (bytes == 16) {
        QHostAddress a;
        // setAddress also takes IPv4 text, hence the check of the protocol.
        if (!a.setAddress(t) || a.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
        const Q_IPV6ADDR six = a.toIPv6Address();
        for (int k = 0; k < 16; ++k)
            b << six[k];
    } else {
        const QStringList parts = t.split(bytes == 6 ? QLatin1Char(':') : QLatin1Char('.'));
        // split keeps empty parts: "1..2.3" has four and passes here, but its empty part fails the
        // number check below.
        if (parts.size() != bytes)
            return false;
        for (const QString& p : parts) {
            bool ok = false;
            // The base is given explicitly, so a leading zero does not mean octal: 010 is 10.
            const int n = p.toInt(&ok, bytes == 6 ? 16 : 10);
            if (!ok || n < 0 || n > 255 || p.isEmpty())
                return false;
            b << n;
        }
    }
    QJsonValue out = v;
    for (int k = 0; k < b.size(); ++k)
        setByte(out, k, b.at(k));
    v = out;
    return true;
}

} // namespace paramform
