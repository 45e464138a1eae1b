#include "app/TPageRekapitulace.h"

#include "app/PageWidgets.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem* Cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TPageRekapitulace::TPageRekapitulace(TKalkulaDokument& dokument, QWidget* parent)
    : QWidget(parent)
    , FDokument(dokument)
{
    setObjectName(QStringLiteral("tabRekapitulace"));
    auto* layout = new QVBoxLayout(this);
    FTitulek = new QLabel(this);
    FTitulek->setObjectName(QStringLiteral("LblRekapitulace"));
    QFont bold = FTitulek->font();
    bold.setBold(true);
    FTitulek->setFont(bold);
    layout->addWidget(FTitulek);
    FSoucty = new QTableWidget(0, 2, this);
    FSoucty->setObjectName(QStringLiteral("tblSoucty"));
    FSoucty->horizontalHeader()->hide();
    FSoucty->verticalHeader()->hide();
    FSoucty->verticalHeader()->setDefaultSectionSize(20);
    FSoucty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FSoucty->setSelectionMode(QAbstractItemView::NoSelection);
    FSoucty->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    FSoucty->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // All its lines in view: the children take the room left.
    FSoucty->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FSoucty->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    FSoucty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(FSoucty);
    // The rows below show their base only: VAT is computed per rate for the
    // row that carries it, so a column of the children's VAT, each rounded
    // from its own base, would not add up to the row's VAT by a haléř.
    FDeti = new QTableWidget(0, 6, this);
    FDeti->setObjectName(QStringLiteral("tblDeti"));
    FDeti->setHorizontalHeaderLabels({QStringLiteral("Číslo"), QStringLiteral("Název"), QStringLiteral("Základ bez DPH"),
                                      QStringLiteral("Položek"), QStringLiteral("Neoceněných"),
                                      QStringLiteral("Bez obch. názvu")});
    FDeti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageWidgets::GridLook(FDeti);
    // The figures as wide as they need, the name what is left, yet readable.
    FDeti->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FDeti->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    FDeti->setColumnWidth(1, 200);
    layout->addWidget(FDeti, 1);
    // Made with the window, before any file: this builds nothing.
    FDokument.Rekapitulace().AddListener(this);
}

TPageRekapitulace::~TPageRekapitulace()
{
    FDokument.Rekapitulace().RemoveListener(this);
}

void TPageRekapitulace::Zobraz(int radek)
{
    TRekapitulace& rekapitulace = FDokument.Rekapitulace(); // built at the first look
    FRadek = radek;
    FMena = GetAttributeText(FDokument.Document().DocumentElement(), "Mena");
    Vypln(rekapitulace);
}

QString TPageRekapitulace::Penize(const TCastka& castka) const
{
    // Rounded as the totals round, on the exact amount: its double may lie
    // just below a half cent (1016986.325 would show as …,32).
    const QString text = castka.Lokalne(QLocale::system());
    return FMena.isEmpty() ? text : text + u' ' + FMena;
}

void TPageRekapitulace::Vypln(const TRekapitulace& rekapitulace)
{
    FSoucty->setRowCount(0);
    FDeti->setRowCount(0);
    if (FRadek < 0 || FRadek >= rekapitulace.PocetRadku()) {
        FTitulek->clear();
        return;
    }
    FTitulek->setText(QStringLiteral("%1 %2 %3")
                          .arg(TRekapitulace::NazevDruhu(rekapitulace.Druh(FRadek)), rekapitulace.Cislo(FRadek),
                               rekapitulace.Nazev(FRadek)));
    const TRekapitulace::TSoucty s = rekapitulace.Soucty(FRadek);
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Položky"), Penize(s.Polozky)},
        {QStringLiteral("Vedlejší náklady"), Penize(s.VedlejsiNaklady)},
        {QStringLiteral("Ostatní náklady"), Penize(s.OstatniNaklady)},
        {QStringLiteral("Základ bez DPH"), Penize(s.Zaklad)},
    };
    const QLocale locale = QLocale::system();
    for (const TRekapitulace::TSazba& sazba : s.Sazby)
        rows.append({QStringLiteral("DPH %1 % ze základu %2")
                         .arg(locale.toString(sazba.Sazba.Cislo(), 'f', QLocale::FloatingPointShortest),
                              Penize(sazba.Zaklad)),
                     Penize(sazba.Dph)});
    rows.append({QStringLiteral("DPH celkem"), Penize(s.Dph)});
    rows.append({QStringLiteral("Celkem s DPH"), Penize(s.Celkem)});
    rows.append({QStringLiteral("Počet položek"), locale.toString(s.Polozek)});
    rows.append({QStringLiteral("Neoceněných položek"), locale.toString(s.Neocenenych)});
    rows.append({QStringLiteral("Položek bez povinného obchodního názvu"), locale.toString(s.BezObchNazvu)});
    if (s.MimoRozsah > 0)
        rows.append({QStringLiteral("Částek mimo rozsah (nezapočteny)"), locale.toString(s.MimoRozsah)});
    FSoucty->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        FSoucty->setItem(i, 0, Cell(rows[i].first, false));
        FSoucty->setItem(i, 1, Cell(rows[i].second, true));
    }
    const std::vector<int>& deti = rekapitulace.Deti(FRadek);
    FDeti->setRowCount(static_cast<int>(deti.size()));
    for (int i = 0; i < static_cast<int>(deti.size()); ++i) {
        const int dite = deti[static_cast<size_t>(i)];
        const TRekapitulace::TSoucty d = rekapitulace.Soucty(dite);
        const QStringList cells{rekapitulace.Cislo(dite),       rekapitulace.Nazev(dite),
                                Penize(d.Zaklad),              locale.toString(d.Polozek),
                                locale.toString(d.Neocenenych), locale.toString(d.BezObchNazvu)};
        for (int column = 0; column < cells.size(); ++column)
            FDeti->setItem(i, column, Cell(cells[column], column >= 2));
    }
}

void TPageRekapitulace::RekapitulaceSestavena(const TRekapitulace& rekapitulace)
{
    // Emptied (another file opens) or built anew: the row shown is gone.
    FRadek = -1;
    FObnovaCeka = false;
    Vypln(rekapitulace);
}

void TPageRekapitulace::SouctyZmeneny(const TRekapitulace& rekapitulace, int radek)
{
    // The row and its ancestors changed: shown when it is ours or below ours.
    // A pasted column changes many items at once: the page is filled once
    // after them, before the next paint.
    if (FObnovaCeka)
        return;
    for (int r = radek; r >= 0; r = rekapitulace.Rodic(r)) {
        if (r == FRadek) {
            FObnovaCeka = true;
            QMetaObject::invokeMethod(
                this,
                [this, &rekapitulace] {
                    FObnovaCeka = false;
                    Vypln(rekapitulace);
                },
                Qt::QueuedConnection);
            return;
        }
    }
}
