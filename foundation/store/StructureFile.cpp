/*
 * Turns a table's description into a text of fixed columns and back. render lays out a header, one
 * line for each field, the INDEKSY section and a KONIEC line, and write puts that text on disk
 * whole or not at all. parse, which read feeds with the file's bytes, cuts the lines at the same
 * column numbers, so a change in render's layout needs the same change there. Triggers are not
 * written.
 */
#include "foundation/store/StructureFile.h"

#include <QFile>
#include <QSaveFile>

namespace qx {

namespace {

struct TypeCode {
    FieldType type;
    int code;
};

// Ordinal numbers of the field types in the original type list (string 1, integer 3, boolean 5,
// float 6, currency 7, autoincrement 14, memo 16).
constexpr TypeCode kTypeCodes[] = {
    {FieldType::Alpha, 1},   {FieldType::Integer, 3}, {FieldType::Logical, 5},
    {FieldType::Number, 6},  {FieldType::Money, 7},   {FieldType::AutoIncrement, 14},
    {FieldType::Memo, 16},
};

const QByteArray kEol = "\r\n";

// Pads but never cuts, and keeps only Latin-1 characters. Field and index names must therefore fit
// their 40 columns, or what follows moves away from where parse looks for it.
QByteArray padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' ')).toLatin1();
}

} // namespace

// A type without a code gives 0, which typeFromCode does not accept back.
int StructureFile::typeCode(FieldType type)
{
    for (const TypeCode &t : kTypeCodes)
        if (t.type == type)
            return t.code;
    return 0;
}

std::optional<FieldType> StructureFile::typeFromCode(int code)
{
    for (const TypeCode &t : kTypeCodes)
        if (t.code == code)
            return t.type;
    return std::nullopt;
}

QByteArray StructureFile::render(const TableDef &def)
{
    QByteArray out = "STRUKTURA ZBIORU" + kEol;
    for (const FieldDef &f : def.fields) {
        // A required Alpha field of size 30 becomes its padded name and then "Typ:01Obecnosc:
        // TRUEWielkosc:30". TRUE has a blank before it so that both forms take 14 characters and
        // the size label starts at offset 65 either way.
        out += "Pole:" + padded(f.name, 40) + "Typ:"
            + QByteArray::number(typeCode(f.type)).rightJustified(2, '0')
            + (f.required ? "Obecnosc: TRUE" : "Obecnosc:FALSE") + "Wielkosc:"
            + QByteArray::number(f.size) + kEol;
    }
    out += "INDEKSY" + kEol;
    for (const IndexDef &ix : def.indexes)
        out += "Nazwa:" + padded(ix.name, 40) + "Pole:" + padded(ix.fields.join(QLatin1Char(';')), 40)
            + kEol;
    out += "KONIEC" + kEol;
    return out;
}

bool StructureFile::write(const QString &path, const TableDef &def, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place at commit. A failure leaves an
    // earlier file as it was, and an error of the write itself is reported by commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(render(def));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<TableDef> StructureFile::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

// Strict about field lines: one that does not fit refuses the whole text. Among the indexes, a
// line that does not start with "Nazwa" is passed over.
std::optional<TableDef> StructureFile::parse(const QByteArray &bytes, QString *error)
{
    const QList<QByteArray> lines = bytes.split('\n');
    auto bad = [&](const QString &why) -> std::optional<TableDef> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (lines.isEmpty() || lines.first().trimmed() != "STRUKTURA ZBIORU")
        return bad(QStringLiteral("Nieprawidłowy nagłówek pliku struktury"));

    TableDef def;
    bool inIndexes = false;
    bool ended = false;
    for (int i = 1; i < lines.size(); ++i) {
        // The split at the line feed leaves the carriage return, which is taken off here, so files
        // with plain line feeds are read as well.
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith("INDEKSY")) {
            inIndexes = true;
            continue;
        }
        // Whatever follows this line is ignored.
        if (line.startsWith("KONIEC")) {
            ended = true;
            break;
        }
        if (!inIndexes) {
            // Pole:<name 40>Typ:NNObecnosc:xxxxxWielkosc:n
            if (!line.startsWith("Pole:") || line.size() < 5 + 40 + 4 + 2 + 14 + 9)
                return bad(QStringLiteral("Nieprawidłowy opis pola w wierszu %1").arg(i + 1));
            const QString name = QString::fromLatin1(line.mid(5, 40)).trimmed();
            if (line.mid(45, 4) != "Typ:")
                return bad(QStringLiteral("Nieprawidłowy opis pola w wierszu %1").arg(i + 1));
            bool okCode = false;
            const int code = line.mid(49, 2).toInt(&okCode);
            const QByteArray presence = line.mid(51, 14);
            if (!okCode || (presence != "Obecnosc: TRUE" && presence != "Obecnosc:FALSE")
                || line.mid(65, 9) != "Wielkosc:")
                return bad(QStringLiteral("Nieprawidłowy opis pola w wierszu %1").arg(i + 1));
            bool okSize = false;
            const int size = line.mid(74).trimmed().toInt(&okSize);
            const auto type = typeFromCode(code);
            if (name.isEmpty() || !type || !okSize || size < 0)
                return bad(QStringLiteral("Nieprawidłowy opis pola w wierszu %1").arg(i + 1));
            def.fields.append({name, *type, size, presence == "Obecnosc: TRUE"});
        } else if (line.startsWith("Nazwa")) {
            // Name in characters 7-46, field list from character 52.
            if (line.size() < 51 || line.mid(46, 5) != "Pole:")
                return bad(QStringLiteral("Nieprawidłowy opis indeksu w wierszu %1").arg(i + 1));
            IndexDef ix;
            // Takes away the padding and also blanks inside the name.
            ix.name = QString::fromLatin1(line.mid(6, 40)).remove(QLatin1Char(' '));
            // The field list is the last column and is read to the end of the line, so it may be
            // longer than the 40 characters it is padded to.
            for (const QString &field : QString::fromLatin1(line.mid(51)).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // The trim removes the padding after the last field. A blank or colon still inside
                // a name refuses the file.
                const QString name = field.trimmed();
                if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char(':')))
                    return bad(QStringLiteral("Nieprawidłowy opis indeksu w wierszu %1").arg(i + 1));
                if (!name.isEmpty())
                    ix.fields << name;
            }
            if (ix.fields.isEmpty())
                return bad(QStringLiteral("Indeks bez pól w wierszu %1").arg(i + 1));
            def.indexes.append(ix);
        }
    }
    // Without the closing line the text may have been cut short, so what was read is not used.
    if (!ended)
        return bad(QStringLiteral("Brak końca pliku struktury"));
    return def;
}

} // namespace qx
