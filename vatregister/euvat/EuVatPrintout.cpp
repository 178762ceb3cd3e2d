#include "vatregister/euvat/EuVatPrintout.h"

#include "vatregister/declarations/Vat7Calculator.h"

namespace qx {

namespace {

const char *const kTitles[] = {"C. INFORMACJA O WEWNĄTRZWSPÓLNOTOWYCH DOSTAWACH TOWARÓW",
                               "D. INFORMACJA O WEWNĄTRZWSPÓLNOTOWYCH NABYCIACH TOWARÓW",
                               "E. INFORMACJA O WEWNĄTRZWSPÓLNOTOWYM ŚWIADCZENIU USŁUG"};

// The row columns: caption, field, left and width in millimetres.
const struct {
    const char *caption, *field;
    double left, width;
} kColumns[] = {
    {"Lp.", "POZ", 12, 16},
    {"Kod kraju", "KRAJ", 28, 22},
    {"Numer identyfikacyjny VAT kontrahenta", "NIP", 50, 68},
    {"Kwota w zł", "KWOTA", 118, 45},
    {"Transakcje trójstronne", "TROJ", 163, 35},
};
constexpr double kRowTop = 62, kRowHeight = 4.1;

} // namespace

QList<Vat7FormItem> EuVatPrintout::annexItems(EuVatPart part, int page)
{
    using K = Vat7FormItem::Kind;
    const QString letter = QLatin1String(euVatPart(part).letter);
    const bool triangular = euVatPart(part).triangular;
    QList<Vat7FormItem> items;
    items.append({K::Heading, QRectF(12, 10, 80, 10), QStringLiteral("VAT-UE/") + letter});
    items.append({K::Label, QRectF(92, 10, 106, 10),
                  QStringLiteral("INFORMACJA UZUPEŁNIAJĄCA O WEWNĄTRZWSPÓLNOTOWYCH TRANSAKCJACH, strona %1").arg(page)});
    items.append({K::Section, QRectF(12, 23, 186, 6), QStringLiteral("A. DANE IDENTYFIKACYJNE PODATNIKA")});
    items.append({K::Box, QRectF(12, 29, 70, 10), QStringLiteral("1. Numer Identyfikacji Podatkowej"), QStringLiteral("NIP")});
    items.append({K::Box, QRectF(82, 29, 116, 10), QStringLiteral("2. Nazwa pełna / Nazwisko, pierwsze imię, data urodzenia"),
                  QStringLiteral("NAZWA")});
    items.append({K::Section, QRectF(12, 43, 186, 6), QString::fromUtf8(kTitles[int(part)])});
    for (const auto &c : kColumns) {
        if (!triangular && qstrcmp(c.field, "TROJ") == 0)
            continue;
        items.append({K::Label, QRectF(c.left, 50, c.width, 12), QString::fromUtf8(c.caption)});
    }
    for (int row = 1; row <= EuVatPages::AnnexRows; ++row) {
        const double top = kRowTop + (row - 1) * kRowHeight;
        for (const auto &c : kColumns) {
            const QString field = QLatin1String(c.field) + QLatin1Char('.') + QString::number(row);
            if (qstrcmp(c.field, "TROJ") == 0) {
                if (triangular)
                    items.append({K::Check, QRectF(c.left + c.width / 2 - 2, top, 6, kRowHeight), QString(), field});
                continue;
            }
            items.append({K::Box, QRectF(c.left, top, c.width, kRowHeight), QString(), field, qstrcmp(c.field, "KWOTA") == 0});
        }
    }
    items.append({K::Footer, QRectF(12, 284, 186, 5), QStringLiteral("VAT-UE/%1 strona %2").arg(letter).arg(page)});
    return items;
}

report::Report EuVatPrintout::annexPage(EuVatPart part, int page, const QList<EuVatLine> &lines,
                                        const Taxpayer &taxpayer, const Vat7Printout::Options &options)
{
    const auto [first, last] = EuVatPages::rowsOf(part, page, int(lines.size()));
    auto lineOf = [&](const QString &field) -> const EuVatLine * {
        const int row = field.section(QLatin1Char('.'), 1).toInt();
        const int at = first + row - 1;
        return row > 0 && at < last ? &lines[at] : nullptr;
    };
    auto value = [&](const QString &field) -> QString {
        if (field == QStringLiteral("NIP"))
            return taxpayer.nip;
        if (field == QStringLiteral("NAZWA"))
            return taxpayer.name;
        const EuVatLine *l = lineOf(field);
        if (!l)
            return {};
        const QString name = field.section(QLatin1Char('.'), 0, 0);
        if (name == QStringLiteral("POZ"))
            return QString::number(l->number);
        if (name == QStringLiteral("KRAJ"))
            return l->country;
        if (name == QStringLiteral("NIP"))
            return l->vatNumber;
        if (name == QStringLiteral("KWOTA"))
            return Vat7Calculator::wholeText(l->amount);
        return {};
    };
    auto ticked = [&](const QString &field) {
        const EuVatLine *l = lineOf(field);
        return l && l->triangular;
    };
    return Vat7Printout::formPage(QStringLiteral("VAT-UE/%1 %2").arg(QLatin1String(euVatPart(part).letter)).arg(page),
                                  annexItems(part, page), value, ticked, options);
}

} // namespace qx
