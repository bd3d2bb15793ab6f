#include "common/logo.h"
#include "common/workstation.h"
#include "db/log.h"
#include "db/query.h"
#include <QDir>
#include <QFile>

namespace qm {

namespace {

QString localCopy(const QDir &mono)
{
    for (const char *name : {"VodoVodu.jpg", "VodoVodu.jpeg"})
        if (QFile::exists(mono.filePath(QString::fromLatin1(name))))
            return mono.filePath(QString::fromLatin1(name));
    return {};
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Written whole under another name first, so a failed write leaves the old copy.
bool writeCopy(const QDir &mono, const QByteArray &bytes)
{
    QDir().mkpath(mono.path());
    const QString target = mono.filePath(QStringLiteral("VodoVodu.jpg"));
    QFile part(target + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(bytes) != bytes.size() || !part.flush()) {
        part.remove();
        return false;
    }
    part.close();
    QFile::remove(target);
    if (!QFile::rename(part.fileName(), target))
        return false;
    QFile::remove(mono.filePath(QStringLiteral("VodoVodu.jpeg")));
    return true;
}

} // namespace

QString WorkstationLogo(const QSqlDatabase &db)
{
    // Read whole each time a page shows it: a logo is small, and a changed one
    // of the same size is caught as well.
    const QDir mono(workstation::logoFolder());
    const QString local = localCopy(mono);
    const QByteArray stored = scalar(db, QStringLiteral("SELECT Picture FROM Info WHERE NBR = 1")).toByteArray();
    if (stored.isEmpty() || contents(local) == stored)
        return local;
    if (!writeCopy(mono, stored)) {
        qCWarning(lcProgram).noquote() << "The logo could not be written to" << mono.path();
        return local;
    }
    return mono.filePath(QStringLiteral("VodoVodu.jpg"));
}

} // namespace qm
