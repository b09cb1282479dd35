// The remote parameter window's view: navigation of the landed pages, the
// channel selector, the form of the page and Refresh, Defaults and Save.
// Requests go through the device's request worker while the busy indicator
// shows; a save sends the whole answer with the edits and reads again.
#pragma once

#include "ztparamforms.h"

#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <QWidget>
#include <functional>

#include "deviceiteminfo.h"
class QComboBox;
class QFormLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;
class WaitingDialog;

class ZtParamView : public QWidget
{
    Q_OBJECT
public:
    explicit ZtParamView(QWidget* parent);
    ~ZtParamView() override;

    void setDevice(DeviceIteminfo* device) { m_pDevice = device; }
    // Opens the page at navigation place `index` and reads it.
    void openPage(int index);
    bool isBusy() const { return m_pending != 0; }
    bool hasUnsavedEdits() const { return m_dirty; }
    // The records with the edits of the shown channel.
    QJsonArray editedRecords();
    QSet<int> m_editedGroups; // the text groups ("curPage") the last editedRecords found changed
    int currentChannel() const;
    // The selector's name of record i by the form's item keys.
    QString recordName(int i) const;
    // Asked before unsaved edits are dropped; true leaves. Tests replace it.
    static std::function<bool(QWidget*)> s_askLeave;
    // True when there is nothing unsaved or the operator agrees to drop it.
    bool askLeave();
    // Asked before a save that needs the operator's yes (text number); tests replace it.
    static std::function<bool(QWidget*, int)> s_askQuestion;
    // The file of a configuration export (save) or import (open), empty when
    // cancelled; tests replace the window's dialogs.
    static std::function<QString(QWidget*, bool save)> s_chooseFile;
    // The navigation row of a form, and the form of a row (-1 for a group heading).
    int rowOfForm(int form) const;
    int formOfRow(int row) const;
    // The form shown (an index of forms()), -1 none.
    int currentForm() const { return m_page; }
    // Forms the device did not answer in the background check; true while it runs.
    bool isProbing() const { return m_probeNext >= 0; }
    bool answers(int form) const { return !m_unanswered.contains(form); }

signals:
    void requestFinished();

protected:
    bool event(QEvent* e) override;

private slots:
    bool giveUpRead();
    void navChanged(int row);
    void channelChanged(int index);
    void refresh();
    void defaults();
    void save();
    void restoreColours();
    void tabChanged(int tab);
    void exportConfig();
    void importConfig();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    void query(int type);
    void busy(bool on);
    void showRecord(int channel);
    void takeEdits();
    void showMessage(int text);
    void showBackup();
    void showSaveOnly();
    // A form of its own widget (Form::own).
    void showOwn(const paramform::Form& f);
    // The selector's name of element i of a form of three inputs per channel.
    QString inputName(int i, int channels) const;
    void backupRequest(bool save, const QString& file);

    QPointer<DeviceIteminfo> m_pDevice;
    QListWidget* m_pNav = nullptr;
    QComboBox* m_pChannel = nullptr;
    QWidget* m_pForm = nullptr;
    QFormLayout* m_pFormLayout = nullptr;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pMessage = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QPushButton* m_pDefaults = nullptr;
    QPushButton* m_pSave = nullptr;
    WaitingDialog* m_pWait = nullptr;

    int m_page = -1;          // navigation place shown
    int m_shownChannel = -1;
    QJsonArray m_records;     // the answer with the edits taken so far
    QJsonObject m_answer;     // an object answer (its records are m_records)
    bool m_dirty = false;
    int m_pending = 0;        // tag of the request in flight, 0 none
    int m_nextTag = 1;
    QMultiMap<QString, QWidget*> m_editors; // a member's bits may have several
    QVector<int> m_rowForm;   // navigation row -> form, -1 a group heading
    bool ask(int text);

    // The camera-mode tab and the other tabs of a form.
    void updateTabs();
    void probeNext();
    void probed(int form, int result);
    QWidget* rectEditor(const paramform::Key& k, const QJsonObject& rec);
    // A value of the device's login reply, 0 when it has none.
    int loginValue(const char* key) const;
    // The device's kind (bits 8 to 11 of "HighType"), and whether a form is one for it.
    int deviceKind() const;
    bool offeredHere(int form) const;
    QTabBar* m_pTabs = nullptr;
    QObject* m_pProbe = nullptr;
    int m_probeNext = -1;     // form of the next background check, -1 none running
    int m_probeTag = 0;
    bool m_probed = false;
    QSet<int> m_unanswered, m_answered;
    // The page id a form asks: its own, or its fallback once the device refused it.
    int pageIdOf(int form) const;
    QSet<int> m_fallback;

    // The smart pages: the save sent once the analysis overview is read.
    void send(const QJsonArray& all);
    // The channel whose record says it holds the analysis engine, -1 none.
    int analysisHolder() const;
    // The text of the warning a save of `all` needs, 0 none.
    int intellWarning(const QJsonArray& overview, const QJsonArray& all) const;
    void faceDefaults(int kind);
    void fetchSnapshot(int channel);
    QJsonArray m_toSave;
    QJsonArray m_asRead; // the records as the device sent them
    QImage m_snapshot;
    int m_snapshotChannel = -1;
    int m_engineHolder = -1; // the analysis engine's channel as the last record with it said, -1 none
    QSet<int> m_snapshotAsked;

    // PIR sensors: the device's ability, and per channel the sensor flag of
    // its PIR records, read once for the forms that need it.
    bool needsPirSensors() const;
    void readPirSensors();
    bool hasPirSensor(int channel) const;
    bool m_pirRead = false;
    QSet<int> m_pirChannels;
};
