#include "app/TApplication.h"
#include "common/TMessageBoxService.h"

int main(int argc, char* argv[])
{
    // The application object routes what leaves an event handler to the
    // application-wide handler from the first event on.
    TApplication app(argc, argv);
    TMessageBoxService dialogs;
    TDialogService::SetInstance(&dialogs);
    const int result = app.Run(QCoreApplication::arguments().value(1));
    TDialogService::SetInstance(nullptr);
    return result;
}
