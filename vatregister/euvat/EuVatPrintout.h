#pragma once

#include "vatregister/euvat/EuVatLines.h"
#include "vatregister/declarations/Vat7Printout.h"

#include <QDate>

namespace qx {

class Table;

// The paper VAT-UE drawn as our own form through the VAT-7 printout's drawing of form items:
// the two pages of the declaration (VAT-UE) and of its correction (VAT-UEK), and the two-sided
// annex sheets VAT-UE/A, /B and /C. Every page is printed together with its form and moved by
// the declaration margins of the settings.
class EuVatPrintout {
public:
    // The taxpayer as the annexes name it: NIP and the full name, or for a natural person the
    // surname, first name and date of birth.
    struct Taxpayer {
        QString nip, name;
        static Taxpayer of(const Vat7Taxpayer &taxpayer);
    };
    // The two sides of an annex sheet: the odd one carries the identification and the first
    // rows, the even one the rest of the sheet's 53 rows.
    enum class Side { Odd = 1, Even = 2 };
    static constexpr int OddSideRows = 24;

    // The margins ML and MG of the settings, the form always drawn.
    static Vat7Printout::Options options(const Table &settings);
    // A date of filling typed as DD-MM-YYYY; nothing for anything else.
    static std::optional<QDate> parseFilledOn(const QString &text);

    // The items of an annex side; its rows' fields are "POZ.n", "KRAJ.n", "NIP.n", "KWOTA.n",
    // "TROJ.n" with n the row of the sheet (1..24 on the odd side, 25..53 on the even one).
    static QList<Vat7FormItem> annexItems(EuVatPart part, int page, Side side);
    // A side of annex sheet 1..9 of a part with the part's numbered lines of the period (all of
    // them: the sheet takes its own rows).
    static report::Report annexPage(EuVatPart part, int page, Side side, const QList<EuVatLine> &lines,
                                    const Taxpayer &taxpayer, const Vat7Printout::Options &options);

    // The items of page 1 or 2 of the declaration, or of its correction. Page 1: the taxpayer,
    // the tax office, the period and the address; page 2: the lines the form holds, "C.POZ.1",
    // "C.KRAJ.1", ... (and "C.KKRAJ.1", ... before the correction), the annex counts and the
    // person signing with the date of filling.
    static QList<Vat7FormItem> formItems(int page, bool correction);
    // The text of a field on a form page ("" for none) and whether a check is ticked.
    static QString formValue(const QString &field, bool correction, const EuVatForm &form);
    static bool formTicked(const QString &field, bool correction, const EuVatForm &form);
    static report::Report formPage(int page, bool correction, const EuVatForm &form,
                                   const Vat7Printout::Options &options);
    // The lines a part's correction shows: the corrected ones (with the values before).
    static QList<EuVatLine> corrected(const EuVatForm &form, EuVatPart part);

    // "Wszystko" for two-sided printing: page 1 of the form and the odd sides of every annex
    // sheet the lines need, then page 2 and the even sides, each batch one report.
    struct Batches {
        report::Report odd, even;
    };
    static Batches everything(const EuVatForm &form, const Vat7Printout::Options &options);
    // The pages of several reports, one after another, in one report.
    static report::Report joined(const QList<report::Report> &reports, const QString &title);
};

} // namespace qx
