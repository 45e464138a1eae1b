#include "app/TApplication.h"
#include "app/TFrmMain.h"
#include "common/TDmSystemExpr.h"
#include "common/TDmSystemGraphics.h"
#include "common/TMessageBoxService.h"

#include <memory>

int main(int argc, char* argv[])
{
    // The application object routes what leaves an event handler to the
    // application-wide handler from the first event on.
    TApplication app(argc, argv);
    TMessageBoxService dialogs;
    TDialogService::SetInstance(&dialogs);
    int result = 0;
    {
        auto graphics = std::make_unique<TDmSystemGraphics>();
        auto system = std::make_unique<TDmSystemExpr>();
        auto window = std::make_unique<TFrmMain>(QCoreApplication::arguments().value(1));
        window->show();
        result = app.exec();
        // Shut-down: the window, then the system module, then the graphics one.
        window.reset();
        system.reset();
        graphics.reset();
    }
    TDialogService::SetInstance(nullptr);
    return result;
}
