// Kavrosel: the selector in which the user ticks the image formats that open with the viewer.
// It takes no arguments; without the viewer's desktop entry it says so and ends.
#include "app/LogCategories.h"
#include "options/FileAssociations.h"
#include "selector/SelectAssocWidget.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    applyDebugVariable();
    QApplication app(argc, argv);
    if (!isAppRegistered()) {
        QMessageBox::information(nullptr, QApplication::tr("File associations"),
                                 QStringLiteral("Lumovira Image Viewer") +
                                     QApplication::tr(" is not installed. Cannot set file associations."));
        return 0;
    }
    SelectAssocWidget dialog;
    dialog.show();
    return app.exec();
}
