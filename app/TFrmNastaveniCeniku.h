#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// "Nastavení ceníku": which book the window learns into, fills from and
/// shows beside the items (the user's own file on this computer, or the
/// company's book on a PostgreSQL server), and by how many percent a book's
/// price may differ from an item's before the grid marks it. Stored in the
/// settings (Cenik/Kniha, Cenik/Odchylka) on OK only. A password is never
/// stored: an address with one is refused, PostgreSQL's password file gives it.
class TFrmNastaveniCeniku final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmNastaveniCeniku(QWidget* parent = nullptr);

    QRadioButton* Vlastni() const { return FVlastni; }
    QRadioButton* Sdileny() const { return FSdileny; }
    QLineEdit* Cesta() const { return FCesta; }
    QLineEdit* Adresa() const { return FAdresa; }
    QLineEdit* Odchylka() const { return FOdchylka; }
    QPushButton* Vyzkouset() const { return FVyzkouset; }
    QPushButton* Ulozit() const { return FUlozit; }

    /// Whether the text is an address of a shared book that may be stored:
    /// postgresql:// (or postgres://) with a server and a database, and no
    /// password anywhere in it; else the reason in Czech.
    static bool OverAdresu(const QString& adresa, QString* duvod);

private:
    /// The book chosen, checked; empty with a warning shown when it is none.
    QString Kniha() const;
    void Zkus() const;
    void Uloz();
    void Povol();

    QRadioButton* FVlastni = nullptr;
    QRadioButton* FSdileny = nullptr;
    QLineEdit* FCesta = nullptr;
    QLineEdit* FAdresa = nullptr;
    QLineEdit* FOdchylka = nullptr;
    QPushButton* FVyzkouset = nullptr;
    QPushButton* FUlozit = nullptr;
};
