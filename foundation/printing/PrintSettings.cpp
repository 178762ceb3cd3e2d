/*
 * Loads and saves the text printing settings and derives from them what the printing code needs,
 * such as the letter encoding and the device behind a port. Stored values are checked on the way
 * in: one that is missing or out of range leaves the member as it was, so loading into a fresh
 * object yields the defaults. The user-level functions open the store for a single call and let it
 * go again.
 */
#include "foundation/printing/PrintSettings.h"

#include <QDir>
#include <QSettings>
#include <memory>

namespace qx {

namespace {

// Reads an enum stored as an integer. The check fits enums that run from 0 to highest without
// gaps, so a new last enumerator needs the new limit at the call in load.
template <typename E>
E enumValue(QSettings &s, const char *name, E fallback, int highest)
{
    bool ok = false;
    const int v = s.value(QLatin1String(name), int(fallback)).toInt(&ok);
    return ok && v >= 0 && v <= highest ? E(v) : fallback;
}

// A negative number is refused like one that cannot be read.
int intValue(QSettings &s, const char *name, int fallback)
{
    bool ok = false;
    const int v = s.value(QLatin1String(name), fallback).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

bool boolValue(QSettings &s, const char *name, bool fallback)
{
    // Read without a default, so that a missing value can be told from a stored false.
    const QVariant v = s.value(QLatin1String(name));
    if (!v.isValid())
        return fallback;
    // The registry keeps Booleans as numbers, an ini file as "true"/"false".
    const QString text = v.toString().trimmed().toLower();
    // A nonzero number is true, so "1" and "-1" both are; text that is neither "true" nor a number
    // gives 0 and so false.
    return text == QLatin1String("true") || text.toInt() != 0;
}

std::unique_ptr<QSettings> openStore()
{
    const QString dir = qEnvironmentVariable("QX_CONFIG");
    if (!dir.isEmpty())
        return std::make_unique<QSettings>(QDir(dir).filePath(QStringLiteral("DRUK.ini")), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QX"),
                                       QStringLiteral("DRUK"));
}

} // namespace

void PrintSettings::load(QSettings &s)
{
    typWydruku = enumValue(s, "DRTYP", typWydruku, drBW);
    // The limit also keeps the port within portTargets, which is indexed with it.
    port = enumValue(s, "DRPORT", port, drLPT3);
    // The stored kind is not read; every load sets plain text.
    eksport = drTXT;
    rodzaj = enumValue(s, "DRRODZAJ", rodzaj, drROZSZCZELONY);
    pl = enumValue(s, "DRPL", pl, drLATIN852);
    podzial = boolValue(s, "DRPODZIAL", podzial);
    bufor = boolValue(s, "DRBUFOR", bufor);
    marL = intValue(s, "DRLEWY", marL);
    marG = intValue(s, "DRGORA", marG);
    maxLiniaDOS = intValue(s, "DRLINIDOS", maxLiniaDOS);
    if (maxLiniaDOS < 10)
        maxLiniaDOS = DefaultLinesPerPage;
    for (int i = 0; i < 3; ++i)
        portTargets[i] = s.value(QStringLiteral("DRLPT%1").arg(i + 1), portTargets[i]).toString();
}

void PrintSettings::save(QSettings &s) const
{
    s.setValue(QStringLiteral("DRTYP"), int(typWydruku));
    s.setValue(QStringLiteral("DRPORT"), int(port));
    s.setValue(QStringLiteral("DREKSPORT"), 0);
    s.setValue(QStringLiteral("DRRODZAJ"), int(rodzaj));
    s.setValue(QStringLiteral("DRPL"), int(pl));
    // Written as numbers, which boolValue reads back from either kind of store.
    s.setValue(QStringLiteral("DRPODZIAL"), podzial ? 1 : 0);
    s.setValue(QStringLiteral("DRBUFOR"), bufor ? 1 : 0);
    s.setValue(QStringLiteral("DRLEWY"), marL);
    s.setValue(QStringLiteral("DRGORA"), marG);
    s.setValue(QStringLiteral("DRLINIDOS"), maxLiniaDOS);
    for (int i = 0; i < 3; ++i)
        s.setValue(QStringLiteral("DRLPT%1").arg(i + 1), portTargets[i]);
    // Writes the changes out now rather than leaving them to a later moment.
    s.sync();
}

QString PrintSettings::storeLocation() { return openStore()->fileName(); }

PrintSettings PrintSettings::loadUserSettings()
{
    PrintSettings settings;
    // The temporary store lives until the end of this statement, long enough for load to read from
    // it.
    settings.load(*openStore());
    return settings;
}

void PrintSettings::saveUserSettings(const PrintSettings &settings) { settings.save(*openStore()); }

PolishEncoding::Encoding PrintSettings::encoding() const
{
    switch (pl) {
    case drMAZOWIA:
        return PolishEncoding::Encoding::Mazovia;
    case drLATIN:
        return PolishEncoding::Encoding::Latin852;
    case drLATIN852:
        return PolishEncoding::Encoding::Windows1250;
    case drBRAK:
        break;
    }
    // Reached for drBRAK and for a number outside the enum.
    return PolishEncoding::Encoding::None;
}

QString PrintSettings::portName(PortWydruku port) { return QStringLiteral("LPT%1").arg(int(port) + 1); }

QString PrintSettings::portTarget() const
{
    // A target of spaces only counts as empty and gives the system's default device.
    const QString target = portTargets[int(port)].trimmed();
    if (!target.isEmpty())
        return target;
#ifdef Q_OS_WIN
    return portName(port);
#else
    // Device numbers start at 0 while port names start at 1: drLPT1 is LPT1 by name but /dev/lp0
    // here.
    return QStringLiteral("/dev/lp%1").arg(int(port));
#endif
}

} // namespace qx
