// Settings and results around one modal run of a QFileDialog: a page fills the
// members, calls showDialog() and reads the chosen path back. Used once.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFileDialog;

class ZTFileDialog : public QObject
{
    Q_OBJECT
public:
    explicit ZTFileDialog(QObject* parent = nullptr);
    ~ZTFileDialog() override;

    // Runs the dialog; a second call does nothing.
    void showDialog();
    // A chosen file whose suffix the name filter does not hold (case-sensitive)
    // is refused with message 112 and the choice is cleared.
    void verifySuffix();

    bool m_bUseOption = false;
    int m_option = 0;
    int m_fileMode = 0;
    int m_acceptMode = 0;
    QString m_nameFilter;
    QStringList m_nameFilters;
    QString m_directory;
    QString m_caption;
    QString m_selectedFile;
    QStringList m_selectedFiles;
    QString m_selectedNameFilter;
    QFileDialog* m_pFileDialog = nullptr;
};
