#pragma once
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The journal a load copy keeps of what it was told, one line per event,
// fields separated by tabs, each line flushed as it is written (a copy
// killed in the middle of an action leaves the action's first line alone):
//
//   T <n> <action> <table> <id> <before> <after>   an action is tried (id 0: a new record)
//   R <n> <outcome> <id> <text>                     what it was told: done, duplicate, closed, gone, error, lost
//   D <n> <text>                                    a deadlock or serialization failure, the action run again
//   S <table> <id> <content>                        a record as read back once the server answered again
//
// A record's content is one text of its columns (see shiftContent); "-" is
// no record. Tables: "smena" (shift records), "fatigue" (maintenance records).
namespace Journal {

inline const QString kNone = QStringLiteral("-");

class Writer {
public:
    explicit Writer(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    void write(const QStringList& fields);

private:
    QFile m_file;
};

// A shift record's content: worker, shift, date, operation, product, colour,
// quantity, rejects, hours, price (4 decimals) and acceptance mark.
QString shiftContent(int worker, int shift, const QString& isoDate, int operation, int product, int colour,
                     qlonglong quantity, int rejects, int hours, double price, const QString& mark);
// A maintenance record's content: worker, kind, group, date, hours, day-off
// and night marks, price in ten-thousandths as 4 decimals ("*" for average
// piecework, which the month's calculation reprices).
QString maintenanceContent(int worker, int kind, qlonglong group, const QString& isoDate, int hours, bool dayOff,
                           bool night, qint64 priceUnits);
// The same texts as the database makes them (column `content`, with `id`).
QString shiftContentSql();
QString maintenanceContentSql();

// What the journals say the two tables must hold.
struct Expected {
    QString content;      // the content its last successful write left ("-": deleted)
    QString other;        // when not empty: the outcome was never told, so either may stand
};

struct Tally {
    int actions = 0;
    int done = 0;
    int closed = 0;          // refused: the month is closed
    int duplicates = 0;      // refused: a duplicate
    int gone = 0;
    int errors = 0;          // other refusals (with their texts below)
    int untold = 0;          // connection lost or copy killed during the action
    int deadlocks = 0;       // retried after a deadlock or serialization failure
    QStringList errorTexts;
    QStringList problems;    // contradictions within the journals themselves
};

struct Expectations {
    QHash<QString, QMap<int, Expected>> records;          // table -> id -> expected
    QHash<QString, QStringList> untoldInserts;            // table -> contents of inserts never told
    Tally tally;
};

// Reads the journals (the texts of their files), in any order.
Expectations read(const QStringList& journals);

// Compares with what the database holds: `present` are the records written
// during the run (table -> id -> content, every id above the starting
// keys). Answers one line per record lost or written against what a copy
// was told; none when everything agrees.
QStringList compare(const Expectations& expected, const QHash<QString, QMap<int, QString>>& present);

} // namespace Journal
