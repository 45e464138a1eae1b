#include "cli/TVymenaCommand.h"
#include "exchange/TCteniSesitu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>

namespace {
/// The toolkit's own warnings (fonts, say) are English and not the user's
/// business: the commands say in Czech what went wrong.
void Tichy(QtMsgType, const QMessageLogContext&, const QString&)
{
}
} // namespace

int main(int argc, char* argv[])
{
    // Hidden: the child that reads a sheet for TSesit::Nacti, without an application object.
    if (argc > 1 && std::strcmp(argv[1], "sesit") == 0)
        return TCteniSesitu::Run(argc, argv, stdout, stderr);
    // Only the print needs fonts, hence a graphical application; with no
    // window ever shown it needs no display.
    qInstallMessageHandler(Tichy); // before the application, which warns of its runtime folder
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "pdf") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return TCommand::Bezpecne(stderr, [&] { return TVymenaCommand(stdout, stderr).Run(arguments); });
}
