#include "tests/hud-demo/PanelsPage.h"

#include "items/EdgePanel.h"
#include "items/InfoItem.h"
#include "tests/support/PanelStage.h"

#include <QCoreApplication>
#include <QGraphicsScene>

namespace PanelsPage {

void build(QGraphicsScene *scene, const QPalette &palette)
{
    // Made by the page, deleted with its scene.
    auto *panels = new PanelStage::Panels(QSizeF(260, 220), 110, 36, QColor(60, 90, 130, 160));
    panels->area = QRectF(QPointF(0, 0), QSizeF(size));
    for (EdgePanel *panel : {panels->top, panels->left, panels->right})
        panel->setPalette(palette);
    // Opened before their first polish, they stand open at once.
    panels->top->openPanel();
    panels->left->openPanel();
    panels->top->setEdgeEnabled(true);
    panels->top->setEdgeStrength(0.4);
    panels->addTo(scene);
    QObject::connect(scene, &QObject::destroyed, [panels] { delete panels; });

    InfoItem *info = InfoItem::instance();
    scene->addItem(info);
    const QRectF area = panels->area;
    info->stateChanged = [info, area] {
        info->setVisible(info->state != InfoItem::Closed);
        const QRectF box = info->boundingRect();
        info->setPos(area.right() - box.width() - 10, area.bottom() - box.bottom() - 10);
    };
    InfoItem::showInfo(QStringLiteral("<b>Lumovira</b> is not your default image viewer.<br>"
                                      "<a style=\"color:#ffffff;\" href=\"pref:assoc?default=All\">Make it "
                                      "the default</a> | <a style=\"color:#ffffff;\" "
                                      "href=\"pref:assoc?default=UI\">Choose formats</a>"),
                       QStringLiteral("pref:assoc?default=store"));
    // The shot is taken before the event loop runs: polish the panels now.
    QCoreApplication::processEvents();
}

} // namespace PanelsPage
