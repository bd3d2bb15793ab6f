#pragma once
#include "db/sqlerror.h"
#include <QLoggingCategory>

namespace qm {

// Where failures that are passed over on purpose are written down: the data
// layer, and the program's screens and start-up jobs.
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcProgram)

// Logs an error that the caller goes on after, with its statement and
// calling function and never the bound values.
void logPassedOver(const QLoggingCategory &category, const QString &what, const Error &error);

// The log file of a program run: every message of the program and of Qt,
// a line each with its time, workstation, user, level and category, written
// to <folder>/<program>.log; the program's own warnings and errors go to
// standard error as well when `echo` is set (Qt's only to the file, unless it
// cannot be written). When the file reaches
// `maxBytes` it becomes <program>.log.1 (the older ones move up) and a new
// one begins; `keep` files are kept in all.
namespace logfile {
struct Options {
    QString folder;
    QString program;       // the file's name and the program's in each line
    QString workstation;
    qint64 maxBytes = 1024 * 1024;
    int keep = 5;
    bool echo = true;
};
void start(const Options &options);
// Back to standard error only (tests).
void stop();
// The signed-in user named in each line from now on; empty before a sign-in.
void setUser(const QString &user);
// The file written now; empty before start().
QString path();
} // namespace logfile

// An error that failed a statement, for the log: the database's first line,
// the calling function and the statement, never the bound values.
QString LogTrace(const SqlError &error);

} // namespace qm
