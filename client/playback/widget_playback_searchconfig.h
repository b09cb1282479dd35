// What the record searches of the playback pages read of a search option
// panel: the record-type mask, the stream and the time window of a day. The
// two panels derive from it; closing a panel only hides it, so its choices
// outlive the close.
#pragma once

#include <QCloseEvent>
#include <QFrame>
#include <QString>

class Widget_Playback_SearchConfig : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

    virtual void InitWindows() = 0;
    virtual void CreateConnection() = 0;
    virtual void updateStreamRadio() = 0;
    virtual void setRemotePlayWay(bool synchronous) = 0;
    virtual void setRemoteEnable(bool enable) = 0;
    // 4294967295 means all types.
    virtual quint64 getRecordType(bool isIPC) = 0;
    // "hh:mm:ss"
    virtual QString getEndTime() = 0;
    virtual QString getStartTime() = 0;
    // "main stream", or "sub stream" when the device has one and it is chosen.
    virtual QString getStreamType(bool supportsSubStream) = 0;

signals:
    void optionHide(bool hidden);
    void changeRemotePlayBackWay(bool synchronous);
    void changeSmartSearch(bool on);
    void SwitchstreamType();

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        hide();
    }
};
