#include "ztparamforms.h"

#include "cxmllanguage.h"

#include <QJsonArray>

namespace paramform {

namespace {

Key sw(const char* k, int label, const char* shownIf = "")
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = Editor::Switch;
    key.label = label;
    key.shownIf = QString::fromLatin1(shownIf);
    return key;
}

Key choice(const char* k, int label, QList<QPair<int, int>> c)
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = Editor::Choice;
    key.label = label;
    key.choices = std::move(c);
    return key;
}

Key dyn(const char* k, int label, Dynamic d)
{
    Key key = choice(k, label, {});
    key.dynamic = d;
    return key;
}

Key num(const char* k, int label, int min, int max)
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = Editor::Number;
    key.label = label;
    key.min = min;
    key.max = max;
    return key;
}

QList<Key> encodingKeys(bool streamSwitch)
{
    QList<Key> k;
    if (streamSwitch)
        k << sw("VideoSwitch", 6046);
    k << dyn("ResolutionsetIndex", 6030, Dynamic::Resolution) << num("Fps", 6031, 1, 60)
      << dyn("VideoEncType", 6032, Dynamic::Encoding)
      << choice("ProfileLevel", 6033, {{0, 6060}, {1, 6061}, {2, 6062}})
      << choice("BitrateType", 6034, {{0, 6063}, {1, 6064}})
      << choice("BitRateMode", 6035, {{0, 6065}, {1, 6066}})
      << dyn("Bitrate", 6036, Dynamic::BitrateStep) << num("CustomBitrate", 6037, 32, 16384)
      << choice("VideoQuality", 6038, {{0, 6067}, {1, 6068}, {2, 6069}, {3, 6070}, {4, 6071}, {5, 6072}})
      << num("IFrameInterval", 6039, 1, 240) << sw("AudioSwitch", 6040, "HaveAudio");
    return k;
}

const int kBitrateSteps[30] = {32,   48,   64,   80,   96,   128,  160,  192,  224,  256,  320,  384,  448,  512,  640,
                               768,  896,  1024, 1280, 1536, 1792, 2048, 4096, 5120, 6144, 8192, 10240, 12288, 3072, 16384};

int itemAt(const QJsonObject& rec, const char* list, int k)
{
    return rec.value(QLatin1String(list)).toArray().at(k).toObject().value(QStringLiteral("item")).toInt();
}

} // namespace

const QList<Form>& forms()
{
    static const QList<Form> all = [] {
        QList<Form> f;
        Form motion;
        motion.page = 516;
        motion.nav = motion.title = 6001;
        motion.keys << sw("ChnSwitch", 6010)
                    << choice("Sensitivity", 6011, {{1, 6050}, {2, 6051}, {3, 6052}, {4, 6053}, {5, 6054}, {6, 6055}})
                    << Key{QStringLiteral("BlockRegion"), Editor::Grid, 6012, {}, 0, 0, 0, Dynamic::None, {}}
                    << choice("BuzzerMooTime", 6013, {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}})
                    << sw("Record", 6014)
                    << choice("RecordDelayTime", 6015, {{0, 6074}, {1, 6075}, {2, 6076}, {3, 6077}})
                    << sw("ShowMessage", 6016) << sw("FullScreen", 6017) << sw("SendEmail", 6018)
                    << sw("AlarmOut", 6019)
                    << choice("AlarmOutTime", 6020, {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}})
                    << Key{QStringLiteral("AlarmOutManager"), Editor::Outputs, 6021, {}, 0, 1, 0, Dynamic::None, {}}
                    << sw("PushSwitch", 6022) << sw("FtpLink", 6023);
        f << motion;
        Form abnormity;
        abnormity.page = 517;
        abnormity.nav = abnormity.title = 6008;
        abnormity.perChannel = false;
        abnormity.items = {6101, 6102, 6103, 6104, 6105, 6106};
        abnormity.keys << sw("Enable", 6010)
                       << choice("BuzzerMooTime", 6013, {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}})
                       << sw("ShowMessage", 6016) << sw("SendEmail", 6018) << sw("AlarmOut", 6019)
                       << choice("AlarmOutTime", 6020, {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}})
                       << Key{QStringLiteral("AlarmOutManager"), Editor::Outputs, 6021, {}, 0, 1, 0, Dynamic::None, {}};
        f << abnormity;
        Form ptz;
        ptz.page = 814;
        ptz.nav = ptz.title = 6009;
        ptz.listKey = QStringLiteral("AllChData");
        Key io = sw("IOLinkage", 6111), pir = sw("PIRLinkage", 6112), intelli = sw("IntelliLinkage", 6113);
        io.hiddenValue = pir.hiddenValue = intelli.hiddenValue = 255;
        ptz.keys << sw("ChnSwitch", 6010) << sw("MotionLinkage", 6110) << io << pir << intelli
                 << Key{QStringLiteral("AlarmLinkPtzEnable"), Editor::PtzRows, 6114, {}, 0, 0, 0, Dynamic::None, {}};
        f << ptz;
        const struct { int page, nav; bool sw; } enc[] = {{570, 6002, false}, {571, 6003, true}, {572, 6004, true}};
        for (const auto& e : enc) {
            Form s;
            s.page = e.page;
            s.nav = s.title = e.nav;
            s.keys = encodingKeys(e.sw);
            f << s;
        }
        return f;
    }();
    return all;
}

const Form* formOf(int page)
{
    for (const Form& f : forms())
        if (f.page == page)
            return &f;
    return nullptr;
}

QList<QPair<int, QString>> dynamicChoices(Dynamic d, const QJsonObject& rec)
{
    QList<QPair<int, QString>> out;
    switch (d) {
    case Dynamic::Resolution: {
        const int n = qBound(0, rec.value(QStringLiteral("Num")).toInt(), 8);
        for (int k = 0; k < n; ++k)
            out << qMakePair(k, QStringLiteral("%1x%2").arg(itemAt(rec, "ResolutionWidth", k)).arg(itemAt(rec, "ResolutionHight", k)));
        break;
    }
    case Dynamic::Encoding: {
        QList<int> v;
        switch (rec.value(QStringLiteral("UsedEncType")).toInt()) {
        case 1: v = {0}; break;
        case 2: v = {1}; break;
        case 6: v = {0, 3}; break;
        case 7: v = {1, 4}; break;
        case 8: v = {0, 1, 3, 4}; break;
        case 9: v = {0, 3}; break;
        default: v = {0, 1}; break;
        }
        if (rec.value(QStringLiteral("UseJPEG")).toInt() == 1)
            v << 2;
        static const QString names[] = {QStringLiteral("H.264"), QStringLiteral("H.265"), QStringLiteral("MJPEG"),
                                        QStringLiteral("H.264+"), QStringLiteral("H.265+")};
        for (int e : v)
            out << qMakePair(e, names[e]);
        break;
    }
    case Dynamic::BitrateStep: {
        const int res = rec.value(QStringLiteral("ResolutionsetIndex")).toInt();
        const quint32 mask = quint32(rec.value(QStringLiteral("BitrateRange")).toArray().at(res).toObject()
                                         .value(QStringLiteral("item")).toDouble());
        for (int i = 0; i < 30; ++i)
            if (mask & (1u << i))
                out << qMakePair(i, QStringLiteral("%1 kbps").arg(kBitrateSteps[i]));
        break;
    }
    case Dynamic::None: break;
    }
    return out;
}

QJsonObject formsAsJson()
{
    static const char* const editors[] = {"switch", "choice", "number", "text", "password", "readonly", "grid", "outputs",
                                          "ptzrows"};
    QJsonArray pages;
    for (const Form& f : forms()) {
        QJsonArray keys;
        for (const Key& k : f.keys) {
            QJsonObject o{{QStringLiteral("key"), k.key},
                          {QStringLiteral("editor"), QLatin1String(editors[int(k.editor)])},
                          {QStringLiteral("label"), LoadStringFromID(k.label)}};
            if (k.editor == Editor::Number) {
                o[QStringLiteral("min")] = k.min;
                o[QStringLiteral("max")] = k.max;
            }
            QJsonArray ch;
            for (const auto& c : k.choices)
                ch.append(QJsonObject{{QStringLiteral("value"), c.first}, {QStringLiteral("text"), LoadStringFromID(c.second)}});
            if (!ch.isEmpty())
                o[QStringLiteral("choices")] = ch;
            keys.append(o);
        }
        pages.append(QJsonObject{{QStringLiteral("page"), f.page},
                                 {QStringLiteral("title"), LoadStringFromID(f.title)},
                                 {QStringLiteral("keys"), keys}});
    }
    return QJsonObject{{QStringLiteral("pages"), pages}};
}

QString capUtf8(const QString& text, int bytes)
{
    QString out;
    int used = 0;
    for (int i = 0; i < text.size();) {
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int b = ch.toUtf8().size();
        if (used + b > bytes)
            break;
        out += ch;
        used += b;
        i += n;
    }
    return out;
}

} // namespace paramform
