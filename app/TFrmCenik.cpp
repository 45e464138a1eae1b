/*
 * A dialog for searching the price book opened through TCenikController. Typing searches 300 ms
 * after the last key, and Enter or the button searches at once, for up to 200 records. Below the
 * results it shows the price history of the current record, plus a status line, a delete for the
 * selected records, and CSV export and import. The book is held in FCenik and opened lazily by
 * Cenik(). It is dropped when the controller names another book or any call throws ECenik, and
 * after such a failure typing searches skip the book until an explicit action reopens it.
 * FNalezene holds the records behind the result rows by row index, and Vyhledej rebuilds the grid,
 * history and status from it. Zmenen is emitted after every change to the book.
 */
#include "app/TFrmCenik.h"

#include "app/PageWidgets.h"
#include "app/TCenikController.h"
#include "common/Messages.h"
#include "common/TCekaciKurzor.h"
#include "common/TDialogService.h"
#include "document/TCastka.h"
#include "pricebook/ECenik.h"
#include "pricebook/TCenikCsv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

/// The results a search shows at most: a name found in thousands of
/// records wants more of it typed, not a longer list.
constexpr int NejviceNalezu = 200;

/// The price column's width when its prices need no more.
constexpr int SirkaCeny = 110;

/// Every place the price has, at least two, as the grid shows a unit price.
QString Cena(const QString& jcena)
{
    // A text that is out of range or not exact is shown in the locale as written; otherwise the
    // amount shows all of its places.
    bool mimo = false;
    const TCastka castka = TCastka::ZTextu(jcena.toLatin1().constData(), static_cast<size_t>(jcena.toLatin1().size()), nullptr, &mimo);
    if (mimo || !castka.JePresna())
        return TCastka::LokalneText(QLocale::system(), jcena);
    return castka.LokalneCele(QLocale::system());
}

QString Datum(const QDateTime& datum)
{
    // An invalid date gives an empty cell; a valid one is shown in local time in the short format.
    return datum.isValid() ? QLocale::system().toString(datum.toLocalTime(), QLocale::ShortFormat) : QString();
}

QString Stavba(const TCenik::TZaznam& z)
{
    // Parts with no non-space character are dropped, so an empty number gives just the name with
    // no leading space.
    return QStringList{z.StavbaCislo, z.StavbaNazev}.filter(QRegularExpression(QStringLiteral("\\S"))).join(u' ');
}

QString Soubor(const TCenik::TZaznam& z)
{
    // Only the file name goes in the cell; the full path is kept for the tooltip.
    return QFileInfo(z.Soubor).fileName();
}

/// The item of a record: its number, name and unit.
QString Polozka(const TCenik::TZaznam& z)
{
    // A number of "131201", name "Hloubení" and unit "m3" give "131201 Hloubení (m3)".
    return QStringLiteral("%1 (%2)").arg(
        QStringList{z.Cislo, z.Nazev}.filter(QRegularExpression(QStringLiteral("\\S"))).join(u' '), z.MJ);
}

/// A message as a sentence: the book's reasons come without the full stop.
QString Veta(const QString& text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

/// A file to or from the book, with a busy cursor (a book of a million
/// records takes a while); false when it failed, and the user was told why.
/// The connection stays: a file's fault is no fault of the book's.
bool SCekanim(const std::function<void()>& prace)
{
    // The busy cursor lasts for the whole call, until the function returns.
    const TCekaciKurzor cekani;
    try {
        prace();
    } catch (const ECenik& e) {
        ShowWarning(Veta(e.Zprava()));
        return false;
    }
    return true;
}

QTableWidgetItem* Bunka(const QString& text, const QString& tip = QString())
{
    auto* item = new QTableWidgetItem(text);
    // With no tooltip given, the tooltip repeats the text, so a cut-off cell can still be read.
    item->setToolTip(tip.isEmpty() ? text : tip);
    return item;
}

QTableWidgetItem* CenaBunka(const QString& jcena)
{
    QTableWidgetItem* item = Bunka(Cena(jcena));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QTableWidget* Tabulka(const QString& name, const QStringList& sloupce, QWidget* parent)
{
    // The table starts with no rows; a search fills it.
    auto* tabulka = new QTableWidget(0, static_cast<int>(sloupce.size()), parent);
    tabulka->setObjectName(name);
    PageWidgets::GridLook(tabulka);
    tabulka->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabulka->setHorizontalHeaderLabels(sloupce);
    tabulka->horizontalHeader()->setStretchLastSection(true);
    return tabulka;
}

} // namespace

TFrmCenik::TFrmCenik(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCenik"));
    setWindowTitle(QStringLiteral("Ceník"));
    resize(1100, 640);
    auto* layout = new QVBoxLayout(this);

    auto* radek = new QHBoxLayout;
    auto* popisek = new QLabel(QStringLiteral("&Číslo nebo část názvu:"), this);
    radek->addWidget(popisek);
    FDotaz = new QLineEdit(this);
    FDotaz->setObjectName(QStringLiteral("eDotaz"));
    FDotaz->setClearButtonEnabled(true);
    FDotaz->setPlaceholderText(QStringLiteral("například 131201 nebo beton"));
    popisek->setBuddy(FDotaz);
    radek->addWidget(FDotaz, 1);
    auto* hledat = new QPushButton(QStringLiteral("Hledat"), this);
    hledat->setObjectName(QStringLiteral("btnHledat"));
    radek->addWidget(hledat);
    layout->addLayout(radek);

    FNalezy = Tabulka(QStringLiteral("tblNalezy"),
                      {QStringLiteral("Číslo"), QStringLiteral("MJ"), QStringLiteral("Název"), QStringLiteral("Cena"),
                       QStringLiteral("Obchodní název"), QStringLiteral("Datum"), QStringLiteral("Stavba"),
                       QStringLiteral("Soubor"), QStringLiteral("Uživatel")},
                      this);
    // Several records go at once.
    FNalezy->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // sUzivatel is not set here and takes the remaining width as the stretched last section.
    for (const auto& [sloupec, sirka] : {std::pair{sCislo, 90}, {sMJ, 40}, {sNazev, 260}, {sCena, SirkaCeny},
                                         {sObchNazev, 120}, {sDatum, 110}, {sStavba, 150}, {sSoubor, 130}})
        FNalezy->setColumnWidth(sloupec, sirka);

    auto* dolni = new QWidget(this);
    auto* dolniLayout = new QVBoxLayout(dolni);
    dolniLayout->setContentsMargins(0, 0, 0, 0);
    FNadpisHistorie = new QLabel(dolni);
    FNadpisHistorie->setObjectName(QStringLiteral("lblHistorie"));
    dolniLayout->addWidget(FNadpisHistorie);
    FHistorie = Tabulka(QStringLiteral("tblHistorie"),
                        {QStringLiteral("Datum"), QStringLiteral("Stavba / soubor"), QStringLiteral("Cena")}, dolni);
    // The place takes the room, the price stays beside it.
    FHistorie->horizontalHeader()->setStretchLastSection(false);
    // The place column stretches, so the date and price keep their set widths.
    FHistorie->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    FHistorie->setColumnWidth(0, 120);
    FHistorie->setColumnWidth(2, 130);
    dolniLayout->addWidget(FHistorie, 1);

    auto* deleni = new QSplitter(Qt::Vertical, this);
    deleni->setChildrenCollapsible(false);
    deleni->addWidget(FNalezy);
    deleni->addWidget(dolni);
    deleni->setStretchFactor(0, 3);
    // The results get three parts of the height to every two parts for the history.
    deleni->setStretchFactor(1, 2);
    layout->addWidget(deleni, 1);

    auto* tlacitka = new QHBoxLayout;
    FSmazat = new QPushButton(QStringLiteral("Smazat"), this);
    FSmazat->setObjectName(QStringLiteral("btnSmazat"));
    FExportovat = new QPushButton(QStringLiteral("Exportovat do CSV..."), this);
    FExportovat->setObjectName(QStringLiteral("btnExportovat"));
    FImportovat = new QPushButton(QStringLiteral("Importovat z CSV..."), this);
    FImportovat->setObjectName(QStringLiteral("btnImportovat"));
    auto* zavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    zavrit->setObjectName(QStringLiteral("btnZavrit"));
    // Enter in the search field searches; it must never press "Smazat".
    for (QPushButton* tlacitko : {hledat, FSmazat, FExportovat, FImportovat, zavrit}) {
        // Both flags are cleared, because a dialog otherwise presses its auto-default button on
        // Enter.
        tlacitko->setAutoDefault(false);
        tlacitko->setDefault(false);
    }
    tlacitka->addWidget(FSmazat);
    tlacitka->addSpacing(12);
    tlacitka->addWidget(FExportovat);
    tlacitka->addWidget(FImportovat);
    tlacitka->addStretch(1);
    tlacitka->addWidget(zavrit);
    layout->addLayout(tlacitka);

    FStav = new QLabel(this);
    FStav->setObjectName(QStringLiteral("lblStav"));
    FStav->setFrameShape(QFrame::StyledPanel);
    FStav->setFrameShadow(QFrame::Sunken);
    layout->addWidget(FStav);

    FOdklad = new QTimer(this);
    FOdklad->setSingleShot(true);
    // Each user edit restarts the timer, so typing "beton" quickly searches once, 300 ms after the
    // last key.
    FOdklad->setInterval(300);
    // A timed search passes false, so it does not retry a book already found unavailable.
    connect(FOdklad, &QTimer::timeout, this, [this] { Vyhledej(false); });
    connect(FDotaz, &QLineEdit::textEdited, FOdklad, qOverload<>(&QTimer::start));
    connect(FDotaz, &QLineEdit::returnPressed, this, &TFrmCenik::Hledej);
    connect(hledat, &QPushButton::clicked, this, &TFrmCenik::Hledej);
    // A change of the current row drives the history; these signals are blocked while the grid is
    // refilled.
    connect(FNalezy, &QTableWidget::currentCellChanged, this, [this] { ZobrazHistorii(); });
    connect(FNalezy, &QTableWidget::itemSelectionChanged, this,
            [this] { FSmazat->setEnabled(!FNalezy->selectionModel()->selectedRows().isEmpty()); });
    connect(FSmazat, &QPushButton::clicked, this, &TFrmCenik::SmazVybrane);
    connect(FExportovat, &QPushButton::clicked, this, &TFrmCenik::Exportuj);
    connect(FImportovat, &QPushButton::clicked, this, &TFrmCenik::Importuj);
    connect(zavrit, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing is selected at the start, so there is nothing to delete.
    FSmazat->setEnabled(false);
    // With no rows yet, this only sets the prompt to choose an item.
    ZobrazHistorii();
}

TFrmCenik::~TFrmCenik() = default;

void TFrmCenik::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The book may have grown since: a learn, another program.
    ZobrazStav();
}

// If a connection is open but the controller now names a different book, it is dropped and opened
// again. An open connection is returned as is. A book that failed, with the same path and no retry
// asked, returns null without trying. Otherwise the book is opened and the result is remembered,
// so typing against a failed book A does nothing, while a search by button retries A.
TCenik* TFrmCenik::Cenik(bool znovu)
{
    const QString kniha = TCenikController::Kniha();
    if (FCenik && kniha != FKniha)
        FCenik.reset();
    if (FCenik)
        return FCenik.get();
    if (FNedostupny && !znovu && kniha == FKniha)
        return nullptr;
    FKniha = kniha;
    FCenik = TCenikController::Otevri();
    // This flag is what keeps later typing searches from reopening the book.
    FNedostupny = !FCenik;
    return FCenik.get();
}

void TFrmCenik::Selhani(const QString& zprava)
{
    // A connection that failed once is not trusted again: the next search
    // while typing goes without the book, the next action opens it afresh.
    FCenik.reset();
    FNedostupny = true;
    ShowWarning(Veta(zprava));
}

void TFrmCenik::Hledej()
{
    Vyhledej(true);
}

void TFrmCenik::Vyhledej(bool znovu)
{
    // Stopping the timer keeps a search that was waiting from running again after Enter.
    FOdklad->stop();
    // An empty or all-space query skips the book and empties the grid.
    FHledano = FDotaz->text().trimmed();
    std::vector<TCenik::TZaznam> nalezene;
    if (!FHledano.isEmpty()) {
        if (TCenik* cenik = Cenik(znovu)) {
            try {
                nalezene = cenik->Hledej(FHledano, NejviceNalezu);
            } catch (const ECenik& e) {
                Selhani(e.Zprava());
            }
        }
    }
    // The results are stored only after the query, so a failed query leaves an empty list.
    FNalezene = std::move(nalezene);
    {
        // One history for the row chosen at the end, not one for each row on the way.
        const QSignalBlocker ticho(FNalezy);
        // The old items are dropped before the row count is set for the new records.
        FNalezy->clearContents();
        FNalezy->setRowCount(static_cast<int>(FNalezene.size()));
        int r = 0;
        for (const TCenik::TZaznam& z : FNalezene) {
            FNalezy->setItem(r, sCislo, Bunka(z.Cislo));
            FNalezy->setItem(r, sMJ, Bunka(z.MJ));
            FNalezy->setItem(r, sNazev, Bunka(z.Nazev));
            FNalezy->setItem(r, sCena, CenaBunka(z.JCena));
            FNalezy->setItem(r, sObchNazev, Bunka(z.ObchNazev));
            FNalezy->setItem(r, sDatum, Bunka(Datum(z.Datum)));
            FNalezy->setItem(r, sStavba, Bunka(Stavba(z)));
            FNalezy->setItem(r, sSoubor, Bunka(Soubor(z), z.Soubor));
            FNalezy->setItem(r, sUzivatel, Bunka(z.Uzivatel));
            ++r;
        }
        // A price of many places is shown whole.
        FNalezy->resizeColumnToContents(sCena);
        // The column never shrinks below 110, but widens to show a long price whole.
        FNalezy->setColumnWidth(sCena, std::max(SirkaCeny, FNalezy->columnWidth(sCena)));
        // setCurrentCell may select row 0 again; since signals are blocked, the delete button is
        // set below from the actual selection.
        FNalezy->clearSelection();
        if (!FNalezene.empty())
            FNalezy->setCurrentCell(0, sCislo);
    }
    FSmazat->setEnabled(!FNalezy->selectionModel()->selectedRows().isEmpty());
    // History and status are refreshed once, after the blocker has ended.
    ZobrazHistorii();
    ZobrazStav();
}

void TFrmCenik::ZobrazHistorii()
{
    // The history is emptied first, so a missing row or a failed book leaves no stale prices.
    FHistorie->setRowCount(0);
    const int radek = FNalezy->currentRow();
    // The row is checked against FNalezene, which may be shorter than the grid after a failure.
    if (radek < 0 || radek >= static_cast<int>(FNalezene.size())) {
        FNadpisHistorie->setText(QStringLiteral("Historie ceny: vyberte nahoře položku."));
        return;
    }
    const TCenik::TZaznam& vybrany = FNalezene[static_cast<size_t>(radek)];
    std::vector<TCenik::TZaznam> historie;
    // Passing false means a book that failed during typing is not opened again just to show a
    // history.
    if (TCenik* cenik = Cenik(false)) {
        try {
            historie = cenik->Historie(vybrany);
        } catch (const ECenik& e) {
            Selhani(e.Zprava());
        }
    }
    FNadpisHistorie->setText(QStringLiteral("Historie ceny: %1 (cen: %2)")
                                 .arg(Polozka(vybrany))
                                 .arg(QLocale::system().toString(static_cast<qulonglong>(historie.size()))));
    FHistorie->setRowCount(static_cast<int>(historie.size()));
    int r = 0;
    for (const TCenik::TZaznam& z : historie) {
        const QString stavba = Stavba(z);
        // The place and file are joined with " / " only when both are present, so "12 Most" and
        // "a.xml" give "12 Most / a.xml"; otherwise the one that is present stands alone.
        const QString odkud = stavba.isEmpty() || Soubor(z).isEmpty() ? stavba + Soubor(z)
                                                                      : stavba + QStringLiteral(" / ") + Soubor(z);
        QTableWidgetItem* bunky[] = {Bunka(Datum(z.Datum)), Bunka(odkud, z.Soubor), CenaBunka(z.JCena)};
        for (int sloupec = 0; sloupec < 3; ++sloupec) {
            // The record chosen above stands out among its item's prices.
            if (z.Id == vybrany.Id) {
                QFont tucne = bunky[sloupec]->font();
                tucne.setBold(true);
                bunky[sloupec]->setFont(tucne);
            }
            FHistorie->setItem(r, sloupec, bunky[sloupec]);
        }
        ++r;
    }
}

void TFrmCenik::ZobrazStav()
{
    const QLocale locale = QLocale::system();
    QString stav;
    if (TCenik* cenik = Cenik(false)) {
        try {
            stav = QStringLiteral("Záznamů v ceníku: %1").arg(locale.toString(cenik->Pocet()));
        } catch (const ECenik& e) {
            Selhani(e.Zprava());
        }
    }
    // A failure inside the block resets FCenik, so the record count gives way to the unavailable
    // message.
    if (!FCenik)
        stav = QStringLiteral("Ceník není dostupný.");
    if (!FHledano.isEmpty()) {
        stav += FNalezene.empty() ? QStringLiteral(" · nic nenalezeno")
                                  : QStringLiteral(" · nalezeno: %1").arg(locale.toString(static_cast<qulonglong>(FNalezene.size())));
        // Reaching the limit means the list may be cut short.
        if (FNalezene.size() >= static_cast<size_t>(NejviceNalezu))
            stav += QStringLiteral(" (víc se neukazuje, upřesněte hledání)");
    }
    // The book's path is always shown, including when the book is unavailable.
    FStav->setText(QStringLiteral("%1 · %2").arg(stav, TCenikController::Kniha()));
}

void TFrmCenik::SmazVybrane()
{
    std::vector<qint64> id;
    const QModelIndexList vybrane = FNalezy->selectionModel()->selectedRows();
    // Rows past FNalezene are skipped, so only records actually shown are deleted.
    for (const QModelIndex& i : vybrane)
        if (i.row() < static_cast<int>(FNalezene.size()))
            id.push_back(FNalezene[static_cast<size_t>(i.row())].Id);
    if (id.empty())
        return;
    // For a single record, the question names the price and item of the first selected row.
    const QString otazka = id.size() == 1
        ? QStringLiteral("Smazat z ceníku cenu %1 položky %2?")
              .arg(Cena(FNalezene[static_cast<size_t>(vybrane.first().row())].JCena),
                   Polozka(FNalezene[static_cast<size_t>(vybrane.first().row())]))
        : QStringLiteral("Smazat z ceníku vybrané záznamy (%1)?").arg(QLocale::system().toString(static_cast<qulonglong>(id.size())));
    if (!AskYesNo(otazka + QStringLiteral(" Smazání nelze vrátit zpět.")))
        return;
    // Passing true reopens a book that failed earlier.
    TCenik* cenik = Cenik(true);
    if (!cenik)
        return;
    try {
        cenik->Smaz(id);
    } catch (const ECenik& e) {
        // Veta adds the final full stop after the appended text.
        Selhani(e.Zprava() + QStringLiteral(". Nic nebylo smazáno"));
        return;
    }
    // Other windows hear of the change before this one searches again.
    Q_EMIT Zmenen();
    Vyhledej(true);
}

namespace {

/// Where the book's CSV went or came from last in this session: the import
/// starts where the export was just written.
QString& SlozkaCsv()
{
    // The folder starts as Documents and is shared by export and import for the rest of the
    // session.
    static QString slozka = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return slozka;
}

} // namespace

void TFrmCenik::Exportuj()
{
    TCenik* cenik = Cenik(true);
    if (!cenik)
        return;
    const QString cesta = TDialogService::Instance().AskSaveFileName(
        QDir(SlozkaCsv()).filePath(QStringLiteral("cenik.csv")), QStringLiteral("Text CSV oddělený středníky (*.csv)|*.csv"),
        QStringLiteral("csv"));
    if (cesta.isEmpty())
        return;
    // The folder is remembered as soon as a path is chosen, even if the export then fails.
    SlozkaCsv() = QFileInfo(cesta).absolutePath();
    qint64 zapsano = 0;
    // On false the warning has already been shown, so there is nothing more to report.
    if (!SCekanim([&] { zapsano = TCenikCsv::Exportuj(*cenik, cesta); }))
        return;
    ShowInfo(QStringLiteral("Ceník byl exportován do souboru\r\n%1\r\nZáznamů: %2.")
                 .arg(QDir::toNativeSeparators(cesta), QLocale::system().toString(zapsano)));
}

void TFrmCenik::Importuj()
{
    TCenik* cenik = Cenik(true);
    if (!cenik)
        return;
    // The open dialog starts in the folder used by the last export or import.
    const QString cesta = TDialogService::Instance().AskOpenFileNameIn(
        SlozkaCsv(), QStringLiteral("Text CSV (*.csv)|*.csv|Všechny soubory (*.*)|*.*"), QStringLiteral("csv"));
    if (cesta.isEmpty())
        return;
    SlozkaCsv() = QFileInfo(cesta).absolutePath();
    TCenikCsv::TVysledek vysledek;
    if (!SCekanim([&] { vysledek = TCenikCsv::Importuj(*cenik, cesta); }))
        return;
    // The window shows the book as it is now before the report is read.
    if (vysledek.Novych > 0)
        Q_EMIT Zmenen();
    // The grid is refreshed before the report, so the new records already show behind it.
    Vyhledej(true);
    const QLocale locale = QLocale::system();
    ShowInfo(QStringLiteral("Přečteno řádků: %1, nových záznamů v ceníku: %2.")
                 .arg(locale.toString(vysledek.Precteno), locale.toString(vysledek.Novych)));
}
