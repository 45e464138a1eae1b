/*
 * Tests the number and flag conversions of NumberText. TextNaCislo reads a whole text as a double
 * and returns its second argument when the text is not one number. CisloNaText writes a double as
 * text, and TextNaBool reads a flag. Each _data slot adds named rows, and QTest runs the matching
 * slot once per row, which fetches the columns and compares. One slot switches the C and Qt
 * locales to Czech around the calls, and another writes values, reads them back and writes them
 * again.
 */
#include "document/NumberText.h"

#include <QLocale>
#include <QTest>
#include <clocale>
#include <limits>

class TstNumberText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textNaCislo_data();
    void textNaCislo();
    void textNaCisloIgnoresTheLocale();
    void cisloNaText_data();
    void cisloNaText();
    void cisloNaTextReadsBack_data();
    void cisloNaTextReadsBack();
    void textNaBool_data();
    void textNaBool();
};

void TstNumberText::textNaCislo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // This must equal the fallback passed to TextNaCislo in textNaCislo(), so that the rows
    // expecting d check that the text was rejected.
    const double d = -99; // the default: the text is not a number

    QTest::newRow("whole number") << "1250" << 1250.0;
    QTest::newRow("point separator") << "12.5" << 12.5;
    // A comma is read as the decimal point, so "12,5" and "12.5" give the same value.
    QTest::newRow("comma separator") << "12,5" << 12.5;
    QTest::newRow("negative") << "-3.25" << -3.25;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("spaces around") << "  42.5  " << 42.5;
    QTest::newRow("exponent") << "1.5E20" << 1.5e20;
    QTest::newRow("negative exponent") << "1E-5" << 1e-5;
    QTest::newRow("lower-case exponent with plus") << "2.5e+3" << 2500.0;
    QTest::newRow("fraction without integer digits") << ".5" << 0.5;
    QTest::newRow("fifteen digits") << "0.333333333333333" << 0.333333333333333;
    // Grouping is not read: a space, or a point before a comma, makes the text no number rather
    // than 1250.
    QTest::newRow("thousands separator with comma") << "1 250,00" << d;
    QTest::newRow("thousands point and comma") << "1.250,00" << d;
    QTest::newRow("empty") << "" << d;
    QTest::newRow("spaces only") << "   " << d;
    QTest::newRow("letters") << "abc" << d;
    QTest::newRow("trailing garbage") << "12.5 Kč" << d;
    QTest::newRow("sign only") << "-" << d;
    QTest::newRow("space after sign") << "- 5" << d;
    QTest::newRow("exponent without digits") << "1E" << d;
    // 1E400 is past the largest double, so it is rejected rather than read as infinity.
    QTest::newRow("out of range") << "1E400" << d;
    QTest::newRow("two signs") << "--1" << d;
}

void TstNumberText::textNaCislo()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(TextNaCislo(text, -99), expected);
}

void TstNumberText::textNaCisloIgnoresTheLocale()
{
    // A Qt application takes the user's locale; a comma-decimal one must not
    // change how files are read or written.
    if (!std::setlocale(LC_ALL, "cs_CZ.UTF-8"))
        QSKIP("the cs_CZ.UTF-8 locale is not installed (test.sh generates it)");
    // The default QLocale is saved here so it can be set back after the calls.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const double read = TextNaCislo(QStringLiteral("1250.5"), 0);
    const QString written = CisloNaText(1250.5);
    // Both locales are restored before the QCOMPAREs, because a failing QCOMPARE returns from the
    // slot and would leave the Czech locale set for the slots after it.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
    QCOMPARE(read, 1250.5);
    QCOMPARE(written, QStringLiteral("1250.5"));
}

void TstNumberText::cisloNaText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole") << 1250.0 << "1250";
    QTest::newRow("twelve and a half") << 12.5 << "12.5";
    QTest::newRow("a tenth") << 0.1 << "0.1";
    QTest::newRow("negative") << -3.25 << "-3.25";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("smallest fixed") << 0.0001 << "0.0001";
    QTest::newRow("fixed with zeros after the point") << 0.00012345 << "0.00012345";
    // Fixed notation covers magnitudes from 1E-4 up to below 1E15. Outside that range the text is
    // a mantissa, then "E", then the exponent with no plus sign and no leading zeros, so 0.00001
    // gives "1E-5".
    QTest::newRow("below fixed range") << 0.00001 << "1E-5";
    QTest::newRow("large exponent") << 1.5e20 << "1.5E20";
    QTest::newRow("largest fixed") << 999999999999999.0 << "999999999999999";
    QTest::newRow("ten to the fifteen") << 1e15 << "1E15";
    // The form is chosen after rounding to 15 significant digits: 999999999999999.9 rounds to
    // 1E15, which leaves fixed form.
    QTest::newRow("rounds up into exponent form") << 999999999999999.9 << "1E15";
    // In double arithmetic 0.1 * 3 is 0.30000000000000004; at 15 significant digits the error
    // drops out and the text is "0.3".
    QTest::newRow("0.1 times 3") << 0.1 * 3 << "0.3";
    QTest::newRow("12.5 times 3") << 12.5 * 3 << "37.5";
    QTest::newRow("a third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("fifteen significant digits") << 123456789.123456789 << "123456789.123457";
    QTest::newRow("negative small") << -1.5e-10 << "-1.5E-10";
    QTest::newRow("small with many digits") << 2.0 / 3 * 1e-7 << "6.66666666666667E-8";
    QTest::newRow("price") << 4920.225 << "4920.225";
    // Rounding to 15 digits would go past the largest double: cut instead.
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << "1.79769313486231E308";
    // Without the cut, 1.7976931348623157E308 would round up to 1.79769313486232E308, which is
    // above the maximum; the negative keeps its sign in front of the same cut digits.
    QTest::newRow("largest negative double") << -std::numeric_limits<double>::max() << "-1.79769313486231E308";
    // Here rounding applies: the 16th digit of 4.9406564584124654E-324 is 5, so the 15th goes from
    // 6 to 7.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << "4.94065645841247E-324";
}

void TstNumberText::cisloNaText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(CisloNaText(value), expected);
}

void TstNumberText::cisloNaTextReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("exponent form") << 1.5e20;
    QTest::newRow("negative exponent form") << -2.25e-7;
    QTest::newRow("fixed form") << 60336.625;
    QTest::newRow("huge") << 1e300;
    QTest::newRow("largest double") << std::numeric_limits<double>::max();
    QTest::newRow("largest negative double") << -std::numeric_limits<double>::max();
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
}

void TstNumberText::cisloNaTextReadsBack()
{
    QFETCH(double, value);
    // NaN as the fallback makes a failed read fail the check below, since every comparison with
    // NaN is false.
    const double back = TextNaCislo(CisloNaText(value), std::numeric_limits<double>::quiet_NaN());
    // A relative error of 1e-14 allows for the digits lost by writing only 15 significant ones; on
    // failure the message shows the written text.
    QVERIFY2(qAbs(back - value) <= qAbs(value) * 1e-14, qPrintable(CisloNaText(value)));
    // Writing the value read back must give the same text, so a number that is saved, loaded and
    // saved again does not drift.
    QCOMPARE(CisloNaText(back), CisloNaText(value)); // and writes the same again
}

void TstNumberText::textNaBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // The rows accept an upper-case "A", "1" and "true" in any letter case; a lower-case "a", a
    // leading space, "ANO", "N", "0" and the empty text all read as false.
    QTest::newRow("A") << "A" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("true lower case") << "true" << true;
    QTest::newRow("True mixed case") << "True" << true;
    QTest::newRow("lower-case a") << "a" << false;
    QTest::newRow("N") << "N" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("A with a space") << " A" << false;
    QTest::newRow("ANO") << "ANO" << false;
}

void TstNumberText::textNaBool()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(TextNaBool(text), expected);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstNumberText)
#include "tst_numbertext.moc"
