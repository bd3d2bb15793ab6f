/*
 * Finds the workstation's own folder and the files kept in it, reads and writes the ini settings
 * there, and reads and writes one-line files. The folder comes from QUILLMARK_HOME, or a default
 * under the home folder, and is made owner-only when this code creates it. Each ini read or write
 * first makes sure the file exists with its defaults. After each write QSettings has rewritten the
 * file, so it is restricted to the owner again.
 */
#include "common/workstation.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>

namespace qm::workstation {

QString folder()
{
    QString dir = qEnvironmentVariable("QUILLMARK_HOME");
    // An unset and an empty QUILLMARK_HOME both fall back to the default.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/quillmark");
    // Permissions are set only when this call created the folder; an existing folder keeps its
    // own.
    if (!QDir(dir).exists() && QDir().mkpath(dir)) {
        // The folder holds the embedded database and the client login.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Absolute, so a relative QUILLMARK_HOME is resolved against the current directory.
    return QDir(dir).absolutePath();
}

QString computerName() { return QSysInfo::machineHostName(); }

// Each call runs folder() again, which may create the folder.
static QString inFolder(const QString &name) { return QDir(folder()).filePath(name); }

QString serverNameFile() { return inFolder(QStringLiteral("DServr.sys")); }
QString modeFile() { return inFolder(QStringLiteral("logType.sys")); }
QString settingsFolder() { return inFolder(QStringLiteral("TAVLOX")); }
QString lastUserFile() { return inFolder(QStringLiteral("TAVLOX/UserN.sys")); }
QString logoFolder() { return inFolder(QStringLiteral("Mono")); }
QString iniFile() { return inFolder(QStringLiteral("quillmark.ini")); }
QString printedFolder() { return inFolder(QStringLiteral("printed")); }

void ensureIniFile()
{
    const QString path = iniFile();
    // An existing file is left alone, so the values stored in it survive.
    if (QFile::exists(path))
        return;
    QFile f(path);
    // NewOnly fails when the file has appeared since the check; nothing is written then.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    // Restrict the file before anything secret is written into it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream out(&f);
    // Writes the client login group, then one timeout group, then the invoice layout's group. All
    // three timeouts are written under LockTimeoutMs's group header.
    out << "[" << settings::ClientUser.group << "]\n"
        << settings::ClientUser.key << "=" << settings::ClientUser.defaultValue << "\n"
        << settings::ClientPassword.key << "=" << settings::ClientPassword.defaultValue << "\n"
        << "\n[" << settings::LockTimeoutMs.group << "]\n";
    for (const IniSetting &s : {settings::LockTimeoutMs, settings::StatementTimeoutMs, settings::IdleInTransactionMs})
        out << s.key << "=" << s.defaultValue << "\n";
    out << "\n[" << settings::InvoiceLayout.group << "]\n" << settings::InvoiceLayout.key << "=" << settings::InvoiceLayout.defaultValue << "\n";
}

QString iniValue(const IniSetting &setting)
{
    ensureIniFile();
    QSettings ini(iniFile(), QSettings::IniFormat);
    // The key is "group/key"; a missing key gives the setting's default.
    return ini.value(QStringLiteral("%1/%2").arg(QLatin1String(setting.group), QLatin1String(setting.key)),
                     QString::fromLatin1(setting.defaultValue)).toString();
}

bool setIniValue(const IniSetting &setting, const QString &value)
{
    ensureIniFile();
    QSettings ini(iniFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("%1/%2").arg(QLatin1String(setting.group), QLatin1String(setting.key)), value);
    // sync writes the file now, so the permissions below apply to the rewritten file and status
    // reports any write error.
    ini.sync();
    // Rewritten by QSettings: still readable by the owner only.
    QFile::setPermissions(iniFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ini.status() == QSettings::NoError;
}

Credentials clientCredentials()
{
    return {iniValue(settings::ClientUser), iniValue(settings::ClientPassword)};
}

bool setClientCredentials(const Credentials &login)
{
    // Both values go through one QSettings and one sync.
    ensureIniFile();
    QSettings ini(iniFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("%1/%2").arg(QLatin1String(settings::ClientUser.group), QLatin1String(settings::ClientUser.key)),
                 login.user);
    ini.setValue(QStringLiteral("%1/%2").arg(QLatin1String(settings::ClientPassword.group), QLatin1String(settings::ClientPassword.key)),
                 login.password);
    ini.sync();
    // Rewritten by QSettings: still readable by the owner only.
    QFile::setPermissions(iniFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ini.status() == QSettings::NoError;
}

ConnectionLimits connectionLimits()
{
    auto number = [](const IniSetting &setting) {
        bool ok = false;
        const int v = iniValue(setting).trimmed().toInt(&ok);
        // A value that is not a whole number, or is negative, gives the default: "-5" and "abc"
        // give the default, and " 3000 " gives 3000.
        return ok && v >= 0 ? v : QByteArray(setting.defaultValue).toInt();
    };
    ConnectionLimits l;
    l.lockTimeoutMs = number(settings::LockTimeoutMs);
    l.statementTimeoutMs = number(settings::StatementTimeoutMs);
    l.idleInTransactionMs = number(settings::IdleInTransactionMs);
    return l;
}

QString readLine(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty string, the same as an empty first line.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    // Only the first line, without its line ending.
    return in.readLine();
}

bool writeLine(const QString &path, const QString &text)
{
    // Makes any missing parent folders first, so a path in a new subfolder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    // The line ends with a carriage return and a line feed.
    out << text << "\r\n";
    return out.status() == QTextStream::Ok;
}

} // namespace qm::workstation
