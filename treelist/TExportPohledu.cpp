/*
 * Adds copying and exporting of what an item view shows: a Copy action on the standard shortcut
 * and an export action, offered in a context menu on the view and on its header. Both read the
 * visible columns in header order and the rows through TPruchod, depth first, and turn each cell
 * into its shown text plus, where it shows a number, an exact decimal. Export hands the title,
 * column titles and a row-by-row callback to TExportZobrazeni, which writes the file; copy builds
 * the selected rows into text and HTML for the clipboard. The last folder exported to is kept in
 * one static string shared by all instances.
 */
#include "treelist/TExportPohledu.h"

#include "common/Messages.h"
#include "common/TPopupMenuXP.h"
#include "exchange/EVymena.h"
#include "treelist/TRecordTableModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <memory>

namespace {

/// "-1234.5": a sign, digits and a decimal point with digits after it.
bool PresneCislo(QStringView text)
{
    // i starts after an optional leading minus, and cislice marks where the digits must begin.
    qsizetype i = !text.isEmpty() && text[0] == u'-' ? 1 : 0;
    const qsizetype cislice = i;
    // isDigit also accepts digits of other scripts; the check below 0x80 keeps only 0 to 9.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80)
        ++i;
    if (i == cislice)
        return false;
    if (i == text.size())
        return true;
    // Examples: "-12.50" and "12" pass; "12.", ".5", "-", "1,5" and "1e3" fail.
    if (text[i] != u'.' || ++i == text.size())
        return false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80)
        ++i;
    return i == text.size();
}

/// A shown number in the system's format as an exact decimal; empty when it is none.
QString ZobrazeneCislo(const QString& text)
{
    const QLocale locale = QLocale::system();
    const QString skupina = locale.groupSeparator();
    const QString desetinna = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    QString cislo;
    cislo.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Spaces, U+00A0, U+202F and the locale's group separator are dropped wherever they stand,
        // since a shown group separator may be any of these.
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || QStringView(text).mid(i).startsWith(skupina))
            continue;
        if (QStringView(text).mid(i).startsWith(desetinna))
            cislo += u'.';
        else if (QStringView(text).mid(i).startsWith(minus))
            cislo += u'-';
        else
            cislo += c;
    }
    // With group "," and decimal ".", "-1,234.50" gives "-1234.50"; "12 kg" becomes "12kg", fails
    // PresneCislo and gives empty.
    return PresneCislo(cislo) ? cislo : QString();
}

bool CiselnyTyp(const QVariant& hodnota)
{
    // Only these six types count as numbers; short, char or a QString of digits do not.
    switch (hodnota.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

TExportPohledu* TExportPohledu::Instaluj(QAbstractItemView* view, QMenu* menuHlavicky)
{
    // The object has the view as parent, so it lives and dies with the view.
    return new TExportPohledu(view, menuHlavicky);
}

TExportPohledu::TExportPohledu(QAbstractItemView* view, QMenu* menuHlavicky)
    : QObject(view)
    , FView(view)
{
    setObjectName(QStringLiteral("ExportPohledu"));
    // Both actions have the view as parent; only Copy is added to the view, so its shortcut works
    // there.
    FKopirovat = new QAction(QStringLiteral("Kopírovat"), view);
    FKopirovat->setObjectName(QStringLiteral("actKopirovatRadky"));
    FKopirovat->setShortcut(QKeySequence::Copy);
    // An open editor takes the key for its own text first.
    FKopirovat->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view->addAction(FKopirovat);
    connect(FKopirovat, &QAction::triggered, this, &TExportPohledu::Kopiruj);
    FExport = new QAction(QStringLiteral("Exportovat zobrazení..."), view);
    FExport->setObjectName(QStringLiteral("actExportovatZobrazeni"));
    connect(FExport, &QAction::triggered, this, qOverload<>(&TExportPohledu::Exportuj));

    FMenu = new TPopupMenuXP(view);
    FMenu->setObjectName(QStringLiteral("MenuZobrazeni"));
    FMenu->addAction(FKopirovat);
    FMenu->addAction(FExport);
    // The view's context menu is taken over only when it uses the default policy; with
    // ActionsContextMenu, adding the export next to Copy makes both show, and any other policy is
    // left as set, with the shortcut still working.
    if (view->contextMenuPolicy() == Qt::DefaultContextMenu) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { FMenu->popup(FView->viewport()->mapToGlobal(pos)); });
    } else if (view->contextMenuPolicy() == Qt::ActionsContextMenu) {
        view->addAction(FExport);
    }

    // A given header menu gets only the export, after a separator; otherwise the header shows the
    // same menu, but only if its policy is the default one.
    if (menuHlavicky) {
        menuHlavicky->addSeparator();
        menuHlavicky->addAction(FExport);
    } else if (QHeaderView* hlavicka = Hlavicka(); hlavicka && hlavicka->contextMenuPolicy() == Qt::DefaultContextMenu) {
        hlavicka->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(hlavicka, &QWidget::customContextMenuRequested, this, [this, hlavicka](const QPoint& pos) {
            FMenu->popup(hlavicka->viewport()->mapToGlobal(pos));
        });
    }
}

// A table's columns are given by its horizontal header; any other view has none.
QHeaderView* TExportPohledu::Hlavicka() const
{
    if (auto* tabulka = qobject_cast<QTableView*>(FView))
        return tabulka->horizontalHeader();
    if (auto* strom = qobject_cast<QTreeView*>(FView))
        return strom->header();
    return nullptr;
}

bool TExportPohledu::Strom() const
{
    return qobject_cast<QTreeView*>(FView) != nullptr;
}

// In visual order with hidden sections left out: logical columns 0, 1, 2 shown as 2, 0, 1 with 0
// hidden give [2, 1].
QList<int> TExportPohledu::Sloupce() const
{
    QList<int> sloupce;
    QHeaderView* hlavicka = Hlavicka();
    // Without a header only column 0 is read.
    if (!hlavicka)
        return {0};
    for (int v = 0; v < hlavicka->count(); ++v) {
        const int sloupec = hlavicka->logicalIndex(v);
        if (!hlavicka->isSectionHidden(sloupec))
            sloupce << sloupec;
    }
    return sloupce;
}

TExportZobrazeni TExportPohledu::Zobrazeni() const
{
    QStringList titulky;
    // Titles follow Sloupce's order, the same order Radek uses for the cells.
    for (const int sloupec : Sloupce())
        titulky << FView->model()->headerData(sloupec, Qt::Horizontal).toString();
    return TExportZobrazeni(Nazev(), titulky, Strom());
}

QString TExportPohledu::Nazev() const
{
    // A set FNazev callback comes before the window title; blank text from either gives
    // "Zobrazení".
    QString nazev = FNazev ? FNazev() : FView->window()->windowTitle();
    if (nazev.trimmed().isEmpty())
        nazev = QStringLiteral("Zobrazení");
    return nazev;
}

TExportZobrazeni::TBunka TExportPohledu::Bunka(const QModelIndex& index)
{
    TExportZobrazeni::TBunka bunka;
    const QVariant zobrazeno = index.data(Qt::DisplayRole);
    // A number shown by the view as a bare numeric value is formatted by a default delegate in the
    // system locale, so the text matches what the grid draws.
    if (CiselnyTyp(zobrazeno)) {
        // As the view's delegate writes a bare number: in the system's format.
        static const QStyledItemDelegate delegat;
        bunka.Text = delegat.displayText(zobrazeno, QLocale::system());
    } else {
        bunka.Text = zobrazeno.toString();
        // The grid shows a long name cut; the file gets it whole.
        if (const QVariant cely = index.data(TRecordTableModel::WholeTextRole); cely.isValid())
            bunka.Text = cely.toString();
    }
    if (bunka.Text.isEmpty()) {
        // What the view draws instead of a text: a picture of a letter (the
        // item's kind) is that letter, a check box yes or no.
        const QVariant zaskrtnuti = index.data(Qt::CheckStateRole);
        if (zaskrtnuti.isValid())
            bunka.Text = zaskrtnuti.toInt() == Qt::Checked ? QStringLiteral("Ano") : QStringLiteral("Ne");
        else if (index.data(Qt::DecorationRole).isValid())
            bunka.Text = index.data(TRecordTableModel::ValueRole).toString();
        // Such a cell gets text only, never a number.
        return bunka;
    }
    QVariant hodnota = index.data(TRecordTableModel::ValueRole);
    // A cell counts as a number when it is right-aligned or its value or shown data has a numeric
    // type; otherwise it stays text.
    const bool vpravo = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    if (!vpravo && !CiselnyTyp(hodnota) && !CiselnyTyp(zobrazeno))
        return bunka; // a code of digits is no number
    // Asked only for a number: a model may build its edit value anew.
    if (!hodnota.isValid())
        hodnota = index.data(Qt::EditRole);
    // An exact decimal string from the model is taken as it is; otherwise the shown text is
    // parsed, so under a locale with "," as decimal point a shown "1 234,50" backed by a double
    // gives "1234.50", and text that is no exact number leaves Cislo empty.
    if (hodnota.typeId() == QMetaType::QString && PresneCislo(hodnota.toString()))
        bunka.Cislo = hodnota.toString();
    else
        bunka.Cislo = ZobrazeneCislo(bunka.Text);
    return bunka;
}

TExportZobrazeni::TRadek TExportPohledu::Radek(const QModelIndex& index, int uroven, const QList<int>& sloupce) const
{
    // The cells come in the order of sloupce, each a sibling of the row's column-0 index; uroven
    // is passed through for the row's depth.
    TExportZobrazeni::TRadek radek;
    radek.Uroven = uroven;
    radek.Bunky.reserve(sloupce.size());
    for (const int sloupec : sloupce)
        radek.Bunky << Bunka(index.siblingAtColumn(sloupec));
    return radek;
}

/// The view's rows depth first, the children after their parent whether
/// expanded or not; hidden rows left out with their children.
class TExportPohledu::TPruchod final {
public:
    // FCesta is a stack of (parent, next row to read), starting at the view's root with row 0; a
    // row's level is the stack depth minus one.
    explicit TPruchod(const QAbstractItemView* view)
        : FModel(view->model())
        , FTabulka(qobject_cast<const QTableView*>(view))
        , FStrom(qobject_cast<const QTreeView*>(view))
        , FCesta{{view->rootIndex(), 0}}
    {
    }

    // Gives the next row and its level, false at the end: root rows A (with children a1, a2) and B
    // come out as A 0, a1 1, a2 1, B 0.
    bool Dalsi(QModelIndex& index, int& uroven)
    {
        while (!FCesta.isEmpty()) {
            const QModelIndex rodic = FCesta.last().first;
            // The cursor moves on before any check, so a skipped or returned row is never read
            // again.
            const int r = FCesta.last().second++;
            if (r >= FModel->rowCount(rodic)) {
                FCesta.removeLast();
                continue;
            }
            // A hidden row's children are never pushed, so they are skipped with it; a table's
            // test takes the row alone.
            if ((FTabulka && FTabulka->isRowHidden(r)) || (FStrom && FStrom->isRowHidden(r, rodic)))
                continue;
            index = FModel->index(r, 0, rodic);
            uroven = static_cast<int>(FCesta.size()) - 1;
            // Only a tree view descends; children in a table's model are ignored.
            if (FStrom && FModel->hasChildren(index))
                FCesta.append({index, 0});
            return true;
        }
        return false;
    }

private:
    const QAbstractItemModel* FModel;
    const QTableView* FTabulka;
    const QTreeView* FStrom;
    QList<std::pair<QModelIndex, int>> FCesta;
};

TExportZobrazeni::TDalsiRadek TExportPohledu::Radky() const
{
    auto pruchod = std::make_shared<TPruchod>(FView);
    // The walk is shared through shared_ptr, so copies of the callback advance the same walk; the
    // columns are fixed when it is made, and it uses this, so it must run while this object and
    // the view exist.
    return [this, pruchod, sloupce = Sloupce()](TExportZobrazeni::TRadek& radek) {
        QModelIndex index;
        int uroven = 0;
        if (!pruchod->Dalsi(index, uroven))
            return false;
        radek = Radek(index, uroven, sloupce);
        return true;
    };
}

void TExportPohledu::Exportuj(const QString& path) const
{
    // The format is chosen from the path; errors from writing reach the caller.
    Zobrazeni().Zapis(path, TExportZobrazeni::FormatSouboru(path), Radky());
}

namespace {

QString& Slozka()
{
    // One folder for every instance, for the program's lifetime; empty until set.
    static QString slozka;
    return slozka;
}

} // namespace

void TExportPohledu::NastavSlozku(const QString& slozka)
{
    Slozka() = slozka;
}

void TExportPohledu::Exportuj()
{
    // The home folder is used until a folder is set or chosen, with zobrazeni.xlsx as the
    // suggested name.
    const QString slozka = Slozka().isEmpty() ? QDir::homePath() : Slozka();
    const QString path = TDialogService::Instance().AskSaveFileName(
        QDir(slozka).filePath(QStringLiteral("zobrazeni.xlsx")), TExportZobrazeni::Filtr(), QStringLiteral("xlsx"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The folder is remembered before the export, so it is kept even when writing fails.
    Slozka() = QFileInfo(path).absolutePath();
    try {
        Exportuj(path);
    } catch (const EVymena& e) {
        ShowWarning(e.Zprava());
        return;
    }
    ShowInfo(QStringLiteral("Zobrazení bylo exportováno do souboru \"%1\".").arg(path));
}

void TExportPohledu::Kopiruj() const
{
    // Selected cells become their row's column-0 index, so a row with several selected cells
    // counts once.
    QSet<QModelIndex> vybrane;
    if (QItemSelectionModel* vyber = FView->selectionModel()) {
        for (const QModelIndex& index : vyber->selectedIndexes())
            vybrane.insert(index.siblingAtColumn(0));
        // With nothing selected, the current row is copied.
        if (vybrane.isEmpty() && vyber->currentIndex().isValid())
            vybrane.insert(vyber->currentIndex().siblingAtColumn(0));
    }
    if (vybrane.isEmpty())
        return;
    // In the view's order, as the rows are read for a file.
    QList<TExportZobrazeni::TRadek> radky;
    const QList<int> sloupce = Sloupce();
    TPruchod pruchod(FView);
    QModelIndex index;
    int uroven = 0;
    // The walk stops once every selected row is found; a selected row that is hidden, or under a
    // hidden parent, is never met, so the walk runs to the end and that row is left out.
    while (radky.size() < vybrane.size() && pruchod.Dalsi(index, uroven))
        if (vybrane.contains(index))
            radky << Radek(index, uroven, sloupce);
    const TExportZobrazeni zobrazeni = Zobrazeni();
    // The clipboard takes ownership of the QMimeData.
    auto* data = new QMimeData;
    data->setText(zobrazeni.Text(radky));
    // Html gives UTF-8 bytes, turned back into text for the clipboard.
    data->setHtml(QString::fromUtf8(zobrazeni.Html(radky)));
    QApplication::clipboard()->setMimeData(data);
}
