// A combo box that shows a folder or file path; a left press opens the file
// chooser, and the chosen path becomes entry 0 and the current entry (the
// earlier entries stay below it).
#pragma once

#include "ztxpcombobox.h"

#include <QFileDialog>
#include <QString>

class ZtFileComboBox : public ZTXPComboBox
{
    Q_OBJECT
public:
    explicit ZtFileComboBox(QWidget* parent = nullptr);

    void setFileMode(QFileDialog::FileMode mode) { m_fileMode = mode; }
    // Kept; the chooser opened by the box shows no title.
    void setTitle(const QString& title) { m_title = title; }
    void setNameFilter(const QString& filter) { m_nameFilter = filter; }
    void setCurrentDir(const QString& dir);
    void setFileOption(QFileDialog::Option option);

    QString currentDir() const { return m_currentDir; }

signals:
    // A path was chosen in the chooser.
    void currentTextChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFileDialog::FileMode m_fileMode = QFileDialog::AnyFile;
    QString m_title;
    QString m_nameFilter;
    QString m_currentDir = QStringLiteral(".");
    QFileDialog::Option m_option = QFileDialog::Option(0);
    bool m_bOptionSet = false;
};
