#include "view/DragOut.h"

#include <QDrag>
#include <QWidget>
#include <QMimeData>
#include <QUrl>

namespace {

void realDrag(QDrag *drag)
{
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

std::function<void(QDrag *)> &current()
{
    static std::function<void(QDrag *)> run = realDrag;
    return run;
}

} // namespace

namespace DragOut {

void start(QWidget *source, const QUrl &url)
{
    auto *data = new QMimeData;
    data->setUrls({url});
    // The real drag deletes itself once it ended; a replacement's dies with the source.
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    current()(drag);
}

void replace(std::function<void(QDrag *)> run)
{
    current() = run ? std::move(run) : realDrag;
}

} // namespace DragOut
