/*
 * Looks after users, their rights rows and the administrator password. The administrator password
 * is checked against the stored setting in any of three forms: empty, hashed, or the old base64
 * form, which CheckAdminPassword replaces with a hash on the first correct check. SaveUser and
 * DeleteUser each work inside one transaction; the code that numbers and deletes users locks USR
 * through the dialect so that concurrent saves take turns. Every path that creates a user or saves
 * rights first makes sure that all kRightsSections rows exist.
 */
#include "admin/users.h"
#include "common/cafesettings.h"
#include "common/passwords.h"
#include "common/signin.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"

namespace qm::admin {

namespace {

// Section rows 1 to kRightsSections for the user, all off, where they are missing.
void ensureRightsRows(const QSqlDatabase &db, qint64 uid)
{
    // One count query per section, plus an insert for each section that is missing. A user with no
    // rows gets kRightsSections inserts; a user who already has every row gets none, so calling it
    // twice adds no duplicates.
    for (int section = 1; section <= kRightsSections; ++section)
        if (CountRecords(db, QStringLiteral("UsrRight"), QStringLiteral("UID = ? AND Sect = ?"), {uid, section}) == 0)
            execute(db, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) VALUES (?, ?, 0, 0, 0, 0, 0, 0)"),
                    {uid, section});
}

} // namespace

// Decoding example: the password "ab" stored by EncodeOldAdminPassword is 5 bytes (61 00 62 00
// 00). The odd trailing zero byte is chopped, leaving 4 bytes, which are read as 2 UTF-16 units:
// "ab".
QString DecodeOldAdminPassword(const QString &stored)
{
    // Surrounding spaces are trimmed before decoding; Latin-1 is enough because base64 text is
    // ASCII.
    QByteArray bytes = QByteArray::fromBase64(stored.trimmed().toLatin1());
    if (bytes.size() % 2)
        bytes.chop(1);
    // The 16-bit units are read in the host's byte order, as EncodeOldAdminPassword wrote them,
    // and the result is trimmed just as the typed password is.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2).trimmed();
}

QString EncodeOldAdminPassword(const QString &password)
{
    // Each UTF-16 unit takes two bytes, so "ab" becomes 4 bytes before the zero byte is appended.
    QByteArray bytes(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
    bytes.append('\0');
    return QString::fromLatin1(bytes.toBase64());
}

bool CheckAdminPassword(const QSqlDatabase &db, const QString &typed)
{
    // The setting object is kept so that the same one can store the rehashed password below.
    const CafeSettings settings(db);
    const QString stored = settings.adminPassword();
    const QString t = typed.trimmed();
    // With no stored password, only an empty (or blank) typed one passes.
    if (stored.trimmed().isEmpty())
        return t.isEmpty();
    // Hashed form: comparison goes through verifyPassword using the trimmed typed text, matching
    // how the hash was made.
    if (isPasswordHash(stored))
        return verifyPassword(stored, t);
    // The old program's base64 text: checked once, then kept as a hash.
    if (DecodeOldAdminPassword(stored) != t)
        return false;
    // This has a side effect: a successful check of an old-format password rewrites the setting as
    // a hash, so later checks take the isPasswordHash path.
    settings.setAdminPassword(hashPassword(t));
    return true;
}

Refusal ChangeAdminPassword(const QSqlDatabase &db, const QString &old, const QString &newPassword, const QString &confirm)
{
    const QString title = QStringLiteral("Password");
    // The old password is checked first, and that check alone may already rehash an old-format
    // password. Only then is the confirmation compared.
    if (!CheckAdminPassword(db, old))
        return {QStringLiteral("Administrator Password in incorrect. Re-try please."), title, QStringLiteral("oldPassword"), MsgIcon::Error};
    if (newPassword.trimmed() != confirm.trimmed())
        return {QStringLiteral("Confirm password does not match. Retry it please"), title, QStringLiteral("newPassword"), MsgIcon::Error};
    // The trimmed new password is hashed, so a typed "secret " later passes CheckAdminPassword as
    // "secret". A default Refusal is returned for success.
    CafeSettings(db).setAdminPassword(hashPassword(newPassword.trimmed()));
    return {};
}

GridQuery UserGrid() { return {QStringLiteral("SELECT UID, Name, Details, Login FROM USR ORDER BY UID"), {}}; }

GridQuery UserNames() { return {QStringLiteral("SELECT UID, Name FROM USR ORDER BY UID"), {}}; }

qint64 NextUserNumber(const QSqlDatabase &db) { return NextNumber(db, QStringLiteral("USR"), QStringLiteral("UID")); }

UserSaved SaveUser(const QSqlDatabase &db, const UserInfo &u)
{
    UserSaved saved;
    // The name is checked before any transaction is opened, so a refusal here touches nothing.
    if (u.name.trimmed().isEmpty()) {
        saved.refusal = {QStringLiteral("Enter User Name Please"), QStringLiteral("Name"), QStringLiteral("name"), MsgIcon::Error};
        return saved;
    }
    // A blank details box or login box is stored as a fixed placeholder text rather than as empty.
    const QString details = u.details.trimmed().isEmpty() ? QStringLiteral("ABC") : u.details.trimmed();
    const QString login = u.login.trimmed().isEmpty() ? QStringLiteral("00") : u.login.trimmed();
    Transaction tx(db);
    qint64 uid = u.uid;
    // A user counts as existing only if it was loaded and its row is still there; forUpdate locks
    // that row for the rest of the transaction where the dialect supports it. Example: a user
    // loaded, then deleted elsewhere, is saved as a new one and needs a password.
    const bool exists = u.loaded && scalar(db, QStringLiteral("SELECT UID FROM USR WHERE UID = ?") + Dialect::of(db).forUpdate(), {uid}).isValid();
    if (!exists && u.password.trimmed().isEmpty()) {
        // A user without a password could sign in with none.
        saved.refusal = {QStringLiteral("Enter a password for the new user please."), QStringLiteral("Password"), QStringLiteral("password"), MsgIcon::Error};
        // The return leaves tx without a commit, so nothing is written.
        return saved;
    }
    if (exists) {
        execute(db, QStringLiteral("UPDATE USR SET Name = ?, Details = ?, Login = ? WHERE UID = ?"), {u.name.trimmed(), details, login, uid});
        // A blank password box on an existing user keeps the stored hash.
        if (!u.password.trimmed().isEmpty())
            execute(db, QStringLiteral("UPDATE USR SET PW = ? WHERE UID = ?"), {hashPassword(u.password.trimmed()), uid});
    } else {
        // The USR numbering lock comes before NextUserNumber, so two saves at once cannot both
        // take the same number. The uid proposed in UserInfo is replaced by the one computed here.
        Dialect::of(db).lockForNumbering(db, QStringLiteral("USR"));
        uid = NextUserNumber(db);
        execute(db, QStringLiteral("INSERT INTO USR (UID, Name, Details, Login, PW) VALUES (?, ?, ?, ?, ?)"),
                {uid, u.name.trimmed(), details, login, hashPassword(u.password.trimmed())});
    }
    // This runs for both new and changed users, so a user who predates some sections gains the
    // missing rows, all off.
    ensureRightsRows(db, uid);
    tx.commit();
    saved.uid = uid;
    return saved;
}

Refusal DeleteUser(const QSqlDatabase &db, qint64 uid, qint64 signedIn)
{
    const QString title = QStringLiteral("Delete");
    // Checked before the transaction, because this depends only on the two arguments.
    if (uid == signedIn)
        return {QStringLiteral("You are signed in as this user, so it cannot be deleted."), title, QString(), MsgIcon::Error};
    Transaction tx(db);
    // The same numbering lock as SaveUser, so the user counts below cannot change between check
    // and delete.
    Dialect::of(db).lockForNumbering(db, QStringLiteral("USR"));
    // Counts the users other than this one; zero means that deleting it would leave nobody able to
    // sign in.
    if (CountRecords(db, QStringLiteral("USR"), QStringLiteral("UID <> ?"), {uid}) == 0)
        return {QStringLiteral("This is the only user: someone must be able to sign in, so it cannot be deleted."), title, QString(), MsgIcon::Error};
    // A manager holds save, edit, delete and reports of the sale masters (section 6).
    const QString manager = QStringLiteral("Sect = 6 AND SV <> 0 AND Edt <> 0 AND Dlt <> 0 AND Rpt <> 0");
    // Refused only when this user is a manager and no other user is. A user who is not a manager
    // can always be deleted here, whatever the other users hold.
    if (CountRecords(db, QStringLiteral("UsrRight"), QStringLiteral("UID = ? AND ") + manager, {uid}) > 0
        && CountRecords(db, QStringLiteral("UsrRight"), QStringLiteral("UID <> ? AND ") + manager, {uid}) == 0)
        return {QStringLiteral("This is the last user with the manager's rights (Master Tables (Sale Related): save, edit, delete "
                               "and reports); give them to another user first."),
                title, QString(), MsgIcon::Error};
    // The user and its rights rows are removed in the same transaction, so neither is left without
    // the other.
    execute(db, QStringLiteral("DELETE FROM USR WHERE UID = ?"), {uid});
    execute(db, QStringLiteral("DELETE FROM UsrRight WHERE UID = ?"), {uid});
    tx.commit();
    return {};
}

Rights UserRights(const QSqlDatabase &db, qint64 uid) { return ReadRights(db, uid); }

void SaveUserRights(const QSqlDatabase &db, qint64 uid, const Rights &rights)
{
    Transaction tx(db);
    // Two administrators saving one user's rights take turns: the missing rows are added once.
    scalar(db, QStringLiteral("SELECT UID FROM USR WHERE UID = ?") + Dialect::of(db).forUpdate(), {uid});
    ensureRightsRows(db, uid);
    Query write(db);
    // The column order here must match the value order in run() below: SV, Dlt, Rpt, Edt, Acc1,
    // Emp. Emp receives the Refund flag.
    write.prepare(QStringLiteral("UPDATE UsrRight SET SV = ?, Dlt = ?, Rpt = ?, Edt = ?, Acc1 = ?, Emp = ? WHERE UID = ? AND Sect = ?"));
    for (int section = 1; section <= kRightsSections; ++section) {
        // Section numbers start at 1, array indexes at 0, so section 1 reads rights[0].
        const SectionRight &r = rights[section - 1];
        write.run({int(r.SV), int(r.DLT), int(r.RPT), int(r.EDT), int(r.Acc1), int(r.Refund), uid, section});
    }
    tx.commit();
}

} // namespace qm::admin
