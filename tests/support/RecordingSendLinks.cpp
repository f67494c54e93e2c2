/*
 * Looks for the expected steps one after another, each search starting where the last match ended.
 */
#include "support/RecordingSendLinks.h"

#include <gtest/gtest.h>

namespace lumvo::test {

bool stepsInOrder(const QStringList& steps, const QStringList& expected) {
    qsizetype from = 0;
    for (const auto& step : expected) {
        from = steps.indexOf(step, from);
        if (from < 0) {
            ADD_FAILURE() << "missing or out of order: " << step.toStdString()
                          << "\nsteps: " << steps.join(" | ").toStdString();
            return false;
        }
        // Stepping past the match means a step expected twice must also be recorded twice.
        ++from;
    }
    return true;
}

} // namespace lumvo::test
