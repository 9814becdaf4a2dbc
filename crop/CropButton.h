#pragma once
// The crop button of the Edit panel: a click starts the crop editor or steps its states (the
// window and the crop controller connect clicked), and the button shows checked while a crop is
// drawn. It never turns disabled, so the editor can always be reached. GUI thread only.
#include "items/ButtonPair.h"

#include <QObject>

class CropButton : public ButtonPairBase
{
    Q_OBJECT

public:
    explicit CropButton(QGraphicsItem *parent = nullptr);

    // The checked look, through the main action; set by the crop controller.
    void setChecked(bool checked);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void clicked();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    // Emits clicked; the main action is not triggered by a click.
    void onMainClicked() override;
};
