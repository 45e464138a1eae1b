#include "cli/TKalkulaCommand.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return TKalkulaCommand(stdout, stderr).Run(arguments);
}
