#include "items/HistoryButtons.h"

#include "app/LogCategories.h"
#include "items/IHistorySource.h"

#include <QGraphicsSceneContextMenuEvent>

HistoryButtons::HistoryButtons(const IHistorySource *model, QGraphicsItem *parent)
    : ButtonPair(0, parent)
    , model(model)
{}

void HistoryButtons::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
    if (!model)
        return;
    const QVector<IHistorySource::Entry> entries = model->history();
    const int dirIndex = model->historyDirIndex();
    const int itemIndex = model->historyItemIndex();
    for (int d = 0; d < entries.size(); ++d) {
        qCDebug(lcItems) << "dir:" << entries.at(d).folder;
        const QStringList &visits = entries.at(d).visits;
        for (int i = 0; i < visits.size(); ++i) {
            if (d == dirIndex && i == itemIndex)
                qCDebug(lcItems) << "itm:" << visits.at(i) << "<<<";
            else
                qCDebug(lcItems) << "itm:" << visits.at(i);
        }
    }
}
