// Record files as the local recorder writes them: FFmpeg-made H.264 or
// H.265 with G.711 sound, written frame by frame through the player SDK
// (private format, AVI or MP4 by the suffix), and the settings' capture and
// record roots pointed at a temporary folder for as long as it lives.
#pragma once

#include "inprocess_test.h"
#include "ztappsettings.h"

#include "ZTPlay.h"
#include "zt_av_fixture.h"
#include "zt_command.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace lptest {

// Seconds of 25 pictures a second from `start` (UTC), written to `path`;
// false when the player refused the file.
inline bool writeRecord(const QString& path, zt_test::Codec codec, const QDateTime& start, int seconds = 6,
                        int width = 320, int height = 240)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const zt_test::MediaSpec v = zt_test::media_spec(codec, width, height, seconds * 25, 25);
    const auto frames = zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, seconds),
                                           quint64(start.toSecsSinceEpoch()) * 1000000ull);
    if (frames.empty())
        return false;
    void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
    if (!f)
        return false;
    for (const auto& fr : frames)
        ZTPlayInputRecordFile(f, reinterpret_cast<const __ZT_FRAME_S__*>(fr.data()), int(fr.size()));
    ZTPlayDestroyRecordFile(f);
    return QFileInfo(path).size() > 0;
}

// The video codec ffprobe reads in a file ("h264", "hevc"), empty when none.
inline QString probeCodec(const QString& path)
{
    const std::string out = zt_test::command_output(
        "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 '" +
        path.toStdString() + "' 2>/dev/null");
    return QString::fromStdString(out).trimmed();
}

// Small plain files (pictures need no content for the file jobs).
inline QString touch(const QString& path, qint64 size = 10)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(int(size), 'x'));
    return path;
}

class Roots
{
public:
    Roots()
    {
        for (const char* key : kKeys)
            m_saved << store()->value(QString::fromLatin1(key));
        store()->setValue(QStringLiteral("file/picture"), capture());
        store()->setValue(QStringLiteral("file/video"), record());
    }
    ~Roots()
    {
        for (int i = 0; i < 2; ++i)
            store()->setValue(QString::fromLatin1(kKeys[i]), m_saved[i]);
    }
    static ZtSettingsStore* store() { return ZTAppSettingItemBase::settings(); }
    QString capture() const { return m_dir.path() + QStringLiteral("/picture"); }
    QString record() const { return m_dir.path() + QStringLiteral("/video"); }
    QString path() const { return m_dir.path(); }

private:
    static constexpr const char* kKeys[2] = {"file/picture", "file/video"};
    QTemporaryDir m_dir;
    QVariantList m_saved;
};

} // namespace lptest
