#pragma once

#include "vatregister/declarations/Vat7Declaration.h"
#include "vatregister/declarations/Vat7Form.h"
#include "vatregister/declarations/Vat7Subject.h"

#include "foundation/report/Report.h"

#include <functional>

namespace qx {

class Table;

// The printout of the VAT-7 (VAT-7K): a page of the form, drawn with the declaration's values
// in its boxes, or only the values (the form already printed on the paper), shifted by the
// margins and scaled by the zoom of the settings.
class Vat7Printout {
public:
    struct Options {
        bool withForm = true; // settings B2: true = the declaration together with the form
        double left = 0;      // ML, MG: margins in millimetres (values only)
        double top = 0;
        double zoom = 0;      // L4: percent; 0 = as drawn
        bool formMoves = false; // the form moves by the margins together with its values
        static Options fromSettings(const Table &settings);
    };
    // One page (1..3) as a report of one page.
    static report::Report page(int number, const Vat7Declaration &declaration, const Vat7Subject &subject,
                               bool quarterly, const Options &options);
    // A page of form items (our own form drawn as vectors, see Vat7Form) through the report
    // engine: the items drawn when printing with the form, and in every box or check with a
    // field the text `value` gives for it, or an "X" where `ticked` says so.
    static report::Report formPage(const QString &title, const QList<Vat7FormItem> &items,
                                   const std::function<QString(const QString &)> &value,
                                   const std::function<bool(const QString &)> &ticked, const Options &options);
    // The text a field's box holds on the printout ("" for none): amounts in whole złoty, and on
    // page 1 the NIP, the period and the year with a blank after every character.
    static QString valueOf(const QString &field, const Vat7Declaration &declaration, const Vat7Subject &subject);
    // Whether a yes/no box of the form is ticked.
    static bool isTicked(const QString &field, const Vat7Declaration &declaration, const Vat7Subject &subject);
};

} // namespace qx
