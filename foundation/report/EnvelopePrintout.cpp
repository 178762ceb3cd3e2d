/*
 * Turns an address into a one-page landscape report whose single title band holds the address
 * lines stacked from the top margin down. The Sizes table is the one link between an envelope
 * size, its name and its Qt page size, and the lookups in both directions walk through it. A new
 * size needs a row there, or it has no name and gets the DL page.
 */
#include "foundation/report/EnvelopePrintout.h"

#include "foundation/contractors/EnvelopeMargins.h"

#include <QFile>

namespace qx {

namespace {

constexpr double DefaultMargin = 10;
constexpr double FarMargin = 5; // right and bottom

const struct {
    EnvelopePrintout::Size size;
    const char *name;
    QPageSize::PageSizeId id;
} Sizes[] = {
    {EnvelopePrintout::Size::DL, "DL", QPageSize::DLE},
    {EnvelopePrintout::Size::C5, "C5", QPageSize::C5E},
    {EnvelopePrintout::Size::C6, "C6", QPageSize::EnvelopeC6},
};

} // namespace

QString EnvelopePrintout::nameOf(Size size)
{
    for (const auto &s : Sizes)
        if (s.size == size)
            return QLatin1String(s.name);
    return {};
}

std::optional<EnvelopePrintout::Size> EnvelopePrintout::sizeNamed(const QString &name)
{
    // Case and outer spaces do not matter: " c5 " finds C5.
    for (const auto &s : Sizes)
        if (name.trimmed().compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return s.size;
    return std::nullopt;
}

QPageSize EnvelopePrintout::pageSize(Size size)
{
    for (const auto &s : Sizes)
        if (s.size == size)
            return QPageSize(s.id);
    return QPageSize(QPageSize::DLE);
}

EnvelopePrintout::Size EnvelopePrintout::sizeFor(const QPageSize &paper)
{
    for (const auto &s : Sizes)
        if (paper.id() == s.id)
            return s.size;
    return Size::DL;
}

report::Report EnvelopePrintout::report(const Address &address, const QString &workingDirectory, Size size)
{
    report::Report r;
    r.pageSize = pageSize(size);
    r.orientation = QPageLayout::Landscape;
    r.title = QStringLiteral("Koperta");
    // Margines.dan read whole gives the margins; otherwise the printout's own.
    QFile file(EnvelopeMargins::filePath(workingDirectory));
    double top = DefaultMargin, left = DefaultMargin;
    // A file shorter than 16 bytes counts as unreadable, and both margins stay at 10 mm.
    if (file.open(QIODevice::ReadOnly) && file.size() >= 16) {
        const EnvelopeMargins m = EnvelopeMargins::read(workingDirectory);
        top = m.top;
        left = m.left;
    }
    r.margins = QMarginsF(left, top, FarMargin, FarMargin);

    // A DL sheet is 220 mm wide, so a left margin of 10 leaves 220 - 10 - 5 = 205. The floor of 20
    // keeps the width positive when the file holds a very large margin.
    const double width = std::max(20.0, r.pageSizeMm().width() - left - FarMargin);
    QStringList lines{address.NAZWA1.trimmed()};
    // A blank second name is dropped so that it leaves no gap; a blank street still takes its
    // line.
    if (!address.NAZWA2.trimmed().isEmpty())
        lines << address.NAZWA2.trimmed();
    lines << address.UL.trimmed() << (address.KOD.trimmed() + QStringLiteral("  ") + address.MIEJSC.trimmed());
    report::Band band(report::Band::Title, 0);
    double y = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const report::Font font = report::Font::sans(12, i == 0);
        // Each line takes at least 6 mm, and more when it wraps, so the next one starts below it.
        // Four lines that fit in 6 mm start at 0, 6, 12 and 18, and the band ends at 24. The items
        // need no growing, as their heights are measured here.
        const double height = std::max(6.0, report::wrappedHeight(lines[i], font, width));
        report::Item item;
        item.rect = {0, y, width, height};
        item.text = lines[i];
        item.font = font;
        item.wrap = true;
        band.add(item);
        y += height;
    }
    band.setHeight(y);
    r.add(band);
    return r;
}

} // namespace qx
