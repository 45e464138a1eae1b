#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TcxQORDBTreeList;
class TCenikSloupec;
class TKalkulaDokument;
class TRecordTableModel;
class TTreeTableModel;

/// The items of the focused part and, below them, the focused item's
/// description, classification chain and quantity lines.
class TPagePolozky final : public QWidget {
    Q_OBJECT

public:
    explicit TPagePolozky(TKalkulaDokument& dokument, QWidget* parent = nullptr);

    QTableView* TvPol() const { return FTvPol; }
    TRecordTableModel* PolModel() const { return FPolModel; }
    QTabWidget* PgPolozka() const { return FPgPolozka; }
    QPlainTextEdit* MemPolPopis() const { return FMemPolPopis; }
    TcxQORDBTreeList* TreeZatrideni() const { return FTreeZatrideni; }
    TTreeTableModel* ZatrideniModel() const { return FZatrideniModel; }
    QTableView* TvVV() const { return FTvVV; }
    TRecordTableModel* VVModel() const { return FVVModel; }
    /// What the items grid's "Cena z ceníku" shows.
    TCenikSloupec* CenikSloupec() const { return FCenikSloupec; }
    /// "Cena z ceníku" stands right of "Cena/MJ": it is the model's last
    /// column, so that the widths remembered before it came stay on their
    /// columns, and shown beside the price, wherever a restored state put it.
    void UmistiCenik();

Q_SIGNALS:
    /// Another item row became the focused one.
    void CurrentItemChanged();

private:
    TCenikSloupec* FCenikSloupec = nullptr;
    TRecordTableModel* FPolModel = nullptr;
    QTableView* FTvPol = nullptr;
    QTabWidget* FPgPolozka = nullptr;
    QPlainTextEdit* FMemPolPopis = nullptr;
    TTreeTableModel* FZatrideniModel = nullptr;
    TcxQORDBTreeList* FTreeZatrideni = nullptr;
    TRecordTableModel* FVVModel = nullptr;
    QTableView* FTvVV = nullptr;
};
