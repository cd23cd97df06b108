#pragma once
#include <QString>

// One copy of the load run: a process of the program's own rules that, for
// its time, writes shift and maintenance records of two months at random
// (add, change, accept, delete), rebuilds a month now and then, runs the
// average piece-rate calculation and closes and reopens the first month,
// keeping a journal of what it was told.
namespace Copy {

struct Settings {
    int index = 0;          // the copy's number, for its messages
    quint32 seed = 1;
    int seconds = 120;
    QString journal;        // the journal file
    QString database;
    QString server;         // host name or socket folder
    int year = 0;           // the first of the two months
    int month = 0;
    int reconnectSeconds = 120;   // how long to wait for a server that went away
};

// Runs the copy; answers the process's exit code (0 unless it could not
// start: no connection, no journal, no data to work with).
int run(const Settings& settings);

} // namespace Copy
