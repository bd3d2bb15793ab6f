/*
 * Tests the bank functions against one test database made in initTestCase, where a single bank is
 * created and its code kept in m_bank for every test. QtTest runs the slots in the order declared,
 * and later tests rely on earlier ones: runningBalances leaves three March 2025 deposits (900,
 * 250, 500) that the statement and spreadsheet tests count. Tests that add further entries or
 * banks remove them at the end and recompute balances, so the next test starts from the same
 * state. balanceFault checks the stored Bal column by recomputing it independently, and RunTills
 * has two connections save at once to check that each save is either stored whole or refused with
 * nothing written.
 */
#include "accounts/bank.h"
#include "common/spreadsheet.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::accounts;

// Banks and their statements: running balances in date order through
// changes and deletes, two tills adding entries to one bank at once, the
// statement's opening balance, and the statement written as a spreadsheet.
class TestBank : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    qint64 m_bank = 0;

    // Saves a new entry for m_bank as user 1 without setting nbr, so the number stored is the one
    // returned in EntrySaved; refusals come back in its refusal rather than failing the test here.
    EntrySaved entry(const QDate &day, double amount, bool deposit, const QString &detail = QStringLiteral("Takings"))
    {
        BankEntry e;
        e.bank = m_bank;
        e.deposit = deposit;
        e.date = day;
        e.detail = detail;
        e.amount = amount;
        e.user = 1;
        return SaveBankEntry(db(), e);
    }
    // Each entry's balance, in statement order, beside the one worked out by hand.
    QString balanceFault(qint64 bank)
    {
        // Sorts by date and then NBR, the same order in which the balances must run, so an entry
        // added late but dated earlier is checked in its dated place.
        Query q(db());
        q.exec(QStringLiteral("SELECT NBR, Deposite, Withdrawal, Bal FROM BStat WHERE BSNO = ? ORDER BY Dat, NBR"), {bank});
        // Starts from zero, so an opening entry inserted directly by SQL counts as the first
        // deposit like any other row.
        double run = 0;
        while (q.next()) {
            run += q.value(1).toDouble() - q.value(2).toDouble();
            // Near 1e11 a double's spacing is about 1.5e-5, larger than 1e-6, so for the
            // large-balance tests this amounts to exact equality; their whole-unit amounts sum
            // exactly.
            if (std::abs(run - q.value(3).toDouble()) > 1e-6)
                return QStringLiteral("entry %1: %2, not %3").arg(q.value(0).toLongLong()).arg(q.value(3).toDouble()).arg(run);
        }
        // An empty string means every balance matched, which the tests compare against QString().
        return {};
    }

    // One 'BSNO|Name|AccNo|AcTitle|Contact' string per bank, so comparing two lists shows whether
    // any bank was added, removed or had a field changed.
    QStringList bankRows() const
    {
        QStringList rows;
        Query q(db());
        q.exec(QStringLiteral("SELECT BSNO, Name, AccNo, AcTitle, Contact FROM Bank ORDER BY BSNO"));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString()}.join(QLatin1Char('|'));
        return rows;
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        // The returned BankSaved's code is the number given to the new bank; banks() expects the
        // next one to be this code plus one.
        QM_CHECK(m_db->createQuillmark(false));
        BankInfo b{0, false, QStringLiteral("Harbour Savings Bank"), QStringLiteral("00417-22"), QStringLiteral("Quillmark Cafe"),
                   QStringLiteral("0300 555 0100"), {}};
        const BankSaved saved = SaveBank(db(), b);
        QVERIFY(!saved.refusal.refused());
        m_bank = saved.code;
    }
    void cleanupTestCase() { m_db.reset(); }

    void banks()
    {
        // A bank with no account number is refused, and the refusal's title names the field,
        // "Ac/No".
        QCOMPARE(SaveBank(db(), BankInfo{0, false, QStringLiteral("City Bank"), QString(), QStringLiteral("T"), QStringLiteral("1"), {}})
                     .refusal.title,
                 QStringLiteral("Ac/No"));
        const BankSaved second = SaveBank(db(), BankInfo{0, false, QStringLiteral("City Bank"), QStringLiteral("9"), QStringLiteral("T"),
                                                          QStringLiteral("1"), {}});
        // New banks are numbered on from the last one, so the second bank follows m_bank.
        QCOMPARE(second.code, m_bank + 1);
        BankInfo taken = LoadBank(db(), second.code);
        QVERIFY(taken.loaded);
        taken.name = QStringLiteral("City Bank Ltd");
        // A loaded bank saved again is an update: it keeps its code, and only the name changes.
        const BankSaved renamed = SaveBank(db(), taken);
        QVERIFY(!renamed.refusal.refused());
        QCOMPARE(renamed.code, second.code);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Name FROM Bank WHERE BSNO = ?"), {second.code}).toString(), QStringLiteral("City Bank Ltd"));
        // A bank with no entries has a balance of exactly 0.
        QCOMPARE(CurrentBankBalance(db(), second.code), 0.0);
        QVERIFY(!DeleteBank(db(), second.code).refused());
        // Deleting the same bank a second time is refused, because it no longer exists.
        QCOMPARE(DeleteBank(db(), second.code).message, QStringLiteral("Enter a valid Bank  please"));
        // Entries for a bank that is not there are refused.
        BankEntry e;
        e.bank = 99;
        e.detail = QStringLiteral("x");
        e.amount = 5;
        e.date = QDate(2025, 1, 1);
        QCOMPARE(SaveBankEntry(db(), e).refusal.message, QStringLiteral("Bank does not exist. Enter the Bank Name, please"));
        // Nothing was written, and no entries exist yet, which runningBalances relies on.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt(), 0);
    }

    void runningBalances()
    {
        const EntrySaved first = entry(QDate(2025, 3, 1), 1000, true);
        QVERIFY(!first.refusal.refused());
        entry(QDate(2025, 3, 10), 300, false, QStringLiteral("Rent"));
        entry(QDate(2025, 3, 20), 500, true);
        // 1000 - 300 + 500 = 1200.
        QCOMPARE(CurrentBankBalance(db(), m_bank), 1200.0);
        // Entered late, dated between the others: the balances after it move.
        const EntrySaved late = entry(QDate(2025, 3, 5), 250, true, QStringLiteral("Float returned"));
        QCOMPARE(balanceFault(m_bank), QString());
        // In date order the balances become 1000, 1250 (the late entry), 950 after rent, and 1450
        // after the 500.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Bal FROM BStat WHERE NBR = ?"), {late.nbr}).toDouble(), 1250.0);
        QCOMPARE(CurrentBankBalance(db(), m_bank), 1450.0);
        // The first deposit changed, then the rent deleted.
        BankEntry change = LoadBankEntry(db(), m_bank, first.nbr);
        QVERIFY(change.loaded);
        QCOMPARE(change.amount, 1000.0);
        change.detail = QStringLiteral("Takings");
        change.amount = 900;
        change.date = QDate(2030, 1, 1);  // a changed entry keeps its date
        QVERIFY(!SaveBankEntry(db(), change).refusal.refused());
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Dat FROM BStat WHERE NBR = ?"), {first.nbr}).toDate(), QDate(2025, 3, 1));
        // Looked up by detail, since the rent entry's number was not kept when it was saved.
        const qint64 rent = scalar(db(), QStringLiteral("SELECT NBR FROM BStat WHERE Detail = 'Rent'")).toLongLong();
        QVERIFY(!DeleteBankEntry(db(), LoadBankEntry(db(), m_bank, rent)).refused());
        QCOMPARE(balanceFault(m_bank), QString());
        // After the change and the delete: 900 + 250 + 500 = 1650.
        QCOMPARE(CurrentBankBalance(db(), m_bank), 1650.0);
        // A bank that still has entries cannot be deleted; the tests that make their own banks
        // therefore delete the entries first.
        QCOMPARE(DeleteBank(db(), m_bank).message, QStringLiteral("Bank Can not be deleted. Some records are attached to the Bank."));
    }

    // Amounts and banks out of their range are refused with the field's
    // message, nothing written; a large balance in range stays exact.
    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<bool>("otherBank");  // a bank number no bank can have, else the bank of the case
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("deposit");
        QTest::addColumn<QString>("message");  // empty: saved
        QTest::addColumn<double>("balance");   // the bank's balance afterwards
        const QString amount = QStringLiteral("Amount must be a number from 0.00 to 999,999,999.99.");
        const QString beyond = QStringLiteral("The bank's balance must be a number from -99,999,999,999.99 to 99,999,999,999.99. "
                                              "Nothing was saved.");
        // The opening balance of each case: 99,500,000,000, room for 499,999,999.99 more before
        // the balance limit.
        const double start = 99'500'000'000;
        QTest::newRow("1e308") << false << 1e308 << true << amount << start;
        QTest::newRow("infinity") << false << std::numeric_limits<double>::infinity() << false << amount << start;
        QTest::newRow("not a number") << false << std::nan("") << true << amount << start;
        // One billion is a cent above the largest amount allowed.
        QTest::newRow("just over") << false << 1'000'000'000.0 << true << amount << start;
        // The amount is within range, but 99,500,000,000 + 999,999,999 = 100,499,999,999 passes
        // the balance limit.
        QTest::newRow("balance beyond its range") << false << 999'999'999.0 << true << beyond << start;
        QTest::newRow("bank beyond any number") << true << 5.0 << true
                                                << "Bank does not exist. Enter the Bank Name, please" << start;
        // 99,500,000,000 + 499,999,999 = 99,999,999,999, the largest whole balance allowed, held
        // exactly in a double.
        QTest::newRow("a large balance stays exact") << false << 499'999'999.0 << true << QString() << 99'999'999'999.0;
        // A withdrawal from the opening: 99,500,000,000 - 999,999,999 = 98,500,000,001.
        QTest::newRow("and down again") << false << 999'999'999.0 << false << QString() << 98'500'000'001.0;
    }
    void outOfRangeIsRefused()
    {
        QFETCH(bool, otherBank);
        QFETCH(double, amount);
        QFETCH(bool, deposit);
        QFETCH(QString, message);
        QFETCH(double, balance);
        BankSaved bank;
        // Each case has a fresh bank, so one row's saved entry cannot change the next row's
        // balance.
        QM_CHECK(bank = SaveBank(db(), BankInfo{0, false, QStringLiteral("Range Bank"), QStringLiteral("1"), QStringLiteral("T"),
                                                 QStringLiteral("1"), {}}));
        // The opening balance goes in by SQL, as SaveBankEntry would refuse an amount over
        // 999,999,999.99; NextEntryNumber gives it a number no other entry uses.
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO BStat (NBR, BSNO, Dat, Detail, Deposite, Withdrawal, Bal, USR) "
                                              "VALUES (?, ?, ?, 'Opening', 99500000000, 0, 99500000000, 1)"),
                         {NextEntryNumber(db()), bank.code, QDate(2025, 1, 1)}));
        BankEntry e;
        // 99,999,999,999 is beyond any bank code the test creates.
        e.bank = otherBank ? qint64(99'999'999'999) : bank.code;
        e.deposit = deposit;
        e.date = QDate(2025, 1, 2);
        e.detail = QStringLiteral("Range");
        e.amount = amount;
        e.user = 1;
        EntrySaved saved;
        QM_CHECK(saved = SaveBankEntry(db(), e));
        QCOMPARE(saved.refusal.message, message);
        // Two rows when saved (opening and new entry), one when refused (the opening alone).
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat WHERE BSNO = ?"), {bank.code}).toInt(), message.isEmpty() ? 2 : 1);
        QCOMPARE(CurrentBankBalance(db(), bank.code), balance);
        QCOMPARE(balanceFault(bank.code), QString());
        // Entries go first, as a bank with entries cannot be deleted.
        execute(db(), QStringLiteral("DELETE FROM BStat WHERE BSNO = ?"), {bank.code});
        QVERIFY(!DeleteBank(db(), bank.code).refused());
    }

    void statement()
    {
        // Before the first entry the opening balance is 0.
        QCOMPARE(OpeningBalance(db(), m_bank, QDate(2025, 1, 1)), 0.0);
        QCOMPARE(OpeningBalance(db(), m_bank, QDate(2025, 3, 6)), 1150.0);  // 900 + 250
        // From 6 March only the 500 deposit of 20 March remains, the 900 and 250 being counted in
        // the opening balance.
        const StatementTable all = StatementRows(db(), m_bank, QDate(2025, 3, 6), QDate(2025, 3, 31), StatementKind::All);
        QCOMPARE(all.rows.size(), 1);
        // Listed, printed and exported with the user's name under the grid's heading.
        QCOMPARE(all.headers.last(), QStringLiteral("User"));
        // Column 6 holds the user's name, looked up from USR for user 1, who made every entry.
        QCOMPARE(all.rows[0][6].toString(), scalar(db(), QStringLiteral("SELECT Name FROM USR WHERE UID = 1")).toString());
        QVERIFY(!all.rows[0][6].toString().isEmpty());
        // Three deposits: 900, 250 and 500; the only withdrawal, the rent, was deleted.
        QCOMPARE(StatementRows(db(), m_bank, QDate(2025, 3, 1), QDate(2025, 3, 31), StatementKind::Deposits).rows.size(), 3);
        QCOMPARE(StatementRows(db(), m_bank, QDate(2025, 3, 1), QDate(2025, 3, 31), StatementKind::Withdrawals).rows.size(), 0);
    }

    // Every bank name gives a sheet the library takes: a name it would refuse
    // used to leave no sheet, and writing into none crashed the program.
    void spreadsheetSheetNames_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("sheet");
        // An apostrophe at either end of a sheet name is dropped.
        QTest::newRow("apostrophe last") << "Citizens'" << "Citizens";
        QTest::newRow("apostrophe first") << "'Quay Bank" << "Quay Bank";
        // The leading spaces are trimmed, the name is cut to 31 characters, which leaves the
        // apostrophe last, and that apostrophe is dropped, giving 30 characters.
        QTest::newRow("apostrophe at 31 after trimming") << "  Harbour and Quayside Savings C'o-op" << "Harbour and Quayside Savings C";
        // Every character is one a sheet name cannot hold, so nothing is left and the default name
        // is used.
        QTest::newRow("only what a sheet cannot hold") << "[]:*?/\\''" << "Sheet1";
        QTest::newRow("apostrophe inside kept") << "Citizens' Bank" << "Citizens' Bank";
        QTest::newRow("letters beyond 16 bits") << QString::fromUtf8("Caf\xc3\xa9 \xf0\x9f\x8d\xb0 Bank") << QString::fromUtf8("Caf\xc3\xa9 \xf0\x9f\x8d\xb0 Bank");
    }
    void spreadsheetSheetNames()
    {
        QFETCH(QString, bank);
        QFETCH(QString, sheet);
        // SheetName is checked directly, then through a full write with the bank as title.
        QCOMPARE(SheetName(bank), sheet);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("statement.xlsx"));
        const StatementTable t = StatementRows(db(), m_bank, QDate(2025, 3, 1), QDate(2025, 3, 31), StatementKind::All);
        QString error;
        QList<int> told;
        // The progress callback records each 'done' count, so the last one shows the progress
        // reached every row.
        QVERIFY2(WriteSpreadsheet(file, bank, t.headers, t.rows, &error, [&](const QString &, int done, int) { told << done; }),
                 qPrintable(error));
        QCOMPARE(told.last(), int(t.rows.size()));
        QProcess unzip;
        // Reads workbook.xml out of the written file with the unzip tool, which must be on the
        // path.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")});
        QVERIFY(unzip.waitForFinished());
        // The name may be stored XML-escaped; toHtmlEscaped leaves apostrophes alone, so they are
        // escaped separately to match either form.
        QString quoted = sheet.toHtmlEscaped();
        quoted.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
        const QString workbook = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY2(workbook.contains(QStringLiteral("name=\"%1\"").arg(sheet)) || workbook.contains(QStringLiteral("name=\"%1\"").arg(quoted)),
                 qPrintable(workbook));
    }

    // A spreadsheet that cannot be written says why and leaves nothing behind.
    void spreadsheetNotWritten()
    {
        QTemporaryDir dir;
        // The folder does not exist, so the file cannot be opened for writing.
        const QString file = dir.filePath(QStringLiteral("no-such-folder/statement.xlsx"));
        const StatementTable t = StatementRows(db(), m_bank, QDate(2025, 3, 1), QDate(2025, 3, 31), StatementKind::All);
        QString error;
        QVERIFY(!WriteSpreadsheet(file, QStringLiteral("Bank"), t.headers, t.rows, &error));
        QVERIFY2(error.contains(QLatin1String("cannot be written")), qPrintable(error));
        // The write goes through a file with a '.partial' suffix; neither that nor the target may
        // remain.
        QVERIFY(!QFile::exists(file) && !QFile::exists(file + QStringLiteral(".partial")));
        // An earlier file of the name stays whole when a new one fails.
        const QString earlier = dir.filePath(QStringLiteral("earlier.xlsx"));
        QVERIFY(WriteSpreadsheet(earlier, QStringLiteral("Bank"), t.headers, t.rows, &error));
        const qint64 size = QFileInfo(earlier).size();
        // A directory with the partial file's name makes the second write fail before it reaches
        // the earlier file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("earlier.xlsx.partial")));  // the way to it blocked
        QVERIFY(!WriteSpreadsheet(earlier, QStringLiteral("Bank"), t.headers, t.rows, &error));
        QCOMPARE(QFileInfo(earlier).size(), size);
    }

    void spreadsheet()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("statement.xlsx"));
        // The three March deposits, with the first row's detail replaced below.
        StatementTable t = StatementRows(db(), m_bank, QDate(2025, 3, 1), QDate(2025, 3, 31), StatementKind::All);
        // The tab and commas would split the cell in a delimited format; here they must stay in
        // one shared string.
        t.rows.first()[2] = QStringLiteral("Takings\tand tips, 1,234.50");  // a tab stays in its cell
        QString error;
        QVERIFY2(WriteSpreadsheet(file, QStringLiteral("Harbour Savings Bank: March/2025"), t.headers, t.rows, &error), qPrintable(error));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(unzip.waitForFinished());
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(sheet.contains(QLatin1String("<pane ")));  // the header row stays in view
        // One row element per entry, plus one for the headings.
        QCOMPARE(int(sheet.count(QLatin1String("<row "))), int(t.rows.size()) + 1);
        // The 900 deposit is written as a numeric value.
        QVERIFY(sheet.contains(QLatin1String("<v>900</v>")));  // a number cell, not text
        QVERIFY(sheet.contains(QLatin1String("<cols>")));
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")});
        QVERIFY(unzip.waitForFinished());
        QVERIFY(QString::fromUtf8(unzip.readAllStandardOutput()).contains(QLatin1String("name=\"Harbour Savings Bank March2025\"")));
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
        QVERIFY(unzip.waitForFinished());
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(strings.contains(QLatin1String("Takings\tand tips, 1,234.50")));
        // The headings are the grid's own, so the 'Deposite' column keeps its spelling.
        QVERIFY(strings.contains(QLatin1String("Deposite")));
    }

    void takenChangedElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");  // what another till did to the entry after it was taken
        QTest::addColumn<bool>("deleting");      // this till then deletes it, else saves a change
        QTest::newRow("changed, then saved") << QStringLiteral("UPDATE BStat SET Deposite = 2500 WHERE NBR = ?") << false;
        QTest::newRow("deleted, then saved") << QStringLiteral("DELETE FROM BStat WHERE NBR = ?") << false;
        QTest::newRow("changed, then deleted") << QStringLiteral("UPDATE BStat SET Detail = 'Cheque 118' WHERE NBR = ?") << true;
    }
    void takenChangedElsewhereIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleting);
        // 250.6 also checks that loading an entry keeps its fractions.
        const EntrySaved saved = entry(QDate(2025, 5, 1), 250.6, true, QStringLiteral("Float"));
        BankEntry taken = LoadBankEntry(db(), m_bank, saved.nbr);
        QCOMPARE(taken.amount, 250.6);
        // Another till's change, made directly after this copy was loaded.
        execute(db(), meanwhile, {saved.nbr});
        // Count and deposit total are taken after that change, so any write by the refused save or
        // delete would show.
        const int rows = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt();
        const double total = scalar(db(), QStringLiteral("SELECT COALESCE(SUM(Deposite), 0) FROM BStat")).toDouble();
        taken.amount = 300;
        const Refusal r = deleting ? DeleteBankEntry(db(), taken) : SaveBankEntry(db(), taken).refusal;
        QCOMPARE(r.message, ChangedElsewhereMessage(QStringLiteral("Entry %1 of this bank").arg(saved.nbr)));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt(), rows);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COALESCE(SUM(Deposite), 0) FROM BStat")).toDouble(), total);
        // The direct delete does not move later balances, so they are recomputed for the tests
        // that follow.
        execute(db(), QStringLiteral("DELETE FROM BStat WHERE NBR = ?"), {saved.nbr});
        QM_CHECK(RecalcBankBalances(db(), m_bank));
    }

    void takenBankChangedElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("renamed") << QStringLiteral("UPDATE Bank SET Name = 'Harbour Bank' WHERE BSNO = ?");
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM Bank WHERE BSNO = ?");
    }
    void takenBankChangedElsewhereIsRefused()
    {
        QFETCH(QString, meanwhile);
        const BankSaved added = SaveBank(db(), BankInfo{0, false, QStringLiteral("Dock Bank"), QStringLiteral("7"), QStringLiteral("T"),
                                                         QStringLiteral("1"), {}});
        BankInfo taken = LoadBank(db(), added.code);
        // In the 'deleted' row the bank is gone, and the cleanup delete at the end removes
        // nothing.
        execute(db(), meanwhile, {added.code});
        const QStringList before = bankRows();
        taken.contact = QStringLiteral("0300 1");
        QCOMPARE(SaveBank(db(), taken).refusal.message, ChangedElsewhereMessage(QStringLiteral("Bank %1").arg(added.code)));
        QCOMPARE(bankRows(), before);
        execute(db(), QStringLiteral("DELETE FROM Bank WHERE BSNO = ?"), {added.code});
    }

    void twoTillsSaveOneTakenEntry()
    {
        // Both tills took the same entry; both save a change at once: one is
        // stored, the other refused with nothing written.
        const EntrySaved saved = entry(QDate(2025, 5, 2), 100, true, QStringLiteral("Float"));
        const int rounds = 10;
        // Each till, in every round, loads the entry and then calls meet before saving, so both
        // saves work from the same loaded copy.
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            BankEntry e = LoadBankEntry(t.db, m_bank, saved.nbr);
            // A different amount per till and round, e.g. till 2 in round 3 saves 2003.
            e.amount = 1000 * t.number + t.round;
            e.user = t.number;
            t.meet();
            return TillOutcome::of(SaveBankEntry(t.db, e).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Exactly one save per round: ten rounds give ten saves and ten refusals.
        QCOMPARE(r.saves, rounds);
        QCOMPARE(r.refusals, QStringList(rounds, ChangedElsewhereMessage(QStringLiteral("Entry %1 of this bank").arg(saved.nbr))));
        // The entry is still one row; no save added a copy.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat WHERE NBR = ?"), {saved.nbr}).toInt(), 1);
        QCOMPARE(balanceFault(m_bank), QString());
        execute(db(), QStringLiteral("DELETE FROM BStat WHERE NBR = ?"), {saved.nbr});
        QM_CHECK(RecalcBankBalances(db(), m_bank));
    }

    void twoTillsFillTheBalanceToItsLimit()
    {
        // Room for nine deposits of 100 below the largest balance: two tills
        // depositing ten each at once save nine between them, never one more.
        BankSaved bank;
        QM_CHECK(bank = SaveBank(db(), BankInfo{0, false, QStringLiteral("Full Bank"), QStringLiteral("2"), QStringLiteral("T"),
                                                 QStringLiteral("2"), {}}));
        // Opening at 99,999,999,000 leaves 999.99 below the limit: nine deposits of 100 make
        // 99,999,999,900, and a tenth would reach 100,000,000,000.
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO BStat (NBR, BSNO, Dat, Detail, Deposite, Withdrawal, Bal, USR) "
                                              "VALUES (?, ?, ?, 'Opening', 99999999000, 0, 99999999000, 1)"),
                         {NextEntryNumber(db()), bank.code, QDate(2025, 1, 1)}));
        const TillsResult r = RunTills(m_db->source(), 2, 10, [&](Till &t) {
            BankEntry e;
            e.bank = bank.code;
            e.date = QDate(2025, 1, 2);
            e.detail = QStringLiteral("Till %1").arg(t.number);
            e.amount = 100;
            e.user = t.number;
            t.meet();
            const EntrySaved s = SaveBankEntry(t.db, e);
            return TillOutcome::of(s.refusal, s.nbr);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Twenty attempts in all: nine saved and eleven refused.
        QCOMPARE(r.saves, 9);
        QCOMPARE(r.refusals.size(), 11);
        // The opening plus the nine deposits.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat WHERE BSNO = ?"), {bank.code}).toInt(), 10);
        QCOMPARE(CurrentBankBalance(db(), bank.code), 99'999'999'900.0);
        QCOMPARE(balanceFault(bank.code), QString());
        execute(db(), QStringLiteral("DELETE FROM BStat WHERE BSNO = ?"), {bank.code});
        QVERIFY(!DeleteBank(db(), bank.code).refused());
    }

    void twoTillsAddEntries()
    {
        // Two tills add 20 entries each to the bank at the same time: every
        // entry kept under its own number, every balance right.
        const int before = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt();
        const TillsResult r = RunTills(m_db->source(), 2, 20, [&](Till &t) {
            BankEntry e;
            // Both tills propose the same number; the count of distinct numbers below shows the
            // save moves one of them to another number rather than overwriting or refusing.
            e.nbr = NextEntryNumber(t.db);  // the same proposal on both tills
            e.bank = m_bank;
            // Mixes deposits and withdrawals, depending on till and round, so the running balances
            // go both ways.
            e.deposit = (t.round + t.number) % 3 != 0;
            e.date = QDate(2025, 4, 1 + t.round);
            e.detail = QStringLiteral("Till %1 entry %2").arg(t.number).arg(t.round);
            e.amount = 10 + t.round;
            e.user = t.number;
            t.meet();
            const EntrySaved s = SaveBankEntry(t.db, e);
            return TillOutcome::of(s.refusal, s.nbr);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        QCOMPARE(r.saves, 40);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt(), before + 40);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(DISTINCT NBR) FROM BStat")).toInt(), before + 40);
        QCOMPARE(balanceFault(m_bank), QString());
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBank)
#include "tst_bank.moc"
