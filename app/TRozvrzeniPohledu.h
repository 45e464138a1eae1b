#pragma once

#include "layouts/TRozvrzeni.h"

#include <QObject>
#include <memory>

class QAbstractItemView;
class QHeaderView;
class QMenu;
class TUlozisteRozvrzeni;

/// The layout of one list of the window (a grid or a tree list) under its
/// name in the user's store: read when the list is made, written when the
/// window closes, and the layout the code set up ("Obnovit výchozí
/// rozvržení" in the header menu and the window's). A grid gets a header
/// menu of its own that shows and hides its columns. At least one column
/// always stays shown: the last one cannot be hidden, and a layout that
/// hides them all gets the design's columns back.
class TRozvrzeniPohledu final : public QObject {
    Q_OBJECT

public:
    /// Takes the list's columns as they are now as its design layout; the
    /// list owns this.
    TRozvrzeniPohledu(QAbstractItemView* pohled, const QString& komponenta);

    const QString& Komponenta() const { return FKomponenta; }
    const TRozvrzeni& Vychozi() const { return FVychozi; }
    /// The grid's header menu; nullptr for a tree list, which has its own.
    QMenu* Menu() const { return FMenu; }

    /// The store of this user: the book's database for a company's book
    /// (Cenik/Kniha a postgresql:// URI), else the folder beside the
    /// settings. A company's book that wants a password asks for it once a
    /// session; while it cannot be reached the folder keeps the layouts,
    /// and the store's Poznamka says so.
    static std::unique_ptr<TUlozisteRozvrzeni> UlozisteUzivatele();

    /// The list's columns as they are shown now.
    static TRozvrzeni Zjisti(const QAbstractItemView* pohled);
    /// Shows the columns the layout names as it says; the others keep their
    /// place and width.
    static void Pouzij(QAbstractItemView* pohled, const TRozvrzeni& rozvrzeni);

    /// The stored layout; without one, the header state the window kept in
    /// its settings before (stary; empty: none). True when that old state
    /// was used. The design's hidden columns stay hidden; a layout of a
    /// later program is used as far as it is understood and not saved back.
    bool Obnov(const TUlozisteRozvrzeni& uloziste, const QByteArray& stary = {});
    /// False when the store could not keep it.
    bool Uloz(TUlozisteRozvrzeni& uloziste) const;
    void ObnovVychozi();

private:
    void VytvorMenu(QHeaderView* hlavicka);
    int ZobrazenychSloupcu() const;
    void ZobrazAsponJeden();

    QAbstractItemView* FPohled;
    QString FKomponenta;
    TRozvrzeni FVychozi;
    QMenu* FMenu = nullptr;
    bool FNovejsi = false;
};
