#include "treelist/TNumberDelegate.h"

#include "document/NumberText.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <cmath>
#include <limits>

QWidget* TNumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setFrame(false);
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*[-+]?[0-9]*([.,][0-9]*)?([eE][-+]?[0-9]*)?\\s*")), editor));
    return editor;
}

void TNumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QVariant value = index.data(Qt::EditRole);
    if (value.isNull()) {
        edit->clear();
        return;
    }
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    edit->setText(locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest));
}

bool TNumberDelegate::ParseTyped(const QString& text, double* value)
{
    if (text.trimmed().isEmpty()) {
        *value = 0;
        return true;
    }
    // The file's own reading takes both separators and no grouping.
    const double parsed = TextNaCislo(text.trimmed(), std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(parsed))
        return false;
    *value = parsed;
    return true;
}

void TNumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    double value = 0;
    if (ParseTyped(static_cast<QLineEdit*>(editor)->text(), &value))
        model->setData(index, value, Qt::EditRole);
}
