#include "treelist/TNumberDelegate.h"

#include "treelist/TNumberValidator.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>

namespace {

/// Marks the editor while its text is no number.
void ShowValidity(QLineEdit* edit)
{
    const bool acceptable = edit->hasAcceptableInput();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, acceptable ? QColor(Qt::white) : QColor(255, 205, 205));
    edit->setPalette(palette);
    const QString duvod = acceptable ? QString() : TNumberValidator::Duvod(edit->text(), QLocale::system());
    edit->setToolTip(acceptable                                  ? QString()
                     : duvod == TNumberValidator::NeniCislo() ? QStringLiteral("Zadaný text není číslo")
                                                              : QStringLiteral("Nelze zapsat jako cenu: %1").arg(duvod));
}

} // namespace

QWidget* TNumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setFrame(false);
    editor->setValidator(new TNumberValidator(editor));
    editor->setAutoFillBackground(true);
    connect(editor, &QLineEdit::textChanged, editor, [editor] { ShowValidity(editor); });
    return editor;
}

void TNumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QVariant value = index.data(Qt::EditRole);
    if (value.isNull()) {
        edit->clear();
    } else {
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        edit->setText(locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest));
    }
    // Typing replaces the value, as in the cell the user sees.
    edit->selectAll();
    ShowValidity(edit);
}

bool TNumberDelegate::ParseTyped(const QString& text, double* value)
{
    return TNumberValidator::Parse(text, QLocale::system(), value);
}

void TNumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    double value = 0;
    if (ParseTyped(text, &value))
        model->setData(index, value, Qt::EditRole);
    else
        Reject(text);
}

bool TNumberDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Left by a click elsewhere, the base closes the editor without a word
    // when its text is no number: the user must hear that nothing was written.
    if (event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(object); edit && !edit->hasAcceptableInput())
            Reject(edit->text());
    return TGridDelegate::eventFilter(object, event);
}

void TNumberDelegate::Reject(const QString& text) const
{
    if (!OnRejected)
        return;
    // Told once the editor has gone: a message box now would take the focus
    // from the editor in the middle of its closing.
    QMetaObject::invokeMethod(
        const_cast<TNumberDelegate*>(this), [this, text] { OnRejected(text); }, Qt::QueuedConnection);
}
