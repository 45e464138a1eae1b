/*
 * Keeps a column of book prices beside the items grid. Obnov reads the book on a QThread into a
 * shared TVysledek. The thread's finished signal, or Pockej, hands the result to Prevezmi, which
 * swaps in the new lookup tables and clears each row's cached match. TableReloaded links each
 * record to its POLOZKA element. Data then matches rows lazily through Najdi, once per reading,
 * and Lisi decides which rows are marked. FCteni numbers the readings so that a late finished
 * signal is ignored, and FZnovu queues one more reading asked for while one ran.
 */
#include "app/TCenikSloupec.h"

#include "app/TCenikController.h"
#include "app/TNastaveni.h"
#include "document/NumberText.h"
#include "document/TCteniCisla.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "pricebook/ECenik.h"
#include "pricebook/TAdresaCeniku.h"
#include "pricebook/TCenik.h"
#include "treelist/TRecordTableModel.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QSettings>
#include <QThread>
#include <cmath>

namespace {

TCastka Castka(const QString& text, bool* mimoRozsah)
{
    const QByteArray bajty = text.toUtf8();
    // The text is parsed from its UTF-8 bytes. mimoRozsah is passed through, and Data falls back
    // to a double when it comes back set.
    return TCastka::ZTextu(bajty.constData(), static_cast<size_t>(bajty.size()), nullptr, mimoRozsah);
}

/// A price with all its places (at least the grid's two), in the user's format.
QString Presne(const TCastka& castka, const QLocale& locale)
{
    return castka.LokalneCele(locale);
}

TCastka Absolutne(const TCastka& castka)
{
    // Negative amounts are subtracted from zero: -12.50 gives 12.50.
    return castka < TCastka() ? TCastka() - castka : castka;
}

} // namespace

TCenikSloupec::TCenikSloupec(TKalkulaDokument& dokument, QObject* parent)
    : QObject(parent)
    , FDokument(dokument)
    , FOdchylka(OdchylkaZNastaveni())
{
    // The column learns of each reload of the items' table; the destructor unregisters only while
    // that table still exists.
    FDokument.Pol().AddListener(this);
}

TCenikSloupec::~TCenikSloupec()
{
    // A reading still under way ends first: at worst the server's time to
    // answer a connection (TCenik gives it ten seconds).
    if (FVlakno) {
        // A QThread must not be destroyed while it runs, so the reading is waited for first.
        FVlakno->wait();
        delete FVlakno;
    }
    if (FTableAlive)
        FDokument.Pol().RemoveListener(this);
}

void TCenikSloupec::TableAboutToReload(const TRecordTable&)
{
}

void TCenikSloupec::TableReloaded(const TRecordTable& table)
{
    // Every row starts unmatched after a reload, because the record numbers may now stand for
    // other items.
    FRadky.assign(static_cast<size_t>(table.RecordCount()), TRadek());
    const int link = table.NodeField();
    for (int record = 0; record < table.RecordCount(); ++record) {
        const QVariant value = table.Value(record, link);
        if (value.isNull())
            continue;
        // The record's link is an index into the document's node list. Only POLOZKA elements get
        // an item, and the other rows stay empty in Data.
        const pugi::xml_node prvek = FDokument.NodeList().At(value.toInt());
        if (NameIs(prvek, "POLOZKA"))
            FRadky[static_cast<size_t>(record)].Polozka = prvek;
    }
}

void TCenikSloupec::RecordChanged(const TRecordTable&, int)
{
    // A new unit price is read from the element when the row shows again.
}

void TCenikSloupec::TableDestroyed(const TRecordTable&)
{
    FTableAlive = false;
    // With no rows, Data returns nothing for any record.
    FRadky.clear();
}

TCastka TCenikSloupec::OdchylkaZNastaveni()
{
    const QString text = TNastaveni::Otevri()->value(QStringLiteral("Cenik/Odchylka")).toString().trimmed();
    TCastka odchylka;
    QString duvod;
    // The setting is read with the C locale's number format, whatever the user's is. An empty or
    // refused value gives VychoziOdchylka, 10.
    if (text.isEmpty() || !CtiOdchylku(text, false, &odchylka, &duvod))
        return TCastka::ZTextu(QString::number(VychoziOdchylka));
    return odchylka;
}

bool TCenikSloupec::CtiOdchylku(const QString& text, bool lokalne, TCastka* odchylka, QString* duvod)
{
    double cislo = 0;
    if (!TCteniCisla::Precti(text, lokalne ? QLocale::system() : QLocale::c(), &cislo)) {
        *duvod = QStringLiteral("\"%1\" není číslo").arg(text.trimmed());
        return false;
    }
    bool mimo = false;
    *odchylka = TCastka::ZCisla(cislo, &mimo);
    // 2.345 rounds to 2.35, differs from itself and is refused; 2.5 passes.
    if (mimo || *odchylka != odchylka->Zaokrouhleno(2)) {
        *duvod = QStringLiteral("odchylka může mít nejvýš dvě desetinná místa");
        return false;
    }
    // The range is inclusive: 0 and 1000 pass, -1 and 1000.01 are refused.
    if (*odchylka < TCastka() || *odchylka > TCastka::ZTextu(QString::number(NejvyssiOdchylka))) {
        *duvod = QStringLiteral("odchylka musí být od 0 do %1 %")
                     .arg(QLocale::system().toString(NejvyssiOdchylka));
        return false;
    }
    return true;
}

bool TCenikSloupec::Lisi(const TCastka& jcena, const TCastka& cenik, const TCastka& procento)
{
    // An unpriced item differs from any non-zero book price; 0 against 0 is no difference.
    if (jcena.JeNula())
        return !cenik.JeNula();
    const TCastka rozdil = Absolutne(cenik - jcena);
    const TCastka zaklad = Absolutne(jcena);
    // rozdil / zaklad > procento / 100 as rozdil × 10000 > zaklad × (procento
    // × 100): the percent has two places at most, so both products are
    // whole multiples of the amount's smallest unit, exact.
    const TCastka procento2 = procento.Zaokrouhleno(2);
    TCastka setiny;
    TCastka vlevo;
    TCastka vpravo;
    // For an item at 100, a book price of 111 and 10 %: 11 × 10000 = 110000 against 100 × 1000 =
    // 100000, so it differs. A book price of 110 gives 100000 against 100000; a difference of
    // exactly the limit is not marked.
    if (TCastka::Krat(procento2, TCastka::ZTextu(u"100"), &setiny) && TCastka::Krat(rozdil, TCastka::ZTextu(u"10000"), &vlevo)
        && TCastka::Krat(zaklad, setiny, &vpravo))
        return vlevo > vpravo;
    // A product past 10^15 (prices of ten billion): as near as long double gets.
    return static_cast<long double>(rozdil.Cislo()) * 100 > static_cast<long double>(zaklad.Cislo()) * procento2.Cislo();
}

qsizetype TCenikSloupec::PocetCen() const
{
    // The sum of both tables' entries; before any book is read, 0.
    return FKniha ? FKniha->PodleCisla.size() + FKniha->PodleNazvu.size() : 0;
}

TCenikSloupec::TVysledek TCenikSloupec::Precti(const QString& kniha, const TCenik::TVolby& volby)
{
    TVysledek vysledek;
    try {
        // TAdresaCeniku tells a server address from a file path.
        const TAdresaCeniku adresa(kniha);
        // Nothing learnt yet: an empty column, and no file made for it.
        if (!adresa.Server() && !QFileInfo::exists(adresa.Cesta()))
            return vysledek;
        TCenik::TVolby cteni = volby;
        cteni.Zalozit = adresa.Server();
        const TCenik::TPosledni posledni = TCenik(kniha, cteni).Posledni();
        auto vycet = std::make_shared<TKniha>();
        QHash<QString, QString> stavby; // one text for each construction's many prices
        const auto cena = [&stavby](const TCenik::TZaznam& z) {
            // Number and name are joined by a space and trimmed. The hash hands out the one stored
            // QString, so all prices of a construction share its text.
            const QString stavba = QStringList{z.StavbaCislo, z.StavbaNazev}.join(u' ').trimmed();
            auto it = stavby.constFind(stavba);
            if (it == stavby.cend())
                it = stavby.insert(stavba, stavba);
            return TCena{z.JCena, it.value(), z.Datum};
        };
        vycet->PodleCisla.reserve(static_cast<qsizetype>(posledni.PodleCisla.size()));
        for (const auto& [klic, z] : posledni.PodleCisla)
            vycet->PodleCisla.insert(klic.first + QChar(0x1F) + klic.second, cena(z));
        vycet->PodleNazvu.reserve(static_cast<qsizetype>(posledni.PodleNazvu.size()));
        for (const auto& [klic, z] : posledni.PodleNazvu)
            vycet->PodleNazvu.insert(QByteArray::fromStdString(klic.first) + '\x1f' + klic.second.toUtf8(), cena(z));
        vysledek.Kniha = std::move(vycet);
    } catch (const ECenik& e) {
        vysledek.Chyba = e.Zprava();
    } catch (const std::exception& e) {
        vysledek.Chyba = QStringLiteral("Ceník nelze přečíst: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    return vysledek;
}

void TCenikSloupec::Obnov()
{
    // A request during a reading only sets FZnovu; Prevezmi starts the next reading once this one
    // is taken.
    if (FVlakno) {
        FZnovu = true; // the settings may name another book by now
        return;
    }
    FZnovu = false;
    // The percent and the password are read here on the GUI thread; the thread gets only copies
    // and the shared result.
    FOdchylka = OdchylkaZNastaveni();
    const QString kniha = TCenikController::Kniha();
    FVysledek = std::make_shared<TVysledek>();
    // The number of this reading, which the finished handler compares against.
    const quint64 cteni = ++FCteni;
    // The password the user gave this session, if any: the column never asks.
    FVlakno = QThread::create([kniha, volby = TCenikController::Volby(kniha), vysledek = FVysledek] {
        *vysledek = Precti(kniha, volby);
    });
    FVlakno->setObjectName(QStringLiteral("CenikSloupec"));
    // The thread emits finished on its own thread, so the handler is queued to this object's
    // thread and Prevezmi runs there.
    connect(FVlakno, &QThread::finished, this, [this, cteni] {
        // Pockej may have taken this reading already, and started another.
        if (cteni == FCteni)
            Prevezmi();
    });
    FVlakno->start();
}

void TCenikSloupec::Pockej()
{
    // Each Prevezmi blocks until its thread ends, and may start one more reading when FZnovu was
    // set; the loop lasts until none runs.
    while (FVlakno)
        Prevezmi();
}

void TCenikSloupec::Prevezmi()
{
    if (!FVlakno)
        return;
    FVlakno->wait();
    delete FVlakno;
    FVlakno = nullptr;
    ++FCteni; // a finished signal still queued answers nothing now
    // Rows hold pointers into the old tables, so each row is reset below to be matched again
    // against the new ones.
    FKniha = std::move(FVysledek->Kniha);
    FChyba = FVysledek->Chyba;
    FVysledek.reset();
    for (TRadek& radek : FRadky) {
        radek.Cena = nullptr;
        radek.Hledano = false;
    }
    // Nacteno goes out before any queued reading starts, so the view shows this reading at once.
    Q_EMIT Nacteno();
    if (FZnovu)
        Obnov();
}

const TCenikSloupec::TRadek& TCenikSloupec::Najdi(int record)
{
    // The caller keeps record within FRadky; Data checks it first.
    TRadek& radek = FRadky[static_cast<size_t>(record)];
    if (radek.Hledano)
        return radek;
    radek.Hledano = true;
    // A row with no book or no item is marked as searched and stays without a price.
    if (!FKniha || !radek.Polozka)
        return radek;
    // As TCenikDokumentu::Navrhni matches: number and unit, else the folded
    // name and unit; each row once per reading of the book.
    const QString cislo = GetAttributeText(radek.Polozka, "Cislo");
    const QString mj = GetAttributeText(radek.Polozka, "MJ");
    // For Cislo "123" and MJ "m", the key is "123", 0x1F and "m". An item without a number goes
    // straight to the name lookup.
    if (!cislo.isEmpty())
        if (const auto it = FKniha->PodleCisla.constFind(cislo + QChar(0x1F) + mj); it != FKniha->PodleCisla.cend()) {
            radek.Cena = &it.value();
            // The tooltip tells which key matched.
            radek.PodleCisla = true;
            return radek;
        }
    const std::string nazev = TCenik::SlozenyNazev(GetAttributeText(radek.Polozka, "Nazev"));
    // An empty folded name is not looked up, so unnamed items never match one another.
    if (!nazev.empty())
        if (const auto it = FKniha->PodleNazvu.constFind(QByteArray::fromStdString(nazev) + '\x1f' + mj.toUtf8());
            it != FKniha->PodleNazvu.cend())
            radek.Cena = &it.value();
    return radek;
}

QVariant TCenikSloupec::Data(int record, int role)
{
    // Right alignment is returned for every record, even one without a price.
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (record < 0 || static_cast<size_t>(record) >= FRadky.size())
        return {};
    const TRadek& radek = Najdi(record);
    if (!radek.Cena)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        bool mimo = false;
        const TCastka cena = Castka(radek.Cena->JCena, &mimo);
        // As the unit price column shows its number: every place it has.
        return mimo ? TRecordTableModel::FormatNumber(TextNaCislo(radek.Cena->JCena, 0), 2) : cena.LokalneCele(QLocale::system());
    }
    case TRecordTableModel::ValueRole:
        return radek.Cena->JCena;
    // The grid sorts this column by the number the text reads as, not by its characters.
    case TRecordTableModel::SortRole:
        return TextNaCislo(radek.Cena->JCena, 0);
    case Qt::ToolTipRole:
        return Popis(radek);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        const TCastka cenik = Castka(radek.Cena->JCena, nullptr);
        // A price within the percent keeps the grid's default colours and font.
        if (!Lisi(GetAttributeAmount(radek.Polozka, "JCena"), cenik, FOdchylka))
            return {};
        if (role == Qt::BackgroundRole)
            return QColor(255, 214, 153);
        if (role == Qt::ForegroundRole)
            return QColor(128, 0, 0);
        // Bold: the mark shows in a selected row too, whose highlight hides the colours.
        QFont tucne;
        tucne.setBold(true);
        return tucne;
    }
    default:
        return {};
    }
}

QString TCenikSloupec::Popis(const TRadek& radek) const
{
    const QLocale locale = QLocale::system();
    const TCena& z = *radek.Cena;
    const TCastka jcena = GetAttributeAmount(radek.Polozka, "JCena");
    const TCastka cenik = Castka(z.JCena, nullptr);
    QStringList radky;
    if (Lisi(jcena, cenik, FOdchylka)) {
        if (jcena.JeNula()) {
            radky << QStringLiteral("Položka není oceněna, v ceníku má cenu %1.").arg(Presne(cenik, locale));
        } else {
            // The sign is kept for the text: an item at 100 and a book price of 111 give +11.
            const double procento = (cenik - jcena).Cislo() / Absolutne(jcena).Cislo() * 100;
            // Places enough that a marked difference never reads as the limit.
            const TCastka velikost = TCastka::ZCisla(std::abs(procento));
            int mist = 2;
            // At a limit of 10 % and a real 10.004 %, two places read 10.00, which is not above
            // 10, so three are used: 10.004.
            while (mist < 6 && velikost.Zaokrouhleno(mist) <= FOdchylka)
                ++mist;
            radky << QStringLiteral("Cena v ceníku se liší o %1%2 % (v ceníku %3, u položky %4).")
                         .arg(procento > 0 ? QStringLiteral("+") : QStringLiteral("−"),
                              velikost.Lokalne(locale, mist), Presne(cenik, locale), Presne(jcena, locale));
        }
    }
    QStringList odkud;
    if (!z.Stavba.isEmpty())
        odkud << QStringLiteral("stavba %1").arg(z.Stavba);
    if (z.Datum.isValid())
        odkud << z.Datum.toLocalTime().toString(QStringLiteral("d. M. yyyy"));
    // The source line is always present; construction and date follow only when the book gave
    // them.
    radky << QStringLiteral("Z ceníku podle %1 a MJ").arg(radek.PodleCisla ? QStringLiteral("čísla") : QStringLiteral("názvu"))
            + (odkud.isEmpty() ? QString() : QStringLiteral(": ") + odkud.join(QStringLiteral(", ")));
    return radky.join(u'\n');
}
