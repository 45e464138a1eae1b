/*
 * Shows the document's VRN records in an editable grid with a read-only memo beneath it. A
 * TRecordTableModel over dokument.VRN() takes six column descriptions, two of them hidden, and the
 * grid is made from it. The price column gets a number delegate and the name column stretches. The
 * grid's current-row change is passed on as the page's CurrentCostChanged signal, and the
 * accessors hand out the grid, model and memo.
 */
#include "app/TPageNaklady.h"

#include "app/PageWidgets.h"
#include "document/TKalkulaDokument.h"
#include "treelist/TNumberDelegate.h"
#include "treelist/TRecordTableModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

using namespace PageWidgets;

namespace {

using TColumn = TRecordTableModel::TColumn;

// Turns the type codes into captions: "VN" and "ON" get names, and any other value, empty
// included, is shown as its own text.
QString VRNTypText(const QVariant& typ)
{
    const QString text = typ.toString();
    if (text == u"VN")
        return QStringLiteral("Vedlejší náklady");
    if (text == u"ON")
        return QStringLiteral("Ostatní náklady");
    return text;
}

} // namespace

TPageNaklady::TPageNaklady(TKalkulaDokument& dokument, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabVRN"));
    auto* layout = new QVBoxLayout(this);
    TColumn uid{QStringLiteral("tvVRNUID"), QStringLiteral("UID"), QStringLiteral("UID")};
    uid.Hidden = true;
    TColumn typ{QStringLiteral("tvVRNTyp"), QStringLiteral("Typ"), QStringLiteral("Typ")};
    typ.DisplayText = VRNTypText;
    TColumn nazev{QStringLiteral("tvVRNNazev"), QStringLiteral("Nazev"), QStringLiteral("Název")};
    nazev.Width = 493;
    TColumn cena{QStringLiteral("tvVRNCena"), QStringLiteral("Cena"), QStringLiteral("Cena")};
    cena.Decimals = 2;
    cena.RightHeader = true;
    cena.Editable = true;
    cena.Width = 90;
    TColumn node{QStringLiteral("tvVRNnode"), QStringLiteral("node"), {}};
    node.Hidden = true;
    TColumn dph{QStringLiteral("tvVRNSazbaDPH"), QStringLiteral("SazbaDPH"), QStringLiteral("Sazba DPH")};
    dph.Decimals = 0;
    dph.RightHeader = true;
    dph.Width = 80;
    FVRNModel = new TRecordTableModel(dokument.VRN(), {uid, typ, nazev, cena, node, dph}, this);
    FTvVRN = MakeGrid(QStringLiteral("tvVRN"), FVRNModel, this);
    FTvVRN->setFixedHeight(273);
    // The delegate and the stretch are placed by the column's name through ColumnOf, not by a
    // fixed index into the list given to the model.
    FTvVRN->setItemDelegateForColumn(FVRNModel->ColumnOf(QStringLiteral("tvVRNCena")), NumberDelegate(FTvVRN));
    FTvVRN->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    FTvVRN->horizontalHeader()->setSectionResizeMode(FVRNModel->ColumnOf(QStringLiteral("tvVRNNazev")), QHeaderView::Stretch);
    connect(FTvVRN->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TPageNaklady::CurrentCostChanged);
    layout->addWidget(FTvVRN);
    layout->addWidget(new QLabel(QStringLiteral("Popis aktuální položky VRN:"), this));
    FMemVRNPopis = ReadOnlyMemo(QStringLiteral("memVRNPopis"), this);
    // Stretch 1 gives the memo all the height left, since the grid above is fixed at 273 pixels.
    layout->addWidget(FMemVRNPopis, 1);
}
