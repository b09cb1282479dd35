/*
 * Copies the public settings into a QFileDialog, blocks in showDialog() until the user answers,
 * and copies the choice back. Settings must therefore be filled in before that call, and
 * verifySuffix() is meant for after it.
 */
#include "ztfiledialog.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztitemdelegate.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

ZTFileDialog::ZTFileDialog(QObject* parent) : QObject(parent), m_directory(QDir::homePath()) {}

ZTFileDialog::~ZTFileDialog()
{
    // The dialog is created without a parent, so it is released here.
    delete m_pFileDialog;
}

void ZTFileDialog::showDialog()
{
    // The pointer is kept after the run, which makes it the mark that the dialog was already used.
    if (m_pFileDialog)
        return;
    m_pFileDialog = new QFileDialog(nullptr, m_caption, QString(), QString());
    // The delegate only reaches Qt's own dialog, not a desktop one.
    m_pFileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    m_pFileDialog->setFileMode(QFileDialog::FileMode(m_fileMode));
    m_pFileDialog->setDirectory(m_directory);
    m_pFileDialog->setAcceptMode(QFileDialog::AcceptMode(m_acceptMode));
    auto* delegate = new ZtItemDelegate;
    // setItemDelegate() does not take ownership; the parent makes the delegate go with the dialog.
    delegate->setParent(m_pFileDialog);
    m_pFileDialog->setItemDelegate(delegate);
    // The detail view's columns take their texts whole (a date and time is
    // wider than Qt's default column) each time a folder has been read.
    if (auto* tree = m_pFileDialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        if (auto* files = m_pFileDialog->findChild<QFileSystemModel*>()) {
            connect(files, &QFileSystemModel::directoryLoaded, tree, [tree] {
                for (int column = 1; column < tree->header()->count(); ++column)
                    tree->resizeColumnToContents(column);
            });
        }
    }
    if (m_bUseOption)
        m_pFileDialog->setOption(QFileDialog::Option(m_option), true);
    // Modes 0, 1 and 3 choose files; mode 2 chooses a directory, where name filters have no use.
    if (m_fileMode == 0 || m_fileMode == 1 || m_fileMode == 3) {
        if (m_nameFilters.isEmpty())
            m_pFileDialog->setNameFilter(m_nameFilter);
        else
            m_pFileDialog->setNameFilters(m_nameFilters);
    }
    // After a cancel the result members keep their earlier values.
    if (m_pFileDialog->exec() == QDialog::Accepted) {
        m_selectedFiles = m_pFileDialog->selectedFiles();
        m_selectedFile = m_selectedFiles.value(0);
        m_selectedNameFilter = m_pFileDialog->selectedNameFilter();
    }
}

void ZTFileDialog::verifySuffix()
{
    const int dot = m_selectedFile.lastIndexOf(QLatin1Char('.'));
    // The dot stays in the suffix: /rec/a.mp4 gives .mp4, which is found in a filter like "Video
    // (*.mp4)". With no file chosen the suffix is empty, which any filter contains, so no message
    // appears.
    const QString suffix = dot < 0 ? m_selectedFile : m_selectedFile.mid(dot);
    if (!m_nameFilter.isEmpty() && !m_nameFilter.contains(suffix, Qt::CaseSensitive)) {
        Msg().error(LoadStringFromID(112));
        m_selectedFile.clear();
        m_selectedFiles.clear();
    }
}
