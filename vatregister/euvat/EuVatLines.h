#pragma once

#include "vatregister/declarations/Vat7Subject.h"

#include "foundation/core/Money.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

class VatDataModule;

// The three parts of the VAT-UE declaration: intra-community supplies (A), acquisitions (B) and
// services (C), in the order the form lists them.
enum class EuVatPart { A, B, C };

// A part's letter in VATUE's TYP, its net column of a register entry, and how many of its lines
// the form itself holds (the rest go on annex pages).
struct EuVatPartRule {
    EuVatPart part;
    const char *letter;
    const char *netField;
    int formRows;
    bool triangular; // whether its lines may be triangular transactions
};
const QList<EuVatPartRule> &euVatParts();
const EuVatPartRule &euVatPart(EuVatPart part);

// The VAT-UE periods of the year: months 1..12 with monthly VAT-UE (the settings' B3), quarters
// 1..4 otherwise; 13 stands for every period and is only shown.
struct EuVatPeriod {
    static constexpr int All = 13;
    bool monthly = false;

    int count() const { return monthly ? 12 : 4; }
    // The period a register month belongs to.
    int ofMonth(int month) const { return monthly ? month : (month - 1) / 3 + 1; }
    // The register months of a period; empty for 13 and anything out of range.
    QList<int> months(int period) const;
    // The period button captions, "Styczeń" or "I kwartał", without "Wszystkie".
    QString caption(int period) const;
};

// One line of the declaration as VATUE keeps it; the k... values are the line before a
// correction (kAmount empty when the line is not corrected).
struct EuVatLine {
    qint64 key = 0;
    int period = 0;
    EuVatPart part = EuVatPart::A;
    int number = 0; // POZ
    QString country, vatNumber;
    Money amount;
    bool triangular = false;
    QString kCountry, kVatNumber;
    std::optional<Money> kAmount;
    bool kTriangular = false;

    friend bool operator==(const EuVatLine &, const EuVatLine &) = default;
};

// What "Sumuj" did to a period's lines.
struct EuVatSumReport {
    int added = 0, updated = 0, removed = 0;
    // Lines with no register total for their key that were kept (typed by hand, or left from an
    // entry since changed).
    QList<EuVatLine> kept;
    // Entries left out, each with its reason in Polish (a VAT number without a country code).
    QStringList problems;
};

// What the printed form carries: the taxpayer, the period, the date of filling and the person
// signing, and the period's numbered lines of every part in table order.
struct EuVatForm {
    Vat7Taxpayer taxpayer;
    QString year;
    int period = 0;
    bool monthly = false;
    QString filledOn; // DD-MM-YYYY
    QString firstName, surname, phone;
    QList<EuVatLine> lines;

    QList<EuVatLine> linesOf(EuVatPart part) const;
};

// How many annex pages a part needs for its lines: the form holds the first few, every annex
// page 53 more, nine annex pages at most.
struct EuVatPages {
    static constexpr int AnnexRows = 53;
    static constexpr int MaxAnnexPages = 9;
    static int annexPages(EuVatPart part, int lines);
    // The 0-based index range [first, last) of a part's lines on an annex page 1..9; on page 0
    // the form's lines.
    static QPair<int, int> rowsOf(EuVatPart part, int page, int lines);
    // The lines the form and its nine annex sheets hold for a part.
    static int capacity(EuVatPart part);
    // For the counts of the parts (A, B, C), the Polish warning that some lines do not fit on
    // the paper form; empty when all fit.
    static QString overflow(const QList<int> &counts);
};

// The VAT-UE lines of VATUE: reading a period's lines, "Sumuj" from the register entries of the
// year, the numbering of the lines for the printout. Failures give nothing with the Polish
// reason in lastError().
class EuVatLines {
public:
    explicit EuVatLines(VatDataModule &dm) : dm_(dm) {}

    EuVatPeriod period() const;

    // The lines of a period (13: every period) and part in table order; of every part when
    // part is empty.
    std::optional<QList<EuVatLine>> lines(int period, std::optional<EuVatPart> part = std::nullopt);

    // The lines of a period whose key (country + number) has no register total: what "Sumuj"
    // would replace. A caller asks the user about these before summing with replace.
    std::optional<QList<EuVatLine>> withoutTotals(int period);

    // "Sumuj" for a period: every entry of the year whose month lies in the period adds its
    // intra-community supply, acquisition and service values to its VAT number's total of each
    // part; each total is rounded to whole złoty (halves away from zero). A line with a total
    // gets it as its amount, keeping its triangular mark and correction values; a total with no
    // line becomes a new line. Lines with no total are deleted only with replaceUnmatched,
    // otherwise they are kept and listed. An entry whose VAT number does not start with a
    // two-letter country code is listed among the problems and left out. Nothing for 13.
    std::optional<EuVatSumReport> sum(int period, bool replaceUnmatched);

    // Numbers the lines of a period in table order, 1, 2, ... separately for each part; gives
    // the count of lines of each part (A, B, C).
    std::optional<QList<int>> number(int period);

    // The form of a period as it prints, filled on the given day (DD-MM-YYYY): the company
    // record, the person signing from the settings and the period's lines as numbered last.
    std::optional<EuVatForm> form(int period, const QString &filledOn);

    // Adds or writes a line (key 0 adds).
    bool save(EuVatLine &line);
    bool remove(qint64 key);

    QString lastError() const { return lastError_; }

    // The totals "Sumuj" takes from entries, as (part, "DE123456789") → amount; the entries
    // rejected are added to problems.
    struct Total {
        EuVatPart part;
        QString key; // country code + number
        Money amount;
    };
    std::optional<QList<Total>> totals(int period, QStringList *problems);

private:
    bool fail(const QString &why);

    VatDataModule &dm_;
    QString lastError_;
};

} // namespace qx
