/*
 * Sends every message of Qt and the program through one handler that writes it as a single line to
 * <folder>/<program>.log and, when asked, to standard error. The handler and the public functions
 * share one State, and every access to it holds its mutex. start() opens the file and installs the
 * handler, setUser() changes the user named in later lines, path() reports the open file, and
 * stop() puts Qt's default output back. LogTrace and logPassedOver turn failures into log text
 * that leaves out bound values.
 */
#include "db/log.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cstdio>

namespace qm {

Q_LOGGING_CATEGORY(lcData, "quillmark.data")
Q_LOGGING_CATEGORY(lcProgram, "quillmark.program")

QString LogTrace(const SqlError &error)
{
    // The database's detail lines may quote the values of a key: the first line only.
    const QString text = error.databaseText().isEmpty() ? error.message() : error.databaseText();
    // Only the text before the first newline is kept, so "duplicate key\nDETAIL: Key (x)=(5)" is
    // logged as "duplicate key".
    return QStringLiteral("%1 | in %2 | SQL: %3").arg(text.section(QLatin1Char('\n'), 0, 0).trimmed(), error.caller(), error.sql());
}

void logPassedOver(const QLoggingCategory &category, const QString &what, const Error &error)
{
    // A SqlError also logs its calling function and statement; any other Error logs only its
    // message.
    if (const auto *sql = dynamic_cast<const SqlError *>(&error))
        qCWarning(category).noquote() << what << "failed:" << LogTrace(*sql);
    else
        qCWarning(category).noquote() << what << "failed:" << error.message();
}

namespace logfile {

namespace {

struct State {
    QMutex guard;
    Options options;
    QString user;
    QFile file;
    // True only while the log file is open; false sends warnings and errors to standard error
    // instead.
    bool started = false;
};

State &state()
{
    // Built on first use; C++ makes that first construction happen once even when several threads
    // call at the same time.
    static State s;
    return s;
}

QString fileName(const Options &o, int n)
{
    const QString base = QDir(o.folder).filePath(o.program + QStringLiteral(".log"));
    // With folder "logs" and program "till", n = 0 gives logs/till.log and n = 2 gives
    // logs/till.log.2.
    return n == 0 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
}

// The oldest file goes, each other moves up one, and a fresh one begins.
void rotate(State &s)
{
    s.file.close();
    // With keep = 5, .log.4 is removed, then .3 becomes .4 down to .log becoming .log.1, each
    // rename landing on a name just freed. With keep = 1 the loop does not run and the current
    // file itself is removed.
    QFile::remove(fileName(s.options, s.options.keep - 1));
    for (int n = s.options.keep - 2; n >= 0; --n)
        QFile::rename(fileName(s.options, n), fileName(s.options, n + 1));
    s.file.setFileName(fileName(s.options, 0));
    s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARNING";
    case QtCriticalMsg: return "ERROR";
    case QtFatalMsg: return "FATAL";
    }
    return "INFO";
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    State &s = state();
    QMutexLocker lock(&s.guard);
    // A null or empty category is logged as "qt".
    const QString category = context.category && *context.category ? QString::fromLatin1(context.category) : QStringLiteral("qt");
    // One line each: a message of several lines keeps them apart with " / ".
    const QString text = QString(message).replace(QLatin1Char('\n'), QStringLiteral(" / "));
    const QByteArray line = QStringLiteral("%1 %2 %3 %4 %5: %6\n")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                     s.options.workstation.isEmpty() ? QStringLiteral("-") : s.options.workstation,
                                     s.user.isEmpty() ? QStringLiteral("-") : s.user, QLatin1String(levelName(type)), category,
                                     text)
                                .toUtf8();
    // Standard error gets the program's own warnings and errors; the file gets everything.
    const bool own = category.startsWith(QLatin1String("quillmark."));
    // Warnings and above reach standard error when no file is open, or when echo is on and the
    // category is the program's own.
    if (type != QtDebugMsg && type != QtInfoMsg && (!s.started || (s.options.echo && own)))
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    if (s.started) {
        // Rotation needs a non-empty file, so a line longer than maxBytes on its own goes into the
        // fresh file instead of rotating again. With maxBytes 1048576, a size of 1048500 and a
        // 100-byte line, the file rotates first.
        if (s.file.isOpen() && s.file.size() + line.size() > s.options.maxBytes && s.file.size() > 0)
            rotate(s);
        if (s.file.isOpen()) {
            s.file.write(line);
            // Each line is flushed at once, so it is on disk even if the process aborts next.
            s.file.flush();
        }
    }
    // A fatal message stops the process here, after its line has been written.
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void start(const Options &options)
{
    State &s = state();
    {
        QMutexLocker lock(&s.guard);
        s.options = options;
        // Clamped so that rotate's oldest index, keep - 1, is never below 0.
        if (s.options.keep < 1)
            s.options.keep = 1;
        QDir().mkpath(options.folder);
        s.file.close();
        s.file.setFileName(fileName(s.options, 0));
        s.started = s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    // Installed after the lock is released: the warning below runs through the handler, which
    // takes the same non-recursive mutex.
    qInstallMessageHandler(handler);
    if (!s.started)
        qCWarning(lcProgram).noquote() << "The log file" << fileName(options, 0) << "cannot be written; messages go to standard error only.";
}

void stop()
{
    State &s = state();
    // Removed before the file closes, so later messages go to Qt's default output.
    qInstallMessageHandler(nullptr);
    QMutexLocker lock(&s.guard);
    s.file.close();
    s.started = false;
    s.user.clear();
}

void setUser(const QString &user)
{
    State &s = state();
    QMutexLocker lock(&s.guard);
    s.user = user;
}

QString path()
{
    State &s = state();
    QMutexLocker lock(&s.guard);
    return s.started ? s.file.fileName() : QString();
}

} // namespace logfile

} // namespace qm
