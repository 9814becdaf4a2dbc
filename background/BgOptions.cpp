// The panel's values: what each control changes and announces, the swap of modes, the link and
// the copy to the other mode, and the closing.
#include "background/BgOptions.h"

#include "app/FileDialogs.h"
#include "app/Settings.h"
#include "gl/GraphicsScene.h"
#include "items/FadeAnimation.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPointer>

#include <utility>

namespace {

constexpr int fadeDuration = 150; // ms
const char linkedKey[] = "background/linked";

bool readLinked()
{
    SettingsClass settings;
    return settings.value(linkedKey, false).toBool();
}

} // namespace

BgOptions::BgOptions(GraphicsScene *scene, const BgOpts &edited, const BgOpts &otherMode, bool fullscreen)
    : askColour([](const QColor &initial, QWidget *parent) {
        return QColorDialog::getColor(initial, parent, QString(), QColorDialog::ShowAlphaChannel);
    })
    , askImage([](QWidget *parent, const QString &startFolder) { return selectImage(parent, startFolder); })
    , edited(edited)
    , otherMode(otherMode)
    , fullscreen(fullscreen)
    , linked(readLinked())
    , fade(new FadeAnimationBasic(this, this))
{
    registerBgOptsMetaTypes();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPreferredSize(panelSize());
    resize(panelSize());
    fade->setDuration(fadeDuration);
    connect(fade, &QAbstractAnimation::finished, this, &BgOptions::destroy);
    buildAreas();
    if (scene)
        scene->addItem(this);
}

void BgOptions::setFullscreen(bool on)
{
    if (on == fullscreen)
        return;
    fullscreen = on;
    std::swap(edited, otherMode);
    update();
    emit bgOptsChanged(edited);
}

void BgOptions::close()
{
    if (closing)
        return;
    closing = true;
    fade->fadeOut();
}

void BgOptions::destroy()
{
    // The window may destroy a panel whose fade is still running.
    if (gone)
        return;
    gone = true;
    fade->stop();
    emit shutDownComplete();
    {
        SettingsClass settings;
        settings.setValue(linkedKey, linked);
    }
    hide();
    deleteLater();
}

void BgOptions::activate(Control control, int index)
{
    switch (control) {
    case CloseButton:
        close();
        break;
    // The dialogs run from the event loop, not inside the release that asked for them.
    case ColourButton:
        QMetaObject::invokeMethod(
            this, [this] { pickColour(); }, Qt::QueuedConnection);
        break;
    case ImageButton:
        QMetaObject::invokeMethod(
            this, [this] { pickImage(); }, Qt::QueuedConnection);
        break;
    case ClearImageButton:
        setImage(QString());
        break;
    case TileChoice:
        if (TileOpts(index) != edited.tileopts) {
            edited.tileopts = TileOpts(index);
            editedChanged();
            emit tileOptsChanged(edited.tileopts);
        }
        break;
    case AnchorChoice:
        if (anchorAt(index) != edited.anchor) {
            edited.anchor = anchorAt(index);
            editedChanged();
            emit anchorChanged(edited.anchor);
        }
        break;
    case OpacitySlider:
        break; // driven by slideTo
    case GrayCheck:
        edited.isgray = !edited.isgray;
        editedChanged();
        emit grayChanged(edited.isgray);
        break;
    case LogoChoice:
        if (LogoType(index) != edited.logotype) {
            edited.logotype = LogoType(index);
            editedChanged();
            emit logoTypeChanged(edited.logotype);
        }
        break;
    case LinkedCheck:
        linked = !linked;
        update();
        break;
    case CopyButton:
        otherMode = edited;
        emit bgOptsChanged(edited);
        break;
    }
}

void BgOptions::pickColour()
{
    QPointer<BgOptions> guard(this);
    const QColor col = askColour(edited.bgcol, viewOfItem(this));
    if (!guard || !col.isValid() || col == edited.bgcol)
        return;
    edited.bgcol = col;
    editedChanged();
    emit bgColChanged(col);
}

void BgOptions::pickImage()
{
    const QString start = edited.imagepath.isEmpty() ? QString() : QFileInfo(edited.imagepath).absolutePath();
    QPointer<BgOptions> guard(this);
    const QString path = askImage(viewOfItem(this), start);
    if (guard && !path.isEmpty())
        setImage(path);
}

void BgOptions::setImage(const QString &path)
{
    if (path == edited.imagepath)
        return;
    edited.imagepath = path;
    editedChanged();
    emit imageChanged(path);
}

void BgOptions::setOpacityPercent(int percent)
{
    const qreal value = qBound(0, percent, 100) / 100.0;
    if (value == edited.trasp)
        return;
    edited.trasp = value;
    editedChanged();
    emit transparencyChanged(value);
}

void BgOptions::editedChanged()
{
    if (linked)
        otherMode = edited;
    update();
}
