/*
 * Translates libxml2 schema and parser messages into Czech. The element and attribute place at the
 * front is split off, and the remaining body is matched against an ordered table of regular
 * expressions that must match the whole body, each paired with a Czech template. The table is
 * built on the first call and shared by all later calls. The first matching row supplies the
 * template, and its %N markers are filled from that row's capture groups in a single pass. A body
 * that no row matches stays in English behind a Czech lead, still preceded by the translated
 * place.
 */
#include "document/SchemaErrorText.h"

#include <QRegularExpression>
#include <vector>

namespace
{

// One row of the table; a %N in Text beyond the groups of Vzor is filled with an empty string.
struct TPreklad {
    // Anchored at both ends by the Vzor helper, so it has to match the whole body, never just a
    // part of it.
    QRegularExpression Vzor;
    QString Text; ///< %1… the captured groups
};

// Wraps the raw pattern in ^…$ for whole-string matching and lets "." match newlines, so a
// captured value that spans several lines is still taken in full; the pattern is read as Latin-1.
QRegularExpression Vzor(const char* pattern)
{
    return QRegularExpression(QStringLiteral("^") + QString::fromLatin1(pattern) + QStringLiteral("$"),
        QRegularExpression::DotMatchesEverythingOption);
}

/// The texts of libxml2 (2.9 to 2.13) that users meet, body only (the place before it is read apart).
const std::vector<TPreklad>& Preklady()
{
    // Constructed once on the first call and kept for the rest of the program, and C++ runs this
    // initialisation only once even with concurrent callers. The scan stops at the first hit, so
    // order matters only where two rows could match one body; rows sharing a lead, such as the
    // three "This element is not expected" forms, differ in fixed words and cannot both match.
    static const std::vector<TPreklad> preklady {
        { Vzor(R"(This element is not expected\. Expected is one of \( (.*) \)\.)"),
            QStringLiteral("Element zde nemá být; očekává se jeden z: %1.") },
        { Vzor(R"(This element is not expected\. Expected is \( (.*) \)\.)"),
            QStringLiteral("Element zde nemá být; očekává se %1.") },
        { Vzor(R"(This element is not expected\.)"), QStringLiteral("Element zde nemá být.") },
        { Vzor(R"(Missing child element\(s\)\. Expected is one of \( (.*) \)\.)"),
            QStringLiteral("Chybí vnořený element; očekává se jeden z: %1.") },
        { Vzor(R"(Missing child element\(s\)\. Expected is \( (.*) \)\.)"),
            QStringLiteral("Chybí vnořený element %1.") },
        { Vzor(R"(Missing child element\(s\)\.)"), QStringLiteral("Chybí vnořený element.") },
        { Vzor(R"(The attribute '(.*)' is not allowed\.)"), QStringLiteral("Atribut \"%1\" zde není povolen.") },
        { Vzor(R"(The attribute '(.*)' is required but missing\.)"), QStringLiteral("Chybí povinný atribut \"%1\".") },
        { Vzor(R"('(.*)' is not a valid value of the atomic type '(.*)'\.)"),
            QStringLiteral("Hodnota \"%1\" není platná hodnota typu \"%2\".") },
        { Vzor(R"('(.*)' is not a valid value of the local atomic type\.)"),
            QStringLiteral("Hodnota \"%1\" není platná hodnota svého typu.") },
        { Vzor(R"('(.*)' is not a valid value of the (?:list|union) type '(.*)'\.)"),
            QStringLiteral("Hodnota \"%1\" není platná hodnota typu \"%2\".") },
        { Vzor(R"('(.*)' is not a valid value of the local (?:list|union) type\.)"),
            QStringLiteral("Hodnota \"%1\" není platná hodnota svého typu.") },
        { Vzor(R"(\[facet 'pattern'\] The value '(.*)' is not accepted by the pattern '(.*)'\.)"),
            QStringLiteral("Hodnota \"%1\" neodpovídá vzoru \"%2\".") },
        { Vzor(R"(\[facet 'enumeration'\] The value '(.*)' is not an element of the set \{(.*)\}\.)"),
            QStringLiteral("Hodnota \"%1\" není žádná z povolených: %2.") },
        { Vzor(
              R"(\[facet 'maxLength'\] The value '(.*)' has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.)"),
            QStringLiteral("Hodnota \"%1\" má délku %2, nejvýše povolená je %3.") },
        { Vzor(
              R"(\[facet 'maxLength'\] The value has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.)"),
            QStringLiteral("Hodnota má délku %1, nejvýše povolená je %2.") },
        { Vzor(
              R"(\[facet 'minLength'\] The value '(.*)' has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.)"),
            QStringLiteral("Hodnota \"%1\" má délku %2, nejméně povolená je %3.") },
        { Vzor(
              R"(\[facet 'minLength'\] The value has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.)"),
            QStringLiteral("Hodnota má délku %1, nejméně povolená je %2.") },
        { Vzor(
              R"(\[facet 'length'\] The value '(.*)' has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.)"),
            QStringLiteral("Hodnota \"%1\" má délku %2, povolená je právě %3.") },
        { Vzor(
              R"(\[facet 'length'\] The value has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.)"),
            QStringLiteral("Hodnota má délku %1, povolená je právě %2.") },
        { Vzor(R"(\[facet 'totalDigits'\] The value '(.*)' has more digits than are allowed \('(\d+)'\)\.)"),
            QStringLiteral("Hodnota \"%1\" má více číslic, než je povoleno (%2).") },
        { Vzor(
              R"(\[facet 'fractionDigits'\] The value '(.*)' has more fractional digits than are allowed \('(\d+)'\)\.)"),
            QStringLiteral("Hodnota \"%1\" má více desetinných míst, než je povoleno (%2).") },
        { Vzor(R"(\[facet 'minInclusive'\] The value '(.*)' is less than the minimum value allowed \('(.*)'\)\.)"),
            QStringLiteral("Hodnota \"%1\" je menší než nejmenší povolená (%2).") },
        { Vzor(R"(\[facet 'maxInclusive'\] The value '(.*)' is greater than the maximum value allowed \('(.*)'\)\.)"),
            QStringLiteral("Hodnota \"%1\" je větší než největší povolená (%2).") },
        { Vzor(R"(\[facet 'minExclusive'\] The value '(.*)' must be greater than '(.*)'\.)"),
            QStringLiteral("Hodnota \"%1\" musí být větší než %2.") },
        { Vzor(R"(\[facet 'maxExclusive'\] The value '(.*)' must be less than '(.*)'\.)"),
            QStringLiteral("Hodnota \"%1\" musí být menší než %2.") },
        { Vzor(R"(No matching global declaration available for the validation root\.)"),
            QStringLiteral("Schéma tento kořenový element nezná.") },
        { Vzor(
              R"(Character content other than whitespace is not allowed because the content type is 'element-only'\.)"),
            QStringLiteral("Element smí obsahovat jen vnořené elementy, ne text.") },
        { Vzor(R"(Element content is not allowed, because the content type is a simple type definition\.)"),
            QStringLiteral("Element smí obsahovat jen text, ne vnořené elementy.") },
        { Vzor(R"((?:Element|Character) content is not allowed, because the content type is empty\.)"),
            QStringLiteral("Element musí být prázdný.") },
        { Vzor(R"(Duplicate key-sequence \[(.*)\] in (?:unique|key) identity-constraint '(.*)'\.)"),
            QStringLiteral("Hodnota %1 se opakuje, má být jedinečná (%2).") },
        { Vzor(R"(No match found for key-sequence \[(.*)\] of keyref '(.*)'\.)"),
            QStringLiteral("Hodnota %1 neodkazuje na nic, co existuje (%2).") },
        { Vzor(R"(The XML document '(.*)' is not a schema document\.)"),
            QStringLiteral("Dokument \"%1\" není schéma XSD.") },
        { Vzor(R"(Failed to locate the main schema resource at '(.*)'\.)"),
            QStringLiteral("Schéma \"%1\" nelze najít ani přečíst.") },
        { Vzor(R"(Premature end of data in tag (\S+) line (\d+))"),
            QStringLiteral("Soubor končí předčasně uvnitř elementu \"%1\" z řádku %2.") },
        { Vzor(R"(Input is not proper UTF-8, indicate encoding !\s*Bytes: (.*))"),
            QStringLiteral("Text není platné UTF-8 a deklarace kódování neuvádí jiné (bajty %1).") },
        { Vzor(R"(Input is not proper UTF-8, indicate encoding !)"),
            QStringLiteral("Text není platné UTF-8 a deklarace kódování neuvádí jiné.") },
        { Vzor(R"(Opening and ending tag mismatch: (\S+) line (\d+) and (\S+))"),
            QStringLiteral("Element \"%1\" z řádku %2 je ukončen značkou \"%3\".") },
        { Vzor(R"(Extra content at the end of the document)"),
            QStringLiteral("Za koncem kořenového elementu je další obsah.") },
        { Vzor(R"(Start tag expected, '<' not found)"),
            QStringLiteral("Chybí počáteční značka elementu (znak \"<\").") },
        { Vzor(R"(Document is empty)"), QStringLiteral("Dokument je prázdný.") },
        { Vzor(R"(Couldn't find end of Start Tag (\S+) line (\d+))"),
            QStringLiteral("Počáteční značka elementu \"%1\" z řádku %2 není ukončena.") },
        { Vzor(R"(attributes construct error)"), QStringLiteral("Chybný zápis atributů.") },
        { Vzor(R"(Attribute (\S+) redefined)"), QStringLiteral("Atribut \"%1\" je uveden dvakrát.") },
        { Vzor(R"(EntityRef: expecting ';')"), QStringLiteral("Odkaz na entitu není ukončen středníkem.") },
        { Vzor(R"(Entity '(.*)' not defined)"), QStringLiteral("Entita \"%1\" není definována.") },
        { Vzor(R"((?:PCDATA invalid Char value|xmlParseCharRef: invalid xmlChar value) (\d+))"),
            QStringLiteral("Znak s kódem %1 v XML být nesmí.") },
        { Vzor(R"(Char 0x([0-9A-Fa-f]+) out of allowed range)"), QStringLiteral("Znak 0x%1 v XML být nesmí.") },
        { Vzor(R"(Comment not terminated.*)"), QStringLiteral("Komentář není ukončen.") },
        { Vzor(R"(AttValue: " or ' expected)"), QStringLiteral("Hodnota atributu má být v uvozovkách.") },
        // The parser's text for an attribute written without "=value".
        { Vzor(R"(\w+ mandates value for attribute (\S+))"), QStringLiteral("Atribut \"%1\" nemá hodnotu.") },
        { Vzor(R"(Unescaped '<' not allowed in attributes values)"),
            QStringLiteral("Znak \"<\" smí být v hodnotě atributu jen jako &lt;.") },
        { Vzor(R"(StartTag: invalid element name)"), QStringLiteral("Neplatný název elementu.") },
        { Vzor(R"(Namespace prefix (\S+) on (\S+) is not defined)"),
            QStringLiteral("Předpona jmenného prostoru \"%1\" u \"%2\" není definována.") },
    };
    return preklady;
}

} // namespace

// The place is rendered in Czech and kept in front of whatever the body becomes, so even an
// untranslated message says where it happened.
QString SchemaErrorText(const QString& message)
{
    // The place first: "Element 'X'" and "Element 'X', attribute 'A'".
    static const QRegularExpression misto(QStringLiteral(R"(^Element '([^']*)'(?:, attribute '([^']*)')?: (.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    // Stays empty when the message has no recognised place, and the result then starts directly
    // with the translated body.
    QString predpona;
    // Trimmed so that whitespace at either end can neither defeat the ^…$ anchors nor be carried
    // into the returned text.
    QString telo = message.trimmed();
    // A name that contains an apostrophe does not fit [^']*, and then the whole message is left as
    // the body.
    const QRegularExpressionMatch m = misto.match(telo);
    if (m.hasMatch()) {
        // An empty second group means no attribute part; for example, "Element 'Polozka',
        // attribute 'x': The attribute 'x' is not allowed." gives the prefix Element "Polozka",
        // atribut "x": and the body "The attribute 'x' is not allowed.".
        predpona = m.captured(2).isEmpty()
            ? QStringLiteral("Element \"%1\": ").arg(m.captured(1))
            : QStringLiteral("Element \"%1\", atribut \"%2\": ").arg(m.captured(1), m.captured(2));
        telo = m.captured(3);
    }
    // Rows are tried in table order.
    for (const TPreklad& preklad : Preklady()) {
        const QRegularExpressionMatch shoda = preklad.Vzor.match(telo);
        if (!shoda.hasMatch())
            continue;
        // All at once: a quoted value may hold "%2" itself.
        QString text;
        // The template is copied one character at a time. With captures abcdef, 6 and 5, the
        // maxLength template becomes: Hodnota "abcdef" má délku 6, nejvýše povolená je 5. Only one
        // digit is read, so %10 would give capture 1 followed by "0".
        for (qsizetype i = 0; i < preklad.Text.size(); ++i) {
            const QChar c = preklad.Text[i];
            // A "%" that is not followed by a digit, or that is the last character, is copied as
            // it stands.
            if (c == u'%' && i + 1 < preklad.Text.size() && preklad.Text[i + 1].isDigit()) {
                // ++i steps past the digit so that it is not copied as well; a group that took no
                // part in the match inserts an empty string.
                text += shoda.captured(preklad.Text[++i].digitValue());
                continue;
            }
            text += c;
        }
        return predpona + text;
    }
    // No row matched: the English body is kept word for word after the Czech lead.
    return predpona + QStringLiteral("kontrola hlásí (anglicky): ") + telo;
}
