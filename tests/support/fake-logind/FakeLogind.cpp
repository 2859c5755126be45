// A stand-in for logind's Manager on a private bus: fake-logind ADDRESS LOG.
// Every Inhibit call is granted with a pipe's write end as the lock, and
// written to LOG ("inhibit", what, who, why, mode, tab-separated); "released"
// follows once every copy of that lock is closed, as logind sees it. "ready"
// is the first line, once the name is owned.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace {

class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeLogind(const QString& logPath) : log_(logPath) { log_.open(QIODevice::WriteOnly | QIODevice::Append); }

    void Write(const QString& line) {
        log_.write((line + u'\n').toUtf8());
        log_.flush();
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        Write(QStringList{QStringLiteral("inhibit"), what, who, why, mode}.join(u'\t'));
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return {};
        // The reply carries its own copy of the write end; ours closes now,
        // so the read end sees the end of the pipe once the caller's goes.
        const QDBusUnixFileDescriptor lock(ends[1]);
        close(ends[1]);
        auto* watch = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
        connect(watch, &QSocketNotifier::activated, this, [this, watch, readEnd = ends[0]] {
            char byte;
            if (read(readEnd, &byte, 1) > 0)
                return;
            watch->setEnabled(false);
            close(readEnd);
            Write(QStringLiteral("released"));
        });
        return lock;
    }

private:
    QFile log_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("bus"));
    FakeLogind logind(QString::fromLocal8Bit(argv[2]));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1")))
        return 1;
    logind.Write(QStringLiteral("ready"));
    return app.exec();
}

#include "FakeLogind.moc"
