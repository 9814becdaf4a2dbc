#pragma once
// The background options panel: an in-scene box that edits the background setting of the window
// or of the full-screen mode (colour, image with its tiling and anchor, image opacity, grey, logo
// appearance), keeps the other mode's setting beside it, and announces every change at once so
// that the scene and the logo follow. The main window creates, places and connects it, hands its
// HUD palette in with setPalette, and stores both settings after shutDownComplete(). GUI thread
// only.
// Least form for the main window's background editing; the editor with presets and a gallery
// replaces it.
#include "background/BgOpts.h"
#include "items/ClickArea.h"
#include "items/WidgetBase.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class FadeAnimationBasic;
class GraphicsScene;

class BgOptions : public WidgetBase
{
    Q_OBJECT

public:
    // The controls. A choice counts its cells from the left; the anchor's nine cells run row by
    // row from the top left.
    enum Control {
        CloseButton,
        ColourButton,
        ImageButton,
        ClearImageButton,
        TileChoice,
        AnchorChoice,
        OpacitySlider,
        GrayCheck,
        LogoChoice,
        LinkedCheck,
        CopyButton
    };

    // Adds itself to the scene; "linked" is read from the settings file.
    BgOptions(GraphicsScene *scene, const BgOpts &edited, const BgOpts &otherMode, bool fullscreen);

    // The value being edited, of the mode that isFullscreen() names.
    BgOpts bgOpts() const { return edited; }
    const BgOpts &otherModeOpts() const { return otherMode; }
    bool isFullscreen() const { return fullscreen; }
    bool isLinked() const { return linked; }
    qreal width() const { return size().width(); }
    qreal height() const { return size().height(); }

    // In the panel's coordinates; index picks a cell of a choice.
    static QRect controlRect(Control control, int index = 0);
    static QSize panelSize();
    // The nine anchors in the order of the anchor's cells.
    static Qt::Alignment anchorAt(int index);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

    // The dialogs; tests replace them. By default the colour dialog with alpha and the program's
    // image dialog. An invalid colour or an empty path means the user cancelled.
    std::function<QColor(const QColor &initial, QWidget *parent)> askColour;
    std::function<QString(QWidget *parent, const QString &startFolder)> askImage;

signals:
    void shutDownComplete();
    // The whole value at once: a copy to the other mode, a swap of modes.
    void bgOptsChanged(const BgOpts &opts);
    void bgColChanged(const QColor &col);
    void imageChanged(const QString &imagepath);
    void transparencyChanged(qreal val);
    void grayChanged(bool g);
    void tileOptsChanged(TileOpts tile);
    void anchorChanged(Qt::Alignment anchor);
    void logoTypeChanged(LogoType type);

public slots:
    // A change of mode swaps the edited and the other-mode values; the same mode does nothing.
    void setFullscreen(bool on);
    // Once: fades out, then destroy().
    void close();
    // Once: shutDownComplete(), stores "linked", hides and deletes later.
    void destroy();

protected:
    void onPress(QGraphicsSceneMouseEvent *event) override;
    void onRelease(QGraphicsSceneMouseEvent *event) override;
    void onMoveInside(QGraphicsSceneMouseEvent *event) override;
    void onMoveOutside(QGraphicsSceneMouseEvent *event) override;
    void onHoverInside(QGraphicsSceneHoverEvent *event) override;
    void onHoverLeave(QGraphicsSceneHoverEvent *event) override;

private:
    struct Area
    {
        Control control;
        int index;
        ClickArea<QRect> click;
    };

    // BgOptions.cpp: the values.
    void activate(Control control, int index);
    void pickColour();
    void pickImage();
    void setImage(const QString &path);
    void setOpacityPercent(int percent);
    // After every change of the edited value: the linked copy and a repaint.
    void editedChanged();

    // BgOptionsControls.cpp: the controls' regions, input and looks.
    void buildAreas();
    void slideTo(qreal x);
    void hoverAt(QPoint pos);
    bool isChecked(Control control, int index) const;
    void paintButton(QPainter *painter, const Area &area, const QString &text) const;
    void paintCheck(QPainter *painter, const Area &area, const QString &text) const;
    void paintSlider(QPainter *painter) const;

    BgOpts edited;
    BgOpts otherMode;
    bool fullscreen;
    bool linked;
    std::vector<Area> areas;
    bool sliding = false; // a press on the opacity slider is held
    FadeAnimationBasic *const fade;
    bool closing = false;
    bool gone = false; // destroy() ran
};
