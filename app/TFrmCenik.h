#pragma once

#include "pricebook/TCenik.h"

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

/// "Ceník": the contractor's own price book, whether a bill is open or not.
/// A search by number or part of the name, the price history of the chosen
/// item, deleting records, and the book to and from CSV (TCenikCsv). It
/// stays open beside the window and never touches the open bill. The book is
/// the one TCenikController::Otevri opens; its failures are told, and the
/// next action opens it again.
class TFrmCenik final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmCenik(QWidget* parent = nullptr);
    ~TFrmCenik() override;

    QLineEdit* Dotaz() const { return FDotaz; }
    QTableWidget* Nalezy() const { return FNalezy; }
    QTableWidget* Historie() const { return FHistorie; }
    QLabel* Stav() const { return FStav; }
    QPushButton* Smazat() const { return FSmazat; }
    QPushButton* Exportovat() const { return FExportovat; }
    QPushButton* Importovat() const { return FImportovat; }
    /// Starts the search a short while after the last key.
    QTimer* Odklad() const { return FOdklad; }

    /// Searches for the field's text now.
    void Hledej();
    /// The selected records, after a question.
    void SmazVybrane();
    void Exportuj();
    void Importuj();

    /// The columns of the results.
    enum TSloupec : int { sCislo, sMJ, sNazev, sCena, sObchNazev, sDatum, sStavba, sSoubor, sUzivatel, sPocet };

Q_SIGNALS:
    /// Records were deleted or imported: what shows the book elsewhere reads it again.
    void Zmenen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The search; znovu as for Cenik.
    void Vyhledej(bool znovu);
    /// The book, opened when needed; nullptr once the user was told why not.
    /// znovu: a book that could not be opened is tried again (an action of
    /// the user's, not the search while typing, which would tell it at
    /// every pause).
    TCenik* Cenik(bool znovu);
    /// Tells a failure of the book and lets the next action open it afresh.
    void Selhani(const QString& zprava);
    void ZobrazHistorii();
    void ZobrazStav();

    std::unique_ptr<TCenik> FCenik;
    QString FKniha; // what FCenik is, so that a changed setting opens the other
    bool FNedostupny = false;
    std::vector<TCenik::TZaznam> FNalezene;
    QString FHledano;
    QLineEdit* FDotaz = nullptr;
    QTimer* FOdklad = nullptr;
    QTableWidget* FNalezy = nullptr;
    QLabel* FNadpisHistorie = nullptr;
    QTableWidget* FHistorie = nullptr;
    QLabel* FStav = nullptr;
    QPushButton* FSmazat = nullptr;
    QPushButton* FExportovat = nullptr;
    QPushButton* FImportovat = nullptr;
};
