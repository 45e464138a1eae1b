#include "app/TRozvrzeniPohledu.h"

#include "app/TCenikController.h"
#include "app/TNastaveni.h"
#include "common/TPopupMenuXP.h"
#include "layouts/TUlozisteRozvrzeni.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QDir>
#include <QFileInfo>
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
    for (const TRozvrzeni::TSloupec& s : std::as_const(FVychozi.Sloupce)) {
        if (!s.Viditelny)
            continue;
        const int sloupec = Sloupec(FPohled, s.Jmeno);
        QAction* a = FMenu->addAction(FPohled->model()->headerData(sloupec, Qt::Horizontal).toString());
        a->setObjectName(QStringLiteral("actSloupec") + s.Jmeno);
        a->setData(sloupec);
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [hlavicka, sloupec](bool zobrazit) {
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
    if (schema == u"postgresql" || schema == u"postgres") {
        // Layouts are no reason to hold the window: a server that does not
        // answer is given three seconds, once a session. One that wants a
        // password not given yet is asked again at the close.
        static QSet<QString> neodpovida;
        if (neodpovida.contains(kniha))
            return std::make_unique<TUlozisteRozvrzeni>(QString());
        TCenik::TVolby volby = TCenikController::Volby(kniha);
        volby.PripojeniS = 3;
        auto uloziste = std::make_unique<TUlozisteRozvrzeni>(kniha, volby, TUlozisteRozvrzeni::UzivatelSystemu());
        if (uloziste->Selhani() == ECenik::TDruh::Obecna)
            neodpovida.insert(kniha);
        return uloziste;
    }
    return std::make_unique<TUlozisteRozvrzeni>(
        QFileInfo(nastaveni->fileName()).dir().filePath(QStringLiteral("rozvrzeni")));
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
    for (int sloupec = 0; sloupec < hlavicka->count(); ++sloupec) {
        const TRozvrzeni::TSloupec* s = rozvrzeni.Sloupec(Jmeno(pohled, sloupec));
        if (!s) {
            nezname.push_back(sloupec);
            continue;
        }
        hlavicka->setSectionHidden(sloupec, !s->Viditelny);
        if (s->Viditelny && s->Sirka > 0)
            hlavicka->resizeSection(sloupec, s->Sirka);
        zname.emplace_back(s->Pozice, sloupec);
    }
    std::stable_sort(zname.begin(), zname.end());
    QList<int> poradi;
    for (const auto& [pozice, sloupec] : zname)
        poradi << sloupec;
    // A column the layout does not know (a later program's) keeps its place among the others.
    std::sort(nezname.begin(), nezname.end(),
              [hlavicka](int a, int b) { return hlavicka->visualIndex(a) < hlavicka->visualIndex(b); });
    for (const int sloupec : nezname)
        poradi.insert(std::min<qsizetype>(hlavicka->visualIndex(sloupec), poradi.size()), sloupec);
    for (int misto = 0; misto < poradi.size(); ++misto)
        hlavicka->moveSection(hlavicka->visualIndex(poradi[misto]), misto);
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
    if (const std::optional<TRozvrzeni> rozvrzeni = uloziste.Nacti(FKomponenta)) {
        Pouzij(FPohled, *rozvrzeni);
        return false;
    }
    if (stary.isEmpty())
        return false;
    if (auto* strom = qobject_cast<TcxQORDBTreeList*>(FPohled))
        return strom->RestoreState(stary);
    return Hlavicka(FPohled)->restoreState(stary);
}

bool TRozvrzeniPohledu::Uloz(TUlozisteRozvrzeni& uloziste) const
{
    return uloziste.Uloz(FKomponenta, Zjisti(FPohled));
}

void TRozvrzeniPohledu::ObnovVychozi()
{
    Pouzij(FPohled, FVychozi);
}
