#include "app/TFrameKontakt.h"

#include "treelist/TEditColour.h"
#include "document/TKalkulaView.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TFrameKontakt::TFrameKontakt(QWidget* parent)
    : QWidget(parent)
{
    static const QStringList captions{"IČ:",  "DIČ:", "Název:", "Adresa:",  "PSČ:",
                                      "Místo:", "Stát:", "Kontakt:", "Telefon:", "Email:"};
    auto* layout = new QFormLayout(this);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const QStringList& attributes = TKalkulaView::KontaktFields();
    for (int i = 0; i < attributes.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(u'e' + attributes[i]);
        layout->addRow(captions[i], edit);
        FFields << edit;
        // textEdited comes from the user only, never from setText.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { Q_EMIT FieldEdited(edit); });
    }
    SetEditable(false);
}

QLineEdit* TFrameKontakt::Field(const QString& attribute) const
{
    const int i = TKalkulaView::KontaktFields().indexOf(attribute);
    return i < 0 ? nullptr : FFields[i];
}

void TFrameKontakt::Fill(const QStringList& values, int tag)
{
    for (int i = 0; i < FFields.size(); ++i)
        FFields[i]->setText(values.value(i));
    FTag = tag;
}

void TFrameKontakt::Clear()
{
    for (QLineEdit* field : FFields)
        field->clear();
    FTag = -1;
}

void TFrameKontakt::SetEditable(bool editable)
{
    FEditable = editable;
    for (QLineEdit* field : FFields) {
        field->setReadOnly(!editable);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, editable ? TEditColour::Colour() : QPalette().color(QPalette::Window));
        field->setPalette(palette);
    }
}
