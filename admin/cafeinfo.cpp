/*
 * Reads and saves the café's identity and options in the Info table and stores its logo. Loading
 * reads through CafeSettings and marks row 2's Valu1 where it is null. Saving checks the fields
 * first, then writes everything in one transaction and only afterwards changes this process's
 * money decimals. The logo is copied to the workstation's logo folder through a temporary file and
 * then stored in row 1. The "LINK SERVER" option is row 2's Valu2, read and written as the text
 * "1" or "0".
 */
#include "admin/cafeinfo.h"
#include "common/money.h"
#include "common/cafesettings.h"
#include "common/helpers.h"
#include "common/workstation.h"
#include "db/query.h"
#include "db/transaction.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::admin {

CafeInfo LoadCafeInfo(const QSqlDatabase &db)
{
    const CafeSettings s(db);
    // Only a null text, one never stored, shows as "..."; an empty but stored text stays empty.
    auto shown = [](const QString &v) { return v.isNull() ? QStringLiteral("...") : v; };
    CafeInfo info{shown(s.cafeName()), shown(s.address()), shown(s.phone()), s.taxRegistration(), s.moneyDecimals()};
    // This runs after the settings were read, so the returned info does not see it; only a null
    // Valu1 is touched, so repeated loads change nothing further.
    execute(db, QStringLiteral("UPDATE Info SET Valu1 = '1' WHERE NBR = 2 AND Valu1 IS NULL"));
    return info;
}

namespace {
// Every refusal here carries the Information title and the error icon, and names the field at
// fault.
Refusal refuse(const QString &message, const QString &field)
{
    return {message, QStringLiteral("Information"), field, MsgIcon::Error};
}
} // namespace

Refusal SaveCafeInfo(const QSqlDatabase &db, const CafeInfo &info)
{
    // The checks run in this order and stop at the first failure, so only one missing field is
    // reported; text of spaces alone counts as missing.
    if (info.name.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter Clinic Name Please"), QStringLiteral("name"));
    if (info.address.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter Clinic Address Please"), QStringLiteral("address"));
    if (info.contact.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter Clinic Contacts Please"), QStringLiteral("contact"));
    if (!IsMoneyDecimals(info.moneyDecimals))
        return refuse(QStringLiteral("The café's money has 0, 2 or 3 decimals."), QStringLiteral("moneyDecimals"));
    // The transaction opens before the decimals are read, so the check against stored sales and
    // the writes share it; each refusal below returns before the commit.
    Transaction tx(db);
    const CafeSettings s(db);
    const int before = s.moneyDecimals();
    // Example: stored 3, requested 2, with any InvM row, is refused; 2 to 3 is always allowed;
    // with InvM empty any of 0, 2 or 3 passes.
    if (info.moneyDecimals < before && CountRecords(db, QStringLiteral("InvM"), QStringLiteral("1 = 1")) > 0)
        return refuse(QStringLiteral("Sales are stored with %1 decimals: the café's money cannot have fewer now.").arg(before),
                      QStringLiteral("moneyDecimals"));
    s.setCafeName(info.name);
    s.setAddress(info.address);
    s.setPhone(info.contact);
    s.setTaxRegistration(info.taxLine.trimmed());
    // The decimals are written only when they change.
    if (info.moneyDecimals != before)
        s.setMoneyDecimals(info.moneyDecimals);
    tx.commit();
    // After the commit, so this process takes the new decimals only when the save went through.
    SetMoneyDecimals(info.moneyDecimals);
    return {};
}

bool StoreLogo(const QSqlDatabase &db, const QString &file, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(QDir::toNativeSeparators(file), in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (bytes.isEmpty()) {
        *error = QStringLiteral("%1 is empty.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    // Any suffix other than "jpeg" (png, none, ...) gets the .jpg name; the bytes are copied as
    // they are, not converted.
    const QString extension = QFileInfo(file).suffix().toLower() == QLatin1String("jpeg") ? QStringLiteral("jpeg") : QStringLiteral("jpg");
    const QDir folder(workstation::logoFolder());
    // The result of mkpath is not checked: a folder that cannot be made shows up as the write
    // below failing.
    QDir().mkpath(folder.path());
    const QString target = folder.filePath(QStringLiteral("VodoVodu.") + extension);
    // Copied whole to a new name first, so a failed copy leaves the old logo in place.
    const QString partial = target + QStringLiteral(".part");
    // Clears a partial file left behind by an earlier failed copy.
    QFile::remove(partial);
    QFile out(partial);
    // A short write fails this as well as a failed open or flush.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(partial), out.errorString());
        out.remove();
        return false;
    }
    out.close();
    // QFile::rename does not replace an existing file, so the target is removed first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // The printed pages prefer .jpg: the other extension's file goes.
    QFile::remove(folder.filePath(extension == QLatin1String("jpg") ? QStringLiteral("VodoVodu.jpeg") : QStringLiteral("VodoVodu.jpg")));
    // The database is written only after the file copy succeeded; row 1 is created when missing so
    // the UPDATE has a row to change.
    Transaction tx(db);
    if (CountRecords(db, QStringLiteral("Info"), QStringLiteral("NBR = 1")) == 0)
        execute(db, QStringLiteral("INSERT INTO Info (NBR) VALUES (1)"));
    // FileLength holds the byte count as text.
    execute(db, QStringLiteral("UPDATE Info SET Des1 = 'Logo', Picture = ?, FileLength = ? WHERE NBR = 1"),
            {bytes, QString::number(bytes.size())});
    tx.commit();
    return true;
}

QByteArray StoredLogo(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT Picture FROM Info WHERE NBR = 1")).toByteArray();
}

bool LinkServer(const QSqlDatabase &db)
{
    // Writing before reading makes a missing value read as off; only a value that Val turns into 1
    // counts as on.
    execute(db, QStringLiteral("UPDATE Info SET Valu2 = '0' WHERE NBR = 2 AND Valu2 IS NULL"));
    return Val(scalar(db, QStringLiteral("SELECT Valu2 FROM Info WHERE NBR = 2")).toString()) == 1;
}

void SetLinkServer(const QSqlDatabase &db, bool on)
{
    // Written as the same "1"/"0" texts that LinkServer reads.
    execute(db, QStringLiteral("UPDATE Info SET Valu2 = ? WHERE NBR = 2"), {on ? QStringLiteral("1") : QStringLiteral("0")});
}

} // namespace qm::admin
