// Keys the scene's items leave to the window.
#include "view/SceneView.h"

#include "gl/GraphicsScene.h"

#include <QKeyEvent>

void SceneView::keyPressEvent(QKeyEvent *e)
{
    QGraphicsView::keyPressEvent(e);
    if (scene->keyAccepted)
        return;
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat())
        escPopup(false);
}
