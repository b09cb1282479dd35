// What the registry, device list and tree tests share: a registry of its own
// over fresh databases for each test, the one main window of the process,
// and the debug lines the code wrote.
#pragma once

#include "client_databases.h"
#include "device_fixture.h"

#include <QStringList>

#include <memory>

class MainWindow;
class Model_ServiceLocator;

namespace modeltest {

class Registry
{
public:
    // loginType 0 account login, 1 device login; withMainWindow stores the
    // process's main window in the registry (done once per process).
    explicit Registry(int loginType = 0);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    bool ok() const;
    zt_fake::ClientDatabases& dbs() { return *m_dbs; }
    Model_ServiceLocator* registry() const { return m_registry; }
    bool write(const zt_fake::DeviceFixtureSpec& spec);
    // initServices, then the loading chain until its end; false on time-out.
    bool load(int ms = 60000);
    // The next run of the program over the same files: a new registry made,
    // its services created and loaded; false on time-out.
    bool restart(int ms = 60000);

private:
    Model_ServiceLocator* m_registry = nullptr;
    std::unique_ptr<zt_fake::ClientDatabases> m_dbs;
};

// The main window of the process, made on first use and stored in the
// registry (which keeps only the first one).
MainWindow* mainWindow();
// Plain events 1039 the main window received so far.
int readyEvents();

// Debug lines written since the last clearLog(), in order.
QStringList logLines();
void clearLog();

} // namespace modeltest
