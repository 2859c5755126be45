#include "LogindSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace kelo {
namespace {

// logind answers at once; a bus that hangs must not hold up a bid's moment
// for D-Bus's default 25 seconds.
constexpr int INHIBIT_TIMEOUT_MS = 5000;

} // namespace

LogindSleepInhibitor::~LogindSleepInhibitor() { Release(); }

bool LogindSleepInhibitor::Inhibit(std::string_view why) {
    Release();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    // "block": sleep waits until the lock goes, not only delayed a moment.
    call << QStringLiteral("sleep:idle") << QStringLiteral("Kelo")
         << QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())) << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, INHIBIT_TIMEOUT_MS);
    if (!reply.isValid() || !reply.value().isValid())
        return false;
    // The reply's copy closes with it; this one is the lock until Release.
    lock_ = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    return lock_ >= 0;
}

void LogindSleepInhibitor::Release() {
    // Closing the last copy of the descriptor lifts the lock.
    if (lock_ >= 0)
        close(lock_);
    lock_ = -1;
}

} // namespace kelo
