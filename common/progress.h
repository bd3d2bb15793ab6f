#pragma once
#include <QString>
#include <functional>

namespace qm {

// How far a long piece of work has come: the step under way and how many of
// how many steps are done (total 0: the work cannot tell). The program shows it
// in a progress dialog, the admin tool as lines on the terminal; work that
// nobody watches gets an empty one.
using Progress = std::function<void(const QString &step, int done, int total)>;

inline void reportStep(const Progress &progress, const QString &step, int done = 0, int total = 0)
{
    if (progress)
        progress(step, done, total);
}

} // namespace qm
