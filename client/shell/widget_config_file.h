// The file, record and alarm-sound tab of the local settings: snapshot and
// record folders, record format and size, the low-disk-space alarm and one
// alarm sound per alarm kind, each with a play button. It reads its keys once
// when built and writes none itself: the dialog frame reads its getters on
// Save. After a device login it also offers the language.
#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ZTAppSettings;
class ZTXPComboBox;
class ZtFileComboBox;

class Widget_Config_File : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Config_File(QWidget* parent = nullptr);

    QString videoPath() const;
    QString picturePath() const;
    QString reportPath() const { return QString(); }
    int RecordType() const;
    int RecordSize() const;
    int CaptureType() const;
    int diskFreeAlarm() const;
    bool isSetDiskFreeAlarm() const;
    QString AlarmIput() const;
    QString AlarmVideo() const;
    QString AlarmMotion() const;
    QString AlarmPerson() const;
    QString AlarmPir() const;
    QString AlarmOffLine() const;
    QString AlarmPid() const;
    QString AlarmLcd() const;
    QString AlarmSod() const;
    QString AlarmPd() const;
    QString AlarmFd() const;
    QString AlarmCc() const;
    unsigned int language(QString& code) const;
    void setDiskFreeAlarmDefault();
    void setDefault();

    // Plays a sound file through the alarms' sound path when it names a
    // regular, readable file; true when it was handed on.
    static bool previewSound(const QString& file);

public slots:
    void doComboBoxTextChanged();
    void dotextEditedResponse(const QString& text);
    void StateChangeRes(int state);
    void RecordTypeChange(int index);
    void Languageboxtip(const QString& text);
    void playalarmsound();
    void playvideosound();
    void playmotionsound();
    void playpersonsound();
    void playpirsound();
    void playofflinesound();
    void playpidsound();
    void playlcdsound();
    void playsodsound();
    void playpdsound();
    void playfdsound();
    void playccsound();

private:
    struct SoundRow {
        QLabel* label = nullptr;
        ZtFileComboBox* box = nullptr;
        QPushButton* button = nullptr;
    };
    enum Sound { Alarm, Video, Motion, Person, Pir, OffLine, Pid, Lcd, Sod, Pd, Fd, Cc, SoundCount };

    void InitWindows();
    void CreateConnection();
    void showTip(const QString& text);
    void playRow(int row);
    QString soundOf(int row) const;
    void fillSizes(int recordType);

    ZTAppSettings* m_pSettings = nullptr;
    QGroupBox* m_pGroupFile = nullptr;
    QGroupBox* m_pGroupPath = nullptr;
    QGroupBox* m_pGroupSound = nullptr;
    QGroupBox* m_pGroupSmart = nullptr;
    QWidget* m_pScrollContent = nullptr;
    QLabel* m_pLanguageLab = nullptr;
    ZTXPComboBox* m_pLanguageBox = nullptr;
    QLabel* m_pRecordTypeLab = nullptr;
    ZTXPComboBox* m_pRecordTypeBox = nullptr;
    QLabel* m_pCaptureTypeLab = nullptr;
    QComboBox* m_pCaptureTypeBox = nullptr;
    QLabel* m_pRecordSizeLab = nullptr;
    ZTXPComboBox* m_pRecordSizeBox = nullptr;
    QFrame* m_pDiskFrame = nullptr;
    QCheckBox* m_pDiskFreeCheck = nullptr;
    QLineEdit* m_pDiskFreeEdit = nullptr;
    QLabel* m_pPictureLab = nullptr;
    ZtFileComboBox* m_pPictureBox = nullptr;
    QLabel* m_pVideoLab = nullptr;
    ZtFileComboBox* m_pVideoBox = nullptr;
    SoundRow m_rows[SoundCount];
};
