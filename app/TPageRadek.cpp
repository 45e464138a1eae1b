/*
 * Builds a form of read-only fields. Number and name come first, then one row for each name in
 * extraFields in the given order, then the description memo.
 */
#include "app/TPageRadek.h"

#include "app/PageWidgets.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace PageWidgets;

TPageRadek::TPageRadek(const QString& objectName, const QStringList& extraFields, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto* form = new QFormLayout(this);
    // Labels align right and top, so the Popis label sits level with the memo's first line rather
    // than its middle.
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    form->addRow(QStringLiteral("Číslo:"), ReadOnlyField(QStringLiteral("Cislo"), this));
    form->addRow(QStringLiteral("Název:"), ReadOnlyField(QStringLiteral("Nazev"), this));
    for (const QString& field : extraFields) {
        // Known names get their caption; any other name still gets a field, under an empty
        // caption.
        const QString caption = field == u"eMisto"      ? QStringLiteral("Místo:")
            : field == u"eCisloJKSO"                     ? QStringLiteral("Číslo JKSO:")
            : field == u"eNazevJKSO"                     ? QStringLiteral("JKSO:")
            : field == u"eCharakteristika"               ? QStringLiteral("Charakteristika:")
            : field == u"eDruhStavebniAkce"              ? QStringLiteral("Druh stavební akce:")
                                                         : QString();
        form->addRow(caption, ReadOnlyField(field, this));
    }
    form->addRow(QStringLiteral("Popis:"), ReadOnlyMemo(QStringLiteral("Popis"), this));
}
