#pragma once

#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include "invoicing/testing/TestCompany.h"

namespace qx::test {

inline Money money(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// A new company tree with the editor's rules installed, registers of every calculation mode
// and helpers that type into lines the way the editor does.
class InvoiceRulesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(test::startNewCompany(dir.path(), QDate(2026, 4, 15), ctx, dm), QString());
        Table rd;
        ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
        // code, VAT per line, EU register
        const struct {
            const char *code;
            bool perLine;
            bool eu;
        } registers[] = {{"AT", true, false}, {"AG", false, false}, {"AU", true, true}, {"RT", true, false},
                         {"XT", true, false}};
        for (const auto &r : registers) {
            rd.insert();
            rd.setValue(fld::RD, QLatin1String(r.code));
            rd.setValue(fld::NAZWA, QLatin1String(r.code));
            rd.setValue(fld::L1, true);
            rd.setValue(fld::L3, r.perLine);
            rd.setValue(fld::L4, r.eu);
            ASSERT_TRUE(rd.post()) << qPrintable(rd.lastError());
        }
    }

    QString fin(const QString &table) const { return dir.path() + QStringLiteral("2026/FIN/") + table; }

    void setPricing(bool net, bool fourDecimals = false)
    {
        dm->settings.edit();
        dm->settings.setValue(fld::NETTO, net);
        dm->settings.setValue(fld::L3, fourDecimals ? 16 | 1 : 1);
        ASSERT_TRUE(dm->settings.post());
    }

    // A saved header of the register, made current in the editor's cursor.
    void openDocument(const QString &rd, qint64 nrd = 1, const QString &date = QStringLiteral("2026.04.15"))
    {
        Table h;
        ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
        h.insert();
        h.setValue(fld::RD, rd);
        h.setValue(fld::ROK, QStringLiteral("2026"));
        h.setValue(fld::MC, QString());
        h.setValue(fld::NRD, nrd);
        h.setValue(fld::DATA, date);
        h.setValue(fld::WALUTA, QStringLiteral("PLN"));
        ASSERT_TRUE(h.post()) << qPrintable(h.lastError());
        dm->selectDocuments(rd, QStringLiteral("13"), false);
        ASSERT_TRUE(dm->headers.locate({QStringLiteral("NRD")}, {nrd}));
    }

    // A new line with the defaults filled quietly, as the editor does before the user types.
    void newLine(const QString &rate, double quantity)
    {
        const int position = InvoiceRules::nextPosition(*dm);
        CalculationOffGuard off(dm->switches);
        dm->lines.insert();
        dm->lines.setValue(fld::POZ, position);
        dm->lines.setValue(fld::SVAT, rate);
        dm->lines.setValue(fld::ILOSC, quantity);
    }

    // The user types a value into a field of the current line.
    void type(const char *field, const QVariant &value)
    {
        if (dm->lines.state() == TableState::Browse)
            ASSERT_TRUE(dm->lines.edit());
        dm->lines.setValue(QLatin1String(field), value);
    }
    void typeMoney(const char *field, const char *amount) { type(field, QVariant(money(amount).units())); }

    // A line with a net (or gross) price typed last, so that it is calculated and saved.
    void addLine(const QString &rate, double quantity, const char *price)
    {
        newLine(rate, quantity);
        typeMoney("CENA", price);
    }

    // What the files hold, read past the editor's cursors.
    struct Stored {
        Money net, vat, gross;
        bool vatBlank = false;
    };
    QList<Stored> storedLines(const QString &rd, qint64 nrd = 1) const
    {
        Table l;
        l.open(fin(QStringLiteral("POZFAKS.DB")));
        QList<Stored> out;
        for (l.first(); !l.eof(); l.next())
            if (l.string(fld::RD) == rd && l.integer(fld::NRD) == nrd
                && l.integer(fld::AUTO) == 0)
                out.append({l.money(fld::WNETTO), l.money(fld::VAT),
                            l.money(fld::WBRUTTO), l.isNull(fld::VAT)});
        return out;
    }
    Stored storedHeader(const QString &rd, qint64 nrd = 1) const
    {
        Table h;
        h.open(fin(QStringLiteral("NAGFAKS.DB")));
        for (h.first(); !h.eof(); h.next())
            if (h.string(fld::RD) == rd && h.integer(fld::NRD) == nrd)
                return {h.money(fld::NETTO), h.money(fld::VAT), h.money(fld::KWOTA)};
        ADD_FAILURE() << "no header " << qPrintable(rd);
        return {};
    }

    TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
};

} // namespace qx::test
