// The load run's program: a copy that writes through the workshop's rules,
// or the check at the end of a run (tools/soak.sh starts both).
//
//   pw_soak copy <n> <seed> <seconds> <journal> <year-month> <database> <server>
//   pw_soak check <year-month> <database> <server> <journal>...
#include "tools/soak/Check.h"
#include "tools/soak/Copy.h"

#include "db/ProcessLocale.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>
#include <cstdio>

namespace {

bool yearMonth(const QString& text, int& year, int& month)
{
    const QDate d = QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    year = d.year();
    month = d.month();
    return d.isValid();
}

int usage()
{
    std::fprintf(stderr, "pw_soak copy <n> <seed> <seconds> <journal> <YYYY-MM> <database> <server>\n"
                         "pw_soak check <YYYY-MM> <database> <server> <journal>...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::apply();
    const QStringList a = app.arguments();
    if (a.size() >= 9 && a[1] == QLatin1String("copy")) {
        Copy::Settings s;
        s.index = a[2].toInt();
        s.seed = a[3].toUInt();
        s.seconds = a[4].toInt();
        s.journal = a[5];
        if (!yearMonth(a[6], s.year, s.month) || s.seconds <= 0)
            return usage();
        s.database = a[7];
        s.server = a[8];
        return Copy::run(s);
    }
    if (a.size() >= 6 && a[1] == QLatin1String("check")) {
        Check::Settings s;
        if (!yearMonth(a[2], s.year, s.month))
            return usage();
        s.database = a[3];
        s.server = a[4];
        s.journals = a.mid(5);
        return Check::run(s);
    }
    return usage();
}
