// Setvane: the configuration tool beside the main program. Started with "/s" on
// the database server it also creates the server database.
#include "configtool/Form1.h"
#include "configtool/SetvaneConfig.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/ResText.h"

#include <QApplication>
#include <QSqlDatabase>

int main(int argc, char** argv)
{
    using namespace temvora;
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const bool serverMode = setvane::IsServerModeCommandLine(args);
    IsEnglish = DeriveIsEnglish();
    ApplyRunLocale();
    InstallQtTranslations();
    int rc = 0;
    {
        setvane::Form1 form(BarCodeIniPath(), BarCodeWqPath(), serverMode);
        form.show();
        rc = app.exec();
    }
    return rc;
}
