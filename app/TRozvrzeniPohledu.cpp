#include "app/TRozvrzeniPohledu.h"

#include "app/TNastaveni.h"
#include "common/THeslaKnih.h"
#include "common/TPopupMenuXP.h"
#include "layouts/TUlozisteRozvrzeni.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QTableView>
#include <QUrl>

#include <algorithm>

namespace {

QHeaderView* Hlavicka(const QAbstractItemView* pohled)
{
    if (const auto* tabulka = qobject_cast<const QTableView*>(pohled))
        return tabulka->horizontalHeader();
    if (const auto* strom = qobject_cast<const QTreeView*>(pohled))
        return strom->header();
    return nullptr;
}

/// The column's stable name; a model without one gives its caption.
QString Jmeno(const QAbstractItemView* pohled, int sloupec)
{
    const QAbstractItemModel* model = pohled->model();
    const QString jmeno = model->headerData(sloupec, Qt::Horizontal, TRozvrzeni::JmenoSloupceRole).toString();
    return jmeno.isEmpty() ? model->headerData(sloupec, Qt::Horizontal, Qt::DisplayRole).toString() : jmeno;
}

/// Every column by its name, built once: a list of any width is looked up in linear time.
QHash<QString, int> SloupcePodleJmena(const QAbstractItemView* pohled)
{
    QHash<QString, int> sloupce;
    const int pocet = Hlavicka(pohled)->count();
    sloupce.reserve(pocet);
    // The first of a name, as a search from the left finds it.
    for (int sloupec = pocet - 1; sloupec >= 0; --sloupec)
        sloupce.insert(Jmeno(pohled, sloupec), sloupec);
    return sloupce;
}

int Sloupec(const QAbstractItemView* pohled, const QString& jmeno)
{
    const int pocet = Hlavicka(pohled)->count();
    for (int sloupec = 0; sloupec < pocet; ++sloupec)
        if (Jmeno(pohled, sloupec) == jmeno)
            return sloupec;
    return -1;
}

} // namespace

TRozvrzeniPohledu::TRozvrzeniPohledu(QAbstractItemView* pohled, const QString& komponenta)
    : QObject(pohled)
    , FPohled(pohled)
    , FKomponenta(komponenta)
    , FVychozi(Zjisti(pohled))
{
    setObjectName(QStringLiteral("Rozvrzeni") + komponenta);
    if (auto* strom = qobject_cast<TcxQORDBTreeList*>(pohled)) {
        QAction* vychozi = strom->HeaderMenu()->AddItem(QStringLiteral("Obnovit výchozí rozvržení"));
        vychozi->setObjectName(QStringLiteral("actObnovitRozvrzeni"));
        connect(vychozi, &QAction::triggered, this, &TRozvrzeniPohledu::ObnovVychozi);
    } else {
        VytvorMenu(Hlavicka(pohled));
    }
}

void TRozvrzeniPohledu::VytvorMenu(QHeaderView* hlavicka)
{
    // The design's shown columns are the ones offered: the hidden ones
    // (keys, links) are no column for the user.
    FMenu = new QMenu(hlavicka);
    FMenu->setObjectName(QStringLiteral("HeaderMenu"));
    QList<QAction*> sloupce;
    const QHash<QString, int> podleJmena = SloupcePodleJmena(FPohled);
    for (const TRozvrzeni::TSloupec& s : std::as_const(FVychozi.Sloupce)) {
        if (!s.Viditelny)
            continue;
        const int sloupec = podleJmena.value(s.Jmeno, -1);
        QAction* a = FMenu->addAction(FPohled->model()->headerData(sloupec, Qt::Horizontal).toString());
        a->setObjectName(QStringLiteral("actSloupec") + s.Jmeno);
        a->setData(sloupec);
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this, a, hlavicka, sloupec](bool zobrazit) {
            // The last column shown stays, whoever asks.
            if (!zobrazit && ZobrazenychSloupcu() <= 1) {
                const QSignalBlocker ticho(a);
                a->setChecked(true);
                return;
            }
            hlavicka->setSectionHidden(sloupec, !zobrazit);
        });
        sloupce << a;
    }
    FMenu->addSeparator();
    QAction* vychozi = FMenu->addAction(QStringLiteral("Obnovit výchozí rozvržení"));
    vychozi->setObjectName(QStringLiteral("actObnovitRozvrzeni"));
    connect(vychozi, &QAction::triggered, this, &TRozvrzeniPohledu::ObnovVychozi);
    connect(FMenu, &QMenu::aboutToShow, this, [this, hlavicka, sloupce] {
        int zobrazenych = 0;
        for (QAction* a : sloupce) {
            const QSignalBlocker ticho(a);
            a->setChecked(!hlavicka->isSectionHidden(a->data().toInt()));
            zobrazenych += a->isChecked();
        }
        // The last column shown stays: a grid without columns has no header to bring one back.
        for (QAction* a : sloupce)
            a->setEnabled(!a->isChecked() || zobrazenych > 1);
    });
    // The grid's export (TExportPohledu) had the header's menu to itself:
    // now it is this menu's last entry, and one menu opens, not two.
    if (auto* exportovat = FPohled->findChild<QAction*>(QStringLiteral("actExportovatZobrazeni"))) {
        FMenu->addSeparator();
        FMenu->addAction(exportovat);
    }
    disconnect(hlavicka, &QWidget::customContextMenuRequested, nullptr, nullptr);
    // A column's place is the user's, as in the tree lists.
    hlavicka->setSectionsMovable(true);
    hlavicka->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hlavicka, &QWidget::customContextMenuRequested, FMenu,
            [this, hlavicka](const QPoint& misto) { FMenu->popup(hlavicka->mapToGlobal(misto)); });
}

std::unique_ptr<TUlozisteRozvrzeni> TRozvrzeniPohledu::UlozisteUzivatele()
{
    const auto nastaveni = TNastaveni::Otevri();
    const QString kniha = nastaveni->value(QStringLiteral("Cenik/Kniha")).toString().trimmed();
    const QString schema = QUrl(kniha).scheme();
    const QString slozka = QFileInfo(nastaveni->fileName()).dir().filePath(QStringLiteral("rozvrzeni"));
    if (schema != u"postgresql" && schema != u"postgres")
        return std::make_unique<TUlozisteRozvrzeni>(slozka);
    // Layouts are no reason to hold the window: a server that does not
    // answer is given three seconds, once a session; a password is asked
    // once a session (the book's own asking then takes it too). Until the
    // book can be reached the layouts are kept in the user's folder, and
    // the book takes them over from there.
    static QSet<QString> neodpovida;
    static QSet<QString> bezHesla;
    auto mistni = [&slozka](const QString& proc) {
        auto uloziste = std::make_unique<TUlozisteRozvrzeni>(slozka);
        uloziste->NastavPoznamku(QStringLiteral("Rozvržení sloupců je uloženo jen v tomto počítači: %1").arg(proc));
        return uloziste;
    };
    if (neodpovida.contains(kniha))
        return mistni(QStringLiteral("sdílený ceník neodpovídá."));
    TCenik::TVolby volby;
    volby.Heslo = THeslaKnih::Heslo(kniha);
    volby.PripojeniS = 3;
    auto uloziste = std::make_unique<TUlozisteRozvrzeni>(kniha, volby, TUlozisteRozvrzeni::UzivatelSystemu());
    while ((uloziste->Selhani() == ECenik::TDruh::ChybiHeslo || uloziste->Selhani() == ECenik::TDruh::ChybneHeslo)
           && !bezHesla.contains(kniha)) {
        THeslaKnih::Zapomen(kniha);
        volby.Heslo = THeslaKnih::ZeptejSe(kniha, uloziste->Selhani() == ECenik::TDruh::ChybneHeslo);
        if (volby.Heslo.isEmpty()) {
            bezHesla.insert(kniha);
            break;
        }
        uloziste = std::make_unique<TUlozisteRozvrzeni>(kniha, volby, TUlozisteRozvrzeni::UzivatelSystemu());
        if (uloziste->Dostupne())
            THeslaKnih::Zapamatuj(kniha, volby.Heslo);
    }
    if (uloziste->Dostupne()) {
        uloziste->NastavMistni(slozka);
        return uloziste;
    }
    if (uloziste->Selhani() == ECenik::TDruh::Obecna) {
        neodpovida.insert(kniha);
        return mistni(QStringLiteral("sdílený ceník neodpovídá."));
    }
    if (uloziste->Selhani())
        return mistni(QStringLiteral("k sdílenému ceníku nebylo zadáno heslo."));
    return mistni(QStringLiteral("sdílený ceník nelze otevřít."));
}

TRozvrzeni TRozvrzeniPohledu::Zjisti(const QAbstractItemView* pohled)
{
    const QHeaderView* hlavicka = Hlavicka(pohled);
    TRozvrzeni rozvrzeni;
    for (int sloupec = 0; sloupec < hlavicka->count(); ++sloupec) {
        TRozvrzeni::TSloupec s;
        s.Jmeno = Jmeno(pohled, sloupec);
        s.Viditelny = !hlavicka->isSectionHidden(sloupec);
        s.Pozice = hlavicka->visualIndex(sloupec);
        // A stretched column's width is the window's, not the user's.
        const bool sirka = s.Viditelny && hlavicka->sectionResizeMode(sloupec) != QHeaderView::Stretch;
        s.Sirka = sirka ? hlavicka->sectionSize(sloupec) : 0;
        rozvrzeni.Sloupce << s;
    }
    // A list that does not sort shows no order: none is kept.
    const int razeni = hlavicka->sortIndicatorSection();
    if (hlavicka->isSortIndicatorShown() && razeni >= 0 && razeni < hlavicka->count()) {
        rozvrzeni.Razeni = Jmeno(pohled, razeni);
        rozvrzeni.Sestupne = hlavicka->sortIndicatorOrder() == Qt::DescendingOrder;
    }
    if (const auto* strom = qobject_cast<const TcxQORDBTreeList*>(pohled))
        rozvrzeni.AutoSirka = strom->ColumnAutoWidth();
    return rozvrzeni;
}

void TRozvrzeniPohledu::Pouzij(QAbstractItemView* pohled, const TRozvrzeni& rozvrzeni)
{
    QHeaderView* hlavicka = Hlavicka(pohled);
    auto* strom = qobject_cast<TcxQORDBTreeList*>(pohled);
    // The stretched column's width is the switch's: the saved ones first.
    if (strom)
        strom->SetColumnAutoWidth(false);
    std::vector<std::pair<int, int>> zname; // (place, column)
    std::vector<int> nezname;
    QHash<QString, const TRozvrzeni::TSloupec*> podleJmena;
    podleJmena.reserve(rozvrzeni.Sloupce.size());
    for (const TRozvrzeni::TSloupec& s : rozvrzeni.Sloupce)
        podleJmena.insert(s.Jmeno, &s);
    for (int sloupec = 0; sloupec < hlavicka->count(); ++sloupec) {
        const TRozvrzeni::TSloupec* s = podleJmena.value(Jmeno(pohled, sloupec));
        if (!s) {
            nezname.push_back(sloupec);
            continue;
        }
        if (hlavicka->isSectionHidden(sloupec) == s->Viditelny)
            hlavicka->setSectionHidden(sloupec, !s->Viditelny);
        if (s->Viditelny && s->Sirka > 0 && hlavicka->sectionSize(sloupec) != s->Sirka)
            hlavicka->resizeSection(sloupec, s->Sirka);
        zname.emplace_back(s->Pozice, sloupec);
    }
    std::stable_sort(zname.begin(), zname.end());
    // A column the layout does not know (a later program's) keeps its place
    // among the others: merged in by its place, not inserted one by one.
    std::sort(nezname.begin(), nezname.end(),
              [hlavicka](int a, int b) { return hlavicka->visualIndex(a) < hlavicka->visualIndex(b); });
    QList<int> poradi;
    poradi.reserve(hlavicka->count());
    size_t znamy = 0;
    for (const int sloupec : nezname) {
        while (poradi.size() < hlavicka->visualIndex(sloupec) && znamy < zname.size())
            poradi << zname[znamy++].second;
        poradi << sloupec;
    }
    for (; znamy < zname.size(); ++znamy)
        poradi << zname[znamy].second;
    for (int misto = 0; misto < poradi.size(); ++misto)
        if (const int ted = hlavicka->visualIndex(poradi[misto]); ted != misto)
            hlavicka->moveSection(ted, misto);
    if (hlavicka->isSortIndicatorShown()) {
        // A sorting list sorts again by what the indicator says.
        hlavicka->setSortIndicator(rozvrzeni.Razeni.isEmpty() ? -1 : Sloupec(pohled, rozvrzeni.Razeni),
                                   rozvrzeni.Sestupne ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (strom)
        strom->SetColumnAutoWidth(rozvrzeni.AutoSirka);
}

bool TRozvrzeniPohledu::Obnov(const TUlozisteRozvrzeni& uloziste, const QByteArray& stary)
{
    if (std::optional<TRozvrzeni> rozvrzeni = uloziste.Nacti(FKomponenta)) {
        FNovejsi = rozvrzeni->Novejsi;
        // A column the design hides (a key, a link) is no column for the
        // user, whatever a layout of another program says of it.
        QHash<QString, bool> navrh;
        navrh.reserve(FVychozi.Sloupce.size());
        for (const TRozvrzeni::TSloupec& s : std::as_const(FVychozi.Sloupce))
            navrh.insert(s.Jmeno, s.Viditelny);
        for (TRozvrzeni::TSloupec& s : rozvrzeni->Sloupce)
            if (!navrh.value(s.Jmeno, true))
                s.Viditelny = false;
        Pouzij(FPohled, *rozvrzeni);
        ZobrazAsponJeden();
        return false;
    }
    if (stary.isEmpty())
        return false;
    const bool pouzit = qobject_cast<TcxQORDBTreeList*>(FPohled)
        ? static_cast<TcxQORDBTreeList*>(FPohled)->RestoreState(stary)
        : Hlavicka(FPohled)->restoreState(stary);
    ZobrazAsponJeden();
    return pouzit;
}

int TRozvrzeniPohledu::ZobrazenychSloupcu() const
{
    const QHeaderView* hlavicka = Hlavicka(FPohled);
    return hlavicka->count() - hlavicka->hiddenSectionCount();
}

void TRozvrzeniPohledu::ZobrazAsponJeden()
{
    if (ZobrazenychSloupcu() > 0)
        return;
    // A list without columns has no header to bring one back by: the
    // design's columns are shown again, in the places and widths they have.
    QHeaderView* hlavicka = Hlavicka(FPohled);
    const QHash<QString, int> sloupce = SloupcePodleJmena(FPohled);
    for (const TRozvrzeni::TSloupec& s : std::as_const(FVychozi.Sloupce))
        if (s.Viditelny)
            if (const int sloupec = sloupce.value(s.Jmeno, -1); sloupec >= 0) {
                hlavicka->setSectionHidden(sloupec, false);
                if (s.Sirka > 0)
                    hlavicka->resizeSection(sloupec, s.Sirka);
            }
    if (ZobrazenychSloupcu() == 0 && hlavicka->count() > 0)
        hlavicka->setSectionHidden(hlavicka->logicalIndex(0), false);
}

bool TRozvrzeniPohledu::Uloz(TUlozisteRozvrzeni& uloziste) const
{
    // A later program's layout is kept as it wrote it (the store refuses
    // to write over it too): true, it is where it belongs.
    if (FNovejsi)
        return true;
    return uloziste.Uloz(FKomponenta, Zjisti(FPohled));
}

void TRozvrzeniPohledu::ObnovVychozi()
{
    Pouzij(FPohled, FVychozi);
}
