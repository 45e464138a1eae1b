#include "cli/TCommand.h"

#include "document/EXmlError.h"
#include "document/TKalkulaDokument.h"

TCommand::TCommand(std::FILE* out, std::FILE* err)
    : FOut(out)
    , FErr(err)
{
}

bool TCommand::Load(TKalkulaDokument& dokument, const QString& path)
{
    try {
        dokument.OtevriSoubor(path);
        return true;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
    }
    return false;
}

void TCommand::PrintRow(const QStringList& cells)
{
    const QByteArray line = cells.join(u'\t').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), FOut);
    std::fputc('\n', FOut);
}

QString TCommand::Cell(const QString& text)
{
    QString cell = text;
    for (QChar& c : cell)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return cell;
}

bool TCommand::Volby(const QStringList& arguments, const QStringList& known, std::map<QString, QString>& values,
                     qsizetype od)
{
    for (qsizetype i = od; i < arguments.size(); i += 2) {
        if (!known.contains(arguments[i]) || i + 1 >= arguments.size() || values.count(arguments[i]))
            return false;
        values[arguments[i]] = arguments[i + 1];
    }
    return true;
}

int TCommand::Rozsah(TKalkulaDokument& dokument, const std::map<QString, QString>& volby)
{
    const auto soupis = volby.find(QStringLiteral("--soupis"));
    if (soupis == volby.end())
        return -1;
    const TRekapitulace& rekapitulace = dokument.Rekapitulace();
    const int row = rekapitulace.Radek(soupis->second);
    if (row < 0 || rekapitulace.Druh(row) != TRekapitulace::TDruh::Soupis) {
        std::fprintf(FErr, "Klíč %s není klíčem soupisu ve stromu souboru (viz kalkula tree)\n",
                     soupis->second.toUtf8().constData());
        return -2;
    }
    return row;
}
