#pragma once
// One piece of pixel work per line (a row, a column, or a few of them) of a bitmap pass: in order
// with a progress step after each line, or spread over the global pool.
#include <QException>
#include <QtConcurrent>

#include <cstdint>
#include <utility>
#include <vector>

namespace LineRunner {

// Where a line's output and input start.
using Line = std::pair<uint8_t *, const uint8_t *>;

// Thrown by a pool item that sees the stop; ends the map in the calling thread.
class Stopped : public QException
{
public:
    void raise() const override { throw *this; }
    Stopped *clone() const override { return new Stopped(*this); }
};

// Runs work over every line. In order, step(i) after line i says whether to go on; on the
// pool, goOn() after each line does. False when the pass is to stop or the work threw.
template <class Work, class Step, class GoOn>
bool run(std::vector<Line> &lines, bool parallel, Work work, Step step, GoOn goOn)
{
    if (!parallel) {
        for (size_t i = 0; i < lines.size(); ++i) {
            work(lines[i]);
            if (!step(int(i)))
                return false;
        }
        return true;
    }
    try {
        QtConcurrent::blockingMap(lines, [&](const Line &line) {
            work(line);
            if (!goOn())
                throw Stopped();
        });
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace LineRunner
