#include "app/TApplication.h"
#include "app/TFrmMain.h"
#include "common/TMessageBoxService.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    TMessageBoxService dialogs;
    TDialogService::SetInstance(&dialogs);
    int result = 0;
    {
        TFrmMain window(QCoreApplication::arguments().value(1));
        window.show();
        result = app.exec();
    }
    TDialogService::SetInstance(nullptr);
    return result;
}
