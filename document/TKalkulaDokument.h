#pragma once

#include "document/TKalkulaView.h"
#include "document/TNodeList.h"
#include "document/TRecordTable.h"
#include "document/TRekapitulace.h"
#include "document/TZmenaAtributu.h"
#include "document/TXmlDocument.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

/// The open Kalkula file: its DOM, the record tables that mirror what is
/// shown, the node list that ties records to elements, and the document walk
/// that fills them. The walk reads only the element kinds whose read-mode bit
/// is set: the load reads the tree, focusing a row reads what lies below it.
class TKalkulaDokument final {
public:
    enum TReadBit : int { rmTree = 1, rmCosts = 2, rmClassification = 4, rmItems = 8, rmQuantities = 16 };

    explicit TKalkulaDokument(TKalkulaView* view = nullptr);

    void SetView(TKalkulaView* view) { FView = view; }

    /// The loading part of an open: remembers the path, shows its file name
    /// in panel 1, empties everything, loads the file and walks it from the
    /// root; moves the tree to its first row. Throws EXmlError when the file
    /// cannot be loaded or its root element is not Kalkula (the tables and
    /// the document are empty then).
    void OtevriSoubor(const QString& path);
    /// The open in two steps, for a file read on another thread meanwhile:
    /// the first remembers the path and empties everything, the second takes
    /// the document read and walks it (refused as by OtevriSoubor).
    void ZacniOtevirani(const QString& path);
    void DokonciOtevirani(TXmlDocument&& loaded);
    /// Throws EXmlError unless the document's root element is Kalkula: an
    /// XML file of another kind would show as an empty bill.
    static void OverKoren(const TXmlDocument& document);

    /// Empties the tables, the node list and the filter before a load.
    void VymazData();
    /// Switches the table's filter off and deletes all its records.
    static void VymazTabulku(TRecordTable& table);

    void PrectiUzel(const pugi::xml_node& element, const QString& parentUid);
    void PrectiPotomky(const pugi::xml_node& element, const QString& parentUid);
    void PrectiUzelStromu(const QString& key, const QString& parentKey, const pugi::xml_node& element,
                          const char* descriptionName, int image);
    void PrectiAtributy(const QString& callerName, TRecordTable& table, int nodeIndex, const pugi::xml_node& element);
    void PrectiPolozku(const pugi::xml_node& element);
    void PrectiVVPolozky(const pugi::xml_node& element);
    QString PrectiZatrideni(const pugi::xml_node& element, const QString& parentUid);
    void PrectiVRN(const pugi::xml_node& element);
    void PrectiKontakt(const pugi::xml_node& element, TKontaktKind kind);

    /// A bill was focused: its costs into vtVRN (the previous bill's cost
    /// entries leave the node list first); vtVRN moves to its first record.
    void NactiNaklady(const pugi::xml_node& bill);
    /// A part was focused: its items into vtPol and its bill's classification
    /// into vtZatrideni; vtPol moves to its first record.
    void NactiDil(const pugi::xml_node& part);
    /// The current item changed: its quantity lines into vtVV, its
    /// description into the memo, and the classification narrowed to its chain.
    void NactiPolozku();
    /// The current cost changed: its description into the memo.
    void NactiPopisNakladu();
    /// Narrows vtZatrideni to the entry with the UID and its ancestors.
    void FiltrujZatrideni(const QString& uid);

    /// Writes a unit price into the item of the vtPol record: JCena, and Cena
    /// as the element's Mnozstvi times unit price, exactly; the record follows. A value
    /// equal to the record's is not written (true: it is in the document).
    /// Raises the notice "Nenalezen IDOMNode, hodnota nezapsána" for a record
    /// without an element; false (nothing written) when the link cannot be
    /// resolved to an element of the record's kind.
    bool ZapisJCenu(int record, double unitPrice);
    /// Writes a unit price into an item element wherever it stands (an import
    /// of prices, say): JCena, and Cena from the element's own Mnozstvi, as
    /// typing does; records showing the item and the totals follow, and the
    /// change is told like every write-back. Nothing is written for an equal
    /// value; false when the element is no item.
    bool ZapisJCenuPolozky(pugi::xml_node item, double unitPrice);
    /// Unit prices of several items written as one change, one step of undo:
    /// each as ZapisJCenuPolozky writes one (an equal price is left). A price
    /// outside TRozsahCen refuses the whole change with its notice, naming
    /// the item, before anything is written. Returns the items changed.
    int ZapisJCenyPolozek(const std::vector<std::pair<pugi::xml_node, double>>& ceny);
    /// The one write of unit prices: the same for exact amounts, written with
    /// every place they have (no double on the way), each item's Cena its
    /// Mnozstvi × that price exactly. The one for doubles reads each as the
    /// amount of its fifteen digits and writes with this one.
    int ZapisJCenyPolozek(const std::vector<std::pair<pugi::xml_node, TCastka>>& ceny);
    /// Prices taken over from another version of the bill, as one change, one
    /// step of undo. Per item its unit price as text, written as given when it
    /// is a plain decimal ("12.50" stays so; else as a number is written), with
    /// Cena its Mnozstvi × that price, exactly, and its trade name (a null text
    /// leaves it); per cost (ON) its Cena so. Values equal to the element's
    /// (as decimals; texts as written) are left, bytes and all. A price that
    /// is no number or leaves TRozsahCen refuses the whole change with its
    /// notice, naming the element, before anything is written. Returns the
    /// elements changed.
    int ZapisPrevzateCeny(const std::vector<std::tuple<pugi::xml_node, QString, QString>>& polozky,
                          const std::vector<std::pair<pugi::xml_node, QString>>& naklady);
    /// Each item's Cena rewritten as its Mnozstvi × its JCena, exactly, as one
    /// change (equal prices are left); refused whole, with a notice, when a
    /// product would leave the range of sums. Returns the items changed.
    int PrepocitejCeny(const std::vector<pugi::xml_node>& polozky);
    /// Writes a trade name into the item of the vtPol record.
    bool ZapisObchNazev(int record, const QString& text);
    /// Writes a trade name into an item element wherever it stands (a grid
    /// of the items of many parts), as ZapisJCenuPolozky does a unit price:
    /// records showing the item and the totals follow, the change is told.
    /// Nothing is written for the same text (absent counts as empty); false
    /// when the element is no item.
    bool ZapisObchNazevPolozky(pugi::xml_node item, const QString& text);
    /// Writes a cost price into the cost of the vtVRN record.
    bool ZapisCenuVRN(int record, double price);
    /// Writes one contact attribute into the subject with that node-list index
    /// (nothing when the text is the attribute's; absent counts as empty).
    bool ZapisKontakt(int nodeIndex, const QString& attribute, const QString& text);

    /// Sets the change flag and status panel 5.
    void NastavZmenu(bool modified);

    /// Told after every write-back that changed the document, with what it
    /// changed: the attributes as they were and as they are.
    std::function<void(const TZmena&)> OnZmena;
    /// Puts the attributes of a change back as they were (zpet) or again as
    /// the change left them; the records that show the elements and the
    /// totals follow. For undo and redo.
    void Obnov(const TZmena& zmena, bool zpet);

    TXmlDocument& Document() { return FDocument; }
    TNodeList& NodeList() { return FNodeList; }
    TRecordTable& Tree() { return FTree; }
    TRecordTable& Pol() { return FPol; }
    TRecordTable& VRN() { return FVRN; }
    TRecordTable& Zatrideni() { return FZatrideni; }
    TRecordTable& VV() { return FVV; }
    const QStringList& ZatrideniFilter() const { return FZatrideniFilter; }
    /// The totals, the completeness list and the search of the open file.
    /// The totals, built at the first call after an open: a command that
    /// needs none does not pay for them.
    TRekapitulace& Rekapitulace();

    QString FileName() const { return FFileName; }
    /// After Save As: the file written is the document's from now on.
    void PrejmenujSoubor(const QString& path);
    bool Modified() const { return FModified; }
    int ReadMode() const { return FReadMode; }
    int KeyCounter() const { return FKeyCounter; }

private:
    /// One step of the walk without its children step: returns whether to go
    /// below the element and, through childUid, the parent UID for its children.
    bool ZpracujUzel(const pugi::xml_node& element, const QString& parentUid, QString& childUid);
    /// The load's walk from the root, after the document is read.
    void ProjdiStrom();
    /// The walk of the subtree, iterative so that deep nesting cannot overflow
    /// the stack.
    void Projdi(const pugi::xml_node& element, const QString& parentUid, bool includeSelf);
    pugi::xml_node ElementRecordu(TRecordTable& table);
    /// The element of a record for a write: the notice when it has no link,
    /// nothing when the link leads to an element of another kind.
    pugi::xml_node ElementProZapis(TRecordTable& table, int record, const char* kind);
    /// Writes one attribute and notes what it was.
    void Zapis(pugi::xml_node element, const char* name, const QString& text, TZmena& zmena);
    /// The same for the element's attribute of that name found already (null: none).
    void Zapis(pugi::xml_node element, pugi::xml_attribute before, const QByteArray& name, const QString& text,
               TZmena& zmena);
    /// How every edit ends, whatever it wrote: the totals follow the changed
    /// elements, the file is marked changed, and the change is told to
    /// OnZmena as one step.
    void DokonciZapis(const TZmena& zmena);
    /// The totals told of the changed elements (and, for undo and redo, the
    /// records read from them again); the file marked changed.
    void PoZmene(const TZmena& zmena, bool zaznamy);
    /// An item's JCena and Cena (quantity × unit price, exactly) written;
    /// returns the price. A price outside TRozsahCen is
    /// refused with a notice before anything is written.
    double ZapisCeny(pugi::xml_node item, double unitPrice, TZmena& zmena);
    /// The two attributes of a price worked out and checked already.
    void ZapisCenyPolozky(pugi::xml_node item, double unitPrice, const QString& price, TZmena& zmena);
    /// The records showing the element take its attributes again.
    void ObnovZaznamy(const pugi::xml_node& element);

    TKalkulaView* FView;
    TXmlDocument FDocument;
    TNodeList FNodeList;
    TRecordTable FTree;
    TRecordTable FPol;
    TRecordTable FVRN;
    TRecordTable FZatrideni;
    TRecordTable FVV;
    TRekapitulace FRekapitulace;
    bool FRekapitulaceSestavena = false;
    // False while the node list has moved under the records of vtPol / vtVRN.
    bool FPolLinksValid = true;
    bool FVRNLinksValid = true;
    /// The rows of vtPol / vtVRN by their element, for the writes that do not
    /// come from a row (an import of prices, undo): built at the first such
    /// write after a reload, so that thousands of them cost one pass.
    struct TRadkyPrvku {
        quint64 Generation = ~quint64(0);
        QHash<const void*, int> Radky;
    };
    TRadkyPrvku FPolRadky;
    TRadkyPrvku FVRNRadky;
    QStringList FZatrideniFilter; // the chain, from the item's entry up
    QSet<QString> FZatrideniAccepted; // the same, for the filter's lookups
    QString FFileName;
    bool FModified = false;
    int FReadMode = 0;
    qint32 FKeyCounter = 0;
    QString FLastObjektKey;
    QString FLastSoupisKey;
    QString FLastDilKey;
};
