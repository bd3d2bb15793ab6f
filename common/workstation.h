#pragma once
#include "db/connection.h"
#include <QString>

namespace qm {

// A setting of the workstation file quillmark.ini, declared once with its default.
struct IniSetting {
    const char *group;
    const char *key;
    const char *defaultValue;
};

namespace settings {
// The PostgreSQL login of client mode. The defaults are what a fresh
// workstation file holds; the password lives only in that file (mode 0600).
inline constexpr IniSetting ClientUser{"client", "user", "sa"};
inline constexpr IniSetting ClientPassword{"client", "password", "plumb"};
// How long a till waits for rows another till holds, how long one statement
// may run, and how long a till may sit inside an unfinished unit of work
// before the server ends it, in milliseconds (PostgreSQL; the first is
// SQLite's wait for the file too).
inline constexpr IniSetting LockTimeoutMs{"database", "lock_timeout_ms", "10000"};
inline constexpr IniSetting StatementTimeoutMs{"database", "statement_timeout_ms", "120000"};
inline constexpr IniSetting IdleInTransactionMs{"database", "idle_in_transaction_ms", "60000"};
// How this workstation's invoice screen is laid out: "keyboard" or "touch".
inline constexpr IniSetting InvoiceLayout{"invoice", "layout", "keyboard"};
} // namespace settings

// The workstation folder and its files.
namespace workstation {
// $QUILLMARK_HOME, else ~/.local/share/quillmark; created when missing.
QString folder();
QString computerName();
QString serverNameFile();   // DServr.sys
QString modeFile();         // logType.sys
QString settingsFolder();   // TAVLOX
QString lastUserFile();     // TAVLOX/UserN.sys
QString logoFolder();       // Mono
QString iniFile();          // quillmark.ini
QString printedFolder();    // printed

// Creates quillmark.ini with its defaults, readable by the owner only, when missing.
void ensureIniFile();
QString iniValue(const IniSetting &setting);
// Writes one setting into quillmark.ini (still owner only); false when it cannot.
bool setIniValue(const IniSetting &setting, const QString &value);
// The login of client mode, from quillmark.ini (created first when missing).
Credentials clientCredentials();
// Writes the login of client mode into quillmark.ini (owner only); false when it cannot.
bool setClientCredentials(const Credentials &login);
// The connection's time limits from quillmark.ini; a value that is not a
// number of 0 or more keeps its default.
ConnectionLimits connectionLimits();

// One-line settings files: the first line, or empty when missing or empty.
QString readLine(const QString &path);
// Replaces the file's content with one line; creates its folder when needed.
bool writeLine(const QString &path, const QString &text);
} // namespace workstation

} // namespace qm
