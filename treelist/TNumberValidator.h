#pragma once

#include <QLocale>
#include <QValidator>

/// Takes a number as the user writes it in his locale, read as TCteniCisla
/// reads it: its group separator, a plain, no-break or thin space between
/// digit groups, "," or "." as the decimal separator, a sign and an exponent;
/// a tab never. Keystrokes that can never make a number
/// are refused; a text on its way to one ("-", "1e") is intermediate, so the
/// editor holding it does not close.
class TNumberValidator final : public QValidator {
    Q_OBJECT

public:
    explicit TNumberValidator(QObject* parent = nullptr, const QLocale& locale = QLocale::system());

    State validate(QString& input, int& position) const override;

    /// The number in the text: empty is 0; false when it is no number.
    static bool Parse(const QString& text, const QLocale& locale, double* value);

private:
    QLocale FLocale;
};
