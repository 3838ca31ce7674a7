// One job at a time on its own thread; its end is posted to the GUI thread.
#include "make/window/job_runner.h"

#include <QMetaObject>
#include <QObject>

namespace anvil {

bool JobRunner::start(std::function<void()> work, std::function<void()> done) {
    if (thread_.joinable()) return false;
    thread_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // Posted after everything the work posted, so its requests are carried out first.
        QMetaObject::invokeMethod(
            context_,
            [this, done = std::move(done)] {
                if (thread_.joinable()) thread_.join();
                if (done) done();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void JobRunner::wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace anvil
