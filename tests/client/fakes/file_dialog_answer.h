// Answers the file dialogs that open while it lives (the program's own frame
// around one, or a bare QFileDialog as the workbook exports show): each gets
// the next path typed in and accepted; an empty path, or none left, cancels.
#pragma once

#include <QStringList>
#include <QTimer>

namespace zt_fake {

class FileDialogAnswer
{
public:
    explicit FileDialogAnswer(QStringList paths);
    int answered() const { return m_answered; }

private:
    void poll();

    QStringList m_paths;
    QTimer m_timer;
    int m_answered = 0;
};

} // namespace zt_fake
