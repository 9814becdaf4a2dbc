// A valid plug-in that offers only IEdit: placed under the EXIF plug-in's name it must be refused.
#include "interfaces/IEdit.h"

#include <QDebug>
#include <QObject>

class ImpostorPlugin : public QObject, public IEdit
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IEdit_iid)
    Q_INTERFACES(IEdit)

public:
    // Each lookup that loads the library creates one root object.
    ImpostorPlugin() { qDebug("impostor created"); }
    ~ImpostorPlugin() override { qDebug("impostor destroyed"); }

    FIBITMAP *transformed(FIBITMAP const *, QMatrix4x4 const &, QSize const &, QColor const &) const override
    {
        return nullptr;
    }
    FIBITMAP *resized(FIBITMAP const *, QSize const &, int) const override { return nullptr; }
};

#include "ImpostorPlugin.moc"
