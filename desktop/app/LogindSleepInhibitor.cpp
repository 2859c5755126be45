#include "app/LogindSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QString>

namespace kelo::desktop {

bool LogindSleepInhibitor::Inhibit(std::string_view why) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!manager.isValid())
        return false;
    // "block": sleep waits until the lock goes, not only delayed a moment.
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), QStringLiteral("Kelo"),
                     QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())), QStringLiteral("block"));
    if (!reply.isValid() || !reply.value().isValid())
        return false;
    lock_ = reply.value();
    return true;
}

void LogindSleepInhibitor::Release() {
    // Closing the descriptor (the last copy of it) lifts the lock.
    lock_ = QDBusUnixFileDescriptor();
}

} // namespace kelo::desktop
