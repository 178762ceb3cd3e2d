/*
 * Checks how documents get, keep and change their numbers, each fixture test on a fresh company
 * tree. Registers, counters and already numbered headers are written first, then saveNewDocument
 * leaves an unnumbered header under the cursor of dm->headers, and assign or changeNumber works on
 * that row. Results are read from the return value, the header, the register's counter and the
 * recorded messages. Since the message sink is shared by all steps of a test, it is cleared and
 * the reply queued just before the call under test. The last test leaves the fixture aside and
 * runs two separate processes on one tree.
 */
#include "foundation/core/TextHelpers.h"
#include "qx/FieldNames.h"
#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/registers/tests/NumberingFixture.h"

#include <QProcess>
#include <QSet>

using namespace qx;

namespace {

// Compared with the shown message character by character, the \r line breaks included, so the
// wording has to change here whenever it changes in the program.
const QString kQuestion = QStringLiteral("Numerator jest niezgodny z numeracją dokumnetów.\r\rCzy poprawić numerator ?");

class DocumentNumberingTest : public test::NumberingFixture {};

} // namespace

// Runs assign for combinations of counter, existing numbers and reply. With counter 10, documents
// 1 to 5 and the reply No, the last number 5 disagrees with 10, the counter is kept, and the
// document gets 11. With Yes the counter is first brought back to 5, so the document gets 6.
TEST_F(DocumentNumberingTest, NumberAtTheFirstSave)
{
    // Each case works in a register of its own (A1.. monthly: April documents use NR4; E1..
    // yearly: NR). "answer" is the reply to the counter question, asked only when the counter
    // and the register's last number disagree.
    const struct {
        const char *name;
        bool monthly;
        qint64 counter;
        // These are posted directly as headers and leave the counter as it is, which is how a row
        // makes the two disagree.
        QList<qint64> existing; // numbers in the document's month (yearly: blank month)
        // Empty means that no question may appear at all; the message count is checked against it.
        std::optional<MessageAnswer> answer;
        qint64 expected;
        // Equal to the number given in every row, even when a higher one exists: 8 fills the gap
        // before 9 and the counter stays at 8.
        qint64 counterAfter;
    } cases[] = {
        {"first document", true, 0, {}, {}, 1, 1},
        {"counter and documents agree", true, 7, {1, 2, 3, 4, 5, 6, 7}, {}, 8, 8},
        {"counter behind, corrected", true, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9}, MessageAnswer::Yes, 10, 10},
        {"counter behind, kept: its number is taken, the next free one is given", true, 7,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}, MessageAnswer::No, 10, 10},
        {"counter behind, kept: its number is free", true, 7, {1, 2, 3, 4, 5, 6, 7, 9}, MessageAnswer::No, 8, 8},
        {"counter ahead, corrected", true, 10, {1, 2, 3, 4, 5}, MessageAnswer::Yes, 6, 6},
        {"counter ahead, kept", true, 10, {1, 2, 3, 4, 5}, MessageAnswer::No, 11, 11},
        {"counter cleared with documents left: no question, number 1 is taken", true, 0, {1, 2, 3}, {}, 4, 4},
        {"yearly register", false, 3, {1, 2, 3}, {}, 4, 4},
        {"yearly register, counter behind", false, 1, {1, 2, 3}, MessageAnswer::Yes, 4, 4},
        {"yearly register, first document", false, 0, {}, {}, 1, 1},
    };
    // Runs on across both kinds of register, so a code is never reused and no row sees the
    // documents of another.
    int registerNumber = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = (c.monthly ? QStringLiteral("A") : QStringLiteral("E")) + QString::number(++registerNumber);
        addRegister(code, c.monthly);
        // The null month of a yearly register is turned into an empty text by numbersIn, because a
        // null key would match nothing.
        const QString month = c.monthly ? QStringLiteral("04") : QString();
        const QString counterField = c.monthly ? QStringLiteral("NR4") : QStringLiteral("NR");
        setCounter(code, counterField, c.counter);
        for (qint64 n : c.existing)
            addDocuments(code, month, {n});
        saveNewDocument(code);
        ASSERT_EQ(dm->headers.string(fld::MC), month);
        // Drops whatever the saving reported, so that the count below covers assign alone.
        messages.clear();
        if (c.answer)
            messages.queueAnswer(*c.answer);

        EXPECT_EQ(numbering->assign(dm->headers), c.expected);
        EXPECT_EQ(dm->headers.integer(fld::NRD), c.expected);
        EXPECT_EQ(counter(code, counterField), c.counterAfter);
        ASSERT_EQ(messages.messages().size(), c.answer ? 1u : 0u) << qPrintable(messages.texts().join(QLatin1Char('|')));
        if (c.answer) {
            EXPECT_EQ(messages.messages()[0].text, kQuestion);
            EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
            EXPECT_EQ(messages.messages()[0].buttons, MessageButtons::YesNo);
        }
        // Every number of the month is there once.
        const QList<qint64> numbers = numbersIn(code, month);
        // A set drops repeats, so equal sizes mean that no number occurs twice. Numbers 1 to 7 and
        // 9 with the new 8 give nine in both.
        EXPECT_EQ(QSet<qint64>(numbers.begin(), numbers.end()).size(), numbers.size());
    }
}

// A second assign on a numbered header returns the same number and leaves NR4 at 1 rather than
// moving it to 2, so repeating the call uses up no number.
TEST_F(DocumentNumberingTest, NumberedDocumentKeepsItsNumber)
{
    saveNewDocument(QStringLiteral("AFV"));
    ASSERT_EQ(numbering->assign(dm->headers), 1);
    EXPECT_EQ(numbering->assign(dm->headers), 1);
    EXPECT_EQ(counter(QStringLiteral("AFV"), QStringLiteral("NR4")), 1);
}

TEST_F(DocumentNumberingTest, EachMonthHasItsOwnCounter)
{
    // Counters NRm = m with no documents: every month asks, and "No" keeps its own counter.
    for (int m = 1; m <= 12; ++m)
        setCounter(QStringLiteral("AFV"), QStringLiteral("NR%1").arg(m), m);
    // A value no month reaches, so a write to the yearly counter by monthly numbering would show
    // at the end.
    setCounter(QStringLiteral("AFV"), QStringLiteral("NR"), 50);
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        // The working date is in April, so the month has to follow the typed date: m = 3 gives
        // 2026.03.05, and MC must become 03 before the number is assigned.
        saveNewDocument(QStringLiteral("AFV"), QStringLiteral("2026.%1.05").arg(m, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(dm->headers.string(fld::MC), text::zeroPadded(m, 2));
        messages.queueAnswer(MessageAnswer::No);
        EXPECT_EQ(numbering->assign(dm->headers), m + 1);
    }
    // Read only after all twelve documents are numbered, so a later month that disturbed an
    // earlier counter is caught too. Month 3 started at 3 and must stand at 4.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(counter(QStringLiteral("AFV"), QStringLiteral("NR%1").arg(m)), m + 1) << m;
    EXPECT_EQ(counter(QStringLiteral("AFV"), QStringLiteral("NR")), 50);
}

TEST_F(DocumentNumberingTest, OtherMonthsRegistersAndYearsDoNotCount)
{
    // Both ranges contain number 1. If either counted for April in AFV, 1 would be taken and the
    // new document would get another number.
    addDocumentRange(QStringLiteral("AFV"), QStringLiteral("03"), 1, 5);  // March
    addDocumentRange(QStringLiteral("AFW"), QStringLiteral("04"), 1, 5);  // another register
    {
        // Written by hand because addDocuments always stores the year 2026.
        Table h;
        ASSERT_TRUE(h.open(dm->headers.filePath()));
        h.insert(); // last year's April document in this file
        h.setValue(fld::RD, QStringLiteral("AFV"));
        h.setValue(fld::ROK, QStringLiteral("2025"));
        h.setValue(fld::MC, QStringLiteral("04"));
        h.setValue(fld::NRD, 30);
        ASSERT_TRUE(h.post());
    }
    saveNewDocument(QStringLiteral("AFV"));
    EXPECT_EQ(numbering->assign(dm->headers), 1);
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
}

// Each production register continues from its own last document, whatever its counter says, and no
// question is asked.
TEST_F(DocumentNumberingTest, ProductionRegistersFollowTheirOwnDocumentsOnly)
{
    addRegister(QStringLiteral("PW"), false);
    addRegister(QStringLiteral("PWk"), false);
    setCounter(QStringLiteral("PW"), QStringLiteral("NR"), 40); // never used by production registers
    // The counter of PWk stays at the 0 set by addRegister, so the 11 expected below can come only
    // from its documents.
    addDocumentRange(QStringLiteral("PWk"), QString(), 1, 10);

    // The two registers alternate, and one code is the beginning of the other, so documents
    // matched by prefix or a shared sequence would give wrong numbers from the third step on.
    const struct {
        const char *code;
        qint64 expected;
    } steps[] = {{"PW", 1}, {"PW", 2}, {"PWk", 11}, {"PW", 3}, {"PWk", 12}};
    for (const auto &s : steps) {
        saveNewDocument(QString::fromLatin1(s.code));
        EXPECT_EQ(numbering->assign(dm->headers), s.expected) << s.code;
    }
    // Counter 40 against a last number of 0 to 3 would raise the question in an ordinary register.
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(counter(QStringLiteral("PW"), QStringLiteral("NR")), 40);
    EXPECT_EQ(numbersIn(QStringLiteral("PW"), QString()), (QList<qint64>{1, 2, 3}));
}

// Even with monthly numbering switched on, a June date leaves MC blank here, whereas in AFV the
// same typing moves the document to the month of its date.
TEST_F(DocumentNumberingTest, ProductionDocumentsKeepTheirMonthWhenTheDateChanges)
{
    addRegister(QStringLiteral("PW"), true);
    saveNewDocument(QStringLiteral("PW"), QStringLiteral("2026.06.01"));
    EXPECT_EQ(dm->headers.string(fld::MC), QString());
}

// Every row starts from the same state: April holds 1, 2 and the new document 3, March holds 7. A
// refused change must leave the header and both counters as they were; an accepted one moves only
// NR.
TEST_F(DocumentNumberingTest, ChangeOfNumber)
{
    const struct {
        const char *name;
        qint64 newNumber;
        // Stored in AUTO of the entry; either kind blocks the change.
        int entryKind; // -1: none; 0: a line; 1: a payment entry
        DocumentNumbering::Change result;
        // An empty text means that no message may be shown.
        const char *message;
    } cases[] = {
        {"free number", 20, -1, DocumentNumbering::Change::Changed, ""},
        {"same number", 3, -1, DocumentNumbering::Change::Changed, ""},
        {"number of another April document", 2, -1, DocumentNumbering::Change::NumberTaken, "Faktura o tym numerze już istnieje !!"},
        {"number used in March only", 7, -1, DocumentNumbering::Change::Changed, ""},
        {"document with a line", 20, 0, DocumentNumbering::Change::HasLines, "Musisz usunąć wszystkie pozycje na fakturze przed zmianą numeru !!"},
        {"document with a payment entry", 20, 1, DocumentNumbering::Change::HasLines, "Musisz usunąć wszystkie pozycje na fakturze przed zmianą numeru !!"},
        {"zero", 0, -1, DocumentNumbering::Change::Invalid, "Numer dokumentu musi być liczbą większą od zera."},
    };
    int registerNumber = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("A") + QString::number(++registerNumber);
        addRegister(code, true);
        addDocuments(code, QStringLiteral("04"), {1, 2});
        addDocuments(code, QStringLiteral("03"), {7});
        // Agrees with the last April number, so assign gives 3 without a question that nobody has
        // queued a reply for.
        setCounter(code, QStringLiteral("NR4"), 2);
        // Differs from every number in the table, so it shows whether the change wrote to NR.
        setCounter(code, QStringLiteral("NR"), 9);
        saveNewDocument(code);
        ASSERT_EQ(numbering->assign(dm->headers), 3);
        // The entry belongs to the document through RD, ROK, MC and NRD, so these must repeat the
        // header's key with its number 3.
        if (c.entryKind >= 0) {
            Table l;
            ASSERT_TRUE(l.open(dm->lines.filePath()));
            l.insert();
            for (const auto &[field, value] : {std::pair<const char *, QVariant>{"RD", code},
                                               {"ROK", QStringLiteral("2026")}, {"MC", QStringLiteral("04")},
                                               {"NRD", 3}, {"AUTO", c.entryKind}, {"POZ", 1}})
                l.setValue(QLatin1String(field), value);
            ASSERT_TRUE(l.post());
        }
        messages.clear();

        EXPECT_EQ(numbering->changeNumber(dm->headers, c.newNumber), c.result);
        const bool changed = c.result == DocumentNumbering::Change::Changed;
        EXPECT_EQ(dm->headers.integer(fld::NRD), changed ? c.newNumber : 3);
        // The yearly counter takes the new number; the monthly ones are left alone.
        EXPECT_EQ(counter(code, QStringLiteral("NR")), changed ? c.newNumber : 9);
        EXPECT_EQ(counter(code, QStringLiteral("NR4")), 3);
        if (*c.message) {
            ASSERT_EQ(messages.messages().size(), 1u);
            EXPECT_EQ(messages.messages()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
        } else {
            EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
        }
        const QList<qint64> april = numbersIn(code, QStringLiteral("04"));
        // Three distinct numbers must remain: 1, 2 and 20 after a change to 20, or 1, 2 and 3
        // after a refusal.
        EXPECT_EQ(QSet<qint64>(april.begin(), april.end()).size(), 3);
    }
}

TEST_F(DocumentNumberingTest, RegisterWithDocumentsIsNotDeleted)
{
    addDocuments(QStringLiteral("AFV"), QString(QStringLiteral("04")), {1});
    dm->showAllRegisters(true);
    for (const auto &[code, deleted] : {std::pair{"AFV", false}, std::pair{"EPRO", true}}) {
        SCOPED_TRACE(code);
        messages.clear();
        // remove deletes the register under the cursor, so the cursor has to be placed first.
        ASSERT_TRUE(dm->registers.findKey({QString::fromLatin1(code)}));
        EXPECT_EQ(RegisterMaintenance::remove(dm->registers, dm->headers), deleted);
        EXPECT_EQ(RegisterMaintenance::find(dm->registers, QString::fromLatin1(code)).has_value(), !deleted);
        if (deleted) {
            EXPECT_TRUE(messages.messages().empty());
        } else {
            ASSERT_EQ(messages.messages().size(), 1u);
            EXPECT_EQ(messages.messages()[0].text, QStringLiteral("W rejestrze istnieją dokumenty !\rBrak możliwosci kasowania !."));
        }
    }
    // The document view's filters play no part: an unsettled-only view hides the document.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("04"), true);
    // The loop finished with EPRO, so the cursor has to be brought back to AFV.
    ASSERT_TRUE(dm->registers.findKey({QStringLiteral("AFV")}));
    EXPECT_FALSE(RegisterMaintenance::remove(dm->registers, dm->headers));
}

// The mask takes the month from the date 2026.04.03 and pads the number to four digits, so 12 is
// printed as FV/04/0012.
TEST_F(DocumentNumberingTest, PrintedNumberUsesTheRegistersMask)
{
    // The result is the number of records changed; 1 shows that the mask reached the register.
    ASSERT_EQ(dm->registers.updateWhere(Condition().equal(QStringLiteral("RD"), QStringLiteral("AFV")), {QStringLiteral("WZOR")},
                                        {QStringLiteral("FV/[mc]/[(9999)NRD]")}),
              1);
    addDocumentRange(QStringLiteral("AFV"), QStringLiteral("04"), 1, 11);
    // Matches the eleven documents, so 12 is given without a question.
    setCounter(QStringLiteral("AFV"), QStringLiteral("NR4"), 11);
    saveNewDocument(QStringLiteral("AFV"), QStringLiteral("2026.04.03"));
    ASSERT_EQ(numbering->assign(dm->headers), 12);
    EXPECT_EQ(numbering->printedNumber(dm->headers), QStringLiteral("FV/04/0012"));
}

// Two copies of the program number documents in one register at the same moment.
TEST(DocumentNumberingPeersTest, TwoProgramsNeverGiveANumberTwice)
{
    // The peers work on today's year: a tree of its own.
    test::TempDir tree;
    const QString year = QString::number(QDate::currentDate().year());
    AppContext today = AppContext::forToday(QDate::currentDate(), AppContext::InvoicingProgram);
    today.workingDirectory = tree.path();
    {
        // The block ends the creating module before the peers start, leaving only the two copies
        // at work on the tree.
        InvoicingDataModule creator(today);
        QString error;
        ASSERT_TRUE(creator.createTree(tree.path(), tree.path(), year, QStringLiteral("Test"), &error)) << qPrintable(error);
    }
    // The last argument is how many documents each copy numbers, hence the 200 lines of output and
    // 400 headers expected below.
    const QStringList args{QStringLiteral("number"), tree.path(), QStringLiteral("EPRO"), QStringLiteral("200")};
    QProcess a, b;
    // Both are started before either is waited for; otherwise they would run one after the other
    // and never compete for a number.
    a.start(QStringLiteral(QX_INVOICING_PEER), args);
    b.start(QStringLiteral(QX_INVOICING_PEER), args);
    ASSERT_TRUE(a.waitForFinished(300000));
    ASSERT_TRUE(b.waitForFinished(300000));
    const QString errA = QString::fromUtf8(a.readAllStandardError());
    const QString errB = QString::fromUtf8(b.readAllStandardError());
    ASSERT_EQ(a.exitCode(), 0) << qPrintable(errA);
    ASSERT_EQ(b.exitCode(), 0) << qPrintable(errB);
    // Serialised copies never disagree with the counter, so nobody is asked anything.
    EXPECT_TRUE(errA.isEmpty()) << qPrintable(errA);
    EXPECT_TRUE(errB.isEmpty()) << qPrintable(errB);

    // Both copies numbered documents (they really ran side by side, not one after the other).
    const QStringList gotA = QString::fromUtf8(a.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList gotB = QString::fromUtf8(b.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(gotA.size(), 200);
    EXPECT_EQ(gotB.size(), 200);

    Table headers, registers;
    ASSERT_TRUE(headers.open(tree.path() + year + QStringLiteral("/FIN/NAGFAKS.DB")));
    ASSERT_TRUE(registers.open(tree.path() + year + QStringLiteral("/FIN/RD.DB")));
    // Only register and year are given, so headers of every month are included.
    headers.setRange({QStringLiteral("EPRO"), year}, {QStringLiteral("EPRO"), year});
    QList<qint64> numbers;
    for (headers.first(); !headers.eof(); headers.next())
        numbers << headers.integer(fld::NRD);
    ASSERT_EQ(numbers.size(), 400);
    // Sorted, the numbers must be exactly 1 to 400. The count alone would miss a repeat: a second
    // 7 would stand at index 7, where 8 is expected.
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], i + 1) << "position " << i;
    ASSERT_TRUE(registers.findKey({QStringLiteral("EPRO")}));
    // EPRO counts by the year, so NR holds the total of both copies; an update lost between them
    // would leave it lower.
    EXPECT_EQ(registers.integer(fld::NR), 400);
    // Each copy's numbers were given in rising order.
    for (const QStringList *got : {&gotA, &gotB})
        for (int i = 1; i < got->size(); ++i)
            EXPECT_LT(got->at(i - 1).toLongLong(), got->at(i).toLongLong());
}
