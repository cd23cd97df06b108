#pragma once
#include <QString>

// The user roles a login code selects.
enum class LoginRole {
    None,         // not a valid code
    Full,         // full access
    ViewOnly,     // reports only
    ShiftMaster,  // shift master
    Warehouse,    // warehouse
};

// The role of an entered code (already trimmed); exact and case-sensitive.
// The program keeps only salted hashes of the codes.
LoginRole roleForCode(const QString& code);

// The role as a person names it ("мастер смены").
QString roleTitle(LoginRole role);
// How the change history names a user of this program: the computer and
// the role of the login, "ЦЕХ-2 / мастер смены".
QString actorText(const QString& computer, LoginRole role);
