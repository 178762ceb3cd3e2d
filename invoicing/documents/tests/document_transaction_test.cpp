/*
 * Checks that a document write is all or nothing, across its lines, its header and the register's
 * counter. Most tests build on disk what an interrupted write leaves, which is some rows plus a
 * journal file, then run recovery and read the files again. Recovery either completes the document
 * or takes its lines back, depending on whether the header got to the file, and removes the
 * journal. The last two tests use a live data module instead, to cover an explicit rollback and a
 * header that cannot be saved.
 */
#include "invoicing/documents/DocumentTransaction.h"
#include "qx/FieldNames.h"

#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/documents/tests/InvoiceRulesFixture.h"

#include <QFile>

namespace qx::test {
namespace {

class DocumentTransactionTest : public InvoiceRulesFixture {
protected:
    // The journal a writer killed between its commits leaves behind.
    void leaveJournal(qint64 number, bool created, const char *name = "NAGFAKS.zapis.1.1.1")
    {
        QFile f(fin(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // NOWY is written last, so a journal without it is known to be cut short. Its value tells
        // a new document (1), whose counter must still move, from a change to an existing one (0).
        f.write(QStringLiteral("RD=AT\nROK=2026\nMC=\nNRD=%1\nNOWY=%2\n").arg(number).arg(created ? 1 : 0).toUtf8());
    }

    // A line written straight to the file, as a commit of the lines alone leaves it.
    void writeLine(qint64 number, int position, const char *net)
    {
        Table l;
        ASSERT_TRUE(l.open(fin(QStringLiteral("POZFAKS.DB"))));
        l.insert();
        l.setValue(fld::RD, QStringLiteral("AT"));
        l.setValue(fld::ROK, QStringLiteral("2026"));
        l.setValue(fld::MC, QString());
        l.setValue(fld::NRD, number);
        l.setValue(fld::AUTO, 0);
        l.setValue(fld::POZ, position);
        l.setValue(fld::SVAT, QStringLiteral("23"));
        l.setMoney(fld::WNETTO, money(net));
        // Decimal(23, 2) is 0.23, so a net of 10.00 gets VAT 2.30 and gross 12.30. The header is
        // not touched, which leaves its totals for recovery to work out.
        l.setMoney(fld::VAT, round2(money(net).toDecimal() * Decimal(23, 2)));
        l.setMoney(fld::WBRUTTO, money(net) + round2(money(net).toDecimal() * Decimal(23, 2)));
        ASSERT_TRUE(l.post()) << qPrintable(l.lastError());
    }

    // Opens the register table afresh on each call, so the result is what the file holds and not
    // what a cursor of the data module remembers.
    qint64 counter() const
    {
        Table rd;
        rd.open(fin(QStringLiteral("RD.DB")));
        rd.locate({QStringLiteral("RD")}, {QStringLiteral("AT")});
        return rd.integer(RegisterMaintenance::counterField(QString()));
    }

    int journalsLeft() const { return int(DocumentTransaction::journals(fin(QString())).size()); }
};

// With no header there is nothing to complete, so recovery deletes both lines and the counter
// stays at 0, leaving number 1 free for the next document.
TEST_F(DocumentTransactionTest, LinesWhoseHeaderNeverReachedTheFileAreTakenBack)
{
    writeLine(1, 1, "10.00");
    writeLine(1, 2, "5.00");
    leaveJournal(1, true);
    ASSERT_TRUE(DocumentTransaction::recover(*dm));
    EXPECT_TRUE(storedLines(QStringLiteral("AT"), 1).isEmpty());
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(journalsLeft(), 0);
}

TEST_F(DocumentTransactionTest, AHeaderOnFileGetsItsTotalsAndItsCounter)
{
    // The lines and the header of a new document committed, the counter not.
    openDocument(QStringLiteral("AT"), 1);
    writeLine(1, 1, "10.00");
    writeLine(1, 2, "5.00");
    leaveJournal(1, true);
    ASSERT_TRUE(DocumentTransaction::recover(*dm));
    const Stored h = storedHeader(QStringLiteral("AT"), 1);
    // The sums come from the two stored lines: VAT 2.30 + 1.15 = 3.45 on a net of 15.00.
    EXPECT_EQ(h.net, money("15.00"));
    EXPECT_EQ(h.vat, money("3.45"));
    EXPECT_EQ(h.gross, money("18.45"));
    EXPECT_EQ(storedLines(QStringLiteral("AT"), 1).size(), 2);
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(journalsLeft(), 0);
}

TEST_F(DocumentTransactionTest, ALineSavedWithoutItsTotalsGetsThem)
{
    // Number 4 differs from the counter's 0, so a recovery that wrongly moved the counter would
    // show below.
    openDocument(QStringLiteral("AT"), 4);
    writeLine(4, 1, "2.00");
    leaveJournal(4, false);
    ASSERT_TRUE(DocumentTransaction::recover(*dm));
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 4).gross, money("2.46"));
    // A line saved in the editor does not move the counter.
    EXPECT_EQ(counter(), 0);
}

// The stored rows are the same as in the first test, a line without a header, but here the line
// must stay: an incomplete journal gives no ground for deleting anything. The journal itself is
// still removed.
TEST_F(DocumentTransactionTest, AJournalCutShortWhileWrittenChangesNothing)
{
    writeLine(1, 1, "10.00");
    QFile f(fin(QStringLiteral("NAGFAKS.zapis.2.2.2")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RD=AT\nROK=2026\nMC=\nNRD=1\n"); // its commits never began
    f.close();
    ASSERT_TRUE(DocumentTransaction::recover(*dm));
    EXPECT_EQ(storedLines(QStringLiteral("AT"), 1).size(), 1);
    EXPECT_EQ(journalsLeft(), 0);
}

TEST_F(DocumentTransactionTest, TheNextStartFinishesAnInterruptedWrite)
{
    writeLine(1, 1, "10.00");
    leaveJournal(1, true);
    // The old module is destroyed first; assigning alone would build the new one while the old one
    // still had the files open.
    dm.reset();
    dm = std::make_unique<InvoicingDataModule>(ctx);
    ASSERT_TRUE(dm->start());
    EXPECT_TRUE(storedLines(QStringLiteral("AT"), 1).isEmpty());
    EXPECT_EQ(journalsLeft(), 0);
}

TEST_F(DocumentTransactionTest, ARollbackLeavesNothingAndRereadsTheCursors)
{
    // Opened before the transaction begins, so the rollback undoes the line and the totals but
    // keeps the header itself, with a zero gross.
    openDocument(QStringLiteral("AT"), 1);
    DocumentTransaction t(*dm, DocumentTransaction::Scope::Document);
    ASSERT_TRUE(t.begin());
    addLine(QStringLiteral("23"), 2, "10.00");
    // 2 x 10.00 plus 4.60 VAT. The cursor shows the new total inside the transaction, so the
    // checks after the rollback prove that it was read again.
    EXPECT_EQ(dm->headers.money(fld::KWOTA), money("24.60"));
    t.rollback();
    EXPECT_TRUE(storedLines(QStringLiteral("AT"), 1).isEmpty());
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 1).gross, Money());
    EXPECT_EQ(dm->headers.money(fld::KWOTA), Money());
    EXPECT_TRUE(dm->lines.isEmpty());
}

// A line typed in the editor and its header's totals are saved together: when the header
// cannot be saved (another program changed it), the line is not saved either.
TEST_F(DocumentTransactionTest, ALineIsNotSavedWithoutItsTotals)
{
    openDocument(QStringLiteral("AT"), 1);
    addLine(QStringLiteral("23"), 1, "10.00");
    ASSERT_EQ(storedHeader(QStringLiteral("AT"), 1).gross, money("12.30"));
    {
        // A second Table changes the same header row, so the copy held by the data module is out
        // of date and its next save of the totals is refused.
        Table other;
        ASSERT_TRUE(other.open(fin(QStringLiteral("NAGFAKS.DB"))));
        ASSERT_TRUE(other.locate({QStringLiteral("NRD")}, {1}));
        ASSERT_TRUE(other.edit());
        other.setValue(fld::ONAZ1, QStringLiteral("Zmieniony gdzie indziej"));
        ASSERT_TRUE(other.post());
    }
    addLine(QStringLiteral("23"), 1, "5.00");
    // Only the 10.00 line remains and the header still agrees with it: the refused header took the
    // 5.00 line back too.
    EXPECT_EQ(storedLines(QStringLiteral("AT"), 1).size(), 1);
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 1).gross, money("12.30"));
    EXPECT_FALSE(messages.messages().empty());
}

} // namespace
} // namespace qx::test
