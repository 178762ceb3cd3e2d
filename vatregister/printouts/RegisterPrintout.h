#pragma once

#include "vatregister/printouts/PrintoutFont.h"

#include "foundation/core/Money.h"
#include "foundation/report/Report.h"

#include <QDate>
#include <QList>
#include <QVariantHash>
#include <optional>

namespace qx {

class VatDataModule;

// The six page layouts of a register printout, chosen by the register's class.
enum class RegisterLayout { None, Sales, SalesCorrection, Purchase, PurchaseCorrection, IntraSupply, IntraAcquisition };

// What a register printout prints: the entries of the register view as they stand (in the
// view's order) and the texts of its header.
struct RegisterPrintoutInput {
    RegisterLayout layout = RegisterLayout::None;
    QString company;      // the company's short name
    QString application;  // the program's title
    QString registerName; // the register's NAZWA
    QString month;        // "01".."12", "13" for all months
    QString year;
    bool quarterly = false; // settlement by quarters (B1)
    QDate printedOn;
    QString leftSetting, topSetting; // P3 and P2 as stored
    PrintoutFont font = PrintoutFont::design();
    QList<QVariantHash> entries; // field → value as stored (amounts in ten-thousandths of a złoty)
};

class RegisterPrintout {
public:
    static RegisterLayout layoutOf(const QString &registerCode, bool intraCommunity);
    static bool isLandscape(RegisterLayout layout);

    // "Miesiąc: 05 2019", or by quarters "Kwartał:  02 2019".
    static QString periodLine(const QString &month, const QString &year, bool quarterly);
    static QString totalsLabel(bool quarterly);
    // The page's margins: left P3 + 5 mm and top P2 + 5 mm, read as whole numbers; when P3
    // cannot be read both keep the layout's own, when only P2 cannot, the top.
    static QMarginsF margins(RegisterLayout layout, const QString &left, const QString &top);

    // A line of the sales layout's description of an entry or of its totals.
    struct SalesLine {
        QString text;
        Money net;
        std::optional<Money> tax; // none for a column without tax
        bool operator==(const SalesLine &) const = default;
    };
    // The description of a sales entry: one line for every sales column the entry has an amount
    // in (a correction's negative amount too), in the order of the summary's rows.
    static QList<SalesLine> salesLines(const QVariantHash &entry);
    // The totals of every sales column that has any, in the same order.
    static QList<SalesLine> salesTotals(const QList<QVariantHash> &entries);

    static report::Report build(const RegisterPrintoutInput &input);

    // The register view of the VAT program's data module as the printout takes it, with the
    // settings, the company and the font of the font file. Nothing, and the reason in Polish,
    // when a table cannot be read; a layout None when the register has no printout.
    static std::optional<RegisterPrintoutInput> read(VatDataModule &dm, const QString &application, const QDate &today,
                                                     const QString &fontFile, QString *error);

    // The top of every page of the VAT program's printouts: the company's short name, "Program "
    // with the title and "Strona: n" on the first line, "Data wydruku:" at the right of the
    // second; the caller adds the rest.
    static report::Band headerBand(double height, const QString &company, const QString &application,
                                   const QDate &printedOn, double width);

    // "1234,50": at least one digit before the decimal separator, two after, no grouping.
    static QString amountText(Money amount);
};

} // namespace qx
