// One file of the local file player's list: a picture, the file name, the
// length of the recording and the file size, and a remove button while the
// pointer is over the row.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class SSToolButton;

class ztPlayerListItem : public QWidget
{
    Q_OBJECT
public:
    explicit ztPlayerListItem(QWidget* parent = nullptr);

    void setFilePath(const QString& path);
    // 0 the maker's own files and any other kind, 1 and 2 the two other
    // makers' record files, 5 a file that cannot be opened. Fills the size.
    int getFileFactory(const QString& path);
    void setFileName(const QString& name);
    QString getFileName() const;
    void setFileSize(qint64 bytes);
    int fileFactory() const { return m_factory; }
    // "hh:mm:ss" below a day; whole hours from a day on.
    static QString lengthText(qint64 seconds);

signals:
    void remoteCurItem(QWidget* row);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    QLabel* m_pLabPic = nullptr;
    QLabel* m_pLabName = nullptr;
    QLabel* m_pLabTime = nullptr;
    QLabel* m_pLabSize = nullptr;
    SSToolButton* m_pLabBtnRemote = nullptr;
    int m_factory = 0;
    QString m_beginText;
    QString m_endText;
};
