/*
 * Fills the year of a new, empty company with generated demonstration data. DemoData::create
 * builds the directory tree and calls fill, which runs one Generator: it checks the year, makes
 * calendar, contractors and goods in memory, writes them and then produces documents day by day
 * through makeDocument, emit and write. Goods notes and pro forma may wait in pending_ until they
 * become invoices. The random choices come from one seeded stream, so adding, removing or moving a
 * draw changes what is generated after it. Register counters are written last, when the numbers
 * used are known.
 */
#include "tools/demo/DemoData.h"
#include "qx/FieldNames.h"

#include "invoicing/registers/DocumentKinds.h"
#include "tools/demo/DemoVat.h"

#include "foundation/core/AppContext.h"
#include "foundation/core/Dates.h"
#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"
#include "foundation/store/BulkInsert.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registers/RegisterCreation.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace qx {

namespace {

// A year that has not begun by the options' today has no days to make documents on.
QString yearNotBegun(const DemoOptions &options)
{
    // An invalid today sets no limit, so any year passes. For 2026 a today of 31 December 2025 is
    // refused and 1 January 2026 is accepted, which leaves makeCalendar at least one day to work
    // with.
    if (!options.today.isValid() || options.today >= QDate(options.year, 1, 1))
        return {};
    return QStringLiteral("Rok %1 jeszcze się nie zaczął: nie ma z czego utworzyć dokumentów.").arg(options.year);
}


// The word lists are UTF-8 literals with Polish letters, which QLatin1String would read byte by
// byte and garble. QLatin1String is kept in this code for texts in plain ASCII.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// --- word lists ------------------------------------------------------------------------------

struct Town {
    const char *name;
    int firstCode; // postal code as a number: 90001 is "90-001"
    int codes;     // how many consecutive codes the town has
};

// Larger towns first: contractors are drawn with a lean towards the front of the list.
const Town kTowns[] = {
    {"Warszawa", 1, 4998},          {"Łódź", 90001, 4998},          {"Kraków", 30001, 1998},
    {"Wrocław", 50001, 4998},       {"Poznań", 60001, 1998},        {"Gdańsk", 80001, 998},
    {"Szczecin", 70001, 1998},      {"Bydgoszcz", 85001, 898},      {"Lublin", 20001, 998},
    {"Białystok", 15001, 698},      {"Katowice", 40001, 998},       {"Gdynia", 81001, 598},
    {"Częstochowa", 42200, 200},    {"Radom", 26600, 200},          {"Toruń", 87100, 100},
    {"Kielce", 25001, 698},         {"Rzeszów", 35001, 398},        {"Gliwice", 44100, 100},
    {"Zabrze", 41800, 100},         {"Olsztyn", 10001, 698},        {"Bielsko-Biała", 43300, 100},
    {"Bytom", 41900, 100},          {"Zielona Góra", 65001, 900},   {"Rybnik", 44200, 100},
    {"Ruda Śląska", 41700, 100},    {"Opole", 45001, 900},          {"Tychy", 43100, 100},
    {"Gorzów Wielkopolski", 66400, 100}, {"Elbląg", 82300, 100},    {"Płock", 9400, 100},
    {"Wałbrzych", 58300, 100},      {"Włocławek", 87800, 100},      {"Tarnów", 33100, 100},
    {"Chorzów", 41500, 100},        {"Koszalin", 75001, 900},       {"Kalisz", 62800, 100},
    {"Legnica", 59220, 50},         {"Grudziądz", 86300, 100},      {"Słupsk", 76200, 100},
    {"Jaworzno", 43600, 100},       {"Jastrzębie-Zdrój", 44330, 50}, {"Nowy Sącz", 33300, 100},
    {"Jelenia Góra", 58500, 100},   {"Siedlce", 8110, 50},          {"Mysłowice", 41400, 100},
    {"Piła", 64920, 50},            {"Ostrów Wielkopolski", 63400, 100}, {"Łomża", 18400, 50},
    {"Świdnica", 58100, 50},        {"Zamość", 22400, 50},          {"Suwałki", 16400, 50},
    {"Ełk", 19300, 50},             {"Żywiec", 34300, 50},          {"Świnoujście", 72600, 50},
    {"Łowicz", 99400, 50},          {"Sieradz", 98200, 50},         {"Zgierz", 95100, 50},
    {"Żyrardów", 96300, 50},        {"Gniezno", 62200, 50},         {"Łańcut", 37100, 1},
    {"Ząbki", 5091, 1},             {"Śrem", 63100, 1},             {"Żagań", 68100, 1},
    {"Łęczyca", 99100, 1},          {"Końskie", 26200, 1},          {"Ścinawa", 59330, 1},
    {"Sędziszów Małopolski", 39120, 1}, {"Ćmielów", 27440, 1},      {"Głogów", 67200, 10},
};

// pick() takes the length from the array's type, so entries can be added without changing a count.
// Adding or reordering them does change which value a given seed picks.
const char *const kStreets[] = {
    "ul. Świętokrzyska", "ul. Piłsudskiego", "ul. Kościuszki", "ul. Mickiewicza", "ul. Żeromskiego",
    "ul. Łąkowa", "ul. Źródlana", "ul. Słoneczna", "al. Jana Pawła II", "ul. Ogrodowa",
    "ul. Wrocławska", "ul. Sienkiewicza", "ul. Kolejowa", "ul. Przemysłowa", "ul. Gałczyńskiego",
    "os. Tysiąclecia", "pl. Wolności", "ul. Żwirki i Wigury", "ul. Ściegiennego", "ul. Grunwaldzka",
    "ul. Długa", "ul. Krótka", "ul. Polna", "ul. Leśna", "ul. Kwiatowa", "ul. Szkolna",
    "ul. Wiśniowa", "ul. Jęczmienna", "ul. Żytnia", "ul. Łódzka", "ul. Gdańska", "ul. Poznańska",
    "ul. Mazowiecka", "ul. Śląska", "ul. Pomorska", "al. Niepodległości", "ul. Reymonta",
    "ul. Kopernika", "ul. Chopina", "ul. Skłodowskiej-Curie", "ul. Narutowicza", "ul. Traugutta",
    "ul. Wyszyńskiego", "ul. Źródłowa", "ul. Składowa", "ul. Magazynowa", "ul. Rzemieślnicza",
    "ul. Targowa", "ul. Młyńska", "ul. Ślusarska",
};

const char *const kMaleNames[] = {
    "Łukasz", "Wojciech", "Józef", "Grzegorz", "Paweł", "Krzysztof", "Zbigniew", "Jarosław",
    "Tomasz", "Piotr", "Michał", "Mirosław", "Sławomir", "Jędrzej", "Bartłomiej", "Andrzej",
    "Stanisław", "Marek", "Przemysław", "Zdzisław", "Maciej", "Jacek", "Bogusław", "Rafał",
};
const char *const kFemaleNames[] = {
    "Małgorzata", "Agnieszka", "Bożena", "Ewa", "Jolanta", "Elżbieta", "Anna", "Katarzyna",
    "Żaneta", "Dorota", "Halina", "Grażyna", "Beata", "Urszula", "Jadwiga", "Joanna",
};

// Masculine forms; the feminine of an adjective-like surname ends in "a" (Wiśniewska).
const char *const kSurnames[] = {
    "Nowak", "Kowalski", "Wiśniewski", "Wójcik", "Kowalczyk", "Kamiński", "Lewandowski",
    "Zieliński", "Szymański", "Woźniak", "Dąbrowski", "Kozłowski", "Jankowski", "Mazur",
    "Wojciechowski", "Kwiatkowski", "Krawczyk", "Kaczmarek", "Piotrowski", "Grabowski", "Zając",
    "Pawłowski", "Michalski", "Król", "Wieczorek", "Jabłoński", "Wróbel", "Nowakowski",
    "Majewski", "Olszewski", "Stępień", "Malinowski", "Jaworski", "Adamczyk", "Dudek", "Nowicki",
    "Pawlak", "Górski", "Witkowski", "Walczak", "Sikora", "Baran", "Rutkowski", "Michalak",
    "Szewczyk", "Ostrowski", "Tomaszewski", "Pietrzak", "Zalewski", "Wróblewski", "Jasiński",
    "Bąk", "Zawadzki", "Jakubowski", "Wilk", "Chmielewski", "Włodarczyk", "Czarnecki",
    "Sokołowski", "Kaźmierczak", "Głowacki", "Kołodziej", "Ziółkowski", "Żak", "Gęba", "Łuczak",
    "Ślusarczyk", "Żmuda", "Ćwik", "Śliwiński", "Łęcki", "Ździebło", "Pięta", "Ząbek",
};

const char *const kTrades[] = {
    "Przedsiębiorstwo Handlowe", "Przedsiębiorstwo Handlowo-Usługowe",
    "Przedsiębiorstwo Produkcyjno-Handlowe", "Zakład Stolarski", "Ślusarstwo", "Zakład Ślusarski",
    "Piekarnia", "Cukiernia", "Hurtownia Spożywcza", "Hurtownia Materiałów Budowlanych",
    "Zakład Usług Remontowych", "Usługi Transportowe", "Biuro Rachunkowe",
    "Sklep Spożywczo-Przemysłowy", "Apteka", "Gospodarstwo Ogrodnicze",
    "Zakład Mechaniki Pojazdowej", "Pracownia Krawiecka", "Firma Budowlana", "Kwiaciarnia",
    "Drukarnia", "Zakład Elektroinstalacyjny", "Auto-Serwis", "Przedsiębiorstwo Wielobranżowe",
    "Zakład Kamieniarski", "Tartak", "Masarnia", "Pracownia Projektowa", "Kancelaria Podatkowa",
};

const char *const kBrands[] = {
    "Budmat", "Polstal", "Elmet", "Agromax", "Drewpol", "Mlekpol", "Transbud", "Żurawik",
    "Łącznik", "Świt", "Wiślanka", "Pomorzanka", "Mazowsze", "Śnieżnik", "Gryf", "Orzeł",
    "Sokół", "Jantar", "Krokus", "Dębowiec", "Bartex", "Hydromet", "Ekoterm", "Źródełko",
    "Księżyc", "Polbud", "Stalmax", "Energopol", "Mebloteka", "Zębatka",
};

const char *const kCompanyForms[] = {"Sp. z o.o.", "S.A.", "Sp. j.", "Sp. k.", "Sp. z o.o. Sp. k."};

struct Bank {
    const char *name;
    // sortNumber writes it with three digits in front of a four-digit branch. It must stay below
    // 1000, or the result grows past the seven digits that the check weights cover.
    int id; // the bank's three-digit number
};
const Bank kBanks[] = {
    {"PKO BP S.A.", 102},          {"Bank Pekao S.A.", 124},     {"ING Bank Śląski S.A.", 105},
    {"mBank S.A.", 114},           {"Santander Bank Polska S.A.", 109}, {"BNP Paribas Bank Polska", 160},
    {"Bank Millennium S.A.", 116}, {"Credit Agricole Bank Polska", 194}, {"Alior Bank S.A.", 249},
    {"Bank Ochrony Środowiska", 154},
};

struct ForeignBuyer {
    const char *name;
    const char *country;
    // Stored as the contractor's NIP just as it stands, with its country prefix; formatNip is not
    // applied to foreign buyers.
    const char *vatNumber;
    const char *code;
    const char *town;
    const char *street;
    // makeContractors puts "USD" into the second list of foreign customers and any other value
    // into the first, and applyCurrency likewise knows two rates. Both lists must have at least
    // one buyer, because pickCustomer indexes them without checking.
    const char *currency;
};
const ForeignBuyer kForeignBuyers[] = {
    {"Müller Handels GmbH", "DE", "DE811907980", "10115", "Berlin", "Friedrichstraße 45", "EUR"},
    {"Schneider Bau GmbH", "DE", "DE129273398", "80331", "München", "Marienplatz 8", "EUR"},
    {"Hoffmann & Söhne KG", "DE", "DE244731564", "20095", "Hamburg", "Mönckebergstraße 11", "EUR"},
    {"Becker Logistik GmbH", "DE", "DE301558716", "01067", "Dresden", "Prager Straße 2", "EUR"},
    {"Novák Stavby s.r.o.", "CZ", "CZ25596641", "11000", "Praha", "Národní 25", "EUR"},
    {"Dvořák Obchod s.r.o.", "CZ", "CZ46347275", "60200", "Brno", "Masarykova 14", "EUR"},
    {"Horváth Trade s.r.o.", "SK", "SK2020317068", "81101", "Bratislava", "Obchodná 12", "EUR"},
    {"UAB Baltijos Prekyba", "LT", "LT100001919017", "01103", "Vilnius", "Gedimino pr. 9", "EUR"},
    {"Van der Berg Trading B.V.", "NL", "NL853746333B01", "3011AA", "Rotterdam", "Coolsingel 40", "EUR"},
    {"Gruber Holz GmbH", "AT", "ATU36975500", "1010", "Wien", "Kärntner Straße 21", "EUR"},
    {"Dupont Équipement SARL", "FR", "FR40303265045", "69002", "Lyon", "Rue de la République 15", "EUR"},
    {"Keller Werkzeuge AG", "CH", "CHE116281710", "8001", "Zürich", "Bahnhofstrasse 50", "EUR"},
    {"Johnson Supply Inc.", "US", "US362587916", "60601", "Chicago", "233 N Michigan Ave", "USD"},
    {"Nordic Fisk AS", "NO", "NO923609016MVA", "5003", "Bergen", "Bryggen 12", "USD"},
    {"TOV Dnipro Torh", "UA", "UA388291026550", "01001", "Kyiv", "Khreshchatyk 22", "USD"},
};

// --- the material index and other goods ------------------------------------------------------

struct Product {
    // The first three letters, in capitals, become the prefix of the index number, while the
    // running number is counted for the whole group name. Two groups that start with the same
    // three letters would therefore produce equal numbers.
    const char *group;
    const char *name;
    const char *unit;
    const char *pkwiu;
    // The text is stored as written, with a leading space for a single digit (" 5"). calculate
    // trims it and takes a text that does not start with a digit, such as "ZW", as a rate of zero.
    const char *rate;
    int priceGrosze; // selling price net of the first variant
    bool stocked;    // kept on the warehouse card; services are not
    const char *variants; // "|"-separated; each makes its own index item, priced a step lower
};

// Index numbers follow this order within a group: the first product here is BUD-0001 and the three
// sizes of the next are BUD-0002 to BUD-0004. An entry put in the middle shifts the numbers behind
// it.
const Product kProducts[] = {
    {"BUDOWLANE", "Cement portlandzki CEM I 42,5R 25 kg", "szt.", "23.51.12.0", "23", 2890, true, ""},
    {"BUDOWLANE", "Zaprawa klejowa do płytek", "szt.", "23.64.10.0", "23", 4450, true, "25 kg|10 kg|5 kg"},
    {"BUDOWLANE", "Płyta gipsowo-kartonowa", "szt.", "23.62.10.0", "23", 3490, true, "GKBI 12,5 mm|12,5 mm|9,5 mm"},
    {"BUDOWLANE", "Bloczek betonowy", "szt.", "23.61.11.0", "23", 790, true, "38x24x24|38x24x12"},
    {"BUDOWLANE", "Pustak ceramiczny Porotherm", "szt.", "23.32.11.0", "23", 1450, true, "30|25|18,8"},
    {"BUDOWLANE", "Styropian fasadowy EPS 040", "m2", "22.21.41.0", "23", 3290, true, "20 cm|15 cm|10 cm|5 cm"},
    {"BUDOWLANE", "Wełna mineralna", "m2", "23.99.19.0", "23", 2490, true, "20 cm|15 cm|10 cm"},
    {"BUDOWLANE", "Farba emulsyjna biała", "szt.", "20.30.12.0", "23", 12900, true, "10 l|5 l|2,5 l"},
    {"BUDOWLANE", "Grunt głęboko penetrujący", "szt.", "20.30.12.0", "23", 5990, true, "10 l|5 l"},
    {"BUDOWLANE", "Pręt zbrojeniowy żebrowany", "mb", "24.10.62.0", "23", 1290, true, "fi 16|fi 12|fi 10|fi 8"},
    {"BUDOWLANE", "Piasek płukany 0-2 mm", "t", "08.12.12.0", "23", 9500, true, ""},
    {"BUDOWLANE", "Deska sosnowa strugana", "m", "16.10.10.0", "23", 1890, true, "32x150|25x100|19x90"},
    {"BUDOWLANE", "Klej montażowy w kartuszu", "szt.", "20.52.10.0", "23", 2290, true, ""},
    {"BUDOWLANE", "Silikon sanitarny 280 ml", "szt.", "20.52.10.0", "23", 1890, true, "biały|bezbarwny|szary"},
    {"BUDOWLANE", "Dachówka ceramiczna karpiówka", "szt.", "23.32.12.0", "23", 420, true, ""},
    {"BUDOWLANE", "Rynna PCV", "mb", "22.23.19.0", "23", 2590, true, "150 mm|125 mm|100 mm"},
    {"BUDOWLANE", "Kostka brukowa 6 cm", "m2", "23.61.11.0", "23", 4990, true, "grafitowa|szara"},
    {"BUDOWLANE", "Blacha trapezowa T18", "m2", "24.33.30.0", "23", 3290, true, "grafit|czerwona|ocynk"},
    {"BUDOWLANE", "Gwoździe budowlane 100 mm", "kg", "25.93.14.0", "23", 1290, true, ""},
    {"BUDOWLANE", "Wkręty do drewna", "op.", "25.94.11.0", "23", 2890, true, "6x80|5x60|4x40"},
    {"NARZĘDZIA", "Wiertarka udarowa", "szt.", "28.24.11.0", "23", 32900, true, "1100 W|750 W"},
    {"NARZĘDZIA", "Wkrętarka akumulatorowa 18 V", "szt.", "28.24.11.0", "23", 39900, true, ""},
    {"NARZĘDZIA", "Szlifierka kątowa", "szt.", "28.24.11.0", "23", 34900, true, "230 mm|125 mm"},
    {"NARZĘDZIA", "Młotek ślusarski", "szt.", "25.73.30.0", "23", 4490, true, "1000 g|500 g|300 g"},
    {"NARZĘDZIA", "Klucz płaski dwustronny", "szt.", "25.73.30.0", "23", 2190, true, "19x22|13x17|8x10"},
    {"NARZĘDZIA", "Zestaw kluczy nasadowych 94 el.", "kpl.", "25.73.30.0", "23", 28900, true, ""},
    {"NARZĘDZIA", "Poziomica aluminiowa", "szt.", "26.51.33.0", "23", 8990, true, "200 cm|100 cm|60 cm"},
    {"NARZĘDZIA", "Piła ręczna do drewna 500 mm", "szt.", "25.73.10.0", "23", 3890, true, ""},
    {"NARZĘDZIA", "Tarcza do cięcia metalu", "szt.", "25.73.40.0", "23", 890, true, "230 mm|125 mm"},
    {"NARZĘDZIA", "Wiertło do betonu SDS", "szt.", "25.73.40.0", "23", 2190, true, "12 mm|10 mm|8 mm|6 mm"},
    {"NARZĘDZIA", "Rękawice robocze powlekane", "op.", "22.19.60.0", "23", 1890, true, ""},
    {"NARZĘDZIA", "Łopata szpadel hartowany", "szt.", "25.73.10.0", "23", 5490, true, ""},
    {"NARZĘDZIA", "Drabina aluminiowa", "szt.", "25.99.29.0", "23", 39900, true, "3x9|3x7|2x8"},
    {"NARZĘDZIA", "Miara zwijana", "szt.", "26.51.33.0", "23", 3990, true, "8 m|5 m|3 m"},
    {"ELEKTRYKA", "Przewód YDYp", "m", "27.32.13.0", "23", 890, true, "5x2,5|3x2,5|3x1,5"},
    {"ELEKTRYKA", "Gniazdo podwójne z uziemieniem", "szt.", "27.33.13.0", "23", 1890, true, "białe|czarne|kremowe"},
    {"ELEKTRYKA", "Łącznik schodowy", "szt.", "27.33.13.0", "23", 1590, true, ""},
    {"ELEKTRYKA", "Żarówka LED E27", "szt.", "27.40.15.0", "23", 1590, true, "15 W|12 W|9 W"},
    {"ELEKTRYKA", "Wyłącznik nadprądowy", "szt.", "27.12.22.0", "23", 1890, true, "B20|B16|B10"},
    {"ELEKTRYKA", "Puszka podtynkowa fi 60", "szt.", "27.33.14.0", "23", 89, true, ""},
    {"ELEKTRYKA", "Przedłużacz 5 gniazd", "szt.", "27.32.13.0", "23", 5490, true, "5 m|3 m|1,5 m"},
    {"ELEKTRYKA", "Oprawa hermetyczna LED", "szt.", "27.40.25.0", "23", 11990, true, "150 cm|120 cm"},
    {"ELEKTRYKA", "Bateria alkaliczna AA 4 szt.", "op.", "27.20.11.0", "23", 1290, true, ""},
    {"ELEKTRYKA", "Kabel HDMI", "szt.", "27.31.12.0", "23", 4990, true, "5 m|3 m|1,5 m"},
    {"BIUROWE", "Papier ksero A4 80 g/m2", "ryza", "17.12.14.0", "23", 2290, true, ""},
    {"BIUROWE", "Długopis żelowy", "szt.", "32.99.12.0", "23", 450, true, "niebieski|czarny|czerwony"},
    {"BIUROWE", "Segregator A4", "szt.", "17.23.13.0", "23", 1090, true, "75 mm|50 mm"},
    {"BIUROWE", "Zszywacz biurowy 24/6", "szt.", "25.99.23.0", "23", 2490, true, ""},
    {"BIUROWE", "Koperta C4 z paskiem (250 szt.)", "op.", "17.23.11.0", "23", 3990, true, ""},
    {"BIUROWE", "Toner do drukarki laserowej", "szt.", "20.59.30.0", "23", 34900, true, "kolorowy|czarny"},
    {"BIUROWE", "Kalkulator biurowy 12-cyfrowy", "szt.", "28.23.12.0", "23", 4590, true, ""},
    {"BIUROWE", "Teczka skrzydłowa z gumką", "szt.", "17.23.13.0", "23", 790, true, ""},
    {"BIUROWE", "Notes samoprzylepny 76x76", "op.", "17.23.13.0", "23", 590, true, "żółty|neonowy"},
    {"BIUROWE", "Krzesło biurowe obrotowe", "szt.", "31.01.11.0", "23", 49900, true, ""},
    {"BIUROWE", "Biurko narożne", "szt.", "31.01.12.0", "23", 99900, true, "180 cm|160 cm"},
    {"SPOŻYWCZE", "Mąka pszenna typ 450 1 kg", "szt.", "10.61.21.0", " 5", 329, true, ""},
    {"SPOŻYWCZE", "Cukier biały 1 kg", "szt.", "10.81.12.0", " 5", 459, true, ""},
    {"SPOŻYWCZE", "Chleb żytni razowy 500 g", "szt.", "10.71.11.0", " 5", 650, true, ""},
    {"SPOŻYWCZE", "Masło extra 82%", "szt.", "10.51.30.0", " 5", 1290, true, "300 g|200 g"},
    {"SPOŻYWCZE", "Ser żółty gouda", "kg", "10.51.40.0", " 5", 3290, true, ""},
    {"SPOŻYWCZE", "Jabłka deserowe", "kg", "01.24.10.0", " 5", 450, true, "Ligol|Szampion|Gala"},
    {"SPOŻYWCZE", "Ziemniaki jadalne", "kg", "01.13.51.0", " 5", 249, true, ""},
    {"SPOŻYWCZE", "Sok jabłkowy 100%", "szt.", "10.32.17.0", " 5", 690, true, "1 l|0,3 l"},
    {"SPOŻYWCZE", "Wafle ryżowe 130 g", "szt.", "10.61.23.0", " 5", 299, true, ""},
    {"SPOŻYWCZE", "Olej rzepakowy", "szt.", "10.41.24.0", " 5", 2690, true, "3 l|1 l"},
    {"SPOŻYWCZE", "Makaron świderki 500 g", "szt.", "10.73.11.0", " 5", 499, true, ""},
    {"SPOŻYWCZE", "Jogurt naturalny 400 g", "szt.", "10.51.52.0", " 5", 399, true, ""},
    {"SPOŻYWCZE", "Mleko UHT 3,2% 1 l", "szt.", "10.51.11.0", " 5", 399, true, ""},
    {"SPOŻYWCZE", "Kawa ziarnista", "szt.", "10.83.11.0", "23", 6990, true, "1 kg|500 g"},
    {"SPOŻYWCZE", "Herbata czarna 100 torebek", "szt.", "10.83.13.0", "23", 1290, true, ""},
    {"SPOŻYWCZE", "Napój gazowany cola", "szt.", "11.07.19.0", "23", 699, true, "1,5 l|0,5 l"},
    {"SPOŻYWCZE", "Woda mineralna niegazowana", "szt.", "11.07.11.0", " 8", 299, true, "1,5 l|0,5 l"},
    {"SPOŻYWCZE", "Pierogi ruskie mrożone", "kg", "10.85.12.0", " 8", 2490, true, ""},
    {"SPOŻYWCZE", "Pizza mrożona", "szt.", "10.85.12.0", " 8", 1590, true, "margherita|z szynką"},
    {"SPOŻYWCZE", "Catering - zestaw obiadowy", "usł.", "56.21.19.0", " 8", 3500, false, ""},
    {"KSIĄŻKI", "Kodeks pracy - tekst jednolity", "szt.", "58.11.19.0", " 5", 2990, true, ""},
    {"KSIĄŻKI", "Ustawa o VAT z komentarzem", "szt.", "58.11.19.0", " 5", 8990, true, ""},
    {"KSIĄŻKI", "Atlas ptaków Polski", "szt.", "58.11.19.0", " 5", 5490, true, ""},
    {"KSIĄŻKI", "Poradnik budowlany", "szt.", "58.11.19.0", " 5", 3990, true, ""},
    {"KSIĄŻKI", "Słownik ortograficzny", "szt.", "58.11.19.0", " 5", 4490, true, ""},
    {"KSIĄŻKI", "Prenumerata czasopisma branżowego", "usł.", "58.14.11.0", " 8", 24000, false, ""},
    {"KSIĄŻKI", "Mapa samochodowa Polski", "szt.", "58.11.19.0", " 5", 2990, true, ""},
    {"CHEMIA", "Płyn do mycia naczyń", "szt.", "20.41.32.0", "23", 1290, true, "5 l|1 l"},
    {"CHEMIA", "Proszek do prania", "szt.", "20.41.31.0", "23", 4290, true, "5 kg|3 kg"},
    {"CHEMIA", "Środek dezynfekujący", "szt.", "20.20.14.0", "23", 5990, true, "5 l|1 l"},
    {"CHEMIA", "Ręcznik papierowy rolka", "szt.", "17.22.11.0", "23", 1290, true, ""},
    {"CHEMIA", "Worki na śmieci", "op.", "22.22.11.0", "23", 1990, true, "160 l|120 l|60 l"},
    {"CHEMIA", "Mydło w płynie", "szt.", "20.41.31.0", "23", 2490, true, "5 l|0,5 l"},
    {"OGRÓD", "Sadzonka tui szmaragd", "szt.", "01.30.10.0", " 8", 3490, true, "120 cm|80 cm|60 cm"},
    {"OGRÓD", "Nasiona trawy gazonowej", "szt.", "01.19.21.0", " 8", 12900, true, "5 kg|1 kg"},
    {"OGRÓD", "Ziemia uniwersalna", "szt.", "08.92.10.0", " 8", 1990, true, "80 l|50 l|20 l"},
    {"OGRÓD", "Nawóz wieloskładnikowy", "szt.", "20.15.79.0", " 8", 6990, true, "10 kg|5 kg"},
    {"OGRÓD", "Kosiarka spalinowa 46 cm", "szt.", "28.30.10.0", "23", 119000, true, ""},
    {"OGRÓD", "Wąż ogrodowy 1/2 cala", "szt.", "22.21.42.0", "23", 10990, true, "50 m|25 m"},
    {"USŁUGI", "Usługa transportowa", "usł.", "49.41.19.0", "23", 55000, false, "powyżej 50 km|do 50 km"},
    {"USŁUGI", "Montaż stolarki okiennej", "usł.", "43.32.10.0", " 8", 45000, false, ""},
    {"USŁUGI", "Remont łazienki w mieszkaniu", "usł.", "43.39.19.0", " 8", 600000, false, ""},
    {"USŁUGI", "Wywóz odpadów budowlanych", "usł.", "38.11.29.0", " 8", 42000, false, ""},
    {"USŁUGI", "Szkolenie BHP", "usł.", "85.59.13.0", "ZW", 15000, false, "okresowe|wstępne"},
    {"USŁUGI", "Szkolenie operatora wózka widłowego", "usł.", "85.59.13.0", "ZW", 90000, false, ""},
    {"USŁUGI", "Badanie lekarskie pracownika", "usł.", "86.90.19.0", "ZW", 12000, false, ""},
    {"USŁUGI", "Najem lokalu mieszkalnego", "usł.", "68.20.11.0", "ZW", 250000, false, ""},
    {"USŁUGI", "Usługa doradcza", "godz", "70.22.17.0", "23", 25000, false, ""},
    {"USŁUGI", "Prace projektowe", "godz", "71.11.10.0", "23", 18000, false, ""},
    {"USŁUGI", "Naprawa i konserwacja urządzeń", "usł.", "33.12.19.0", "23", 30000, false, ""},
    {"USŁUGI", "Praca elektryka", "godz", "43.21.10.0", "23", 9000, false, ""},
    {"USŁUGI", "Wynajem koparki z operatorem", "godz", "77.32.10.0", "23", 22000, false, ""},
    {"USŁUGI", "Projekt instalacji elektrycznej", "usł.", "71.12.19.0", "23", 250000, false, ""},
    {"USŁUGI", "Audyt energetyczny budynku", "usł.", "71.12.19.0", "23", 180000, false, ""},
    {"USŁUGI", "Sprzątanie biura", "usł.", "81.21.10.0", "23", 80000, false, ""},
};

// Purchases that are costs rather than goods: no index number, their own ledger column.
struct CostItem {
    const char *name;
    const char *unit;
    const char *rate;
    // A net price: calculate adds the VAT on top of quantity times this amount.
    int priceGrosze;
    const char *ledgerColumn;
    const char *purchaseMark;
    // Whole units with both ends included. fillPurchase draws between them and multiplies by 1000,
    // since line quantities are kept in thousandths.
    int quantityFrom;
    int quantityTo;
};
const CostItem kCostItems[] = {
    {"Energia elektryczna", "kWh", "23", 95, "KOL.14", "koszty", 200, 3000},
    {"Gaz ziemny", "kWh", "23", 32, "KOL.14", "koszty", 500, 8000},
    {"Usługa telekomunikacyjna - abonament", "usł.", "23", 14900, "KOL.14", "koszty", 1, 3},
    {"Paliwo ON", "l", "23", 619, "KOL.14", "koszty", 30, 400},
    {"Najem lokalu użytkowego", "usł.", "23", 450000, "KOL.14", "koszty", 1, 1},
    {"Usługa księgowa", "usł.", "23", 80000, "KOL.14", "koszty", 1, 1},
    {"Transport zakupionych towarów", "usł.", "23", 35000, "KOL.11", "koszty", 1, 2},
    {"Reklama w prasie lokalnej", "usł.", "23", 60000, "KOL.12", "koszty", 1, 2},
    {"Woda i ścieki", "m3", " 8", 1450, "KOL.14", "koszty", 5, 60},
    {"Ubezpieczenie OC działalności", "usł.", "ZW", 120000, "KOL.14", "koszty", 1, 1},
    {"Usługi pocztowe", "usł.", "ZW", 1250, "KOL.14", "koszty", 1, 20},
    {"Bilety kolejowe służbowe", "szt.", " 8", 5900, "KOL.14", "koszty", 1, 4},
};

// Second-hand goods of the margin scheme: bought from private persons, sold with VAT on the margin.
struct UsedGood {
    const char *name;
    const char *unit;
    // A middle value rather than the price used: the margin documents draw 70 to 130 % of it, so
    // 45000 grosze gives a purchase between 315.00 and 585.00.
    int purchaseGrosze;
};
const UsedGood kUsedGoods[] = {
    {"Rower górski używany", "szt.", 45000},        {"Laptop 15,6 cala używany", "szt.", 90000},
    {"Telefon komórkowy używany", "szt.", 40000},   {"Wiertarka udarowa używana", "szt.", 12000},
    {"Kosiarka spalinowa używana", "szt.", 35000},  {"Pralka automatyczna używana", "szt.", 50000},
    {"Komplet mebli biurowych używanych", "kpl.", 120000}, {"Aparat fotograficzny używany", "szt.", 70000},
    {"Telewizor LED 55 cali używany", "szt.", 110000}, {"Samochód osobowy używany", "szt.", 2200000},
};

// The first entry is also written to the program's settings as the person who issues documents,
// and the whole list goes into the WYST table, so a name used on a document is found there.
const char *const kIssuers[] = {"Anna Wiśniewska", "Krzysztof Ząbek", "Jolanta Pięta"};
const char *const kReceivers[] = {"Marek Słowik", "Ewa Żurek", "Tomasz Gołąb", "Halina Łoś", "Piotr Kuźma"};
const char *const kRemarks[] = {
    "Mechanizm podzielonej płatności", "Dostawa na koszt odbiorcy", "Towar odebrano osobiście",
    "Płatność zgodnie z umową ramową", "Reklamacje w ciągu 7 dni",
};
// The positions matter. fillCorrection compares with entries 0 and 3 to lower the quantity and
// treats the other two as a lower price, so reordering this list changes what the corrections do.
const char *const kCorrectionReasons[] = {
    "Zwrot towaru", "Rabat potransakcyjny", "Błędna cena na fakturze", "Reklamacja ilościowa",
};

struct PaymentMethod {
    const char *name;
    // The weights happen to add up to 100, but makeContractors sums them itself, so a changed
    // weight needs no balancing elsewhere.
    int weight; // share among contractors' habits
};
// Positions are used as numbers elsewhere: 0 must stay the cash method for margin purchases, and 5
// is given to foreign buyers. The digits in a name are its payment term, read by daysOf, so a name
// without digits means payment on the same day.
const PaymentMethod kPaymentMethods[] = {
    {"gotówka", 10}, {"karta płatnicza", 5}, {"przelew 7 dni", 20}, {"przelew 14 dni", 35},
    {"przelew 21 dni", 8}, {"przelew 30 dni", 17}, {"przelew 60 dni", 5},
};
const char *const kDeliveryMethods[] = {"odbiór własny", "kurier", "poczta", "transport sprzedawcy"};

// Documents of each register per thousand. Corrections need an earlier original; converted
// goods notes and pro forma add invoices of their own on top of the A share.
struct RegisterPlan {
    const char *code;
    // The weights add up to 970 and writeDocuments draws against that sum, so a register's share
    // is its weight out of 970: AFV with 400 gets about 41 % of the draws.
    int perMille;
    const char *mask;
    const char *ledgerColumn;
    int convertedPercent; // goods notes and pro forma turned into an invoice
};
// setUpRegisters fills registers_ in this same order, and writeDocuments uses a position found
// here as an index into registers_. The first letter of the code is the document's kind, which
// decides how its contents are made.
const RegisterPlan kRegisterPlans[] = {
    {"AFV", 400, "FV/[NRD]/[mc]/[ROK]", "KOL.7", 0},   {"AWA", 30, "FE/[NRD]/[ROK]", "KOL.7", 0},
    {"BFV", 25, "KOR/[NRD]/[mc]/[ROK]", "KOL.7", 0},   {"BWA", 4, "KE/[NRD]/[ROK]", "KOL.7", 0},
    {"CFZ", 180, "FZ/[NRD]/[mc]/[ROK]", "KOL.10", 0},  {"DFZ", 10, "KZ/[NRD]/[mc]/[ROK]", "KOL.10", 0},
    {"EPRO", 40, "PRO/[NRD]/[ROK]", "KOL.7", 50},      {"FWZ", 120, "WZ/[NRD]/[mc]/[ROK]", "KOL.7", 60},
    {"GPZ", 60, "PZ/[NRD]/[mc]/[ROK]", "KOL.10", 60},  {"RRA", 50, "R/[NRD]/[ROK]", "KOL.7", 0},
    {"SRA", 6, "KR/[NRD]/[ROK]", "KOL.7", 0},          {"XMA", 25, "FM/[NRD]/[mc]/[ROK]", "KOL.7", 0},
    {"ZMA", 20, "ZM/[NRD]/[mc]/[ROK]", "KOL.10", 0},
};

// Share of documents by month (per cent of an average month) and by weekday.
const int kMonthWeight[12] = {80, 90, 100, 100, 95, 100, 85, 80, 105, 110, 115, 110};

// --- columns written with prepared statements --------------------------------------------------

enum HeaderColumn {
    // The values are positions in the prepared insert and must follow kHeaderColumns name for
    // name; a column added to one list goes to the same place in the other. hCount stays last
    // because it is the number of columns.
    hRD, hROK, hMC, hNRD, hAUTO, hDATA, hKWOTA, hNETTO, hVAT, hZNR, hZNAZ1, hZNAZ2, hZKOD, hZMIEJSC,
    hZUL, hZBANK, hONR, hONAZ1, hONAZ2, hOKOD, hOMIEJSC, hOUL, hONIP, hONUM1, hONUM2, hONUM3, hOBANK,
    hTYT1, hTYT2, hSPZ, hTERMINZ, hNRDZ1, hNRDZ2, hDATAZ, hKWOTAZ, hDATAS, hNRZAM, hODBIERA, hKwotazal,
    hKRAJ, hWALUTA, hZBANK2, hWYSTAWIA, hL1, hA1, hA2, hA3, hB1, hB2, hB3, hCount
};
// The size is fixed by hCount: too many names do not compile, while too few compile and leave a
// null entry at the end that fieldList would still read.
const char *const kHeaderColumns[hCount] = {
    "RD", "ROK", "MC", "NRD", "AUTO", "DATA", "KWOTA", "NETTO", "VAT", "ZNR", "ZNAZ1", "ZNAZ2", "ZKOD",
    "ZMIEJSC", "ZUL", "ZBANK", "ONR", "ONAZ1", "ONAZ2", "OKOD", "OMIEJSC", "OUL", "ONIP", "ONUM1",
    "ONUM2", "ONUM3", "OBANK", "TYT1", "TYT2", "SPZ", "TERMINZ", "NRDZ1", "NRDZ2", "DATAZ", "KWOTAZ",
    "DATAS", "NRZAM", "ODBIERA", "Kwotazal", "KRAJ", "WALUTA", "ZBANK2", "WYSTAWIA", "L1", "A1", "A2",
    "A3", "B1", "B2", "B3",
};

enum LineColumn {
    // One table holds two sorts of row, told apart by AUTO: write() stores document lines with 0
    // and payments with 1. Payments fill few of these columns. The order must match kLineColumns.
    lRD, lROK, lMC, lNRD, lAUTO, lPOZ, lKOREKTA, lINDEKS, lNAZWA, lJM, lKWIU, lILOSC, lSVAT, lDATA,
    lKNR, lKDATA, lKKONTO, lKONTO, lDEK, lBON, lCENA, lVAT, lWNETTO, lWBRUTTO, lL1, lL2, lL3, lWZAKUP,
    lCount
};
const char *const kLineColumns[lCount] = {
    "RD", "ROK", "MC", "NRD", "AUTO", "POZ", "KOREKTA", "INDEKS", "NAZWA", "JM", "KWIU", "ILOSC",
    "SVAT", "DATA", "KNR", "KDATA", "KKONTO", "KONTO", "DEK", "BON", "CENA", "VAT", "WNETTO",
    "WBRUTTO", "L1", "L2", "L3", "WZAKUP",
};

QStringList fieldList(const char *const *columns, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QLatin1String(columns[i]);
    return names;
}

// --- check digits -------------------------------------------------------------------------------

// A NIP whose tenth digit is the weighted sum of the first nine mod 11 (never 10).
QString nipDigits(std::mt19937_64 &rng)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    for (;;) {
        int d[10];
        // The first digit is drawn from 1 to 9, so the number does not start with a zero.
        d[0] = 1 + int(rng() % 9);
        for (int i = 1; i < 9; ++i)
            d[i] = int(rng() % 10);
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += d[i] * weights[i];
        // A remainder of 10 has no single digit, so the whole number is drawn again. For 123456789
        // the sum is 230 and the remainder 10, which is rejected; for 111111111 the sum is 45 and
        // the remainder 1, which gives 1111111111. The number of draws used thus varies.
        if (sum % 11 == 10)
            continue;
        d[9] = sum % 11;
        QString s;
        for (int v : d)
            s += QChar(u'0' + v);
        return s;
    }
}

// The way people type a NIP: mostly 123-456-78-90, some 123-45-67-890, some plain digits.
QString formatNip(const QString &digits, int style)
{
    switch (style) {
    case 0: return digits.left(3) + u'-' + digits.mid(3, 3) + u'-' + digits.mid(6, 2) + u'-' + digits.mid(8);
    case 1: return digits.left(3) + u'-' + digits.mid(3, 2) + u'-' + digits.mid(5, 2) + u'-' + digits.mid(7);
    default: return digits;
    }
}

// Bank sort number: bank, branch and a check digit with weights 3, 9, 7, 1, 3, 9, 7.
QString sortNumber(int bankId, int branch)
{
    // Bank 102 with branch 1086 makes "1021086". The weighted sum is 3 + 0 + 14 + 1 + 0 + 72 + 42
    // = 132, so the check digit is 10 - 2 = 8 and the result 10210868. The outer remainder turns
    // 10 into 0 when the sum ends in zero. The branch must have at most four digits.
    const QString seven = QStringLiteral("%1%2").arg(bankId, 3, 10, QLatin1Char('0')).arg(branch, 4, 10, QLatin1Char('0'));
    static const int weights[] = {3, 9, 7, 1, 3, 9, 7};
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (seven.at(i).unicode() - u'0') * weights[i];
    return seven + QChar(u'0' + (10 - sum % 10) % 10);
}

// IBAN check digits of a Polish account: 98 − (number + "PL00" as digits) mod 97.
QString ibanCheck(const QString &basic)
{
    // P and L count as 25 and 21, followed by two zeros in place of the unknown check digits. With
    // 24 digits in front the number fits no integer type, so the remainder is carried digit by
    // digit and the value stays below 970. A remainder of 93 gives 5, written "05".
    const QString all = basic + QStringLiteral("252100");
    int mod = 0;
    for (QChar c : all)
        mod = (mod * 10 + (c.unicode() - u'0')) % 97;
    return QStringLiteral("%1").arg(98 - mod, 2, 10, QLatin1Char('0'));
}

// REGON of nine digits: weights 8, 9, 2, 3, 4, 5, 6, 7, a remainder of 10 counts as 0.
QString regon(std::mt19937_64 &rng)
{
    static const int weights[] = {8, 9, 2, 3, 4, 5, 6, 7};
    QString s;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const int d = i == 0 ? 1 + int(rng() % 9) : int(rng() % 10);
        sum += d * weights[i];
        s += QChar(u'0' + d);
    }
    // For the digits 12345678 the sum is 8 + 18 + 6 + 12 + 20 + 30 + 42 + 56 = 192, the remainder
    // mod 11 is 5, and the number is 123456785. The second remainder maps 10 to 0, so no redraw is
    // needed here, unlike the NIP.
    return s + QChar(u'0' + (sum % 11) % 10);
}

QString feminine(const QString &surname)
{
    // The last letter is exchanged: Zawadzki becomes Zawadzka. Surnames that are nouns, such as
    // Nowak or Wilk, are the same for women and are returned unchanged.
    if (surname.endsWith(QStringLiteral("ski")) || surname.endsWith(QStringLiteral("cki"))
        || surname.endsWith(QStringLiteral("dzki")))
        return surname.left(surname.size() - 1) + u'a';
    return surname;
}

// Digits of a payment method's text make its number of days ("przelew 14 dni" is 14).
int daysOf(const QString &method)
{
    QString digits;
    for (QChar c : method)
        if (c.isDigit())
            digits += c;
    // A text without digits ("gotówka", "karta płatnicza") gives 0, which settle takes as paid at
    // once. All digits are joined, so a name holding two numbers would read as one large number of
    // days.
    return digits.toInt();
}

// The register a correction register corrects: B to A, D to C, S to R with the same symbol;
// empty for other registers.
QString correctedRegister(const QString &code)
{
    static const QString corrections = QStringLiteral("BDS"), originals = QStringLiteral("ACR");
    // "BFV" gives "AFV" and "DFZ" gives "CFZ". The two strings are read in parallel, so a new pair
    // needs a letter at the same position in each.
    const int k = code.isEmpty() ? -1 : corrections.indexOf(code.at(0));
    return k < 0 ? QString() : originals.at(k) + code.mid(1);
}

QString notWritten(const QString &what, const QString &registerCode, qint64 number, const QString &reason)
{
    return QStringLiteral("Nie można zapisać %1 %2 %3: %4").arg(what, registerCode).arg(number).arg(reason);
}

// The money of a plain count of grosze.
Money grosze(qint64 g) { return Money::fromUnits(g * 100); }

// --- the generator --------------------------------------------------------------------------------

struct Contractor {
    // One more than the contractor's index in contractors_. Documents keep the index, not this
    // number, and write() looks the record up through it.
    int nr = 0;
    // num2 is the eight-digit sort number, num3 the sixteen digits of the account and num1 the two
    // check digits over both. The bank and the three numbers are filled together or stay empty
    // together.
    QString nip, shortName, name1, name2, code, town, street, bank, num1, num2, num3;
    QString country = QStringLiteral("PL");
    QString currency;     // foreign buyers pay in their currency
    // An index into kPaymentMethods, from which newDocument takes both the text and the days until
    // payment.
    int paymentMethod = 0;
    int reliability = 80; // per cent of documents paid on time
    bool supplier = false;
    // 0, 1 or 2: which of the three layouts in fillPurchase this firm uses to number its own
    // invoices.
    int supplierPattern = 0;
    // The last number the supplier gave to a document. fillPurchase raises it, so the invoices of
    // one firm carry growing numbers that do not repeat.
    int supplierNumber = 0;
};

struct Material {
    QString nr, name, unit, pkwiu, rate, group;
    // price and purchasePrice are net amounts in złoty, exportPrice is in euro. The first two are
    // above zero for each stored material, which the markup in writeMaterials relies on.
    Money price, purchasePrice, exportPrice;
    bool stocked = false;
};

struct Line {
    int poz = 0;
    // "*" marks the line as it is after a correction; ordinary lines and the negated old line
    // leave it empty.
    QString korekta;
    QString index, name, unit, pkwiu, rate;
    qint64 quantityMilli = 0; // thousandths: the quantity's exact decimal form
    QString ledgerColumn, mark, declarationCode, correctedNumber, correctedDate;
    // price is in złoty, also on a currency document, where calculate derives it from
    // currencyPrice. discount is a percentage kept as Money, so 5.00 means 5 %. On a margin sale
    // net holds the purchase value instead of a net amount.
    Money discount, price, vat, net, gross, priceAfterDiscount, currencyPrice, currencyPriceAfterDiscount, purchaseValue;
    // Set before calculate is called: it makes currencyPrice the source and overwrites price with
    // the converted amount.
    bool hasCurrency = false;
    bool hasPurchaseValue = false;
};

struct Payment {
    QString date;
    QString document;
    Money amount;
};

struct Document {
    // An index into registers_, whose entry gives the kind, the numbering and the codes used for
    // this document.
    int reg = 0;
    int day = 0; // index into the year's days
    int month = 0;
    // 0 means not numbered yet, and emit numbers such a document. One that already has a number
    // keeps it.
    qint64 number = 0;
    qint64 autoNumber = 0;
    int contractor = 0;
    // correctedKey is filled on corrections and points at the corrected document. invoiceKey is
    // filled on a goods note or pro forma once it became an invoice, and points at that invoice.
    QString saleDate, dueDate, paymentMethod, delivery, remarks, correctedKey, invoiceKey,
        supplierDocument, order, receiver, issuer;
    QString currency = QStringLiteral("PLN");
    // Złoty for one unit of the currency, set together with currency; it is not used for PLN.
    Money rate;
    Money net, vat, gross;
    std::vector<Line> lines;
    std::vector<Payment> payments;
    int convertInto = -1; // register the goods note or pro forma becomes an invoice of
    // Stays -1 until emit decides to convert the document; a value from 0 up is an index into the
    // days.
    int conversionDay = -1;
};

struct Register {
    QString code;
    QChar kind;
    // Numbers start again each month when set and run through the whole year otherwise. Read from
    // the RD table, so the generator follows the register as the program defines it.
    bool monthly = true;
    bool transfers = true; // L1: the lines carry declaration and ledger codes
    QString ledgerColumn;
    int perMille = 0;
    int convertedPercent = 0;
    // Like conversionTarget, an index into registers_, or -1 when the register corrects nothing.
    int parent = -1;       // corrections: the register they correct
    int conversionTarget = -1;
};

// Holds the state of one generation. Contractors, materials, days and registers refer to one
// another by index, because their vectors grow while they are filled. The lists and counters are
// added to and not reset, so an object is good for a single run.
class Generator {
public:
    // The paths are joined as plain text, so both directories must come with a closing "/".
    Generator(const QString &workingDirectory, const QString &yearDirectory, const DemoOptions &options)
        : work_(workingDirectory), fin_(yearDirectory + QStringLiteral("FIN/")), options_(options),
          rng_(options.seed), year_(options.year), yearText_(QString::number(options.year))
    {
    }

    std::optional<DemoSummary> run(QString *error);

private:
    // random helpers
    int below(int n) { return n <= 1 ? 0 : int(rng_() % quint64(n)); }
    // Both ends are included: between(1, 4) is 1 + below(4), so 1, 2, 3 or 4. With equal ends the
    // result is from, and no number is taken from the random stream, because below returns early
    // for a count of 1.
    int between(int from, int to) { return from + below(to - from + 1); }
    // chance(0) is false and chance(100) true whatever is drawn, since below(100) lies between 0
    // and 99. A draw is used up in both cases.
    bool chance(int percent) { return below(100) < percent; }
    // Lean towards the front of a list: the smaller of two draws.
    int front(int n) { return std::min(below(n), below(n)); }
    // Works on arrays whose size the compiler knows; the vectors are drawn from with below or
    // front on their size. An even draw, in contrast to front.
    template <typename T, size_t N> const T &pick(const T (&list)[N]) { return list[below(int(N))]; }

    // Returns false so that a caller can report and leave in one statement, or join it to a
    // condition with "||". A null error pointer drops the message but still gives the failure.
    bool fail(QString *error, const QString &message)
    {
        if (error)
            *error = message;
        return false;
    }

    // Appends one record per row to a FIN table in one transaction, fill setting its fields;
    // a refused record leaves the table as it was.
    template <typename Rows, typename Fill>
    bool appendAll(const QString &table, const Rows &rows, Fill fill, QString *error)
    {
        Table t;
        if (!t.open(fin_ + table + QStringLiteral(".DB")) || !t.beginTransaction())
            return fail(error, t.lastError());
        // The rows are written in the order of the container, and fill may draw random numbers, as
        // the stock quantities do. That order is therefore part of what a seed produces.
        for (const auto &row : rows) {
            t.insert();
            fill(t, row);
            if (!t.post()) {
                t.rollbackTransaction();
                return fail(error, t.lastError());
            }
        }
        // The right side runs when the commit was refused; it stores the message and makes the
        // result false.
        return t.commitTransaction() || fail(error, t.lastError());
    }

    bool prepareYear(QString *error);
    bool writeCompany(QString *error);
    bool writeDictionaries(QString *error);
    bool setUpRegisters(QString *error);
    bool writeContractors(QString *error);
    bool writeMaterials(QString *error);
    bool writeExchangeRates(QString *error);
    bool writeDocuments(QString *error);
    bool writeCounters(QString *error);

    void makeContractors();
    void makeMaterials();
    void makeCalendar();

    // documents
    Document newDocument(int reg, int day, int contractor);
    void number(Document &doc);
    qint64 peekNumber(const Document &doc) const;
    Document makeDocument(int reg, int day);
    void fillSales(Document &doc);
    void fillPurchase(Document &doc);
    void fillMarginSale(Document &doc);
    void fillMarginPurchase(Document &doc);
    bool fillCorrection(Document &doc);
    Document invoiceFrom(const Document &source, int day);
    Line salesLine(const Document &doc, const Material &m, int poz);
    void calculate(const Document &doc, Line &line) const;
    void totals(Document &doc) const;
    void settle(Document &doc);
    qint64 randomQuantity(const QString &unit);
    int pickCustomer(bool foreign);
    int pickSupplier();
    void applyCurrency(Document &doc, const QString &currency);
    QString keyText(const Document &doc) const;
    bool emit(Document &doc, QString *error);
    bool write(const Document &doc, QString *error);
    void remember(const Document &doc);

    QString work_;
    QString fin_;
    DemoOptions options_;
    std::mt19937_64 rng_;
    int year_;
    QString yearText_;
    DemoSummary summary_;

    std::vector<Contractor> contractors_;
    // Indexes into contractors_. A domestic contractor stands in exactly one of the two lists, so
    // a firm is bought from or sold to, not both; foreign buyers are in neither.
    std::vector<int> customers_, suppliers_;
    std::vector<int> foreignCustomers_[2]; // paying in euro, in dollars
    std::vector<Material> materials_;
    std::vector<int> services_, stocked_; // in order of popularity
    // Counts the foreign buyers drawn so far. pickCustomer uses it to alternate currencies and
    // fillSales to decide which export invoices include a service.
    int exportDocuments_ = 0;
    std::vector<Register> registers_;
    // days_, dayText_ and dayWeight_ are filled together and share one index, the day of the year
    // counted from 0. tableOfDay_ uses the same index and is filled later, by writeExchangeRates.
    std::vector<QDate> days_;
    std::vector<QString> dayText_;
    std::vector<int> dayWeight_;

    struct RateTable {
        int day; // index into days_, -1 for the last table of the year before
        QString date, number;
        Money eur, usd, gbp, chf;
    };
    std::vector<RateTable> rateTables_;
    // For each day the index in rateTables_ of the newest table dated that day or earlier.
    std::vector<int> tableOfDay_;

    QString companyBank_, companyBankAddress_, companyAccount_;

    std::map<std::pair<int, int>, qint64> counters_; // register, month (0 = yearly) -> last number
    // One sequence for the documents of all registers, unlike the numbers in counters_.
    qint64 nextAuto_ = 0;
    // Last numbers of the cash slips, KP for money received and KW for money paid out, counted
    // through the year across all registers.
    int cashIn_ = 0, cashOut_ = 0;
    std::map<int, std::deque<Document>> originals_; // register -> recent documents that may be corrected
    std::multimap<int, Document> pending_;          // conversion day -> goods notes and pro forma

    Table headersTable_, linesTable_;
    // Prepared on the two tables above and, being declared after them, destroyed before them.
    BulkInsert headerInsert_, lineInsert_;
};

std::optional<DemoSummary> Generator::run(QString *error)
{
    QElapsedTimer timer;
    timer.start();
    if (options_.documents < 0) {
        fail(error, QStringLiteral("Liczba dokumentów nie może być ujemna."));
        return std::nullopt;
    }
    // Four digits exactly, because the document keys built by keyText and fillCorrection put the
    // year at fixed positions.
    if (year_ < 1900 || year_ > 9999) {
        fail(error, QStringLiteral("Nieprawidłowy rok: %1").arg(year_));
        return std::nullopt;
    }
    if (const QString early = yearNotBegun(options_); !early.isEmpty()) {
        fail(error, early);
        return std::nullopt;
    }
    // Comes before anything is generated or written, so a year that already has documents is
    // refused untouched.
    if (!prepareYear(error))
        return std::nullopt;
    makeCalendar();
    makeContractors();
    makeMaterials();
    // The chain stops at the first step that fails. Documents need the registers and the rate
    // tables set up before them, and the counters need the documents. The tables are committed one
    // by one, so steps finished before a failure stay written.
    if (!writeCompany(error) || !writeDictionaries(error) || !setUpRegisters(error)
        || !writeContractors(error) || !writeMaterials(error) || !writeExchangeRates(error)
        || !writeDocuments(error) || !writeCounters(error))
        return std::nullopt;
    summary_.milliseconds = timer.elapsed();
    return summary_;
}

bool Generator::prepareYear(QString *error)
{
    if (!headersTable_.open(fin_ + QStringLiteral("NAGFAKS.DB")))
        return fail(error, QStringLiteral("Nie można otworzyć tabeli dokumentów: ") + headersTable_.lastError());
    if (!linesTable_.open(fin_ + QStringLiteral("POZFAKS.DB")))
        return fail(error, QStringLiteral("Nie można otworzyć tabeli pozycji: ") + linesTable_.lastError());
    const auto count = headersTable_.count();
    // A count that could not be read refuses the year just like existing documents do, instead of
    // being taken for zero.
    if (!count || *count > 0)
        return fail(error, QStringLiteral("W roku %1 są już dokumenty; dane demonstracyjne wpisuje się tylko do nowej firmy.")
                               .arg(yearText_));
    return true;
}

void Generator::makeCalendar()
{
    // Holidays on fixed dates; the movable ones only lower the day's share a little, so they
    // are left out.
    static const int holidays[][2] = {{1, 1}, {1, 6}, {5, 1}, {5, 3}, {8, 15}, {11, 1}, {11, 11}, {12, 25}, {12, 26}};
    // The year up to today: nothing is dated after it.
    const QDate until = options_.today;
    // Ends at 31 December or at today, whichever comes first. Days without documents are stored
    // too, so that an index stays the day of the year minus one; bank statement numbers and the
    // rate tables count on that.
    for (QDate d(year_, 1, 1); d.year() == year_ && (!until.isValid() || d <= until); d = d.addDays(1)) {
        days_.push_back(d);
        dayText_.push_back(Dates::todayString(d));
        bool holiday = false;
        for (const auto &h : holidays)
            holiday = holiday || (d.month() == h[0] && d.day() == h[1]);
        // The weight sets a day's share of the documents. Sundays and the listed holidays keep 0,
        // a weekday gets its month's figure and a Saturday a sixth of it: in January 80 and 80 / 6
        // = 13.
        int weight = 0;
        if (!holiday && d.dayOfWeek() <= 5)
            weight = kMonthWeight[d.month() - 1];
        else if (!holiday && d.dayOfWeek() == 6)
            weight = kMonthWeight[d.month() - 1] / 6;
        dayWeight_.push_back(weight);
    }
}

void Generator::makeContractors()
{
    // The clamp gives the total with the 15 foreign buyers included. 1000 documents make 250 + 50
    // = 300 contractors, 2000 make 350, and from 7000 on the number stays at 600.
    const int domestic = std::clamp(250 + options_.documents / 20, 300, 600) - int(std::size(kForeignBuyers));
    QSet<QString> shortNames;
    const int total = domestic + int(std::size(kForeignBuyers));
    // Foreign buyers are spread through the numbering, as they were added over the years.
    std::vector<int> foreignAt;
    for (size_t i = 0; i < std::size(kForeignBuyers); ++i)
        foreignAt.push_back(int((i + 1) * total / (std::size(kForeignBuyers) + 1)));
    size_t nextForeign = 0;
    int methodTotal = 0;
    for (const PaymentMethod &m : kPaymentMethods)
        methodTotal += m.weight;

    for (int nr = 1; nr <= total; ++nr) {
        Contractor c;
        c.nr = nr;
        // The positions are evenly spaced: with 300 contractors they are 18, 37, 56 and so on.
        // They strictly increase because there are at least 300 numbers for 15 buyers, so
        // comparing with the next position alone misses none.
        if (nextForeign < foreignAt.size() && nr == foreignAt[nextForeign]) {
            const ForeignBuyer &f = kForeignBuyers[nextForeign++];
            c.name1 = u(f.name);
            c.country = QLatin1String(f.country);
            c.nip = QLatin1String(f.vatNumber);
            c.code = QLatin1String(f.code);
            c.town = u(f.town);
            c.street = u(f.street);
            c.currency = QLatin1String(f.currency);
            // The first word of the name, cut to 14 letters, and the country code, for example
            // "MÜLLER-DE".
            c.shortName = c.name1.section(u' ', 0, 0).toUpper().left(14) + u'-' + c.country;
            c.paymentMethod = 5; // przelew 30 dni
            c.reliability = 85;
        } else {
            const bool female = chance(35);
            const QString first = u(female ? pick(kFemaleNames) : pick(kMaleNames));
            const QString surname = u(pick(kSurnames));
            const QString personal = female ? feminine(surname) : surname;
            const QString trade = u(pick(kTrades));
            const QString brand = u(pick(kBrands));
            // The trade or brand, then the owner or the legal form; a name too long for the
            // first line puts the second part on the second line.
            QString head, tail, key;
            // Four equally likely forms of name. key is what the short name is built from: the
            // surname where there is one, otherwise the brand. A woman's surname takes its
            // feminine form for the sole trader, while the two kinds of partnership or company
            // keep the basic form.
            switch (below(4)) {
            case 0: // sole trader: "Przedsiębiorstwo Handlowe Łukasz Żak"
                head = trade;
                tail = first + u' ' + personal;
                key = personal;
                break;
            case 1: // civil partnership: "Zakład Stolarski Wiśniewski s.c."
                head = trade;
                tail = surname + QStringLiteral(" s.c.");
                key = surname;
                break;
            case 2: // "Ślusarstwo Gęba Sp. z o.o."
                head = trade;
                tail = surname + QStringLiteral(" Sp. z o.o.");
                key = surname;
                break;
            default: // "Budmat Sp. j."
                head = brand;
                tail = u(pick(kCompanyForms));
                key = brand;
                break;
            }
            // The limit is the 50 characters given to the first line. A trade of 37 characters and
            // an owner of 21 would need 37 + 1 + 21 = 59, so the owner moves to the second line;
            // exactly 50 still stays on one.
            if (head.size() + 1 + tail.size() > 50) {
                c.name1 = head;
                c.name2 = tail;
            } else {
                c.name1 = head + u' ' + tail;
                if (chance(8))
                    c.name2 = QStringLiteral("Oddział ") + QString::number(between(1, 4));
            }
            // The smaller of two draws makes the first town almost twice as likely as an even draw
            // would.
            const Town &town = kTowns[front(int(std::size(kTowns)))];
            c.town = u(town.name);
            // The last code is firstCode + codes - 1: Warszawa starts at 1 with 4998 codes, so 1
            // to 4998.
            const int code = town.firstCode + below(town.codes);
            // Both parts are padded with zeros: 5091 splits into 5 and 91 and is written "05-091".
            c.code = QStringLiteral("%1-%2").arg(code / 1000, 2, 10, QLatin1Char('0')).arg(code % 1000, 3, 10, QLatin1Char('0'));
            QString street = u(pick(kStreets)) + u' ' + QString::number(between(1, 180));
            if (chance(15))
                street += QChar(u'A' + below(3));
            if (chance(40))
                street += u'/' + QString::number(between(1, 60));
            c.street = street;
            // About 70 % are grouped 3-3-2-2, and the rest is shared evenly between 3-2-2-3 and
            // plain digits.
            c.nip = formatNip(nipDigits(rng_), chance(70) ? 0 : (chance(50) ? 1 : 2));
            // The remaining contractors have no bank account, so documents with empty bank fields
            // occur as well.
            if (chance(92)) {
                const Bank &bank = pick(kBanks);
                c.bank = u(bank.name);
                c.num2 = sortNumber(bank.id, between(1, 9999));
                QString account;
                for (int i = 0; i < 16; ++i)
                    account += QChar(u'0' + below(10));
                c.num3 = account;
                // Must follow num2 and num3, since the check digits are computed over the 24
                // digits they form together.
                c.num1 = ibanCheck(c.num2 + c.num3);
            }
            // A weighted draw: the roll goes down by each weight until it falls inside one. A roll
            // of 32 becomes 22 after cash and 17 after card, and 17 is below 20, so the contractor
            // pays by transfer in 7 days. The roll is below the sum, so an entry is found each
            // time.
            int roll = below(methodTotal);
            for (int i = 0; i < int(std::size(kPaymentMethods)); ++i) {
                if (roll < kPaymentMethods[i].weight) {
                    c.paymentMethod = i;
                    break;
                }
                roll -= kPaymentMethods[i].weight;
            }
            // The chance that settle pays a document in full by its due date; the bands for part
            // payment and late payment lie above it.
            c.reliability = between(45, 97);
            c.supplier = chance(22);
            c.supplierPattern = below(3);
            c.supplierNumber = between(1, 400);
            // At most 12 letters of the key, a dash and 7 letters of the town, which is just the
            // 20 characters allowed: "KOWALSKI-WARSZAW".
            c.shortName = QString(key.toUpper().left(12) + u'-' + c.town.toUpper().left(7)).left(20);
        }
        // Short names stay unique so the search by short name finds one firm.
        QString unique = c.shortName;
        // A taken name is cut to 17 characters and gets a space and a number from 2 up, for
        // example "KOWALSKI-WARSZAW 2". With numbers up to 99 the result still fits 20 characters.
        for (int n = 2; shortNames.contains(unique); ++n)
            unique = c.shortName.left(17) + u' ' + QString::number(n);
        c.shortName = unique;
        shortNames.insert(unique);
        // The size of contractors_ is the index this contractor is about to receive, so the lists
        // must be filled before the push_back below.
        if (c.country != QLatin1String("PL"))
            foreignCustomers_[c.currency == QLatin1String("USD") ? 1 : 0].push_back(int(contractors_.size()));
        else if (c.supplier)
            suppliers_.push_back(int(contractors_.size()));
        else
            customers_.push_back(int(contractors_.size()));
        contractors_.push_back(c);
    }
}

void Generator::makeMaterials()
{
    QMap<QString, int> perGroup;
    for (const Product &p : kProducts) {
        // An empty variants text gives an empty list here. One blank variant is then added, so
        // that the product still makes a single index item under its plain name.
        QStringList variants = QString::fromUtf8(p.variants).split(u'|', Qt::SkipEmptyParts);
        if (variants.isEmpty())
            variants << QString();
        for (int v = 0; v < variants.size(); ++v) {
            Material m;
            m.group = u(p.group);
            const int n = ++perGroup[m.group];
            // The number is counted within the group, with the variants included, and padded to
            // four digits.
            m.nr = m.group.left(3).toUpper() + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0'));
            m.name = variants[v].isEmpty() ? u(p.name) : u(p.name) + u' ' + variants[v];
            m.unit = u(p.unit);
            m.pkwiu = QLatin1String(p.pkwiu);
            m.rate = QLatin1String(p.rate);
            m.stocked = p.stocked;
            // Each further variant is a smaller size: a step cheaper, never below a grosz.
            const qint64 price = std::max<qint64>(1, qint64(p.priceGrosze) * (100 - 22 * v) / 100);
            // A product at 4450 grosze gives 44.50 for the first variant, 4450 * 78 / 100 = 3471
            // or 34.71 for the second and 24.92 for the third. From a sixth variant on the factor
            // would be negative, and the lower limit of one grosz would apply.
            m.price = grosze(price);
            // Bought 15-45 % below the selling price; exported at the price in euro.
            m.purchasePrice = round2(m.price.toDecimal() * Decimal(between(55, 85), 2));
            // Dividing by 43 and multiplying by 10 is a rate of 4.30, the value writeExchangeRates
            // keeps the euro near. 44.50 gives about 1.0349, then 10.35 euro.
            m.exportPrice = round2(m.price.toDecimal().div(Decimal::fromInt(43), 4) * Decimal::fromInt(10));
            // Left out because writeMaterials divides by the purchase price. The index number is
            // already taken at this point, so a skipped item leaves a gap.
            if (m.price.isZero() || m.purchasePrice.isZero())
                continue;
            (m.stocked ? stocked_ : services_).push_back(int(materials_.size()));
            materials_.push_back(m);
        }
    }
    // Popularity is drawn at random rather than following the groups of the list, so that
    // every group sells. Fisher-Yates with our own draws: the same order on every library.
    for (std::vector<int> *list : {&stocked_, &services_})
        for (int i = int(list->size()) - 1; i > 0; --i)
            std::swap((*list)[size_t(i)], (*list)[size_t(below(i + 1))]);
}

bool Generator::writeCompany(QString *error)
{
    Table company;
    if (!company.open(work_ + QStringLiteral("FIRMA.DB")))
        return fail(error, company.lastError());
    company.first();
    // FIRMA.DB must already hold the company's record, which is edited in place; nothing is
    // inserted here.
    if (company.eof() || !company.edit())
        return fail(error, QStringLiteral("Brak danych o firmie w ") + work_);
    const QString nipText = formatNip(nipDigits(rng_), 0);
    const Bank &bank = kBanks[0];
    const QString sort = sortNumber(bank.id, 1086);
    QString account;
    for (int i = 0; i < 16; ++i)
        account += QChar(u'0' + below(10));
    // Two check digits, eight of the sort number and sixteen of the account: 26 digits.
    const QString digits = ibanCheck(sort + account) + sort + account;
    // The first group is the country and the check digits, then the other 24 digits follow in six
    // groups of four.
    QString grouped = QStringLiteral("PL") + digits.left(2);
    for (int i = 2; i < digits.size(); i += 4)
        grouped += u' ' + digits.mid(i, 4);
    // The three members are kept because write() copies them to the header of each sales document.
    // They must be set before writeDocuments runs.
    companyBank_ = u(bank.name);
    companyBankAddress_ = QStringLiteral("Oddział 1 w Łodzi");
    companyAccount_ = grouped;
    const std::pair<const char *, QString> fields[] = {
        {"NIP", nipText},
        {"REGON", regon(rng_)},
        {"ULICA", u("ul. Piotrkowska")},
        {"NUMER", QStringLiteral("120")},
        {"LOKAL", QStringLiteral("4")},
        {"KOD", QStringLiteral("90-006")},
        {"POCZTA", u("Łódź")},
        {"MIEJSCOWOSC", u("Łódź")},
        {"GMINA", u("Łódź")},
        {"POWIAT", u("Łódź")},
        {"WOJEWODZTWO", u("łódzkie")},
        {"ZAPAS1", QStringLiteral("1008")}, // the tax office: Pierwszy Urząd Skarbowy Łódź-Bałuty
        {"EMAIL", QStringLiteral("biuro@hurtownia-demo.pl")},
        {"WWW", QStringLiteral("www.hurtownia-demo.pl")},
        {"BANK", companyBank_},
        {"ADRES1", companyBankAddress_},
        {"NUM1", companyAccount_},
    };
    for (const auto &[field, value] : fields)
        company.setValue(QLatin1String(field), value);
    if (!company.post())
        return fail(error, company.lastError());

    Table settings;
    // The settings are optional here: a table that does not open, has no record or refuses the
    // edit is passed over, and only a failed post counts as an error.
    if (settings.open(work_ + QStringLiteral("fakturnik.DB"))) {
        settings.first();
        if (!settings.eof() && settings.edit()) {
            settings.setValue(fld::OSOBA, u(kIssuers[0]));
            settings.setValue(fld::B2, false); // the demo company settles VAT by invoice
            if (!settings.post())
                return fail(error, settings.lastError());
        }
    }
    return true;
}

bool Generator::writeDictionaries(QString *error)
{
    auto names = [&](const QString &table, const QStringList &values) {
        Table t;
        if (!t.open(fin_ + table + QStringLiteral(".DB")))
            return fail(error, t.lastError());
        for (const QString &v : values) {
            // A name that is already in the dictionary is kept and not added again, so lists the
            // new company came with do not collide with these.
            if (t.findKey({v}))
                continue;
            t.insert();
            t.setValue(fld::NAZWA, v);
            if (!t.post())
                return fail(error, t.lastError());
        }
        return true;
    };
    QStringList methods, issuers, delivery;
    for (const PaymentMethod &m : kPaymentMethods)
        methods << u(m.name);
    for (const char *i : kIssuers)
        issuers << u(i);
    for (const char *d : kDeliveryMethods)
        delivery << u(d);
    if (!names(QStringLiteral("SZAPLAT"), methods) || !names(QStringLiteral("WYST"), issuers)
        || !names(QStringLiteral("SDOST"), delivery))
        return false;

    // Statutory interest for late payment, for the interest notes of overdue documents.
    Table interest;
    if (!interest.open(fin_ + QStringLiteral("ODSETKI.DB")))
        return fail(error, interest.lastError());
    const std::pair<const char *, double> rates[] = {{"2023.10.05", 11.25}, {"2025.05.08", 10.75}, {"2025.07.03", 10.5}};
    for (const auto &[date, rate] : rates) {
        // A date that already has a rate keeps the one it has.
        if (interest.findKey({QLatin1String(date)}))
            continue;
        interest.insert();
        interest.setValue(fld::DATA, QLatin1String(date));
        interest.setValue(fld::PROC1, rate);
        if (!interest.post())
            return fail(error, interest.lastError());
    }
    return true;
}

bool Generator::setUpRegisters(QString *error)
{
    Table rd;
    if (!rd.open(fin_ + QStringLiteral("RD.DB")))
        return fail(error, rd.lastError());
    // Invoices in foreign currency get a yearly register of their own; its code sorts after
    // AFV so that goods notes still turn into AFV invoices.
    if (!rd.findKey({QStringLiteral("AWA")})
        && RegisterCreation::create(rd, {QLatin1Char('A'), QStringLiteral("WA"), QStringLiteral("Faktury walutowe"), false, true})
               .isEmpty())
        return fail(error, QStringLiteral("Nie można utworzyć rejestru AWA"));

    QStringList codes;
    for (const RegisterPlan &plan : kRegisterPlans) {
        // Except for AWA, created above when missing, the registers must come with the company.
        // findKey also places the table on the record that the reads and the edit below work on.
        if (!rd.findKey({QLatin1String(plan.code)}))
            return fail(error, QStringLiteral("Brak rejestru %1").arg(QLatin1String(plan.code)));
        Register r;
        r.code = QLatin1String(plan.code);
        r.kind = r.code.at(0);
        // Numbering and transfers come from the register's own record, the other settings from
        // kRegisterPlans. Changing L2 in the table thus changes how the generator numbers.
        r.monthly = rd.logical(fld::L2);
        r.transfers = rd.logical(fld::L1);
        r.ledgerColumn = QLatin1String(plan.ledgerColumn);
        r.perMille = plan.perMille;
        r.convertedPercent = plan.convertedPercent;
        // codes grows in step with registers_, so a position found in it is also the register's
        // index.
        codes << r.code;
        registers_.push_back(r);
        // The printed number, the ledger column and the register a correction belongs to.
        rd.edit();
        rd.setValue(fld::WZOR, QLatin1String(plan.mask));
        rd.setValue(fld::KKONTO, r.ledgerColumn);
        const QString parent = correctedRegister(r.code);
        if (!parent.isEmpty())
            rd.setValue(fld::POWIAZANIE, parent);
        if (!rd.post())
            return fail(error, rd.lastError());
    }
    // Corrections correct the register with the same symbol; goods notes and pro forma turn
    // into an invoice of the first register at or after "A" (E, F) or "C" (G).
    auto firstAtOrAfter = [&](const QString &start) {
        // Finds the smallest code that is not below the start, wherever it stands in the list. For
        // "A" this is AFV, because AWA sorts after it, and for "C" it is CFZ. Without such a
        // register the result is -1, which means no conversion.
        int best = -1;
        for (int i = 0; i < int(registers_.size()); ++i)
            if (registers_[i].code >= start && (best < 0 || registers_[i].code < registers_[best].code))
                best = i;
        return best;
    };
    // A second pass, because a register can refer to one that stands later in the list and is not
    // in registers_ during the first.
    for (Register &r : registers_) {
        const QString parent = correctedRegister(r.code);
        if (!parent.isEmpty())
            r.parent = int(codes.indexOf(parent));
        if (r.kind == u'E' || r.kind == u'F')
            r.conversionTarget = firstAtOrAfter(QStringLiteral("A"));
        else if (r.kind == u'G')
            r.conversionTarget = firstAtOrAfter(QStringLiteral("C"));
    }
    return true;
}

// Stores what the program keeps about a contractor. The currency, the payment habit and the
// supplier's numbering are not written; they serve the generator while it makes documents.
bool Generator::writeContractors(QString *error)
{
    const bool written = appendAll(QStringLiteral("KONTRAHI"), contractors_, [](Table &t, const Contractor &c) {
        t.setValue(fld::NR, c.nr);
        t.setValue(fld::NIP, c.nip);
        t.setValue(fld::SKROT, c.shortName);
        t.setValue(fld::NAZWA1, c.name1);
        t.setValue(fld::NAZWA2, c.name2);
        t.setValue(fld::KOD, c.code);
        t.setValue(fld::MIEJSC, c.town);
        t.setValue(fld::UL, c.street);
        t.setValue(fld::BANK, c.bank);
        t.setValue(fld::NUM1, c.num1);
        t.setValue(fld::NUM2, c.num2);
        t.setValue(fld::NUM3, c.num3);
    }, error);
    if (!written)
        return false;
    summary_.contractors = int(contractors_.size());
    return true;
}

bool Generator::writeMaterials(QString *error)
{
    const bool written = appendAll(QStringLiteral("INDMAT"), materials_, [this](Table &t, const Material &m) {
        t.setValue(fld::NR, m.nr);
        t.setValue(fld::NAZWA, m.name);
        t.setValue(fld::JM, m.unit);
        t.setValue(fld::KWIU, m.pkwiu);
        t.setValue(fld::SVAT, m.rate);
        t.setValue(fld::GRUPA, m.group);
        t.setMoney(fld::CENA, m.price);
        t.setMoney(fld::CENAZ, m.purchasePrice);
        t.setMoney(fld::CENAE, m.exportPrice);
        // The markup as a percentage of the purchase price: selling at 44.50 what cost 30.00 gives
        // 14.50 / 30.00, or 48.33 %. The division relies on makeMaterials having dropped items
        // with a zero purchase price.
        t.setValue(fld::MARZAP, round2((m.price - m.purchasePrice).toDecimal().div(m.purchasePrice.toDecimal(), 10)
                                                   * Decimal::fromInt(100)).toDouble());
        t.setValue(fld::KARA, m.stocked);
        if (m.stocked) {
            // The current and the opening state (ILOSC and BOILOSC) get the same quantity, and
            // their values are that quantity at the purchase price: 20 pieces at 30.00 are worth
            // 600.00.
            const qint64 quantity = between(20, 400);
            t.setValue(fld::ILOSC, double(quantity));
            t.setValue(fld::BOILOSC, double(quantity));
            const Money value = round2(m.purchasePrice.toDecimal() * Decimal::fromInt(quantity));
            t.setMoney(fld::WARTOSC, value);
            t.setMoney(fld::BOWARTOSC, value);
            // A minimum of 5, 10, 15 or 20, which the smallest opening quantity of 20 still
            // reaches.
            t.setValue(fld::STANMIN, double(between(1, 4) * 5));
        }
    }, error);
    if (!written)
        return false;
    summary_.materials = int(materials_.size());
    return true;
}

bool Generator::writeExchangeRates(QString *error)
{
    // One table per working day, as the central bank publishes them, plus the last table of
    // the year before so that a document of the first days finds a rate.
    qint64 eur = 42800 + below(600), usd = 39000 + below(800), gbp = 50500 + below(800), chf = 45000 + below(800);
    // Rates are in units of 0.0001 złoty, so 43000 is 4.30. A step is up to 60 units either way
    // plus a fortieth of the distance: from 42800 the pull towards 43000 is 200 / 40 = 5. Integer
    // division makes the pull vanish within 39 units of the centre.
    auto walk = [this](qint64 &rate, qint64 centre) {
        // A small random step, pulled back towards the centre.
        rate += between(-60, 60) + (centre - rate) / 40;
    };
    // Steps back over a weekend: for 2023 the day before the year was a Saturday, so the table is
    // dated Friday, 30 December 2022.
    QDate last(year_ - 1, 12, 31);
    while (last.dayOfWeek() > 5)
        last = last.addDays(-1);
    // Entry 0 must be there before the loop: the days up to the first table of the year, 1 January
    // at least, refer to it through tableOfDay_.
    rateTables_.push_back({-1, Dates::todayString(last), QStringLiteral("251/A/NBP/%1").arg(year_ - 1),
                           Money::fromUnits(eur), Money::fromUnits(usd), Money::fromUnits(gbp), Money::fromUnits(chf)});
    int published = 0;
    for (int d = 0; d < int(days_.size()); ++d) {
        const QDate date = days_[size_t(d)];
        // Saturdays have a positive weight, so the weekday is tested as well; the weight then
        // rules out the holidays.
        const bool workingDay = date.dayOfWeek() <= 5 && !(date.month() == 1 && date.day() == 1)
            && dayWeight_[size_t(d)] > 0;
        if (workingDay) {
            walk(eur, 43000);
            walk(usd, 39500);
            walk(gbp, 51000);
            walk(chf, 45500);
            rateTables_.push_back({d, dayText_[size_t(d)],
                                   QStringLiteral("%1/A/NBP/%2").arg(++published, 3, 10, QLatin1Char('0')).arg(year_),
                                   Money::fromUnits(eur), Money::fromUnits(usd), Money::fromUnits(gbp),
                                   Money::fromUnits(chf)});
        }
        // Recorded after a new table may have been added, so a working day refers to its own table
        // and a weekend or holiday to the last one before it.
        tableOfDay_.push_back(int(rateTables_.size()) - 1);
    }

    const bool written = appendAll(QStringLiteral("KURSY"), rateTables_, [](Table &t, const RateTable &r) {
        t.setValue(fld::DATA, r.date);
        t.setValue(fld::TABELA, r.number);
        // Columns follow the currencies' KOD: 1 EUR, 2 USD, 3 GBP, 4 CHF.
        t.setMoney(fld::W1, r.eur);
        t.setMoney(fld::W2, r.usd);
        t.setMoney(fld::W3, r.gbp);
        t.setMoney(fld::W4, r.chf);
    }, error);
    if (!written)
        return false;
    summary_.exchangeTables = int(rateTables_.size());
    return true;
}

// --- documents -------------------------------------------------------------------------------------

int Generator::pickCustomer(bool foreign)
{
    // front makes the customers with low numbers buy more often, so some firms build up a long
    // history and others have a few documents.
    if (!foreign)
        return customers_[size_t(front(int(customers_.size())))];
    // Every third export invoice is in dollars, so that a small demo has both currencies.
    const std::vector<int> &list = foreignCustomers_[++exportDocuments_ % 3 == 0 ? 1 : 0];
    // Foreign buyers are drawn evenly; the first two export invoices go to the euro list and the
    // third to the dollar list.
    return list[size_t(below(int(list.size())))];
}

// The same lean as for customers. The list has to hold someone, because an empty one would still
// be indexed at 0.
int Generator::pickSupplier() { return suppliers_[size_t(front(int(suppliers_.size())))]; }

// Makes the part that does not depend on the lines. The number stays 0 for emit to fill, and the
// fill methods replace what differs for their kind, such as the sale and due dates of a purchase.
// The contractor is an index into contractors_.
Document Generator::newDocument(int reg, int day, int contractor)
{
    Document doc;
    doc.reg = reg;
    doc.day = day;
    doc.month = days_[size_t(day)].month();
    doc.contractor = contractor;
    const Contractor &c = contractors_[size_t(contractor)];
    doc.paymentMethod = u(kPaymentMethods[c.paymentMethod].name);
    // Counted from the document's own day; for cash and card daysOf gives 0, so the due date is
    // that same day.
    doc.dueDate = Dates::addDays(dayText_[size_t(day)], daysOf(doc.paymentMethod));
    doc.saleDate = dayText_[size_t(day)];
    doc.delivery = u(pick(kDeliveryMethods));
    doc.issuer = u(kIssuers[below(int(std::size(kIssuers)))]);
    if (chance(10))
        doc.remarks = u(pick(kRemarks));
    if (chance(15))
        doc.order = QStringLiteral("ZAM/%1/%2").arg(yearText_).arg(between(1, 9999), 4, 10, QLatin1Char('0'));
    if (chance(20))
        doc.receiver = u(pick(kReceivers));
    return doc;
}

// Has to run before the lines are made: salesLine looks at the currency and calculate multiplies
// by the rate. Any currency other than USD gets the euro rate, and a remark drawn earlier is
// replaced.
void Generator::applyCurrency(Document &doc, const QString &currency)
{
    const RateTable &table = rateTables_[size_t(tableOfDay_[size_t(doc.day)])];
    doc.currency = currency;
    doc.rate = currency == QLatin1String("USD") ? table.usd : table.eur;
    doc.remarks = table.number; // the editor writes the table's number here
}

qint64 Generator::randomQuantity(const QString &unit)
{
    // The results are thousandths of the unit. Dividing by 5 and multiplying again cuts the draw
    // to a multiple of 5: 1234 becomes 1230, and with the 250 added this is 1480, or 1.480 kg.
    if (unit == QLatin1String("kg"))
        return 250 + below(60000) / 5 * 5;             // 0,250 .. 60 kg in 5 g steps
    if (unit == QLatin1String("t"))
        return 1000 + below(24000);                    // up to 25 t, to the kilogram
    if (unit == QLatin1String("m") || unit == QLatin1String("mb") || unit == QLatin1String("m2"))
        return (100 + below(15000)) * 10;              // 1,00 .. 150,99 m
    if (unit == QLatin1String("godz"))
        return (1 + below(80)) * 500;                  // half hours up to 40
    if (unit == QLatin1String("usł."))
        return chance(85) ? 1000 : between(2, 4) * 1000;
    // Units counted in pieces get whole numbers: mostly 1 to 12, and in a fifth of the cases a
    // larger order of 13 to 200.
    if (chance(80))
        return between(1, 12) * 1000;
    return between(13, 200) * 1000;
}

Line Generator::salesLine(const Document &doc, const Material &m, int poz)
{
    Line line;
    line.poz = poz;
    line.index = m.nr;
    line.name = m.name;
    line.unit = m.unit;
    line.pkwiu = m.pkwiu;
    line.rate = m.rate;
    line.quantityMilli = randomQuantity(m.unit);
    line.price = m.price;
    // About one line in eight gets a discount. The percentage is stored as an amount, so 5 % is
    // 5.00, and calculate divides it by 100.
    if (chance(12))
        line.discount = Money::fromUnits(qint64(QList<int>{2, 3, 5, 10, 15}[below(5)]) * Money::UnitsPerZloty);
    const Register &r = registers_[size_t(doc.reg)];
    const bool export_ = r.code == QLatin1String("AWA");
    // The material's own rate is replaced on export: " 0" for goods and "NP" for services. Both
    // count as zero in calculate but remain different texts in the line.
    if (export_)
        line.rate = m.stocked ? QStringLiteral(" 0") : QStringLiteral("NP");
    const bool bill = r.kind == u'R';
    if (bill)
        line.rate = QStringLiteral("ZW"); // bills are written by a seller exempt from VAT
    line.mark = export_ ? QStringLiteral("export") : (m.stocked ? QStringLiteral("kraj") : u("usługi"));
    // Only registers that pass their documents on get codes. A bill receives the ledger column but
    // no declaration code.
    if (r.transfers) {
        line.ledgerColumn = r.ledgerColumn;
        if (export_)
            line.declarationCode = m.stocked ? QStringLiteral("S.12") : QStringLiteral("S.10");
        else if (!bill)
            line.declarationCode = QStringLiteral("S.00");
    }
    // Depends on applyCurrency having run on the document. The złoty price set above is then
    // provisional, since calculate replaces it with the converted one; 10.35 euro becomes 11.18
    // for a dollar buyer.
    if (doc.currency != QLatin1String("PLN")) {
        line.hasCurrency = true;
        // The export price is in euro; dollars a little higher.
        line.currencyPrice = doc.currency == QLatin1String("USD")
            ? round2(m.exportPrice.toDecimal() * Decimal(108, 2))
            : m.exportPrice;
    }
    // The cost of what is sold: quantity times purchase price. Services and pro forma have none,
    // and because invoiceFrom copies lines as they are, an invoice made from a pro forma has none
    // either.
    if (m.stocked && r.kind != u'E') {
        line.hasPurchaseValue = true;
        line.purchaseValue = round2(Decimal(line.quantityMilli, 3) * m.purchasePrice.toDecimal());
    }
    return line;
}

// The line calculation of the editors on exact decimals: price after discount, net, VAT on
// the net, gross; a bill has no VAT; a margin invoice taxes the margin only.
void Generator::calculate(const Document &doc, Line &line) const
{
    const QChar kind = registers_[size_t(doc.reg)].kind;
    // The part of the price that remains: a discount of 10 gives 1 - 0.10 = 0.90.
    const Decimal keep = Decimal::fromInt(1) - line.discount.toDecimal().div(Decimal::fromInt(100), 6);
    // With 10.35 euro, a rate of 4.28 and a discount of 10 % the currency price after discount is
    // 9.3150, kept to four places. The złoty price is 44.298, rounded to 44.30, and the discount
    // is then taken from that rounded price, giving 39.87.
    if (line.hasCurrency) {
        line.currencyPriceAfterDiscount = round4(line.currencyPrice.toDecimal() * keep);
        line.price = round2(line.currencyPrice.toDecimal() * doc.rate.toDecimal());
    }
    line.priceAfterDiscount = round2(line.price.toDecimal() * keep);
    const Decimal quantity(line.quantityMilli, 3);
    // " 5" is read as 5 and "23" as 23, while "ZW" and "NP" do not start with a digit and count as
    // zero.
    const QString digits = line.rate.trimmed();
    const bool numeric = !digits.isEmpty() && digits.at(0).isDigit();
    const Decimal rate = numeric ? Decimal::fromInt(digits.toInt()) : Decimal::fromInt(0);

    // The caller must have put the purchase value into net, which is left as it is. Bought at
    // 450.00 and sold at 600.00, the margin is 150.00 and the VAT contained in it 150 * 23 / 123 =
    // 28.05. The gross amount is the price itself, so net plus VAT does not make it up here.
    if (kind == u'X') {
        // WNETTO holds the purchase value; VAT is the part of the margin a gross rate gives.
        line.gross = round2(quantity * line.priceAfterDiscount.toDecimal());
        const Decimal margin = (line.gross - line.net).toDecimal();
        line.vat = round2((margin * rate).div(rate + Decimal::fromInt(100), 10));
        return;
    }
    // 2.5 units at 44.30 are 110.75 net; 23 % of that is 25.4725, rounded to 25.47, and the gross
    // amount is 136.22.
    line.net = round2(quantity * line.priceAfterDiscount.toDecimal());
    // Bills and their corrections have no VAT whatever the rate says, so gross equals net.
    if (kind == u'R' || kind == u'S') {
        line.vat = Money();
        line.gross = line.net;
        return;
    }
    line.vat = round2((line.net.toDecimal() * rate).div(Decimal::fromInt(100), 6));
    line.gross = line.net + line.vat;
}

void Generator::totals(Document &doc) const
{
    // Starts from zero, so it can be called again after the lines change. The rounded amounts of
    // the lines are added up, without recalculating VAT on the sum, so the header agrees with its
    // lines exactly.
    doc.net = doc.vat = doc.gross = Money();
    for (const Line &l : doc.lines) {
        doc.net += l.net;
        doc.vat += l.vat;
        doc.gross += l.gross;
    }
}

bool hasIndex(const Document &doc, const QString &index)
{
    return std::any_of(doc.lines.begin(), doc.lines.end(), [&](const Line &l) { return l.index == index; });
}

int lineCount(std::mt19937_64 &rng)
{
    // Most documents are short; a few run to a dozen lines.
    static const int weights[] = {28, 20, 14, 10, 8, 6, 4, 3, 2, 2, 1, 2};
    // The weights add up to 100, so the loop always finds a length. A roll of 50 becomes 22 and
    // then 2, which is below 14, and gives three lines. The last return only satisfies the
    // compiler.
    int roll = int(rng() % 100);
    for (int i = 0; i < 12; ++i) {
        if (roll < weights[i])
            return i + 1;
        roll -= weights[i];
    }
    return 1;
}

void Generator::fillSales(Document &doc)
{
    const Register &r = registers_[size_t(doc.reg)];
    // The currency must be known before the lines are built. Export invoices use their buyer's
    // currency, and about one domestic invoice or pro forma in fifty is made out in euro.
    if (r.code == QLatin1String("AWA"))
        applyCurrency(doc, contractors_[size_t(doc.contractor)].currency);
    else if ((r.kind == u'A' || r.kind == u'E') && chance(2))
        applyCurrency(doc, QStringLiteral("EUR"));
    const bool export_ = r.code == QLatin1String("AWA");
    // Every other export invoice includes a service (not taxed in Poland).
    const bool exportService = export_ && exportDocuments_ % 2 == 1;
    // Two lines at least when a service is wanted, because the first line is reserved for goods
    // and the last one carries the service.
    const int count = std::max(lineCount(rng_), exportService ? 2 : 1);
    // Goods notes carry goods only; an export invoice starts with goods.
    const bool goodsOnly = r.kind == u'F';
    for (int i = 0; i < count; ++i) {
        // The draw is made even when a rule below overrides it.
        bool goods = chance(75);
        if (goodsOnly || (export_ && i == 0))
            goods = true;
        else if (exportService && i == count - 1)
            goods = false;
        const std::vector<int> &from = goods ? stocked_ : services_;
        Line line = salesLine(doc, materials_[size_t(from[size_t(front(int(from.size())))])], i + 1);
        // A material already on the document is drawn again, now evenly instead of by popularity.
        // After three attempts the line is kept as it is, so a repeated material stays possible
        // but rare.
        for (int retry = 0; retry < 3 && hasIndex(doc, line.index); ++retry)
            line = salesLine(doc, materials_[size_t(from[size_t(below(int(from.size())))])], i + 1);
        calculate(doc, line);
        doc.lines.push_back(line);
    }
}

// Makes a purchase as the buyer records it: the supplier's number and date, then lines of goods at
// purchase prices or of costs. The contractor is changed too, since its document number moves on.
void Generator::fillPurchase(Document &doc)
{
    Contractor &c = contractors_[size_t(doc.contractor)];
    const Register &r = registers_[size_t(doc.reg)];
    // The supplier's own document: number and date (a day or a few before receipt).
    const int supplierDay = std::max(0, doc.day - below(5));
    // The supplier's date is kept as the sale date, while the document itself keeps the day of
    // receipt. Early in January it is held at the first day, because there is no earlier one in
    // days_.
    doc.saleDate = dayText_[size_t(supplierDay)];
    const int n = ++c.supplierNumber;
    const QString mm = QStringLiteral("%1").arg(days_[size_t(supplierDay)].month(), 2, 10, QLatin1Char('0'));
    // For number 57 in March 2026 the three layouts give "FV/57/03/2026", "F 57/2026" and
    // "2026/03/00057".
    switch (c.supplierPattern) {
    case 0: doc.supplierDocument = QStringLiteral("FV/%1/%2/%3").arg(n).arg(mm, yearText_); break;
    case 1: doc.supplierDocument = QStringLiteral("F %1/%2").arg(n).arg(yearText_); break;
    default: doc.supplierDocument = QStringLiteral("%1/%2/%3").arg(yearText_, mm).arg(n, 5, 10, QLatin1Char('0')); break;
    }
    // The term runs from the supplier's date, so the due date set by newDocument from the day of
    // receipt is replaced.
    doc.dueDate = Dates::addDays(doc.saleDate, daysOf(doc.paymentMethod));
    const int count = lineCount(rng_);
    for (int i = 0; i < count; ++i) {
        Line line;
        line.poz = i + 1;
        // A goods receipt (G) has goods alone; on other purchases about three lines in ten are
        // costs without an index number.
        if (r.kind == u'G' || chance(70)) {
            int pickAt = stocked_[size_t(front(int(stocked_.size())))];
            for (int retry = 0; retry < 3 && hasIndex(doc, materials_[size_t(pickAt)].nr); ++retry)
                pickAt = stocked_[size_t(below(int(stocked_.size())))];
            const Material &m = materials_[size_t(pickAt)];
            line.index = m.nr;
            line.name = m.name;
            line.unit = m.unit;
            line.pkwiu = m.pkwiu;
            line.rate = m.rate;
            line.price = m.purchasePrice;
            // Purchases are larger than sales: a quantity drawn as for a sale, taken one to five
            // times.
            line.quantityMilli = randomQuantity(m.unit) * between(1, 5);
            line.mark = QStringLiteral("towary");
            line.ledgerColumn = QStringLiteral("KOL.10");
        } else {
            const CostItem &cost = pick(kCostItems);
            line.name = u(cost.name);
            line.unit = u(cost.unit);
            line.rate = QLatin1String(cost.rate);
            line.price = grosze(cost.priceGrosze);
            line.quantityMilli = qint64(between(cost.quantityFrom, cost.quantityTo)) * 1000;
            line.mark = u(cost.purchaseMark);
            line.ledgerColumn = QLatin1String(cost.ledgerColumn);
        }
        // The ledger column set above is taken back in a register that does not pass its documents
        // on.
        if (r.transfers)
            line.declarationCode = QStringLiteral("VXP1");
        else
            line.ledgerColumn.clear();
        calculate(doc, line);
        doc.lines.push_back(line);
    }
}

void Generator::fillMarginPurchase(Document &doc)
{
    // Bought from private persons under a purchase agreement: no VAT, paid in cash.
    doc.paymentMethod = u(kPaymentMethods[0].name);
    // Cash is due on the spot: daysOf gives 0 for it, and settle then records the whole amount as
    // paid that day.
    doc.dueDate = dayText_[size_t(doc.day)];
    doc.supplierDocument = QStringLiteral("UK/%1/%2").arg(between(1, 999)).arg(yearText_);
    const int count = 1 + (chance(20) ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const UsedGood &g = pick(kUsedGoods);
        Line line;
        line.poz = i + 1;
        line.name = u(g.name);
        line.unit = u(g.unit);
        line.rate = QStringLiteral("ZW");
        line.quantityMilli = 1000;
        // The price varies around the listed value, from 70 to 130 % of it.
        line.price = round2(grosze(g.purchaseGrosze).toDecimal() * Decimal(between(70, 130), 2));
        line.ledgerColumn = QStringLiteral("KOL.10");
        line.mark = QStringLiteral("towary");
        calculate(doc, line);
        doc.lines.push_back(line);
    }
}

void Generator::fillMarginSale(Document &doc)
{
    const int count = 1 + (chance(15) ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const UsedGood &g = pick(kUsedGoods);
        Line line;
        line.poz = i + 1;
        line.name = u(g.name);
        line.unit = u(g.unit);
        line.rate = QStringLiteral("23");
        line.quantityMilli = 1000;
        const Money purchase = round2(grosze(g.purchaseGrosze).toDecimal() * Decimal(between(70, 130), 2));
        // Has to be set before calculate, which subtracts it from the gross amount to find the
        // margin. On other kinds of document calculate would overwrite it.
        line.net = purchase; // the purchase value of the margin scheme
        // At least 115 % of the purchase, so the margin stays positive: 450.00 is sold for 517.50
        // to 652.50. The price already contains the VAT.
        line.price = round2(purchase.toDecimal() * Decimal(between(115, 145), 2));
        line.ledgerColumn = QStringLiteral("KOL.7");
        line.mark = QStringLiteral("kraj");
        calculate(doc, line);
        doc.lines.push_back(line);
    }
}

// A correction of a recent document of the corrected register: every corrected position is
// the line as it was with negated values and the line as it is now, marked "*".
bool Generator::fillCorrection(Document &doc)
{
    const Register &r = registers_[size_t(doc.reg)];
    // Documents are added as the days go by, so the list is in order of day. Both the trimming at
    // the front and the count below depend on that.
    std::deque<Document> &recent = originals_[r.parent];
    // Only documents of the last two months are corrected; older ones leave the list.
    while (!recent.empty() && recent.front().day < doc.day - 60)
        recent.pop_front();
    // A correction follows its document by a few days at least.
    int old = 0;
    // Counts the documents at least three days old; they are the first "old" entries of the list.
    // When there are none, makeDocument falls back to an ordinary document.
    while (old < int(recent.size()) && recent[size_t(old)].day <= doc.day - 3)
        ++old;
    if (old == 0)
        return false;
    // Counts back from the newest that qualifies, so recent documents are corrected more often.
    // With 10 candidates a draw of 0 gives index 9 and a draw of 9 gives index 0.
    const size_t at = size_t(old) - 1 - size_t(front(old));
    const Document original = recent[at];
    // Taken off the list so that it is not corrected a second time. The copy above is needed
    // because erasing destroys the entry.
    recent.erase(recent.begin() + std::ptrdiff_t(at));

    const Register &parent = registers_[size_t(original.reg)];
    doc.contractor = original.contractor;
    // A correction keeps the currency and the rate of the document it corrects.
    doc.currency = original.currency;
    doc.rate = original.rate;
    doc.paymentMethod = original.paymentMethod;
    doc.dueDate = Dates::addDays(dayText_[size_t(doc.day)], daysOf(doc.paymentMethod));
    doc.remarks = u(pick(kCorrectionReasons));
    // Year, two characters for the month and the number: number 17 of March 2026 is "20260317",
    // and in a yearly register "2026  17", with two spaces keeping the number in the same place.
    doc.correctedKey = yearText_ + (parent.monthly ? QStringLiteral("%1").arg(original.month, 2, 10, QLatin1Char('0'))
                                                   : QStringLiteral("  "))
        + QString::number(original.number);
    if (r.kind == u'D') {
        doc.saleDate = dayText_[size_t(doc.day)];
        // A purchase correction is the supplier's document as well, so its number is derived from
        // the corrected one and cut to 35 characters.
        doc.supplierDocument = QStringLiteral("KOR/") + original.supplierDocument;
        doc.supplierDocument.truncate(35);
    }

    // Only the reason at position 0, a return of goods, can become a return of everything, in
    // about three cases out of ten.
    const bool fullReturn = doc.remarks == u(kCorrectionReasons[0]) && chance(30);
    // Otherwise one or two lines are corrected, and never more than the original has.
    const int positions = fullReturn ? int(original.lines.size()) : std::min<int>(int(original.lines.size()), 1 + below(2));
    std::vector<int> chosen;
    for (int i = 0; i < int(original.lines.size()); ++i)
        chosen.push_back(i);
    // The first steps of a shuffle: each place takes one of the entries not yet used, so the
    // leading "positions" entries are distinct random lines. Sorting them afterwards restores the
    // order of the original.
    for (int i = 0; i < positions; ++i)
        std::swap(chosen[size_t(i)], chosen[size_t(i + below(int(chosen.size()) - i))]);
    chosen.resize(size_t(positions));
    std::sort(chosen.begin(), chosen.end());
    const QString originalDate = dayText_[size_t(original.day)];

    for (int i : chosen) {
        const Line &was = original.lines[size_t(i)];
        // The old line is negated from its stored amounts, not calculated again, so it cancels the
        // original to the last unit, rounding included.
        Line before = was;
        before.korekta.clear();
        before.quantityMilli = -was.quantityMilli;
        before.net = -was.net;
        before.vat = -was.vat;
        before.gross = -was.gross;
        // The negated line carries no purchase value; the corrected line holds the new one.
        before.hasPurchaseValue = false;
        before.correctedNumber = QString::number(original.number);
        before.correctedDate = originalDate;

        Line after = was;
        after.korekta = QStringLiteral("*");
        after.correctedNumber = before.correctedNumber;
        after.correctedDate = originalDate;
        if (fullReturn || doc.remarks == u(kCorrectionReasons[0]) || doc.remarks == u(kCorrectionReasons[3])) {
            // Part of the goods came back (or all of it).
            const qint64 unit = was.quantityMilli % 1000 == 0 ? 1000 : 5;
            // Whole quantities shrink by whole pieces and fractional ones in steps of 0.005: 10
            // pieces are 10 units, 1.480 kg are 296 units.
            const qint64 units = was.quantityMilli / unit;
            // With 10 units the draw below(9) leaves 1 to 9, so something comes back and something
            // stays. A full return or a single unit leaves 0. The limit of 1000 bounds the draw
            // for quantities with very many small units.
            const qint64 kept = fullReturn || units <= 1 ? 0 : units - 1 - below(int(std::min<qint64>(units - 1, 1000)));
            after.quantityMilli = kept * unit;
        } else {
            // A lower price: a rebate or a price put right.
            const Decimal lower(between(80, 97), 2);
            // 3 to 20 % lower. On a currency line the currency price has to be changed, since
            // calculate would overwrite a lowered złoty price with the converted one.
            if (after.hasCurrency)
                after.currencyPrice = round2(after.currencyPrice.toDecimal() * lower);
            else
                after.price = round2(after.price.toDecimal() * lower);
        }
        calculate(doc, after);
        // Recomputed for the quantity that remains, at the purchase price in the index. When only
        // the price was lowered, the result is the value the line had before.
        if (after.hasPurchaseValue && !was.index.isEmpty()) {
            const auto m = std::find_if(materials_.begin(), materials_.end(),
                                        [&](const Material &x) { return x.nr == was.index; });
            if (m != materials_.end())
                after.purchaseValue = round2(Decimal(after.quantityMilli, 3) * m->purchasePrice.toDecimal());
        }
        // The two lines share the position number. Their sum is the change: 7 of 10 pieces kept at
        // 10.00 give 70.00 - 100.00 = -30.00 net, which totals then puts into the header.
        doc.lines.push_back(after);
        doc.lines.push_back(before);
    }
    // Key order of the lines: position, then the marked line before the blank one.
    return true;
}

void Generator::settle(Document &doc)
{
    const QChar kind = registers_[size_t(doc.reg)].kind;
    // The other kinds generated here, E, F and G, record no payments; their invoices do.
    static const QString withPayments = QStringLiteral("ABCDRSXZ");
    if (!withPayments.contains(kind) || doc.gross.isZero())
        return;
    const Contractor &c = contractors_[size_t(doc.contractor)];
    const DocumentKind *documentKind = DocumentKinds::byLetter(kind);
    const bool purchase = documentKind && documentKind->purchase();
    const int days = daysOf(doc.paymentMethod);
    const int lastDay = int(days_.size()) - 1;
    // The cash numbers are taken when a payment is really booked, so they run without gaps. The
    // caller must therefore check the date before calling pay.
    auto paymentDocument = [&](bool cash, int day) {
        if (cash)
            return purchase ? QStringLiteral("KW/%1/%2").arg(++cashOut_).arg(yearText_)
                            : QStringLiteral("KP/%1/%2").arg(++cashIn_).arg(yearText_);
        // One bank statement for each day of the year: index 0, 1 January, is number 1.
        return QStringLiteral("WB %1/%2").arg(day + 1).arg(yearText_);
    };
    auto pay = [&](int day, Money amount, bool cash) {
        doc.payments.push_back({dayText_[size_t(day)], paymentDocument(cash, day), amount});
    };
    // Cash and card are settled in full on the day with a cash slip, corrections with a negative
    // amount included.
    if (days == 0) {
        pay(doc.day, doc.gross, true);
        return;
    }
    if (doc.gross.isNegative()) {
        // A refund for a correction, paid within two weeks unless the year ends first.
        const int day = doc.day + below(15);
        // A refund that would fall after the last day is left out, and the document stays open.
        if (day <= lastDay && chance(85))
            pay(day, doc.gross, false);
        return;
    }
    // The roll falls into bands. With a reliability of 60, 0 to 59 pays on time, 60 to 69 in part,
    // 70 to 84 late and 85 to 99 not at all. From 75 upwards the bands cover every roll, so an
    // open document of such a firm comes from a part payment or from the end of the year.
    const int roll = below(100);
    if (roll < c.reliability) {
        // From the day itself to the due date inclusive. A date past the last generated day is not
        // booked, so documents close to the end often look unpaid, as they would on that day.
        const int day = doc.day + below(days + 1);
        if (day <= lastDay)
            pay(day, doc.gross, false);
    } else if (roll < c.reliability + 10) {
        // Part now, sometimes a second part later; the rest stays owed.
        const int day = doc.day + below(days + 20);
        // Of 1000.00 a first part of 40 % is 400.00; a second of 50 % of the rest is 300.00, and
        // 300.00 stays owed.
        const Money first = round2(doc.gross.toDecimal() * Decimal(between(20, 60), 2));
        // The strict comparison keeps rounding on very small amounts from turning a part payment
        // into a full one.
        if (day <= lastDay && !first.isZero() && first < doc.gross) {
            pay(day, first, false);
            const int second = day + between(7, 30);
            const Money more = round2((doc.gross - first).toDecimal() * Decimal(between(20, 70), 2));
            if (chance(40) && second <= lastDay && !more.isZero() && first + more < doc.gross)
                pay(second, more, false);
        }
    } else if (roll < c.reliability + 25) {
        // Paid in full, 1 to 60 days after the due date.
        const int day = doc.day + days + between(1, 60);
        if (day <= lastDay)
            pay(day, doc.gross, false);
    }
    // Otherwise unpaid: overdue once the due date has passed.
}

void Generator::number(Document &doc)
{
    const Register &r = registers_[size_t(doc.reg)];
    // A missing entry starts at 0, so the first number is 1. Month 0 is the single counter of a
    // yearly register. peekNumber and writeCounters use the same key and must change together with
    // this line.
    doc.number = ++counters_[{doc.reg, r.monthly ? doc.month : 0}];
    doc.autoNumber = ++nextAuto_;
}

// "AFV 2026 123": register padded to 4, year, a space and the number, in the 12 characters
// of NRDZ2; a number too long for the space goes without it, longer ones are not linked.
QString Generator::keyText(const Document &doc) const
{
    const QString code = registers_[size_t(doc.reg)].code.leftJustified(4, u' ');
    // "AFV 2026 123" fills the 12 characters exactly. Number 1234 gives "AFV 20261234" without the
    // space, and 12345 would need 13, so the result is empty and writeDocuments leaves the note
    // unconverted.
    QString text = code + yearText_ + u' ' + QString::number(doc.number);
    if (text.size() > 12)
        text = code + yearText_ + QString::number(doc.number);
    return text.size() > 12 ? QString() : text;
}

// Builds the invoice a goods note or pro forma turns into. The source must come from a register
// with a conversion target. Contractor, order, receiver, delivery and lines are taken over;
// number, dates and totals are the invoice's own.
Document Generator::invoiceFrom(const Document &source, int day)
{
    const Register &from = registers_[size_t(source.reg)];
    Document doc = newDocument(from.conversionTarget, day, source.contractor);
    doc.order = source.order;
    doc.receiver = source.receiver;
    doc.delivery = source.delivery;
    const Register &target = registers_[size_t(doc.reg)];
    // Goods were issued or received on the note's date; a pro forma is paid before the sale.
    doc.saleDate = from.kind == u'E' ? dayText_[size_t(day)] : dayText_[size_t(source.day)];
    // A goods receipt becomes a purchase invoice, which needs a supplier's number; its payment
    // term runs from the day the goods came.
    if (target.kind == u'C') {
        doc.supplierDocument = QStringLiteral("FV/%1/%2").arg(between(1, 9999)).arg(yearText_);
        doc.dueDate = Dates::addDays(doc.saleDate, daysOf(doc.paymentMethod));
    }
    // The rate is taken again for the invoice's day. This is one reason the lines are calculated
    // anew below: the złoty amounts can differ from those of the pro forma.
    if (source.currency != QLatin1String("PLN"))
        applyCurrency(doc, source.currency);
    for (Line line : source.lines) {
        // The codes follow the target register and replace those copied from the note.
        if (target.transfers) {
            line.ledgerColumn = target.kind == u'C' ? QStringLiteral("KOL.10") : target.ledgerColumn;
            line.declarationCode = target.kind == u'C' ? QStringLiteral("VXP1") : QStringLiteral("S.00");
        }
        calculate(doc, line);
        doc.lines.push_back(line);
    }
    totals(doc);
    return doc;
}

void Generator::remember(const Document &doc)
{
    // Documents of the registers that have corrections may be corrected later.
    std::deque<Document> &recent = originals_[doc.reg];
    recent.push_back(doc);
    // Each entry is a full copy with its lines, so the length is limited. With many documents the
    // 200 kept may span less than the two months that fillCorrection allows.
    if (recent.size() > 200)
        recent.pop_front();
}

// Stores one header, its lines and its payments through the prepared inserts. Number, totals and
// payments must be final, because nothing is updated afterwards. The first refused row ends the
// work, and writeDocuments then rolls both tables back.
bool Generator::write(const Document &doc, QString *error)
{
    const Register &r = registers_[size_t(doc.reg)];
    const Contractor &c = contractors_[size_t(doc.contractor)];
    const QString month = r.monthly ? QStringLiteral("%1").arg(doc.month, 2, 10, QLatin1Char('0')) : QStringLiteral("");
    const QString &date = dayText_[size_t(doc.day)];
    const DocumentKind *documentKind = DocumentKinds::byLetter(r.kind);
    const bool sales = !(documentKind && documentKind->purchase());
    Money paid;
    QString lastPayment;
    for (const Payment &p : doc.payments) {
        paid += p.amount;
        lastPayment = p.date;
    }

    BulkInsert &h = headerInsert_;
    h[hRD] = r.code;
    h[hROK] = yearText_;
    h[hMC] = month;
    h[hNRD] = doc.number;
    h[hAUTO] = doc.autoNumber;
    h[hDATA] = date;
    // Amounts go in as whole units instead of decimals, here and in the lines.
    h[hKWOTA] = doc.gross.units();
    h[hNETTO] = doc.net.units();
    h[hVAT] = doc.vat.units();
    h[hONR] = QString::number(c.nr);
    // The contractor's data is copied into the header next to its number, so the document shows it
    // without looking into KONTRAHI.
    h[hONAZ1] = c.name1;
    h[hONAZ2] = c.name2;
    h[hOKOD] = c.code;
    h[hOMIEJSC] = c.town;
    h[hOUL] = c.street;
    h[hONIP] = c.nip;
    h[hONUM1] = c.num1;
    h[hONUM2] = c.num2;
    h[hONUM3] = c.num3;
    h[hOBANK] = c.bank;
    h[hTYT1] = doc.delivery;
    h[hTYT2] = doc.remarks;
    h[hSPZ] = doc.paymentMethod;
    h[hTERMINZ] = doc.dueDate;
    h[hNRDZ1] = doc.correctedKey;
    h[hNRDZ2] = doc.invoiceKey;
    // The payment date belongs to a document paid in full.
    h[hDATAZ] = paid == doc.gross ? lastPayment : QString();
    // The sum of the payments, negative for a refund. What is still owed is the difference to
    // KWOTA.
    h[hKWOTAZ] = paid.units();
    h[hDATAS] = doc.saleDate;
    h[hNRZAM] = doc.order;
    h[hODBIERA] = doc.receiver;
    h[hKwotazal] = qint64(0);
    h[hKRAJ] = c.country;
    h[hWALUTA] = doc.currency;
    // In the header L1 is the exchange rate; in the lines the same name holds the price after
    // discount.
    if (doc.currency != QLatin1String("PLN"))
        h[hL1] = doc.rate.units();
    h[hWYSTAWIA] = doc.issuer;
    // ZBANK has two meanings: the company's bank on a sale and the number of the supplier's
    // document on a purchase.
    if (sales) {
        h[hZBANK] = companyBank_;
        h[hZBANK2] = companyBankAddress_;
        h[hA1] = companyAccount_;
    } else {
        h[hZBANK] = doc.supplierDocument;
    }
    // Posting periods follow the sale date, and only in registers that are posted.
    const QString period = r.transfers ? doc.saleDate.left(7) : QStringLiteral("");
    // The first seven characters of the date text are its year and month. For a purchase this is
    // the supplier's date, so the period can be the month before the document's own.
    h[hA2] = period;
    h[hA3] = period;
    h[hB1] = qint64(0);
    h[hB2] = qint64(0);
    h[hB3] = qint64(0);
    if (!h.add())
        return fail(error, notWritten(QStringLiteral("dokumentu"), r.code, doc.number, h.lastError()));

    BulkInsert &l = lineInsert_;
    // Lines and payments are tied to the header by these four values alone, so they must equal
    // what the header received.
    auto key = [&]() {
        l[lRD] = r.code;
        l[lROK] = yearText_;
        l[lMC] = month;
        l[lNRD] = doc.number;
    };
    for (const Line &line : doc.lines) {
        key();
        // 0 marks a line of the document; the payments below are stored in the same table with 1.
        l[lAUTO] = qint64(0);
        l[lPOZ] = line.poz;
        l[lKOREKTA] = line.korekta;
        l[lINDEKS] = line.index;
        l[lNAZWA] = line.name;
        l[lJM] = line.unit;
        l[lKWIU] = line.pkwiu;
        // Turned into a floating-point number at the last moment; the amounts were calculated on
        // the exact thousandths.
        l[lILOSC] = double(line.quantityMilli) / 1000.0;
        l[lSVAT] = line.rate;
        l[lDATA] = date;
        l[lKNR] = line.correctedNumber;
        l[lKDATA] = line.correctedDate;
        l[lKKONTO] = line.ledgerColumn;
        l[lKONTO] = line.mark;
        l[lDEK] = line.declarationCode;
        l[lBON] = line.discount.units();
        l[lCENA] = line.price.units();
        l[lVAT] = line.vat.units();
        l[lWNETTO] = line.net.units();
        l[lWBRUTTO] = line.gross.units();
        l[lL1] = line.priceAfterDiscount.units();
        if (line.hasCurrency) {
            l[lL2] = line.currencyPrice.units();
            l[lL3] = line.currencyPriceAfterDiscount.units();
        }
        if (line.hasPurchaseValue)
            l[lWZAKUP] = line.purchaseValue.units();
        if (!l.add())
            return fail(error, notWritten(QStringLiteral("pozycji dokumentu"), r.code, doc.number, l.lastError()));
        ++summary_.lines;
    }
    int poz = 0;
    for (const Payment &p : doc.payments) {
        key();
        l[lAUTO] = qint64(1);
        // Payments are numbered from 1 on their own. They do not clash with the line positions,
        // since AUTO differs.
        l[lPOZ] = ++poz;
        l[lKOREKTA] = QStringLiteral("");
        l[lNAZWA] = p.document;
        l[lDATA] = p.date;
        l[lWBRUTTO] = p.amount.units();
        if (!l.add())
            return fail(error, notWritten(QStringLiteral("wpłaty dokumentu"), r.code, doc.number, l.lastError()));
        ++summary_.payments;
    }
    // Counted after the header and the rows belonging to it were accepted.
    ++summary_.documents;
    ++summary_.documentsByRegister[r.code];
    return true;
}

bool Generator::emit(Document &doc, QString *error)
{
    const Register &r = registers_[size_t(doc.reg)];
    // A held-back note was numbered when it was made, and its number thus follows its own date and
    // not the day of conversion.
    if (doc.number == 0)
        number(doc);
    if (r.conversionTarget >= 0 && doc.invoiceKey.isEmpty() && doc.conversionDay < 0 && chance(r.convertedPercent)) {
        // Turned into an invoice a few days later: kept back until then, since the note
        // carries the invoice's number.
        const int delay = r.kind == u'E' ? between(1, 14) : below(8);
        // Goods notes wait 0 to 7 days and pro forma 1 to 14, but not beyond the last day. With a
        // wait of 0 the conversion happens on the next day, because the conversions of the current
        // day have already been handled. On the last day there is no next one, so the note stays
        // unconverted.
        doc.conversionDay = std::min(doc.day + delay, int(days_.size()) - 1);
        pending_.emplace(doc.conversionDay, doc);
        return true;
    }
    // Payments must exist before write stores them, and before the copy kept by remember is made.
    settle(doc);
    if (r.kind == u'A' || r.kind == u'C' || r.kind == u'R')
        remember(doc);
    return write(doc, error);
}

Document Generator::makeDocument(int reg, int day)
{
    if (registers_[size_t(reg)].parent >= 0) {
        // Contractor 0 is a stand-by: fillCorrection puts in the contractor of the corrected
        // document. When it finds nothing to correct, this document is dropped, having taken no
        // number.
        Document doc = newDocument(reg, day, 0);
        if (fillCorrection(doc)) {
            totals(doc);
            return doc;
        }
        // Nothing recent to correct yet: an ordinary document of the corrected register.
        reg = registers_[size_t(reg)].parent;
    }
    const QChar kind = registers_[size_t(reg)].kind;
    Document doc;
    // Purchases and goods receipts come from suppliers. The margin kinds X and Z draw from the
    // domestic customers, and the remaining kinds are filled as sales.
    if (kind == u'C' || kind == u'G') {
        doc = newDocument(reg, day, pickSupplier());
        fillPurchase(doc);
    } else if (kind == u'Z') {
        doc = newDocument(reg, day, pickCustomer(false));
        fillMarginPurchase(doc);
    } else if (kind == u'X') {
        doc = newDocument(reg, day, pickCustomer(false));
        fillMarginSale(doc);
    } else {
        doc = newDocument(reg, day, pickCustomer(registers_[size_t(reg)].code == QLatin1String("AWA")));
        fillSales(doc);
    }
    totals(doc);
    return doc;
}

qint64 Generator::peekNumber(const Document &doc) const
{
    // Tells the number that number() would give next, without using it up or adding a counter.
    const auto it = counters_.find({doc.reg, registers_[size_t(doc.reg)].monthly ? doc.month : 0});
    return (it == counters_.end() ? 0 : it->second) + 1;
}

bool Generator::writeDocuments(QString *error)
{
    // The two tables have a transaction each, and both stay open for the whole load, so a failure
    // on the last day still removes the documents of the first.
    if (!headersTable_.beginTransaction())
        return fail(error, headersTable_.lastError());
    if (!linesTable_.beginTransaction()) {
        headersTable_.rollbackTransaction();
        return fail(error, linesTable_.lastError());
    }
    // Ends both inserts before the rollbacks and returns false, so that callers can leave in one
    // statement. The message must have been set before.
    auto abandon = [&]() {
        headerInsert_.finish();
        lineInsert_.finish();
        headersTable_.rollbackTransaction();
        linesTable_.rollbackTransaction();
        return false;
    };
    // The header table's rules check every new number against the table one record at a time;
    // a load of hundreds of thousands of records checks all numbers at once at the end instead.
    // The rules are put back, unchanged, in the same transaction.
    if (!headerInsert_.prepare(headersTable_, fieldList(kHeaderColumns, hCount), BulkInsert::Rules::Suspended)
        || !lineInsert_.prepare(linesTable_, fieldList(kLineColumns, lCount))) {
        fail(error, headerInsert_.lastError() + lineInsert_.lastError());
        return abandon();
    }

    // The draws below run against this sum, so the weights in kRegisterPlans need not add up to a
    // round number.
    int weightTotal = 0;
    for (const RegisterPlan &p : kRegisterPlans)
        weightTotal += p.perMille;
    qint64 dayTotal = 0;
    for (int w : dayWeight_)
        dayTotal += w;

    const qint64 n = options_.documents;
    qint64 emitted = 0;
    qint64 cumulative = 0;
    for (int day = 0; day < int(days_.size()); ++day) {
        cumulative += dayWeight_[size_t(day)];
        // The target is how many documents should exist by the end of this day. Rounding down each
        // day loses nothing, because the next target starts from the full sum again, and on the
        // last day the result is exactly n. When no day has weight, as with a today of 1 January,
        // the first day takes them all.
        const qint64 target = dayTotal > 0 ? n * cumulative / dayTotal : n;
        // Notes and pro forma due for conversion first: each adds its invoice.
        for (auto it = pending_.begin(); it != pending_.end() && it->first <= day && emitted < target;) {
            // Copied before the entry is erased, because the source is still changed and written.
            // Conversions stop once the day's target is reached, and the others wait for a later
            // day.
            Document source = it->second;
            it = pending_.erase(it);
            Document invoice = invoiceFrom(source, day);
            // The note was counted when it was made; the invoice counts now.
            invoice.number = peekNumber(invoice);
            // The note has to carry the invoice's number but is written first, hence the look
            // ahead. Nothing is numbered between the look and the call of number below, so both
            // see the same value.
            source.invoiceKey = keyText(invoice);
            // The number does not fit the key field: the note is stored without a link, and the
            // invoice is given up before it takes a number or counts towards the target.
            if (source.invoiceKey.isEmpty()) {
                if (!write(source, error))
                    return abandon();
                continue;
            }
            invoice.number = 0;
            number(invoice);
            // The note goes straight to write, as it has its number and its kind records no
            // payments. The invoice goes through emit, to be settled and remembered for
            // corrections.
            if (!write(source, error) || !emit(invoice, error))
                return abandon();
            ++emitted;
        }
        while (emitted < target) {
            // A roll of 450 becomes 50 after AFV and 20 after AWA, and 20 is below 25, so the
            // document goes to BFV.
            int roll = below(weightTotal);
            int reg = 0;
            for (int i = 0; i < int(std::size(kRegisterPlans)); ++i) {
                if (roll < kRegisterPlans[i].perMille) {
                    reg = i;
                    break;
                }
                roll -= kRegisterPlans[i].perMille;
            }
            Document doc = makeDocument(reg, day);
            if (!emit(doc, error))
                return abandon();
            // Held-back notes count here although they are stored later. Each of them is written
            // in the end, so the number of headers comes out at n.
            ++emitted;
        }
    }
    // Conversions that would fall past the end of the year stay unconverted.
    for (auto &[day, source] : pending_) {
        if (!write(source, error))
            return abandon();
    }
    pending_.clear();
    // Replaces the suspended check on single records and runs inside the transaction, so a number
    // used twice still undoes the whole load. Register, year, month and number together must be
    // unique.
    const auto taken = headersTable_.firstDuplicate(
        {QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"), QStringLiteral("NRD")},
        Condition().greater(QStringLiteral("NRD"), 0));
    // No value means the query failed; an empty list means no number was found twice. The two must
    // be told apart.
    if (!taken) {
        fail(error, headersTable_.lastError());
        return abandon();
    }
    if (!taken->isEmpty()) {
        fail(error, QStringLiteral("Numer dokumentu %1 %2 jest zajęty.").arg(taken->value(0).toString(), taken->value(3).toString()));
        return abandon();
    }
    if (!headerInsert_.finish() || !lineInsert_.finish()) {
        fail(error, headerInsert_.lastError() + lineInsert_.lastError());
        return abandon();
    }
    if (!linesTable_.commitTransaction()) {
        headersTable_.rollbackTransaction();
        return fail(error, linesTable_.lastError());
    }
    if (!headersTable_.commitTransaction())
        return fail(error, headersTable_.lastError());
    return true;
}

bool Generator::writeCounters(QString *error)
{
    Table rd;
    if (!rd.open(fin_ + QStringLiteral("RD.DB")) || !rd.beginTransaction())
        return fail(error, rd.lastError());
    for (int i = 0; i < int(registers_.size()); ++i) {
        const Register &r = registers_[size_t(i)];
        if (!rd.findKey({r.code}) || !rd.edit()) {
            rd.rollbackTransaction();
            return fail(error, QStringLiteral("Brak rejestru %1").arg(r.code));
        }
        // The last number used in each month, 0 for months without documents, so that the program
        // goes on with the next free one. A yearly register has the single field NR instead.
        if (r.monthly) {
            for (int m = 1; m <= 12; ++m) {
                const auto it = counters_.find({i, m});
                rd.setValue(QStringLiteral("NR%1").arg(m), it == counters_.end() ? 0 : it->second);
            }
        } else {
            const auto it = counters_.find({i, 0});
            rd.setValue(fld::NR, it == counters_.end() ? 0 : it->second);
        }
        if (!rd.post()) {
            rd.rollbackTransaction();
            return fail(error, rd.lastError());
        }
    }
    if (!rd.commitTransaction())
        return fail(error, rd.lastError());
    return true;
}

} // namespace

std::optional<DemoSummary> DemoData::create(const QString &directory, const DemoOptions &options, QString *error)
{
    QString dir = directory;
    // Brought to forward slashes with one at the end, since the paths below are made by plain
    // joining.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // The same tests are made again in run. They are needed here because createTree would
    // otherwise build directories and tables for a year that is then refused.
    if (options.year < 1900 || options.year > 9999) {
        if (error)
            *error = QStringLiteral("Nieprawidłowy rok: %1").arg(options.year);
        return std::nullopt;
    }
    if (const QString early = yearNotBegun(options); !early.isEmpty()) {
        if (error)
            *error = early;
        return std::nullopt;
    }
    QElapsedTimer timer;
    timer.start();
    AppContext context = AppContext::forToday(QDate(options.year, 1, 1), AppContext::InvoicingProgram);
    context.workingDirectory = dir;
    InvoicingDataModule module(context);
    const QString year = QString::number(options.year);
    if (!module.createTree(dir, dir, year, options.companyName, error))
        return std::nullopt;
    // The year's directory is the year's name below the working one, for example "2026/";
    // createTree was given the same year just before.
    auto summary = fill(dir, dir + year + QLatin1Char('/'), options, error);
    if (summary && options.vatRegisters && !DemoVat::fill(dir, options, *summary, error))
        return std::nullopt;
    // Replaces the time measured in run, so that making the tree and the VAT registers is counted
    // too.
    if (summary)
        summary->milliseconds = timer.elapsed();
    return summary;
}

// Works on a tree that already exists and whose year holds no documents. Both directories need
// their closing "/", which create adds but this method does not.
std::optional<DemoSummary> DemoData::fill(const QString &workingDirectory, const QString &yearDirectory,
                                          const DemoOptions &options, QString *error)
{
    Generator generator(workingDirectory, yearDirectory, options);
    return generator.run(error);
}

} // namespace qx
