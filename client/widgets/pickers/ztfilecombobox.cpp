#include "ztfilecombobox.h"

#include "ztfiledialog.h"

#include <QFileInfo>
#include <QMouseEvent>

ZtFileComboBox::ZtFileComboBox(QWidget* parent) : ZTXPComboBox(parent) {}

void ZtFileComboBox::setCurrentDir(const QString& dir)
{
    if (dir != m_currentDir)
        m_currentDir = dir;
}

void ZtFileComboBox::setFileOption(QFileDialog::Option option)
{
    m_option = option;
    m_bOptionSet = true;
}

void ZtFileComboBox::mousePressEvent(QMouseEvent* event)
{
    // The drop-down list never opens on a press: the chooser takes its place.
    if (event->button() != Qt::LeftButton)
        return;
    ZTFileDialog chooser(nullptr);
    chooser.m_fileMode = int(m_fileMode);
    chooser.m_directory = m_currentDir;
    if (m_bOptionSet) {
        chooser.m_bUseOption = true;
        chooser.m_option = int(m_option);
    }
    if (!m_nameFilter.isEmpty())
        chooser.m_nameFilter = m_nameFilter;
    chooser.showDialog();
    const QString path = chooser.m_selectedFile;
    if (path.isEmpty())
        return;
    insertItem(0, path);
    setCurrentIndex(0);
    const QFileInfo info(path);
    m_currentDir = info.isDir() ? path : info.absolutePath();
    emit currentTextChanged();
}
