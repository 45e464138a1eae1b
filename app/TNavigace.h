#pragma once

#include "document/TKalkulaView.h"
#include "document/TRekapitulace.h"
#include "document/TZmenaAtributu.h"

#include <QHash>
#include <QSplitter>
#include <functional>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}
class QPlainTextEdit;
class QSettings;
class QTabWidget;
class QTableView;
class TcxQORDBTreeList;
class TCenikSloupec;
class TEditaceController;
class TFrameKontakt;
class TKalkulaDokument;
class TPagePolozky;
class TPageRekapitulace;
class TRecordTableModel;
class TRozvrzeniPohledu;
class TTreeTableModel;
class TUlozisteRozvrzeni;

/// The navigation tree on the left and, on the right, the detail pages of its
/// focused row: what the document's walk shows (a TKalkulaView but for the
/// status panels, which it hands on), and where the editors' writes start.
class TNavigace final : public QSplitter, public TKalkulaView {
    Q_OBJECT

public:
    /// stavovyPanel: shows a status panel's text (the window's status bar).
    TNavigace(TKalkulaDokument& dokument, TEditaceController& editace,
              std::function<void(int, const QString&)> stavovyPanel, QWidget* parent = nullptr);
    ~TNavigace() override;

    TcxQORDBTreeList* Tree() const { return FTree; }
    TTreeTableModel* TreeModel() const { return FTreeModel; }
    QTableView* TvPol() const { return FTvPol; }
    TRecordTableModel* PolModel() const { return FPolModel; }
    TRecordTableModel* VRNModel() const { return FVRNModel; }
    /// The price book beside the items grid's unit prices.
    TCenikSloupec* CenikSloupec() const;
    /// A detail page by its name ("tabPolozka").
    QWidget* Page(const char* name) const;

    /// Only the start page, as before the first file.
    void ZobrazStart();
    /// Before a file is read: nothing of the previous one may show as if it
    /// belonged to the new one, and no focus change reads half a document.
    void PredOtevrenim();
    /// After it was read (or failed to): the tree laid out and its first row
    /// focused and shown.
    void PoOtevreni();

    /// Shows the page of the focused tree row and reads what lies below it.
    void TreeFocusedNodeChanged();
    /// The focused item changed: its quantity lines, description, classification.
    void tvPolFocusedRecordChanged();
    /// The focused cost changed: its description.
    void tvVRNFocusedRecordChanged();
    /// Fills the page's plain text fields (not the contact frames) from the
    /// element's attributes of their names without the leading "e".
    void FillTextComponents(const pugi::xml_node& element, QWidget* page);

    /// Focuses the item's part and its row in the items grid, with the cursor
    /// in the cell to fill (the price, or the trade name when only that lacks).
    void SkocNaPolozku(const TRekapitulace::TNalez& nalez);
    /// Focuses the cost's bill and its row among the costs, in the price cell.
    void SkocNaNaklad(const TRekapitulace::TNalez& naklad);
    /// The elements of the items grid's selected rows, in the grid's order.
    std::vector<pugi::xml_node> VybranePolozky() const;
    /// After an undo or redo: what shows the changed elements follows.
    void PoObnoveni(const TZmena& zmena);
    /// After a grid's value was written (0 unit price, 1 trade name, 2 cost):
    /// Enter moves on to the next row, as the posted message says.
    void PostEditDone(int column);

    /// The splitter (in the settings) and the lists' columns (in the user's
    /// layouts) as the user left them. The lists' header states the settings
    /// kept before are read while a list has no layout yet, and go once it has.
    void UlozRozlozeni(QSettings& settings, TUlozisteRozvrzeni& rozvrzeni) const;
    void ObnovRozlozeni(const QSettings& settings, const TUlozisteRozvrzeni& rozvrzeni);

    // TKalkulaView
    void SetStatusPanel(int panel, const QString& text) override;
    void FillKontakt(TKontaktKind kind, const QStringList& values, int nodeIndex) override;
    void SetPolozkaPopis(const QString& text) override;
    void SetVRNPopis(const QString& text) override;

protected:
    void customEvent(QEvent* event) override;

private:
    void CreateTree();
    void CreatePages(TEditaceController& editace);
    void ShowTreeRow(QWidget* page);
    void SetDeferMemos(bool defer);
    void EditDone(bool enter, int column);

    TKalkulaDokument& FDokument;
    std::function<void(int, const QString&)> FStavovyPanel;
    bool FTreeFocusAttached = true;
    bool FPolFocusAttached = true;
    bool FVRNFocusAttached = true;
    // While a part or bill is read, each description would replace the memo's
    // text in turn (ten thousand layouts): only the last one is shown.
    bool FDeferMemos = false;
    QString FPolPopis;
    QString FVRNPopis;

    TcxQORDBTreeList* FTree = nullptr;
    TTreeTableModel* FTreeModel = nullptr;
    QTabWidget* FPg = nullptr;
    QHash<QString, QWidget*> FPages; // by object name, looked up on every focus
    TFrameKontakt* FFrameInvestor = nullptr;
    TFrameKontakt* FFrameProjektant = nullptr;
    TFrameKontakt* FFrameZhotovitel = nullptr;
    TPageRekapitulace* FPageRekapitulace = nullptr;
    TPagePolozky* FPagePolozky = nullptr;
    QPlainTextEdit* FMemPolPopis = nullptr;
    QPlainTextEdit* FMemVRNPopis = nullptr;
    QTableView* FTvPol = nullptr;
    QTableView* FTvVV = nullptr;
    QTableView* FTvVRN = nullptr;
    TcxQORDBTreeList* FTreeZatrideni = nullptr;
    TRecordTableModel* FPolModel = nullptr;
    TRecordTableModel* FVRNModel = nullptr;
    // Each list's layout with the settings key of its former header state.
    std::vector<std::pair<TRozvrzeniPohledu*, QString>> FRozvrzeni;
};
