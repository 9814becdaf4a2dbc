#pragma once
// The back and forward pair of the top panel: the window gives it the back action as main and
// the forward action as second action, and connects the model's hasHistoryChanged to
// setVisible. A right click opens no menu; it writes the whole history to the debug output.
#include "items/ButtonPair.h"

#include <QObject>

class IHistorySource;

class HistoryButtons : public ButtonPair
{
    Q_OBJECT

public:
    // The model stays the caller's and outlives the buttons.
    explicit HistoryButtons(const IHistorySource *model, QGraphicsItem *parent = nullptr);

public slots:
    void setVisible(bool visible) { QGraphicsItem::setVisible(visible); }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    const IHistorySource *model;
};
