#pragma once
#include <QString>
#include <QStringList>

// The end of a load run: what the copies' journals say against what the
// database holds, with statements of its own.
namespace Check {

struct Settings {
    QString database;
    QString server;
    int year = 0;          // the first of the two months
    int month = 0;
    QStringList journals;  // the journal files
};

// Prints what it found and the run's last line; answers 0 when nothing was
// lost, no timesheet disagrees, nothing was written into a closed month and
// no copy met a deadlock; 1 otherwise; 2 when it could not check.
int run(const Settings& settings);

} // namespace Check
