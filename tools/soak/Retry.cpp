/*
 * Runs a database action again when the server refused it as a deadlock victim or serialization
 * failure, and reopens a data module's connection that stopped answering by polling until a
 * deadline.
 */
#include "tools/soak/Retry.h"

#include "db/DbError.h"
#include "db/TDataModule6.h"

#include <thread>

namespace Retry {

bool isDeadlock(const QString& errorText)
{
    // The driver passes the server's message through, with its SQLSTATE
    // when it gives one: 40P01 deadlock_detected, 40001 serialization_failure.
    static const char* const marks[] = {"deadlock detected", "could not serialize access", "40P01", "40001"};
    // The match is a case-insensitive substring test, so the message or the SQLSTATE alone is
    // enough.
    for (const char* mark : marks)
        if (errorText.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    return false;
}

void runRetrying(const std::function<void()>& body, int attempts, const std::function<void(const QString&)>& onRetry)
{
    for (int attempt = 1;; ++attempt) {
        try {
            body();
            return;
        } catch (const DbError& e) {
            // With attempts 3, body runs at most three times and onRetry is called after the first
            // two failures; attempts of 1 or less allows one run only.
            if (attempt >= attempts || !isDeadlock(e.text()))
                throw;
            if (onRetry)
                onRetry(e.text());
        }
    }
}

bool reconnect(TDataModule6& dm, std::chrono::milliseconds within, std::chrono::milliseconds interval)
{
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (dm.connectionAnswers())
            return true;
        try {
            dm.reopenConnection();
            if (dm.connectionAnswers())
                return true;
        } catch (const DbError&) {
        }
        // A DbError from reopening is swallowed and tried again; the loop stops when the next
        // sleep would pass the deadline, so with within 1000 ms and interval 250 ms there are
        // about four tries.
        if (std::chrono::steady_clock::now() + interval > until)
            return false;
        std::this_thread::sleep_for(interval);
    }
}

} // namespace Retry
