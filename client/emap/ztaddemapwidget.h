// Adds maps from picture files or changes one map's name and picture. The
// picked files are user input: each must be a JPEG or PNG by content, within
// the map picture bound and decodable before anything is copied. The copies
// always lie directly in the "E-Map" folder beside the settings file.
#pragma once

#include "widget_dialogbase.h"

#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ZTEmap;

class ZTAddEmapWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTAddEmapWidget(QWidget* parent, ZTEmap* map);
    ~ZTAddEmapWidget() override;

    // The folder of the map copies, ending in "/".
    static QString mapFolder();
    // False for names that would leave the folder or hide the file.
    static bool isSafeMapName(const QString& name);
    // 0 when the file may become a map picture, else the text to show.
    static int checkPicture(const QString& path);

    // The pictures of the last accepted file dialog.
    void setChosenPictures(const QStringList& files);
    const QStringList& chosenPictures() const { return m_chosen; }
    // Maps made by a successful add; the caller takes them over.
    QList<ZTEmap*> takeNewMaps();

    QLineEdit* nameEdit() const { return m_pEditMapName; }
    QLineEdit* pathEdit() const { return m_pEmapPath; }
    QPushButton* confirmButton() const { return m_pAddEmap; }
    QPushButton* cancelButton() const { return m_pCancel; }
    QString lastTip() const { return m_lastTip; }

public slots:
    void addEmap();
    void modifyEmap();

private:
    void CreateWidget();
    void Init();
    void CreateConnect();
    void choosePictures();
    void tip(QWidget* field, int text);
    bool ensureFolder();
    void dropAttempt();
    bool nameTakenByOther(const QString& name) const;

    ZTEmap* m_map = nullptr;
    QStringList m_chosen;
    QList<ZTEmap*> m_newMaps;
    QLabel* m_pLabMapName = nullptr;
    QLineEdit* m_pEditMapName = nullptr;
    QLabel* m_pLabPath = nullptr;
    QLineEdit* m_pEmapPath = nullptr;
    QToolButton* m_pBtnSel = nullptr;
    QPushButton* m_pAddEmap = nullptr;
    QPushButton* m_pCancel = nullptr;
    QString m_lastTip;
};
