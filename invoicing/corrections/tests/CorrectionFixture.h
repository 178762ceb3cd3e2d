#pragma once

#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/tests/InvoiceRulesFixture.h"
#include "foundation/startup/DataTree.h"

namespace qx::test {

// A company with a correction register of its sales register and the registers documents are
// converted from and into, with net pricing; documents are made through the editor's session.
class CorrectionFixture : public InvoiceRulesFixture {
protected:
    void SetUp() override
    {
        InvoiceRulesFixture::SetUp();
        Table rd;
        ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
        // code, transferred to the ledger and the declaration, ledger column
        const struct {
            const char *code;
            bool transfer;
            const char *column;
        } extra[] = {{"BT", true, ""}, {"ET", false, ""}, {"FT", false, ""}, {"GT", false, ""},
                     {"CT", true, "8"}, {"ZT", false, ""}};
        for (const auto &r : extra) {
            rd.insert();
            rd.setValue(fld::RD, QLatin1String(r.code));
            rd.setValue(fld::NAZWA, QLatin1String(r.code));
            rd.setValue(fld::L1, r.transfer);
            rd.setValue(fld::L3, true);
            rd.setValue(fld::KKONTO, QLatin1String(r.column));
            ASSERT_TRUE(rd.post()) << qPrintable(rd.lastError());
        }
        session = std::make_unique<DocumentSession>(*dm);
        setPricing(true);
    }

    // A numbered document of the register for a buyer, with lines of quantity × net price at
    // the rate given; dm.headers stands on it afterwards. Its number.
    struct Line {
        double quantity;
        const char *price;
        const char *index = "";
    };
    qint64 makeDocument(const QString &rd, const QList<Line> &lines, const QString &nip = QStringLiteral("5250001090"),
                        const QString &rate = QStringLiteral("23"))
    {
        EXPECT_TRUE(session->create(rd));
        EXPECT_TRUE(session->setHeaderField(fld::ONAZ1, QString(QStringLiteral("Odbiorca ") + nip)));
        EXPECT_TRUE(session->setHeaderField(fld::ONIP, nip));
        for (const Line &l : lines) {
            EXPECT_TRUE(session->addLine());
            EXPECT_TRUE(session->setLineField(fld::SVAT, rate));
            if (*l.index)
                EXPECT_TRUE(session->setLineField(fld::INDEKS, QString::fromLatin1(l.index)));
            EXPECT_TRUE(session->setLineField(fld::ILOSC, l.quantity));
            EXPECT_TRUE(session->setLineMoney(fld::CENA, money(l.price)));
        }
        return session->number();
    }

    // The lines of a document as on file, in key order: position, mark, quantity, net.
    struct StoredLine {
        int position;
        QString mark;
        double quantity;
        Money net;
        Money gross;
        QString rate;
    };
    QList<StoredLine> linesOf(const QString &rd, qint64 nrd, const QString &year = QStringLiteral("2026")) const
    {
        Table l;
        l.open(dir.path() + year + QStringLiteral("/FIN/POZFAKS.DB"));
        QList<StoredLine> out;
        const auto rows = l.readValues({fld::POZ, fld::KOREKTA, fld::ILOSC, fld::WNETTO, fld::WBRUTTO, fld::SVAT},
                                       Condition().equal(fld::RD, rd).equal(fld::NRD, nrd).equal(fld::AUTO, 0),
                                       {fld::POZ, fld::KOREKTA});
        for (const QVariantList &r : rows.value_or(QList<QVariantList>{}))
            out.append({int(r[0].toLongLong()), r[1].toString(), r[2].toDouble(), Money::fromUnits(r[3].toLongLong()),
                        Money::fromUnits(r[4].toLongLong()), r[5].toString()});
        return out;
    }
    // One header field as on file.
    QVariant storedField(const QString &rd, qint64 nrd, const QString &field) const
    {
        Table h;
        h.open(fin(QStringLiteral("NAGFAKS.DB")));
        return h.firstValue(field, Condition().equal(fld::RD, rd).equal(fld::NRD, nrd)).value_or(QVariant());
    }

    std::unique_ptr<DocumentSession> session;
};

} // namespace qx::test
