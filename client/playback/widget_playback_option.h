// The search option panels of the remote playback page (the pop-up one and
// the one embedded in the device-login layout). Least forms until their own
// panels are built: every record type, the whole day, the main stream.
#pragma once

#include "widget_playback_searchconfig.h"

class Widget_Playback_Option : public Widget_Playback_SearchConfig
{
    Q_OBJECT
public:
    explicit Widget_Playback_Option(QWidget* parent = nullptr);

    void InitWindows() override {}
    void CreateConnection() override {}
    void updateStreamRadio() override {}
    void setRemotePlayWay(bool synchronous) override { m_bSync = synchronous; }
    void setRemoteEnable(bool enable) override { setEnabled(enable); }
    quint64 getRecordType(bool) override { return 4294967295ull; }
    QString getEndTime() override { return QStringLiteral("23:59:59"); }
    QString getStartTime() override { return QStringLiteral("00:00:00"); }
    QString getStreamType(bool) override { return QStringLiteral("main stream"); }

    bool remotePlayWay() const { return m_bSync; }

private:
    bool m_bSync = false;
};

class Widget_Playback_Optionl : public Widget_Playback_Option
{
    Q_OBJECT
public:
    explicit Widget_Playback_Optionl(bool embedded, QWidget* parent = nullptr)
        : Widget_Playback_Option(parent), m_bEmbedded(embedded)
    {
    }
    bool embedded() const { return m_bEmbedded; }

private:
    bool m_bEmbedded = false;
};
