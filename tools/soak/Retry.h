#pragma once
#include <QString>
#include <chrono>
#include <functional>

class TDataModule6;

// What a load copy does with a failed action: a deadlock or a serialization
// failure is run again (the database rolled the whole transaction back, so
// nothing of the first attempt is left); a connection that stopped answering
// is opened again once the server is back.
namespace Retry {

// The server's refusal of a transaction it chose as a deadlock victim, or
// could not serialize: the whole action may simply be run again.
bool isDeadlock(const QString& errorText);

// Runs `body`; when it throws a DbError that isDeadlock names, calls
// `onRetry` with the error's text and runs it again, at most `attempts`
// times in all, then lets the last error through. Any other error goes
// through at once.
void runRetrying(const std::function<void()>& body, int attempts, const std::function<void(const QString&)>& onRetry);

// Opens the data module's connection again, trying every `interval` until
// the server answers or `within` has passed. Answers whether it answers.
bool reconnect(TDataModule6& dm, std::chrono::milliseconds within,
               std::chrono::milliseconds interval = std::chrono::milliseconds(250));

} // namespace Retry
