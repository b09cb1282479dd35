// In-process client tests (link inprocess_test_main.cpp): the process runs
// offscreen with its own home, a settings file with cheap password hashes
// and the complete version switched on, and the language file; each test
// makes fresh databases (client_databases.h).
#pragma once

#include "client_databases.h"
#include "program_hooks.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

#include <functional>

namespace clienttest {

// A folder of this test process's own, gone at its end: the application
// folder is shared by every test program running at once.
QString scratchDir();
QString outputDir();

} // namespace clienttest

class Dialog_Base;
class QTimer;

namespace clienttest {

// Answers the modal dialog frames that open while it lives: each frame's
// content goes to the handler, which ends it (a click, a key); the frames
// seen are counted.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(Dialog_Base* frame, QWidget* content)> handler);
    ~ModalAnswerer();
    int seen() const { return m_seen; }
    QStringList titles() const { return m_titles; }

private:
    void poll();

    std::function<void(Dialog_Base*, QWidget*)> m_handler;
    QTimer* m_timer = nullptr;
    QStringList m_titles;
    int m_seen = 0;
};

// The confirmation box of a frame: its yes (true) or cancel button.
void answerConfirm(QWidget* content, bool yes);
// A device's firmware upgrade dialog: cancelled (its offer) or confirmed
// (its information page), as a ModalAnswerer handler.
void closeUpgradeDialog(Dialog_Base* frame, QWidget* content);

} // namespace clienttest
