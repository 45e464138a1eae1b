#pragma once

#include "document/TRekapitulace.h"
#include "document/TRekapitulaceListener.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QLocale;
class QTableView;
class QTimer;
class TEditaceController;
class TKalkulaDokument;
class TOceneniPolozekModel;
class TRozvrzeniPohledu;

/// "Ocenění položek": the items of one bill, or of the whole construction,
/// in one grid, priced there as in a part's grid: the unit price and the
/// trade name take input, every write goes through the editing controller
/// (one step of undo, the totals and the part's grid follow), Enter moves to
/// the next row, Ctrl+V pastes a column. Filters show only the unpriced
/// items and those a search finds; the status line adds up the selected rows.
/// It stays open beside the main window and follows every write, wherever
/// it was made, and its undo.
class TFrmOceneniPolozek final : public QWidget, public TRekapitulaceListener {
    Q_OBJECT

public:
    TFrmOceneniPolozek(TKalkulaDokument& dokument, TEditaceController& editace, QWidget* parent = nullptr);
    ~TFrmOceneniPolozek() override;

    /// Shows the window on the bill of the tree row (a bill, or a part below
    /// one) or, for any other row, on the whole construction; the title says
    /// which.
    void Zobraz(int radek);
    /// The bill of that tree row (-1: the whole construction), without the
    /// filters; the same bill again keeps the rows and the filters.
    void Nastav(int soupis);
    /// Applies the filters as the check box and the text say now.
    void Filtruj();
    /// Writes the clipboard's column down from the focused cell of "Cena/MJ"
    /// or "Obchodní název", into the rows shown, as one step of undo.
    void VlozSloupec(const QString& schranka);

    TOceneniPolozekModel* Model() const { return FModel; }
    QTableView* Mrizka() const { return FMrizka; }
    QCheckBox* JenNeocenene() const { return FJenNeocenene; }
    QLineEdit* Hledat() const { return FHledat; }
    /// The status line: the selected rows and their sum.
    QLabel* Vyber() const { return FVyber; }

    /// "Vybráno: 3 položky, součet 12 345,67" in the locale's number format.
    static QString TextVyberu(int polozek, const TCastka& soucet, int mimoRozsah, const QLocale& locale);

    // TRekapitulaceListener
    void RekapitulaceSestavena(const TRekapitulace& rekapitulace) override;
    void SouctyZmeneny(const TRekapitulace& rekapitulace, int radek) override;

Q_SIGNALS:
    /// A double click on a cell that takes no input: the item in its part.
    void Skok(const TRekapitulace::TNalez& nalez);

protected:
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ZapisBunku(int row, int column, const QVariant& value);
    /// The status line again, once the event loop is back (a pasted column
    /// changes many prices at once).
    void ObnovVyberPozdeji();
    void ObnovVyber();
    /// The title says what is shown (from the totals given: a notification
    /// must not make the document build them while it builds them).
    void ObnovTitulek(const TRekapitulace& rekapitulace);
    /// Its place, size and columns, for the next time.
    void UlozNastaveni() const;

    TKalkulaDokument& FDokument;
    TEditaceController& FEditace;
    TOceneniPolozekModel* FModel = nullptr;
    QTableView* FMrizka = nullptr;
    TRozvrzeniPohledu* FRozvrzeni = nullptr;
    QCheckBox* FJenNeocenene = nullptr;
    QLineEdit* FHledat = nullptr;
    QTimer* FHledatPozdeji = nullptr;
    QLabel* FVyber = nullptr;
    QLabel* FZobrazeno = nullptr;
    bool FVyberCeka = false;
};
