// The runner of a parallel make: one thread per running job, each capturing its shell's output.
#include "parallel_jobs.h"

#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace anvil {

namespace {

// What a job's thread hands back under the mutex: the job's index, all its captured output, its
// exit status, and the start error when the shell never started (the status then stays 0).
struct Ended {
    std::size_t index;
    std::string output;
    int status;
    platform::ReturnCode startError;
};

// O_EXCL with O_NOFOLLOW makes an existing file or link at `path` an error rather than something
// to overwrite. Writes are resumed after partial counts and EINTR, and a write of zero bytes is
// reported as ENOSPC.
platform::ReturnCode writeScript(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return platform::fromErrno(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            platform::ReturnCode code = platform::fromErrno(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return code;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 ? platform::rc::NoError : platform::fromErrno(errno);
}

} // namespace

JobRunResult runJobs(const std::vector<Job>& jobs, const JobRunRequest& request,
                     const JobRunEvents& events) {
    JobRunResult result;
    std::string folder = request.folderPrefix + "XXXXXX";
    // mkdtemp fills in the trailing XXXXXX in place; when it fails, no job runs.
    if (!::mkdtemp(folder.data())) {
        result.folderError = platform::fromErrno(errno);
        result.complete = false;
        return result;
    }
    std::vector<std::string> written;

    // waiting[i] counts the entries of job i's `after` list not yet released, and dependents lists
    // the jobs waiting on each one. For example, job 2 after {0, 1} starts at 2 and enters `ready`
    // only once both are released.
    std::vector<std::size_t> waiting(jobs.size());
    std::vector<std::vector<std::size_t>> dependents(jobs.size());
    std::set<std::size_t> ready;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        waiting[i] = jobs[i].after.size();
        for (std::size_t before : jobs[i].after)
            dependents[before].push_back(i);
        if (waiting[i] == 0) ready.insert(i);
    }
    std::size_t finished = 0;
    // release is called only for jobs with empty scripts and for jobs that exit with 0. So after a
    // failure, the failed job's dependents never become ready and `finished` stays short of the
    // job count.
    auto release = [&](std::size_t index) {
        ++finished;
        for (std::size_t next : dependents[index])
            if (--waiting[next] == 0) ready.insert(next);
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Ended> ended;
    std::unordered_map<std::size_t, std::thread> threads;
    bool failed = false;
    auto stopped = [&] { return request.stop && request.stop->load(); };

    for (;;) {
        while (!failed && !stopped() && !ready.empty() &&
               threads.size() < static_cast<std::size_t>(std::max(request.slots, 1))) {
            std::size_t index = *ready.begin();
            ready.erase(ready.begin());
            const Job& job = jobs[index];
            // A job with no script is released at once, which may make more jobs ready in this
            // same loop.
            if (job.script.empty()) {
                release(index);
                continue;
            }
            std::string path = folder + "/" + std::to_string(index) + ".sh";
            platform::ReturnCode code = writeScript(path, job.script);
            if (code != platform::rc::NoError) {
                if (events.failedToStart) events.failedToStart(job, code);
                failed = true;
                result.status = 255;
                // The break leaves the remaining ready jobs unstarted; threads already running are
                // still drained below.
                break;
            }
            written.push_back(path);
            if (events.started) events.started(job);
            // index and path are captured by value and everything else by reference. This holds
            // because every thread is joined before runJobs returns.
            threads[index] = std::thread([&, index, path] {
                Ended end{index, {}, 0, platform::rc::NoError};
                platform::Session session;
                platform::SessionRequest run;
                run.argv = {"/bin/sh", path};
                run.capture = request.capture;
                end.startError = session.start(run);
                if (end.startError == platform::rc::NoError)
                    end.status = session.capture(
                        [&end](std::string_view text) { end.output.append(text); },
                        request.stop);
                std::lock_guard lock(mutex);
                ended.push_back(std::move(end));
                wake.notify_one();
            });
        }
        // The loop ends once nothing runs and nothing more can start, whether because all jobs are
        // done, a job failed, or the stop flag is set.
        if (threads.empty()) break;
        std::vector<Ended> batch;
        {
            std::unique_lock lock(mutex);
            // The predicate covers an ending pushed before the wait begins; the swap takes every
            // ending collected so far.
            wake.wait(lock, [&] { return !ended.empty(); });
            batch.swap(ended);
        }
        for (Ended& end : batch) {
            // Pushing its ending is the thread's last step, so this join waits only for the thread
            // to return.
            threads[end.index].join();
            threads.erase(end.index);
            const Job& job = jobs[end.index];
            if (end.startError != platform::rc::NoError) {
                if (events.failedToStart) events.failedToStart(job, end.startError);
                if (!failed) result.status = 255;
                failed = true;
                continue;
            }
            if (events.ended) events.ended(job, end.output, end.status);
            if (end.status != 0) {
                if (!failed) result.status = end.status;
                failed = true;
            } else {
                release(end.index);
            }
        }
    }
    for (const std::string& path : written)
        ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    // complete is true only if every job was released.
    result.complete = finished == jobs.size();
    return result;
}

} // namespace anvil
