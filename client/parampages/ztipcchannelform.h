// The IP channel form of the remote parameter window: the recorder's
// channels (address, port, protocol, state, alias, model), the camera search
// behind the busy indicator, binding checked found cameras, changing and
// removing a channel and changing a found camera's network settings. Every
// request goes through the device object; after every save the channels are
// listed again, since the page keeps its edits whatever the device answered.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "deviceiteminfo.h"

class QLabel;
class QPushButton;
class QTableWidget;
class WaitingDialog;

class ZtIpcChannelForm : public QWidget
{
    Q_OBJECT
public:
    ZtIpcChannelForm(DeviceIteminfo* device, QWidget* parent);
    ~ZtIpcChannelForm() override;

    // Lists the channels.
    void reload();
    bool isBusy() const { return m_pending != 0; }
    const QJsonArray& channels() const { return m_channels; }
    const QJsonArray& found() const { return m_found; }

    // The channel of each camera to add, -1 where none is free: a camera on a
    // PoE port takes its port's channel, the others the first free channel,
    // after the PoE channels when the first record says they are reserved.
    static QList<int> chooseChannels(const QJsonArray& channels, const QJsonArray& cameras, int poeChannels);
    // The add element of a found camera bound to `channel`.
    static QJsonObject addElement(const QJsonObject& camera, int channel);
    // A yes-or-no question (text number); tests replace it.
    static std::function<bool(QWidget*, int)> s_ask;

signals:
    void requestFinished();

protected:
    bool event(QEvent* e) override;

private slots:
    void search();
    void addChecked();
    void changeSelected();
    void removeSelected();
    void changeNetwork();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    void send(int kind, const QJsonObject& save);
    void query(int kind, int type);
    void busy(bool on);
    void showChannels();
    void showFound();
    void say(int text);
    bool ask(int text);
    int selectedChannel() const;
    int poeChannels() const;

    QPointer<DeviceIteminfo> m_pDevice;
    QTableWidget* m_pChannels = nullptr;
    QTableWidget* m_pFound = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QPushButton* m_pSearch = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pChange = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pNetwork = nullptr;
    QLabel* m_pMessage = nullptr;
    QLabel* m_pFoundTitle = nullptr;
    WaitingDialog* m_pWait = nullptr;
    QJsonArray m_channels, m_found;
    bool m_searched = false; // a search was shown: it is asked again after a save
    int m_pending = 0;       // tag * 10 + kind of the request in flight
    int m_nextTag = 1;
    int m_saved = 0;         // text of the last save's result, shown over the re-read
};
