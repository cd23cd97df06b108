/*
 * Maps an entered login code to a role by hashing it with SHA-256, together with a fixed prefix,
 * and comparing the hex digest against a fixed table. It also names roles for display and builds
 * the actor text that the change history shows for this program's users.
 */
#include "ledger/LoginCodes.h"

#include <QCryptographicHash>

namespace {

const char* const kSalt = "pw-login-7c1e";

struct CodeHash {
    const char* sha256;
    LoginRole role;
};

// Each entry pairs a lowercase hex digest with a role. The first matching entry decides the role,
// and two of the entries give Full.
const CodeHash kCodes[] = {
    {"af683e22d2189125c6cd7d17132c5b02e90b7f677c77c36bd1e75bd4dceec679", LoginRole::Full},
    {"5535308733716e3f830248505120efe81d9837e0132960821d84a32c74e28c0b", LoginRole::Full},
    {"944484cd039239d3e60addf5f44d07821ff44d6a16c92c23f49b57a1b4e236d0", LoginRole::ViewOnly},
    {"2866aeba9089d4799f3aea0f9aa754c4269aaa1a7e52b284a0cd20a34f2a76dc", LoginRole::ShiftMaster},
    {"a0dabfb00e09434022cbaf19a7757cb9bc1fb4715059b4cdce4ed47cf16365f6", LoginRole::Warehouse},
};

} // namespace

LoginRole roleForCode(const QString& code)
{
    if (code.isEmpty())
        return LoginRole::None;
    // The hash covers the prefix bytes followed by the UTF-8 code. toHex yields lowercase hex,
    // which is compared byte for byte with each table string.
    const QByteArray hash = QCryptographicHash::hash(QByteArray(kSalt) + code.toUtf8(), QCryptographicHash::Sha256).toHex();
    for (const CodeHash& entry : kCodes)
        if (hash == entry.sha256)
            return entry.role;
    return LoginRole::None;
}

QString roleTitle(LoginRole role)
{
    switch (role) {
    case LoginRole::Full:
        return QStringLiteral("полный доступ");
    case LoginRole::ViewOnly:
        return QStringLiteral("просмотр");
    case LoginRole::ShiftMaster:
        return QStringLiteral("мастер смены");
    case LoginRole::Warehouse:
        return QStringLiteral("склад");
    case LoginRole::None:
        break;
    }
    // Reached for None, and for any value the switch does not return for.
    return QStringLiteral("без роли");
}

QString actorText(const QString& computer, LoginRole role)
{
    return computer + QStringLiteral(" / ") + roleTitle(role);
}
