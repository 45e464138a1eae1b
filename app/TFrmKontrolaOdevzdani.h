#pragma once

#include "app/TKontrolaStruktury.h"
#include "document/TRekapitulaceListener.h"
#include "pricing/TKontrolaOdevzdani.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class TEditaceController;
class TKalkulaDokument;

/// "Kontrola před odevzdáním": every finding of the check before handing the
/// bill back, with where it is; a double click or Enter jumps to the cell to
/// fix. Two kinds are fixed here, each as one step of undo: unit prices
/// rounded to the cent, item prices written as quantity × unit price. It
/// stays open beside the window and follows the edits; the structure check
/// reads the file on disk, so it runs when asked.
class TFrmKontrolaOdevzdani final : public QDialog, public TRekapitulaceListener {
    Q_OBJECT

public:
    /// struktura: the structure check of the file on disk (the file controller's).
    TFrmKontrolaOdevzdani(TKalkulaDokument& dokument, TEditaceController& editace,
                          std::function<TKontrolaStruktury::TVysledek()> struktura, QWidget* parent = nullptr);
    ~TFrmKontrolaOdevzdani() override;

    /// Checks the file on disk against the schema and the document's items
    /// and costs again.
    void Zkontroluj();
    const std::vector<TKontrolaOdevzdani::TNalez>& Nalezy() const;
    QTableView* Seznam() const { return FSeznam; }
    QLabel* Souhrn() const { return FSouhrn; }
    /// The two fixes, as their buttons run them.
    void Zaokrouhli();
    void Prepocitej();

    void RekapitulaceSestavena(const TRekapitulace& rekapitulace) override;
    void SouctyZmeneny(const TRekapitulace& rekapitulace, int radek) override;

Q_SIGNALS:
    /// An item's finding was activated: jump to its cell.
    void SkokNaPolozku(const TRekapitulace::TNalez& nalez);
    /// A cost's finding was activated: jump to it among its bill's costs.
    void SkokNaNaklad(const TRekapitulace::TNalez& nalez);

private:
    /// The findings of the items and costs again, the structure's as last checked.
    void Obnov();

    TKalkulaDokument& FDokument;
    TEditaceController& FEditace;
    std::function<TKontrolaStruktury::TVysledek()> FStruktura;
    QList<TSchemaValidator::TError> FChybyStruktury;
    QString FStrukturaNeproverena; // why the structure was not checked
    QLabel* FSouhrn = nullptr;
    QTableView* FSeznam = nullptr;
    QPushButton* FZaokrouhlit = nullptr;
    QPushButton* FPrepocitat = nullptr;
    bool FObnovaCeka = false;
};
