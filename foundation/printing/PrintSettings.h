#pragma once

#include "foundation/core/PolishEncoding.h"

#include <QString>

class QSettings;

namespace qx {

// The text print module's settings, kept per user under the key QX/DRUK (the registry on
// Windows, an ini file elsewhere) with the value names and stored integers below.
struct PrintSettings {
    // "DRTYP": where a printout goes.
    enum TypWydruku { drWINDOWS = 0, drDOS = 1, drEKSPORT = 2, drBW = 3 };
    // "DRPORT": the printer port of drDOS.
    enum PortWydruku { drLPT1 = 0, drLPT2 = 1, drLPT3 = 2 };
    // "DRRODZAJ": each line's own density, or one forced on every line.
    enum Rodzaj { drAUTO = 0, drGESTY = 1, drNORMALNY = 2, drROZSZCZELONY = 3 };
    // "DRPL": Polish letters on the port and in files.
    enum Pl { drBRAK = 0, drMAZOWIA = 1, drLATIN = 2, drLATIN852 = 3 };
    // "DREKSPORT": the export file kind; always plain text.
    enum Eksport { drTXT = 0, drTXTb = 1 };

    TypWydruku typWydruku = drWINDOWS;
    PortWydruku port = drLPT1;
    Eksport eksport = drTXT;
    Rodzaj rodzaj = drAUTO;
    Pl pl = drBRAK;
    bool podzial = false;    // "DRPODZIAL": divide the output into pages
    bool bufor = false;      // "DRBUFOR": direct output, lines go out as written, no preview
    int marL = 0;            // "DRLEWY": left margin in characters
    int marG = 0;            // "DRGORA": top margin in lines
    int maxLiniaDOS = 70;    // "DRLINIDOS": lines per page on the port
    // What stands behind each port ("DRLPT1".."DRLPT3"): a device file, or "kolejka:NAME" for a
    // raw print queue (lp -d NAME -o raw). Empty: the system's first printer device.
    QString portTargets[3];

    static constexpr int DefaultLinesPerPage = 70;

    // Reads the stored values; a value that is missing keeps its default, and lines per page
    // below 10 become 70, so a page is never empty.
    void load(QSettings &settings);
    // Writes every value, creating the key when it is missing; the export kind is written as 0.
    void save(QSettings &settings) const;

    // The per-user store of these settings ("QX", "DRUK"). QX_CONFIG, when set, names a folder
    // that holds it as DRUK.ini instead (tests, portable installs).
    static QString storeLocation();
    static PrintSettings loadUserSettings();
    static void saveUserSettings(const PrintSettings &settings);

    PolishEncoding::Encoding encoding() const;
    static QString portName(PortWydruku port); // "LPT1".."LPT3"
    QString portTarget() const;                // the device or queue behind the chosen port
};

} // namespace qx
