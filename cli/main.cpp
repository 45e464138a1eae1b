#include "cli/TKalkulaCommand.h"

#include <QCoreApplication>

namespace {
/// The toolkit's own warnings are English and not the user's business: the
/// commands say in Czech what went wrong.
void Tichy(QtMsgType, const QMessageLogContext&, const QString&)
{
}
} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(Tichy);
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return TCommand::Bezpecne(stderr, [&] { return TKalkulaCommand(stdout, stderr).Run(arguments); });
}
