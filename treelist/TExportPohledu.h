#pragma once

#include "exchange/TExportZobrazeni.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractItemView;
class QAction;
class QHeaderView;
class QMenu;

/// "Exportovat zobrazení..." and Ctrl+C for a grid or a tree list: what the
/// view shows, read as it shows it (visible columns in their visual order,
/// rows in its order and filter, every row of a tree with its level), goes
/// to a file through TExportZobrazeni or to the clipboard. Installed once a
/// view; belongs to the view.
class TExportPohledu final : public QObject {
    Q_OBJECT

public:
    /// Adds the two actions to the view's context menu (a menu of their own
    /// where the view has none) and the export to its header's menu: the
    /// given one (a tree list's), else a menu of its own.
    static TExportPohledu* Instaluj(QAbstractItemView* view, QMenu* menuHlavicky = nullptr);
    /// Where the next export's dialog starts: the open bill's folder, then
    /// the folder of the last export.
    static void NastavSlozku(const QString& slozka);

    /// What the file names the view (the sheet, the page's title): the list
    /// and the file or part it shows, "Položky – 1 Zemní práce", asked at
    /// each export; without it the window's title.
    void NastavNazev(std::function<QString()> nazev) { FNazev = std::move(nazev); }
    QString Nazev() const;

    /// The view's snapshot: its name, its captions and whether it is a tree.
    TExportZobrazeni Zobrazeni() const;
    /// The view's rows one after another, each as shown.
    TExportZobrazeni::TDalsiRadek Radky() const;
    /// Writes the view in the format the name's suffix tells; EVymena on failure.
    void Exportuj(const QString& path) const;
    /// Asks for the file, writes it and tells the user how it went.
    void Exportuj();
    /// The selected rows (the current one when none is) as text and HTML to the clipboard.
    void Kopiruj() const;

    QAction* AkceExport() const { return FExport; }
    QAction* AkceKopirovat() const { return FKopirovat; }
    QMenu* Menu() const { return FMenu; }

    /// A cell as shown, with its number when it is one: the model's exact
    /// decimal text where it offers one, else the shown text read in the
    /// system's number format. A text is whole where the model keeps it cut.
    static TExportZobrazeni::TBunka Bunka(const QModelIndex& index);

private:
    class TPruchod;

    TExportPohledu(QAbstractItemView* view, QMenu* menuHlavicky);
    QHeaderView* Hlavicka() const;
    /// The model columns shown, in the header's order.
    QList<int> Sloupce() const;
    bool Strom() const;
    TExportZobrazeni::TRadek Radek(const QModelIndex& index, int uroven, const QList<int>& sloupce) const;

    QAbstractItemView* FView;
    QMenu* FMenu = nullptr;
    QAction* FExport = nullptr;
    QAction* FKopirovat = nullptr;
    std::function<QString()> FNazev;
};
