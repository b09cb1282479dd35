/*
 * A 20 ms timer scans the application's widgets, so dialogs are answered even while their own
 * event loop holds up the test.
 */
#include "file_dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace zt_fake {

FileDialogAnswer::FileDialogAnswer(QStringList paths) : m_paths(std::move(paths))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(20);
}

void FileDialogAnswer::poll()
{
    for (QWidget* w : QApplication::allWidgets()) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        if (!fd)
            continue;
        // The property keeps a later tick from spending a second path on a dialog still closing.
        if (!fd->isVisible() || fd->property("zt_answered").toBool())
            continue;
        fd->setProperty("zt_answered", true);
        ++m_answered;
        const QString path = m_paths.isEmpty() ? QString() : m_paths.takeFirst();
        if (path.isEmpty()) {
            fd->reject();
            continue;
        }
        // For "/tmp/a/b.csv" the dialog moves to "/tmp/a" and the name field gets "b.csv".
        fd->setDirectory(QFileInfo(path).absolutePath());
        if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(fd)->accept(); // the file dialog's own accept, virtually
    }
}

} // namespace zt_fake
