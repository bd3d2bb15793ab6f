/*
 * Implements the admin command line. run handles help and version itself; otherwise parse turns
 * the arguments into Options, and one function per command opens the database, checks it and does
 * the work. Errors travel as exceptions: a Failure carries a message meant for the user, while
 * other errors are simplified. run prints whichever reached it on err, logs it and returns 1.
 * Opening goes through open, which uses the connection names "admin" and "admin_target"; run
 * closes both at the end in every case. Passwords come from an option, an environment variable or
 * a hidden terminal prompt, in that order.
 */
#include "cli/cli.h"
#include "admin/database.h"
#include "admin/demodata.h"
#include "admin/setup.h"
#include "admin/tilllogin.h"
#include "admin/transfer.h"
#include "common/backups.h"
#include "common/cafesettings.h"
#include "common/money.h"
#include "common/files.h"
#include "common/workstation.h"
#include "db/connection.h"
#include "db/datasource.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "shell/startofday.h"
#include "common/report/painter.h"
#include "common/report/prepare.h"
#include "reports/layouts.h"
#include <QDir>
#include <QHash>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace qm::cli {

namespace {

// Printed for help and --help. Its commands are the ones run dispatches.
const char *const kUsage =
    "usage: quillmark-admin COMMAND [options]\n"
    "  create --data-source SRC [--user-password P] [--admin-password P] [--cafe-name NAME] [--money-decimals 0|2|3] [--demo]\n"
    "  demo   --data-source SRC\n"
    "  info   --data-source SRC\n"
    "  upgrade --data-source SRC\n"
    "  set-till-login --data-source SRC --user NAME [--password P] [--this-workstation]\n"
    "          (PostgreSQL) makes or changes the login client-mode tills sign in with, with its rights on\n"
    "          every table; --this-workstation writes it into this workstation's quillmark.ini too\n"
    "  start-of-day --data-source SRC [--date YYYY-MM-DD]\n"
    "  render-report LAYOUT --data-source SRC --sql \"SELECT ...\" --pdf FILE [--set Label=Text ...]\n"
    "  set-tax-line --data-source SRC --text TEXT   (the tax registration line of invoices; \"\" for none)\n"
    "  backup --data-source SRC [--folder DIR]   (default: the backup folder of the data settings,\n"
    "          else backups/ in the workstation folder)\n"
    "  restore --from BACKUP --data-source SRC [--replace]\n"
    "          brings back a backup taken by the program: an embedded one into a SQLite file, a pg_dump\n"
    "          one into a PostgreSQL database. A database holding data is replaced only with --replace,\n"
    "          and kept aside under a new name. Close Quillmark on every workstation first.\n"
    "  copy --from SRC --to DST\n"
    "          copies the whole café into a new, empty database (SQLite to PostgreSQL and back)\n"
    "  --version\n"
    "options for every command: --client (sign in with the login of quillmark.ini)\n"
    "passwords may also come from QUILLMARK_USER_PASSWORD and QUILLMARK_ADMIN_PASSWORD\n"
    "SRC: a SQLite file path, a postgresql:// URI, a PostgreSQL host[:port], or nothing for\n"
    "     the embedded database of this workstation.\n";

// The one exception whose message reaches the user unchanged. run catches it before the broader
// Error and std::exception.
struct Failure {
    QString message;
};

struct Options {
    // The first argument, whatever it is. parse does not check it; run does.
    QString command;
    // Options that take a value, keyed by the option name. A repeated option keeps its last value.
    QHash<QString, QString> values;
    // Arguments not starting with "--", such as the layout name of render-report.
    QStringList positional;
    // Every --set, in the order given.
    QStringList sets;  // Label=Text
    bool demo = false;
    bool client = false;
    bool replace = false;
    bool thisWorkstation = false;
};

Options parse(const QStringList &args)
{
    // Each option listed here consumes the next argument as its value, even one that starts with
    // "--".
    static const QStringList withValue{QStringLiteral("--data-source"), QStringLiteral("--user-password"),
                                       QStringLiteral("--admin-password"), QStringLiteral("--cafe-name"), QStringLiteral("--money-decimals"),
                                       QStringLiteral("--date"), QStringLiteral("--sql"), QStringLiteral("--pdf"),
                                       QStringLiteral("--text"), QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--folder"),
                                       QStringLiteral("--user"), QStringLiteral("--password")};
    Options o;
    if (args.isEmpty())
        throw Failure{QStringLiteral("no command given (create, demo or info)")};
    o.command = args.first();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--demo"))
            o.demo = true;
        else if (a == QLatin1String("--client"))
            o.client = true;
        else if (a == QLatin1String("--replace"))
            o.replace = true;
        else if (a == QLatin1String("--this-workstation"))
            o.thisWorkstation = true;
        else if (a == QLatin1String("--set")) {
            // --set takes the next argument only if it contains '='. "--set Title" alone, or --set
            // at the end, is a Failure.
            if (i + 1 >= args.size() || !args.at(i + 1).contains(QLatin1Char('=')))
                throw Failure{QStringLiteral("--set needs Label=Text")};
            o.sets << args.at(++i);
        } else if (withValue.contains(a)) {
            if (i + 1 >= args.size())
                throw Failure{QStringLiteral("%1 needs a value").arg(a)};
            o.values.insert(a, args.at(++i));
        } else if (!a.startsWith(QLatin1String("--")))
            o.positional << a;
        else
            throw Failure{QStringLiteral("unknown option %1").arg(a)};
    }
    return o;
}

QString promptPassword(const QString &prompt)
{
    // Piped or redirected input is refused here, so a missing password stops the command instead
    // of being read from the stream.
    if (!isatty(STDIN_FILENO))
        throw Failure{QStringLiteral("%1 not given and no terminal to ask on; pass it as an option").arg(prompt)};
    fprintf(stderr, "%s: ", qPrintable(prompt));
    fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    // Echo is off only for the read. The old settings go back right after fgets, before anything
    // else is printed.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    // At most 511 characters are read; a longer line is cut there.
    char buffer[512] = {};
    const bool got = fgets(buffer, sizeof buffer, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The typed newline was not echoed, so one is written to move the terminal to a new line.
    fprintf(stderr, "\n");
    QString text = got ? QString::fromLocal8Bit(buffer) : QString();
    // Strips the trailing newline and any carriage return left by fgets, so "secret\r\n" becomes
    // "secret".
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty())
        throw Failure{QStringLiteral("%1 is empty; nothing was created").arg(prompt)};
    return text;
}

// From the option, else the environment (kept out of the process list), else the terminal.
QString password(const Options &o, const QString &option, const char *variable, const QString &prompt)
{
    QString given;
    if (o.values.contains(option))
        given = o.values.value(option);
    else if (qEnvironmentVariableIsSet(variable))
        given = qEnvironmentVariable(variable);
    else
        given = promptPassword(prompt);
    // Trimmed, as the sign-in screen reads what is typed.
    given = given.trimmed();
    // A password of only spaces is empty once trimmed and is refused, whichever source it came
    // from.
    if (given.isEmpty())
        throw Failure{QStringLiteral("%1 is empty; nothing was created").arg(prompt)};
    return given;
}

DataSource source(const Options &o, const QString &option = QStringLiteral("--data-source"))
{
    // The option's value is passed as is, an empty string when it was not given. The usage text
    // describes that case as this workstation's embedded database.
    return DataSource::parse(o.values.value(option), workstation::computerName(), workstation::folder());
}

LoginMode loginMode(const Options &o)
{
    return o.client ? LoginMode::Client : LoginMode::Server;
}

Credentials login(const Options &o)
{
    return o.client ? workstation::clientCredentials() : Credentials{};
}

QSqlDatabase open(const Options &o, OpenFor purpose, const QString &option = QStringLiteral("--data-source"),
                  const QString &connection = QStringLiteral("admin"))
{
    // Upgrades and recounts of a large database may run long; waits for other
    // workstations keep the configured limit.
    ConnectionLimits limits = workstation::connectionLimits();
    limits.statementTimeoutMs = 0;
    // --client sets both the login mode and the credentials taken from quillmark.ini. The
    // connection name lets copy hold two databases open at once.
    return openDatabase(source(o, option), loginMode(o), login(o), connection, purpose, limits);
}

// A progress line on the terminal for each step of long work.
Progress progressLines(QTextStream &out)
{
    // The returned function holds out by reference, so it must not be called after that stream is
    // gone. With a total of 120 it prints "[  7/120] step"; with a total of 0 it prints the step
    // alone.
    return [&out](const QString &step, int done, int total) {
        if (total > 0) {
            const int width = int(QString::number(total).size());
            out << "[" << QString::number(done).rightJustified(width) << "/" << total << "] ";
        }
        out << step << Qt::endl;
    };
}

// `writes`: the command changes the database, so a layout newer than this
// program's is refused; reading it (info, a report, a backup) is harmless.
void requireSchema(const QSqlDatabase &db, bool writes = true)
{
    // Checked in this order: no schema at all, then a newer layout for commands that write, then
    // the money decimals are set from the café settings.
    if (!schema::exists(db))
        throw Failure{QStringLiteral("the data source holds no Quillmark database; create it first")};
    if (writes)
        schema::refuseNewer(db);
    // Amounts are rounded and written as the café's currency has them.
    SetMoneyDecimals(CafeSettings(db).moneyDecimals());
}

int create(const Options &o, QTextStream &out)
{
    setup::CreateOptions co;
    // Both passwords are collected before the database is opened, so a refused or empty one leaves
    // the data source untouched.
    co.userPassword = password(o, QStringLiteral("--user-password"), "QUILLMARK_USER_PASSWORD",
                               QStringLiteral("Password of the user Admin"));
    co.adminPassword = password(o, QStringLiteral("--admin-password"), "QUILLMARK_ADMIN_PASSWORD",
                                QStringLiteral("Administrator password"));
    if (o.values.contains(QStringLiteral("--cafe-name")))
        co.cafeName = o.values.value(QStringLiteral("--cafe-name"));
    if (o.values.contains(QStringLiteral("--money-decimals"))) {
        bool ok = false;
        // toInt fails on text such as "two". A number is still checked by IsMoneyDecimals, and the
        // message names 0, 2 and 3.
        co.moneyDecimals = o.values.value(QStringLiteral("--money-decimals")).toInt(&ok);
        if (!ok || !IsMoneyDecimals(co.moneyDecimals))
            throw Failure{QStringLiteral("--money-decimals is 0 (whole amounts), 2 or 3")};
    }
    const QSqlDatabase db = open(o, OpenFor::Create);
    // An existing Quillmark schema stops creation before anything is written.
    if (schema::exists(db))
        throw Failure{QStringLiteral("the data source already holds a Quillmark database; nothing was changed")};
    setup::createDatabase(db, co);
    // Demo data goes in after the schema. A given --cafe-name is written again afterward,
    // replacing the demo's own name.
    if (o.demo) {
        demo::fill(db);
        if (o.values.contains(QStringLiteral("--cafe-name")))
            CafeSettings(db).setCafeName(co.cafeName);  // the demo's own name gives way to the one given
    }
    out << "Created the Quillmark database" << (o.demo ? " with demo data" : "") << "; sign in as Admin."
        << Qt::endl;
    return 0;
}

int demoData(const Options &o, QTextStream &out)
{
    const QSqlDatabase db = open(o, OpenFor::Use);
    requireSchema(db);
    // Demo data is refused once any menu item exists, whatever else the database holds.
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM MenuItem")).toLongLong() > 0)
        throw Failure{QStringLiteral("the database already holds menu items; demo data goes into a new database only")};
    demo::fill(db);
    out << "Demo data added." << Qt::endl;
    return 0;
}

int info(const Options &o, QTextStream &out)
{
    const QSqlDatabase db = open(o, OpenFor::Use);
    // This command only reads, so a newer schema is accepted here.
    requireSchema(db, false);
    const setup::Summary s = setup::summarize(db);
    out << "database: " << s.product << Qt::endl << "schema version: " << s.version << Qt::endl;
    for (const auto &[table, count] : s.rows)
        out << table << ": " << count << Qt::endl;
    return 0;
}

// The migrations, then the database update and the views the program runs at each start.
QList<int> upgradeOpen(const QSqlDatabase &db)
{
    // The backup is taken before any migration. DatabaseUpdate failures are raised only after the
    // views are refreshed, so the views are updated even then.
    BackupBeforeUpgrade(db, QDateTime::currentDateTime());
    const QList<int> applied = schema::upgrade(db);
    const QStringList failures = DatabaseUpdate(db);
    SqlViewsUpdate(db);
    if (!failures.isEmpty())
        throw Failure{QStringLiteral("the database update failed: %1").arg(failures.join(QStringLiteral("; ")))};
    return applied;
}

int upgrade(const Options &o, QTextStream &out)
{
    const QSqlDatabase db = open(o, OpenFor::Use);
    requireSchema(db);
    // Read before upgrading, so the message can name the starting version.
    const int from = schema::version(db);
    const QList<int> applied = upgradeOpen(db);
    if (applied.isEmpty()) {
        out << "The database is at schema version " << from << "; no migration was needed." << Qt::endl;
    } else {
        QStringList versions;
        for (int v : applied)
            versions << QString::number(v);
        // The last applied migration is reported as the new version: from 12 with 13 and 14
        // applied, it prints "from 12 to 14".
        out << "Database upgraded from schema version " << from << " to " << applied.last() << " (migrations "
            << versions.join(QStringLiteral(", ")) << ")." << Qt::endl;
    }
    return 0;
}

int startOfDay(const Options &o, QTextStream &out)
{
    QDate day = QDate::currentDate();
    if (o.values.contains(QStringLiteral("--date"))) {
        // Only the ISO form parses. Anything else gives an invalid date and the Failure below.
        day = QDate::fromString(o.values.value(QStringLiteral("--date")), Qt::ISODate);
        if (!day.isValid())
            throw Failure{QStringLiteral("--date needs a date as YYYY-MM-DD")};
    }
    const QSqlDatabase db = open(o, OpenFor::Use);
    requireSchema(db);
    // The same database update an upgrade runs, without migrations or a backup, done before the
    // views are ensured and the jobs run.
    const QStringList failures = DatabaseUpdate(db);
    if (!failures.isEmpty())
        throw Failure{QStringLiteral("the database update failed: %1").arg(failures.join(QStringLiteral("; ")))};
    EnsureViews(db);
    const Progress lines = progressLines(out);
    // Steps are passed with a total of 0, so progressLines prints each as "step..." with no
    // counter.
    const StartOfDayResult r = RunStartOfDay(db, day, QTime::currentTime(), 0,
                                             [&](const QString &step) { lines(step + QStringLiteral("..."), 0, 0); });
    // The clock warning is printed even if failures follow, and job failures are reported before a
    // backup error.
    if (!r.clockWarning.isEmpty())
        out << "Warning: " << r.clockWarning << Qt::endl;
    if (!r.failures.isEmpty())
        throw Failure{QStringLiteral("start-of-day jobs failed: %1").arg(r.failures.join(QStringLiteral("; ")))};
    if (!r.backupError.isEmpty())
        throw Failure{r.backupError};
    // Jobs already run for the day count as success, and a backup written now for that earlier run
    // is still reported.
    if (!r.ran) {
        out << "The start-of-day jobs of " << day.toString(Qt::ISODate) << " have already run";
        if (!r.backupFile.isEmpty())
            out << "; the backup missing from that run was written to " << r.backupFile;
        out << "." << Qt::endl;
        return 0;
    }
    out << "Start-of-day jobs of " << day.toString(Qt::ISODate) << " done";
    if (!r.backupFile.isEmpty())
        out << "; backup written to " << r.backupFile;
    out << "." << Qt::endl;
    if (!r.backupsDeleted.isEmpty())
        out << "Deleted " << r.backupsDeleted.size() << " older backup(s) beyond the number kept." << Qt::endl;
    return 0;
}

int setTaxLine(const Options &o, QTextStream &out)
{
    // Only presence is checked, so --text "" clears the line.
    if (!o.values.contains(QStringLiteral("--text")))
        throw Failure{QStringLiteral("set-tax-line needs --text (\"\" for none)")};
    const QSqlDatabase db = open(o, OpenFor::Use);
    requireSchema(db);
    CafeSettings(db).setTaxRegistration(o.values.value(QStringLiteral("--text")));
    // Read back from the settings, so the output shows what was stored.
    out << "The tax registration line is now \"" << CafeSettings(db).taxRegistration() << "\"." << Qt::endl;
    return 0;
}

int renderReport(const Options &o, QTextStream &out)
{
    if (o.positional.size() != 1)
        throw Failure{QStringLiteral("render-report needs one layout name, e.g. rptMenuItems")};
    if (!o.values.contains(QStringLiteral("--sql")) || !o.values.contains(QStringLiteral("--pdf")))
        throw Failure{QStringLiteral("render-report needs --sql and --pdf")};
    // The layout is built and its labels set before the database is opened, so a wrong layout or
    // control name fails without touching the database.
    report::Layout layout = report::makeLayout(o.positional.first());
    for (const QString &set : o.sets) {
        // Splits at the first '=': "Title=A=B" sets the control Title to "A=B".
        const QString name = set.section(QLatin1Char('='), 0, 0);
        if (!layout.setLabel(name, set.section(QLatin1Char('='), 1)))
            throw Failure{QStringLiteral("the layout %1 has no control %2").arg(layout.name, name)};
    }
    const QSqlDatabase db = open(o, OpenFor::Use);
    requireSchema(db, false);
    // The kitchen list carries its own name line and no logo, as when printed.
    const bool header = layout.name.compare(QLatin1String("rptOrdP"), Qt::CaseInsensitive) != 0;
    const report::PageModel model = report::Prepare(layout, db, o.values.value(QStringLiteral("--sql")), {}, header, header);
    QString error;
    const QString file = o.values.value(QStringLiteral("--pdf"));
    if (!report::writePdf(model, file, &error))
        throw Failure{error};
    out << "Wrote " << model.pages.size() << (model.pages.size() == 1 ? " page" : " pages") << " of " << layout.name
        << " to " << file << "." << Qt::endl;
    return 0;
}

int backup(const Options &o, QTextStream &out)
{
    const QSqlDatabase db = open(o, OpenFor::Use);
    requireSchema(db, false);
    QString folder = o.values.value(QStringLiteral("--folder"));
    // An empty or missing --folder falls back to the automatic backup folder.
    if (folder.isEmpty())
        folder = admin::AutomaticBackupFolder(db);
    if (!QDir().mkpath(folder))
        throw Failure{QStringLiteral("the folder %1 cannot be created").arg(folder)};
    out << "Writing the backup..." << Qt::endl;
    // WriteBackup gets the folder as an absolute path even when --folder was relative.
    const QString file = WriteBackup(db, QDir(folder).absolutePath(), QDateTime::currentDateTime());
    out << "Backup written to " << file << "." << Qt::endl;
    return 0;
}

int setTillLogin(const Options &o, QTextStream &out)
{
    // Surrounding spaces are trimmed, so a name of spaces alone is refused.
    const QString user = o.values.value(QStringLiteral("--user")).trimmed();
    if (user.isEmpty())
        throw Failure{QStringLiteral("set-till-login needs --user NAME")};
    // The till password has its own variable, QUILLMARK_TILL_PASSWORD, separate from the two that
    // create uses.
    const QString pass = password(o, QStringLiteral("--password"), "QUILLMARK_TILL_PASSWORD", QStringLiteral("Password of the till login"));
    // requireSchema is not called here; the database is opened and passed straight to
    // SetTillLogin.
    const Refusal refused = admin::SetTillLogin(open(o, OpenFor::Use), user, pass);
    if (refused.refused())
        throw Failure{refused.message};
    out << "The till login " << user << " signs in with the new password and may use every table of the café." << Qt::endl;
    if (o.thisWorkstation) {
        // The server was already changed when this runs, so if the ini cannot be written, the new
        // login still stays in place on the server.
        if (!workstation::setClientCredentials({user, pass}))
            throw Failure{QStringLiteral("the login was set on the server, but %1 cannot be written").arg(workstation::iniFile())};
        out << "This workstation's client mode signs in with it (" << workstation::iniFile() << ")." << Qt::endl;
    } else {
        out << "On each till: quillmark-admin set-till-login ... --this-workstation, or the [client] user and password of "
               "quillmark.ini in its workstation folder." << Qt::endl;
    }
    return 0;
}

int restore(const Options &o, QTextStream &out)
{
    if (!o.values.contains(QStringLiteral("--from")))
        throw Failure{QStringLiteral("restore needs --from BACKUP")};
    admin::RestoreRequest r;
    r.backupFile = o.values.value(QStringLiteral("--from"));
    r.target = source(o);
    r.mode = loginMode(o);
    r.client = login(o);
    r.replace = o.replace;
    const admin::RestoreResult result = admin::RestoreBackup(r, progressLines(out));
    try {
        // Every restored database goes through the same upgrade as the upgrade command. Only a
        // Failure gets the "restored, but" prefix; other errors reach run unchanged.
        upgradeOpen(open(o, OpenFor::Use));
    } catch (const Failure &f) {
        throw Failure{QStringLiteral("the backup was restored, but %1").arg(f.message)};
    }
    out << "Restored " << r.backupFile << " into " << r.target.describe() << "." << Qt::endl;
    if (!result.keptAs.isEmpty())
        out << "The database that was there is kept as " << result.keptAs << "." << Qt::endl;
    return 0;
}

int copy(const Options &o, QTextStream &out)
{
    if (!o.values.contains(QStringLiteral("--from")) || !o.values.contains(QStringLiteral("--to")))
        throw Failure{QStringLiteral("copy needs --from SRC and --to DST")};
    const DataSource from = source(o, QStringLiteral("--from"));
    const DataSource to = source(o, QStringLiteral("--to"));
    // The two sources are compared by their text form only.
    if (from.toText() == to.toText())
        throw Failure{QStringLiteral("--from and --to name the same database")};
    const QSqlDatabase source = open(o, OpenFor::Use, QStringLiteral("--from"), QStringLiteral("admin"));
    // The target opens for creation under its own connection name, so both connections stay open
    // together. grantTills runs on it after the copy.
    const QSqlDatabase target = open(o, OpenFor::Create, QStringLiteral("--to"), QStringLiteral("admin_target"));
    out << "Copying " << from.describe() << " to " << to.describe() << "." << Qt::endl;
    const admin::TableRows rows = admin::CopyDatabase(source, target, progressLines(out));
    schema::grantTills(target);
    qint64 total = 0;
    // total sums the rows of every copied table.
    for (const auto &[table, n] : rows)
        total += n;
    out << "Copied " << rows.size() << " tables, " << total << " rows. Point the workstations at " << to.describe()
        << " (the server name box of the sign-in screen)." << Qt::endl;
    return 0;
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    int code = 1;
    QString failed;
    try {
        // Help and --version are checked before parse, so they need no data source and are not
        // dispatched as commands.
        if (!args.isEmpty() && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("help"))) {
            out << kUsage;
            code = 0;
        } else if (!args.isEmpty() && args.first() == QLatin1String("--version")) {
            out << "quillmark-admin " << QStringLiteral(QM_VERSION) << Qt::endl;
            code = 0;
        } else {
            const Options o = parse(args);
            if (o.command == QLatin1String("create"))
                code = create(o, out);
            else if (o.command == QLatin1String("demo"))
                code = demoData(o, out);
            else if (o.command == QLatin1String("info"))
                code = info(o, out);
            else if (o.command == QLatin1String("set-till-login"))
                code = setTillLogin(o, out);
            else if (o.command == QLatin1String("upgrade"))
                code = upgrade(o, out);
            else if (o.command == QLatin1String("start-of-day"))
                code = startOfDay(o, out);
            else if (o.command == QLatin1String("set-tax-line"))
                code = setTaxLine(o, out);
            else if (o.command == QLatin1String("render-report"))
                code = renderReport(o, out);
            else if (o.command == QLatin1String("backup"))
                code = backup(o, out);
            else if (o.command == QLatin1String("restore"))
                code = restore(o, out);
            else if (o.command == QLatin1String("copy"))
                code = copy(o, out);
            else
                throw Failure{QStringLiteral("unknown command %1 (create, demo, info, upgrade, start-of-day, set-tax-line, "
                                             "render-report, backup, restore, copy or set-till-login)").arg(o.command)};
        }
    } catch (const Failure &f) {
        failed = f.message;
    } catch (const Error &e) {
        failed = e.message().simplified();
        // Only an SqlError that carries its statement gets the full trace in the log. The user
        // sees the simplified message alone.
        if (const auto *sql = dynamic_cast<const SqlError *>(&e); sql && !sql->sql().isEmpty())
            qCCritical(lcProgram).noquote() << args.value(0) << "failed:" << LogTrace(*sql);
    } catch (const std::exception &e) {
        failed = QString::fromLocal8Bit(e.what()).simplified();
    }
    // Any caught error sets exit code 1, whatever code a command had returned.
    if (!failed.isEmpty()) {
        err << "quillmark-admin: " << failed << Qt::endl;
        qCCritical(lcProgram).noquote() << "Said to the user:" << failed;
        code = 1;
    }
    // Both connection names are closed whether or not a command opened them, including after a
    // failure.
    closeDatabase(QStringLiteral("admin"));
    closeDatabase(QStringLiteral("admin_target"));
    return code;
}

} // namespace qm::cli
