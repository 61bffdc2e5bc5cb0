// The app tests' way into the program: the windows and DM made once per test process as the
// start routine makes them, the test server in the connection settings, and the road through
// the login and new-database windows.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "tests/app/server_link.h"

namespace apptest {

// Creates the windows and the data module (once per process) and shows the main window,
// whose show handler reads the settings file of the tests' private config folder.
void EnsureProgramStarted();

// The test server's address from VELMO_TEST_DB_*; fails the test loudly when missing.
TestServerAddress Server();

// Puts the test server into DM's connection settings and prepares the connection, as the
// settings dialog does; the database name stays what the last login made it.
void UseTestServer();

// The inputs of the new-database window.
struct NewFirm {
    std::string code;  // typed key by key into the code box
    std::string period;
    std::string name;
    std::string admin;
    std::string password;
    int priceDecimals = 0;
    int quantityDecimals = 0;
};

// Opens "Yeni Açılış", fills the window, presses "Yeni Aç" and closes it; returns the log.
std::vector<std::string> CreateFirmThroughWindow(const NewFirm& firm);

// Presses "Giriş" and answers the login dialog; returns Main->LoggedIn afterwards.
int LoginThroughDialog(const std::string& user, const std::string& password, const std::string& period,
                       const std::string& code, const std::string& newPassword = "");

// A plain window under the instance name of a window that a later part of the system
// provides (or that the test wants to see opened without its own work), so that a test sees
// whether the main window opens it. Removed on destruction, when the real window of that
// name takes its name back.
class StandInWindow {
public:
    explicit StandInWindow(const std::string& instanceName, bool withRangeLabels = false);
    ~StandInWindow();
    TForm& Form() { return *form_; }
    TLabel* Tar1 = nullptr;
    TLabel* Tar2 = nullptr;

private:
    TForm* form_;
    TComponent* shadowed_ = nullptr;
};

}  // namespace apptest
