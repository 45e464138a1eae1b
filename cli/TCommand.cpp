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
