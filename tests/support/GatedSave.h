#pragma once
// A save task whose body waits at a Gate until the test lets it through.
#include "app/SimpleRunnable.h"
#include "tests/support/Gate.h"

namespace TestSupport {

class GatedSave : public SimpleRunnable
{
public:
    explicit GatedSave(Gate &gate)
        : gate(gate)
    {}

protected:
    void execute(const Poster &) override { gate.pass(); }

private:
    Gate &gate;
};

} // namespace TestSupport
